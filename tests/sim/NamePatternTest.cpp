/*
 * Runs a table of patterns and names through MatchesPattern and compares each answer with the
 * expected one.
 */
#include "sim/NamePattern.h"

#include <gtest/gtest.h>

#include <string>

TEST(NamePattern, MatchesAsAPanelDoesWithoutRegardToCase)
{
    struct Case {
        const char* pattern;
        std::string name;
        bool match;
    };
    // "*.*" takes names without a dot, and "DATA.*" takes "DATA" but not "DATAX". An empty pattern
    // matches "X". "?" needs one character, while "*" may stand for none, as in "LOG*.CSV" with
    // "LOG.CSV".
    const Case cases[] = {
        {"*.*", "LOG1.CSV", true},       {"*.*", "README", true},        {"*.*", ".hidden", true},
        {"*", "anything.at.all", true},  {"", "X", true},                {"*.CSV", "log1.csv", true},
        {"*.CSV", "LOG1.CSV.BAK", false}, {"*.csv", "A.CSV", true},      {"LOG?.CSV", "LOG1.CSV", true},
        {"LOG?.CSV", "LOG12.CSV", false}, {"LOG*.CSV", "LOG.CSV", true}, {"LOG*.CSV", "LOGBOOK.CSV", true},
        {"A*B*C", "AxxBxxBxxC", true},    {"A*B*C", "AxxBxxC.", false}, {"*.*", "", true},
        {"DATA.*", "DATA", true},         {"DATA.*", "DATA.CSV", true}, {"DATA.*", "DATAX", false},
        {"?", "", false},                 {"NOTES.TXT", "notes.txt", true}, {"NOTES.TXT", "NOTES.TXTX", false},
        {"*A", std::string(200, 'b'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(qorsim::MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
