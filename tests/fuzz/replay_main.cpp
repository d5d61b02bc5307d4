// Replays fuzz inputs through the fuzz target without libFuzzer: every file
// named on the command line, and every file inside each folder named, is
// loaded once. A crash, a sanitizer report or a hang fails the run.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static bool replay_file(const std::string &path) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

int main(int argc, char **argv) {
    int replayed = 0;
    bool ok = true;
    std::vector<std::string> args;   // absolute: the target changes folder
    for (int i = 1; i < argc; i++) {
        char *full = realpath(argv[i], nullptr);
        if (!full) {
            fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            ok = false;
            continue;
        }
        args.push_back(full);
        free(full);
    }
    for (const std::string &arg : args) {
        struct stat st;
        if (stat(arg.c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            ok = replay_file(arg) && ok;
            replayed++;
            continue;
        }
        DIR *d = opendir(arg.c_str());
        while (struct dirent *e = d ? readdir(d) : nullptr) {
            std::string path = arg + "/" + e->d_name;
            if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            ok = replay_file(path) && ok;
            replayed++;
        }
        if (d) closedir(d);
    }
    printf("replayed %d inputs\n", replayed);
    return ok && replayed > 0 ? 0 : 1;
}
