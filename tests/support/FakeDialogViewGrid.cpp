// The test view's date and time pickers and grids.

#include "tests/support/FakeDialogView.h"

#include "dialog/TimeOfDayText.h"

#include <gtest/gtest.h>

#include <ctime>

namespace qortest {

using qor::ControlKind;

namespace {

// Century years count only when 400 divides them, so 1900 has no 29 February and 2000 has one.
bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The range test has to come first, because the month is used as an index into kDays. For 29
// February the limit is 28 + 1 in 2024 and 28 + 0 in 2023, so the first date passes and the second
// is refused.
bool IsRealDate(const qor::PickerTime& t)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    return t.day <= kDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0);
}

// Looks at the time half alone and leaves the date fields unchecked. The upper ends are exclusive:
// 23:59:59 passes, while 24:00:00 and a leap second's 60 are refused.
bool IsRealTimeOfDay(const qor::PickerTime& t)
{
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

// A picker keeps only its own part of a value.
qor::PickerTime PartOf(ControlKind kind, const qor::PickerTime& value)
{
    // The half that a picker does not show is zeroed, so a caller's stray hours cannot come back
    // out of a date picker.
    if (kind == ControlKind::DatePicker) return {value.year, value.month, value.day, 0, 0, 0};
    return {0, 0, 0, value.hour, value.minute, value.second};
}

// Checks the same half that PartOf keeps. Anything but a date picker is judged as a time, so
// callers rule out other control kinds first.
bool Takes(ControlKind kind, const qor::PickerTime& value)
{
    return kind == ControlKind::DatePicker ? IsRealDate(value) : IsRealTimeOfDay(value);
}

qor::PickerTime Today()
{
    // Uses the local time zone, not UTC. tm counts years from 1900 and months from 0, so March
    // 2024 arrives as 124 and 2 and leaves as 2024 and 3.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
}

}  // namespace

// ---- pickers -------------------------------------------------------------------------------

void FakeDialogView::SetPickerTime(int id, const qor::PickerTime& value)
{
    Control& c = At(id, "SetPickerTime");
    if (c.source == nullptr) return;
    const ControlKind kind = c.source->kind;
    if (kind != ControlKind::DatePicker && kind != ControlKind::TimePicker) {
        ADD_FAILURE() << "SetPickerTime: control " << id << " is no picker";
        return;
    }
    // An impossible value from the behaviour is dropped without a test failure, and the old value
    // and the unreadable flag both stay. PickTime is stricter and fails the test for the same
    // value.
    if (!Takes(kind, value)) return;
    c.pickerTime = PartOf(kind, value);
    c.pickerUnreadable = false;
}

std::optional<qor::PickerTime> FakeDialogView::GetPickerTime(int id) const
{
    const Control& c = At(id, "GetPickerTime");
    if (c.source == nullptr) return qor::PickerTime{};
    // Must be tested before the stored time is used: after unreadable typing, pickerTime still
    // holds the earlier value.
    if (c.pickerUnreadable) return std::nullopt;
    // A date picker that was never set shows today, as the real one does.
    if (c.source->kind == ControlKind::DatePicker && c.pickerTime == qor::PickerTime{}) return Today();
    return c.pickerTime;
}

// Plays the user's choice from the picker. It changes the value and the focus but sends the
// behaviour no event, so a test sees the effect when the behaviour next reads the control.
void FakeDialogView::PickTime(int id, const qor::PickerTime& value)
{
    Control& c = UserTarget(id, "PickTime");
    if (c.source == nullptr) return;
    const ControlKind kind = c.source->kind;
    if (kind != ControlKind::DatePicker && kind != ControlKind::TimePicker) {
        ADD_FAILURE() << "PickTime: control " << id << " is no picker";
        return;
    }
    if (!Takes(kind, value)) {
        ADD_FAILURE() << "PickTime: a picker offers no such value";
        return;
    }
    c.pickerTime = PartOf(kind, value);
    c.pickerUnreadable = false;
    m_focus = id;
}

void FakeDialogView::TypeTime(int id, std::string_view text)
{
    Control& c = UserTarget(id, "TypeTime");
    if (c.source == nullptr) return;
    if (c.source->kind != ControlKind::TimePicker) {
        ADD_FAILURE() << "TypeTime: control " << id << " is no time picker";
        return;
    }
    // Text that does not parse is a legitimate thing for a user to type, so it is no test failure.
    // The old time stays stored but hidden behind the flag, and GetPickerTime returns nullopt
    // until a valid time is set, picked or typed.
    const std::optional<qor::PickerTime> time = qor::ParseTimeOfDay(text);
    if (time) c.pickerTime = *time;
    c.pickerUnreadable = !time;
    m_focus = id;
}

// ---- grids: the behaviour's side ---------------------------------------------------------

FakeDialogView::GridCellState* FakeDialogView::Cell(int id, int row, int column, const char* what)
{
    Control& c = Of(id, ControlKind::Grid, what);
    if (c.source == nullptr) return nullptr;
    GridState& grid = c.grid;
    // Negative indexes are caught here, before the casts to size_t below would turn them into huge
    // ones. Only the column count is compared, which relies on each row having exactly one cell
    // per column.
    if (row < 0 || row >= static_cast<int>(grid.rows.size()) || column < 0 ||
        column >= static_cast<int>(grid.columns.size())) {
        ADD_FAILURE() << what << ": grid " << id << " has no cell " << row << "," << column << " ("
                      << grid.rows.size() << " rows, " << grid.columns.size() << " columns)";
        return nullptr;
    }
    // The pointer leads into the row vectors, so it must not be used after anything that resizes
    // rows or columns, event handlers included.
    return &grid.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Borrows the non-const lookup so that both overloads share one range check and one failure
// message. The const return type stops readers from changing the cell.
const FakeDialogView::GridCellState* FakeDialogView::Cell(int id, int row, int column, const char* what) const
{
    return const_cast<FakeDialogView*>(this)->Cell(id, row, column, what);
}

void FakeDialogView::SetGridColumns(int id, std::span<const qor::ListColumn> columns)
{
    Control& c = Of(id, ControlKind::Grid, "SetGridColumns");
    c.grid.columns.clear();
    for (const qor::ListColumn& column : columns) c.grid.columns.push_back({std::string(column.title), column.width});
    // Keeps rows as wide as the new column list, which Cell depends on. Surviving columns keep
    // their cell contents by position, and added ones get default cells.
    for (auto& row : c.grid.rows) row.resize(columns.size());
}

void FakeDialogView::SetGridRowCount(int id, int rows)
{
    Control& c = Of(id, ControlKind::Grid, "SetGridRowCount");
    if (rows < 0) {
        ADD_FAILURE() << "SetGridRowCount: " << rows << " rows";
        return;
    }
    // Going from 2 rows to 5 in a grid of 3 columns keeps the first two rows and appends three
    // rows of 3 default cells.
    c.grid.rows.resize(static_cast<std::size_t>(rows), std::vector<GridCellState>(c.grid.columns.size()));
    // An edit in progress is thrown away, without storing its text or sending an event, even if
    // its row survives.
    c.grid.edit.reset();
    // Valid rows end at rows - 1: after shrinking to 3 rows, a selection on row 2 stays and one on
    // row 3 becomes -1, meaning none.
    if (c.grid.selectedRow >= rows) c.grid.selectedRow = -1;
    if (c.grid.focus.first >= rows) c.grid.focus = {-1, -1};
}

int FakeDialogView::GetGridRowCount(int id) const
{
    return static_cast<int>(Of(id, ControlKind::Grid, "GetGridRowCount").grid.rows.size());
}

void FakeDialogView::SetGridCell(int id, int row, int column, const qor::GridCell& cell)
{
    GridCellState* state = Cell(id, row, column, "SetGridCell");
    if (state == nullptr) return;
    state->kind = cell.kind;
    state->text = cell.text;
    state->choices.assign(cell.choices.begin(), cell.choices.end());
    // Redefining a cell unticks it, so a tick has to be set after this call. The read-only flag
    // and background are not touched and carry over from the cell's earlier content.
    state->checked = false;
}

void FakeDialogView::SetGridCellText(int id, int row, int column, std::string_view text)
{
    // Works on a cell of any kind, and does not require the text of a drop-down cell to be one of
    // its choices.
    if (GridCellState* state = Cell(id, row, column, "SetGridCellText")) state->text = text;
}

std::string FakeDialogView::GetGridCellText(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "GetGridCellText");
    return state != nullptr ? state->text : std::string();
}

void FakeDialogView::SetGridCellCheck(int id, int row, int column, bool checked)
{
    GridCellState* state = Cell(id, row, column, "SetGridCellCheck");
    if (state == nullptr) return;
    // The cell must already have been made a check box through SetGridCell, since default cells
    // and text cells are not converted here.
    if (state->kind != qor::GridCellKind::Check) {
        ADD_FAILURE() << "SetGridCellCheck: cell " << row << "," << column << " is no check box";
        return;
    }
    state->checked = checked;
}

bool FakeDialogView::IsGridCellChecked(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "IsGridCellChecked");
    if (state == nullptr) return false;
    // Asking a cell of another kind fails the test, but the stored flag is still returned so the
    // test can run on.
    if (state->kind != qor::GridCellKind::Check) ADD_FAILURE() << "IsGridCellChecked: cell " << row << "," << column << " is no check box";
    return state->checked;
}

void FakeDialogView::SetGridCellReadOnly(int id, int row, int column, bool readOnly)
{
    if (GridCellState* state = Cell(id, row, column, "SetGridCellReadOnly")) state->readOnly = readOnly;
}

bool FakeDialogView::IsGridCellReadOnly(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "IsGridCellReadOnly");
    return state != nullptr && state->readOnly;
}

void FakeDialogView::SetGridCellBackground(int id, int row, int column, qor::GridBackground background)
{
    if (GridCellState* state = Cell(id, row, column, "SetGridCellBackground")) state->background = background;
}

// Commits the pending text to its cell. Until then GetGridCellText still returns the old text. No
// event goes out from here; UserCell sends EditEnded itself when a user action caused the commit.
void FakeDialogView::EndGridEdit(int id)
{
    Control& c = Of(id, ControlKind::Grid, "EndGridEdit");
    if (!c.grid.edit) return;
    // A copy is needed because the reset on the next line destroys the stored edit, while its
    // position and text are still to be used.
    const GridState::Edit edit = *c.grid.edit;
    c.grid.edit.reset();
    if (GridCellState* state = Cell(id, edit.row, edit.column, "EndGridEdit")) state->text = edit.text;
}

// Selects the whole row and puts the focus on the cell, without an event. A later user action on a
// cell clears the row selection again through UserCell.
void FakeDialogView::SelectGridCell(int id, int row, int column)
{
    if (Cell(id, row, column, "SelectGridCell") == nullptr) return;
    Control& c = Of(id, ControlKind::Grid, "SelectGridCell");
    c.grid.selectedRow = row;
    c.grid.focus = {row, column};
}

// ---- grids: the user's side --------------------------------------------------------------

FakeDialogView::GridCellState* FakeDialogView::UserCell(int id, int row, int column, const char* action)
{
    // Common start of the user's cell actions: find the cell, finish an edit elsewhere, then move
    // the focus. A missing cell is rejected first, so a bad action leaves a running edit alone.
    Control& c = UserTarget(id, action);
    if (c.source == nullptr) return nullptr;
    GridCellState* state = Cell(id, row, column, action);
    if (state == nullptr) return nullptr;
    // Clicking another cell ends an edit in progress, as the real grid does.
    if (c.grid.edit && (c.grid.edit->row != row || c.grid.edit->column != column)) {
        const GridState::Edit edit = *c.grid.edit;
        EndGridEdit(id);
        // Sent after the text is stored, so a handler that reads the cell gets the new text. The
        // event names the cell that was edited, not the one now clicked.
        NotifyGrid(id, {qor::GridEvent::EditEnded, edit.row, edit.column});
        // The handler may have closed the dialog, in which case the user's action goes no further.
        if (!IsOpen()) return nullptr;
        // The handler may also have resized the grid, which would leave the earlier pointer
        // dangling, so the cell is looked up again.
        state = Cell(id, row, column, action);
    }
    c.grid.focus = {row, column};
    c.grid.selectedRow = -1;
    m_focus = id;
    return state;
}

void FakeDialogView::NotifyGrid(int id, const qor::GridNotify& notify)
{
    // Without a listener the event is dropped, though the state change that led to it stands.
    if (qor::CDialogBehaviour* b = Listener("grid event")) b->OnGridNotify(id, notify);
}

void FakeDialogView::ClickGridCell(int id, int row, int column)
{
    GridCellState* state = UserCell(id, row, column, "ClickGridCell");
    if (state == nullptr) return;
    // The tick flips before the event, so the handler reads the new state. A read-only check box
    // keeps its tick but still reports the click.
    if (state->kind == qor::GridCellKind::Check && !state->readOnly) state->checked = !state->checked;
    NotifyGrid(id, {qor::GridEvent::Click, row, column});
}

void FakeDialogView::StartGridEdit(int id, int row, int column, std::string_view text)
{
    GridCellState* state = UserCell(id, row, column, "StartGridEdit");
    if (state == nullptr) return;
    if (state->kind == qor::GridCellKind::Check || state->readOnly) {
        ADD_FAILURE() << "StartGridEdit: cell " << row << "," << column << " cannot be edited";
        return;
    }
    // The text waits here until EndGridEdit or a user action on another cell commits it. Starting
    // again in the same cell replaces the waiting text without an event. Drop-down cells are
    // accepted as well as text cells.
    Of(id, ControlKind::Grid, "StartGridEdit").grid.edit = GridState::Edit{row, column, std::string(text)};
}

// Does a whole edit in one step, storing the text and then sending EditEnded. Use StartGridEdit to
// test what happens while an edit is still open.
void FakeDialogView::EditGridCell(int id, int row, int column, std::string_view text)
{
    GridCellState* state = UserCell(id, row, column, "EditGridCell");
    if (state == nullptr) return;
    if (state->kind != qor::GridCellKind::Text || state->readOnly) {
        ADD_FAILURE() << "EditGridCell: cell " << row << "," << column << " is no editable text cell";
        return;
    }
    state->text = text;
    NotifyGrid(id, {qor::GridEvent::EditEnded, row, column});
}

void FakeDialogView::PickGridChoice(int id, int row, int column, int item)
{
    GridCellState* state = UserCell(id, row, column, "PickGridChoice");
    if (state == nullptr) return;
    if (state->kind != qor::GridCellKind::Choice || state->readOnly) {
        ADD_FAILURE() << "PickGridChoice: cell " << row << "," << column << " is no editable drop-down cell";
        return;
    }
    if (item < 0 || item >= static_cast<int>(state->choices.size())) {
        ADD_FAILURE() << "PickGridChoice: no item " << item;
        return;
    }
    // The choice is kept as text, not as an index: item 1 of A, B, C leaves the cell reading B,
    // and the handler finds it there.
    state->text = state->choices[static_cast<std::size_t>(item)];
    NotifyGrid(id, {qor::GridEvent::EditEnded, row, column});
}

// ---- grids: read-back --------------------------------------------------------------------

std::vector<std::string> FakeDialogView::GridColumnTitles(int id) const
{
    std::vector<std::string> titles;
    for (const Column& c : Of(id, ControlKind::Grid, "GridColumnTitles").grid.columns) titles.push_back(c.title);
    return titles;
}

std::vector<int> FakeDialogView::GridColumnWidths(int id) const
{
    std::vector<int> widths;
    for (const Column& c : Of(id, ControlKind::Grid, "GridColumnWidths").grid.columns) widths.push_back(c.width);
    return widths;
}

qor::GridCellKind FakeDialogView::GridCellKindAt(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "GridCellKindAt");
    // The fallback for a missing cell equals a real answer, but Cell has by then failed the test
    // if the position was out of range.
    return state != nullptr ? state->kind : qor::GridCellKind::Text;
}

std::vector<std::string> FakeDialogView::GridCellChoices(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "GridCellChoices");
    return state != nullptr ? state->choices : std::vector<std::string>{};
}

qor::GridBackground FakeDialogView::GridCellBackground(int id, int row, int column) const
{
    const GridCellState* state = Cell(id, row, column, "GridCellBackground");
    return state != nullptr ? state->background : qor::GridBackground::Window;
}

int FakeDialogView::GridSelectedRow(int id) const
{
    return Of(id, ControlKind::Grid, "GridSelectedRow").grid.selectedRow;
}

// Row comes first, then column. The pair is -1, -1 after the focused row has been removed.
std::pair<int, int> FakeDialogView::GridFocusCell(int id) const
{
    return Of(id, ControlKind::Grid, "GridFocusCell").grid.focus;
}

}  // namespace qortest
