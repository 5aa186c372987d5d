// The view's list views: their events, columns, rows and selection, and virtual lists.

#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"

#include <wx/listctrl.h>

#include <algorithm>
#include <vector>

namespace qor::ui {

namespace {

Key KeyOf(int wxKey)
{
    switch (wxKey) {
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        return Key::Delete;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
        return Key::Insert;
    case WXK_F2:
        return Key::F2;
    case WXK_SPACE:
        return Key::Space;
    default:
        return Key::Other;
    }
}

int Alignment(ColumnAlign align)
{
    switch (align) {
    case ColumnAlign::Right:
        return wxLIST_FORMAT_RIGHT;
    case ColumnAlign::Center:
        return wxLIST_FORMAT_CENTRE;
    case ColumnAlign::Left:
        break;
    }
    return wxLIST_FORMAT_LEFT;
}

int FocusedRow(const wxListCtrl* list)
{
    return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

// The window of a list view that holds its rows (where the mouse clicks land).
wxWindow* RowsWindow(wxListCtrl* list)
{
#if defined(__WXMSW__)
    return list;
#else
    return list->GetTargetWindow();
#endif
}

}  // namespace

void CWxDialogView::BindList(int id, wxListCtrl* list)
{
    On(*list, wxEVT_LIST_ITEM_SELECTED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        ForwardList(id, {ListEvent::ItemChanged, row, -1, true, FocusedRow(list) == row});
    });
    On(*list, wxEVT_LIST_ITEM_DESELECTED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        ForwardList(id, {ListEvent::ItemChanged, row, -1, false, FocusedRow(list) == row});
    });
    On(*list, wxEVT_LIST_ITEM_FOCUSED, [this, id, list](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        if (row < 0) return;
        ForwardList(id, {ListEvent::ItemChanged, row, -1, list->GetItemState(row, wxLIST_STATE_SELECTED) != 0, true});
    });
    On(*list, wxEVT_LIST_ITEM_ACTIVATED, [this, id](wxListEvent& event) {
        ForwardList(id, {ListEvent::DoubleClick, static_cast<int>(event.GetIndex())});
    });
    On(*list, wxEVT_LIST_ITEM_RIGHT_CLICK, [this, id](wxListEvent& event) {
        ForwardList(id, {ListEvent::RightClick, static_cast<int>(event.GetIndex())});
    });
    On(*list, wxEVT_LIST_KEY_DOWN, [this, id](wxListEvent& event) {
        // The control goes on with the key after it is reported: a key-down handled here would
        // never become the character through which it moves, selects and pages.
        event.Skip();
        ListNotify notify{ListEvent::KeyDown, static_cast<int>(event.GetIndex())};
        notify.key = KeyOf(event.GetKeyCode());
        ForwardList(id, notify);
    });
    // The control hands its keys to us first. Ctrl+A and letters typed are ours: it knows
    // neither the one nor, in a virtual list, the column to look in.
    On(*list, wxEVT_KEY_DOWN, [this, id, list](wxKeyEvent& event) {
        if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A' && !list->HasFlag(wxLC_SINGLE_SEL))
            SelectAllRows(id, list);
        else
            event.Skip();
    });
    On(*list, wxEVT_CHAR, [this, id, list](wxKeyEvent& event) {
        if (!FindTypedRow(id, list, event)) event.Skip();
    });
    On(*list, wxEVT_LIST_COL_CLICK, [this, id](wxListEvent& event) {
        ListNotify notify{ListEvent::ColumnClick};
        notify.column = event.GetColumn();
        ForwardList(id, notify);
    });
    // A click anywhere in the rows area, reported once the control has updated its selection.
    // Positions are those of the rows window, which is what hit testing takes.
    wxWindow* rows = RowsWindow(list);
    // A virtual list selects a range of rows (shift-click, shift-arrows) without an event per
    // row: once the control has made the change, it is reported as a change of the focused row.
    const bool isVirtual = list->IsVirtual();
    const auto reportRange = [this, id, list] {
        const int row = FocusedRow(list);
        ForwardList(id, {ListEvent::ItemChanged, row, -1,
                         row >= 0 && list->GetItemState(row, wxLIST_STATE_SELECTED) != 0, row >= 0});
    };
    if (isVirtual)
        On(*rows, wxEVT_KEY_UP, [this, reportRange](wxKeyEvent& event) {
            event.Skip();
            Later(reportRange);
        });
    On(*rows, wxEVT_LEFT_UP, [this, id, list, isVirtual, reportRange](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        const int row = static_cast<int>(list->HitTest(event.GetPosition(), flags));
        Later([this, id, row, isVirtual, reportRange] {
            if (isVirtual) reportRange();
            ForwardList(id, {ListEvent::Click, row});
        });
    });
    // A double click on a row is an activation (above); below the rows it still counts.
    On(*rows, wxEVT_LEFT_DCLICK, [this, id, list](wxMouseEvent& event) {
        event.Skip();
        int flags = 0;
        if (list->HitTest(event.GetPosition(), flags) == wxNOT_FOUND)
            Later([this, id] { ForwardList(id, {ListEvent::DoubleClick, -1}); });
    });
}

void CWxDialogView::ForwardList(int id, const ListNotify& notify)
{
    if (CDialogBehaviour* b = Listener()) b->OnListNotify(id, notify);
}

void CWxDialogView::SelectAllRows(int id, wxListCtrl* list)
{
    std::vector<int> added;
    if (!list->IsVirtual())
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemState(row, wxLIST_STATE_SELECTED) == 0) added.push_back(row);
    {
        Quiet quiet(*this);
        list->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    const int focused = FocusedRow(list);
    // A virtual list reports a change of many rows as one of its focused row.
    if (list->IsVirtual()) {
        ForwardList(id, {ListEvent::ItemChanged, focused, -1, focused >= 0, focused >= 0});
        return;
    }
    for (int row : added) ForwardList(id, {ListEvent::ItemChanged, row, -1, true, row == focused});
}

bool CWxDialogView::FindTypedRow(int id, wxListCtrl* list, const wxKeyEvent& event)
{
    const wxChar typed = event.GetUnicodeKey();
    // Space keeps its own meaning (it toggles the focused row); with Ctrl or Alt a key is a
    // command, not a letter.
    if (typed == WXK_NONE || typed <= WXK_SPACE || typed == WXK_DELETE || (event.GetModifiers() & ~wxMOD_SHIFT) != 0)
        return false;
    ListFind& find = m_listFinds[id];
    const int column = find.column;
    auto* rows = dynamic_cast<CVirtualListCtrl*>(list);
    const int found = find.typed.Type(FromWx(wxString(typed)), static_cast<std::uint32_t>(event.GetTimestamp()),
                                      list->GetItemCount(), FocusedRow(list), [list, rows, column](int row) {
                                          return rows != nullptr ? rows->CellText(row, column)
                                                                 : FromWx(list->GetItemText(row, column));
                                      });
    // A letter that finds nothing changes nothing; the control would look in its first column.
    if (found < 0) return true;
    std::vector<int> dropped;
    if (!list->IsVirtual())
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            if (row != found) dropped.push_back(static_cast<int>(row));
    {
        Quiet quiet(*this);
        list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(found, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->EnsureVisible(found);
    }
    for (int row : dropped) ForwardList(id, {ListEvent::ItemChanged, row, -1, false, false});
    ForwardList(id, {ListEvent::ItemChanged, found, -1, true, true});
    return true;
}

void CWxDialogView::InsertColumn(int id, int column, const ListColumn& heading)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id))
        list->InsertColumn(column, ToWx(heading.title), Alignment(heading.align), m_controls->ScalePixels(heading.width));
}

void CWxDialogView::SetColumnWidth(int id, int column, int width)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    if (auto* rows = dynamic_cast<CVirtualListCtrl*>(list); rows != nullptr && width < 0)
        rows->FitColumn(column, width == kColumnAutoSizeUseHeader);
    else
        list->SetColumnWidth(column, m_controls->ScalePixels(width));
}

void CWxDialogView::FitColumnToTexts(int id, int column, std::span<const std::string> texts)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    int widest = 0;
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    if (list->GetColumn(column, heading)) widest = list->GetTextExtent(heading.GetText()).x;
    for (const std::string& text : texts) widest = std::max(widest, list->GetTextExtent(ToWx(text)).x);
    // The same margin as an automatic width leaves around the text.
    list->SetColumnWidth(column, widest + list->FromDIP(14));
}

int CWxDialogView::GetColumnCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetColumnCount() : 0;
}

int CWxDialogView::GetRowCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetItemCount() : 0;
}

int CWxDialogView::InsertRow(int id, int row, std::string_view text)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return -1;
    const long at = std::clamp<long>(row, 0, list->GetItemCount());
    return static_cast<int>(list->InsertItem(at, ToWx(text)));
}

void CWxDialogView::SetCell(int id, int row, int column, std::string_view text)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItem(row, column, ToWx(text));
}

std::string CWxDialogView::GetCell(int id, int row, int column) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? FromWx(list->GetItemText(row, column)) : std::string();
}

void CWxDialogView::DeleteRow(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->DeleteItem(row);
}

void CWxDialogView::DeleteAllRows(int id)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->DeleteAllItems();
}

void CWxDialogView::SetRowData(int id, int row, std::int64_t data)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemPtrData(row, static_cast<wxUIntPtr>(data));
}

std::int64_t CWxDialogView::GetRowData(int id, int row) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? static_cast<std::int64_t>(list->GetItemData(row)) : 0;
}

void CWxDialogView::SelectRow(int id, int row, bool select)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

bool CWxDialogView::IsRowSelected(int id, int row) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr && list->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

int CWxDialogView::GetSelectedCount(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return 0;
    // A virtual list keeps its count right. The generic list's count of an ordinary list
    // still includes a selected row after it was deleted, so its rows are asked instead.
    if (list->IsVirtual()) return list->GetSelectedItemCount();
    int count = 0;
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        ++count;
    return count;
}

int CWxDialogView::GetNextSelectedRow(int id, int after) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? static_cast<int>(list->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void CWxDialogView::SetFocusedRow(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id)) list->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

int CWxDialogView::GetFocusedRow(int id) const
{
    auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? FocusedRow(list) : -1;
}

void CWxDialogView::EnsureRowVisible(int id, int row)
{
    Quiet quiet(*this);
    if (auto* list = Get<wxListCtrl>(id); list != nullptr && row >= 0 && row < list->GetItemCount())
        list->EnsureVisible(row);
}

void CWxDialogView::SortRows(int id, const std::function<int(std::int64_t, std::int64_t)>& compare)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) {
            const auto& cmp = *reinterpret_cast<const std::function<int(std::int64_t, std::int64_t)>*>(data);
            return cmp(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
        },
        reinterpret_cast<wxIntPtr>(&compare));
}

void CWxDialogView::ShowSortIndicator(int id, int column, bool ascending)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr) return;
    if (column < 0)
        list->RemoveSortIndicator();
    else
        list->ShowSortIndicator(column, ascending);
}

void CWxDialogView::SetFindColumn(int id, int column)
{
    if (Get<wxListCtrl>(id) != nullptr) m_listFinds[id].column = column;
}

void CWxDialogView::SetRowSource(int id, int rowCount, RowTextSource text)
{
    Quiet quiet(*this);
    if (auto* list = Get<CVirtualListCtrl>(id)) list->SetSource(rowCount, std::move(text));
}

void CWxDialogView::RefreshRows(int id)
{
    if (auto* list = Get<CVirtualListCtrl>(id)) list->Refresh();
}

void CWxDialogView::SetRowCount(int id, int rowCount)
{
    Quiet quiet(*this);
    if (auto* list = Get<CVirtualListCtrl>(id)) {
        list->SetItemCount(std::max(rowCount, 0));
        list->Refresh();
    }
}

int CWxDialogView::GetTopRow(int id) const
{
    const auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? static_cast<int>(list->GetTopItem()) : 0;
}

int CWxDialogView::GetVisibleRowCount(int id) const
{
    const auto* list = Get<wxListCtrl>(id);
    return list != nullptr ? list->GetCountPerPage() : 0;
}

void CWxDialogView::ScrollRowToTop(int id, int row)
{
    Quiet quiet(*this);
    auto* list = Get<wxListCtrl>(id);
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return;
    // Making a row visible scrolls as little as it can: a row below the view ends up at its
    // bottom, one above at its top. So the row a page further down is shown first.
    if (row > list->GetTopItem()) {
        const long last = std::min<long>(row + std::max(list->GetCountPerPage(), 1) - 1, list->GetItemCount() - 1);
        list->EnsureVisible(last);
    }
    list->EnsureVisible(row);
}

}  // namespace qor::ui
