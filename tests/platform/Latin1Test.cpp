#include <gtest/gtest.h>

#include "platform/Latin1.h"

TEST(Latin1, RoundTripsEveryByte)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(platform::toLatin1(platform::fromLatin1(all)), all);
    EXPECT_EQ(platform::fromLatin1("\xe9t\xe9"), QString::fromUtf8("été"));
}

TEST(Latin1, StripsControlCharacters)
{
    EXPECT_EQ(platform::stripControlChars("Cam\r\n[x]\x01\x7f\xe9"), "Cam[x]\xe9");
}
