#pragma once
// The program's message box: the named icon (question, error, warning, information) beside the
// text, and OK or Yes and No. GTK's own message dialog shows no icon. Enter presses the focused
// button (the default one, OK or Yes, at first), Escape and the close box answer OK or No.

#include "dialog/PromptService.h"

#include <wx/dialog.h>

namespace qor::ui {

class CMessageDialog final : public wxDialog {
public:
    CMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, MessageIcon icon,
                   MessageButtons buttons);

    // Runs the box until the user answers.
    MessageResult Ask();

private:
    void OnCharHook(wxKeyEvent& event);

    MessageButtons m_buttons;
};

// The picture of a message icon at message-box size; no bitmap for MessageIcon::None.
wxBitmap MessageIconBitmap(MessageIcon icon);

}  // namespace qor::ui
