#pragma once
// The view of one template dialog over its real controls: carries out the behaviour's calls
// and forwards what the user does to the behaviour. Changes made through the view are not
// reported back as events.

#include "dialog/DialogBehaviour.h"
#include "dialog/TypeAhead.h"
#include "dialog/ui/TemplateDialog.h"
#include "dialog/ui/TemplatePage.h"

#include <wx/weakref.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class wxContextMenuEvent;
class wxGUIEventLoop;
class wxItemContainer;
class wxListCtrl;
class wxListEvent;
class wxTimer;
class wxTreeCtrl;

namespace qor::ui {

class CGridCtrl;

class CWxDialogView final : public IDialogView {
public:
    // Attaches the behaviour to the dialog. A modeless view destroys its window when it is
    // released; a modal one leaves that to the run.
    CWxDialogView(CTemplateDialog& dialog, CDialogBehaviour& behaviour, bool modeless);
    // The view of a page of a property sheet; the sheet's tab control owns the window.
    CWxDialogView(CTemplatePage& page, CDialogBehaviour& behaviour);
    ~CWxDialogView() override;
    CWxDialogView(const CWxDialogView&) = delete;
    CWxDialogView& operator=(const CWxDialogView&) = delete;

    // The dialog; nullptr for a page, or once the window is gone.
    CTemplateDialog* Window() const;
    // The view of a page whose window exists, or nullptr.
    CWxDialogView* PageView(int id, int page) const;
    // Shows the window and runs a nested event loop until EndDialog; every other top-level
    // window that exists now is disabled meanwhile. Windows opened later (a modeless dialog of
    // this one) stay usable, which a native modal run would not allow on every platform.
    int RunModalLoop();
    // Puts the focus where the behaviour asked for it before the window was shown.
    void ApplyInitialFocus();

    void SetTitle(std::string_view title) override;
    std::string GetTitle() const override;
    void SetAppIcon() override;
    void AddSystemMenuItem(int command, std::string_view text) override;
    void AddCtrlShortcut(char letter, int command) override;
    void AcceptDroppedFiles() override;
    void EnableWindow(bool enable) override;
    void ActivateWindow() override;
    void EndDialog(int result) override;
    int RunModal(const DialogTemplate& dialog, CDialogBehaviour& behaviour) override;
    std::unique_ptr<IDialogView> OpenModeless(const DialogTemplate& dialog, CDialogBehaviour& behaviour) override;
    void PostDeferred(int code) override;
    void PostDeferredOnceShown(int code) override;
    void StartTimer(int timerId, int milliseconds) override;
    void StopTimer(int timerId) override;
    void SetWaitCursor(bool wait) override;
    void Repaint() override;
    bool DispatchPending() override;
    void DispatchAllPending(int milliseconds) override;

    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsShown(int id) const override;
    void SetFocus(int id) override;
    int GetFocus() const override;
    bool IsPointerOver(int id) const override;

    void SetCheck(int id, bool checked) override;
    bool IsChecked(int id) const override;

    void SetAddress(int id, const IpAddress& address) override;
    IpAddress GetAddress(int id) const override;
    void ClearAddress(int id) override;

    void InsertColumn(int id, int column, const ListColumn& heading) override;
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

    void ClearItems(int id) override;
    int AddItem(int id, std::string_view text) override;
    int GetItemCount(int id) const override;
    std::string GetItemText(int id, int item) const override;
    void SetSelection(int id, int item) override;
    int GetSelection(int id) const override;
    void SetItemBold(int id, int item, bool bold) override;
    bool IsItemBold(int id, int item) const override;

    // The commands of the window's menu, in order.
    const std::vector<std::pair<int, std::string>>& SystemMenu() const { return m_systemMenu; }

    TreeItem InsertTreeItem(int id, TreeItem parent, std::string_view text, TreeIcon icon,
                            TreeIcon selectedIcon) override;
    void DeleteTreeChildren(int id, TreeItem item) override;
    std::string GetTreeItemText(int id, TreeItem item) const override;
    TreeItem GetTreeParent(int id, TreeItem item) const override;
    TreeItem GetFirstTreeChild(int id, TreeItem item) const override;
    TreeItem GetNextTreeSibling(int id, TreeItem item) const override;
    void ExpandTreeItem(int id, TreeItem item, bool expand) override;
    bool IsTreeItemExpanded(int id, TreeItem item) const override;
    void SelectTreeItem(int id, TreeItem item) override;
    TreeItem GetTreeSelection(int id) const override;
    void SetTreeRedraw(int id, bool redraw) override;

    void SetProgressRange(int id, int lower, int upper) override;
    void SetProgressPos(int id, int pos) override;
    void SetProgressStep(int id, int step) override;
    void StepProgress(int id) override;
    void SetProgressShowText(int id, bool show) override;

    int TrackPopupMenu(std::span<const MenuCommand> commands) override;

    void SetPickerTime(int id, const PickerTime& value) override;
    std::optional<PickerTime> GetPickerTime(int id) const override;
    void SetGridColumns(int id, std::span<const ListColumn> columns) override;
    void SetGridRowCount(int id, int rows) override;
    int GetGridRowCount(int id) const override;
    void SetGridCell(int id, int row, int column, const GridCell& cell) override;
    void SetGridCellText(int id, int row, int column, std::string_view text) override;
    std::string GetGridCellText(int id, int row, int column) const override;
    void SetGridCellCheck(int id, int row, int column, bool checked) override;
    bool IsGridCellChecked(int id, int row, int column) const override;
    void SetGridCellReadOnly(int id, int row, int column, bool readOnly) override;
    bool IsGridCellReadOnly(int id, int row, int column) const override;
    void SetGridCellBackground(int id, int row, int column, GridBackground background) override;
    void EndGridEdit(int id) override;
    void SelectGridCell(int id, int row, int column) override;
    void ForgetBehaviour() override;

    void AddPage(int id, const DialogTemplate& page, CDialogBehaviour& behaviour) override;
    void SetActivePage(int id, int page) override;
    void ShowPageQuickly(int id, int page) override;
    int GetActivePage(int id) const override;
    int GetPageCount(int id) const override;

    void FitColumnToTexts(int id, int column, std::span<const std::string> texts) override;
    void SetWebSource(int id, WebSource source) override;
    void ShowWebHtml(int id, std::string_view html) override;
    void LoadWebPage(int id, std::string_view path) override;
    std::optional<std::string> RunWebScript(int id, std::string_view script) override;
    void PrintWebPage(int id) override;
    void SetWebRedraw(int id, bool redraw) override;
    int GetWebHeight(int id) const override;
    void EndWebProcess(int id) override;

private:
    // Counts changes in progress; events raised meanwhile are ours, not the user's.
    class Quiet {
    public:
        explicit Quiet(const CWxDialogView& view) : m_view(view) { ++m_view.m_quiet; }
        ~Quiet() { --m_view.m_quiet; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        const CWxDialogView& m_view;
    };

    // The behaviour, when it may hear an event now.
    CDialogBehaviour* Listener() const;
    wxWindow* Find(int id) const;
    ControlKind KindOf(int id) const;
    template <class T>
    T* Get(int id) const;
    // The items of a combo box of either kind.
    wxItemContainer* Items(int id) const;

    // Binds a handler that does nothing once this view is gone: wx deletes a closed window
    // later, and its controls may still deliver events meanwhile.
    template <class Tag, class Handler>
    void On(wxEvtHandler& target, const Tag& type, Handler handler, int id = wxID_ANY);
    // Runs f after the current event, unless this view is gone by then.
    template <class F>
    void Later(F f);

    void DeliverOnceShown();
    void BindEvents();
    void BindList(int id, wxListCtrl* list);
    // Ctrl+A in a list where several rows may be selected: every row, reported as the user's.
    void SelectAllRows(int id, wxListCtrl* list);
    // A letter typed in a list: the row it finds becomes the one selected and focused row.
    // False for a key that is no letter to look for.
    bool FindTypedRow(int id, wxListCtrl* list, const wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // GTK takes the focus from the controls of a window while it is disabled (as a modal run
    // disables its owner, and long work its window) and gives it to none of them again: the
    // window would hear no key, F1 among them, until the user clicked a control. The control
    // with the focus is noted before, and focused again after, unless the focus is in the
    // window by then.
    void NoteFocus();
    void RestoreFocus();
    // Enter presses the default button; false when the focused control takes it itself.
    bool PressDefault(CDialogBehaviour& behaviour);
    // Ctrl+Tab and its kin on a window with a tab control: the next or previous page is asked for.
    bool TurnPage(const wxKeyEvent& event);
    bool IsDropDownOpen() const;
    void OnContextMenu(wxContextMenuEvent& event);
    void ForwardList(int id, const ListNotify& notify);
    void BindTree(int id, wxTreeCtrl* tree);
    void BindWeb(int id);
    // The address of `path` of a web view's source; empty before SetWebSource.
    std::string WebAddress(int id, std::string_view path) const;
    void BindGrid(int id, CGridCtrl* grid);

    struct PageSlot {
        wxWeakRef<CTemplatePage> window;
        CDialogBehaviour* behaviour = nullptr;
        std::unique_ptr<CWxDialogView> view;
    };
    // Shows the page's tab without an event; nullptr when there is no such page.
    PageSlot* SelectPage(int id, int page);

    // Expires first when the view goes; every handler bound through On holds a weak reference.
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    // The dialog, or the page; m_controls is its template's controls while it exists.
    wxWeakRef<wxWindow> m_dialog;
    CTemplateControls* m_controls;
    CDialogBehaviour* m_behaviour;
    bool m_modeless;
    bool m_page = false;
    mutable int m_quiet = 0;
    int m_waitCursor = 0;
    int m_initialFocus = 0;
    int m_pointerOver = 0;  // the button under the mouse pointer, or 0
    wxWeakRef<wxWindow> m_lastFocus;  // noted by NoteFocus
    wxGUIEventLoop* m_modalLoop = nullptr;
    std::optional<int> m_result;
    std::map<int, std::unique_ptr<wxTimer>> m_timers;
    // The codes waiting for the window's next frame, and the limit of that wait.
    std::vector<int> m_onceShown;
    std::unique_ptr<wxTimer> m_onceShownLimit;
    std::vector<std::pair<int, std::string>> m_systemMenu;
    std::vector<std::pair<char, int>> m_ctrlShortcuts;
    // What typing looks for in each list view: the column and the letters typed so far.
    struct ListFind {
        int column = 0;
        CTypeAhead typed;
    };
    std::map<int, ListFind> m_listFinds;
    // Trees whose selection is brought into view once they redraw again.
    std::map<int, TreeItem> m_showWhenThawed;
    // The pages of each tab control, in tab order.
    std::map<int, std::vector<PageSlot>> m_pages;
    // Each web view's source, which the browser's handler holds weakly (it may outlive the
    // view), and the scheme it is served under.
    struct WebSlot {
        std::shared_ptr<WebSource> source;
        std::string scheme;
    };
    std::map<int, WebSlot> m_web;
};

template <class T>
T* CWxDialogView::Get(int id) const
{
    auto* control = dynamic_cast<T*>(Find(id));
    wxASSERT_MSG(control != nullptr, wxString::Format("control %d is not of the kind asked for", id));
    return control;
}

template <class Tag, class Handler>
void CWxDialogView::On(wxEvtHandler& target, const Tag& type, Handler handler, int id)
{
    using Event = typename Tag::EventClass;
    target.Bind(
        type,
        [alive = std::weak_ptr<const int>(m_alive), handler = std::move(handler)](Event& event) {
            if (alive.expired()) {
                event.Skip();
                return;
            }
            handler(event);
        },
        id);
}

template <class F>
void CWxDialogView::Later(F f)
{
    if (!m_dialog) return;
    m_dialog->CallAfter([alive = std::weak_ptr<const int>(m_alive), f = std::move(f)] {
        if (!alive.expired()) f();
    });
}

// Builds the dialog, runs it modally over parent and returns the result it ended with.
int RunModalDialog(wxWindow* parent, const DialogTemplate& dialog, CDialogBehaviour& behaviour);
// Builds and shows the dialog without waiting; the window closes when the view is released.
std::unique_ptr<CWxDialogView> OpenModelessDialog(wxWindow* parent, const DialogTemplate& dialog,
                                                  CDialogBehaviour& behaviour);

}  // namespace qor::ui
