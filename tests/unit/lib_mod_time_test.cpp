// mod_time natives: FTIME formatting and its bounds, the clocks, and the
// timer subsystem started and stopped by the module.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/string_pool.h"
#include "modules/mod_time/mod_time.h"

namespace {

// Runs the test body with the local time zone set to UTC.
class LibTime : public ::testing::Test {
protected:
    std::string old_tz;
    bool had_tz = false;
    void SetUp() override {
        string_init();
        if (const char *tz = getenv("TZ")) {
            had_tz = true;
            old_tz = tz;
        }
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static std::string ftime(const char *format, int t) {
        int fmt = string_new(format);
        string_use(fmt);
        int p[2] = {fmt, t};
        int out = modtime_ftime(nullptr, p);
        EXPECT_FALSE(string_is_used(fmt)) << "format not released";
        EXPECT_EQ(string_refcount(out), 1);
        std::string text = string_get(out);
        string_discard(out);
        return text;
    }
};

TEST_F(LibTime, FtimeFormatsLocalTime) {
    EXPECT_EQ(ftime("%Y-%m-%d %H:%M:%S", 0), "1970-01-01 00:00:00");
    EXPECT_EQ(ftime("%d/%m/%Y", 1700000000), "14/11/2023");
    EXPECT_EQ(ftime("", 0), "");
}

// Formats whose text is longer than the 127-byte result are cut, never
// written past a buffer (and never given up as empty).
TEST_F(LibTime, FtimeCutsLongResultsAt127Bytes) {
    std::string format;
    for (int i = 0; i < 300; i++) format += "%Y";
    std::string text = ftime(format.c_str(), 0);
    ASSERT_EQ(text.size(), 127u);
    EXPECT_EQ(text.substr(0, 8), "19701970");
    EXPECT_EQ(modtime_format(std::string(5000, 'x').c_str(), 0), std::string(127, 'x'));
}

TEST_F(LibTime, FtimeOfAnIdWithoutStringIsEmpty) {
    int p[2] = {-1, 0};
    int out = modtime_ftime(nullptr, p);
    EXPECT_STREQ(string_get(out), "");
    string_discard(out);
}

TEST_F(LibTime, ClocksAndTimerSubsystem) {
    int before = (int)time(nullptr);
    int now = modtime_time(nullptr, nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 2);

    bool was_running = SDL_WasInit(SDL_INIT_TIMER) != 0;
    mod_time_module_initialize();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_TIMER));
    int t0 = modtime_get_timer(nullptr, nullptr);
    SDL_Delay(5);
    EXPECT_GE(modtime_get_timer(nullptr, nullptr), t0 + 5);
    mod_time_module_finalize();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER) != 0, was_running);
}

}  // namespace
