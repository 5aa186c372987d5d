// The view's date and time pickers and grids.

#include "dialog/ui/GridCtrl.h"
#include "dialog/ui/TimeCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"

#include <wx/datectrl.h>

namespace qor::ui {

namespace {

// Moves values between plain dialog data and the date pickers, time controls and grids found by
// control id. The two checks here screen a value before it reaches a picker, so an impossible date
// or time leaves the control as it was. The grid methods look up a CGridCtrl and, without one, do
// nothing or give an empty answer. BindGrid works the other way: it turns clicks, the space bar
// and the end of an edit into grid events for the listener, which it asks for anew at each event.
bool IsRealDate(const PickerTime& t)
{
    // The month has to pass before the day is tested, because it is cast to the wxDateTime month,
    // which counts from 0. For 29 February 2023, month 2 becomes 1, GetNumberOfDays gives 28, and
    // the date is refused.
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(t.month - 1), t.year);
}

bool IsRealTimeOfDay(const PickerTime& t)
{
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

}  // namespace

void CWxDialogView::SetPickerTime(int id, const PickerTime& value)
{
    Quiet quiet(*this);
    // A date picker takes only the date fields and a time control only the time fields, so the
    // other half of the value is neither checked nor used.
    if (KindOf(id) == ControlKind::DatePicker) {
        auto* picker = Get<wxDatePickerCtrl>(id);
        if (picker != nullptr && IsRealDate(value))
            picker->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(value.day),
                                        static_cast<wxDateTime::Month>(value.month - 1), value.year));
        return;
    }
    auto* picker = Get<CTimeCtrl>(id);
    if (picker != nullptr && IsRealTimeOfDay(value))
        picker->SetTime(value.hour, value.minute, value.second);
}

std::optional<PickerTime> CWxDialogView::GetPickerTime(int id) const
{
    if (KindOf(id) == ControlKind::DatePicker) {
        auto* picker = Get<wxDatePickerCtrl>(id);
        if (picker == nullptr) return PickerTime{};
        const wxDateTime date = picker->GetValue();
        if (!date.IsValid()) return PickerTime{};
        // wxDateTime counts months from 0, so December comes back as 11 and leaves here as 12.
        return PickerTime{date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay(), 0, 0, 0};
    }
    auto* picker = Get<CTimeCtrl>(id);
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Only a time control that fails to give its time leads to nullopt. A missing control skips
    // the read and yields 0:00:00.
    if (picker != nullptr && !picker->GetTime(&hour, &minute, &second)) return std::nullopt;
    return PickerTime{0, 0, 0, hour, minute, second};
}

void CWxDialogView::SetGridColumns(int id, std::span<const ListColumn> columns)
{
    Quiet quiet(*this);
    auto* grid = Get<CGridCtrl>(id);
    if (grid == nullptr) return;
    const int count = static_cast<int>(columns.size());
    // At most one of these two steps runs, and both work at the right-hand end, so the columns
    // that stay keep their cells. Going from 5 columns to 3 calls DeleteCols(3, 2), which removes
    // columns 3 and 4.
    if (grid->GetNumberCols() > count) grid->DeleteCols(count, grid->GetNumberCols() - count);
    if (grid->GetNumberCols() < count) grid->AppendCols(count - grid->GetNumberCols());
    for (int column = 0; column < count; ++column) {
        const ListColumn& heading = columns[static_cast<std::size_t>(column)];
        grid->SetColLabelValue(column, ToWx(heading.title));
        grid->SetColSize(column, m_controls->ScalePixels(heading.width));
    }
}

void CWxDialogView::SetGridRowCount(int id, int rows)
{
    Quiet quiet(*this);
    if (auto* grid = Get<CGridCtrl>(id)) grid->SetRowCount(rows);
}

int CWxDialogView::GetGridRowCount(int id) const
{
    auto* grid = Get<CGridCtrl>(id);
    return grid != nullptr ? grid->GetNumberRows() : 0;
}

void CWxDialogView::SetGridCell(int id, int row, int column, const GridCell& cell)
{
    Quiet quiet(*this);
    if (auto* grid = Get<CGridCtrl>(id)) grid->SetCellKind(row, column, cell);
}

void CWxDialogView::SetGridCellText(int id, int row, int column, std::string_view text)
{
    Quiet quiet(*this);
    if (auto* grid = Get<CGridCtrl>(id)) grid->SetCellValue(row, column, ToWx(text));
}

std::string CWxDialogView::GetGridCellText(int id, int row, int column) const
{
    auto* grid = Get<CGridCtrl>(id);
    return grid != nullptr ? FromWx(grid->GetCellValue(row, column)) : std::string();
}

void CWxDialogView::SetGridCellCheck(int id, int row, int column, bool checked)
{
    if (auto* grid = Get<CGridCtrl>(id)) grid->SetChecked(row, column, checked);
}

bool CWxDialogView::IsGridCellChecked(int id, int row, int column) const
{
    auto* grid = Get<CGridCtrl>(id);
    return grid != nullptr && grid->IsChecked(row, column);
}

void CWxDialogView::SetGridCellReadOnly(int id, int row, int column, bool readOnly)
{
    if (auto* grid = Get<CGridCtrl>(id)) grid->SetCellLocked(row, column, readOnly);
}

bool CWxDialogView::IsGridCellReadOnly(int id, int row, int column) const
{
    auto* grid = Get<CGridCtrl>(id);
    return grid != nullptr && grid->IsCellLocked(row, column);
}

void CWxDialogView::SetGridCellBackground(int id, int row, int column, GridBackground background)
{
    auto* grid = Get<CGridCtrl>(id);
    if (grid == nullptr) return;
    const wxColour colour = background == GridBackground::Menu ? CGridCtrl::LockedBackground() : *wxWHITE;
    // Setting the same colour again would only cost a repaint, so it stops here.
    if (grid->GetCellBackgroundColour(row, column) == colour) return;
    grid->SetCellBackgroundColour(row, column, colour);
    // Setting the colour only stores it as a cell attribute; the cell must be repainted for it to
    // show.
    grid->RefreshBlock(row, column, row, column);
}

void CWxDialogView::EndGridEdit(int id)
{
    Quiet quiet(*this);
    auto* grid = Get<CGridCtrl>(id);
    // Closing the editor also stores what was typed in the cell, so a caller can read the cell
    // text afterwards.
    if (grid != nullptr && grid->IsCellEditControlEnabled()) grid->DisableCellEditControl();
}

void CWxDialogView::SelectGridCell(int id, int row, int column)
{
    Quiet quiet(*this);
    auto* grid = Get<CGridCtrl>(id);
    if (grid == nullptr) return;
    grid->SetGridCursor(row, column);
    // Without its second argument SelectRow replaces the earlier selection, so this row ends up as
    // the only one selected.
    grid->SelectRow(row);
    grid->MakeCellVisible(row, column);
}

void CWxDialogView::BindGrid(int id, CGridCtrl* grid)
{
    if (grid == nullptr) return;
    // The check box toggles first, then the click is reported; the grid then moves its focus
    // cell there (and may open the cell's editor, which the handler may just have allowed).
    On(*grid, wxEVT_GRID_CELL_LEFT_CLICK, [this, id, grid](wxGridEvent& event) {
        // Skipped before the early return, so the grid handles the click even when there is no
        // listener.
        event.Skip();
        CDialogBehaviour* b = Listener();
        if (b == nullptr) return;
        const int row = event.GetRow();
        const int column = event.GetCol();
        // Click is reported for every cell, whether or not it holds a check box; for one that
        // does, the handler already sees the new state.
        if (grid->KindAt(row, column) == GridCellKind::Check) grid->ToggleAt(row, column, event.GetPosition());
        b->OnGridNotify(id, {GridEvent::Click, row, column});
    });
    On(*grid, wxEVT_KEY_DOWN, [this, id, grid](wxKeyEvent& event) {
        CDialogBehaviour* b = Listener();
        // The order matters: ToggleCursorCell changes the cell, so it comes last and runs only for
        // a space with a listener present and no editor open. A space typed into an open editor,
        // or on a cell that does not toggle, goes on to the grid.
        if (b == nullptr || event.GetKeyCode() != WXK_SPACE || grid->IsCellEditControlEnabled() ||
            !grid->ToggleCursorCell()) {
            event.Skip();
            return;
        }
        // The toggle is reported as a Click on the cursor cell, so a handler needs no separate
        // case for the keyboard. The key is not skipped here, which keeps the grid from acting on
        // it as well.
        b->OnGridNotify(id, {GridEvent::Click, grid->GetGridCursorRow(), grid->GetGridCursorCol()});
    });
    // The grid stores the edited value after it reports the editor hidden.
    On(*grid, wxEVT_GRID_EDITOR_HIDDEN, [this, id](wxGridEvent& event) {
        event.Skip();
        if (Listener() == nullptr) return;
        const int row = event.GetRow();
        const int column = event.GetCol();
        // Row and column are copied because the event no longer exists when the delayed call runs.
        // The listener is asked for again there, as it may have gone in the meantime.
        Later([this, id, row, column] {
            if (CDialogBehaviour* b = Listener()) b->OnGridNotify(id, {GridEvent::EditEnded, row, column});
        });
    });
}

}  // namespace qor::ui
