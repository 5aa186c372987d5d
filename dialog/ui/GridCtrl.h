#pragma once
// The grid of the window pattern: a header row of column titles above rows of cells, each a
// text, a check box with a label, or a drop-down list. A check box cell toggles on a click on
// its box or on Space; its label is never edited.

#include "dialog/DialogView.h"

#include <wx/grid.h>

#include <vector>

namespace qor::ui {

class CGridCtrl final : public wxGrid {
public:
    CGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetRowCount(int rows);
    void SetCellKind(int row, int column, const GridCell& cell);
    GridCellKind KindAt(int row, int column) const;
    void SetChecked(int row, int column, bool checked);
    bool IsChecked(int row, int column) const;
    // A read-only check box does not toggle; a read-only text or drop-down cell opens no editor.
    void SetCellLocked(int row, int column, bool locked);
    bool IsCellLocked(int row, int column) const;
    // The user's toggle of a check box cell at a point of the grid window (device coordinates);
    // false when the point misses its box or the cell does not toggle.
    bool ToggleAt(int row, int column, const wxPoint& point);
    // The user's toggle by key of the focus cell; false when it is no check box that toggles.
    bool ToggleCursorCell();

    // The box and its margins, in pixels.
    int CheckAreaWidth() const;

    // The background of a cell the user cannot change: the menu colour, or the colour of the
    // dialog's face where the menus are as white as the cells (GTK themes).
    static wxColour LockedBackground();

private:
    struct Cell {
        GridCellKind kind = GridCellKind::Text;
        bool checked = false;
        bool locked = false;
    };
    Cell* At(int row, int column);
    const Cell* At(int row, int column) const;
    bool Toggle(int row, int column);

    std::vector<std::vector<Cell>> m_cells;
};

}  // namespace qor::ui
