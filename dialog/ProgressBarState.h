#pragma once
// What a progress bar shows: a position within a range, moved by SetPos or by steps, and,
// when asked, its percentage as text. The wx bar draws it; the test view keeps it as is.

#include <string>

namespace qor {

class CProgressBarState {
public:
    void SetRange(int lower, int upper);
    // Clamped to the range.
    void SetPos(int pos);
    void SetStep(int step) { m_nStep = step; }
    // Advances by the step and stops at the ends of the range rather than starting over, so a
    // bar stepped once per item stands full after the last one.
    void StepIt() { SetPos(m_nPos + m_nStep); }
    void SetShowText(bool show) { m_bShowText = show; }

    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    int GetPos() const { return m_nPos; }
    int GetStep() const { return m_nStep; }
    bool IsTextShown() const { return m_bShowText; }
    // The share of the range below the position: 0 to 100, rounded down; 0 for an empty range.
    int Percent() const;
    // The share of `length` (the bar's width in pixels) to fill.
    int FilledLength(int length) const;
    // "42%", or empty while the text is off.
    std::string Text() const;

private:
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 1;
    bool m_bShowText = false;
};

}  // namespace qor
