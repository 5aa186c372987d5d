// Splitting data-log lines into CSV fields and plain pieces.

#include "datalog/CsvLine.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

// PrintTo is found by argument-dependent lookup, so a failing case is shown by its name instead of
// a byte dump.
struct CsvCase {
    friend void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string_view line;
    Fields fields;
};

class SplitCsvLineTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(SplitCsvLineTest, GivesTrimmedFieldsInOrder)
{
    // The old entry has to be gone afterwards: the split replaces what `out` held, also when the
    // line gives no field and 0 is returned.
    Fields out = {"left over"};
    EXPECT_EQ(SplitCsvLine(GetParam().line, out), static_cast<int>(GetParam().fields.size()));
    EXPECT_EQ(out, GetParam().fields);
}

// One character after a closing quote is consumed. In `"ab"xy,z` that is the x, so y becomes a
// field; in `"ab" ,z` it is the blank, so the comma is still there to end an empty field. The
// names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCsvLineTest,
    ::testing::Values(
        CsvCase{"Plain", "02/01/2021,00:00:10,   20.25, on", {"02/01/2021", "00:00:10", "20.25", "on"}},
        CsvCase{"BlanksAroundFields", "  date , TIME ,a  ", {"date", "TIME", "a"}},
        CsvCase{"QuotedCommaAndDoubledQuote", R"(1,"a, ""b"" c",2)", {"1", R"(a, "b" c)", "2"}},
        CsvCase{"QuotedWithBlanksInside", R"(" x ",y)", {"x", "y"}},
        CsvCase{"EmptyQuoted", R"("",z)", {"", "z"}},
        CsvCase{"TextBeforeQuoteDropped", R"(ab"cd",e)", {"cd", "e"}},
        CsvCase{"CharacterAfterClosingQuoteSkipped", R"("ab"xy,z)", {"ab", "y", "z"}},
        CsvCase{"BlankAfterClosingQuoteLeavesTheComma", R"("ab" ,z)", {"ab", "", "z"}},
        CsvCase{"UnclosedQuoteKeepsTheRest", R"(a,"b""c)", {"a", R"(b""c)"}},
        CsvCase{"EmptyFieldsInside", "a,,b", {"a", "", "b"}},
        CsvCase{"TrailingCommaGivesNoEmptyField", "a,b,", {"a", "b"}},
        CsvCase{"TrailingCommaAndBlanks", "a,b, \r", {"a", "b"}},
        CsvCase{"CarriageReturnTrimmedFromLastField", "a,b\r", {"a", "b"}},
        CsvCase{"OnlyBlanks", "   \t ", {}},
        CsvCase{"Empty", "", {}},
        CsvCase{"LoneComma", ",", {""}}),
    [](const auto& param) { return std::string(param.param.name); });

// These cases have no names and are numbered by the instantiation, so the printed text and
// separator tell which one failed.
struct PieceCase {
    friend void PrintTo(const PieceCase& c, std::ostream* os) { *os << '"' << c.text << "\" at \"" << c.separator << '"'; }
    std::string_view text;
    std::string_view separator;
    Fields pieces;
};

class SplitStringPiecesTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(SplitStringPiecesTest, CountsEveryPieceAndKeepsTheFirstFour)
{
    CStringPieces views;
    EXPECT_EQ(SplitStringPieces(GetParam().text, GetParam().separator, views), GetParam().pieces.size());
    // The count may exceed what is kept: "6:35:28:42:7" counts 5 pieces, and the bound stops the
    // comparison at kMax views.
    for (std::size_t i = 0; i < std::min(views.size(), CStringPieces::kMax); ++i)
        EXPECT_EQ(views[i], GetParam().pieces[i]);
}

// Unlike the CSV split, a separator at the end does give a last empty piece, and empty text is one
// empty piece.
INSTANTIATE_TEST_SUITE_P(Pieces, SplitStringPiecesTest,
                         ::testing::Values(PieceCase{"10/8/19", "/", {"10", "8", "19"}},
                                           PieceCase{"6:35:28:42:7", ":", {"6", "35", "28", "42", "7"}},
                                           PieceCase{"a::b:", ":", {"a", "", "b", ""}},
                                           PieceCase{"", ":", {""}},
                                           PieceCase{"a--b--", "--", {"a", "b", ""}},
                                           PieceCase{"no separator", "", {"no separator"}}));

TEST(CsvSplitterTest, ReusedSplitterKeepsRangesIntoTheLineAndRewritesOnlyDoubledQuotes)
{
    // One splitter serves both lines, so that anything left from the first would show in the
    // second.
    CCsvSplitter splitter;
    const std::string first = R"(x, "say ""hi""",y)";
    ASSERT_EQ(splitter.Split(first), 3u);
    EXPECT_FALSE(splitter.Range(0).rewritten);
    EXPECT_TRUE(splitter.Range(1).rewritten);
    EXPECT_EQ(splitter.Field(1), R"(say "hi")");
    // Ranges are offsets into the line as passed, here 16 for the y, not into the rewritten text.
    EXPECT_EQ(first.substr(splitter.Range(2).begin, splitter.Range(2).length), "y");

    const std::string second = " p ,q";
    ASSERT_EQ(splitter.Split(second), 2u);
    // The text rewritten for the first line must not outlive the second split.
    EXPECT_TRUE(splitter.Rewritten().empty());
    EXPECT_EQ(splitter.Range(0).begin, 1u);
    EXPECT_EQ(splitter.Field(0), "p");
    EXPECT_EQ(splitter.Field(1), "q");
}

}  // namespace
