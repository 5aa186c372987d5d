// The remote file list: the card's listing read through the filter, the rows it shows (a
// virtual list over the entries), the selection, and sorting by a column.

#include "window/QorFileListDlg.h"

#include "app/AppShell.h"
#include "card/CardFileAccess.h"
#include "dialog/PromptService.h"
#include "dialog/RowOrder.h"
#include "link/DeviceInfo.h"
#include "resources/MainWindowTemplates.h"
#include "window/RemoteText.h"

using namespace qor::main_ids;

bool CQorFileListDlg::s_bSortAscending = true;

namespace {

// These numbers serve as the view's column numbers, as the cases of CellText and as the `column`
// argument of CompareEntries. They must run from 0 without a gap, because the width loops count up
// to kColumnCount.
constexpr int kColNumber = 0;
constexpr int kColName = 1;
constexpr int kColSize = 2;
constexpr int kColDateTime = 3;
constexpr int kColumnCount = 4;

constexpr const char* kFilterEmpty = "Filter empty! Hence reading all files in the Remote SD Card.";

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose it: a difference of
// 4294967296 would become 0 and read as equal.
int Sign(std::int64_t value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

void CQorFileListDlg::SetUpFileList()
{
    qor::IDialogView& view = View();
    view.InsertColumn(kFileList, kColNumber, {"#", 25});
    view.InsertColumn(kFileList, kColName, {"Name", 100});
    view.InsertColumn(kFileList, kColSize, {"Size", 100});
    view.InsertColumn(kFileList, kColDateTime, {"Date & Time", 70});
    // Replaces the widths given above. RefillFileList does the same after every listing, when
    // there are new texts to fit.
    for (int c = 0; c < kColumnCount; ++c) view.SetColumnWidth(kFileList, c, qor::kColumnAutoSizeUseHeader);
    view.SetFindColumn(kFileList, kColName);
}

bool CQorFileListDlg::ListRemoteFiles(CCommInterface* pComm)
{
    if (pComm == nullptr) return false;
    qor::IDialogView& view = View();
    const std::string pattern = UpperAscii(view.GetText(kFilter));
    if (pattern.empty()) {
        // The listing below still gets the empty pattern; the *.* put in the box is read by the
        // next one.
        m_shell.Prompts().ShowMessage(kFilterEmpty, qor::MessageIcon::None);
        view.SetText(kFilter, "*.*");
    }
    m_dirData.RemoveAll();
    CCardFileAccess card(pComm);
    const bool listed =
        UsesFileCommands() ? card.ListFiles(m_dirData, pattern) : card.ListFilesByPacket(m_dirData, pattern);
    const std::string error = listed ? std::string() : card.GetErrorText();
    if (!error.empty()) {
        ShowError(error, pComm);
        // Drops whatever arrived before the error, so the refill shows an empty list and not part
        // of the card.
        m_dirData.RemoveAll();
    }
    // Runs after a failure too: the rows and m_entries must match m_dirData, which has changed
    // either way.
    RefillFileList();
    return error.empty();
}

// Rebuilds the three vectors together from m_dirData. Afterwards m_rowEntries holds each index
// from 0 to count - 1 once, in listing order; sorting rearranges only that vector, so entry
// indices stay valid in m_dirData, m_entries and m_rowTexts until the next refill.
void CQorFileListDlg::RefillFileList()
{
    const int count = m_dirData.GetCount();
    m_entries.clear();
    m_rowTexts.clear();
    m_rowEntries.clear();
    m_entries.reserve(static_cast<std::size_t>(count));
    m_rowTexts.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        DIR_DATA entry = m_dirData.GetAt(r);
        // The texts are taken before the entry is moved from on the next line.
        m_rowTexts.push_back({ReadableName(entry.m_strName), entry.m_strSize, FormatCardDateTime(entry.m_dateTime)});
        m_entries.push_back(std::move(entry));
        m_rowEntries.push_back(r);
    }
    qor::IDialogView& view = View();
    // The callback reads the members at the time of the call, so a sort needs no new row source,
    // only a refresh.
    view.SetRowSource(kFileList, count, [this](int row, int column) { return CellText(row, column); });
    // The rows come in the listing's order again.
    view.ShowSortIndicator(kFileList, -1, true);
    for (int c = 0; c < kColumnCount; ++c) view.SetColumnWidth(kFileList, c, qor::kColumnAutoSizeUseHeader);
}

// Goes from row to entry to text. With m_rowEntries {2, 0, 1}, row 0 shows the number 1 and the
// texts of entry 2, so the first column counts from 1 downwards whatever the sort.
std::string CQorFileListDlg::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rowEntries.size())) return {};
    const RowText& text = m_rowTexts[static_cast<std::size_t>(m_rowEntries[static_cast<std::size_t>(row)])];
    switch (column) {
    case kColNumber:
        return std::to_string(row + 1);
    case kColName:
        return text.name;
    case kColSize:
        return text.size;
    case kColDateTime:
        return text.dateTime;
    default:
        return {};
    }
}

int CQorFileListDlg::GetItemData(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rowEntries.size())) return -1;
    return m_rowEntries[static_cast<std::size_t>(row)];
}

int CQorFileListDlg::GetNextSelectedItem(int row) const
{
    if (View().GetSelectedCount(kFileList) == 0) return -1;
    return View().GetNextSelectedRow(kFileList, row);
}

// Gives entry indices in the order of the rows, so after a sort they follow the screen and not the
// listing.
std::vector<int> CQorFileListDlg::SelectedEntries() const
{
    std::vector<int> entries;
    for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
        if (const int entry = GetItemData(row); entry >= 0) entries.push_back(entry);
    return entries;
}

// Descending order comes from swapping the operands: sizes 5 and 9 give -1 ascending and 1
// descending. Names compare byte by byte in the form the card sent, so "B" comes before "a".
int CQorFileListDlg::CompareEntries(const DIR_DATA& a, const DIR_DATA& b, int column)
{
    const DIR_DATA& x = s_bSortAscending ? a : b;
    const DIR_DATA& y = s_bSortAscending ? b : a;
    switch (column) {
    case kColName:
        return Sign(x.m_strName.compare(y.m_strName));
    case kColSize:
        return Sign(LeadingNumber(x.m_strSize) - LeadingNumber(y.m_strSize));
    case kColDateTime:
        if (x.m_dateTime.IsValid() && y.m_dateTime.IsValid()) {
            if (x.m_dateTime == y.m_dateTime) return 0;
            if (x.m_dateTime > y.m_dateTime) return 1;
        }
        // Reached when x is the earlier date and also when either date is invalid, so two invalid
        // dates give -1 whichever is passed first.
        return -1;
    default:
        return 0;
    }
}

void CQorFileListDlg::OnColumnClick(int column)
{
    qor::IDialogView& view = View();
    const int rows = static_cast<int>(m_rowEntries.size());
    // Returns before the toggle, so a click on the number column or on a list of one row leaves
    // the direction as it was.
    if (column <= kColNumber || rows < 2) return;
    s_bSortAscending = !s_bSortAscending;

    // The selection and the focus stay with their entries, wherever these move.
    std::vector<bool> wasSelected(static_cast<std::size_t>(rows), false);
    // One vector is by row, the other by entry. If entry 4 is selected in row 0 and moves to row
    // 3, row 0 is cleared and row 3 selected; rows whose state stays the same are not touched.
    std::vector<bool> entrySelected(m_entries.size(), false);
    for (int row = GetNextSelectedItem(-1); row >= 0 && row < rows; row = GetNextSelectedItem(row)) {
        wasSelected[static_cast<std::size_t>(row)] = true;
        entrySelected[static_cast<std::size_t>(m_rowEntries[static_cast<std::size_t>(row)])] = true;
    }
    // Without a focused row this is -1, which matches no entry below, so no focus is set.
    const int focusedEntry = GetItemData(view.GetFocusedRow(kFileList));

    // Rows that compare equal keep their present order, so a sort by size after one by name leaves
    // files of the same size in their name order.
    SortRowOrder(m_rowEntries, [this, column](int a, int b) {
        return CompareEntries(m_entries[static_cast<std::size_t>(a)], m_entries[static_cast<std::size_t>(b)], column);
    });

    for (int row = 0; row < rows; ++row) {
        const int entry = m_rowEntries[static_cast<std::size_t>(row)];
        const bool selected = entrySelected[static_cast<std::size_t>(entry)];
        if (selected != wasSelected[static_cast<std::size_t>(row)]) view.SelectRow(kFileList, row, selected);
        if (entry == focusedEntry) view.SetFocusedRow(kFileList, row);
    }
    view.ShowSortIndicator(kFileList, column, s_bSortAscending);
    view.RefreshRows(kFileList);
}
