// mod_sys native functions.
//
// EXEC hands its target to the platform's link opener and always answers 0;
// mode, argc and argv are not used. The opener runs as a child process that
// is reaped by a detached thread, so no zombie is left behind.
#include "modules/mod_sys/mod_sys.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "core/string_pool.h"
#include "modules/native_args.h"

#ifdef __ANDROID__
#include <jni.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char **environ;
#endif

namespace {

#ifdef __ANDROID__

// The text's bytes read as ISO-8859-1, as UTF-8 (valid input for NewStringUTF).
std::string latin1_to_utf8(const char *text) {
    std::string out;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p < 0x80) {
            out += (char)*p;
        } else {
            out += (char)(0xC0 | (*p >> 6));
            out += (char)(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

int open_with_java(const char *target) {
    JNIEnv *env = (JNIEnv *)SDL_AndroidGetJNIEnv();
    jobject activity = env ? (jobject)SDL_AndroidGetActivity() : nullptr;
    if (!activity) return 0;
    int started = 0;
    jclass cls = env->GetObjectClass(activity);
    jmethodID method = cls ? env->GetStaticMethodID(cls, "openURL", "(Ljava/lang/String;)V") : nullptr;
    if (method) {
        jstring text = env->NewStringUTF(latin1_to_utf8(target).c_str());
        if (text) {
            env->CallStaticVoidMethod(cls, method, text);
            env->DeleteLocalRef(text);
            started = 1;
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(activity);
    return started;
}

#else

int open_with_process(const char *target) {
    const char *opener = getenv("ORV_OPENER");
    if (!opener || !*opener) opener = "xdg-open";
    char *argv[] = {const_cast<char *>(opener), const_cast<char *>(target), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return 0;
    try {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    } catch (const std::exception &) {
        // No reaper thread: the opener runs all the same; reap it now if it
        // has already ended, else it is reaped when the run ends.
        waitpid(pid, nullptr, WNOHANG);
    }
    return 1;
}

#endif

}  // namespace

int modsys_open_link(const char *target) {
    if (!target || !*target) return 0;
#ifdef __ANDROID__
    return open_with_java(target);
#else
    return open_with_process(target);
#endif
}

int modsys_getenv(Instance *, int *params) {
    StringArg name(params[0]);
    const char *value = getenv(name.text());
    return string_result(value ? value : "");
}

int modsys_exec(Instance *, int *params) {
    modsys_open_link(StringArg(params[1]).text());
    return 0;
}

const ExportedFunction mod_sys_exported_functions[] = {
    {"GETENV", "S", 16, modsys_getenv},
    {"EXEC", "ISIP", 1, modsys_exec},
    {nullptr, nullptr, 0, nullptr},
};
