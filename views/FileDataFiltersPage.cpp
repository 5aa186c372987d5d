/*
 * Turns the state of the filter controls and the tag grid into a CRecordFilter and hands it to the
 * session when the page is left. Set-up fills the pickers from the filter in force and makes one
 * grid row per tag column, with its settings locked until the tag is checked. User events then
 * lead to UpdateControlStates for the whole page or UpdateRowState for one row, which decide what
 * can be edited. The read-only flags and cell texts live in the grid, so ApplyFilterSettings reads
 * them back from the view, and Refuse reports the first setting that fails its check.
 */
#include "views/FileDataFiltersPage.h"

#include "datalog/ViewerSession.h"
#include "dialog/PromptService.h"
#include "resources/FiltersTemplates.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace qor::filters_page_ids;

namespace {

// A text's position is the condition code: the selection index is stored as m_nCondition and
// compared with constants such as kConditionInRange, so the order must match them.
constexpr std::array<std::string_view, 6> kDateConditions = {"=", "!=", ">", "<", "In Range", "Out of range"};
// Same order as the date conditions, but the last text is spelled with a capital "Of". Cells are
// filled from this list and searched in it again, so the spelling has to stay the same for both.
constexpr std::array<std::string_view, 6> kTagConditions = {"=", "!=", ">", "<", "In Range", "Out Of Range"};
constexpr std::array<std::string_view, 2> kShowHide = {"Show", "Hide"};
// The position is compared with TagCondition::kDiscrete and stored as m_nType, so the order
// matters here too.
constexpr std::array<std::string_view, 2> kDataTypes = {"Numeric", "Discrete"};

constexpr std::array<qor::ListColumn, CFileDataFiltersPage::kColumnCount> kGridColumns = {{
    {"Tags", 220},
    {"Show/Hide", 70},
    {"DataType", 70},
    {"Condition", 100},
    {"Low Limit", 65},
    {"High Limit", 65},
}};

// Maps a cell's text back to its code by exact, case-sensitive comparison; a text that is not in
// the list gives -1.
template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (texts[i] == text) return static_cast<int>(i);
    return -1;
}

// Tells whether a second bound is needed. The -1 of an unknown text counts as no range, which
// leaves the upper limit locked.
bool IsRangeCondition(int condition)
{
    return condition == kConditionInRange || condition == kConditionOutOfRange;
}

qor::MessageIcon IconOf(FilterRefusal::Severity severity)
{
    switch (severity) {
    case FilterRefusal::Severity::Warning:
        return qor::MessageIcon::Warning;
    case FilterRefusal::Severity::Error:
        return qor::MessageIcon::Error;
    case FilterRefusal::Severity::Plain:
        break;
    }
    return qor::MessageIcon::None;
}

// Carries the time down to the second and drops the weekday, which FromPickers works out again
// from the date.
qor::PickerTime ToPicker(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// The date of one picker with the time of day of the other, in whole seconds.
SYSTEMTIME FromPickers(const qor::PickerTime& date, const qor::PickerTime& time)
{
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(date.year);
    t.wMonth = static_cast<std::uint16_t>(date.month);
    t.wDay = static_cast<std::uint16_t>(date.day);
    // A month outside 1 to 12 gets weekday 0 and does not reach DayOfWeek.
    t.wDayOfWeek = date.month >= 1 && date.month <= 12 ? DayOfWeek(date.year, date.month, date.day) : 0;
    t.wHour = static_cast<std::uint16_t>(time.hour);
    t.wMinute = static_cast<std::uint16_t>(time.minute);
    t.wSecond = static_cast<std::uint16_t>(time.second);
    return t;
}

}  // namespace

CFileDataFiltersPage::CFileDataFiltersPage(CViewerSession* pSession, qor::IPromptService& prompts)
    : CViewerPage(qor::FiltersPageTemplate(), pSession), m_prompts(prompts)
{
}

void CFileDataFiltersPage::OnInitDialog()
{
    qor::IDialogView& view = View();
    const CRecordFilter& filter = m_pSession->GetFilter();
    view.SetPickerTime(kFromDate, ToPicker(filter.m_dateFrom));
    view.SetPickerTime(kFromTime, ToPicker(filter.m_dateFrom));
    view.SetPickerTime(kToDate, ToPicker(filter.m_dateTo));
    view.SetPickerTime(kToTime, ToPicker(filter.m_dateTo));
    for (std::string_view text : kDateConditions) view.AddItem(kCondition, text);

    std::vector<std::string> names;
    m_pSession->Reader().GetColumnNames(names);
    // The sizes are unsigned, so the comparison comes first: a file with no more names than the
    // fixed fields gives 0 rows, where the subtraction could wrap to a huge number.
    m_nTagRows = names.size() > kFirstTagField ? static_cast<int>(names.size() - kFirstTagField) : 0;
    view.SetGridColumns(kGrid, kGridColumns);
    view.SetGridRowCount(kGrid, m_nTagRows);
    for (int row = 0; row < m_nTagRows; ++row) {
        // Grid row r stands for file column r + kFirstTagField. ApplyFilterSettings stores the
        // bare row number as the tag, so rows must stay in file order.
        view.SetGridCell(kGrid, row, kColTag, {qor::GridCellKind::Check, names[static_cast<std::size_t>(row) + kFirstTagField], {}});
        view.SetGridCell(kGrid, row, kColShowHide, {qor::GridCellKind::Choice, kShowHide[0], kShowHide});
        view.SetGridCell(kGrid, row, kColDataType, {qor::GridCellKind::Choice, kDataTypes[0], kDataTypes});
        view.SetGridCell(kGrid, row, kColCondition, {qor::GridCellKind::Choice, kTagConditions[0], kTagConditions});
        view.SetGridCell(kGrid, row, kColLow, {qor::GridCellKind::Text, "0", {}});
        view.SetGridCell(kGrid, row, kColHigh, {qor::GridCellKind::Text, "0", {}});
        // Everything right of the check box starts locked; a click that checks the tag unlocks it
        // in OnGridNotify.
        for (int column = kColShowHide; column < kColumnCount; ++column) SetCellReadOnly(row, column, true);
    }

    UpdateControlStates();
    view.SetCheck(kShow, true);
    view.SetSelection(kCondition, kConditionInRange);
}

void CFileDataFiltersPage::OnSetActive()
{
    const CViewerSession& session = *m_pSession;
    qor::IDialogView& view = View();
    view.SetText(kFilePane, session.FileSummaryText());
    view.SetText(kCachePane, session.CacheSummaryText());
    view.SetText(kRecordSet, session.GetRecordSetText());
}

void CFileDataFiltersPage::OnCommand(int id)
{
    // Show and Hide need no update, since no other control's state depends on them.
    if (id == kFilter || id == kDateRange) UpdateControlStates();
}

void CFileDataFiltersPage::OnSelectionChanged(int id)
{
    if (id == kCondition) UpdateControlStates();
}

void CFileDataFiltersPage::OnGridNotify(int id, const qor::GridNotify& notify)
{
    if (id != kGrid || notify.row < 0 || notify.row >= m_nTagRows) return;
    if (notify.event == qor::GridEvent::Click) {
        // A click first gives all setting cells of the row the state of its check box, and
        // UpdateRowState then locks again what the type and condition rule out. In the other order
        // this loop would reopen those cells.
        const bool checked = View().IsGridCellChecked(kGrid, notify.row, kColTag);
        for (int column = kColShowHide; column < kColumnCount; ++column) SetCellReadOnly(notify.row, column, !checked);
    }
    // Runs for the other grid events too, so that a changed type or condition takes effect on the
    // row without a click.
    UpdateRowState(notify.row);
}

// Sets the flag and the colour together. UpdateControlStates later reads the flag to work out the
// colour again.
void CFileDataFiltersPage::SetCellReadOnly(int row, int column, bool readOnly)
{
    View().SetGridCellReadOnly(kGrid, row, column, readOnly);
    View().SetGridCellBackground(kGrid, row, column, readOnly ? qor::GridBackground::Menu : qor::GridBackground::Window);
}

// The controls depend on each other in a chain: Filter opens the grid and the date range box, the
// date range opens the condition and the start, and a range condition opens the end. Each step
// includes the one before it, so unchecking Filter closes them all.
void CFileDataFiltersPage::UpdateControlStates()
{
    qor::IDialogView& view = View();
    const bool filter = view.IsChecked(kFilter);
    const bool dateRange = filter && view.IsChecked(kDateRange);
    const bool toDate = dateRange && IsRangeCondition(view.GetSelection(kCondition));
    view.Enable(kDateRange, filter);
    view.Enable(kGrid, filter);
    for (int row = 0; row < m_nTagRows; ++row)
        for (int column = 0; column < kColumnCount; ++column) {
            // Only the colour changes here. The read-only flags stay as they are, so checking
            // Filter again brings back each row's state; the tag cell is white whenever Filter is
            // on.
            const bool white = filter && (column == kColTag || !view.IsGridCellReadOnly(kGrid, row, column));
            view.SetGridCellBackground(kGrid, row, column, white ? qor::GridBackground::Window : qor::GridBackground::Menu);
        }
    for (int id : {kShow, kHide, kCondition, kFromDate, kFromTime}) view.Enable(id, dateRange);
    view.Enable(kToDate, toDate);
    view.Enable(kToTime, toDate);
}

void CFileDataFiltersPage::UpdateRowState(int row)
{
    qor::IDialogView& view = View();
    // Only the condition and the upper limit are locked here; the other cells of an unchecked row
    // were locked by OnInitDialog or by the click that unchecked it.
    if (!view.IsGridCellChecked(kGrid, row, kColTag)) {
        SetCellReadOnly(row, kColCondition, true);
        SetCellReadOnly(row, kColHigh, true);
        return;
    }
    // A discrete tag can only be compared for equality, so its condition is set back to "=" and
    // locked. Switching the row to Numeric later unlocks the condition, but it still reads "=", so
    // the upper limit stays locked until a range is chosen.
    if (IndexOf(kDataTypes, view.GetGridCellText(kGrid, row, kColDataType)) == TagCondition::kDiscrete) {
        view.SetGridCellText(kGrid, row, kColCondition, kTagConditions[kConditionEqual]);
        SetCellReadOnly(row, kColCondition, true);
        SetCellReadOnly(row, kColHigh, true);
        return;
    }
    SetCellReadOnly(row, kColCondition, false);
    const int condition = IndexOf(kTagConditions, view.GetGridCellText(kGrid, row, kColCondition));
    SetCellReadOnly(row, kColHigh, !IsRangeCondition(condition));
}

// Returns false on each path so that ApplyFilterSettings can return the call itself. The row is
// read for the Low and High places alone, which is why a date refusal can pass -1.
bool CFileDataFiltersPage::Refuse(const FilterRefusal& refusal, int row)
{
    qor::IDialogView& view = View();
    switch (refusal.place) {
    case FilterRefusal::Place::Low:
    case FilterRefusal::Place::High: {
        // The offending cell shows selected while the user reads why.
        const int column = refusal.place == FilterRefusal::Place::Low ? kColLow : kColHigh;
        view.SelectGridCell(kGrid, row, column);
        m_prompts.ShowMessage(refusal.text, IconOf(refusal.severity));
        view.SetFocus(kGrid);
        return false;
    }
    // The date and time places share the message below and differ only in the control that gets
    // the focus.
    case FilterRefusal::Place::FromTime:
    case FilterRefusal::Place::FromDate:
    case FilterRefusal::Place::ToTime:
    case FilterRefusal::Place::ToDate:
        break;
    }
    m_prompts.ShowMessage(refusal.text, IconOf(refusal.severity));
    view.SetFocus(refusal.place == FilterRefusal::Place::FromTime   ? kFromTime
                  : refusal.place == FilterRefusal::Place::FromDate ? kFromDate
                  : refusal.place == FilterRefusal::Place::ToTime   ? kToTime
                                                                    : kToDate);
    return false;
}

// Collects everything in a local filter and passes it on in the last step. Each refusal returns
// before that, so the filter in force stays untouched, and the false result goes back through
// OnKillActive.
bool CFileDataFiltersPage::ApplyFilterSettings()
{
    qor::IDialogView& view = View();
    CViewerSession& session = *m_pSession;
    CRecordFilter settings;
    // A time the user typed that is no time of day is refused below where the date range needs
    // it; elsewhere the time in force stands in for it.
    const std::optional<qor::PickerTime> fromTime = view.GetPickerTime(kFromTime);
    const std::optional<qor::PickerTime> toTime = view.GetPickerTime(kToTime);
    // The two fallbacks differ: a missing date becomes a default PickerTime, a missing time comes
    // from the filter in force. With the date range off, a mistyped start time therefore leaves
    // the earlier one, say 08:30:00, in the settings.
    settings.m_dateFrom = FromPickers(view.GetPickerTime(kFromDate).value_or(qor::PickerTime{}),
                                      fromTime.value_or(ToPicker(session.GetFilter().m_dateFrom)));
    settings.m_dateTo = FromPickers(view.GetPickerTime(kToDate).value_or(qor::PickerTime{}),
                                    toTime.value_or(ToPicker(session.GetFilter().m_dateTo)));

    // With Filter unchecked the checks are skipped, so no setting can hold the user here; apart
    // from the two dates, the new filter keeps its defaults.
    if (view.IsChecked(kFilter)) {
        settings.m_bEnabled = true;
        settings.m_bShow = view.IsChecked(kShow);
        settings.m_bDateRange = view.IsChecked(kDateRange);
        if (settings.m_bDateRange) {
            settings.m_nCondition = view.GetSelection(kCondition);
            // The bounds are the cached records' times; with nothing cached, the file's first
            // and last records' (those the date range started from).
            const CRecordCache& cache = session.Cache();
            const CDataLogFile& file = session.Reader();
            const SYSTEMTIME first =
                cache.Empty() ? file.GetFirstRecordTime() : CDataLogFile::ParseRecordTime(cache.Front());
            const SYSTEMTIME last = cache.Empty() ? file.GetLastRecordTime() : CDataLogFile::ParseRecordTime(cache.Back());
            // Whether the typed times were valid is passed separately, because the settings
            // already hold the replacement times and no longer show it.
            if (const auto refusal = CheckDateRange(settings, fromTime.has_value(), toTime.has_value(), first, last))
                return Refuse(*refusal, -1);
        }

        // A cell still being edited is closed before the loop below reads the texts.
        view.EndGridEdit(kGrid);
        for (int row = 0; row < m_nTagRows; ++row) {
            if (!view.IsGridCellChecked(kGrid, row, kColTag)) continue;
            TagCondition condition;
            // The tag number counts from the first tag column, not from the file's first column;
            // users of the filter add the offset.
            condition.m_nTag = static_cast<std::uint16_t>(row);
            condition.m_bShow = view.GetGridCellText(kGrid, row, kColShowHide) == kShowHide[0];
            condition.m_nType = IndexOf(kDataTypes, view.GetGridCellText(kGrid, row, kColDataType));
            condition.m_nCondition = IndexOf(kTagConditions, view.GetGridCellText(kGrid, row, kColCondition));
            // The first refused row ends the loop, so the user gets one message at a time, and a
            // condition joins the settings only after it has passed.
            if (const auto refusal = CheckTagCondition(condition, view.GetGridCellText(kGrid, row, kColLow),
                                                       view.GetGridCellText(kGrid, row, kColHigh),
                                                       view.GetGridCellText(kGrid, row, kColTag)))
                return Refuse(*refusal, row);
            settings.m_conditions.push_back(condition);
        }
    }

    session.SetFilter(settings);
    return true;
}
