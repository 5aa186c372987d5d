#pragma once
// What a dialog's behaviour may do with its window. Every control is addressed by its id in
// the dialog's template; the wx side implements this over real controls, tests over a fake.
// Changes made through the view never come back as events: events report what the user did.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qor {

struct DialogTemplate;
class CDialogBehaviour;

using IpAddress = std::array<std::uint8_t, 4>;

enum class ColumnAlign { Left, Right, Center };

struct ListColumn {
    std::string_view title;
    int width = 50;  // pixels at the template's scale, or one of the auto sizes below
    ColumnAlign align = ColumnAlign::Left;
};

// A tree item: a handle the view hands out, valid until the item is deleted.
using TreeItem = std::int64_t;
inline constexpr TreeItem kNoTreeItem = 0;

// The pictures a tree item can carry.
enum class TreeIcon { None, Drive, Removable, Network, Home, Folder, FolderOpen, File };

// One command of a pop-up menu.
struct MenuCommand {
    int id = 0;
    std::string_view text;
};

// A page or file a web view asks its behaviour for; the texts stay valid until the behaviour
// next changes what it serves.
struct WebResource {
    std::string_view mimeType;
    std::string_view body;
};

// Column widths that fit the column's contents, or its contents and its header.
inline constexpr int kColumnAutoSize = -1;
inline constexpr int kColumnAutoSizeUseHeader = -2;

// The value of a date picker (year, month 1-12, day) or a time picker (hour 0-23, minute,
// second); each picker gives back only its own part, the other fields 0.
struct PickerTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const PickerTime&) const = default;
};

// What a grid cell is: a text the user can edit, a check box with a label beside it (the label
// cannot be edited), or a drop-down list of fixed choices showing the chosen one.
enum class GridCellKind { Text, Check, Choice };

struct GridCell {
    GridCellKind kind = GridCellKind::Text;
    std::string_view text;                        // the text, the label, or the chosen item
    std::span<const std::string_view> choices;   // Choice only
};

// The background of a grid cell: the window colour (white), or the menu colour that marks a
// cell the user cannot change.
enum class GridBackground { Window, Menu };

class IDialogView {
public:
    virtual ~IDialogView() = default;

    // The window as a whole.
    virtual void SetTitle(std::string_view title) = 0;
    virtual std::string GetTitle() const = 0;
    // The program's icon becomes the window's large and small icon.
    virtual void SetAppIcon() = 0;
    // Adds a command to the window's own menu, after a separator when it is the first; choosing
    // it calls the behaviour's OnSysCommand(command). Where the platform gives a dialog no
    // system menu to extend, the menu opens on a right click on the window's background.
    virtual void AddSystemMenuItem(int command, std::string_view text) = 0;
    // Ctrl and the letter anywhere in the window call the behaviour's OnCommand(command), as a
    // menu's shortcut would.
    virtual void AddCtrlShortcut(char letter, int command) = 0;
    // Files dropped on the window from a file manager reach the behaviour's OnFilesDropped,
    // after the drop has ended; while the window is disabled drops are refused.
    virtual void AcceptDroppedFiles() = 0;
    virtual void EnableWindow(bool enable) = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual void ActivateWindow() = 0;
    // Ends a modal dialog with this result; the run that opened it returns it.
    virtual void EndDialog(int result) = 0;
    // Runs another dialog modally over this one and returns its result.
    virtual int RunModal(const DialogTemplate& dialog, CDialogBehaviour& behaviour) = 0;
    // Opens a modeless dialog owned by this one; it closes when the returned view is released
    // (and with this window). Empty when the window cannot be made.
    virtual std::unique_ptr<IDialogView> OpenModeless(const DialogTemplate& dialog, CDialogBehaviour& behaviour) = 0;
    // Calls the behaviour's OnDeferred(code) once the events already queued are handled.
    virtual void PostDeferred(int code) = 0;
    // Calls OnDeferred(code) once the window's next frame is on screen, or after half a second
    // if none comes: for work that will hold the thread, so that the window shows what it
    // holds now (a new page, the buttons that go with it) meanwhile.
    virtual void PostDeferredOnceShown(int code) = 0;
    // Calls the behaviour's OnTimer(timerId) every period until stopped.
    virtual void StartTimer(int timerId, int milliseconds) = 0;
    virtual void StopTimer(int timerId) = 0;
    // Nested: every true needs a false.
    virtual void SetWaitCursor(bool wait) = 0;
    virtual void Repaint() = 0;
    // Handles one pending user-interface event, if any, so that long work on this thread
    // stays responsive (and hears a Cancel button). False when it handled none. Asking the
    // display costs more than a small step of work, so after finding nothing it asks again
    // only a few milliseconds later; events wait no longer than that.
    virtual bool DispatchPending() = 0;
    // Handles the pending events until none is left or `milliseconds` have passed.
    virtual void DispatchAllPending(int milliseconds) = 0;

    // Any control.
    virtual void SetText(int id, std::string_view text) = 0;
    virtual std::string GetText(int id) const = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void Show(int id, bool show) = 0;
    virtual bool IsShown(int id) const = 0;
    virtual void SetFocus(int id) = 0;
    virtual int GetFocus() const = 0;  // id of the control with the focus, or 0
    // The mouse pointer is over the button, which is shown (known for buttons only).
    virtual bool IsPointerOver(int id) const = 0;

    // Check boxes.
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;

    // Address fields: blank boxes read as 0.
    virtual void SetAddress(int id, const IpAddress& address) = 0;
    virtual IpAddress GetAddress(int id) const = 0;
    virtual void ClearAddress(int id) = 0;

    // List views.
    virtual void InsertColumn(int id, int column, const ListColumn& heading) = 0;
    virtual void SetColumnWidth(int id, int column, int width) = 0;
    virtual int GetColumnCount(int id) const = 0;
    virtual int GetRowCount(int id) const = 0;
    // Inserts a row before `row` (or appends when row is at or past the end) with the text of
    // its first column; returns its index.
    virtual int InsertRow(int id, int row, std::string_view text) = 0;
    virtual void SetCell(int id, int row, int column, std::string_view text) = 0;
    virtual std::string GetCell(int id, int row, int column) const = 0;
    virtual void DeleteRow(int id, int row) = 0;
    virtual void DeleteAllRows(int id) = 0;
    virtual void SetRowData(int id, int row, std::int64_t data) = 0;
    virtual std::int64_t GetRowData(int id, int row) const = 0;
    virtual void SelectRow(int id, int row, bool select) = 0;
    virtual bool IsRowSelected(int id, int row) const = 0;
    virtual int GetSelectedCount(int id) const = 0;
    // The first selected row after `after` (-1 starts at the top), or -1.
    virtual int GetNextSelectedRow(int id, int after) const = 0;
    virtual void SetFocusedRow(int id, int row) = 0;
    virtual int GetFocusedRow(int id) const = 0;
    virtual void EnsureRowVisible(int id, int row) = 0;
    // Orders the rows by their row data; compare returns <0, 0 or >0.
    virtual void SortRows(int id, const std::function<int(std::int64_t, std::int64_t)>& compare) = 0;
    // Shows on the header of `column` which way the rows are sorted; -1 shows it on none.
    virtual void ShowSortIndicator(int id, int column, bool ascending) = 0;
    // Letters typed in the list select the row whose text in `column` begins with them
    // (dialog/TypeAhead.h); column 0 until set.
    virtual void SetFindColumn(int id, int column) = 0;

    // Virtual list views (style::kVirtual) hold no rows of their own: they show rowCount rows
    // and ask `text` for a cell's text when they draw it. Setting a source clears the selection
    // and the focused row; after changing what `text` reads, call RefreshRows. The selection
    // calls above apply; rows cannot be inserted, deleted, given data or sorted one by one.
    using RowTextSource = std::function<std::string(int row, int column)>;
    virtual void SetRowSource(int id, int rowCount, RowTextSource text) = 0;
    virtual void RefreshRows(int id) = 0;
    // A new row count for the same source, rows added or moved by the caller: the selection,
    // the focused row and the scrolling stay as they were by row number.
    virtual void SetRowCount(int id, int rowCount) = 0;
    // The first row in view, and how many rows the view shows whole.
    virtual int GetTopRow(int id) const = 0;
    virtual int GetVisibleRowCount(int id) const = 0;
    // Scrolls so that `row` is the first row in view, as far as the rows below it allow.
    virtual void ScrollRowToTop(int id, int row) = 0;

    // Combo boxes.
    virtual void ClearItems(int id) = 0;
    virtual int AddItem(int id, std::string_view text) = 0;
    virtual int GetItemCount(int id) const = 0;
    virtual std::string GetItemText(int id, int item) const = 0;
    virtual void SetSelection(int id, int item) = 0;  // -1 clears it
    virtual int GetSelection(int id) const = 0;
    // Bold combo boxes take the calls above and these. An item's flag stays with its index
    // (clearing the items leaves the flags); it only changes how the item is drawn.
    virtual void SetItemBold(int id, int item, bool bold) = 0;
    virtual bool IsItemBold(int id, int item) const = 0;


    // Radio buttons take IsChecked, and SetCheck to check one, which clears the rest of its
    // group (a radio button is not cleared on its own). dialog/RadioGroup.h reads and sets a
    // group as the index of its checked button.

    // Tab controls (ControlKind::Tab) of property sheets: one page at a time. A page is a
    // template of its own with its own behaviour, which acts on its own view. Pages are added
    // before the window shows; a page's window is made, and its behaviour initialised, the
    // first time it becomes the active page. The user's click on a tab changes nothing by
    // itself: it calls the behaviour's OnPageSelecting, which decides (CPropertySheet).
    virtual void AddPage(int id, const DialogTemplate& page, CDialogBehaviour& behaviour) = 0;
    // Shows the page, making its window first if it has none; raises no event.
    virtual void SetActivePage(int id, int page) = 0;
    // Shows the page with only the controls that are quick to make (all but web views), its
    // behaviour not yet initialised; SetActivePage then makes the rest. Raises no event.
    virtual void ShowPageQuickly(int id, int page) = 0;
    virtual int GetActivePage(int id) const = 0;  // -1 before the first SetActivePage
    virtual int GetPageCount(int id) const = 0;

    // Trees. As a parent, kNoTreeItem stands for the top level.
    // Appends an item under parent with its picture and its picture while selected.
    virtual TreeItem InsertTreeItem(int id, TreeItem parent, std::string_view text, TreeIcon icon,
                                    TreeIcon selectedIcon) = 0;
    // Deletes the item's children; with kNoTreeItem, every item.
    virtual void DeleteTreeChildren(int id, TreeItem item) = 0;
    virtual std::string GetTreeItemText(int id, TreeItem item) const = 0;
    virtual TreeItem GetTreeParent(int id, TreeItem item) const = 0;  // kNoTreeItem at the top
    virtual TreeItem GetFirstTreeChild(int id, TreeItem item) const = 0;
    virtual TreeItem GetNextTreeSibling(int id, TreeItem item) const = 0;
    // Expanding an item without children does nothing.
    virtual void ExpandTreeItem(int id, TreeItem item, bool expand) = 0;
    virtual bool IsTreeItemExpanded(int id, TreeItem item) const = 0;
    // Selects the item and brings it into view; kNoTreeItem clears the selection.
    virtual void SelectTreeItem(int id, TreeItem item) = 0;
    virtual TreeItem GetTreeSelection(int id) const = 0;
    // Nested: every false needs a true.
    virtual void SetTreeRedraw(int id, bool redraw) = 0;

    // Progress bars (qor::CProgressBarState says what they show).
    virtual void SetProgressRange(int id, int lower, int upper) = 0;
    virtual void SetProgressPos(int id, int pos) = 0;
    virtual void SetProgressStep(int id, int step) = 0;
    virtual void StepProgress(int id) = 0;
    virtual void SetProgressShowText(int id, bool show) = 0;

    // A pop-up menu at the mouse pointer, shown until the user picks a command or dismisses
    // it: the command's id, or 0.
    virtual int TrackPopupMenu(std::span<const MenuCommand> commands) = 0;

    // Sizes a list view's column to the widest of `texts` and its header. For tables too long
    // to measure row by row: the caller passes the few texts that can be the widest.
    virtual void FitColumnToTexts(int id, int column, std::span<const std::string> texts) = 0;
    // Web views (ControlKind::WebView). The view serves the pages of `source` under a scheme of
    // its own and lets the browser go nowhere else; their scripts post text messages back
    // (CDialogBehaviour::OnWebNotify), and only messages of those pages are heard; the end of
    // the browser's process behind the control is reported too (WebEvent::Ended). Enter,
    // Escape and F5 stay in the browser, which shows no context menu and opens no dropped file.
    using WebSource = std::function<std::optional<WebResource>(std::string_view path)>;
    virtual void SetWebSource(int id, WebSource source) = 0;
    // A page given as markup, such as a "loading" note; reports no load.
    virtual void ShowWebHtml(int id, std::string_view html) = 0;
    // Navigates to `path` of the source; WebEvent::Loaded or Failed follows.
    virtual void LoadWebPage(int id, std::string_view path) = 0;
    // Runs the script in the page shown and returns its result as text; empty when it failed.
    virtual std::optional<std::string> RunWebScript(int id, std::string_view script) = 0;
    // Prints the page shown, asking the user first with the print dialog.
    virtual void PrintWebPage(int id) = 0;
    // Nested: every false needs a true.
    virtual void SetWebRedraw(int id, bool redraw) = 0;
    // The height of the control's client area in pixels.
    virtual int GetWebHeight(int id) const = 0;
    // Ends the browser's process behind the control, for a page that no longer answers: the
    // page is gone, and the next one given starts a new process. WebEvent::Ended follows.
    virtual void EndWebProcess(int id) = 0;

    // Date and time pickers. A value that is no real date (or time of day) leaves the picker
    // as it was; a date picker starts at today's date, a time picker at midnight. A time picker
    // whose text the user typed is no time of day ("000000") gives back nothing.
    virtual void SetPickerTime(int id, const PickerTime& value) = 0;
    virtual std::optional<PickerTime> GetPickerTime(int id) const = 0;

    // Grids. Rows count from 0 below the header row; a grid has no header column. Cells are
    // text cells until SetGridCell makes them something else.
    virtual void SetGridColumns(int id, std::span<const ListColumn> columns) = 0;
    virtual void SetGridRowCount(int id, int rows) = 0;
    virtual int GetGridRowCount(int id) const = 0;
    virtual void SetGridCell(int id, int row, int column, const GridCell& cell) = 0;
    // The text, the label of a check box, or the chosen item of a drop-down list.
    virtual void SetGridCellText(int id, int row, int column, std::string_view text) = 0;
    virtual std::string GetGridCellText(int id, int row, int column) const = 0;
    virtual void SetGridCellCheck(int id, int row, int column, bool checked) = 0;
    virtual bool IsGridCellChecked(int id, int row, int column) const = 0;
    // A read-only cell takes no edit (a check box cell does not toggle); how it is drawn is
    // its background's business.
    virtual void SetGridCellReadOnly(int id, int row, int column, bool readOnly) = 0;
    virtual bool IsGridCellReadOnly(int id, int row, int column) const = 0;
    virtual void SetGridCellBackground(int id, int row, int column, GridBackground background) = 0;
    // Ends the edit in progress, if any, keeping what the user typed or picked.
    virtual void EndGridEdit(int id) = 0;
    // Selects the row alone, puts the grid's focus cell at `column` of it and brings that cell
    // into view.
    virtual void SelectGridCell(int id, int row, int column) = 0;

    // The attached behaviour is going before its window: nothing may reach it any more.
    virtual void ForgetBehaviour() = 0;
};

}  // namespace qor
