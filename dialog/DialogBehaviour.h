#pragma once
// Base of every dialog's behaviour: the handlers the window side calls, and the view they
// act on. A behaviour holds the dialog's state and rules and never sees a toolkit type.

#include "dialog/DialogTemplate.h"
#include "dialog/DialogView.h"

#include <filesystem>
#include <span>
#include <string>

namespace qor {

enum class ListEvent {
    ItemChanged,  // a row's selected or focused state changed
    Click,        // row is -1 for a click below the rows
    DoubleClick,  // double click or Enter on a row
    RightClick,
    KeyDown,
    ColumnClick,
};

enum class Key { Other, Delete, Insert, F2, Space };

struct ListNotify {
    ListEvent event = ListEvent::ItemChanged;
    int row = -1;
    int column = -1;
    bool selected = false;  // ItemChanged: the row's new state
    bool focused = false;
    Key key = Key::Other;
};

enum class TreeEvent {
    SelChanged,   // the user selected another item (item: the new one)
    Expanded,     // the user expanded or collapsed the item
    Collapsed,
    DoubleClick,  // double click or Enter on the item; the tree expands or collapses it after
    RightClick,   // the item is selected first
};

struct TreeNotify {
    TreeEvent event = TreeEvent::SelChanged;
    TreeItem item = kNoTreeItem;
};

enum class WebEvent {
    Message,  // a script of our page posted text
    Loaded,   // a page of the source has loaded
    Failed,   // a page of the source could not be loaded
    Ended,    // the browser's process that showed the page has ended (a crash, out of memory)
};

struct WebNotify {
    WebEvent event = WebEvent::Message;
    std::string text;  // Message: the text; Failed and Ended: why
};

enum class GridEvent {
    Click,      // a click in a cell; a check box cell has toggled already
    EditEnded,  // the user finished editing a text or drop-down cell (changed or not)
};

struct GridNotify {
    GridEvent event = GridEvent::Click;
    int row = -1;
    int column = -1;
};

class CDialogBehaviour {
public:
    CDialogBehaviour() = default;
    virtual ~CDialogBehaviour();
    CDialogBehaviour(const CDialogBehaviour&) = delete;
    CDialogBehaviour& operator=(const CDialogBehaviour&) = delete;

    // The window side attaches its view before OnInitDialog and detaches it (nullptr) when
    // the window goes; a behaviour that goes first tells its view to forget it, so neither
    // order of destruction leaves a dangling pointer.
    void AttachView(IDialogView* view) { m_pView = view; }
    bool HasView() const { return m_pView != nullptr; }

    // Controls exist and hold their template texts; the window is not shown yet.
    virtual void OnInitDialog() {}
    // A button was pressed or a check box toggled. Enter gives the default button's id (or
    // kIdOk), Escape kIdCancel. The default ends the dialog for kIdOk and kIdCancel.
    virtual void OnCommand(int id);
    // The window's close box; the default is the Cancel command.
    virtual void OnClose() { OnCommand(kIdCancel); }
    // F1.
    virtual void OnHelp() {}
    virtual void OnTextChanged(int /*id*/) {}
    virtual void OnSelectionChanged(int /*id*/) {}  // combo box
    virtual void OnListNotify(int /*id*/, const ListNotify& /*notify*/) {}
    virtual void OnDeferred(int /*code*/) {}
    // A command the behaviour added to the window's menu (IDialogView::AddSystemMenuItem).
    virtual void OnSysCommand(int /*command*/) {}
    virtual void OnTimer(int /*timerId*/) {}
    virtual void OnTreeNotify(int /*id*/, const TreeNotify& /*notify*/) {}
    // The user clicked the tab of `page` (or chose it by key) in the tab control `id`; the
    // page shown has not changed.
    virtual void OnPageSelecting(int /*id*/, int /*page*/) {}
    virtual void OnWebNotify(int /*id*/, const WebNotify& /*notify*/) {}
    virtual void OnGridNotify(int /*id*/, const GridNotify& /*notify*/) {}
    // Files dropped on the window (IDialogView::AcceptDroppedFiles), in the order given.
    virtual void OnFilesDropped(std::span<const std::filesystem::path> /*files*/) {}

protected:
    IDialogView& View() const;

private:
    IDialogView* m_pView = nullptr;
};

}  // namespace qor
