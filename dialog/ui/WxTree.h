#pragma once
// The tree control of templates: a wxTreeCtrl with a hidden root (so that it can show several
// top-level items), expand buttons, lines, and one picture per TreeIcon; and the handles the
// view hands out for its items.

#include "dialog/DialogView.h"

#include <wx/treectrl.h>

namespace qor::ui {

wxTreeCtrl* CreateTreeControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

// The picture's index in the tree's image list; -1 for none.
int TreeImageIndex(TreeIcon icon);

inline TreeItem ToHandle(const wxTreeItemId& item)
{
    return static_cast<TreeItem>(reinterpret_cast<std::intptr_t>(item.GetID()));
}

inline wxTreeItemId FromHandle(TreeItem item)
{
    return wxTreeItemId(reinterpret_cast<void*>(static_cast<std::intptr_t>(item)));
}

}  // namespace qor::ui
