/*
 * Turns the rows of a dialog template into wxWidgets controls on one window and finds them again
 * by id. Creation has two stages, the quick controls and then the web views, each with a flag so
 * that repeated calls make nothing twice. Both stages use one factory, which converts a row's
 * rectangle and style bits. For a resizable template the layout is attached after the quick stage,
 * and again once web views have joined. The window and the template are held by reference and must
 * outlive this object.
 */
#include "dialog/ui/TemplateControls.h"

#include "resources/AppIcon.h"
#include "dialog/ui/ComboBoxBold.h"
#include "dialog/ui/GridCtrl.h"
#include "dialog/ui/IpAddressCtrl.h"
#include "dialog/ui/MultiLineButton.h"
#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/TimeCtrl.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WebControl.h"
#include "dialog/ui/WxChildLayout.h"
#include "dialog/ui/WxText.h"
#include "dialog/ui/WxTree.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/valtext.h>

namespace qor::ui {

namespace {

// Four dialog units across make this many pixels with the templates' reference font.
constexpr int kReferenceQuarterChar = 6;

}  // namespace

CTemplateControls::CTemplateControls(wxWindow& window, const DialogTemplate& dialog) : m_window(window), m_template(dialog)
{
}

// Defined here because the header only declares CWxChildLayout, and the unique_ptr needs the full
// type to delete it.
CTemplateControls::~CTemplateControls() = default;

void CTemplateControls::CreateQuick()
{
    if (m_bCreated || m_bQuickCreated) return;
    // Set before the controls are made, so that a call arriving meanwhile does not make them a
    // second time.
    m_bQuickCreated = true;
    // Frames first, so that the controls inside them stay on top of them.
    for (const ControlRow& entry : m_template.controls)
        if (entry.kind == ControlKind::GroupBox) CreateControl(entry);
    for (const ControlRow& entry : m_template.controls)
        if (entry.kind != ControlKind::GroupBox && entry.kind != ControlKind::WebView) CreateControl(entry);
    if ((m_template.style & dialog_style::kResizable) != 0) AttachLayout();
}

void CTemplateControls::Create()
{
    if (m_bCreated) return;
    CreateQuick();
    // Set before the web views are made: an event handled during their start may call Create
    // again, which then returns at once. IsCreated is therefore already true while web views are
    // still being made.
    m_bCreated = true;
    // A web view starts a browser, which takes a while and may handle events meanwhile: it is
    // made hidden, after the controls that may say what is on its way, and shown once made.
    bool any = false;
    for (std::size_t row = 0; row < m_template.controls.size(); ++row) {
        const ControlRow& entry = m_template.controls[row];
        if (entry.kind != ControlKind::WebView) continue;
        any = true;
        wxWindow* web = CreateControl(entry);
        // The keyboard still reaches it in the template's order.
        for (std::size_t next = row + 1; next < m_template.controls.size(); ++next) {
            // A web view is made last and would come last in the tab order. It goes before the
            // first later row that has a control; static ids and web views not made yet give
            // nullptr and are passed over. With the rows web view, static text, OK, it lands
            // before OK.
            if (wxWindow* after = Control(m_template.controls[next].id); after != nullptr && after != web) {
                web->MoveBeforeInTabOrder(after);
                break;
            }
        }
        if ((entry.style & style::kHidden) == 0) web->Show();
    }
    // The first attachment came before the web views existed, so the layout is recorded again with
    // them in place.
    if (any && (m_template.style & dialog_style::kResizable) != 0) AttachLayout();
}

void CTemplateControls::AttachLayout()
{
    if (!m_layout) m_layout = std::make_unique<CWxChildLayout>();
    m_layout->Attach(&m_window);
    // Rows with kIdStatic share one id and cannot be told apart by it, so they get no anchor here.
    for (const ControlRow& entry : m_template.controls)
        if (entry.id != kIdStatic) m_layout->SetAnchor(entry.id, entry.anchors.horizontal, entry.anchors.vertical);
}

// Searches the window's direct children only, and the first match wins, so ids must be unique
// within a template. Controls of kIdStatic rows were made with wxID_ANY and cannot be found by
// their template id.
wxWindow* CTemplateControls::Control(int id) const
{
    if (id == kIdStatic) return nullptr;
    for (wxWindow* child : m_window.GetChildren())
        if (child->GetId() == id) return child;
    return nullptr;
}

// The first default button in row order wins. The kIdOk fallback does not mean that such a button
// exists; HasDefaultButton tells the two cases apart.
int CTemplateControls::DefaultId() const
{
    for (const ControlRow& entry : m_template.controls)
        if (entry.kind == ControlKind::Button && (entry.style & style::kDefault) != 0) return entry.id;
    return kIdOk;
}

bool CTemplateControls::HasDefaultButton() const
{
    for (const ControlRow& entry : m_template.controls)
        if (entry.kind == ControlKind::Button && (entry.style & style::kDefault) != 0) return true;
    return false;
}

// Negative values pass through unscaled. Where four dialog units are 9 pixels wide, 100 becomes
// 100 * 9 / 6 = 150; dividing first would round 9 / 6 down to 1 and lose the scale.
int CTemplateControls::ScalePixels(int pixels) const
{
    if (pixels < 0) return pixels;
    const int quarterChar = m_window.ConvertDialogToPixels(wxSize(4, 0)).x;
    return pixels * quarterChar / kReferenceQuarterChar;
}

wxWindow* CTemplateControls::CreateControl(const ControlRow& entry)
{
    const wxPoint pos = m_window.ConvertDialogToPixels(wxPoint(entry.rect.x, entry.rect.y));
    const wxSize size = m_window.ConvertDialogToPixels(wxSize(entry.rect.width, entry.rect.height));
    const wxWindowID id = entry.id == kIdStatic ? wxID_ANY : entry.id;
    const wxString text = ToWx(entry.text);
    const std::uint32_t s = entry.style;

    wxWindow* control = nullptr;
    switch (entry.kind) {
    case ControlKind::Static: {
        // Without this flag the label would resize itself to a new text and leave the template's
        // rectangle, which the right and centre alignments depend on.
        long st = wxST_NO_AUTORESIZE;
        if ((s & style::kRight) != 0) st |= wxALIGN_RIGHT;
        if ((s & style::kCenter) != 0) st |= wxALIGN_CENTRE_HORIZONTAL;
        if ((s & style::kPathEllipsis) != 0) st |= wxST_ELLIPSIZE_MIDDLE;
        control = new wxStaticText(&m_window, id, text, pos, size, st);
        break;
    }
    case ControlKind::GroupBox:
        control = new wxStaticBox(&m_window, id, text, pos, size);
        break;
    case ControlKind::Icon:
        control = new wxStaticBitmap(&m_window, id, wxBitmap(kAppIconXpm), pos, size);
        break;
    case ControlKind::Edit: {
        long st = 0;
        if ((s & style::kMultiline) != 0) st |= wxTE_MULTILINE;
        if ((s & style::kReadOnly) != 0) st |= wxTE_READONLY;
        if ((s & style::kRight) != 0) st |= wxTE_RIGHT;
        auto* edit = new wxTextCtrl(&m_window, id, text, pos, size, st);
        // The validator filters typed characters, so digits are the only ones the user can type.
        if ((s & style::kNumber) != 0) edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        control = edit;
        break;
    }
    case ControlKind::Button: {
        // On a button the multi-line bit asks for a label that wraps to the button's width.
        wxButton* button = (s & style::kMultiline) != 0 ? new CMultiLineButton(&m_window, id, text, pos, size)
                                                        : new wxButton(&m_window, id, text, pos, size);
        if ((s & style::kDefault) != 0) button->SetDefault();
        control = button;
        break;
    }
    case ControlKind::CheckBox:
        control = new wxCheckBox(&m_window, id, text, pos, size);
        break;
    case ControlKind::ComboBox:
        control = new wxChoice(&m_window, id, pos, size);
        break;
    case ControlKind::ListView: {
        long st = wxLC_REPORT | wxBORDER_SUNKEN;
        if ((s & style::kSingleSel) != 0) st |= wxLC_SINGLE_SEL;
        if ((s & style::kGridLines) != 0) st |= wxLC_HRULES | wxLC_VRULES;
        if ((s & style::kNoSortHeader) != 0) st |= wxLC_NO_SORT_HEADER;
        if ((s & style::kVirtual) != 0)
            control = new CVirtualListCtrl(&m_window, id, pos, size, st);
        else
            control = new wxListCtrl(&m_window, id, pos, size, st);
        break;
    }
    case ControlKind::IpField:
        control = new CIpAddressCtrl(&m_window, id, pos, size);
        break;
    case ControlKind::BoldComboBox:
        control = new CComboBoxBold(&m_window, id, pos, size);
        break;
    case ControlKind::Radio: {
        // The row number is the distance from the start of the array, so entry must refer to an
        // element of m_template.controls itself; a copy would give a meaningless index. wxRB_GROUP
        // opens a new group, and the radio buttons made after it without the flag join that group.
        const auto row = static_cast<std::size_t>(&entry - m_template.controls.data());
        control = new wxRadioButton(&m_window, id, text, pos, size, StartsRadioGroup(m_template, row) ? wxRB_GROUP : 0);
        break;
    }
    case ControlKind::Tree:
        control = CreateTreeControl(&m_window, id, pos, size);
        break;
    case ControlKind::Progress:
        control = new CTextProgressCtrl(&m_window, id, pos, size);
        break;
    case ControlKind::Tab:
        control = new wxNotebook(&m_window, id, pos, size);
        break;
    // Reached from Create only, since CreateQuick leaves this kind out.
    case ControlKind::WebView:
        control = CreateWebControl(&m_window, id, pos, size);
        break;
    case ControlKind::DatePicker:
        control = new wxDatePickerCtrl(&m_window, id, wxDateTime::Today(), pos, size, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        break;
    case ControlKind::TimePicker:
        control = new CTimeCtrl(&m_window, id, pos, size);
        break;
    case ControlKind::Grid:
        control = new CGridCtrl(&m_window, id, pos, size);
        break;
    }
    // Applied after the switch, so that these two bits work the same for each kind of control.
    if ((s & style::kDisabled) != 0) control->Disable();
    if ((s & style::kHidden) != 0) control->Hide();
    return control;
}

}  // namespace qor::ui
