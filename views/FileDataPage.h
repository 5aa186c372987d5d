#pragma once
// The viewer's table: the cached records that the filter lets through, one row each, with the
// record index, its time and one column per tag. The list is virtual: the page keeps only the
// record index of each row and makes a row's texts when the list draws it. Columns are sized
// from the few texts that can be the widest, noted while loading. Every column click sorts
// the table and reverses the one direction flag; Export saves the table as shown, with the
// file name and the filter settings, as a CSV file.

#include "views/ViewerPage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CReplacingFile;

namespace qor {
class IPromptService;
}

class CFileDataPage final : public CViewerPage {
public:
    // The refresh the page posts itself on every activation.
    static constexpr int kViewRefresh = 0x8010;

    // Both outlive the page.
    CFileDataPage(CViewerSession* pSession, qor::IPromptService& prompts);

    void OnInitDialog() override;
    void OnSetActive() override;
    void OnDeferred(int code) override;
    void OnListNotify(int id, const qor::ListNotify& notify) override;
    SHEET_BUTTONS GetSheetButtons() const override;
    void OnSheetCommand(int id) override;
    // The page shows: the new rows join the table at once.
    void OnRecordsAppended(bool bActive) override;

    // Rebuilds the table from the session's shown records, in cache order. False when the user
    // stopped it: the table then holds the rows loaded until then.
    bool LoadRecords();
    // Adds the rows of the records the session shows beyond those of the table, after a
    // follower added records at the cache's end: in place when a sort is in force, else at the
    // end. A table scrolled to its end stays at its end; otherwise the rows in view and the
    // selection stay with their records.
    void AppendRows();
    // A click on the header of `column`.
    void OnColumnClick(int column);
    // Asks for a file and writes the table into it.
    void ExportToCsv();
    // Writes the export file; on false the user has been told why and `target` is untouched.
    bool WriteCsvFile(const std::filesystem::path& target);

    int GetRowCount() const { return static_cast<int>(m_order.size()); }
    // A cell of the table as shown, made on demand.
    std::string CellText(int row, int column) const;

    // Toggled by every column click. Set, all-digit columns sort ascending and text columns
    // descending; clear, both the other way.
    bool m_bNumbersAscending = false;
    int m_nSortColumn = 0;
    // A column click ordered the rows; a rebuild shows them in cache order again.
    bool m_bSorted = false;

private:
    // What a sort compares of one row, worked out once and not at every comparison: its text
    // in the sort column, whether it is all digits, and then the count of its digits after the
    // leading zeros and, when they fit, their value (so that most comparisons touch no text).
    struct SortKey {
        std::string_view text;
        std::uint64_t value = 0;
        std::size_t length = 0;
        bool digits = false;
    };

    std::uint32_t RecordIndexOfRow(int row) const { return m_rows[static_cast<std::size_t>(m_order[static_cast<std::size_t>(row)])]; }
    std::string_view FieldOfRow(int row, int column) const;
    std::string_view FieldOfRecord(std::uint32_t index, std::size_t column) const;
    std::string TimeText(std::uint32_t index) const;
    static SortKey MakeSortKey(std::string_view text);
    static int CompareNumbers(const SortKey& a, const SortKey& b);
    int CompareRows(const SortKey& a, const SortKey& b) const;
    void ShowRows();
    void FitColumns(const std::vector<std::vector<std::string>>& candidates);
    // Whether row number a sorts before row number b under the sort in force.
    bool SortsBefore(int a, int b) const;
    // What row number `row` (a place in m_rows) compares by in the sort column.
    SortKey SortKeyOfRow(int row) const;
    std::string ExportHeadLines();
    // The export's lines after the head; false from the first failed write on.
    bool WriteCsvRows(CReplacingFile& file);

    qor::IPromptService& m_prompts;
    std::vector<std::string> m_headers;  // the column headers as shown
    // The record index of every row, in the order the rows were loaded: a row's number is its
    // place here.
    std::vector<std::uint32_t> m_rows;
    // The row numbers in the order shown.
    std::vector<int> m_order;
    // The texts each column was last sized by.
    std::vector<std::vector<std::string>> m_widest;
};
