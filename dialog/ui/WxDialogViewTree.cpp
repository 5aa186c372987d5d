// The view's trees, progress bars and pop-up menus.

#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"
#include "dialog/ui/WxTree.h"

#include <wx/menu.h>

namespace qor::ui {

namespace {

// The hidden root holds the top level; the tree falls back to selecting it when its
// selection goes, which is no selection to us.
TreeItem HandleOf(const wxTreeCtrl* tree, const wxTreeItemId& item)
{
    // An invalid id and the hidden root both become kNoTreeItem, so callers have a single value to
    // test for.
    return item.IsOk() && item != tree->GetRootItem() ? ToHandle(item) : kNoTreeItem;
}

}  // namespace

// The five tree events share one lambda, which keeps the listener check and the mapping of the
// root in one place. Each handler holds its own copy of it, because the local one is gone once
// this method returns.
void CWxDialogView::BindTree(int id, wxTreeCtrl* tree)
{
    const auto forward = [this, id, tree](TreeEvent event, const wxTreeItemId& item) {
        if (CDialogBehaviour* b = Listener()) b->OnTreeNotify(id, {event, HandleOf(tree, item)});
    };
    On(*tree, wxEVT_TREE_SEL_CHANGED, [forward](wxTreeEvent& event) { forward(TreeEvent::SelChanged, event.GetItem()); });
    On(*tree, wxEVT_TREE_ITEM_EXPANDED, [forward](wxTreeEvent& event) { forward(TreeEvent::Expanded, event.GetItem()); });
    On(*tree, wxEVT_TREE_ITEM_COLLAPSED, [forward](wxTreeEvent& event) { forward(TreeEvent::Collapsed, event.GetItem()); });
    On(*tree, wxEVT_TREE_ITEM_RIGHT_CLICK, [forward](wxTreeEvent& event) { forward(TreeEvent::RightClick, event.GetItem()); });
    On(*tree, wxEVT_TREE_ITEM_ACTIVATED, [forward](wxTreeEvent& event) {
        // Left unhandled, the tree goes on to expand or collapse the item itself.
        event.Skip();
        forward(TreeEvent::DoubleClick, event.GetItem());
    });
}

TreeItem CWxDialogView::InsertTreeItem(int id, TreeItem parent, std::string_view text, TreeIcon icon,
                                       TreeIcon selectedIcon)
{
    Quiet quiet(*this);
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr) return kNoTreeItem;
    // No parent means the top level, which hangs under the hidden root, so the root must exist
    // before the first insert. AppendItem adds after the last sibling, so items appear in the
    // order they were inserted.
    const wxTreeItemId under = parent == kNoTreeItem ? tree->GetRootItem() : FromHandle(parent);
    return ToHandle(tree->AppendItem(under, ToWx(text), TreeImageIndex(icon), TreeImageIndex(selectedIcon)));
}

void CWxDialogView::DeleteTreeChildren(int id, TreeItem item)
{
    Quiet quiet(*this);
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr) return;
    // With kNoTreeItem this empties the whole tree but leaves the hidden root, so new top-level
    // items can be inserted right away.
    tree->DeleteChildren(item == kNoTreeItem ? tree->GetRootItem() : FromHandle(item));
}

std::string CWxDialogView::GetTreeItemText(int id, TreeItem item) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    return tree != nullptr && item != kNoTreeItem ? FromWx(tree->GetItemText(FromHandle(item))) : std::string();
}

TreeItem CWxDialogView::GetTreeParent(int id, TreeItem item) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr || item == kNoTreeItem) return kNoTreeItem;
    // The parent of a top-level item is the hidden root, which HandleOf turns into kNoTreeItem; a
    // walk up the tree ends there.
    return HandleOf(tree, tree->GetItemParent(FromHandle(item)));
}

TreeItem CWxDialogView::GetFirstTreeChild(int id, TreeItem item) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr) return kNoTreeItem;
    wxTreeItemIdValue cookie;
    // The cookie serves only wxTreeCtrl's own child iteration and is dropped here; callers go on
    // with GetNextTreeSibling instead.
    return ToHandle(tree->GetFirstChild(item == kNoTreeItem ? tree->GetRootItem() : FromHandle(item), cookie));
}

TreeItem CWxDialogView::GetNextTreeSibling(int id, TreeItem item) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    return tree != nullptr && item != kNoTreeItem ? ToHandle(tree->GetNextSibling(FromHandle(item))) : kNoTreeItem;
}

void CWxDialogView::ExpandTreeItem(int id, TreeItem item, bool expand)
{
    Quiet quiet(*this);
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr || item == kNoTreeItem) return;
    const wxTreeItemId it = FromHandle(item);
    // Collapsing is passed on as it is, but a request to expand an item without children is
    // ignored.
    if (!expand)
        tree->Collapse(it);
    else if (tree->ItemHasChildren(it))
        tree->Expand(it);
}

bool CWxDialogView::IsTreeItemExpanded(int id, TreeItem item) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    return tree != nullptr && item != kNoTreeItem && tree->IsExpanded(FromHandle(item));
}

void CWxDialogView::SelectTreeItem(int id, TreeItem item)
{
    Quiet quiet(*this);
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr) return;
    if (item == kNoTreeItem) {
        tree->Unselect();
        return;
    }
    // The selection changes at once even in a frozen tree; only the scrolling waits. One item is
    // remembered per control id, so of several selections made while frozen the last one counts,
    // and SetTreeRedraw scrolls to it.
    tree->SelectItem(FromHandle(item));
    // A frozen tree has no item positions to scroll to yet.
    if (tree->IsFrozen())
        m_showWhenThawed[id] = item;
    else
        tree->EnsureVisible(FromHandle(item));
}

TreeItem CWxDialogView::GetTreeSelection(int id) const
{
    auto* tree = Get<wxTreeCtrl>(id);
    // Going through HandleOf reports a selected root as no selection.
    return tree != nullptr ? HandleOf(tree, tree->GetSelection()) : kNoTreeItem;
}

// Freezes and thaws are counted by the window, so each call with false needs one with true.
// SelectTreeItem relies on the last of these to carry out the scrolling it put off.
void CWxDialogView::SetTreeRedraw(int id, bool redraw)
{
    auto* tree = Get<wxTreeCtrl>(id);
    if (tree == nullptr) return;
    if (!redraw) {
        tree->Freeze();
        return;
    }
    // A call with true and no freeze before it ends here, since wxWidgets asserts on a Thaw
    // without a matching Freeze.
    if (!tree->IsFrozen()) return;
    tree->Thaw();
    auto pending = m_showWhenThawed.find(id);
    // After two freezes the first thaw leaves the tree frozen, so the remembered item stays in the
    // map until the second one.
    if (tree->IsFrozen() || pending == m_showWhenThawed.end()) return;
    // Only while it is still the selection: an item deleted meanwhile is gone.
    Quiet quiet(*this);
    // The remembered handle is only compared at first; it is turned back into an item once it
    // equals the current selection, so the handle of a deleted item is not passed to the tree.
    if (ToHandle(tree->GetSelection()) == pending->second) tree->EnsureVisible(FromHandle(pending->second));
    // Erased whether or not it was scrolled to, so that a later thaw does not jump back to an old
    // choice.
    m_showWhenThawed.erase(pending);
}

// Without a CTextProgressCtrl under this id the call does nothing, and the same goes for the other
// progress methods below.
void CWxDialogView::SetProgressRange(int id, int lower, int upper)
{
    if (auto* bar = Get<CTextProgressCtrl>(id)) bar->SetRange(lower, upper);
}

void CWxDialogView::SetProgressPos(int id, int pos)
{
    if (auto* bar = Get<CTextProgressCtrl>(id)) bar->SetPos(pos);
}

void CWxDialogView::SetProgressStep(int id, int step)
{
    if (auto* bar = Get<CTextProgressCtrl>(id)) bar->SetStep(step);
}

void CWxDialogView::StepProgress(int id)
{
    if (auto* bar = Get<CTextProgressCtrl>(id)) bar->StepIt();
}

void CWxDialogView::SetProgressShowText(int id, bool show)
{
    if (auto* bar = Get<CTextProgressCtrl>(id)) bar->SetShowText(show);
}

// Returns the id of the chosen command, or 0 when the menu was dismissed, had no commands or there
// is no dialog. A command with id 0 could therefore not be told from no choice.
int CWxDialogView::TrackPopupMenu(std::span<const MenuCommand> commands)
{
    if (!m_dialog || commands.empty()) return 0;
    wxMenu menu;
    for (const MenuCommand& command : commands) menu.Append(command.id, ToWx(command.text));
    // This call waits until the menu closes and returns the choice instead of sending a menu
    // event, which is why the menu can be a local variable.
    const int chosen = m_dialog->GetPopupMenuSelectionFromUser(menu);
    return chosen == wxID_NONE ? 0 : chosen;
}

}  // namespace qor::ui
