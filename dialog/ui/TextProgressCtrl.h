#pragma once
// A progress bar that draws its position within its range and, once SetShowText(true) is
// called, its percentage centred on the bar: in the highlight's text colour over the filled
// part and in the window's text colour over the rest. Its state follows every call at once;
// the picture follows at most every kPaintInterval, and the latest state is always drawn
// within that time once events are handled.

#include "dialog/ProgressBarState.h"

#include <wx/colour.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <chrono>

class wxDC;

namespace qor::ui {

class CTextProgressCtrl final : public wxControl {
public:
    // Work that holds the user-interface thread moves the bar thousands of times a second, and
    // each picture costs a redraw of the window around it (milliseconds under GTK).
    static constexpr std::chrono::milliseconds kPaintInterval{100};

    CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetRange(int lower, int upper);
    void SetPos(int pos);
    void SetStep(int step);
    void StepIt();
    void SetShowText(bool show);
    const CProgressBarState& State() const { return m_state; }
    // Draws the bar as it looks into `area` of any device context.
    void Draw(wxDC& dc, const wxRect& area) const;

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    // What a picture shows: the filled pixels and the percentage (-1 while the text is off).
    struct Picture {
        int fill = -1;
        int percent = -1;
        bool operator==(const Picture&) const = default;
    };

    // The system's colours the bar is drawn in; asking GTK for one costs more than drawing.
    struct Colours {
        wxColour face, bar, border, barText, text;
        static Colours OfSystem();
    };

    void OnPaint(wxPaintEvent& event);
    Picture Current(int width) const;
    void Changed();
    void PaintNow();

    CProgressBarState m_state;
    Colours m_colours;
    Picture m_painted;
    std::chrono::steady_clock::time_point m_paintedAt;
    wxTimer m_paintLater;
};

}  // namespace qor::ui
