// The view's combo boxes, plain and bold.

#include "dialog/ui/ComboBoxBold.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"

#include <wx/ctrlsub.h>

namespace qor::ui {

// Finds a combo box by its control id and passes the call on to it. All but the two bold methods
// go through Items, which sees the control as a wxItemContainer and so does not depend on its
// exact class; the bold ones need a CComboBoxBold. When the lookup gives null, changes are dropped
// and queries answer -1, 0, false or an empty string.
wxItemContainer* CWxDialogView::Items(int id) const
{
    auto* items = dynamic_cast<wxItemContainer*>(Find(id));
    // This fires for an id with no control too, since the cast of a null pointer is null.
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
    // Every negative item clears the selection, so -5 works like -1.
    if (auto* combo = Items(id)) combo->SetSelection(item < 0 ? wxNOT_FOUND : item);
}

int CWxDialogView::GetSelection(int id) const
{
    auto* combo = Items(id);
    return combo != nullptr ? combo->GetSelection() : -1;
}

void CWxDialogView::SetItemBold(int id, int item, bool bold)
{
    if (auto* combo = Get<CComboBoxBold>(id)) combo->SetItemBold(item, bold);
}

bool CWxDialogView::IsItemBold(int id, int item) const
{
    auto* combo = Get<CComboBoxBold>(id);
    return combo != nullptr && combo->IsItemBold(item);
}

}  // namespace qor::ui
