// The fake view's trees, progress bars and pop-up menus.

#include "tests/support/FakeDialogView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qortest {

using qor::ControlKind;
using qor::kNoTreeItem;
using qor::TreeEvent;
using qor::TreeItem;

// ---- tree state --------------------------------------------------------------------------

const FakeDialogView::TreeNode* FakeDialogView::Node(const Control& tree, TreeItem item, const char* what) const
{
    // A control without a source yields null quietly, while an unknown item below also fails the
    // test.
    if (tree.source == nullptr) return nullptr;
    auto it = tree.treeNodes.find(item);
    if (it != tree.treeNodes.end()) return &it->second;
    ADD_FAILURE() << what << ": tree item " << item << " does not exist (deleted, or never handed out)";
    return nullptr;
}

FakeDialogView::TreeNode* FakeDialogView::Node(Control& tree, TreeItem item, const char* what)
{
    // as_const is what selects the const overload; without it this function would call itself
    // without end. Casting const away is sound because the tree came in as non-const.
    return const_cast<TreeNode*>(std::as_const(*this).Node(tree, item, what));
}

const std::vector<TreeItem>* FakeDialogView::Children(const Control& tree, TreeItem parent, const char* what) const
{
    if (tree.source == nullptr) return nullptr;
    // kNoTreeItem stands for the invisible root, so inserting, deleting and searching treat
    // top-level items like any other children.
    if (parent == kNoTreeItem) return &tree.treeTop;
    const TreeNode* node = Node(tree, parent, what);
    return node != nullptr ? &node->children : nullptr;
}

std::vector<TreeItem>* FakeDialogView::Children(Control& tree, TreeItem parent, const char* what)
{
    return const_cast<std::vector<TreeItem>*>(std::as_const(*this).Children(tree, parent, what));
}

// Removes an item with everything below it, but leaves its id in the parent's child list. The
// caller must clear that list, as DeleteTreeChildren does.
void FakeDialogView::EraseTreeItem(Control& tree, TreeItem item)
{
    auto it = tree.treeNodes.find(item);
    if (it == tree.treeNodes.end()) return;
    for (TreeItem child : it->second.children) EraseTreeItem(tree, child);
    // The tree loses its selection with the selected item.
    if (tree.treeSelection == item) tree.treeSelection = kNoTreeItem;
    // Comes last because the loop above walks the child list stored in this very node.
    tree.treeNodes.erase(item);
}

// ---- tree operations ---------------------------------------------------------------------

TreeItem FakeDialogView::InsertTreeItem(int id, TreeItem parent, std::string_view text, qor::TreeIcon icon,
                                        qor::TreeIcon selectedIcon)
{
    Control& tree = Of(id, ControlKind::Tree, "InsertTreeItem");
    std::vector<TreeItem>* siblings = Children(tree, parent, "InsertTreeItem");
    if (siblings == nullptr) return kNoTreeItem;
    // One counter serves all trees of the view and only moves forward here, so the id of a deleted
    // item is not given to a new one and its later use is caught by Node.
    const TreeItem item = m_nextTreeItem++;
    siblings->push_back(item);
    // The parent is stored as well as the child list, so that the tree can be walked upwards. New
    // items start collapsed.
    tree.treeNodes[item] = TreeNode{std::string(text), icon, selectedIcon, parent, {}, false};
    return item;
}

// Passing kNoTreeItem empties the whole tree. If the selected item is among those deleted, the
// selection is cleared without a SelChanged event.
void FakeDialogView::DeleteTreeChildren(int id, TreeItem item)
{
    Control& tree = Of(id, ControlKind::Tree, "DeleteTreeChildren");
    std::vector<TreeItem>* children = Children(tree, item, "DeleteTreeChildren");
    if (children == nullptr) return;
    for (TreeItem child : *children) EraseTreeItem(tree, child);
    children->clear();
}

std::string FakeDialogView::GetTreeItemText(int id, TreeItem item) const
{
    const TreeNode* node = Node(Of(id, ControlKind::Tree, "GetTreeItemText"), item, "GetTreeItemText");
    return node != nullptr ? node->text : std::string();
}

TreeItem FakeDialogView::GetTreeParent(int id, TreeItem item) const
{
    const TreeNode* node = Node(Of(id, ControlKind::Tree, "GetTreeParent"), item, "GetTreeParent");
    return node != nullptr ? node->parent : kNoTreeItem;
}

TreeItem FakeDialogView::GetFirstTreeChild(int id, TreeItem item) const
{
    const std::vector<TreeItem>* children = Children(Of(id, ControlKind::Tree, "GetFirstTreeChild"), item, "GetFirstTreeChild");
    // Having no children is an ordinary answer and not a failure. With kNoTreeItem as the item
    // this gives the first top-level item.
    return children != nullptr && !children->empty() ? children->front() : kNoTreeItem;
}

TreeItem FakeDialogView::GetNextTreeSibling(int id, TreeItem item) const
{
    const Control& tree = Of(id, ControlKind::Tree, "GetNextTreeSibling");
    const TreeNode* node = Node(tree, item, "GetNextTreeSibling");
    if (node == nullptr) return kNoTreeItem;
    // The list can be used unchecked: an item's parent is still present, since erasing a parent
    // erases its descendants too, and insertion puts each item into its parent's list.
    const std::vector<TreeItem>* siblings = Children(tree, node->parent, "GetNextTreeSibling");
    auto it = std::find(siblings->begin(), siblings->end(), item);
    // With siblings 4, 7, 9, item 7 gives 9, and item 9 gives kNoTreeItem.
    return it + 1 < siblings->end() ? *(it + 1) : kNoTreeItem;
}

void FakeDialogView::ExpandTreeItem(int id, TreeItem item, bool expand)
{
    TreeNode* node = Node(Of(id, ControlKind::Tree, "ExpandTreeItem"), item, "ExpandTreeItem");
    // Expanding an item without children does nothing, while collapsing is accepted for any item.
    // Unlike the user's expand button, this sends no event and leaves the selection where it is,
    // even inside a collapsed branch.
    if (node != nullptr && (!expand || !node->children.empty())) node->expanded = expand;
}

bool FakeDialogView::IsTreeItemExpanded(int id, TreeItem item) const
{
    const TreeNode* node = Node(Of(id, ControlKind::Tree, "IsTreeItemExpanded"), item, "IsTreeItemExpanded");
    return node != nullptr && node->expanded;
}

void FakeDialogView::SelectTreeItem(int id, TreeItem item)
{
    Control& tree = Of(id, ControlKind::Tree, "SelectTreeItem");
    // kNoTreeItem is let through to clear the selection. Other ids must exist, or the old
    // selection stays.
    if (item != kNoTreeItem && Node(tree, item, "SelectTreeItem") == nullptr) return;
    tree.treeSelection = item;
}

TreeItem FakeDialogView::GetTreeSelection(int id) const
{
    return Of(id, ControlKind::Tree, "GetTreeSelection").treeSelection;
}

void FakeDialogView::SetTreeRedraw(int id, bool redraw)
{
    Control& tree = Of(id, ControlKind::Tree, "SetTreeRedraw");
    // Calls nest: off, off, on leaves a depth of 1, and another on brings it to 0. Turning on at
    // depth 0 fails the test and the count does not go negative.
    if (!redraw) {
        ++tree.treeRedrawOff;
    } else if (tree.treeRedrawOff == 0) {
        ADD_FAILURE() << "SetTreeRedraw: redrawing of tree " << id << " turned on more often than off";
    } else {
        --tree.treeRedrawOff;
    }
}

// ---- the user's part in trees ------------------------------------------------------------

void FakeDialogView::NotifyTree(int id, const qor::TreeNotify& notify)
{
    if (qor::CDialogBehaviour* b = Listener("tree event")) b->OnTreeNotify(id, notify);
}

void FakeDialogView::UserSelectTreeItem(int id, Control& tree, TreeItem item)
{
    // Clicking the item that is already selected sends no second SelChanged. A real change is
    // stored before the event, so the handler can read it through GetTreeSelection.
    if (tree.treeSelection == item) return;
    tree.treeSelection = item;
    NotifyTree(id, {TreeEvent::SelChanged, item});
}

void FakeDialogView::UserToggleTreeItem(int id, Control& tree, TreeItem item)
{
    TreeNode* node = Node(tree, item, "expand button");
    if (node == nullptr) return;
    if (node->children.empty()) {
        ADD_FAILURE() << "tree item \"" << node->text << "\" has no expand button";
        return;
    }
    if (node->expanded) {
        // Collapsing must not hide the selection, so it moves to the collapsing item when it lies
        // below it. With A over B over C and C selected, collapsing A climbs to B, then A, and
        // selects A. If A itself is selected, the climb starts above it and changes nothing.
        for (TreeItem up = tree.treeSelection; up != kNoTreeItem;) {
            up = tree.treeNodes.at(up).parent;
            if (up != item) continue;
            UserSelectTreeItem(id, tree, item);
            // The walk has to stop here, since the SelChanged handler may have deleted nodes that
            // it would look up next.
            break;
        }
        // The handler may have deleted the item or closed the dialog, so the old pointer is not
        // trusted. A deleted item also fails the test here.
        node = Node(tree, item, "expand button");
        if (node == nullptr || !IsOpen()) return;
    }
    node->expanded = !node->expanded;
    // The flag is already flipped, so the event names the new state and a handler that asks sees
    // the same.
    NotifyTree(id, {node->expanded ? TreeEvent::Expanded : TreeEvent::Collapsed, item});
}

void FakeDialogView::ClickTreeItem(int id, TreeItem item)
{
    Control& tree = UserTarget(id, "ClickTreeItem");
    if (tree.source == nullptr || Node(tree, item, "ClickTreeItem") == nullptr) return;
    m_focus = id;
    UserSelectTreeItem(id, tree, item);
}

void FakeDialogView::ClickExpandButton(int id, TreeItem item)
{
    Control& tree = UserTarget(id, "ClickExpandButton");
    if (tree.source == nullptr) return;
    m_focus = id;
    // The button leaves the selection alone unless a collapse would hide it. Checking the item is
    // left to UserToggleTreeItem.
    UserToggleTreeItem(id, tree, item);
}

// Events come in the order SelChanged, DoubleClick, then Expanded or Collapsed. The first is
// skipped if the item was already selected, the last if it has no children, and closing the dialog
// stops the rest.
void FakeDialogView::DoubleClickTreeItem(int id, TreeItem item)
{
    Control& tree = UserTarget(id, "DoubleClickTreeItem");
    if (tree.source == nullptr || Node(tree, item, "DoubleClickTreeItem") == nullptr) return;
    m_focus = id;
    UserSelectTreeItem(id, tree, item);
    if (!IsOpen()) return;
    NotifyTree(id, {TreeEvent::DoubleClick, item});
    // A direct find replaces Node because a double-click handler may rightly delete the item,
    // which should not fail the test.
    auto it = tree.treeNodes.find(item);
    if (IsOpen() && it != tree.treeNodes.end() && !it->second.children.empty()) UserToggleTreeItem(id, tree, item);
}

void FakeDialogView::RightClickTreeItem(int id, TreeItem item)
{
    Control& tree = UserTarget(id, "RightClickTreeItem");
    if (tree.source == nullptr || Node(tree, item, "RightClickTreeItem") == nullptr) return;
    m_focus = id;
    // Selecting comes before the RightClick event, so a handler that opens a menu finds the
    // clicked item selected.
    UserSelectTreeItem(id, tree, item);
    if (IsOpen()) NotifyTree(id, {TreeEvent::RightClick, item});
}

// ---- tree read-back ----------------------------------------------------------------------

TreeItem FakeDialogView::TreeItemAt(int id, const std::vector<std::string>& texts) const
{
    const Control& tree = Of(id, ControlKind::Tree, "TreeItemAt");
    // Starts at the invisible root and goes down one level per text. An empty path therefore
    // returns kNoTreeItem, and among siblings with equal text the first one wins.
    TreeItem item = kNoTreeItem;
    for (const std::string& text : texts) {
        const std::vector<TreeItem>* children = Children(tree, item, "TreeItemAt");
        if (children == nullptr) return kNoTreeItem;
        auto it = std::find_if(children->begin(), children->end(),
                               [&](TreeItem child) { return tree.treeNodes.at(child).text == text; });
        // A missing text is no failure, so a test can use this to assert that an item is absent.
        if (it == children->end()) return kNoTreeItem;
        item = *it;
    }
    return item;
}

std::vector<TreeItem> FakeDialogView::TreeChildren(int id, TreeItem parent) const
{
    const std::vector<TreeItem>* children = Children(Of(id, ControlKind::Tree, "TreeChildren"), parent, "TreeChildren");
    return children != nullptr ? *children : std::vector<TreeItem>();
}

std::vector<std::string> FakeDialogView::TreeChildTexts(int id, TreeItem parent) const
{
    const Control& tree = Of(id, ControlKind::Tree, "TreeChildTexts");
    std::vector<std::string> texts;
    if (const std::vector<TreeItem>* children = Children(tree, parent, "TreeChildTexts"))
        for (TreeItem child : *children) texts.push_back(tree.treeNodes.at(child).text);
    return texts;
}

qor::TreeIcon FakeDialogView::TreeItemIcon(int id, TreeItem item) const
{
    const TreeNode* node = Node(Of(id, ControlKind::Tree, "TreeItemIcon"), item, "TreeItemIcon");
    return node != nullptr ? node->icon : qor::TreeIcon::None;
}

qor::TreeIcon FakeDialogView::TreeItemSelectedIcon(int id, TreeItem item) const
{
    const TreeNode* node = Node(Of(id, ControlKind::Tree, "TreeItemSelectedIcon"), item, "TreeItemSelectedIcon");
    return node != nullptr ? node->selectedIcon : qor::TreeIcon::None;
}

int FakeDialogView::TreeRedrawOffDepth(int id) const
{
    // A test can compare this with 0 to check that each switching off was matched by a switching
    // on.
    return Of(id, ControlKind::Tree, "TreeRedrawOffDepth").treeRedrawOff;
}

// ---- progress bars -----------------------------------------------------------------------

void FakeDialogView::SetProgressRange(int id, int lower, int upper)
{
    Of(id, ControlKind::Progress, "SetProgressRange").progress.SetRange(lower, upper);
}

void FakeDialogView::SetProgressPos(int id, int pos)
{
    Of(id, ControlKind::Progress, "SetProgressPos").progress.SetPos(pos);
}

void FakeDialogView::SetProgressStep(int id, int step)
{
    Of(id, ControlKind::Progress, "SetProgressStep").progress.SetStep(step);
}

void FakeDialogView::StepProgress(int id)
{
    Of(id, ControlKind::Progress, "StepProgress").progress.StepIt();
}

void FakeDialogView::SetProgressShowText(int id, bool show)
{
    Of(id, ControlKind::Progress, "SetProgressShowText").progress.SetShowText(show);
}

// Returns a reference to the live state, not a snapshot, so later progress calls on the same bar
// show through it.
const qor::CProgressBarState& FakeDialogView::Progress(int id) const
{
    return Of(id, ControlKind::Progress, "Progress").progress;
}

// ---- pop-up menus ------------------------------------------------------------------------

int FakeDialogView::TrackPopupMenu(std::span<const qor::MenuCommand> commands)
{
    std::vector<std::string> texts;
    for (const qor::MenuCommand& command : commands) texts.emplace_back(command.text);
    // Recorded before the script is consulted, so even an unscripted menu appears in the list of
    // menus shown.
    m_menusShown.push_back(texts);
    if (m_menuChoices.empty()) {
        ADD_FAILURE() << "unscripted pop-up menu";
        return 0;
    }
    // Each menu uses up one scripted answer, oldest first, so a test must queue them in the order
    // the menus will open.
    const int chosen = m_menuChoices.front();
    m_menuChoices.pop_front();
    // 0 means that the user dismissed the menu, so it needs no matching command. Any other id that
    // the menu lacks fails the test but is still returned.
    if (chosen != 0 && std::none_of(commands.begin(), commands.end(),
                                    [chosen](const qor::MenuCommand& c) { return c.id == chosen; }))
        ADD_FAILURE() << "the pop-up menu has no command " << chosen;
    return chosen;
}

}  // namespace qortest
