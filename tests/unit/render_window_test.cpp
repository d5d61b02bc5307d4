// The locale text of the window functions: five characters, with stand-ins
// for a missing language or country.
#include <gtest/gtest.h>

#include <cstring>

#include "render/window.h"

TEST(WindowLocale, TextFromLanguageAndCountry) {
    const struct { const char *language, *country, *text; } cases[] = {
        {"en", "US", "en_US"},
        {"deu", "DE", "de_DE"},     // only two characters of each
        {"", "FR", "(-_FR"},
        {"es", "", "es_-)"},
        {"", "", "(-_-)"},
        {nullptr, nullptr, "(-_-)"},
    };
    for (const auto &c : cases) {
        char out[6];
        wm_locale_text(c.language, c.country, out);
        EXPECT_STREQ(out, c.text) << (c.language ? c.language : "none");
    }
}

TEST(WindowLocale, PlatformLocaleHasTheFiveCharacterForm) {
    char out[6];
    wm_get_locale(out);
    ASSERT_EQ(strlen(out), 5u);
    EXPECT_EQ(out[2], '_');
}
