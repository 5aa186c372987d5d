#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using qorfm::LineBreaks;
using qorfm::TerminalText;

TEST(TerminalText, NothingFromAPanelReachesTheTerminalAsAControl)
{
    struct Case {
        std::string text;
        std::string line;     // as one field of a line
        std::string message;  // as a message of several lines
    };
    const Case cases[] = {
        {"LOG1.CSV", "LOG1.CSV", "LOG1.CSV"},
        {"a\x1b[2Jb", "a?[2Jb", "a?[2Jb"},                       // ESC starts an escape sequence
        {"\x07\x08\t\r\x7f", "?????", "?????"},                  // other C0 controls and DEL
        {"a\nb", "a?b", "a\nb"},                                 // line breaks only in messages
        {"\0x"s, "?x", "?x"},
        {"\x9b" "31m", "?31m", "?31m"},                          // C1 CSI as one byte
        {"\xc2\x9b" "31m", "?31m", "?31m"},                      // C1 CSI as UTF-8
        {"\xc2\x85", "?", "?"},                                  // NEL as UTF-8
        {"txt.\xe2\x80\xae" "exe", "txt.?exe", "txt.?exe"},      // right-to-left override
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "????", "????"},  // embeddings, pop
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "????", "????"},  // isolates
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "???", "???"},      // marks
        {"Pr\xc3\xbc" "fstand \xe2\x82\xac", "Pr\xc3\xbc" "fstand \xe2\x82\xac",
         "Pr\xc3\xbc" "fstand \xe2\x82\xac"},                    // UTF-8 text stays
        {"Presse S\xfc" "d", "Presse S\xfc" "d", "Presse S\xfc" "d"},  // so does Latin-1
        {"\xe2\x80", "\xe2?", "\xe2?"},                          // a cut sequence: its C1-range byte goes
        {"\xc0\x9b", "\xc0?", "\xc0?"},                          // an overlong ESC is no sequence
        {"\xed\xa0\x80", "\xed\xa0?", "\xed\xa0?"},              // nor is a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TerminalText(c.text), c.line);
        EXPECT_EQ(TerminalText(c.text, LineBreaks::Keep), c.message);
    }
}

}  // namespace
