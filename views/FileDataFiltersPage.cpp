#include "views/FileDataFiltersPage.h"

#include "datalog/DataLogFile.h"
#include "dialog/PromptService.h"
#include "resources/FiltersTemplates.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace qor::filters_page_ids;

namespace {

constexpr std::array<std::string_view, 6> kDateConditions = {"=", "!=", ">", "<", "In Range", "Out of range"};
constexpr std::array<std::string_view, 6> kTagConditions = {"=", "!=", ">", "<", "In Range", "Out Of Range"};
constexpr std::array<std::string_view, 2> kShowHide = {"Show", "Hide"};
constexpr std::array<std::string_view, 2> kDataTypes = {"Numeric", "Discrete"};

constexpr std::array<qor::ListColumn, CFileDataFiltersPage::kColumnCount> kGridColumns = {{
    {"Tags", 220},
    {"Show/Hide", 70},
    {"DataType", 70},
    {"Condition", 100},
    {"Low Limit", 65},
    {"High Limit", 65},
}};

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (texts[i] == text) return static_cast<int>(i);
    return -1;
}

bool IsRangeCondition(int condition)
{
    return condition == kConditionInRange || condition == kConditionOutOfRange;
}

std::string PaneText(std::size_t count, const std::string& first, const std::string& last)
{
    char text[512];
    std::snprintf(text, sizeof text, "Total Records: %zu\n\nFirst record logged at: %s\nLast record logged at: %s", count,
                  first.c_str(), last.c_str());
    return text;
}

// 0 = Sunday, for a date of the Gregorian calendar.
std::uint16_t DayOfWeek(int year, int month, int day)
{
    static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) --year;
    return static_cast<std::uint16_t>((year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7);
}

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
    t.wDayOfWeek = date.month >= 1 && date.month <= 12 ? DayOfWeek(date.year, date.month, date.day) : 0;
    t.wHour = static_cast<std::uint16_t>(time.hour);
    t.wMinute = static_cast<std::uint16_t>(time.minute);
    t.wSecond = static_cast<std::uint16_t>(time.second);
    return t;
}

std::optional<std::int64_t> WholeSecondTicks(SYSTEMTIME t)
{
    t.wMilliseconds = 0;
    return RecordTimeTicks(t);
}

}  // namespace

CFileDataFiltersPage::CFileDataFiltersPage(CDataLogFile* pDataLogFile, qor::IPromptService& prompts)
    : CViewerPage(qor::FiltersPageTemplate(), pDataLogFile), m_prompts(prompts)
{
}

void CFileDataFiltersPage::OnInitDialog()
{
    qor::IDialogView& view = View();
    const CRecordFilter& filter = m_pDataLogFile->GetFilter();
    view.SetPickerTime(kFromDate, ToPicker(filter.m_dateFrom));
    view.SetPickerTime(kFromTime, ToPicker(filter.m_dateFrom));
    view.SetPickerTime(kToDate, ToPicker(filter.m_dateTo));
    view.SetPickerTime(kToTime, ToPicker(filter.m_dateTo));
    for (std::string_view text : kDateConditions) view.AddItem(kCondition, text);

    std::vector<std::string> names;
    m_pDataLogFile->GetColumnNames(names);
    m_nTagRows = names.size() > 2 ? static_cast<int>(names.size() - 2) : 0;
    view.SetGridColumns(kGrid, kGridColumns);
    view.SetGridRowCount(kGrid, m_nTagRows);
    for (int row = 0; row < m_nTagRows; ++row) {
        view.SetGridCell(kGrid, row, kColTag, {qor::GridCellKind::Check, names[static_cast<std::size_t>(row) + 2], {}});
        view.SetGridCell(kGrid, row, kColShowHide, {qor::GridCellKind::Choice, kShowHide[0], kShowHide});
        view.SetGridCell(kGrid, row, kColDataType, {qor::GridCellKind::Choice, kDataTypes[0], kDataTypes});
        view.SetGridCell(kGrid, row, kColCondition, {qor::GridCellKind::Choice, kTagConditions[0], kTagConditions});
        view.SetGridCell(kGrid, row, kColLow, {qor::GridCellKind::Text, "0", {}});
        view.SetGridCell(kGrid, row, kColHigh, {qor::GridCellKind::Text, "0", {}});
        for (int column = kColShowHide; column < kColumnCount; ++column) SetCellReadOnly(row, column, true);
    }

    UpdateControlStates();
    view.SetCheck(kShow, true);
    view.SetSelection(kCondition, kConditionInRange);
}

void CFileDataFiltersPage::OnSetActive()
{
    CDataLogFile& file = *m_pDataLogFile;
    qor::IDialogView& view = View();
    view.SetText(kFilePane, PaneText(file.GetRecordCount(), file.FormatRecordTime(file.GetFirstRecordTime()),
                                     file.FormatRecordTime(file.GetLastRecordTime())));
    const CRecordCache& cache = file.Cache();
    std::string first;
    std::string last;
    if (!cache.Empty()) {
        first = file.FormatRecordTime(file.ParseRecordTime(cache.Front()));
        last = file.FormatRecordTime(file.ParseRecordTime(cache.Back()));
    }
    view.SetText(kCachePane, PaneText(cache.Size(), first, last));
    view.SetText(kRecordSet, file.GetRecordSetText());
}

void CFileDataFiltersPage::OnCommand(int id)
{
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
        const bool checked = View().IsGridCellChecked(kGrid, notify.row, kColTag);
        for (int column = kColShowHide; column < kColumnCount; ++column) SetCellReadOnly(notify.row, column, !checked);
    }
    UpdateRowState(notify.row);
}

void CFileDataFiltersPage::SetCellReadOnly(int row, int column, bool readOnly)
{
    View().SetGridCellReadOnly(kGrid, row, column, readOnly);
    View().SetGridCellBackground(kGrid, row, column, readOnly ? qor::GridBackground::Menu : qor::GridBackground::Window);
}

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
    if (!view.IsGridCellChecked(kGrid, row, kColTag)) {
        SetCellReadOnly(row, kColCondition, true);
        SetCellReadOnly(row, kColHigh, true);
        return;
    }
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

bool CFileDataFiltersPage::ParseLimit(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != text.size()) return false;
    // from_chars reads the same in every locale but takes no plus sign.
    std::string_view number = text.substr(start);
    if (number.front() == '+') number.remove_prefix(1);
    double read = 0;
    const std::from_chars_result result = std::from_chars(number.data(), number.data() + number.size(), read);
    if (result.ec != std::errc() || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool CFileDataFiltersPage::RefuseRow(int row, int column, std::string_view message, qor::MessageIcon icon)
{
    // The offending cell shows selected while the user reads why.
    View().SelectGridCell(kGrid, row, column);
    m_prompts.ShowMessage(message, icon);
    View().SetFocus(kGrid);
    return false;
}

bool CFileDataFiltersPage::ApplyFilterSettings()
{
    qor::IDialogView& view = View();
    CDataLogFile& file = *m_pDataLogFile;
    CRecordFilter settings;
    // A time the user typed that is no time of day is refused below where the date range needs
    // it; elsewhere the time in force stands in for it.
    const std::optional<qor::PickerTime> fromTime = view.GetPickerTime(kFromTime);
    const std::optional<qor::PickerTime> toTime = view.GetPickerTime(kToTime);
    settings.m_dateFrom = FromPickers(view.GetPickerTime(kFromDate).value_or(qor::PickerTime{}),
                                      fromTime.value_or(ToPicker(file.GetFilter().m_dateFrom)));
    settings.m_dateTo = FromPickers(view.GetPickerTime(kToDate).value_or(qor::PickerTime{}),
                                    toTime.value_or(ToPicker(file.GetFilter().m_dateTo)));

    if (view.IsChecked(kFilter)) {
        settings.m_bEnabled = true;
        settings.m_bShow = view.IsChecked(kShow);
        settings.m_bDateRange = view.IsChecked(kDateRange);
        if (settings.m_bDateRange) {
            settings.m_nCondition = view.GetSelection(kCondition);
            // The bounds are the cached records' times; with nothing cached, the file's first
            // and last records' (those the date range started from). A bound that is no real
            // time bounds nothing.
            const CRecordCache& cache = file.Cache();
            const SYSTEMTIME first = cache.Empty() ? file.GetFirstRecordTime() : file.ParseRecordTime(cache.Front());
            const SYSTEMTIME last = cache.Empty() ? file.GetLastRecordTime() : file.ParseRecordTime(cache.Back());
            const std::optional<std::int64_t> low = WholeSecondTicks(first);
            const std::optional<std::int64_t> high = WholeSecondTicks(last);
            const std::optional<std::int64_t> from = RecordTimeTicks(settings.m_dateFrom);
            const std::optional<std::int64_t> to = RecordTimeTicks(settings.m_dateTo);
            const auto outside = [&](const std::optional<std::int64_t>& t) {
                return !t || (low && *t < *low) || (high && *t > *high);
            };
            if (!fromTime) {
                m_prompts.ShowMessage("From time is not valid.", qor::MessageIcon::Warning);
                view.SetFocus(kFromTime);
                return false;
            }
            if (outside(from)) {
                m_prompts.ShowMessage("From date should be between cache start and end date.", qor::MessageIcon::Warning);
                view.SetFocus(kFromDate);
                return false;
            }
            if (IsRangeCondition(settings.m_nCondition)) {
                if (!toTime) {
                    m_prompts.ShowMessage("To time is not valid.", qor::MessageIcon::Warning);
                    view.SetFocus(kToTime);
                    return false;
                }
                const char* refusal = nullptr;
                if (outside(to))
                    refusal = "To date should be between cache start and end date.";
                else if (*to < *from)
                    refusal = "To date should not be earlier than from date.";
                if (refusal != nullptr) {
                    m_prompts.ShowMessage(refusal, qor::MessageIcon::Warning);
                    view.SetFocus(kToDate);
                    return false;
                }
            }
        }

        view.EndGridEdit(kGrid);
        for (int row = 0; row < m_nTagRows; ++row) {
            if (!view.IsGridCellChecked(kGrid, row, kColTag)) continue;
            TagCondition condition;
            condition.m_nTag = static_cast<std::uint16_t>(row);
            condition.m_bShow = view.GetGridCellText(kGrid, row, kColShowHide) == kShowHide[0];
            condition.m_nType = IndexOf(kDataTypes, view.GetGridCellText(kGrid, row, kColDataType));
            condition.m_nCondition = IndexOf(kTagConditions, view.GetGridCellText(kGrid, row, kColCondition));
            if (!ParseLimit(view.GetGridCellText(kGrid, row, kColLow), condition.m_dLow))
                return RefuseRow(row, kColLow, "Low limit is not valid", qor::MessageIcon::None);
            if (condition.m_nType == TagCondition::kDiscrete) {
                condition.m_nCondition = kConditionEqual;
                condition.m_dHigh = 0;
                if (condition.m_dLow > 1)
                    return RefuseRow(row, kColLow, "Value should be 0 or 1 for Discrete Datatype", qor::MessageIcon::Error);
            } else {
                if (!ParseLimit(view.GetGridCellText(kGrid, row, kColHigh), condition.m_dHigh))
                    return RefuseRow(row, kColHigh, "High limit is not valid.", qor::MessageIcon::None);
                if (IsRangeCondition(condition.m_nCondition) && condition.m_dHigh < condition.m_dLow) {
                    const std::string tag = view.GetGridCellText(kGrid, row, kColTag);
                    return RefuseRow(row, kColHigh, "High value should be greater than Low value for the tag " + tag,
                                     qor::MessageIcon::Error);
                }
            }
            settings.m_conditions.push_back(condition);
        }
    }

    if (!(settings == file.GetFilter())) {
        file.SetDataViewDirty(true);
        file.SetGraphViewDirty(true);
    }
    file.SetFilter(settings);
    return true;
}
