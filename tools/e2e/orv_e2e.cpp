// orv_e2e: runs one end-to-end test program.
//
//   orv_e2e --orvane PATH [--fixtures DIR] [--keep] TEST.oasm|TEST.orv
//
// Assembles TEST.oasm (or compiles TEST.orv, whose comments start with //), runs `orvane --headless` on it in a fresh temporary
// folder holding the image as main.dcb, and checks what the program's
// comments expect (docs/assembly.md, "End-to-end tests"): `; expect:` log
// lines in order, `; log:` substrings, `; exit:` status, with `; args:`,
// `; options:`, `; env:`, `; frames:`, `; debug`, `; timeout:` and `; replay:`
// (the lines of a replay file, run with --replay-fast) shaping the run, and
// `; screenshot: REF.png` (relative to the test's folder), which runs with
// `--screenshot` and compares the written picture with REF.png pixel for
// pixel, and `; fixture: NAME`, which copies DIR/NAME (files the build
// writes, such as video clips) into the run folder. The run is killed after
// the timeout. Exit status 0 when every
// expectation holds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Reads the `; key: value` comments; false with a message on a bad one.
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
        if (!mark) continue;
        t = trim(t.substr(mark));
        size_t colon = t.find(':');
        std::string key = trim(t.substr(0, colon == std::string::npos ? t.size() : colon));
        std::string value = colon == std::string::npos ? "" : trim(t.substr(colon + 1));
        // Only the value's leading blanks after the colon are dropped for expect/log.
        std::string raw = colon == std::string::npos ? "" : t.substr(colon + 1);
        if (!raw.empty() && raw[0] == ' ') raw = raw.substr(1);
        if (key == "expect") e.expect.push_back(raw);
        else if (key == "log") e.log.push_back(value);
        else if (key == "absent") e.absent.push_back(value);
        else if (key == "exit") {
            e.check_exit = true;
            e.exit_status = atoi(value.c_str());
        } else if (key == "args") e.args = split_words(value);
        else if (key == "options") e.options = split_words(value);
        else if (key == "env") {
            if (value.find('=') == std::string::npos) {
                err = path + ":" + std::to_string(number) + ": env needs NAME=value";
                return false;
            }
            e.env.push_back(value);
        } else if (key == "frames") e.frames = atoi(value.c_str());
        else if (key == "debug" && colon == std::string::npos) e.debug = true;
        else if (key == "timeout") e.timeout = atoi(value.c_str());
        else if (key == "screenshot") e.screenshot = value;
        else if (key == "fixture") e.fixtures.push_back(value);
        else if (key == "replay") e.replay.push_back(raw);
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
    std::vector<std::string> info;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("INFO: ", 0) == 0) info.push_back(line.substr(6));
    }
    size_t at = 0;
    for (const std::string &want : e.expect) {
        while (at < info.size() && info[at] != want) at++;
        if (at == info.size()) {
            fails.push_back("expected log line \"INFO: " + want + "\" (in order) not found");
            break;
        }
        at++;
    }
    for (const std::string &want : e.log)
        if (r.output.find(want) == std::string::npos) fails.push_back("log text \"" + want + "\" not found");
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
