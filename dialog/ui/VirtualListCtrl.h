#pragma once
// A report list that stores no rows: it shows a count of rows and asks a source for the text
// of each cell it draws, so that tens of thousands of rows cost no more than a screenful.

#include "dialog/DialogView.h"

#include <wx/listctrl.h>

#include <string>

namespace qor::ui {

class CVirtualListCtrl final : public wxListCtrl {
public:
    CVirtualListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Clears the selection and the focused row, then shows rowCount rows from `text`.
    void SetSource(int rowCount, IDialogView::RowTextSource text);
    // Sizes the column to its widest text (and its header). Measuring every row would cost a
    // text extent each; the rows are instead estimated from the widths of their characters,
    // each measured once, and the widest estimate is measured exactly.
    void FitColumn(int column, bool withHeader);
    // A cell's text straight from the source, without the control's caching of the row.
    std::string CellText(int row, int column) const;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    IDialogView::RowTextSource m_text;
};

}  // namespace qor::ui
