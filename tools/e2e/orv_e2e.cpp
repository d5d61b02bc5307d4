// orv_e2e: runs one end-to-end test program.
//
//   orv_e2e --orvane PATH [--fixtures DIR] [--keep] TEST.oasm|TEST.orv
//
// Assembles TEST.oasm (or compiles TEST.orv, whose comments start with //),
// runs `orvane --headless` on it in a fresh temporary folder holding the
// image as main.dcb, and checks what the program's opening comments expect
// (docs/assembly.md, "End-to-end tests"). The check is exact: the `; expect:`
// lines are the program's whole INFO output in order, every other output
// line is covered by a `; log:` text, `; exit:` is the status, and an
// unknown key or a program nothing checks is refused. `; args:`,
// `; options:`, `; env:`, `; frames:`, `; debug`, `; timeout:` and
// `; replay:` (the lines of a replay file, run with --replay-fast) shape the
// run; `; screenshot: REF.png` (relative to the test's folder) runs with
// `--screenshot` and compares the written picture with REF.png pixel for
// pixel; `; fixture: NAME` copies DIR/NAME (files the build writes, such as
// video clips) into the run folder. The run is killed after the timeout.
// Exit status 0 when every expectation holds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "tools/image/assembler.h"
#include "tools/lang/lang_compile.h"

namespace fs = std::filesystem;

namespace {

struct Expectations {
    std::vector<std::string> expect;   // INFO lines, in order
    std::vector<std::string> log;      // substrings
    std::vector<std::string> absent;   // substrings that must not appear
    bool check_exit = false;
    int exit_status = 0;
    std::vector<std::string> args;
    std::vector<std::string> options;  // launcher options before the game folder
    std::vector<std::string> env;      // NAME=value
    int frames = 0;
    bool debug = false;
    int timeout = 20;
    std::string screenshot;            // reference PNG, empty: none
    std::vector<std::string> fixtures; // file names in the fixtures folder
    std::vector<std::string> replay;   // lines of a replay file fed to the run
};

std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> split_words(const std::string &s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The comment keys a test may use and what each does with its value.
using KeyReader = bool (*)(Expectations &e, const std::string &value, const std::string &raw, std::string &err);

struct KeyRule {
    const char *key;
    bool takes_value;   // `; key: value`; false: a bare `; key`
    KeyReader read;
};

const KeyRule key_rules[] = {
    {"expect", true, [](Expectations &e, const std::string &, const std::string &raw, std::string &) {
         e.expect.push_back(raw);
         return true;
     }},
    {"log", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.log.push_back(v);
         return true;
     }},
    {"absent", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.absent.push_back(v);
         return true;
     }},
    {"exit", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.check_exit = true;
         e.exit_status = atoi(v.c_str());
         return true;
     }},
    {"args", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.args = split_words(v);
         return true;
     }},
    {"options", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.options = split_words(v);
         return true;
     }},
    {"env", true, [](Expectations &e, const std::string &v, const std::string &, std::string &err) {
         if (v.find('=') == std::string::npos) {
             err = "env needs NAME=value";
             return false;
         }
         e.env.push_back(v);
         return true;
     }},
    {"frames", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.frames = atoi(v.c_str());
         return true;
     }},
    {"debug", false, [](Expectations &e, const std::string &, const std::string &, std::string &) {
         e.debug = true;
         return true;
     }},
    {"timeout", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.timeout = atoi(v.c_str());
         return true;
     }},
    {"screenshot", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.screenshot = v;
         return true;
     }},
    {"fixture", true, [](Expectations &e, const std::string &v, const std::string &, std::string &) {
         e.fixtures.push_back(v);
         return true;
     }},
    {"replay", true, [](Expectations &e, const std::string &, const std::string &raw, std::string &) {
         e.replay.push_back(raw);
         return true;
     }},
};

// The key of a comment that has the shape of one: a lower-case word alone
// or followed at once by a colon ("" for ordinary comment text).
std::string comment_key(const std::string &t, bool *has_colon) {
    size_t n = 0;
    while (n < t.size() && ((t[n] >= 'a' && t[n] <= 'z') || t[n] == '_')) n++;
    *has_colon = n < t.size() && t[n] == ':';
    if (n == 0 || (!*has_colon && n != t.size())) return "";
    return t.substr(0, n);
}

// Reads the `; key: value` comments of the leading comment block (up to the
// first line that is neither a comment nor blank); false with a message on
// a bad or unknown key, since a misspelt key would drop its check silently.
bool read_expectations(const std::string &path, Expectations &e, std::string &err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        std::string t = trim(line);
        // `; key: value` in assembly, `// key: value` in the language
        size_t mark = t.rfind("//", 0) == 0 ? 2 : t.rfind(";", 0) == 0 ? 1 : 0;
        if (!mark && !t.empty()) break;
        if (!mark) continue;
        t = trim(t.substr(mark));
        bool has_colon = false;
        const std::string key = comment_key(t, &has_colon);
        if (key.empty()) continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const KeyRule *rule = nullptr;
        for (const KeyRule &k : key_rules)
            if (key == k.key) rule = &k;
        if (!rule) {
            err = where + "unknown key \"" + key + "\"";
            return false;
        }
        if (rule->takes_value != has_colon) {
            err = where + (has_colon ? "\"" + key + "\" takes no value" : "\"" + key + "\" needs a value");
            return false;
        }
        const std::string value = has_colon ? trim(t.substr(key.size() + 1)) : "";
        // Only the one blank after the colon is dropped for expect lines.
        std::string raw = has_colon ? t.substr(key.size() + 1) : "";
        if (!raw.empty() && raw[0] == ' ') raw = raw.substr(1);
        std::string why;
        if (!rule->read(e, value, raw, why)) {
            err = where + why;
            return false;
        }
    }
    if (e.expect.empty() && e.log.empty() && !e.check_exit && e.screenshot.empty()) {
        err = path + ": nothing checks this program (no expect, log, exit or screenshot line)";
        return false;
    }
    return true;
}

struct RunResult {
    std::string output;   // standard output and error, interleaved
    int status = -1;      // exit status, or -1
    int signal = 0;
    bool timed_out = false;
};

RunResult run(const std::vector<std::string> &argv, const std::vector<std::string> &env, int timeout) {
    RunResult r;
    int fds[2];
    if (pipe(fds) != 0) {
        r.output = "pipe failed";
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        for (const std::string &kv : env) putenv(strdup(kv.c_str()));
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        perror("exec");
        _exit(127);
    }
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    char buf[4096];
    for (;;) {
        pollfd p = {fds[0], POLLIN, 0};
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timed_out = true;
            kill(-pid, SIGKILL);
            break;
        }
        if (poll(&p, 1, left) > 0) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            r.output.append(buf, (size_t)n);
        }
    }
    close(fds[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
    return r;
}

// Every failed expectation, one line each.
std::vector<std::string> compare(const Expectations &e, const RunResult &r) {
    std::vector<std::string> fails;
    if (r.timed_out) fails.push_back("killed after " + std::to_string(e.timeout) + " s");
    if (r.signal) fails.push_back("ended by signal " + std::to_string(r.signal));
    std::vector<std::string> info, other;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("INFO: ", 0) == 0) info.push_back(line.substr(6));
        else other.push_back(line);
    }
    // The launcher's greeting opens every run, and the screenshot notice
    // follows the --screenshot the runner adds: neither is the program's.
    if (!info.empty() && info[0] == "Orvane init") info.erase(info.begin());
    if (!e.screenshot.empty())
        std::erase_if(info, [](const std::string &l) { return l.rfind("Screenshot written to ", 0) == 0; });
    for (size_t n = 0; n < std::max(info.size(), e.expect.size()); n++) {
        if (n < info.size() && n < e.expect.size() && info[n] == e.expect[n]) continue;
        if (n >= info.size())
            fails.push_back("expected log line " + std::to_string(n + 1) + " \"INFO: " + e.expect[n] + "\" missing");
        else if (n >= e.expect.size())
            fails.push_back("unexpected log line " + std::to_string(n + 1) + " \"INFO: " + info[n] + "\"");
        else
            fails.push_back("log line " + std::to_string(n + 1) + " is \"INFO: " + info[n] + "\", expected \"INFO: " +
                            e.expect[n] + "\"");
        break;
    }
    for (const std::string &want : e.log)
        if (r.output.find(want) == std::string::npos) fails.push_back("log text \"" + want + "\" not found");
    for (const std::string &line : other) {
        bool covered = false;
        for (const std::string &want : e.log) covered = covered || line.find(want) != std::string::npos;
        if (!covered) {
            fails.push_back("output line \"" + line + "\" is not covered by a log line");
            break;
        }
    }
    for (const std::string &unwanted : e.absent)
        if (r.output.find(unwanted) != std::string::npos) fails.push_back("log text \"" + unwanted + "\" found");
    if (e.check_exit && !r.timed_out && !r.signal && r.status != (e.exit_status & 255))
        fails.push_back("exit status " + std::to_string(r.status) + ", expected " + std::to_string(e.exit_status));
    return fails;
}

// A PNG as RGBA rows; false with a message when it cannot be read.
bool read_png_rgba(const std::string &path, std::vector<uint8_t> &px, int &w, int &h, std::string &err) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        err = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    px.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        err = path + ": " + image.message;
        return false;
    }
    w = (int)image.width;
    h = (int)image.height;
    return true;
}

// Compares the written screenshot with the reference: sizes, then pixels.
void compare_screenshot(const std::string &got, const std::string &want, std::vector<std::string> &fails) {
    std::vector<uint8_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    std::string err;
    if (!read_png_rgba(got, a, aw, ah, err) || !read_png_rgba(want, b, bw, bh, err)) {
        fails.push_back("screenshot: " + err);
        return;
    }
    if (aw != bw || ah != bh) {
        fails.push_back("screenshot is " + std::to_string(aw) + "x" + std::to_string(ah) + ", reference " +
                        std::to_string(bw) + "x" + std::to_string(bh));
        return;
    }
    for (size_t i = 0; i < a.size(); i += 4) {
        if (memcmp(&a[i], &b[i], 4) == 0) continue;
        int x = (int)(i / 4 % (size_t)aw), y = (int)(i / 4 / (size_t)aw);
        char msg[160];
        snprintf(msg, sizeof msg, "screenshot differs at (%d, %d): %02x%02x%02x%02x, reference %02x%02x%02x%02x", x,
                 y, a[i], a[i + 1], a[i + 2], a[i + 3], b[i], b[i + 1], b[i + 2], b[i + 3]);
        fails.push_back(msg);
        return;
    }
}

} // namespace

int main(int argc, char **argv) {
    std::string orvane, test, fixtures;
    bool keep = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--orvane" && i + 1 < argc) orvane = argv[++i];
        else if (a == "--fixtures" && i + 1 < argc) fixtures = argv[++i];
        else if (a == "--keep") keep = true;
        else test = a;
    }
    if (orvane.empty() || test.empty()) {
        fprintf(stderr, "Usage: orv_e2e --orvane PATH [--fixtures DIR] [--keep] TEST.oasm|TEST.orv\n");
        return 2;
    }
    Expectations e;
    std::string err;
    if (!read_expectations(test, e, err)) {
        fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    std::string abs_test = fs::absolute(test).string();
    orv::AsmOptions options;
    options.debug = e.debug;
    orv::ImageModel model;
    std::vector<std::string> errors;
    if (fs::path(test).extension() == ".orv") {
        orv::lang::CompileOptions lang_options;
        lang_options.debug = e.debug;
        orv::lang::CompileResult compiled;
        if (!orv::lang::compile_file(abs_test, lang_options, compiled)) {
            fputs(compiled.messages.c_str(), stderr);
            return 1;
        }
        model = std::move(compiled.image);
    } else if (!orv::assemble_file(abs_test, options, model, errors)) {
        for (const std::string &m : errors) fprintf(stderr, "%s\n", m.c_str());
        return 1;
    }
    std::string tmpl = (fs::temp_directory_path() / "orv_e2e_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        return 1;
    }
    fs::path dir = tmpl;
    if (!orv::image_write_file(model, (dir / "main.dcb").string())) {
        fprintf(stderr, "cannot write %s/main.dcb\n", dir.c_str());
        return 1;
    }
    for (const std::string &name : e.fixtures) {
        std::error_code failed;
        fs::copy_file(fs::path(fixtures) / name, dir / fs::path(name).filename(), failed);
        if (failed) {
            fprintf(stderr, "fixture %s: %s\n", name.c_str(), failed.message().c_str());
            fs::remove_all(dir);
            return 1;
        }
    }
    std::vector<std::string> cmd = {fs::absolute(orvane).string(), "--headless"};
    if (e.frames > 0) {
        cmd.push_back("--frames");
        cmd.push_back(std::to_string(e.frames));
    }
    cmd.insert(cmd.end(), e.options.begin(), e.options.end());
    std::string shot = (dir / "screenshot.png").string();
    if (!e.screenshot.empty()) {
        cmd.push_back("--screenshot");
        cmd.push_back(shot);
    }
    if (!e.replay.empty()) {
        const std::string replay = (dir / "input.replay").string();
        std::ofstream out(replay);
        for (const std::string &line : e.replay) out << line << "\n";
        cmd.insert(cmd.end(), {"--replay", replay, "--replay-fast"});
    }
    cmd.push_back(dir.string());
    cmd.insert(cmd.end(), e.args.begin(), e.args.end());
    RunResult r = run(cmd, e.env, e.timeout);
    std::vector<std::string> fails = compare(e, r);
    if (!e.screenshot.empty())
        compare_screenshot(shot, (fs::absolute(test).parent_path() / e.screenshot).string(), fails);
    if (!keep) fs::remove_all(dir);
    else printf("%s: run folder kept: %s\n", test.c_str(), dir.c_str());
    if (fails.empty()) {
        printf("%s: ok\n", test.c_str());
        return 0;
    }
    printf("%s: FAILED\n", test.c_str());
    for (const std::string &f : fails) printf("  %s\n", f.c_str());
    printf("--- output (exit status %d) ---\n%s--- end ---\n", r.status, r.output.c_str());
    return 1;
}
