/*
 * Lays out four text boxes with dots between them and keeps the text of each box a number from 0
 * to 255. A typed key first meets the key handler, which changes boxes or lets the key through;
 * the changed text then goes to the text handler, which cleans and caps it and may move on.
 * Leaving a box drops its leading zeros. The boxes hold the address themselves, so reading it
 * parses their text. Code writes to them with ChangeValue, which sends no text event and so does
 * not run the handlers again.
 */
#include "dialog/ui/IpAddressCtrl.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace qor::ui {

namespace {

constexpr int kDotWidth = 8;

// An empty box does not parse as a number and counts as 0.
long FieldValue(const wxTextCtrl* field)
{
    long value = 0;
    if (!field->GetValue().ToLong(&value)) return 0;
    return value;
}

}  // namespace

CIpAddressCtrl::CIpAddressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    // A width of 200 gives (200 - 24) / 4 = 44 for each box. Below a width of 104 the floor of 20
    // applies and the boxes run past the panel's right edge.
    const int fieldWidth = std::max(20, (size.x - 3 * kDotWidth) / 4);
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(x, 0), wxSize(fieldWidth, size.y),
                                     wxTE_CENTRE);
        field->SetMaxLength(3);
        field->Bind(wxEVT_CHAR, [this, i](wxKeyEvent& event) { OnChar(event, i); });
        field->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) { OnText(i); });
        field->Bind(wxEVT_KILL_FOCUS, [this, i](wxFocusEvent& event) { OnFieldLeft(event, i); });
        m_fields[static_cast<std::size_t>(i)] = field;
        x += fieldWidth;
        if (i < 3) {
            auto* dot = new wxStaticText(this, wxID_ANY, ".", wxPoint(x, 0), wxSize(kDotWidth, size.y),
                                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
            dot->SetFont(dot->GetFont().Bold().Scaled(1.4f));
            x += kDotWidth;
        }
    }
}

void CIpAddressCtrl::SetAddress(const IpAddress& address)
{
    for (std::size_t i = 0; i < 4; ++i) m_fields[i]->ChangeValue(wxString::Format("%u", unsigned{address[i]}));
}

IpAddress CIpAddressCtrl::GetAddress() const
{
    IpAddress address{};
    // Clamping comes before the cast to eight bits, which would turn 256 into 0.
    for (std::size_t i = 0; i < 4; ++i)
        address[i] = static_cast<std::uint8_t>(std::clamp(FieldValue(m_fields[i]), 0L, 255L));
    return address;
}

void CIpAddressCtrl::ClearAddress()
{
    for (wxTextCtrl* field : m_fields) field->ChangeValue(wxEmptyString);
}

bool CIpAddressCtrl::Enable(bool enable)
{
    for (wxTextCtrl* field : m_fields) field->Enable(enable);
    return wxPanel::Enable(enable);
}

void CIpAddressCtrl::SetFocus()
{
    m_fields[0]->SetFocus();
    m_fields[0]->SelectAll();
}

void CIpAddressCtrl::OnChar(wxKeyEvent& event, int index)
{
    const int key = event.GetKeyCode();
    wxTextCtrl* field = m_fields[static_cast<std::size_t>(index)];
    // The dot itself is never entered. In an empty box or in the last one it does nothing, so
    // "1..2" skips no box.
    if (key == '.' || key == ' ') {
        if (index < 3 && !field->IsEmpty()) {
            m_fields[static_cast<std::size_t>(index + 1)]->SetFocus();
            m_fields[static_cast<std::size_t>(index + 1)]->SelectAll();
        }
        return;
    }
    // The caret goes to the end, with nothing selected, so that the next Backspace removes only
    // the last digit.
    if (key == WXK_BACK && index > 0 && field->IsEmpty()) {
        wxTextCtrl* previous = m_fields[static_cast<std::size_t>(index - 1)];
        previous->SetFocus();
        previous->SetInsertionPointEnd();
        return;
    }
    // Digits, editing and navigation keys, and clipboard shortcuts only.
    if ((key >= '0' && key <= '9') || key < WXK_SPACE || key == WXK_DELETE || key >= WXK_START ||
        event.ControlDown()) {
        event.Skip();
    }
}

void CIpAddressCtrl::OnText(int index)
{
    wxTextCtrl* field = m_fields[static_cast<std::size_t>(index)];
    const wxString text = field->GetValue();
    // Pasted text does not pass the key filter character by character, so it is filtered here:
    // "1a2" becomes "12".
    wxString digits;
    for (const wxUniChar c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits != text) {
        field->ChangeValue(digits);
        field->SetInsertionPointEnd();
    }
    if (FieldValue(field) > 255) {
        field->ChangeValue("255");
        field->SetInsertionPointEnd();
    }
    // The digits were counted before the cap, so "300" becomes 255 and still moves on. The focus
    // test keeps a change made in a box the user is not in from moving the focus.
    if (digits.length() == 3 && index < 3 && field->HasFocus()) {
        m_fields[static_cast<std::size_t>(index + 1)]->SetFocus();
        m_fields[static_cast<std::size_t>(index + 1)]->SelectAll();
    }
}

void CIpAddressCtrl::OnFieldLeft(wxFocusEvent& event, int index)
{
    // "007" reads as 7 and shows so.
    wxTextCtrl* field = m_fields[static_cast<std::size_t>(index)];
    if (!field->IsEmpty()) {
        const wxString normal = wxString::Format("%ld", FieldValue(field));
        if (normal != field->GetValue()) field->ChangeValue(normal);
    }
    // The native text control needs to see the focus loss too.
    event.Skip();
}

}  // namespace qor::ui
