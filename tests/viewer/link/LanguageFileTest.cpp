// Checks the shipped language file, not the lookup: every text the main
// window assigns at start-up is present in the English section.
#include <gtest/gtest.h>

#include "viewer/link/LangFile.h"

TEST(ShippedLanguageFile, HoldsTheMainWindowTextsAndSharedTitles)
{
    viewer::LangFile lang(std::filesystem::path(KESTRO_SOURCE_DATA_DIR) / "Kestro_AP_Lang.ini");
    EXPECT_EQ(lang.GetLangString(75), "Kestro AP");
    EXPECT_EQ(lang.GetLangString(113), "Edit ...");
    EXPECT_EQ(lang.GetLangString(136), "Info. Server : ");  // trailing blank kept
    const int numbers[] = {76,  77,  78,  79,  80,  81,  84,  85,  86,  87,  88,  89,  90,  91,
                           92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
                           106, 107, 108, 110, 111, 112, 114, 115, 116, 117, 118, 120, 122, 123,
                           129, 130, 131, 132, 133, 134, 135, 137, 138, 139, 140, 142, 143, 360,
                           361, 362, 368, 369, 375, 376, 377, 384, 385, 386, 399, 400, 401, 402,
                           403, 404, 405, 406, 407, 408, 409, 410, 411, 412};
    for (int n : numbers)
        EXPECT_FALSE(lang.GetLangString(n).isEmpty()) << n;
}
