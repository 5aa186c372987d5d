#pragma once
// The viewer's Filters page: what the file and the cache hold, and the filter settings the
// Data View and the Graph View apply: a date condition and one condition per checked tag row of
// the grid. The settings take effect when the user leaves the page; a setting that cannot work
// keeps the user on the page with one message and changes nothing.

#include "datalog/RecordFilter.h"
#include "views/ViewerPage.h"

#include <string_view>

namespace qor {
class IPromptService;
}  // namespace qor

class CFileDataFiltersPage final : public CViewerPage {
public:
    // The grid's columns.
    static constexpr int kColTag = 0;
    static constexpr int kColShowHide = 1;
    static constexpr int kColDataType = 2;
    static constexpr int kColCondition = 3;
    static constexpr int kColLow = 4;
    static constexpr int kColHigh = 5;
    static constexpr int kColumnCount = 6;

    // Both outlive the page.
    CFileDataFiltersPage(CViewerSession* pSession, qor::IPromptService& prompts);

    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override { return ApplyFilterSettings(); }
    void OnCommand(int id) override;
    void OnSelectionChanged(int id) override;
    void OnGridNotify(int id, const qor::GridNotify& notify) override;

    void UpdateControlStates();
    // Which cells of a tag row the user may change, from its check box, type and condition.
    void UpdateRowState(int row);
    // Reads the page into new filter settings; on success stores them (marking both views for
    // rebuilding when they differ from the settings in force) and returns true.
    bool ApplyFilterSettings();

private:
    void SetCellReadOnly(int row, int column, bool readOnly);
    // Shows why and puts the focus where the user corrects it (a limit's cell of `row`); false.
    bool Refuse(const FilterRefusal& refusal, int row);

    qor::IPromptService& m_prompts;
    int m_nTagRows = 0;
};
