/*
 * Builds a modal box from an icon, wrapped text and one or two buttons, and turns the way it ends
 * into a MessageResult. A click, Enter, Escape and the close box each end the dialog with a
 * button's id, which Ask maps to the result. The affirmative and escape ids set in the constructor
 * are the ones the key and close handlers fall back on later.
 */
#include "dialog/ui/MessageDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace qor::ui {

namespace {

wxArtID ArtOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return wxART_ERROR;
    case MessageIcon::Warning:
        return wxART_WARNING;
    case MessageIcon::Question:
        return wxART_QUESTION;
    case MessageIcon::Information:
        return wxART_INFORMATION;
    // None leaves the switch for the empty art id, which MessageIconBitmap turns into an invalid
    // bitmap.
    case MessageIcon::None:
        break;
    }
    return {};
}

}  // namespace

wxBitmap MessageIconBitmap(MessageIcon icon)
{
    const wxArtID art = ArtOf(icon);
    return art.empty() ? wxBitmap() : wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
}

CMessageDialog::CMessageDialog(wxWindow* parent, const wxString& text, const wxString& caption, MessageIcon icon,
                               MessageButtons buttons)
    : wxDialog(parent, wxID_ANY, caption), m_buttons(buttons)
{
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    // The test also covers an art provider that has no such picture: the box then shows the text
    // alone.
    if (const wxBitmap picture = MessageIconBitmap(icon); picture.IsOk())
        body->Add(new wxStaticBitmap(this, wxID_ANY, picture), wxSizerFlags().Top().Border(wxRIGHT, FromDIP(12)));
    auto* label = new wxStaticText(this, wxID_ANY, text);
    label->Wrap(FromDIP(440));
    body->Add(label, wxSizerFlags(1).CentreVertical());

    const bool yesNo = buttons == MessageButtons::YesNo;
    auto* row = new wxStdDialogButtonSizer;
    auto* first = new wxButton(this, yesNo ? wxID_YES : wxID_OK);
    row->AddButton(first);
    if (yesNo) row->AddButton(new wxButton(this, wxID_NO));
    row->Realize();
    first->SetDefault();
    SetAffirmativeId(first->GetId());
    // With OK as the only button, Escape and the close box answer OK as well.
    SetEscapeId(yesNo ? wxID_NO : wxID_OK);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(body, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(16)));
    all->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12)));
    SetSizerAndFit(all);
    // Centring needs the final size, so it follows the fit.
    CentreOnParent();
    first->SetFocus();

    // Every button answers with its id; Yes and No are not among the ids a dialog ends on.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
    // The hook sees a key before the focused button does, so Enter and Escape are decided in one
    // place.
    Bind(wxEVT_CHAR_HOOK, &CMessageDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(GetEscapeId()); });
}

MessageResult CMessageDialog::Ask()
{
    switch (ShowModal()) {
    case wxID_YES:
        return MessageResult::Yes;
    case wxID_NO:
        return MessageResult::No;
    default:
        // With Yes and No, an id other than these two counts as No, so that only wxID_YES can give
        // Yes.
        return m_buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
    }
}

void CMessageDialog::OnCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        // With the focus on No, Enter ends the box with wxID_NO. When no button of this box has
        // the focus, Enter gives the affirmative id.
        auto* focused = dynamic_cast<wxButton*>(FindFocus());
        EndModal(focused != nullptr && focused->GetParent() == this ? focused->GetId() : GetAffirmativeId());
        break;
    }
    case WXK_ESCAPE:
        EndModal(GetEscapeId());
        break;
    default:
        event.Skip();
        break;
    }
}

}  // namespace qor::ui
