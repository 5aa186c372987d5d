/*
 * Checks the splitting and number-reading helpers against tables of inputs with their exact
 * results, among them empty pieces, an empty separator, junk around a number and values outside 32
 * bits.
 */
#include "text/StringFields.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StringFields, SplitStringKeepsEveryPieceIncludingEmptyOnes)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a|b|c", "|", {"a", "b", "c"}},
        {"a||c|", "|", {"a", "", "c", ""}},
        {"", "|", {""}},
        {"|", "|", {"", ""}},
        {"no separator", "|", {"no separator"}},
        {"1::2::3", "::", {"1", "2", "3"}},
        {"a:b", "", {"a:b"}},
    };
    // Starts with a leftover and is reused for the whole table, so a split that appended instead
    // of replacing would fail.
    std::vector<std::string> out{"stale"};
    for (const Case& c : cases) {
        EXPECT_EQ(SplitString(c.text, c.separator, out), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

TEST(StringFields, ReadLenientIntTakesTheLeadingNumber)
{
    struct Case {
        // A std::string, since the last case holds a zero byte: its explicit length of 3 keeps the
        // 8 behind it, and reading still stops at 7.
        std::string text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"10001", 10001},
        {"  42abc", 42},
        {"\t-7", -7},
        {"+3", 3},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"502\r", 502},
        {"12 34", 12},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {std::string("7\0" "8", 3), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLenientInt(c.text), c.value) << '"' << c.text << '"';
}
