// What a progress bar shows: position, steps and the percentage text.

#include "dialog/ProgressBarState.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using qor::CProgressBarState;

TEST(ProgressBarState, PercentTextOnceShown)
{
    CProgressBarState bar;
    bar.SetPos(42);
    EXPECT_EQ(bar.Text(), "");
    bar.SetShowText(true);
    // The position set while the text was off is kept, and 42 reads as 42% because a new bar runs
    // from 0 to 100.
    EXPECT_EQ(bar.Text(), "42%");

    struct Case {
        int lower, upper, pos;
        const char* text;
    };
    // The widest row spans 4,294,967,295, more than an int holds: 2,147,483,648 * 100 /
    // 4,294,967,295 gives 50.
    const Case cases[] = {
        {0, 100, 100, "100%"},
        {0, 100, 250, "100%"},        // clamped
        {0, 100, -5, "0%"},
        {0, 3, 2, "66%"},             // rounded down
        {50, 150, 100, "50%"},
        {0, INT_MAX, INT_MAX - 1, "99%"},  // no overflow
        {INT_MIN, INT_MAX, 0, "50%"},
        {7, 7, 7, "0%"},              // an empty range
    };
    for (const Case& c : cases) {
        // The range goes first, since the position is clamped to the range in force and this one
        // bar serves all rows.
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.Text(), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
    }
}

TEST(ProgressBarState, StepsStopAtTheEndOfTheRange)
{
    CProgressBarState bar;
    bar.SetShowText(true);
    bar.SetRange(0, 3);
    // A new bar steps by 1: positions 0, 1, 2, 3, and the fourth step stays at 3.
    std::vector<std::string> texts{bar.Text()};
    for (int i = 0; i < 4; ++i) {
        bar.StepIt();
        texts.push_back(bar.Text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "33%", "66%", "100%", "100%"}));

    bar.SetRange(0, 100);
    bar.SetPos(0);
    bar.SetStep(40);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 80);
    bar.StepIt();
    // 80 + 40 would be 120, so the position stops at the upper end.
    EXPECT_EQ(bar.GetPos(), 100);

    // A narrower range pulls the position in.
    bar.SetRange(0, 10);
    EXPECT_EQ(bar.GetPos(), 10);
    EXPECT_EQ(bar.FilledLength(200), 200);
    bar.SetPos(3);
    // 3 of 10 parts of a length of 200.
    EXPECT_EQ(bar.FilledLength(200), 60);
}

}  // namespace
