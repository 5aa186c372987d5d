/*
 * A grid whose cells are text, a check box with a label, or a choice from a list. wxGrid keeps the
 * texts, renderers and editors, while m_cells keeps each cell's kind, check and lock, which the
 * check box renderer reads back when it draws. SetRowCount starts both afresh, so cell kinds are
 * set after it. ToggleAt and ToggleCursorCell both go through Toggle, which refuses locked cells
 * and cells without a box.
 */
#include "dialog/ui/GridCtrl.h"

#include "dialog/ui/WxText.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace qor::ui {

namespace {

// Draws the box, checked or not, at the cell's left and the label beside it.
class CheckLabelRenderer final : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        // Calls the root renderer class, which paints only the background; the string renderer's
        // Draw would also put the text across the box.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        // The cast holds because this renderer is given out only by CGridCtrl::SetCellKind.
        const auto& owner = static_cast<const CGridCtrl&>(grid);
        const wxSize box = wxRendererNative::Get().GetCheckBoxSize(&grid);
        // Centres the box in the check area: a box 16 wide in an area of 24 leaves 4 on either
        // side.
        const int margin = (owner.CheckAreaWidth() - box.x) / 2;
        const wxRect boxRect(rect.x + margin, rect.y + (rect.height - box.y) / 2, box.x, box.y);
        int flags = 0;
        if (owner.IsChecked(row, col)) flags |= static_cast<int>(wxCONTROL_CHECKED);
        if (!grid.IsThisEnabled() || owner.IsCellLocked(row, col)) flags |= static_cast<int>(wxCONTROL_DISABLED);
        wxRendererNative::Get().DrawCheckBox(&grid, dc, boxRect, flags);
        wxRect text = rect;
        text.x += owner.CheckAreaWidth();
        text.width -= owner.CheckAreaWidth();
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), text, wxALIGN_LEFT, wxALIGN_CENTRE);
    }

    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override
    {
        const wxSize text = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
        // Adds the check area, so that a column sized to its contents does not cut off the label.
        return {text.x + static_cast<const CGridCtrl&>(grid).CheckAreaWidth(), text.y};
    }

    wxGridCellRenderer* Clone() const override { return new CheckLabelRenderer; }
};

}  // namespace

CGridCtrl::CGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxBORDER_SUNKEN)
{
    CreateGrid(0, 0);
    SetRowLabelSize(0);
    DisableDragRowSize();
}

// Grows a row's state up to the column asked for, so a column added after SetRowCount gets its
// state on first use. Rows are not grown: one outside the count gives null. Growing may move the
// row's cells, so the pointer is for immediate use.
CGridCtrl::Cell* CGridCtrl::At(int row, int column)
{
    if (row < 0 || column < 0 || row >= static_cast<int>(m_cells.size())) return nullptr;
    auto& cells = m_cells[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
    return &cells[static_cast<std::size_t>(column)];
}

const CGridCtrl::Cell* CGridCtrl::At(int row, int column) const
{
    if (row < 0 || column < 0 || row >= static_cast<int>(m_cells.size())) return nullptr;
    const auto& cells = m_cells[static_cast<std::size_t>(row)];
    // Cannot grow the row, so a cell without state gives null, which the callers read as
    // unchecked, unlocked text.
    return column < static_cast<int>(cells.size()) ? &cells[static_cast<std::size_t>(column)] : nullptr;
}

void CGridCtrl::SetRowCount(int rows)
{
    // An open editor is closed while its cell still exists.
    if (IsCellEditControlEnabled()) DisableCellEditControl();
    // Deletes all rows, not just the surplus, so that no old text, renderer or editor carries over
    // into the new ones.
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    m_cells.assign(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(GetNumberCols())));
    if (rows > 0) AppendRows(rows);
}

void CGridCtrl::SetCellKind(int row, int column, const GridCell& cell)
{
    Cell* state = At(row, column);
    if (state == nullptr) return;
    state->kind = cell.kind;
    // A cell given a new kind starts unchecked but keeps its lock, which the read-only flag at the
    // end takes into account.
    state->checked = false;
    SetCellValue(row, column, ToWx(cell.text));
    switch (cell.kind) {
    case GridCellKind::Text:
        // The grid takes ownership of the renderers and editors passed to it, so nothing here
        // deletes them.
        SetCellRenderer(row, column, new wxGridCellStringRenderer);
        SetCellEditor(row, column, new wxGridCellTextEditor);
        break;
    case GridCellKind::Check:
        SetCellRenderer(row, column, new CheckLabelRenderer);
        break;
    case GridCellKind::Choice: {
        wxArrayString choices;
        for (std::string_view choice : cell.choices) choices.Add(ToWx(choice));
        SetCellRenderer(row, column, new wxGridCellStringRenderer);
        SetCellEditor(row, column, new wxGridCellChoiceEditor(choices));
        break;
    }
    }
    // The label of a check box is never edited.
    SetReadOnly(row, column, cell.kind == GridCellKind::Check || state->locked);
}

GridCellKind CGridCtrl::KindAt(int row, int column) const
{
    const Cell* state = At(row, column);
    return state != nullptr ? state->kind : GridCellKind::Text;
}

void CGridCtrl::SetChecked(int row, int column, bool checked)
{
    Cell* state = At(row, column);
    // An unchanged state returns early and saves the repaint.
    if (state == nullptr || state->checked == checked) return;
    state->checked = checked;
    RefreshBlock(row, column, row, column);
}

bool CGridCtrl::IsChecked(int row, int column) const
{
    const Cell* state = At(row, column);
    return state != nullptr && state->checked;
}

void CGridCtrl::SetCellLocked(int row, int column, bool locked)
{
    Cell* state = At(row, column);
    if (state == nullptr) return;
    state->locked = locked;
    // Unlocking must not open the label of a check box for editing, so the kind counts here as
    // well as the lock.
    SetReadOnly(row, column, state->kind == GridCellKind::Check || locked);
    RefreshBlock(row, column, row, column);
}

bool CGridCtrl::IsCellLocked(int row, int column) const
{
    const Cell* state = At(row, column);
    return state != nullptr && state->locked;
}

// Drawing, sizing and the click test share this width, so the place that reacts to a click always
// matches the space kept left of the label.
int CGridCtrl::CheckAreaWidth() const
{
    return wxRendererNative::Get().GetCheckBoxSize(const_cast<CGridCtrl*>(this)).x + FromDIP(8);
}

wxColour CGridCtrl::LockedBackground()
{
    const wxColour menu = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    // Where the theme's menu colour is white, a locked cell would not stand out on a white grid,
    // so the button face colour is used.
    return menu != *wxWHITE ? menu : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

bool CGridCtrl::Toggle(int row, int column)
{
    Cell* state = At(row, column);
    if (state == nullptr || state->kind != GridCellKind::Check || state->locked) return false;
    state->checked = !state->checked;
    RefreshBlock(row, column, row, column);
    return true;
}

bool CGridCtrl::ToggleAt(int row, int column, const wxPoint& point)
{
    // CellToRect answers in unscrolled coordinates, so the point is converted first: with the grid
    // scrolled 100 pixels to the right, a click at x 5 is compared as 105.
    const wxPoint logical = CalcUnscrolledPosition(point);
    const wxRect cell = CellToRect(row, column);
    // Only x is tested, against the whole check area rather than the box; the caller has already
    // picked the row.
    if (logical.x < cell.x || logical.x >= cell.x + CheckAreaWidth()) return false;
    return Toggle(row, column);
}

bool CGridCtrl::ToggleCursorCell()
{
    // Without a current cell the cursor is at -1, -1, for which Toggle finds no state and returns
    // false.
    return Toggle(GetGridCursorRow(), GetGridCursorCol());
}

}  // namespace qor::ui
