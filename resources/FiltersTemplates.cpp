#include "resources/FiltersTemplates.h"

namespace qor {

namespace {

using namespace filters_page_ids;

// The two panes and the record-set box as on the Read Data page, the date condition in a row
// of its own under the filter switch, and the tag grid below, as wide as the page.
constexpr ControlRow kFiltersControls[] = {
    {kIdStatic, ControlKind::GroupBox, "Records in File:", {7, 4, 209, 50}},
    {kFilePane, ControlKind::Static, "", {15, 15, 195, 34}},
    {kIdStatic, ControlKind::GroupBox, "Records in Application Cache:", {223, 4, 209, 50}},
    {kCachePane, ControlKind::Static, "", {230, 15, 195, 34}},
    {kIdStatic, ControlKind::Static, "RecordSet:", {7, 62, 40, 8}},
    {kRecordSet, ControlKind::Edit, "", {50, 59, 382, 22}, style::kMultiline | style::kReadOnly},
    {kFilter, ControlKind::CheckBox, "Filter Cache Data for Data && Graph View", {7, 87, 200, 10}},
    {kIdStatic, ControlKind::GroupBox, "", {7, 98, 425, 46}},
    {kDateRange, ControlKind::CheckBox, "Date Range", {14, 108, 60, 10}},
    {kShow, ControlKind::Radio, "Show", {80, 108, 36, 10}, style::kGroup},
    {kHide, ControlKind::Radio, "Hide", {118, 108, 36, 10}},
    {kIdStatic, ControlKind::Static, "Condition", {168, 109, 36, 8}},
    {kCondition, ControlKind::ComboBox, "", {206, 106, 80, 14}},
    {kIdStatic, ControlKind::Static, "From", {14, 127, 20, 8}},
    {kFromDate, ControlKind::DatePicker, "", {34, 124, 72, 14}},
    {kFromTime, ControlKind::TimePicker, "", {109, 124, 44, 14}},
    {kIdStatic, ControlKind::Static, "To", {176, 127, 12, 8}},
    {kToDate, ControlKind::DatePicker, "", {190, 124, 72, 14}},
    {kToTime, ControlKind::TimePicker, "", {265, 124, 44, 14}},
    {kGrid, ControlKind::Grid, "", {7, 150, 425, 100}},
};

constexpr DialogTemplate kFiltersPage{
    .id = 2012,
    .title = "Filters",
    .width = 439,
    .height = 256,
    .style = dialog_style::kNone,
    .controls = kFiltersControls,
};

}  // namespace

const DialogTemplate& FiltersPageTemplate()
{
    return kFiltersPage;
}

}  // namespace qor
