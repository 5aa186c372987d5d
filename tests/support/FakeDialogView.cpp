/*
 * Plays a dialog window in memory: it holds the state of the controls, acts out what a user does,
 * and passes the resulting events to the attached behaviour. A view is built from a template, and
 * Open then attaches the behaviour and runs its initialisation. Lookups report a wrong id or kind
 * as a test failure and return a spare control without a source, so a mistake in a test does not
 * crash it. Setters for texts, checks, rows and selections send no events; the user actions do.
 * Modal dialogs are driven by queued scripts, and tab pages are child views.
 */
#include "tests/support/FakeDialogView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qortest {

using qor::ControlKind;
using qor::ListEvent;
using qor::ListNotify;

namespace {

std::string AddressText(const qor::IpAddress& a)
{
    return std::to_string(a[0]) + '.' + std::to_string(a[1]) + '.' + std::to_string(a[2]) + '.' +
           std::to_string(a[3]);
}

}  // namespace

// Controls keep pointers to the template's rows, so those must outlive the view. If two rows share
// an id, the later one sets the state.
FakeDialogView::FakeDialogView(const qor::DialogTemplate& dialog) : m_template(dialog), m_title(dialog.title)
{
    for (const qor::ControlRow& entry : dialog.controls) {
        // Rows with the static id get no entry, so looking that id up counts as a missing control.
        if (entry.id == qor::kIdStatic) continue;
        Control& c = m_controls[entry.id];
        c.source = &entry;
        c.text = entry.text;
        c.enabled = (entry.style & qor::style::kDisabled) == 0;
        c.shown = (entry.style & qor::style::kHidden) == 0;
    }
}

// The behaviour is told that its view is gone, and the view leaves the list of open modeless
// dialogs. That list may already have died with the window that opened it, hence the lock.
FakeDialogView::~FakeDialogView()
{
    if (m_behaviour != nullptr) m_behaviour->AttachView(nullptr);
    if (auto owner = m_owner.lock()) std::erase(*owner, this);
}

// The view is attached first because the initialisation fills the controls through it. The
// behaviour may also end the dialog during that call, which RunModal allows for.
void FakeDialogView::Open(qor::CDialogBehaviour& behaviour)
{
    m_behaviour = &behaviour;
    behaviour.AttachView(this);
    behaviour.OnInitDialog();
}

// Meant for a behaviour that dies before its view: the destructor then makes no call to it.
void FakeDialogView::ForgetBehaviour()
{
    m_behaviour = nullptr;
}

// Returns null when no modeless dialog is open. With several open the test fails, and the newest
// is returned.
FakeDialogView* FakeDialogView::Modeless() const
{
    if (m_modeless->size() > 1) ADD_FAILURE() << "more than one modeless dialog is open";
    return m_modeless->empty() ? nullptr : m_modeless->back();
}

// ---- state lookup ------------------------------------------------------------------------

FakeDialogView::Control& FakeDialogView::At(int id, const char* what)
{
    auto it = m_controls.find(id);
    if (it != m_controls.end()) return it->second;
    ADD_FAILURE() << what << ": dialog \"" << m_template.title << "\" has no control " << id;
    // The spare is wiped on each miss, so nothing written through an earlier wrong lookup shows up
    // later. All misses share it, which means a reference to it holds good until the next miss.
    m_missing = Control{};
    return m_missing;
}

const FakeDialogView::Control& FakeDialogView::At(int id, const char* what) const
{
    // Sharing the lookup this way is possible because it changes nothing but the spare control.
    return const_cast<FakeDialogView*>(this)->At(id, what);
}

FakeDialogView::Control& FakeDialogView::Of(int id, ControlKind kind, const char* what)
{
    Control& c = At(id, what);
    // A control without a source has already been reported by At, so one wrong id does not also
    // raise a complaint about its kind.
    if (c.source != nullptr && c.source->kind != kind) {
        ADD_FAILURE() << what << ": control " << id << " of \"" << m_template.title << "\" is of another kind";
        m_missing = Control{};
        return m_missing;
    }
    return c;
}

const FakeDialogView::Control& FakeDialogView::Of(int id, ControlKind kind, const char* what) const
{
    return const_cast<FakeDialogView*>(this)->Of(id, kind, what);
}

// Virtual lists take their texts from a row source and ordinary ones store cells. Methods that
// make sense for one sort alone come through here, so a call on the other sort fails the test.
FakeDialogView::Control& FakeDialogView::OfList(int id, bool isVirtual, const char* what)
{
    Control& c = Of(id, ControlKind::ListView, what);
    if (c.source != nullptr && IsVirtual(c) != isVirtual) {
        ADD_FAILURE() << what << ": list view " << id << (isVirtual ? " is not virtual" : " is virtual");
        m_missing = Control{};
        return m_missing;
    }
    return c;
}

const FakeDialogView::Control& FakeDialogView::OfList(int id, bool isVirtual, const char* what) const
{
    return const_cast<FakeDialogView*>(this)->OfList(id, isVirtual, what);
}

// Two kinds count as combo boxes, so the single-kind check of Of does not fit here.
FakeDialogView::Control& FakeDialogView::OfCombo(int id, const char* what)
{
    Control& c = At(id, what);
    if (c.source != nullptr && c.source->kind != ControlKind::ComboBox && c.source->kind != ControlKind::BoldComboBox) {
        ADD_FAILURE() << what << ": control " << id << " of \"" << m_template.title << "\" is not a combo box";
        m_missing = Control{};
        return m_missing;
    }
    return c;
}

const FakeDialogView::Control& FakeDialogView::OfCombo(int id, const char* what) const
{
    return const_cast<FakeDialogView*>(this)->OfCombo(id, what);
}

bool FakeDialogView::IsVirtual(const Control& c)
{
    return c.source != nullptr && (c.source->style & qor::style::kVirtual) != 0;
}

bool FakeDialogView::RowOk(const Control& c, int row, const char* what) const
{
    if (row >= 0 && row < static_cast<int>(c.rows.size())) return true;
    // For the spare control the answer is a quiet false, since the lookup has already failed the
    // test.
    if (c.source != nullptr) ADD_FAILURE() << what << ": no row " << row << " (" << c.rows.size() << " rows)";
    return false;
}

// ---- the user's part ---------------------------------------------------------------------

qor::CDialogBehaviour* FakeDialogView::Listener(const char* action)
{
    // Acting on a dialog that has ended is a mistake in the test, and the event is dropped.
    if (!IsOpen()) {
        ADD_FAILURE() << action << " on dialog \"" << m_template.title << "\", which is not open";
        return nullptr;
    }
    return m_behaviour;
}

// Acting on a hidden or disabled control, or in a window that takes no input, fails the test, but
// the real control is still returned and the action goes on. Callers therefore stop just for a
// missing source.
FakeDialogView::Control& FakeDialogView::UserTarget(int id, const char* action)
{
    Control& c = At(id, action);
    if (c.source != nullptr && (!c.shown || !c.enabled || !TakesInput()))
        ADD_FAILURE() << action << ": control " << id << " is " << (c.shown ? "disabled" : "hidden");
    return c;
}

void FakeDialogView::Click(int id)
{
    Control& c = UserTarget(id, "Click");
    if (c.source == nullptr) return;
    if (c.source->kind != ControlKind::Button && c.source->kind != ControlKind::CheckBox &&
        c.source->kind != ControlKind::Radio) {
        ADD_FAILURE() << "Click: control " << id << " is not a button";
        return;
    }
    // The mark changes before the command is sent, so a handler that asks IsChecked gets the new
    // value.
    if (c.source->kind == ControlKind::CheckBox) c.checked = !c.checked;
    if (c.source->kind == ControlKind::Radio) CheckRadio(c);
    m_focus = id;
    // The handler may close this dialog and so destroy this view: nothing may follow.
    if (qor::CDialogBehaviour* b = Listener("Click")) b->OnCommand(id);
}

void FakeDialogView::Type(int id, std::string_view text)
{
    Control& c = UserTarget(id, "Type");
    if (c.source == nullptr) return;
    if (c.source->kind != ControlKind::Edit || (c.source->style & qor::style::kReadOnly) != 0) {
        ADD_FAILURE() << "Type: control " << id << " is not an editable box";
        return;
    }
    // The text replaces the old content rather than adding to it. In a number box other characters
    // are dropped, so "12a-3" becomes "123".
    std::string typed(text);
    if ((c.source->style & qor::style::kNumber) != 0)
        std::erase_if(typed, [](char ch) { return ch < '0' || ch > '9'; });
    c.text = typed;
    m_focus = id;
    if (qor::CDialogBehaviour* b = Listener("Type")) b->OnTextChanged(id);
}

void FakeDialogView::TypeAddress(int id, const qor::IpAddress& address)
{
    Control& c = UserTarget(id, "TypeAddress");
    if (c.source == nullptr) return;
    if (c.source->kind != ControlKind::IpField) {
        ADD_FAILURE() << "TypeAddress: control " << id << " is not an address field";
        return;
    }
    // Unlike Type, this sends no event; the behaviour finds the address when it next reads the
    // field.
    c.address = address;
    c.addressBlank = false;
    m_focus = id;
}

void FakeDialogView::Notify(int id, const ListNotify& notify)
{
    if (qor::CDialogBehaviour* b = Listener("list event")) b->OnListNotify(id, notify);
}

// Changes one row and reports it, but stays silent when neither selection nor focus would change.
// The new state is stored before the event goes out, and the row is not touched afterwards,
// because the handler may delete it.
void FakeDialogView::ChangeRowState(int id, Control& list, int row, bool selected, bool focused)
{
    // An earlier event's handler may have removed rows.
    if (row >= static_cast<int>(list.rows.size())) return;
    ListRow& r = list.rows[static_cast<std::size_t>(row)];
    const bool wasFocused = list.focusedRow == row;
    if (r.selected == selected && wasFocused == focused) return;
    r.selected = selected;
    // A list has a single focused row, so gaining focus overwrites the old index without an event
    // for the old row. Callers take the focus from that row first.
    if (focused)
        list.focusedRow = row;
    else if (wasFocused)
        list.focusedRow = -1;
    Notify(id, {ListEvent::ItemChanged, row, -1, selected, focused});
}

void FakeDialogView::ClickRow(int id, int row)
{
    Control& list = UserTarget(id, "ClickRow");
    if (list.source == nullptr || !RowOk(list, row, "ClickRow")) return;
    m_focus = id;
    // The other rows are cleared before the clicked one is set. With rows 0 and 2 selected and the
    // focus on 2, a click on 1 reports row 0, row 2, row 1 and then the click. The size is read
    // anew on each pass because a handler may remove rows.
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
        if (r != row) ChangeRowState(id, list, r, false, false);
    ChangeRowState(id, list, row, true, true);
    // The click is reported even when the row was already selected and focused, so no change event
    // came before it.
    Notify(id, {ListEvent::Click, row});
}

void FakeDialogView::CtrlClickRow(int id, int row)
{
    Control& list = UserTarget(id, "CtrlClickRow");
    if (list.source == nullptr || !RowOk(list, row, "CtrlClickRow")) return;
    m_focus = id;
    // The row that loses the focus keeps its selection.
    if (list.focusedRow >= 0 && list.focusedRow != row)
        ChangeRowState(id, list, list.focusedRow, list.rows[static_cast<std::size_t>(list.focusedRow)].selected, false);
    // The clicked row flips its selection and takes the focus in both cases, while the selection
    // of the other rows stays.
    ChangeRowState(id, list, row, !list.rows[static_cast<std::size_t>(row)].selected, true);
    Notify(id, {ListEvent::Click, row});
}

void FakeDialogView::ClickBelowRows(int id)
{
    Control& list = UserTarget(id, "ClickBelowRows");
    if (list.source == nullptr) return;
    m_focus = id;
    // A click on the empty area clears the selection but leaves the focus where it was. The click
    // itself then carries row -1.
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
        ChangeRowState(id, list, r, false, list.focusedRow == r);
    Notify(id, {ListEvent::Click, -1});
}

void FakeDialogView::DoubleClickRow(int id, int row)
{
    ClickRow(id, row);
    // The handler of the first click may have ended the dialog, in which case the second event is
    // not sent.
    if (IsOpen()) Notify(id, {ListEvent::DoubleClick, row});
}

void FakeDialogView::DoubleClickBelowRows(int id)
{
    ClickBelowRows(id);
    if (IsOpen()) Notify(id, {ListEvent::DoubleClick, -1});
}

void FakeDialogView::PressKey(int id, qor::Key key)
{
    Control& list = UserTarget(id, "PressKey");
    if (list.source == nullptr) return;
    // The key goes with the focused row, or -1 if there is none; the selection plays no part.
    ListNotify notify{ListEvent::KeyDown, list.focusedRow};
    notify.key = key;
    Notify(id, notify);
}

void FakeDialogView::ClickColumn(int id, int column)
{
    Control& list = UserTarget(id, "ClickColumn");
    if (list.source == nullptr) return;
    if (column < 0 || column >= static_cast<int>(list.columns.size())) {
        ADD_FAILURE() << "ClickColumn: no column " << column;
        return;
    }
    // Nothing is sorted here. The behaviour has to do that itself, through SortRows and
    // ShowSortIndicator.
    ListNotify notify{ListEvent::ColumnClick};
    notify.column = column;
    Notify(id, notify);
}

void FakeDialogView::TypeInList(int id, std::string_view letters)
{
    Control& list = UserTarget(id, "TypeInList");
    if (list.source == nullptr) return;
    m_focus = id;
    // The clock jumps by more than the type-ahead pause before a call and by one for each letter.
    // The letters of one call therefore come close together, and those of two calls lie apart,
    // without real waiting.
    m_typingClock += CTypeAhead::kPauseMilliseconds + 1;
    for (const char letter : letters) {
        // Cells are read through GetCell, so the search works on virtual lists as well as on
        // stored ones.
        const int found = list.typed.Type(std::string(1, letter), ++m_typingClock, static_cast<int>(list.rows.size()),
                                          list.focusedRow, [&](int row) { return GetCell(id, row, list.findColumn); });
        // A letter without a match leaves selection and focus alone, and the next letter is still
        // tried.
        if (found < 0) continue;
        for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
            if (r != found) ChangeRowState(id, list, r, false, false);
        ChangeRowState(id, list, found, true, true);
    }
}

void FakeDialogView::PickItem(int id, int item)
{
    Control& combo = UserTarget(id, "PickItem");
    if (combo.source == nullptr) return;
    if (item < 0 || item >= static_cast<int>(combo.items.size())) {
        ADD_FAILURE() << "PickItem: no item " << item;
        return;
    }
    // The event is sent even if this item was already chosen. SetSelection, the behaviour's own
    // way to choose, sends none.
    combo.selection = item;
    if (qor::CDialogBehaviour* b = Listener("PickItem")) b->OnSelectionChanged(id);
}

void FakeDialogView::PressEnter()
{
    // Without a default button Enter means kIdOk. If the template marks several buttons as
    // default, the last one counts.
    int id = qor::kIdOk;
    bool hasDefault = false;
    for (const qor::ControlRow& entry : m_template.controls)
        if (entry.kind == ControlKind::Button && (entry.style & qor::style::kDefault) != 0) {
            id = entry.id;
            hasDefault = true;
        }
    // A page without a default button leaves Enter to its sheet.
    if (m_pParent != nullptr && !hasDefault) {
        m_pParent->PressEnter();
        return;
    }
    if (!TakesInput()) ADD_FAILURE() << "Enter in a window that is disabled";
    // A disabled or hidden target swallows Enter without failing the test. A dialog that has no
    // such control at all still gets the command.
    if (auto it = m_controls.find(id); it != m_controls.end() && (!it->second.enabled || !it->second.shown)) return;
    if (qor::CDialogBehaviour* b = Listener("Enter")) b->OnCommand(id);
}

void FakeDialogView::PressEscape()
{
    // A page is not closed on its own: Escape goes up to the window that holds the tabs.
    if (m_pParent != nullptr) {
        m_pParent->PressEscape();
        return;
    }
    if (!TakesInput()) ADD_FAILURE() << "Escape in a window that is disabled";
    if (qor::CDialogBehaviour* b = Listener("Escape")) b->OnCommand(qor::kIdCancel);
}

void FakeDialogView::PressF1()
{
    if (m_pParent != nullptr) {
        m_pParent->PressF1();
        return;
    }
    // Help is asked for without checking whether the window takes input, unlike Enter and Escape.
    if (qor::CDialogBehaviour* b = Listener("F1")) b->OnHelp();
}

void FakeDialogView::CloseBox()
{
    // This just passes the wish on; the dialog stays open until the behaviour ends it.
    if (qor::CDialogBehaviour* b = Listener("close box")) b->OnClose();
}

void FakeDialogView::PressCtrl(char letter)
{
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // have.
    const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    // The first shortcut that matches, in either case, decides. A letter without a shortcut does
    // nothing.
    for (const auto& [key, command] : m_ctrlShortcuts)
        if (upper(key) == upper(letter)) {
            // In a disabled window the shortcut is ignored quietly, where the menu and Enter fail
            // the test.
            if (!m_windowEnabled) return;
            if (qor::CDialogBehaviour* b = Listener("shortcut")) b->OnCommand(command);
            return;
        }
}

void FakeDialogView::ChooseSystemMenuItem(int command)
{
    const auto matches = [command](const auto& item) { return item.first == command; };
    // Just the commands present in the window's menu can be chosen, so a behaviour that forgot to
    // add one is caught here.
    if (std::none_of(m_systemMenu.begin(), m_systemMenu.end(), matches)) {
        ADD_FAILURE() << "the window's menu has no command " << command;
        return;
    }
    if (!m_windowEnabled) ADD_FAILURE() << "window menu of a disabled window";
    if (qor::CDialogBehaviour* b = Listener("window menu")) b->OnSysCommand(command);
}

void FakeDialogView::ClickTab(int id, int page)
{
    UserTarget(id, "ClickTab");
    const Pages* pages = PagesOf(id, "ClickTab");
    if (pages == nullptr) return;
    if (page < 0 || page >= static_cast<int>(pages->slots.size())) {
        ADD_FAILURE() << "ClickTab: no page " << page;
        return;
    }
    // The click merely asks. The active page stays the same until the behaviour calls
    // SetActivePage or ShowPageQuickly.
    if (qor::CDialogBehaviour* b = Listener("ClickTab")) b->OnPageSelecting(id, page);
}

bool FakeDialogView::DropFiles(std::vector<std::filesystem::path> files)
{
    // A refused drop is a normal outcome that a test may expect, so it returns false without a
    // failure.
    if (!m_acceptsDrops || !TakesInput() || files.empty()) return false;
    qor::CDialogBehaviour* b = Listener("drop");
    if (b == nullptr) return false;
    b->OnFilesDropped(files);
    return true;
}

void FakeDialogView::RunDeferred()
{
    // The code leaves the queue before its handler runs, so one queued by the handler waits its
    // turn and is handled in this same loop. Once the dialog has ended, the remaining codes stay
    // queued.
    while (!m_deferred.empty() && IsOpen()) {
        const int code = m_deferred.front();
        m_deferred.pop_front();
        m_behaviour->OnDeferred(code);
    }
}

void FakeDialogView::FireTimer(int timerId)
{
    if (!m_timers.contains(timerId)) {
        ADD_FAILURE() << "timer " << timerId << " is not running";
        return;
    }
    // The timer goes on running after it fires, so a test can fire it again until it is stopped.
    if (qor::CDialogBehaviour* b = Listener("timer")) b->OnTimer(timerId);
}

// ---- read-back ---------------------------------------------------------------------------

std::vector<std::string> FakeDialogView::Row(int id, int row) const
{
    const Control& list = Of(id, ControlKind::ListView, "Row");
    if (!RowOk(list, row, "Row")) return {};
    // Ordinary rows return their stored cells. Rows of a virtual list hold no text, so the source
    // is asked once per column, and a list without a source gives empty texts.
    if (!IsVirtual(list)) return list.rows[static_cast<std::size_t>(row)].cells;
    std::vector<std::string> cells;
    for (int column = 0; column < static_cast<int>(list.columns.size()); ++column)
        cells.push_back(list.rowSource ? list.rowSource(row, column) : std::string());
    return cells;
}

std::vector<int> FakeDialogView::SelectedRows(int id) const
{
    std::vector<int> rows;
    const Control& list = Of(id, ControlKind::ListView, "SelectedRows");
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
        if (list.rows[static_cast<std::size_t>(r)].selected) rows.push_back(r);
    return rows;
}

std::vector<std::string> FakeDialogView::ColumnTitles(int id) const
{
    std::vector<std::string> titles;
    for (const Column& c : Of(id, ControlKind::ListView, "ColumnTitles").columns) titles.push_back(c.title);
    return titles;
}

int FakeDialogView::TimerPeriod(int timerId) const
{
    auto it = m_timers.find(timerId);
    // Zero means that the timer is not running.
    return it == m_timers.end() ? 0 : it->second;
}

// ---- the window --------------------------------------------------------------------------

void FakeDialogView::EndDialog(int result)
{
    // Ending just records the result and the view lives on. A second call fails the test, and its
    // result replaces the first.
    if (m_result) ADD_FAILURE() << "dialog \"" << m_template.title << "\" ended twice";
    m_result = result;
}

int FakeDialogView::RunModal(const qor::DialogTemplate& dialog, qor::CDialogBehaviour& behaviour)
{
    // Noted before the dialog opens, so one that fails for want of a script is in the record too.
    m_modalsRun.push_back(dialog.id);
    FakeDialogView modal(dialog);
    modal.Open(behaviour);
    // A dialog that ends itself during initialisation uses up no script, which stays in the queue
    // for the next one.
    if (modal.IsOpen()) {
        if (m_modalScripts.empty()) {
            ADD_FAILURE() << "unscripted modal dialog \"" << dialog.title << "\"";
            return qor::kIdCancel;
        }
        // The script is taken off the queue before it runs, so a script that leads to another
        // modal dialog on this view finds the next one in front.
        auto script = std::move(m_modalScripts.front());
        m_modalScripts.pop_front();
        script(modal);
    }
    // A script has to end its dialog. If it does not, the test fails and the caller gets the same
    // answer as for Cancel.
    if (!modal.EndResult()) {
        ADD_FAILURE() << "modal dialog \"" << dialog.title << "\" was left open";
        return qor::kIdCancel;
    }
    return *modal.EndResult();
}

std::unique_ptr<qor::IDialogView> FakeDialogView::OpenModeless(const qor::DialogTemplate& dialog,
                                                               qor::CDialogBehaviour& behaviour)
{
    // The refusal works once: the flag is cleared, and the next attempt opens normally.
    if (m_failModeless) {
        m_failModeless = false;
        return nullptr;
    }
    auto view = std::make_unique<FakeDialogView>(dialog);
    view->m_owner = m_modeless;
    // The list holds a plain pointer while the caller owns the view. This works because the
    // destructor removes the entry through m_owner. The view is listed before Open, so it can
    // already be found during its initialisation.
    m_modeless->push_back(view.get());
    view->Open(behaviour);
    return view;
}

void FakeDialogView::SetWaitCursor(bool wait)
{
    // A count rather than a flag, so waits may nest: two begins need two ends before it is back at
    // zero.
    m_waitCursor += wait ? 1 : -1;
    if (m_waitCursor < 0) ADD_FAILURE() << "wait cursor ended more often than begun";
}

bool FakeDialogView::DispatchPending()
{
    // This hook lets a test act in the middle of a long operation, for example by clicking a
    // button while the behaviour is busy.
    if (onDispatchPending) onDispatchPending();
    return false;
}

void FakeDialogView::DispatchAllPending(int /*milliseconds*/)
{
    // The time is ignored, so waits in the behaviour cost the tests nothing.
    if (onDispatchPending) onDispatchPending();
}

// ---- any control -------------------------------------------------------------------------

void FakeDialogView::SetText(int id, std::string_view text)
{
    Control& c = At(id, "SetText");
    if (c.source == nullptr) return;
    switch (c.source->kind) {
    case ControlKind::ListView:
        ADD_FAILURE() << "SetText on list view " << id;
        break;
    case ControlKind::IpField: {
        unsigned a = 0, b = 0, d = 0, e = 0;
        // The address is cleared first, so a text with fewer than four numbers, such as "1.2.3",
        // leaves zeros. The field still counts as filled in, not blank.
        c.address = {};
        if (std::sscanf(std::string(text).c_str(), "%u.%u.%u.%u", &a, &b, &d, &e) == 4)
            c.address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(d),
                         static_cast<std::uint8_t>(e)};
        c.addressBlank = false;
        break;
    }
    case ControlKind::ComboBox:
    case ControlKind::BoldComboBox: {
        // A combo box can show just its own items: the text selects the first equal item, and an
        // unknown text clears the selection instead of being added.
        auto it = std::find(c.items.begin(), c.items.end(), text);
        c.selection = it == c.items.end() ? -1 : static_cast<int>(it - c.items.begin());
        break;
    }
    default:
        c.text = text;
        break;
    }
}

std::string FakeDialogView::GetText(int id) const
{
    const Control& c = At(id, "GetText");
    if (c.source == nullptr) return {};
    switch (c.source->kind) {
    case ControlKind::IpField:
        // A blank field gives an empty text, whereas a field holding zeros gives four zeros with
        // dots.
        return c.addressBlank ? std::string() : AddressText(c.address);
    case ControlKind::ComboBox:
    case ControlKind::BoldComboBox:
        return c.selection >= 0 ? c.items[static_cast<std::size_t>(c.selection)] : std::string();
    case ControlKind::ListView:
        // A list has no text of its own; reading it gives an empty string without failing the
        // test, though setting it fails.
        return {};
    default:
        return c.text;
    }
}

void FakeDialogView::Enable(int id, bool enable)
{
    // With an unknown id the value lands in the spare control and no real control changes.
    At(id, "Enable").enabled = enable;
}

bool FakeDialogView::IsEnabled(int id) const
{
    return At(id, "IsEnabled").enabled;
}

void FakeDialogView::Show(int id, bool show)
{
    At(id, "Show").shown = show;
}

bool FakeDialogView::IsShown(int id) const
{
    return At(id, "IsShown").shown;
}

bool FakeDialogView::IsPointerOver(int id) const
{
    return m_pointerOver == id && At(id, "IsPointerOver").shown;
}

void FakeDialogView::SetFocus(int id)
{
    // The focus moves just to a control that exists, but it may be hidden or disabled, which is
    // not checked.
    if (At(id, "SetFocus").source != nullptr) m_focus = id;
}

void FakeDialogView::SetCheck(int id, bool checked)
{
    Control& c = At(id, "SetCheck");
    // Radio buttons go through their group, so that the mark moves from one to the other. Check
    // boxes stand alone.
    if (c.source != nullptr && c.source->kind == ControlKind::Radio) {
        if (!checked) ADD_FAILURE() << "SetCheck: radio button " << id << " is cleared only by checking another";
        CheckRadio(c);
        return;
    }
    Of(id, ControlKind::CheckBox, "SetCheck").checked = checked;
}

bool FakeDialogView::IsChecked(int id) const
{
    const Control& c = At(id, "IsChecked");
    if (c.source != nullptr && c.source->kind == ControlKind::Radio) return c.checked;
    return Of(id, ControlKind::CheckBox, "IsChecked").checked;
}

// The whole group is cleared before this button is set, because the group may contain the button
// itself. The caller has to make sure that it has a source.
void FakeDialogView::CheckRadio(Control& radio)
{
    for (int id : qor::RadioGroupIds(m_template, radio.source->id))
        if (auto it = m_controls.find(id); it != m_controls.end()) it->second.checked = false;
    radio.checked = true;
}

void FakeDialogView::SetAddress(int id, const qor::IpAddress& address)
{
    Control& c = Of(id, ControlKind::IpField, "SetAddress");
    c.address = address;
    c.addressBlank = false;
}

qor::IpAddress FakeDialogView::GetAddress(int id) const
{
    const Control& c = Of(id, ControlKind::IpField, "GetAddress");
    // A blank field reads as zeros, so IsAddressBlank is needed to tell it from an address of
    // zeros.
    return c.addressBlank ? qor::IpAddress{} : c.address;
}

void FakeDialogView::ClearAddress(int id)
{
    Control& c = Of(id, ControlKind::IpField, "ClearAddress");
    c.address = {};
    c.addressBlank = true;
}

bool FakeDialogView::IsAddressBlank(int id) const
{
    return Of(id, ControlKind::IpField, "IsAddressBlank").addressBlank;
}

// ---- list views --------------------------------------------------------------------------

void FakeDialogView::InsertColumn(int id, int column, const qor::ListColumn& heading)
{
    Control& list = Of(id, ControlKind::ListView, "InsertColumn");
    // A position out of range is moved to the nearest end: column 99 in a list of two becomes
    // column 2, the new last one.
    const auto at = static_cast<std::size_t>(std::clamp(column, 0, static_cast<int>(list.columns.size())));
    list.columns.insert(list.columns.begin() + static_cast<std::ptrdiff_t>(at), {std::string(heading.title), heading.width});
    // Existing rows get an empty cell at the same place, which keeps their texts under the right
    // headings.
    for (ListRow& row : list.rows) row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(at), std::string());
}

void FakeDialogView::SetColumnWidth(int id, int column, int width)
{
    Control& list = Of(id, ControlKind::ListView, "SetColumnWidth");
    if (column < 0 || column >= static_cast<int>(list.columns.size())) {
        ADD_FAILURE() << "SetColumnWidth: no column " << column;
        return;
    }
    list.columns[static_cast<std::size_t>(column)].width = width;
}

void FakeDialogView::FitColumnToTexts(int id, int column, std::span<const std::string> texts)
{
    Control& list = Of(id, ControlKind::ListView, "FitColumnToTexts");
    if (column < 0 || column >= static_cast<int>(list.columns.size())) {
        ADD_FAILURE() << "FitColumnToTexts: no column " << column;
        return;
    }
    Column& c = list.columns[static_cast<std::size_t>(column)];
    c.fitTexts.assign(texts.begin(), texts.end());
    // Widths are counted in characters here, not pixels, starting from the heading. With heading
    // "Name" and texts "ab" and "abcdef" the width is 6. The texts are kept as well, for
    // ColumnFitTexts.
    std::size_t widest = c.title.size();
    for (const std::string& text : texts) widest = std::max(widest, text.size());
    c.width = static_cast<int>(widest);
}

int FakeDialogView::ColumnWidth(int id, int column) const
{
    const Control& list = Of(id, ControlKind::ListView, "ColumnWidth");
    // Asking for a column that does not exist gives 0 and no failure, while setting its width
    // fails the test.
    if (column < 0 || column >= static_cast<int>(list.columns.size())) return 0;
    return list.columns[static_cast<std::size_t>(column)].width;
}

std::vector<std::string> FakeDialogView::ColumnFitTexts(int id, int column) const
{
    const Control& list = Of(id, ControlKind::ListView, "ColumnFitTexts");
    if (column < 0 || column >= static_cast<int>(list.columns.size())) return {};
    return list.columns[static_cast<std::size_t>(column)].fitTexts;
}

int FakeDialogView::GetColumnCount(int id) const
{
    return static_cast<int>(Of(id, ControlKind::ListView, "GetColumnCount").columns.size());
}

int FakeDialogView::GetRowCount(int id) const
{
    return static_cast<int>(Of(id, ControlKind::ListView, "GetRowCount").rows.size());
}

int FakeDialogView::InsertRow(int id, int row, std::string_view text)
{
    Control& list = OfList(id, false, "InsertRow");
    if (list.source == nullptr) return -1;
    // The position is clamped, so a large number appends. The caller has to use the returned
    // index, which may differ from the one it passed.
    const int at = std::clamp(row, 0, static_cast<int>(list.rows.size()));
    ListRow r;
    // There is at least one cell even before the first column is added, since the next line writes
    // to it.
    r.cells.resize(std::max<std::size_t>(1, list.columns.size()));
    r.cells[0] = text;
    list.rows.insert(list.rows.begin() + at, std::move(r));
    // The focus stays with its row: with row 2 focused, inserting at 1 or 2 makes it 3, and
    // inserting at 3 leaves it at 2.
    if (list.focusedRow >= at) ++list.focusedRow;
    return at;
}

void FakeDialogView::SetCell(int id, int row, int column, std::string_view text)
{
    Control& list = OfList(id, false, "SetCell");
    if (!RowOk(list, row, "SetCell")) return;
    auto& cells = list.rows[static_cast<std::size_t>(row)].cells;
    if (column < 0 || column >= static_cast<int>(cells.size())) {
        ADD_FAILURE() << "SetCell: no column " << column;
        return;
    }
    cells[static_cast<std::size_t>(column)] = text;
}

std::string FakeDialogView::GetCell(int id, int row, int column) const
{
    const Control& list = Of(id, ControlKind::ListView, "GetCell");
    if (!RowOk(list, row, "GetCell")) return {};
    // The column goes to the source unchecked, so the source must cope with one it does not know.
    // For stored rows such a column gives an empty text.
    if (IsVirtual(list)) return list.rowSource ? list.rowSource(row, column) : std::string();
    const auto& cells = list.rows[static_cast<std::size_t>(row)].cells;
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)]
                                                                  : std::string();
}

void FakeDialogView::DeleteRow(int id, int row)
{
    Control& list = OfList(id, false, "DeleteRow");
    if (!RowOk(list, row, "DeleteRow")) return;
    list.rows.erase(list.rows.begin() + row);
    // With row 3 focused, deleting row 1 makes it 2, and deleting row 3 leaves no focus. No other
    // row inherits it.
    if (list.focusedRow == row)
        list.focusedRow = -1;
    else if (list.focusedRow > row)
        --list.focusedRow;
}

void FakeDialogView::DeleteAllRows(int id)
{
    Control& list = OfList(id, false, "DeleteAllRows");
    list.rows.clear();
    list.focusedRow = -1;
}

void FakeDialogView::SetRowData(int id, int row, std::int64_t data)
{
    Control& list = OfList(id, false, "SetRowData");
    if (RowOk(list, row, "SetRowData")) list.rows[static_cast<std::size_t>(row)].data = data;
}

std::int64_t FakeDialogView::GetRowData(int id, int row) const
{
    const Control& list = OfList(id, false, "GetRowData");
    // A wrong row gives 0, which can also be real data; the test failure tells them apart.
    return RowOk(list, row, "GetRowData") ? list.rows[static_cast<std::size_t>(row)].data : 0;
}

void FakeDialogView::SelectRow(int id, int row, bool select)
{
    Control& list = Of(id, ControlKind::ListView, "SelectRow");
    // Other rows keep their selection, so choosing a single row means clearing the rest first.
    if (RowOk(list, row, "SelectRow")) list.rows[static_cast<std::size_t>(row)].selected = select;
}

bool FakeDialogView::IsRowSelected(int id, int row) const
{
    const Control& list = Of(id, ControlKind::ListView, "IsRowSelected");
    return RowOk(list, row, "IsRowSelected") && list.rows[static_cast<std::size_t>(row)].selected;
}

int FakeDialogView::GetSelectedCount(int id) const
{
    return static_cast<int>(SelectedRows(id).size());
}

int FakeDialogView::GetNextSelectedRow(int id, int after) const
{
    const Control& list = Of(id, ControlKind::ListView, "GetNextSelectedRow");
    // Start with -1 and pass each result back in to walk the selection upwards, until -1 comes
    // back.
    for (int r = std::max(0, after + 1); r < static_cast<int>(list.rows.size()); ++r)
        if (list.rows[static_cast<std::size_t>(r)].selected) return r;
    return -1;
}

void FakeDialogView::SetFocusedRow(int id, int row)
{
    Control& list = Of(id, ControlKind::ListView, "SetFocusedRow");
    // A row of -1 is refused like other rows out of range, so this can't take the focus away.
    if (RowOk(list, row, "SetFocusedRow")) list.focusedRow = row;
}

int FakeDialogView::GetFocusedRow(int id) const
{
    return Of(id, ControlKind::ListView, "GetFocusedRow").focusedRow;
}

void FakeDialogView::EnsureRowVisible(int id, int row)
{
    Control& list = Of(id, ControlKind::ListView, "EnsureRowVisible");
    if (!RowOk(list, row, "EnsureRowVisible")) return;
    // Scrolls no further than needed. With 10 visible rows from row 0, asking for row 12 makes row
    // 3 the top and row 12 the last visible one. A row above the top becomes the top.
    if (row < list.topRow) list.topRow = row;
    if (row >= list.topRow + list.visibleRows) list.topRow = row - list.visibleRows + 1;
}

void FakeDialogView::SortRows(int id, const std::function<int(std::int64_t, std::int64_t)>& compare)
{
    Control& list = OfList(id, false, "SortRows");
    // The focused row is remembered by its data, because its index means nothing once the rows
    // have moved.
    const std::int64_t focused =
        list.focusedRow >= 0 ? list.rows[static_cast<std::size_t>(list.focusedRow)].data : std::int64_t{-1};
    // The comparison gets the row data, not the texts, so SetRowData has to come first. Equal rows
    // keep their order, and the selection travels with the rows.
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [&](const ListRow& a, const ListRow& b) { return compare(a.data, b.data) < 0; });
    if (list.focusedRow >= 0)
        for (int r = 0; r < static_cast<int>(list.rows.size()); ++r)
            if (list.rows[static_cast<std::size_t>(r)].data == focused) list.focusedRow = r;
}

void FakeDialogView::ShowSortIndicator(int id, int column, bool ascending)
{
    Control& list = Of(id, ControlKind::ListView, "ShowSortIndicator");
    if (column >= static_cast<int>(list.columns.size())) {
        ADD_FAILURE() << "ShowSortIndicator: no column " << column;
        return;
    }
    // A negative column takes the mark away. The rows themselves are not sorted by this.
    list.sortMark = column < 0 ? SortMark{} : SortMark{column, ascending};
}

FakeDialogView::SortMark FakeDialogView::SortIndicator(int id) const
{
    return Of(id, ControlKind::ListView, "SortIndicator").sortMark;
}

void FakeDialogView::SetFindColumn(int id, int column)
{
    Control& list = Of(id, ControlKind::ListView, "SetFindColumn");
    if (column < 0 || column >= static_cast<int>(list.columns.size())) {
        ADD_FAILURE() << "SetFindColumn: no column " << column;
        return;
    }
    // TypeInList compares the typed letters with the texts of this column.
    list.findColumn = column;
}

void FakeDialogView::SetRowSource(int id, int rowCount, RowTextSource text)
{
    Control& list = OfList(id, true, "SetRowSource");
    if (list.source == nullptr) return;
    // The rows are empty placeholders that carry the selection, while their texts come from the
    // source. Starting over like this drops selection, focus and scroll position; SetRowCount is
    // the gentler way.
    list.rows.assign(static_cast<std::size_t>(std::max(0, rowCount)), ListRow{});
    list.focusedRow = -1;
    list.topRow = 0;
    list.rowSource = std::move(text);
}

void FakeDialogView::RefreshRows(int id)
{
    // Texts are fetched from the source on each read, so there is nothing stale to renew. What
    // remains is the check that the list is virtual.
    OfList(id, true, "RefreshRows");
}

void FakeDialogView::SetRowCount(int id, int rowCount)
{
    Control& list = OfList(id, true, "SetRowCount");
    // Rows that remain keep their selection, and added ones start unselected.
    list.rows.resize(static_cast<std::size_t>(std::max(0, rowCount)));
    if (list.focusedRow >= rowCount) list.focusedRow = -1;
    // The top row is pulled back so that the page stays full: going from 100 rows to 20 with 10
    // visible, a top row of 50 becomes 10. With fewer rows than fit, it becomes 0.
    list.topRow = std::max(0, std::min(list.topRow, rowCount - list.visibleRows));
}

int FakeDialogView::GetTopRow(int id) const
{
    return Of(id, ControlKind::ListView, "GetTopRow").topRow;
}

int FakeDialogView::GetVisibleRowCount(int id) const
{
    return Of(id, ControlKind::ListView, "GetVisibleRowCount").visibleRows;
}

void FakeDialogView::ScrollRowToTop(int id, int row)
{
    Control& list = Of(id, ControlKind::ListView, "ScrollRowToTop");
    if (!RowOk(list, row, "ScrollRowToTop")) return;
    // The last rows can't reach the top: of 30 rows with 10 visible, asking for row 25 gives 20.
    list.topRow = std::max(0, std::min(row, static_cast<int>(list.rows.size()) - list.visibleRows));
}

void FakeDialogView::SetVisibleRowCount(int id, int rows)
{
    Of(id, ControlKind::ListView, "SetVisibleRowCount").visibleRows = rows;
}

// ---- combo boxes -------------------------------------------------------------------------

void FakeDialogView::ClearItems(int id)
{
    Control& combo = OfCombo(id, "ClearItems");
    combo.items.clear();
    // The old index would point at nothing once the items are gone, and GetText uses it without
    // checking the upper end.
    combo.selection = -1;
}

int FakeDialogView::AddItem(int id, std::string_view text)
{
    Control& combo = OfCombo(id, "AddItem");
    if (combo.source == nullptr) return -1;
    combo.items.emplace_back(text);
    return static_cast<int>(combo.items.size()) - 1;
}

int FakeDialogView::GetItemCount(int id) const
{
    return static_cast<int>(OfCombo(id, "GetItemCount").items.size());
}

std::string FakeDialogView::GetItemText(int id, int item) const
{
    const Control& combo = OfCombo(id, "GetItemText");
    if (item < 0 || item >= static_cast<int>(combo.items.size())) {
        ADD_FAILURE() << "GetItemText: no item " << item;
        return {};
    }
    return combo.items[static_cast<std::size_t>(item)];
}

void FakeDialogView::SetSelection(int id, int item)
{
    Control& combo = OfCombo(id, "SetSelection");
    if (item >= static_cast<int>(combo.items.size())) ADD_FAILURE() << "SetSelection: no item " << item;
    // A negative item clears the selection on purpose. One past the end fails the test and clears
    // it as well, so the stored index stays valid.
    combo.selection = item < 0 || item >= static_cast<int>(combo.items.size()) ? -1 : item;
}

int FakeDialogView::GetSelection(int id) const
{
    return OfCombo(id, "GetSelection").selection;
}

void FakeDialogView::SetItemBold(int id, int item, bool bold)
{
    Of(id, ControlKind::BoldComboBox, "SetItemBold").bold[item] = bold;
}

bool FakeDialogView::IsItemBold(int id, int item) const
{
    const auto& bold = Of(id, ControlKind::BoldComboBox, "IsItemBold").bold;
    const auto it = bold.find(item);
    // An item that was never marked has no entry and counts as not bold.
    return it != bold.end() && it->second;
}

// ---- tab controls ------------------------------------------------------------------------

FakeDialogView::Pages* FakeDialogView::PagesOf(int id, const char* what)
{
    Control& tab = Of(id, ControlKind::Tab, what);
    if (tab.source == nullptr) return nullptr;
    // The entry is created on first use, so a tab control without pages gives an empty set rather
    // than null. Null is kept for a wrong id or kind.
    return &m_pages[id];
}

const FakeDialogView::Pages* FakeDialogView::PagesOf(int id, const char* what) const
{
    return const_cast<FakeDialogView*>(this)->PagesOf(id, what);
}

void FakeDialogView::AddPage(int id, const qor::DialogTemplate& page, qor::CDialogBehaviour& behaviour)
{
    // The template and behaviour are kept as pointers and must outlive this view. The page gets no
    // view of its own until SetActivePage first shows it.
    if (Pages* pages = PagesOf(id, "AddPage")) pages->slots.push_back({&page, &behaviour, nullptr});
}

FakeDialogView::PageSlot* FakeDialogView::SelectPage(int id, int page, const char* what)
{
    Pages* pages = PagesOf(id, what);
    if (pages == nullptr) return nullptr;
    if (page < 0 || page >= static_cast<int>(pages->slots.size())) {
        ADD_FAILURE() << what << ": no page " << page;
        return nullptr;
    }
    // The page is marked active before its view exists, so GetActivePage already names it while
    // the page initialises.
    pages->active = page;
    return &pages->slots[static_cast<std::size_t>(page)];
}

void FakeDialogView::SetActivePage(int id, int page)
{
    PageSlot* slot = SelectPage(id, page, "SetActivePage");
    // A page that was opened before keeps its view and contents, so its initialisation runs just
    // once.
    if (slot == nullptr || slot->view) return;
    slot->view = std::make_unique<FakeDialogView>(*slot->source);
    // The parent is set before Open, so keys that a page hands up find their way even during its
    // initialisation.
    slot->view->m_pParent = this;
    slot->view->Open(*slot->behaviour);
}

void FakeDialogView::ShowPageQuickly(int id, int page)
{
    // Just the active index changes: a page that has not been opened stays without a view, and
    // Page returns null for it.
    SelectPage(id, page, "ShowPageQuickly");
}

int FakeDialogView::GetActivePage(int id) const
{
    const Pages* pages = PagesOf(id, "GetActivePage");
    return pages == nullptr ? -1 : pages->active;
}

int FakeDialogView::GetPageCount(int id) const
{
    const Pages* pages = PagesOf(id, "GetPageCount");
    return pages == nullptr ? 0 : static_cast<int>(pages->slots.size());
}

FakeDialogView* FakeDialogView::Page(int id, int page) const
{
    const Pages* pages = PagesOf(id, "Page");
    if (pages == nullptr || page < 0 || page >= static_cast<int>(pages->slots.size())) {
        ADD_FAILURE() << "Page: no page " << page;
        return nullptr;
    }
    // Null without a failure means that the page exists but has not been opened yet.
    return pages->slots[static_cast<std::size_t>(page)].view.get();
}

std::vector<std::string> FakeDialogView::PageTitles(int id) const
{
    std::vector<std::string> titles;
    // Titles come from the templates, so pages that have not been opened are listed too.
    if (const Pages* pages = PagesOf(id, "PageTitles"))
        for (const PageSlot& slot : pages->slots) titles.emplace_back(slot.source->title);
    return titles;
}

}  // namespace qortest
