/*
 * Opens a dialog with the title, style and client size of a template, fills it with the template's
 * controls in the constructor, and can enlarge it afterwards.
 */
#include "dialog/ui/TemplateDialog.h"

#include "dialog/ui/WxChildLayout.h"
#include "dialog/ui/WxText.h"

namespace qor::ui {

namespace {

long DialogStyle(std::uint32_t style)
{
    long wxStyle = wxDEFAULT_DIALOG_STYLE;
    // A busy window: a thin border, no caption and nothing to close it with the mouse.
    if ((style & dialog_style::kNoCaption) != 0) wxStyle = wxBORDER_SIMPLE;
    if ((style & dialog_style::kResizable) != 0) wxStyle |= wxRESIZE_BORDER;
    if ((style & dialog_style::kMinimizeBox) != 0) wxStyle |= wxMINIMIZE_BOX;
    if ((style & dialog_style::kMaximizeBox) != 0) wxStyle |= wxMAXIMIZE_BOX;
    return wxStyle;
}

}  // namespace

CTemplateDialog::CTemplateDialog(wxWindow* parent, const DialogTemplate& dialog)
    : wxDialog(parent, wxID_ANY, ToWx(dialog.title), wxDefaultPosition, wxDefaultSize, DialogStyle(dialog.style)),
      m_controls(*this, dialog)
{
    // The size comes first because Create attaches the layout, which takes the window's present
    // size as its start.
    SetClientSize(ConvertDialogToPixels(wxSize(dialog.width, dialog.height)));
    m_controls.Create();
}

CTemplateDialog::~CTemplateDialog() = default;

// Only growth counts: an extra of (30, -5) adds 30 across and nothing down. The layout first moves
// the children to the new size and is then attached again, which makes that size its new start.
void CTemplateDialog::GrowClientArea(const wxSize& extra)
{
    if (extra.x <= 0 && extra.y <= 0) return;
    SetClientSize(GetClientSize() + wxSize(std::max(0, extra.x), std::max(0, extra.y)));
    if (CWxChildLayout* layout = m_controls.Layout()) {
        layout->Resize();
        m_controls.AttachLayout();
    }
}

}  // namespace qor::ui
