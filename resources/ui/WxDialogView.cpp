/*
 * Connects a dialog window built from a template with the CDialogBehaviour that runs it.
 * BindEvents turns wx events into calls such as OnCommand, OnTextChanged and OnListNotify, while
 * the setters and getters carry the behaviour's requests to the controls by id. Reported events
 * pass through Listener, which yields nothing while a setter holds a Quiet object, so changes made
 * by code do not come back as the user's. The two functions at the end create window and view,
 * call OnInitDialog and then show the window; ending a modal dialog leaves its nested loop, ending
 * a modeless one hides it.
 */
#include "resources/ui/WxDialogView.h"

#include "resources/AppIcon.h"
#include "resources/ui/IpAddressCtrl.h"
#include "resources/ui/TextProgressCtrl.h"
#include "resources/ui/VirtualListCtrl.h"
#include "resources/ui/WxText.h"
#include "window/ui/ComboBoxBold.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/ctrlsub.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

namespace qor::ui {

namespace {

// Folds the number pad's Delete and Insert into the main keys, so a behaviour tests one value for
// each; keys without a meaning here become Other.
Key KeyOf(int wxKey)
{
    switch (wxKey) {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return Key::Delete;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
        return Key::Insert;
    case WXK_F2:
        return Key::F2;
    case WXK_SPACE:
        return Key::Space;
    default:
        return Key::Other;
    }
}

int Alignment(ColumnAlign align)
{
    switch (align) {
    case ColumnAlign::Right:
        return wxLIST_FORMAT_RIGHT;
    case ColumnAlign::Center:
        return wxLIST_FORMAT_CENTRE;
    case ColumnAlign::Left:
        break;
    }
    return wxLIST_FORMAT_LEFT;
}

// Each byte goes through std::to_string, because adding it to the string directly would append a
// character with that code.
std::string AddressText(const IpAddress& a)
{
    return std::to_string(a[0]) + '.' + std::to_string(a[1]) + '.' + std::to_string(a[2]) + '.' +
           std::to_string(a[3]);
}

// Places a modeless dialog beside its owner where the screen has room, else over its right part.
void PlaceBeside(wxWindow* dialog, wxWindow* owner)
{
    if (owner == nullptr) {
        dialog->Centre();
        return;
    }
    const wxRect ownerRect = owner->GetScreenRect();
    const wxRect area = wxDisplay(owner).GetClientArea();
    const wxSize size = dialog->GetSize();
    int x = ownerRect.GetRight() + 8;
    // On a screen whose right edge is 1919, an owner ending at 1500 gives x = 1508. A dialog 500
    // wide would reach 2008, so it moves back to 1919 - 500 = 1419.
    if (x + size.x > area.GetRight()) x = std::max(area.x, area.GetRight() - size.x);
    // Starts 40 pixels below the owner's top, kept on the screen. The inner max holds the bounds
    // in order when the dialog is taller than the screen; std::clamp needs that.
    const int y = std::clamp(ownerRect.y + 40, area.y, std::max(area.y, area.GetBottom() - size.y));
    dialog->Move(x, y);
}

// Gives -1 when no row has the focus.
int FocusedRow(const wxListCtrl* list)
{
    return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

// The window of a list view that holds its rows (where the mouse clicks land).
wxWindow* RowsWindow(wxListCtrl* list)
{
#if defined(__WXMSW__)
    return list;
#else
    return list->GetTargetWindow();
#endif
}

}  // namespace

// Events are bound before the behaviour learns of its view, so the behaviour can use the view at
// once when OnInitDialog runs.
CWxDialogView::CWxDialogView(CTemplateDialog& dialog, CDialogBehaviour& behaviour, bool modeless)
    : m_dialog(&dialog), m_behaviour(&behaviour), m_modeless(modeless)
{
    BindEvents();
    m_behaviour->AttachView(this);
}

// Takes the link apart in order: first the behaviour forgets the view, then Listener is made to
// return null, so events raised by the remaining steps reach nobody.
CWxDialogView::~CWxDialogView()
{
    m_behaviour->AttachView(nullptr);
    m_behaviour = nullptr;
    m_timers.clear();
    // The busy cursor is counted for the whole program, so each one this view began must be ended
    // here, or it would stay after the window is gone.
    for (; m_waitCursor > 0; --m_waitCursor) wxEndBusyCursor();
    if (!m_dialog) return;
    // Deferred calls would reach a view that is gone.
    m_dialog->DeletePendingEvents();
    // A modeless window was created with new and is destroyed through wx. A modal one is a local
    // variable of RunModalDialog and goes away there.
    if (m_modeless) m_dialog->Destroy();
}

// Shows the window and runs a nested event loop until EndDialog stops it, then returns the stored
// result.
int CWxDialogView::RunModalLoop()
{
    // OnInitDialog may already have called EndDialog; the window is then not shown at all.
    if (m_result) return *m_result;
    // Disables the program's other top-level windows until this function returns, which is what
    // makes the dialog modal.
    wxWindowDisabler others(m_dialog.get());
    m_dialog->Show();
    ApplyInitialFocus();
    wxGUIEventLoop loop;
    // Lets EndDialog find the loop to stop. The pointer is cleared after the run, because the loop
    // is a local variable.
    m_modalLoop = &loop;
    loop.Run();
    m_modalLoop = nullptr;
    if (m_dialog) m_dialog->Hide();
    // A loop that ends without a result from EndDialog counts as cancelled.
    return m_result.value_or(kIdCancel);
}

// Repeats the focus request that SetFocus noted while the window was still hidden; 0 means there
// was none.
void CWxDialogView::ApplyInitialFocus()
{
    if (m_initialFocus != 0) SetFocus(m_initialFocus);
}

// The gate for events: null while a setter is at work, when the window is gone, or once the
// destructor has let go of the behaviour. Handlers ask again for each event and must not keep the
// result.
CDialogBehaviour* CWxDialogView::Listener() const
{
    return m_quiet == 0 && m_dialog ? m_behaviour : nullptr;
}

// An unknown id stops a debug build with a message; otherwise it gives null, which callers have to
// test.
wxWindow* CWxDialogView::Find(int id) const
{
    wxWindow* control = m_dialog ? m_dialog->Control(id) : nullptr;
    wxASSERT_MSG(control != nullptr, wxString::Format("no control %d in dialog %d", id,
                                                      m_dialog ? m_dialog->Template().id : 0));
    return control;
}

// Reads the kind from the template, not from the live control. It decides which class a control is
// cast to, so the template's kind and the control created for it must match.
ControlKind CWxDialogView::KindOf(int id) const
{
    const ControlRow* entry = m_dialog ? m_dialog->Template().Find(id) : nullptr;
    return entry != nullptr ? entry->kind : ControlKind::Static;
}

// Goes through the template once and binds the events that fit each kind of control. Command
// events travel up from a control to its parent, so most are bound on the dialog and filtered by
// id.
void CWxDialogView::BindEvents()
{
    CTemplateDialog& dialog = *m_dialog;
    for (const ControlRow& entry : dialog.Template().controls) {
        const int id = entry.id;
        // Labels share this id, so their events could not be told apart.
        if (id == kIdStatic) continue;
        switch (entry.kind) {
        case ControlKind::Button:
            dialog.Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            // Followed from the crossing events: asking the display where the pointer is
            // would cost a round trip to it on every call.
            if (wxWindow* button = Find(id)) {
                button->Bind(wxEVT_ENTER_WINDOW, [this, id](wxMouseEvent& event) {
                    m_pointerOver = id;
                    // Skipping passes the event on, so the button still does its own highlighting.
                    event.Skip();
                });
                button->Bind(wxEVT_LEAVE_WINDOW, [this, id](wxMouseEvent& event) {
                    // Clears the id just when it is still this button's. If the next button's
                    // enter event came first, that button's id must stay.
                    if (m_pointerOver == id) m_pointerOver = 0;
                    event.Skip();
                });
            }
            break;
        case ControlKind::CheckBox:
            dialog.Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            break;
        case ControlKind::Edit:
            dialog.Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnTextChanged(id);
            }, id);
            break;
        case ControlKind::ComboBox:
            dialog.Bind(wxEVT_CHOICE, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnSelectionChanged(id);
            }, id);
            break;
        case ControlKind::BoldComboBox:
            dialog.Bind(wxEVT_COMBOBOX, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnSelectionChanged(id);
            }, id);
            break;
        case ControlKind::ListView:
            BindList(id, Get<wxListCtrl>(id));
            break;
        case ControlKind::Radio:
            dialog.Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            break;
        case ControlKind::Tree:
            BindTree(id, Get<wxTreeCtrl>(id));
            break;
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
        case ControlKind::IpField:
        case ControlKind::Progress:
            break;
        }
    }
    // The hook sees a key before the focused control does, which lets OnCharHook handle Escape, F1
    // and Enter for the whole dialog.
    dialog.Bind(wxEVT_CHAR_HOOK, &CWxDialogView::OnCharHook, this);
    dialog.Bind(wxEVT_CONTEXT_MENU, &CWxDialogView::OnContextMenu, this);
    dialog.Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        CDialogBehaviour* b = Listener();
        // When nobody listens, or the close cannot be refused, wx handles it in its default way.
        // Otherwise the window stays open until the behaviour ends it from OnClose.
        if (b == nullptr || !event.CanVeto()) {
            event.Skip();
            return;
        }
        b->OnClose();
    });
}

// Translates the list's events into ListNotify values. Selection and focus changes both become
// ItemChanged, which carries the row, a column of -1, and whether the row is selected and focused.
void CWxDialogView::BindList(int id, wxListCtrl* list)
{
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        ForwardList(id, {ListEvent::ItemChanged, row, -1, true, FocusedRow(list) == row});
    });
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        ForwardList(id, {ListEvent::ItemChanged, row, -1, false, FocusedRow(list) == row});
    });
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        // A focus event without a row has no state to ask for.
        if (row < 0) return;
        ForwardList(id, {ListEvent::ItemChanged, row, -1, list->GetItemState(row, wxLIST_STATE_SELECTED) != 0, true});
    });
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, id](wxListEvent& event) {
        ForwardList(id, {ListEvent::DoubleClick, static_cast<int>(event.GetIndex())});
    });
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this, id](wxListEvent& event) {
        ForwardList(id, {ListEvent::RightClick, static_cast<int>(event.GetIndex())});
    });
    list->Bind(wxEVT_LIST_KEY_DOWN, [this, id](wxListEvent& event) {
        ListNotify notify{ListEvent::KeyDown, static_cast<int>(event.GetIndex())};
        notify.key = KeyOf(event.GetKeyCode());
        ForwardList(id, notify);
    });
    list->Bind(wxEVT_LIST_COL_CLICK, [this, id](wxListEvent& event) {
        ListNotify notify{ListEvent::ColumnClick};
        notify.column = event.GetColumn();
        ForwardList(id, notify);
    });
    // A click anywhere in the rows area, reported once the control has updated its selection.
    // Positions are those of the rows window, which is what hit testing takes.
    wxWindow* rows = RowsWindow(list);
    // A virtual list selects a range of rows (shift-click, shift-arrows) without an event per
    // row: once the control has made the change, it is reported as a change of the focused row.
    const bool isVirtual = list->IsVirtual();
    const auto reportRange = [this, id, list] {
        const int row = FocusedRow(list);
        ForwardList(id, {ListEvent::ItemChanged, row, -1,
                         row >= 0 && list->GetItemState(row, wxLIST_STATE_SELECTED) != 0, row >= 0});
    };
    if (isVirtual)
        rows->Bind(wxEVT_KEY_UP, [this, reportRange](wxKeyEvent& event) {
            event.Skip();
            // Queued on the dialog, because the destructor drops that window's pending events.
            m_dialog->CallAfter(reportRange);
        });
    rows->Bind(wxEVT_LEFT_UP, [this, id, list, isVirtual, reportRange](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        // The hit test runs now, while the event's position is valid; the deferred call just
        // receives the row, or -1 for a click below the rows.
        const int row = static_cast<int>(list->HitTest(event.GetPosition(), flags));
        m_dialog->CallAfter([this, id, row, isVirtual, reportRange] {
            // The selection change is reported before the click, so a behaviour handling Click
            // already knows the new selection.
            if (isVirtual) reportRange();
            ForwardList(id, {ListEvent::Click, row});
        });
    });
    // A double click on a row is an activation (above); below the rows it still counts.
    rows->Bind(wxEVT_LEFT_DCLICK, [this, id, list](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        if (list->HitTest(event.GetPosition(), flags) == wxNOT_FOUND)
            m_dialog->CallAfter([this, id] { ForwardList(id, {ListEvent::DoubleClick, -1}); });
    });
}

// Looks at the dialog's direct children and at controls based on wxComboCtrl.
bool CWxDialogView::IsDropDownOpen() const
{
    // An open drop-down list takes Enter and Escape itself, as it does in a native combo box.
    for (wxWindow* child : m_dialog->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child); combo != nullptr && combo->IsPopupShown()) return true;
    return false;
}

// The listener is looked up on delivery, so a deferred notification is dropped if a setter is at
// work at that moment.
void CWxDialogView::ForwardList(int id, const ListNotify& notify)
{
    if (CDialogBehaviour* b = Listener()) b->OnListNotify(id, notify);
}

// Gives the dialog its keyboard rules. A plain return consumes the key; reaching Skip at the end
// hands it to the focused control.
void CWxDialogView::OnCharHook(wxKeyEvent& event)
{
    CDialogBehaviour* b = Listener();
    if (b == nullptr || IsDropDownOpen()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        // Sent whether or not the dialog has a Cancel button.
        b->OnCommand(kIdCancel);
        return;
    case WXK_F1:
        b->OnHelp();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        // A focused button takes Enter itself, and so does a multi-line box.
        wxWindow* focus = wxWindow::FindFocus();
        if (dynamic_cast<wxButton*>(focus) != nullptr) break;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(focus); edit != nullptr && edit->IsMultiLine()) break;
        // From any other focus, Enter acts like a press of the default button, provided that
        // button passes the two tests below.
        const int id = m_dialog->DefaultId();
        // A default button that is disabled or hidden makes Enter do nothing.
        if (wxWindow* button = m_dialog->Control(id); button != nullptr && !button->IsThisEnabled()) return;
        if (wxWindow* button = m_dialog->Control(id); button != nullptr && !button->IsShown()) return;
        b->OnCommand(id);
        return;
    }
    default:
        break;
    }
    event.Skip();
}

// Shows the items added by AddSystemMenuItem as a popup menu on the dialog's background and
// reports the chosen command as OnSysCommand.
void CWxDialogView::OnContextMenu(wxContextMenuEvent& event)
{
    // Only the window's own background: the controls' menus are theirs.
    if (m_systemMenu.empty() || event.GetEventObject() != m_dialog.get() || Listener() == nullptr) {
        event.Skip();
        return;
    }
    wxMenu menu;
    for (const auto& [command, text] : m_systemMenu) menu.Append(command, ToWx(text));
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no position; the default value is passed on unchanged,
    // as converting it would yield a meaningless point.
    at = at == wxDefaultPosition ? wxDefaultPosition : m_dialog->ScreenToClient(at);
    const int chosen = m_dialog->GetPopupMenuSelectionFromUser(menu, at);
    if (chosen == wxID_NONE) return;
    // Asks for the listener again, because other events may have been handled while the menu was
    // open.
    if (CDialogBehaviour* b = Listener()) b->OnSysCommand(chosen);
}

void CWxDialogView::SetTitle(std::string_view title)
{
    if (m_dialog) m_dialog->SetTitle(ToWx(title));
}

std::string CWxDialogView::GetTitle() const
{
    return m_dialog ? FromWx(m_dialog->GetTitle()) : std::string();
}

void CWxDialogView::SetAppIcon()
{
    if (m_dialog) m_dialog->SetIcon(wxIcon(kAppIconXpm));
}

// Just stores the item; OnContextMenu builds the menu from this list, in the order of the calls,
// each time it is opened.
void CWxDialogView::AddSystemMenuItem(int command, std::string_view text)
{
    m_systemMenu.emplace_back(command, std::string(text));
}

void CWxDialogView::EnableWindow(bool enable)
{
    if (m_dialog) m_dialog->Enable(enable);
}

// A modeless window is hidden and its result is dropped; the window lives on until its view is
// destroyed. For a modal one the result is stored before the loop is told to exit. Called before
// the loop runs, it leaves the result for RunModalLoop to find.
void CWxDialogView::EndDialog(int result)
{
    if (!m_dialog) return;
    if (m_modeless) {
        m_dialog->Hide();
        return;
    }
    m_result = result;
    if (m_modalLoop != nullptr) m_modalLoop->Exit();
}

int CWxDialogView::RunModal(const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    return RunModalDialog(m_dialog.get(), dialog, behaviour);
}

// The caller owns the returned view, and destroying that view destroys the window.
std::unique_ptr<IDialogView> CWxDialogView::OpenModeless(const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    return OpenModelessDialog(m_dialog.get(), dialog, behaviour);
}

// Calls OnDeferred from the event loop once the current handler has returned. The code is lost if
// the view is destroyed before that.
void CWxDialogView::PostDeferred(int code)
{
    if (!m_dialog) return;
    m_dialog->CallAfter([this, code] {
        if (CDialogBehaviour* b = Listener()) b->OnDeferred(code);
    });
}

// Creates the timer on first use and keeps it in the map. It repeats until stopped, and starting
// it again with the same id replaces the interval.
void CWxDialogView::StartTimer(int timerId, int milliseconds)
{
    auto& timer = m_timers[timerId];
    if (!timer) {
        timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [this, timerId](wxTimerEvent&) {
            if (CDialogBehaviour* b = Listener()) b->OnTimer(timerId);
        });
    }
    timer->Start(milliseconds);
}

void CWxDialogView::StopTimer(int timerId)
{
    // The stopped timer stays in the map with its handler, ready for the next start.
    if (auto it = m_timers.find(timerId); it != m_timers.end()) it->second->Stop();
}

// Calls nest: after two with true, one with false still leaves the busy cursor on. A false without
// a matching true is ignored, so cursors begun elsewhere are not ended here.
void CWxDialogView::SetWaitCursor(bool wait)
{
    if (wait) {
        wxBeginBusyCursor();
        ++m_waitCursor;
    } else if (m_waitCursor > 0) {
        wxEndBusyCursor();
        --m_waitCursor;
    }
}

void CWxDialogView::Repaint()
{
    if (!m_dialog) return;
    m_dialog->Refresh();
    // Paints at once. Refresh alone would wait for the event loop, which does not run during a
    // long operation.
    m_dialog->Update();
}

// Handles at most one waiting event, so a long operation has to call it repeatedly. The Pending
// test matters, since Dispatch would otherwise wait for an event to arrive.
void CWxDialogView::DispatchPending()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop != nullptr && loop->Pending()) loop->Dispatch();
}

// Sets whatever counts as text for the control's kind: the content of a box, the chosen item of a
// combo box, an address, or otherwise the label.
void CWxDialogView::SetText(int id, std::string_view text)
{
    Quiet quiet(*this);
    wxWindow* control = Find(id);
    if (control == nullptr) return;
    switch (KindOf(id)) {
    case ControlKind::Edit:
        // ChangeValue sends no text event, unlike SetValue.
        static_cast<wxTextCtrl*>(control)->ChangeValue(ToWx(text));
        break;
    case ControlKind::ComboBox:
    case ControlKind::BoldComboBox:
        // Chooses among the existing items; the text is not added as a new one.
        Items(id)->SetStringSelection(ToWx(text));
        break;
    case ControlKind::IpField: {
        IpAddress address{};
        unsigned a = 0, b = 0, c = 0, d = 0;
        // Needs four numbers below 256, so a last part of 300 is parsed but rejected, and the
        // field then gets the all-zero address. The copy into a std::string supplies the
        // terminating null that sscanf needs and a string_view need not have.
        if (std::sscanf(std::string(text).c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 && a < 256 && b < 256 &&
            c < 256 && d < 256)
            address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                       static_cast<std::uint8_t>(d)};
        static_cast<CIpAddressCtrl*>(control)->SetAddress(address);
        break;
    }
    case ControlKind::ListView:
        wxFAIL_MSG("a list view has no text");
        break;
    default:
        control->SetLabel(ToWx(text));
        break;
    }
}

// The counterpart of SetText: a combo box gives its chosen item, and a list view or an unknown id
// gives an empty string.
std::string CWxDialogView::GetText(int id) const
{
    wxWindow* control = Find(id);
    if (control == nullptr) return {};
    switch (KindOf(id)) {
    case ControlKind::Edit:
        return FromWx(static_cast<wxTextCtrl*>(control)->GetValue());
    case ControlKind::ComboBox:
    case ControlKind::BoldComboBox:
        return FromWx(Items(id)->GetStringSelection());
    case ControlKind::IpField:
        return AddressText(static_cast<CIpAddressCtrl*>(control)->GetAddress());
    case ControlKind::ListView:
        return {};
    default:
        return FromWx(control->GetLabel());
    }
}

void CWxDialogView::Enable(int id, bool enable)
{
    Quiet quiet(*this);
    if (wxWindow* control = Find(id)) control->Enable(enable);
}

bool CWxDialogView::IsEnabled(int id) const
{
    wxWindow* control = Find(id);
    // Reads the control's own flag. IsEnabled would also say no while the whole window is
    // disabled, for instance behind a modal dialog.
    return control != nullptr && control->IsThisEnabled();
}

void CWxDialogView::Show(int id, bool show)
{
    Quiet quiet(*this);
    if (wxWindow* control = Find(id)) control->Show(show);
}

bool CWxDialogView::IsShown(int id) const
{
    wxWindow* control = Find(id);
    return control != nullptr && control->IsShown();
}

void CWxDialogView::SetFocus(int id)
{
    Quiet quiet(*this);
    wxWindow* control = Find(id);
    if (control == nullptr) return;
    // A request made while the window is hidden, as from OnInitDialog, is also noted for
    // ApplyInitialFocus; the last one counts.
    if (!m_dialog->IsShown()) m_initialFocus = id;
    control->SetFocus();
}

// Climbs from the focused window to the dialog's direct child, because a control made of several
// windows may have the focus in an inner one. Returns 0 when that child is not in the template or
// the focus lies in another window.
int CWxDialogView::GetFocus() const
{
    for (wxWindow* w = wxWindow::FindFocus(); w != nullptr && m_dialog; w = w->GetParent()) {
        if (w->GetParent() == m_dialog.get()) return m_dialog->Template().Find(w->GetId()) != nullptr ? w->GetId() : 0;
        if (w->IsTopLevel()) break;
    }
    return 0;
}

// Works for buttons alone, as just their crossing events are followed. The test for being shown
// excludes a button that was hidden under the pointer.
bool CWxDialogView::IsPointerOver(int id) const
{
    wxWindow* control = Find(id);
    return control != nullptr && id == m_pointerOver && control->IsShown();
}

void CWxDialogView::SetCheck(int id, bool checked)
{
    Quiet quiet(*this);
    // Radio buttons and check boxes are separate wx classes, so the kind must be known before the
    // cast.
    if (KindOf(id) == ControlKind::Radio) {
        if (auto* radio = Get<wxRadioButton>(id)) radio->SetValue(checked);
        return;
    }
    if (auto* box = Get<wxCheckBox>(id)) box->SetValue(checked);
}

bool CWxDialogView::IsChecked(int id) const
{
    if (KindOf(id) == ControlKind::Radio) {
        auto* radio = Get<wxRadioButton>(id);
        return radio != nullptr && radio->GetValue();
    }
    auto* box = Get<wxCheckBox>(id);
    return box != nullptr && box->GetValue();
}

void CWxDialogView::SetAddress(int id, const IpAddress& address)
{
    Quiet quiet(*this);
    if (auto* field = Get<CIpAddressCtrl>(id)) field->SetAddress(address);
}

IpAddress CWxDialogView::GetAddress(int id) const
{
    auto* field = Get<CIpAddressCtrl>(id);
    return field != nullptr ? field->GetAddress() : IpAddress{};
}

void CWxDialogView::ClearAddress(int id)
{
    Quiet quiet(*this);
    if (auto* field = Get<CIpAddressCtrl>(id)) field->ClearAddress();
}

// The width is given in the template's pixels and scaled to the window here; callers should not
// scale it themselves.
void CWxDialogView::InsertColumn(int id, int column, const ListColumn& heading)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id))
        list->InsertColumn(column, ToWx(heading.title), Alignment(heading.align), m_dialog->ScalePixels(heading.width));
}

void CWxDialogView::SetColumnWidth(int id, int column, int width)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    // A negative width asks for automatic sizing. A virtual list measures its own rows for that,
    // and includes the heading if the width is kColumnAutoSizeUseHeader.
    if (auto* rows = dynamic_cast<CVirtualListCtrl*>(list); rows != nullptr && width < 0)
        rows->FitColumn(column, width == kColumnAutoSizeUseHeader);
    else
        list->SetColumnWidth(column, m_dialog->ScalePixels(width));
}

int CWxDialogView::GetColumnCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetColumnCount() : 0;
}

int CWxDialogView::GetRowCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetItemCount() : 0;
}

int CWxDialogView::InsertRow(int id, int row, std::string_view text)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return -1;
    // Positions outside the list are moved to its ends: in a list of 5 rows, 99 appends at 5 and
    // -1 inserts at 0. The return value is the row actually used.
    const long at = std::clamp<long>(row, 0, list->GetItemCount());
    return static_cast<int>(list->InsertItem(at, ToWx(text)));
}

void CWxDialogView::SetCell(int id, int row, int column, std::string_view text)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItem(row, column, ToWx(text));
}

std::string CWxDialogView::GetCell(int id, int row, int column) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? FromWx(list->GetItemText(row, column)) : std::string();
}

void CWxDialogView::DeleteRow(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->DeleteItem(row);
}

void CWxDialogView::DeleteAllRows(int id)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->DeleteAllItems();
}

// Attaches a value to the row, which SortRows later compares. It is stored in an integer the size
// of a pointer.
void CWxDialogView::SetRowData(int id, int row, std::int64_t data)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemPtrData(row, static_cast<wxUIntPtr>(data));
}

std::int64_t CWxDialogView::GetRowData(int id, int row) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? static_cast<std::int64_t>(list->GetItemData(row)) : 0;
}

void CWxDialogView::SelectRow(int id, int row, bool select)
{
    Quiet quiet(*this);
    // The last argument limits the change to the selected flag, so the focus stays as it is.
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

bool CWxDialogView::IsRowSelected(int id, int row) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr && list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

int CWxDialogView::GetSelectedCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetSelectedItemCount() : 0;
}

// Searches after the given row, so -1 starts at the top. Passing each result back in visits the
// selected rows in order until -1 comes back.
int CWxDialogView::GetNextSelectedRow(int id, int after) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? static_cast<int>(list->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void CWxDialogView::SetFocusedRow(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

int CWxDialogView::GetFocusedRow(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? FocusedRow(list) : -1;
}

// Rows outside the list are ignored, so a caller may pass -1 for no row.
void CWxDialogView::EnsureRowVisible(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id); list != nullptr && row >= 0 && row < list->GetItemCount())
        list->EnsureVisible(row);
}

// Orders the rows by comparing the values set with SetRowData, not the row numbers or texts.
void CWxDialogView::SortRows(int id, const std::function<int(std::int64_t, std::int64_t)>& compare)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) {
            // wx takes a plain function here, which cannot capture, so the address of the
            // comparison travels in the extra argument. It stays valid because SortItems finishes
            // before this method returns.
            const auto& cmp = *reinterpret_cast<const std::function<int(std::int64_t, std::int64_t)>*>(data);
            return cmp(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
        },
        reinterpret_cast<wxIntPtr>(&compare));
}

// The control keeps the callback and calls it whenever it paints, so the data behind it must live
// until another source is set or the control is gone. Selection and focus are dropped.
void CWxDialogView::SetRowSource(int id, int rowCount, RowTextSource text)
{
    Quiet quiet(*this);
    if (auto* list = Get<CVirtualListCtrl>(id)) list->SetSource(rowCount, std::move(text));
}

// Draws the rows again with fresh text from the current source. Unlike SetRowSource it keeps the
// selection, so it fits changed contents with an unchanged row count.
void CWxDialogView::RefreshRows(int id)
{
    if (auto* list = Get<CVirtualListCtrl>(id)) list->Refresh();
}

// Reaches both kinds of combo box through the item interface they share. That class is not derived
// from wxWindow, so the cast has to be a dynamic one.
wxItemContainer* CWxDialogView::Items(int id) const
{
    auto* items = dynamic_cast<wxItemContainer*>(Find(id));
    wxASSERT_MSG(items != nullptr, wxString::Format("control %d is not a combo box", id));
    return items;
}

void CWxDialogView::ClearItems(int id)
{
    Quiet quiet(*this);
    if (auto* combo = Items(id)) combo->Clear();
}

int CWxDialogView::AddItem(int id, std::string_view text)
{
    Quiet quiet(*this);
    auto* combo = Items(id);
    return combo != nullptr ? combo->Append(ToWx(text)) : -1;
}

int CWxDialogView::GetItemCount(int id) const
{
    auto* combo = Items(id);
    return combo != nullptr ? static_cast<int>(combo->GetCount()) : 0;
}

std::string CWxDialogView::GetItemText(int id, int item) const
{
    auto* combo = Items(id);
    return combo != nullptr ? FromWx(combo->GetString(static_cast<unsigned>(item))) : std::string();
}

void CWxDialogView::SetSelection(int id, int item)
{
    Quiet quiet(*this);
    // Any negative item clears the selection.
    if (auto* combo = Items(id)) combo->SetSelection(item < 0 ? wxNOT_FOUND : item);
}

int CWxDialogView::GetSelection(int id) const
{
    auto* combo = Items(id);
    return combo != nullptr ? combo->GetSelection() : -1;
}

// Bold items exist just in the BoldComboBox kind, so the id must belong to one.
void CWxDialogView::SetItemBold(int id, int item, bool bold)
{
    if (auto* combo = Get<CComboBoxBold>(id)) combo->SetItemBold(item, bold);
}

bool CWxDialogView::IsItemBold(int id, int item) const
{
    auto* combo = Get<CComboBoxBold>(id);
    return combo != nullptr && combo->IsItemBold(item);
}

// Runs a dialog from creation to result. The behaviour fills the controls before the window is
// centred and shown, and the view, declared last, is destroyed before its window.
int RunModalDialog(wxWindow* parent, const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    CTemplateDialog window(parent, dialog);
    CWxDialogView view(window, behaviour, false);
    behaviour.OnInitDialog();
    window.CentreOnParent();
    return view.RunModalLoop();
}

std::unique_ptr<CWxDialogView> OpenModelessDialog(wxWindow* parent, const DialogTemplate& dialog,
                                                  CDialogBehaviour& behaviour)
{
    // Allocated with new because the view's destructor hands it to Destroy; it must not be deleted
    // directly.
    auto* window = new CTemplateDialog(parent, dialog);
    auto view = std::make_unique<CWxDialogView>(*window, behaviour, true);
    // Runs before the caller has the returned view, so the behaviour has to use the one it was
    // given through AttachView.
    behaviour.OnInitDialog();
    PlaceBeside(window, parent);
    window->Show();
    view->ApplyInitialFocus();
    return view;
}

}  // namespace qor::ui
