#include "dialog/TypeAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TypeAhead, FindsTheRowByTheLettersTypedInQuickSuccession)
{
    const std::vector<std::string> names = {"Beta", "alpha", "ALPS", "beta2", "\xC3\xA9t\xC3\xA9", "alpha"};
    const auto text = [&](int row) { return names[static_cast<std::size_t>(row)]; };
    struct Key {
        const char* typed;
        std::uint32_t time;
        int current;
        int found;
    };
    // One search per table: each key's time and the row that is current when it comes.
    const std::vector<std::vector<Key>> searches = {
        // Letters add up; case does not matter; more letters keep the current row if it fits.
        {{"a", 100, -1, 1}, {"L", 200, 1, 1}, {"p", 300, 1, 1}, {"s", 400, 1, 2}},
        // The same letter again goes on to the next row it begins, wrapping around.
        {{"b", 100, 3, 0}, {"b", 200, 0, 3}, {"b", 300, 3, 0}},
        // A letter that finds nothing is not kept: the next one adds to what was found.
        {{"b", 100, -1, 0}, {"x", 200, 0, -1}, {"e", 300, 0, 0}, {"t", 400, 0, 0}, {"a", 500, 0, 0}, {"2", 600, 0, 3}},
        // After a pause a letter starts afresh, from the row after the current one.
        {{"a", 100, -1, 1}, {"a", 1101, 1, 2}, {"b", 2200, 2, 3}},
        // Text that is no ASCII compares byte by byte; a clock that wraps is no pause.
        {{"\xC3\xA9", 4294967000u, -1, 4}, {"t", 200, 4, 4}},
        // A lone match found again from itself.
        {{"\xC3\xA9", 100, 4, 4}},
    };
    for (std::size_t s = 0; s < searches.size(); ++s) {
        CTypeAhead typeAhead;
        for (const Key& key : searches[s])
            EXPECT_EQ(typeAhead.Type(key.typed, key.time, static_cast<int>(names.size()), key.current, text), key.found)
                << "search " << s << ", \"" << key.typed << "\" at " << key.time;
    }
}

TEST(TypeAhead, AnEmptyListFindsNothing)
{
    CTypeAhead typeAhead;
    EXPECT_EQ(typeAhead.Type("a", 100, 0, -1, [](int) { return std::string("a"); }), -1);
}

}  // namespace
