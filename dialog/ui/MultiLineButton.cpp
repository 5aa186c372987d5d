/*
 * Keeps the label as set apart from the text shown, which is that label wrapped to the button's
 * present width. A new label and a resize both lead to the same rewrap, which starts from the
 * unwrapped text so that old breaks do not stay when the button grows.
 */
#include "dialog/ui/MultiLineButton.h"

#include <wx/textwrapper.h>

namespace qor::ui {

namespace {

class LineJoiner final : public wxTextWrapper {
public:
    wxString Wrapped(wxWindow* window, const wxString& text, int width)
    {
        m_text.clear();
        Wrap(window, text, width);
        return m_text;
    }

protected:
    void OnOutputLine(const wxString& line) override { m_text += line; }
    void OnNewLine() override { m_text += '\n'; }

private:
    wxString m_text;
};

}  // namespace

CMultiLineButton::CMultiLineButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size)
    : wxButton(parent, id, label, pos, size), m_text(label)
{
    Rewrap();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Rewrap();
    });
}

void CMultiLineButton::SetLabel(const wxString& label)
{
    m_text = label;
    // Without this reset a new label at an unchanged width would not be shown.
    m_wrappedFor = -1;
    Rewrap();
}

void CMultiLineButton::Rewrap()
{
    // Room for the label inside the button's frame and padding.
    const int width = GetClientSize().x - FromDIP(16);
    if (width == m_wrappedFor || width <= 0) return;
    // Noted before the label changes, so that a size event at the same width ends at the test
    // above.
    m_wrappedFor = width;
    wxButton::SetLabel(LineJoiner().Wrapped(this, m_text, width));
}

}  // namespace qor::ui
