/*
 * Connects a dialog or a property sheet page made from a template to the behaviour object that
 * holds its logic. Control and window events become calls on the behaviour, which Listener() hands
 * out only while it may be called, and the behaviour acts on the controls by id through the
 * setters and getters. Calls that must not run inside a wx event handler are queued with Later.
 * RunModalDialog and OpenModelessDialog build whole dialogs, while a page gets its own view when
 * SetActivePage first selects it. Callbacks that may outlive the view test m_alive through a weak
 * pointer.
 */
#include "dialog/ui/WxDialogView.h"

#include "dialog/ui/FileDropTarget.h"
#include "dialog/ui/FrameWatch.h"
#include "dialog/ui/GridCtrl.h"
#include "dialog/ui/IpAddressCtrl.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxText.h"
#include "resources/AppIcon.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/ctrlsub.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace qor::ui {

namespace {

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
    // With the owner's right edge at 1000, the area's at 1920 and a dialog 400 wide, x is 1008.
    // With the owner's edge at 1700 the dialog would end at 2108, so it moves left to 1520, over
    // the owner.
    if (x + size.x > area.GetRight()) x = std::max(area.x, area.GetRight() - size.x);
    // The inner max keeps the upper bound from falling below area.y when the dialog is taller than
    // the area; std::clamp requires its bounds in order.
    const int y = std::clamp(ownerRect.y + 40, area.y, std::max(area.y, area.GetBottom() - size.y));
    dialog->Move(x, y);
}

// Centres a window over its owner, over the owner's parent while the owner is hidden or
// minimized, else on the screen.
void CentreOver(wxWindow* dialog, wxWindow* owner)
{
    const auto visible = [](wxWindow* w) {
        const auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w));
        return w->IsShownOnScreen() && (top == nullptr || !top->IsIconized());
    };
    wxWindow* over = owner;
    if (over != nullptr && !visible(over)) over = over->GetParent();
    if (over == nullptr || !visible(over)) {
        dialog->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        return;
    }
    const wxRect area = over->GetScreenRect();
    const wxSize size = dialog->GetSize();
    dialog->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
}

}  // namespace

CWxDialogView::CWxDialogView(CTemplateDialog& dialog, CDialogBehaviour& behaviour, bool modeless)
    : m_dialog(&dialog), m_controls(&dialog.Controls()), m_behaviour(&behaviour), m_modeless(modeless)
{
    BindEvents();
    m_behaviour->AttachView(this);
}

CWxDialogView::CWxDialogView(CTemplatePage& page, CDialogBehaviour& behaviour)
    : m_dialog(&page), m_controls(&page.Controls()), m_behaviour(&behaviour), m_modeless(false), m_page(true)
{
    BindEvents();
    m_behaviour->AttachView(this);
}

CWxDialogView::~CWxDialogView()
{
    // Expired first, so that a callback holding a weak pointer already finds the view gone while
    // the rest is taken down.
    m_alive.reset();
    // Pages first: their behaviours may still reach the sheet until they are detached.
    m_pages.clear();
    if (m_behaviour != nullptr) m_behaviour->AttachView(nullptr);
    m_behaviour = nullptr;
    m_timers.clear();
    // A virtual list of a window deleted later could still paint, asking for rows of a
    // behaviour that is gone.
    if (m_dialog)
        for (const ControlRow& row : m_controls->Template().controls)
            if (row.kind == ControlKind::ListView)
                if (auto* list = dynamic_cast<CVirtualListCtrl*>(m_controls->Control(row.id))) list->SetSource(0, {});
    // wx counts busy cursors for the whole application, so those this view began and did not end
    // would leave the wait cursor on after it is gone.
    for (; m_waitCursor > 0; --m_waitCursor) wxEndBusyCursor();
    // Deferred calls still queued on the window find the view gone (Later). Deleting them
    // here instead would leave the window in the application's list of handlers with
    // pending events, which wx then asserts on for ever.
    if (m_dialog && m_modeless) m_dialog->Destroy();
}

// Null for a page as well as for a window that is gone, since a page is a panel and no
// CTemplateDialog.
CTemplateDialog* CWxDialogView::Window() const
{
    return dynamic_cast<CTemplateDialog*>(m_dialog.get());
}

// Null for an unknown tab control or an index out of range, and also for a page that SetActivePage
// has not yet selected, because its view is made there.
CWxDialogView* CWxDialogView::PageView(int id, int page) const
{
    const auto it = m_pages.find(id);
    if (it == m_pages.end() || page < 0 || page >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(page)].view.get();
}

int CWxDialogView::RunModalLoop()
{
    // The behaviour may call EndDialog while it initialises, before any loop exists; the dialog
    // then ends without being shown.
    if (m_result) return *m_result;
    wxWindowDisabler others(m_dialog.get());
    m_dialog->Show();
    ApplyInitialFocus();
    // This nested loop holds the caller until EndDialog stores the result and exits it through
    // m_modalLoop.
    wxGUIEventLoop loop;
    m_modalLoop = &loop;
    loop.Run();
    m_modalLoop = nullptr;
    if (m_dialog) m_dialog->Hide();
    // A loop that stopped without EndDialog has left no result and counts as cancelled.
    return m_result.value_or(kIdCancel);
}

void CWxDialogView::ApplyInitialFocus()
{
    if (m_initialFocus != 0) SetFocus(m_initialFocus);
}

void CWxDialogView::ForgetBehaviour()
{
    m_behaviour = nullptr;
}

// Event handlers ask here each time they run instead of keeping the pointer. The answer is null
// while m_quiet is not zero, after the window is gone and after ForgetBehaviour, and the event
// then goes unreported.
CDialogBehaviour* CWxDialogView::Listener() const
{
    return m_quiet == 0 && m_dialog ? m_behaviour : nullptr;
}

// The assertion only reports a wrong id. The null pointer is still returned, so callers have to
// check it.
wxWindow* CWxDialogView::Find(int id) const
{
    wxWindow* control = m_dialog ? m_controls->Control(id) : nullptr;
    wxASSERT_MSG(control != nullptr, wxString::Format("no control %d in dialog %d", id,
                                                      m_dialog ? m_controls->Template().id : 0));
    return control;
}

// An id without a row reads as Static, which sends callers down their branch for plain labels.
ControlKind CWxDialogView::KindOf(int id) const
{
    const ControlRow* entry = m_dialog ? m_controls->Template().Find(id) : nullptr;
    return entry != nullptr ? entry->kind : ControlKind::Static;
}

// Binds handlers according to the kind of each template row, so the controls must exist before the
// view is made. Command events travel from a control up to its parent, which is why most handlers
// sit on the dialog and are filtered by id.
void CWxDialogView::BindEvents()
{
    wxWindow& dialog = *m_dialog;
    for (const ControlRow& entry : m_controls->Template().controls) {
        const int id = entry.id;
        if (id == kIdStatic) continue;
        switch (entry.kind) {
        case ControlKind::Button:
            On(dialog, wxEVT_BUTTON, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            // Followed from the crossing events: asking the display where the pointer is
            // would cost a round trip to it on every call.
            if (wxWindow* button = Find(id)) {
                On(*button, wxEVT_ENTER_WINDOW, [this, id](wxMouseEvent& event) {
                    m_pointerOver = id;
                    event.Skip();
                });
                On(*button, wxEVT_LEAVE_WINDOW, [this, id](wxMouseEvent& event) {
                    // If the pointer enters button 7 before the leave event of button 5 arrives,
                    // m_pointerOver is already 7 and must not be cleared.
                    if (m_pointerOver == id) m_pointerOver = 0;
                    event.Skip();
                });
            }
            break;
        case ControlKind::CheckBox:
            On(dialog, wxEVT_CHECKBOX, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            break;
        case ControlKind::Edit:
            On(dialog, wxEVT_TEXT, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnTextChanged(id);
            }, id);
            break;
        case ControlKind::ComboBox:
            On(dialog, wxEVT_CHOICE, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnSelectionChanged(id);
            }, id);
            break;
        case ControlKind::BoldComboBox:
            On(dialog, wxEVT_COMBOBOX, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnSelectionChanged(id);
            }, id);
            break;
        case ControlKind::ListView:
            BindList(id, Get<wxListCtrl>(id));
            break;
        case ControlKind::Radio:
            On(dialog, wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) {
                if (CDialogBehaviour* b = Listener()) b->OnCommand(id);
            }, id);
            break;
        case ControlKind::Tree:
            BindTree(id, Get<wxTreeCtrl>(id));
            break;
        case ControlKind::Tab:
            // The sheet decides whether the page changes: the click is only reported, and
            // only once the notebook has finished with it.
            On(dialog, wxEVT_NOTEBOOK_PAGE_CHANGING, [this, id](wxBookCtrlEvent& event) {
                // With no listener there is nobody to decide, so the notebook changes the page
                // itself.
                if (Listener() == nullptr) {
                    event.Skip();
                    return;
                }
                event.Veto();
                // Read now, because the event no longer exists when the queued call runs.
                const int page = event.GetSelection();
                Later([this, id, page] {
                    if (CDialogBehaviour* b = Listener()) b->OnPageSelecting(id, page);
                });
            }, id);
            break;
        case ControlKind::WebView:
            BindWeb(id);
            break;
        case ControlKind::Grid:
            BindGrid(id, Get<CGridCtrl>(id));
            break;
        // These kinds report nothing to the behaviour; it reads their values when it needs them.
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
        case ControlKind::IpField:
        case ControlKind::Progress:
        case ControlKind::DatePicker:
        case ControlKind::TimePicker:
            break;
        }
    }
    On(dialog, wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { OnCharHook(event); });
    // A page's window hears no closing; Escape and F1 are its sheet's.
    if (m_page) return;
    On(dialog, wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) { OnContextMenu(event); });
    On(dialog, wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        CDialogBehaviour* b = Listener();
        // A closing that cannot be vetoed, or that has no listener, is left to wx. Otherwise the
        // event is not skipped, so the window stays open until the behaviour ends it from OnClose.
        if (b == nullptr || !event.CanVeto()) {
            event.Skip();
            return;
        }
        b->OnClose();
    });
}

bool CWxDialogView::IsDropDownOpen() const
{
    // An open drop-down list takes Enter and Escape itself, as it does in a native combo box.
    for (wxWindow* child : m_dialog->GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child); combo != nullptr && combo->IsPopupShown()) return true;
    return false;
}

// Sees keys before the focused control does. The order decides who gets them: an open drop-down
// first, then the Ctrl shortcuts, page turning and the fixed keys. A skipped event goes on to the
// control as usual.
void CWxDialogView::OnCharHook(wxKeyEvent& event)
{
    CDialogBehaviour* b = Listener();
    if (b == nullptr || IsDropDownOpen()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    // A page takes Enter when it has a default button of its own; the rest goes to its sheet.
    if (m_page) {
        // This event type is passed up to parent windows, so skipping it here lets the sheet's own
        // handler see the key.
        if (!enter || !m_controls->HasDefaultButton() || !PressDefault(*b)) event.Skip();
        return;
    }
    // The modifiers must be exactly Ctrl, so Ctrl+Shift with the same letter does not match a
    // shortcut.
    if (event.GetModifiers() == wxMOD_CONTROL)
        for (const auto& [letter, command] : m_ctrlShortcuts)
            if (key == letter) {
                b->OnCommand(command);
                return;
            }
    if (TurnPage(event)) return;
    switch (key) {
    case WXK_ESCAPE:
        b->OnCommand(kIdCancel);
        return;
    case WXK_F1:
        b->OnHelp();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // False means that the focused control wants Enter for itself, so the event is skipped
        // below.
        if (PressDefault(*b)) return;
        break;
    default:
        break;
    }
    event.Skip();
}

// Returns true when the key was used up. The page is not changed here: like a click on a tab, the
// wish is queued for the behaviour, which decides.
bool CWxDialogView::TurnPage(const wxKeyEvent& event)
{
    // Ctrl+Tab and Ctrl+Page Down anywhere in the window, as in a property sheet, not only
    // where the tabs have the keyboard; Shift+Ctrl+Tab and Ctrl+Page Up go back.
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    int step = 0;
    if (key == WXK_TAB && modifiers == wxMOD_CONTROL) step = 1;
    if (key == WXK_TAB && modifiers == (wxMOD_CONTROL | wxMOD_SHIFT)) step = -1;
    if ((key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN) && modifiers == wxMOD_CONTROL) step = 1;
    if ((key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP) && modifiers == wxMOD_CONTROL) step = -1;
    if (step == 0) return false;
    for (const ControlRow& row : m_controls->Template().controls) {
        if (row.kind != ControlKind::Tab) continue;
        auto* book = dynamic_cast<wxBookCtrlBase*>(m_controls->Control(row.id));
        const int count = book != nullptr ? static_cast<int>(book->GetPageCount()) : 0;
        // With fewer than two pages, or a tab control that is hidden or disabled, the key is left
        // to the focused control.
        if (count < 2 || !book->IsShown() || !book->IsEnabled()) return false;
        // Adding count keeps the sum from going negative. With 4 pages, one back from page 0 is (0
        // - 1 + 4) % 4 = 3, and one forward from page 3 is (3 + 1 + 4) % 4 = 0.
        const int page = (book->GetSelection() + step + count) % count;
        const int id = row.id;
        Later([this, id, page] {
            if (CDialogBehaviour* b = Listener()) b->OnPageSelecting(id, page);
        });
        return true;
    }
    return false;
}

// Returns true when Enter has been dealt with, even if nothing happened, and false when the
// focused control should receive it.
bool CWxDialogView::PressDefault(CDialogBehaviour& behaviour)
{
    // A focused button takes Enter itself, and so does a multi-line box that can be edited,
    // unless the window takes Enter anywhere.
    if ((m_controls->Template().style & dialog_style::kEnterAnywhere) == 0) {
        wxWindow* focus = wxWindow::FindFocus();
        if (dynamic_cast<wxButton*>(focus) != nullptr) return false;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(focus); edit != nullptr && edit->IsMultiLine() && edit->IsEditable())
            return false;
    }
    // If no control has this id the command is sent all the same, so Enter also works in a window
    // without such a button.
    const int id = m_controls->DefaultId();
    // A default button that is disabled or hidden makes Enter do nothing.
    if (wxWindow* button = m_controls->Control(id); button != nullptr && (!button->IsThisEnabled() || !button->IsShown()))
        return true;
    behaviour.OnCommand(id);
    return true;
}

// Shows the items collected by AddSystemMenuItem as a popup menu and reports the chosen one
// through OnSysCommand.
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
    // A menu opened from the keyboard carries wxDefaultPosition, which is (-1, -1). Converting it
    // would turn it into an ordinary point, so it is passed on unchanged and wx picks the place.
    at = at == wxDefaultPosition ? wxDefaultPosition : m_dialog->ScreenToClient(at);
    const int chosen = m_dialog->GetPopupMenuSelectionFromUser(menu, at);
    if (chosen == wxID_NONE) return;
    // The listener is asked for again because other events were handled while the menu was open.
    if (CDialogBehaviour* b = Listener()) b->OnSysCommand(chosen);
}

void CWxDialogView::SetTitle(std::string_view title)
{
    if (m_dialog) m_dialog->SetLabel(ToWx(title));
}

std::string CWxDialogView::GetTitle() const
{
    return m_dialog ? FromWx(m_dialog->GetLabel()) : std::string();
}

void CWxDialogView::SetAppIcon()
{
    // Only a top-level window has an icon, so a page does nothing here.
    if (CTemplateDialog* dialog = Window()) dialog->SetIcon(wxIcon(kAppIconXpm));
}

void CWxDialogView::AddSystemMenuItem(int command, std::string_view text)
{
    m_systemMenu.emplace_back(command, std::string(text));
}

void CWxDialogView::AddCtrlShortcut(char letter, int command)
{
    // Key events give letters in upper case, so the letter is stored that way for OnCharHook to
    // compare. The cast matters because toupper is undefined for negative char values.
    m_ctrlShortcuts.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), command);
}

void CWxDialogView::AcceptDroppedFiles()
{
    if (!m_dialog) return;
    // The drop's source waits until the drop is answered, so the behaviour (which may open a
    // modal viewer) runs later, not inside the drop.
    auto accept = [this, alive = std::weak_ptr<const int>(m_alive)](std::vector<std::filesystem::path> files) {
        // The weak pointer has to be tested first: the drop target belongs to the window and can
        // outlive the view, and the other tests read members. Returning false refuses the drop, as
        // happens while the window is disabled behind a modal dialog.
        if (alive.expired() || !m_dialog || !m_dialog->IsEnabled() || Listener() == nullptr) return false;
        Later([this, files = std::move(files)] {
            if (CDialogBehaviour* b = Listener()) b->OnFilesDropped(files);
        });
        return true;
    };
    // The window owns its drop target.
    m_dialog->SetDropTarget(std::make_unique<CFileDropTarget>(std::move(accept)).release());
}

void CWxDialogView::EnableWindow(bool enable)
{
    if (!m_dialog) return;
    // The focus is noted before disabling, since a disabled window can lose it. Disabling a second
    // time leaves the earlier note alone.
    if (!enable && m_dialog->IsThisEnabled()) NoteFocus();
    m_dialog->Enable(enable);
    if (enable) RestoreFocus();
}

void CWxDialogView::NoteFocus()
{
    // A focus outside this window is not recorded, so the last control used inside it stays
    // remembered.
    if (wxWindow* focus = wxWindow::FindFocus(); focus != nullptr && m_dialog && m_dialog->IsDescendant(focus))
        m_lastFocus = focus;
}

void CWxDialogView::RestoreFocus()
{
    wxWindow* control = m_lastFocus.get();
    // The control may have been hidden, disabled or deleted since it was noted.
    if (!m_dialog || control == nullptr || !control->IsShownOnScreen() || !control->IsEnabled()) return;
    // When something in the same top-level window already has the keyboard, it keeps it.
    if (wxWindow* focus = wxWindow::FindFocus(); focus != nullptr && wxGetTopLevelParent(focus) == wxGetTopLevelParent(control))
        return;
    control->SetFocus();
}

void CWxDialogView::ActivateWindow()
{
    if (!m_dialog) return;
    wxWindow* top = wxGetTopLevelParent(m_dialog.get());
    // Raising a window that is not shown yet would show it.
    if (top == nullptr || !top->IsShown()) return;
    top->Raise();
    top->SetFocus();
}

void CWxDialogView::EndDialog(int result)
{
    wxASSERT_MSG(!m_page, "a page ends with its sheet");
    if (!m_dialog || m_page) return;
    // A modeless window is only hidden and its result is dropped; the window itself goes when the
    // view is destroyed.
    if (m_modeless) {
        m_dialog->Hide();
        return;
    }
    // Stored before the loop is looked at: during OnInitDialog there is no loop yet, and
    // RunModalLoop picks the result up when it starts.
    m_result = result;
    if (m_modalLoop != nullptr) m_modalLoop->Exit();
}

int CWxDialogView::RunModal(const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    // Kept as a local copy because this view may be destroyed while the inner dialog runs; after
    // that no member may be touched.
    const std::weak_ptr<const int> alive = m_alive;
    NoteFocus();
    const int result = RunModalDialog(m_dialog.get(), dialog, behaviour);
    if (!alive.expired()) RestoreFocus();
    return result;
}

std::unique_ptr<IDialogView> CWxDialogView::OpenModeless(const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    return OpenModelessDialog(m_dialog.get(), dialog, behaviour);
}

void CWxDialogView::PostDeferred(int code)
{
    Later([this, code] {
        if (CDialogBehaviour* b = Listener()) b->OnDeferred(code);
    });
}

// Delivers the code after the window's next frame or after 500 ms, whichever comes first. Codes
// posted before then are delivered together, in the order they were posted.
void CWxDialogView::PostDeferredOnceShown(int code)
{
    if (!m_dialog) return;
    m_onceShown.push_back(code);
    if (!m_onceShownLimit) {
        m_onceShownLimit = std::make_unique<wxTimer>();
        m_onceShownLimit->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DeliverOnceShown(); });
    }
    // The fallback for a window that gets no frame, for instance because it is hidden. Each new
    // post starts the 500 ms again.
    m_onceShownLimit->StartOnce(500);
    // Delivered after the painting, not inside it.
    WatchNextFrame(*m_dialog, [alive = std::weak_ptr<const int>(m_alive), this] {
        if (!alive.expired()) Later([this] { DeliverOnceShown(); });
    });
}

void CWxDialogView::DeliverOnceShown()
{
    m_onceShownLimit->Stop();
    // The list is taken out before any call, so the slower of the two triggers finds it empty, and
    // a code posted from inside OnDeferred waits for a delivery of its own.
    const std::vector<int> codes = std::exchange(m_onceShown, {});
    const std::weak_ptr<const int> alive = m_alive;
    for (int code : codes) {
        // Tested before each code, since handling the previous one may have destroyed this view,
        // and Listener reads its members.
        CDialogBehaviour* b = alive.expired() ? nullptr : Listener();
        if (b != nullptr) b->OnDeferred(code);
    }
}

void CWxDialogView::StartTimer(int timerId, int milliseconds)
{
    // One timer is kept per id. Starting an id again reuses its timer with the new interval, and
    // it repeats until StopTimer.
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
    if (auto it = m_timers.find(timerId); it != m_timers.end()) it->second->Stop();
}

// Calls nest: two with true need two with false. A false without a matching true is ignored, so it
// cannot end a busy cursor that another part of the program began.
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
#ifdef __WXGTK__
    // GTK sizes controls that were just shown or given a new text on its next frame and paints
    // them blank until then, which is too late when work holds the thread next: its layout pass
    // runs now. Its headers are not among ours, so the function is looked up in the program.
    using CheckResize = void (*)(void*);
    static const auto checkResize = reinterpret_cast<CheckResize>(::dlsym(RTLD_DEFAULT, "gtk_container_check_resize"));
    if (wxWindow* top = wxGetTopLevelParent(m_dialog.get()); checkResize != nullptr && top != nullptr)
        checkResize(top->GetHandle());
#endif
    m_dialog->Refresh();
    // Update paints at once; Refresh alone would wait for the event loop, which does not run while
    // work holds the thread.
    m_dialog->Update();
}

namespace {

// Asking the display whether anything is pending costs tens of microseconds, more than a
// read of 254 bytes from a panel on the same machine; after an empty answer the next
// question waits this long. The event loop is the process's one, and so is this.
constexpr std::chrono::milliseconds kQuietAfterNothing{5};
std::chrono::steady_clock::time_point g_nextAsk;

}  // namespace

// Handles at most one event, so that long work can call it between its steps. After an empty
// answer at 10 ms, calls return false without asking until 15 ms; while events keep coming, each
// call asks.
bool CWxDialogView::DispatchPending()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < g_nextAsk) return false;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr || !loop->Pending()) {
        g_nextAsk = now + kQuietAfterNothing;
        return false;
    }
    loop->Dispatch();
    return true;
}

// Handles events until none is pending or the time is up, without the pause that DispatchPending
// keeps. The deadline is only checked between events, so one slow handler can run past it.
void CWxDialogView::DispatchAllPending(int milliseconds)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (loop != nullptr && std::chrono::steady_clock::now() < deadline && loop->Pending()) loop->Dispatch();
}

void CWxDialogView::SetText(int id, std::string_view text)
{
    // The text is set by the program and not by the user, so the behaviour should not hear of it
    // as a change.
    Quiet quiet(*this);
    wxWindow* control = Find(id);
    if (control == nullptr) return;
    switch (KindOf(id)) {
    case ControlKind::Edit:
        // ChangeValue, unlike SetValue, sends no text event.
        static_cast<wxTextCtrl*>(control)->ChangeValue(ToWx(text));
        break;
    case ControlKind::ComboBox:
    case ControlKind::BoldComboBox:
        // Selects the entry with this text; it does not add one.
        Items(id)->SetStringSelection(ToWx(text));
        break;
    case ControlKind::IpField: {
        IpAddress address{};
        unsigned a = 0, b = 0, c = 0, d = 0;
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
    // This is the control's own state. It still reads as enabled while the whole window is
    // disabled, for example behind a modal dialog.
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
    // Likewise the control's own flag, which can be true while the window around it is hidden.
    return control != nullptr && control->IsShown();
}

void CWxDialogView::SetFocus(int id)
{
    Quiet quiet(*this);
    wxWindow* control = Find(id);
    if (control == nullptr) return;
    // A focus set before the window is shown may not last, so the id is remembered and
    // ApplyInitialFocus sets it again after Show. The last call wins.
    if (!m_dialog->IsShown()) m_initialFocus = id;
    control->SetFocus();
}

// Climbs from the focused window to the dialog's direct child, so the inner box of a composite
// control is reported under the id of the control. The result is 0 when the focus is elsewhere or
// the child is not in the template.
int CWxDialogView::GetFocus() const
{
    for (wxWindow* w = wxWindow::FindFocus(); w != nullptr && m_dialog; w = w->GetParent()) {
        if (w->GetParent() == m_dialog.get()) return m_controls->Template().Find(w->GetId()) != nullptr ? w->GetId() : 0;
        // Stops at a top-level window, so a focus inside another dialog owned by this one does not
        // count as being here.
        if (w->IsTopLevel()) break;
    }
    return 0;
}

bool CWxDialogView::IsPointerOver(int id) const
{
    wxWindow* control = Find(id);
    // A button hidden under the pointer may get no leave event, so its visibility is checked too.
    return control != nullptr && id == m_pointerOver && control->IsShown();
}

void CWxDialogView::SetCheck(int id, bool checked)
{
    Quiet quiet(*this);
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

// Runs a dialog to its end and returns the id it ended with. The locals are destroyed in reverse
// order: the other windows are enabled again first, then the view detaches from the behaviour, and
// the window goes last.
int RunModalDialog(wxWindow* parent, const DialogTemplate& dialog, CDialogBehaviour& behaviour)
{
    CTemplateDialog window(parent, dialog);
    CWxDialogView view(window, behaviour, false);
    // The other windows take no input from here on: an initialisation that pumps events (a
    // read with its progress) must not let the owner start a second one meanwhile.
    wxWindowDisabler others(&window);
    behaviour.OnInitDialog();
    // Centred after the initialisation, because adding pages there can make the window larger.
    window.CentreOnParent();
    return view.RunModalLoop();
}

std::unique_ptr<CWxDialogView> OpenModelessDialog(wxWindow* parent, const DialogTemplate& dialog,
                                                  CDialogBehaviour& behaviour)
{
    // Made on the heap, because it must outlive this call; the returned view destroys it, so the
    // window lives as long as the caller keeps the view.
    auto* window = new CTemplateDialog(parent, dialog);
    auto view = std::make_unique<CWxDialogView>(*window, behaviour, true);
    // Initialised before it is placed and shown, so that the position fits the final size and no
    // half-filled window appears.
    behaviour.OnInitDialog();
    if ((dialog.style & dialog_style::kCentred) != 0)
        CentreOver(window, parent);
    else
        PlaceBeside(window, parent);
    window->Show();
    view->ApplyInitialFocus();
    return view;
}

// ---- tab controls ------------------------------------------------------------------------

void CWxDialogView::AddPage(int id, const DialogTemplate& page, CDialogBehaviour& behaviour)
{
    auto* book = Get<wxNotebook>(id);
    if (book == nullptr) return;
    Quiet quiet(*this);
    // The tab control is the parent and deletes the page window. The slot only refers to it, which
    // is why its window is checked before use.
    auto* window = new CTemplatePage(book, page);
    book->AddPage(window, ToWx(page.title), false);
    std::vector<PageSlot>& pages = m_pages[id];
    // The sheet grows to hold its largest page, as its template's tab control may be smaller.
    // Asking the tab control costs milliseconds, and a sheet's pages are mostly of one size.
    const wxSize size = window->TemplateSize();
    // One earlier page must be at least as large in both directions: a page of 300 by 200 covers
    // one of 280 by 200 but not one of 280 by 220.
    const bool held = std::any_of(pages.begin(), pages.end(), [&](const PageSlot& slot) {
        if (!slot.window) return false;
        const wxSize other = slot.window->TemplateSize();
        return other.x >= size.x && other.y >= size.y;
    });
    // The view stays empty until SetActivePage, so a page that is never opened costs neither
    // controls nor initialisation.
    pages.push_back({window, &behaviour, nullptr});
    if (CTemplateDialog* sheet = Window(); sheet != nullptr && !held)
        sheet->GrowClientArea(book->CalcSizeFromPage(size) - book->GetSize());
}

// Brings the page to the front and returns its slot, or null for a bad id or index. The pointer
// goes into a vector, so it must not be kept across another AddPage for the same tab control.
CWxDialogView::PageSlot* CWxDialogView::SelectPage(int id, int page)
{
    auto* book = Get<wxNotebook>(id);
    auto it = m_pages.find(id);
    if (book == nullptr || it == m_pages.end() || page < 0 || page >= static_cast<int>(it->second.size())) return nullptr;
    {
        Quiet quiet(*this);
        // ChangeSelection sends no page-changing event. SetSelection would send one, which the
        // handler in BindEvents could veto and report back as a click.
        book->ChangeSelection(static_cast<std::size_t>(page));
    }
    return &it->second[static_cast<std::size_t>(page)];
}

void CWxDialogView::SetActivePage(int id, int page)
{
    PageSlot* slot = SelectPage(id, page);
    // A page that already has its view has been initialised before and only needed selecting.
    if (slot == nullptr || slot->view || !slot->window) return;
    // The controls come first because the constructor of the view binds handlers to them.
    // OnInitDialog comes last, when the view is attached and stored in the slot, so PageView
    // already finds it.
    slot->window->CreateControls();
    slot->view = std::make_unique<CWxDialogView>(*slot->window, *slot->behaviour);
    slot->behaviour->OnInitDialog();
}

// Shows the page with its quick controls but makes no view and does not initialise the behaviour;
// a later SetActivePage completes it.
void CWxDialogView::ShowPageQuickly(int id, int page)
{
    if (PageSlot* slot = SelectPage(id, page); slot != nullptr && !slot->view && slot->window)
        slot->window->CreateQuickControls();
}

int CWxDialogView::GetActivePage(int id) const
{
    const auto it = m_pages.find(id);
    // -1 stands for no page: none was added to this id, the control is missing or nothing is
    // selected.
    if (it == m_pages.end()) return -1;
    auto* book = Get<wxNotebook>(id);
    return book == nullptr ? -1 : book->GetSelection();
}

int CWxDialogView::GetPageCount(int id) const
{
    auto* book = Get<wxNotebook>(id);
    return book == nullptr ? 0 : static_cast<int>(book->GetPageCount());
}

}  // namespace qor::ui
