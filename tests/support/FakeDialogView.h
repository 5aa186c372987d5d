#pragma once
// A dialog view for tests: holds the state of every control of a template by id, checks that
// the behaviour addresses only controls the template has (with the right kind), and plays the
// user's part: clicks, typing, row selection, keys, firing the events the real window would
// fire. Modal dialogs opened over it run a script the test queues; modeless ones stay open
// and reachable until their owner releases them.

#include "dialog/DialogBehaviour.h"
#include "dialog/DialogTemplate.h"
#include "dialog/ProgressBarState.h"
#include "dialog/TypeAhead.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qortest {

class FakeDialogView final : public qor::IDialogView {
public:
    explicit FakeDialogView(const qor::DialogTemplate& dialog);
    // Detaches the behaviour, as the real view does; a behaviour that goes first detaches
    // itself, and the view then counts as closed.
    ~FakeDialogView() override;
    FakeDialogView(const FakeDialogView&) = delete;
    FakeDialogView& operator=(const FakeDialogView&) = delete;

    // Attaches the behaviour and runs its initialisation, as showing the window does.
    void Open(qor::CDialogBehaviour& behaviour);
    // Open and not ended.
    bool IsOpen() const { return m_behaviour != nullptr && !m_result; }
    std::optional<int> EndResult() const { return m_result; }
    const qor::DialogTemplate& Template() const { return m_template; }

    // What the user does. Each fails the test when the control is missing, hidden or disabled.
    void Click(int id);  // button; a check box toggles first
    void Type(int id, std::string_view text);  // replaces an edit's text
    void TypeAddress(int id, const qor::IpAddress& address);
    void ClickRow(int id, int row);      // selects that row alone and focuses it
    void CtrlClickRow(int id, int row);  // toggles the row's selection and focuses it
    void ClickBelowRows(int id);         // clears the selection
    void DoubleClickRow(int id, int row);
    void DoubleClickBelowRows(int id);
    void PressKey(int id, qor::Key key);  // a key in a list view
    void ClickColumn(int id, int column); // a list view's column header
    // Letters typed into a list view one after the other, after a pause (a new search).
    void TypeInList(int id, std::string_view letters);
    void PickItem(int id, int item);      // combo box
    void PressEnter();
    void PressEscape();
    void PressF1();
    void CloseBox();
    // The user moves the mouse pointer over a control (0: over none).
    void MovePointerOver(int id) { m_pointerOver = id; }
    // Chooses a command of the window's menu; fails the test when the menu lacks it.
    void ChooseSystemMenuItem(int command);
    void PressCtrl(char letter);  // Ctrl and a letter: the window's shortcut, if it has one
    // Files dropped on the window; false when the window refuses them (no drops, or disabled).
    bool DropFiles(std::vector<std::filesystem::path> files);
    // Clicks the tab of a page of a tab control (the sheet decides whether the page changes).
    void ClickTab(int id, int page);
    // Delivers the deferred calls posted so far.
    void RunDeferred();
    void FireTimer(int timerId);

    // The next modal dialog opened over this one runs this script (with the dialog's fake
    // view, already initialised); a modal dialog without a script fails the test.
    void OnNextModal(std::function<void(FakeDialogView&)> script) { m_modalScripts.push_back(std::move(script)); }
    const std::vector<int>& ModalsRun() const { return m_modalsRun; }
    // The open modeless dialog owned by this one, or nullptr.
    FakeDialogView* Modeless() const;
    // The next OpenModeless fails, as when the window cannot be made.
    void FailNextModeless() { m_failModeless = true; }

    // Read-back helpers.
    std::vector<std::string> Row(int id, int row) const;
    std::vector<int> SelectedRows(int id) const;
    std::vector<std::string> ColumnTitles(int id) const;
    int WaitCursorDepth() const { return m_waitCursor; }
    bool HasAppIcon() const { return m_appIcon; }
    const std::vector<std::pair<int, std::string>>& SystemMenu() const { return m_systemMenu; }
    bool IsWindowEnabled() const { return m_windowEnabled; }
    // How often the behaviour brought the window to the front.
    int Activations() const { return m_activations; }
    // The view of a page of a tab control: nullptr until its window was made.
    FakeDialogView* Page(int id, int page) const;
    std::vector<std::string> PageTitles(int id) const;
    int TimerPeriod(int timerId) const;  // 0 when stopped

    // qor::IDialogView
    void SetTitle(std::string_view title) override { m_title = title; }
    std::string GetTitle() const override { return m_title; }
    void SetAppIcon() override { m_appIcon = true; }
    void AddSystemMenuItem(int command, std::string_view text) override { m_systemMenu.emplace_back(command, text); }
    void AddCtrlShortcut(char letter, int command) override { m_ctrlShortcuts.emplace_back(letter, command); }
    void AcceptDroppedFiles() override { m_acceptsDrops = true; }
    void EnableWindow(bool enable) override { m_windowEnabled = enable; }
    void ActivateWindow() override { ++m_activations; }
    void EndDialog(int result) override;
    int RunModal(const qor::DialogTemplate& dialog, qor::CDialogBehaviour& behaviour) override;
    std::unique_ptr<qor::IDialogView> OpenModeless(const qor::DialogTemplate& dialog,
                                                   qor::CDialogBehaviour& behaviour) override;
    void PostDeferred(int code) override { m_deferred.push_back(code); }
    void PostDeferredOnceShown(int code) override { m_deferred.push_back(code); }
    void StartTimer(int timerId, int milliseconds) override { m_timers[timerId] = milliseconds; }
    void StopTimer(int timerId) override { m_timers.erase(timerId); }
    void SetWaitCursor(bool wait) override;
    void Repaint() override {}
    bool DispatchPending() override;
    void DispatchAllPending(int milliseconds) override;

    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsShown(int id) const override;
    void SetFocus(int id) override;
    int GetFocus() const override { return m_focus; }
    bool IsPointerOver(int id) const override;

    void SetCheck(int id, bool checked) override;
    bool IsChecked(int id) const override;

    void SetAddress(int id, const qor::IpAddress& address) override;
    qor::IpAddress GetAddress(int id) const override;
    void ClearAddress(int id) override;
    // True when the address field's boxes are blank.
    bool IsAddressBlank(int id) const;

    void InsertColumn(int id, int column, const qor::ListColumn& heading) override;
    void SetColumnWidth(int id, int column, int width) override;
    int GetColumnCount(int id) const override;
    int GetRowCount(int id) const override;
    int InsertRow(int id, int row, std::string_view text) override;
    void SetCell(int id, int row, int column, std::string_view text) override;
    std::string GetCell(int id, int row, int column) const override;
    void DeleteRow(int id, int row) override;
    void DeleteAllRows(int id) override;
    void SetRowData(int id, int row, std::int64_t data) override;
    std::int64_t GetRowData(int id, int row) const override;
    void SelectRow(int id, int row, bool select) override;
    bool IsRowSelected(int id, int row) const override;
    int GetSelectedCount(int id) const override;
    int GetNextSelectedRow(int id, int after) const override;
    void SetFocusedRow(int id, int row) override;
    int GetFocusedRow(int id) const override;
    void EnsureRowVisible(int id, int row) override;
    void SortRows(int id, const std::function<int(std::int64_t, std::int64_t)>& compare) override;
    void ShowSortIndicator(int id, int column, bool ascending) override;
    void SetFindColumn(int id, int column) override;
    void SetRowSource(int id, int rowCount, RowTextSource text) override;
    void RefreshRows(int id) override;
    void SetRowCount(int id, int rowCount) override;
    int GetTopRow(int id) const override;
    int GetVisibleRowCount(int id) const override;
    void ScrollRowToTop(int id, int row) override;
    // How many rows the list shows whole (10 unless set).
    void SetVisibleRowCount(int id, int rows);

    void ClearItems(int id) override;
    int AddItem(int id, std::string_view text) override;
    int GetItemCount(int id) const override;
    std::string GetItemText(int id, int item) const override;
    void SetSelection(int id, int item) override;
    int GetSelection(int id) const override;
    void SetItemBold(int id, int item, bool bold) override;
    bool IsItemBold(int id, int item) const override;


    qor::TreeItem InsertTreeItem(int id, qor::TreeItem parent, std::string_view text, qor::TreeIcon icon,
                                 qor::TreeIcon selectedIcon) override;
    void DeleteTreeChildren(int id, qor::TreeItem item) override;
    std::string GetTreeItemText(int id, qor::TreeItem item) const override;
    qor::TreeItem GetTreeParent(int id, qor::TreeItem item) const override;
    qor::TreeItem GetFirstTreeChild(int id, qor::TreeItem item) const override;
    qor::TreeItem GetNextTreeSibling(int id, qor::TreeItem item) const override;
    void ExpandTreeItem(int id, qor::TreeItem item, bool expand) override;
    bool IsTreeItemExpanded(int id, qor::TreeItem item) const override;
    void SelectTreeItem(int id, qor::TreeItem item) override;
    qor::TreeItem GetTreeSelection(int id) const override;
    void SetTreeRedraw(int id, bool redraw) override;

    void SetProgressRange(int id, int lower, int upper) override;
    void SetProgressPos(int id, int pos) override;
    void SetProgressStep(int id, int step) override;
    void StepProgress(int id) override;
    void SetProgressShowText(int id, bool show) override;

    int TrackPopupMenu(std::span<const qor::MenuCommand> commands) override;

    void SetPickerTime(int id, const qor::PickerTime& value) override;
    std::optional<qor::PickerTime> GetPickerTime(int id) const override;
    void SetGridColumns(int id, std::span<const qor::ListColumn> columns) override;
    void SetGridRowCount(int id, int rows) override;
    int GetGridRowCount(int id) const override;
    void SetGridCell(int id, int row, int column, const qor::GridCell& cell) override;
    void SetGridCellText(int id, int row, int column, std::string_view text) override;
    std::string GetGridCellText(int id, int row, int column) const override;
    void SetGridCellCheck(int id, int row, int column, bool checked) override;
    bool IsGridCellChecked(int id, int row, int column) const override;
    void SetGridCellReadOnly(int id, int row, int column, bool readOnly) override;
    bool IsGridCellReadOnly(int id, int row, int column) const override;
    void SetGridCellBackground(int id, int row, int column, qor::GridBackground background) override;
    void EndGridEdit(int id) override;
    void SelectGridCell(int id, int row, int column) override;
    void ForgetBehaviour() override;

    // Pickers and grids: what the user does. A picker takes only its own part of the value. A
    // click in a grid cell moves the focus cell there, toggles a check box cell that is not
    // read-only, and reports the click; an edit (typing into a text cell, picking an item of
    // a drop-down cell) needs a cell that is not read-only and reports its end.
    void PickTime(int id, const qor::PickerTime& value);
    // Types `text` into a time picker; a text that is no time of day reads as none.
    void TypeTime(int id, std::string_view text);
    void ClickGridCell(int id, int row, int column);
    void EditGridCell(int id, int row, int column, std::string_view text);
    void PickGridChoice(int id, int row, int column, int item);
    // An edit the user has typed but not finished: the cell shows it once the edit ends.
    void StartGridEdit(int id, int row, int column, std::string_view text);
    // Grids: read-back.
    std::vector<std::string> GridColumnTitles(int id) const;
    std::vector<int> GridColumnWidths(int id) const;
    qor::GridCellKind GridCellKindAt(int id, int row, int column) const;
    std::vector<std::string> GridCellChoices(int id, int row, int column) const;
    qor::GridBackground GridCellBackground(int id, int row, int column) const;
    int GridSelectedRow(int id) const;  // -1 without one
    std::pair<int, int> GridFocusCell(int id) const;  // {-1, -1} without one

    void AddPage(int id, const qor::DialogTemplate& page, qor::CDialogBehaviour& behaviour) override;
    void SetActivePage(int id, int page) override;
    void ShowPageQuickly(int id, int page) override;
    int GetActivePage(int id) const override;
    int GetPageCount(int id) const override;

    // The header that shows the sort direction (column -1: none) and the direction it shows.
    struct SortMark {
        int column = -1;
        bool ascending = true;
        bool operator==(const SortMark&) const = default;
    };
    SortMark SortIndicator(int id) const;

    // Records the texts; the width becomes the length of the longest of them and the header.
    void FitColumnToTexts(int id, int column, std::span<const std::string> texts) override;
    int ColumnWidth(int id, int column) const;
    // The texts of the last FitColumnToTexts of the column.
    std::vector<std::string> ColumnFitTexts(int id, int column) const;

    // Trees: what the user does. A click selects the item; the expand button needs children
    // (collapsing an item whose descendant is selected selects the item first); a double
    // click selects, reports, then expands or collapses; a right click selects and reports.
    void ClickTreeItem(int id, qor::TreeItem item);
    void ClickExpandButton(int id, qor::TreeItem item);
    void DoubleClickTreeItem(int id, qor::TreeItem item);
    void RightClickTreeItem(int id, qor::TreeItem item);
    // Trees: read-back. The item reached from the top through these texts, or kNoTreeItem.
    qor::TreeItem TreeItemAt(int id, const std::vector<std::string>& texts) const;
    std::vector<qor::TreeItem> TreeChildren(int id, qor::TreeItem parent) const;
    std::vector<std::string> TreeChildTexts(int id, qor::TreeItem parent) const;
    qor::TreeIcon TreeItemIcon(int id, qor::TreeItem item) const;
    qor::TreeIcon TreeItemSelectedIcon(int id, qor::TreeItem item) const;
    int TreeRedrawOffDepth(int id) const;

    const qor::CProgressBarState& Progress(int id) const;

    // The command the user picks from the next pop-up menu (0: dismisses it); a menu without
    // a scripted choice fails the test.
    void ChooseFromNextMenu(int commandId) { m_menuChoices.push_back(commandId); }
    // The texts of each pop-up menu shown so far.
    const std::vector<std::vector<std::string>>& MenusShown() const { return m_menusShown; }

    void SetWebSource(int id, WebSource source) override;
    void ShowWebHtml(int id, std::string_view html) override;
    void LoadWebPage(int id, std::string_view path) override;
    std::optional<std::string> RunWebScript(int id, std::string_view script) override;
    void PrintWebPage(int id) override;
    void SetWebRedraw(int id, bool redraw) override;
    int GetWebHeight(int id) const override;
    void EndWebProcess(int id) override;

    // Web views: what the browser does. Its reports arrive whatever the window's state.
    void WebPageReports(int id, std::string_view message);  // a script of our page posts a message
    void WebPageLoaded(int id);
    void WebPageFailed(int id, std::string_view why);
    // The browser reports that its process behind the page has ended (a crash, or after
    // EndWebProcess).
    void WebProcessEnded(int id, std::string_view why);
    // Web views: read-back. The page or file the browser gets for `path` from the source.
    std::optional<qor::WebResource> FetchWeb(int id, std::string_view path) const;
    std::string WebHtml(int id) const;  // the markup page shown last
    std::string WebPath(int id) const;  // the page of the source loaded last
    int WebLoads(int id) const;
    int WebPrints(int id) const;
    int WebProcessEnds(int id) const;  // EndWebProcess calls
    const std::vector<std::string>& WebScripts(int id) const;
    int WebRedrawOffDepth(int id) const;
    void SetWebHeight(int id, int height);
    // Answers the scripts the behaviour runs in the page; without it every script fails.
    std::function<std::optional<std::string>(std::string_view script)> onWebScript;

    // Called by the owner when a pump of pending events happens (DispatchPending); lets a test
    // act while long work runs, e.g. press Cancel.
    std::function<void()> onDispatchPending;

private:
    struct ListRow {
        std::vector<std::string> cells;
        std::int64_t data = 0;
        bool selected = false;
    };
    struct Column {
        std::string title;
        int width = 0;
        std::vector<std::string> fitTexts;
    };
    struct TreeNode {
        std::string text;
        qor::TreeIcon icon = qor::TreeIcon::None;
        qor::TreeIcon selectedIcon = qor::TreeIcon::None;
        qor::TreeItem parent = qor::kNoTreeItem;
        std::vector<qor::TreeItem> children;
        bool expanded = false;
    };
    struct GridCellState {
        qor::GridCellKind kind = qor::GridCellKind::Text;
        std::string text;
        std::vector<std::string> choices;
        bool checked = false;
        bool readOnly = false;
        qor::GridBackground background = qor::GridBackground::Window;
    };
    struct GridState {
        std::vector<Column> columns;
        std::vector<std::vector<GridCellState>> rows;
        int selectedRow = -1;
        std::pair<int, int> focus{-1, -1};
        struct Edit {
            int row;
            int column;
            std::string text;
        };
        std::optional<Edit> edit;
    };
    struct Control {
        const qor::ControlRow* source = nullptr;
        std::string text;
        bool enabled = true;
        bool shown = true;
        bool checked = false;
        qor::IpAddress address{};
        bool addressBlank = true;
        std::vector<Column> columns;
        std::vector<ListRow> rows;
        int focusedRow = -1;
        int topRow = 0;
        int visibleRows = 10;
        std::vector<std::string> items;
        int selection = -1;
        std::map<int, bool> bold;
        RowTextSource rowSource;  // virtual list views
        SortMark sortMark;
        int findColumn = 0;
        CTypeAhead typed;
        std::map<qor::TreeItem, TreeNode> treeNodes;
        std::vector<qor::TreeItem> treeTop;
        qor::TreeItem treeSelection = qor::kNoTreeItem;
        int treeRedrawOff = 0;
        qor::CProgressBarState progress;
        WebSource webSource;
        std::string webHtml;
        std::string webPath;
        int webLoads = 0;
        int webPrints = 0;
        int webProcessEnds = 0;
        int webRedrawOff = 0;
        int webHeight = 400;
        std::vector<std::string> webScripts;
        qor::PickerTime pickerTime;
        bool pickerUnreadable = false;  // a time picker's text typed is no time of day
        GridState grid;
    };
    struct PageSlot {
        const qor::DialogTemplate* source = nullptr;
        qor::CDialogBehaviour* behaviour = nullptr;
        std::unique_ptr<FakeDialogView> view;
    };
    struct Pages {
        std::vector<PageSlot> slots;
        int active = -1;
    };
    // The modeless dialogs owned by a view; shared so that either may go first.
    using ModelessSet = std::vector<FakeDialogView*>;

    Control& At(int id, const char* what);
    const Control& At(int id, const char* what) const;
    Control& Of(int id, qor::ControlKind kind, const char* what);
    const Control& Of(int id, qor::ControlKind kind, const char* what) const;
    // A list view whose rows it stores (virtual: false) or one whose rows come from a source.
    Control& OfList(int id, bool isVirtual, const char* what);
    const Control& OfList(int id, bool isVirtual, const char* what) const;
    // A combo box of either kind.
    Control& OfCombo(int id, const char* what);
    const Control& OfCombo(int id, const char* what) const;
    static bool IsVirtual(const Control& c);
    bool RowOk(const Control& c, int row, const char* what) const;
    Control& UserTarget(int id, const char* action);
    qor::CDialogBehaviour* Listener(const char* action);
    // The window takes input: it is enabled, and so is the sheet of a page.
    bool TakesInput() const { return m_windowEnabled && (m_pParent == nullptr || m_pParent->TakesInput()); }
    Pages* PagesOf(int id, const char* what);
    // Makes the page the active one, unmade; nullptr (and a failure) when there is none.
    PageSlot* SelectPage(int id, int page, const char* what);
    const Pages* PagesOf(int id, const char* what) const;
    void Notify(int id, const qor::ListNotify& notify);
    void ChangeRowState(int id, Control& list, int row, bool selected, bool focused);
    void CheckRadio(Control& radio);
    const TreeNode* Node(const Control& tree, qor::TreeItem item, const char* what) const;
    TreeNode* Node(Control& tree, qor::TreeItem item, const char* what);
    std::vector<qor::TreeItem>* Children(Control& tree, qor::TreeItem parent, const char* what);
    const std::vector<qor::TreeItem>* Children(const Control& tree, qor::TreeItem parent, const char* what) const;
    void EraseTreeItem(Control& tree, qor::TreeItem item);
    void UserSelectTreeItem(int id, Control& tree, qor::TreeItem item);
    void UserToggleTreeItem(int id, Control& tree, qor::TreeItem item);
    void NotifyTree(int id, const qor::TreeNotify& notify);
    GridCellState* Cell(int id, int row, int column, const char* what);
    const GridCellState* Cell(int id, int row, int column, const char* what) const;
    GridCellState* UserCell(int id, int row, int column, const char* action);
    void NotifyGrid(int id, const qor::GridNotify& notify);

    const qor::DialogTemplate& m_template;
    std::map<int, Control> m_controls;
    Control m_missing;
    qor::CDialogBehaviour* m_behaviour = nullptr;
    std::optional<int> m_result;
    std::string m_title;
    bool m_windowEnabled = true;
    int m_activations = 0;
    FakeDialogView* m_pParent = nullptr;  // the sheet of a page
    std::map<int, Pages> m_pages;
    int m_focus = 0;
    int m_waitCursor = 0;
    int m_pointerOver = 0;
    std::uint32_t m_typingClock = 0;  // milliseconds, for the letters typed into lists
    std::deque<int> m_deferred;
    std::map<int, int> m_timers;
    std::deque<std::function<void(FakeDialogView&)>> m_modalScripts;
    std::vector<int> m_modalsRun;
    std::shared_ptr<ModelessSet> m_modeless = std::make_shared<ModelessSet>();
    std::weak_ptr<ModelessSet> m_owner;
    bool m_failModeless = false;
    bool m_appIcon = false;
    std::vector<std::pair<int, std::string>> m_systemMenu;
    std::vector<std::pair<char, int>> m_ctrlShortcuts;
    bool m_acceptsDrops = false;
    qor::TreeItem m_nextTreeItem = 1;
    std::deque<int> m_menuChoices;
    std::vector<std::vector<std::string>> m_menusShown;
};

}  // namespace qortest
