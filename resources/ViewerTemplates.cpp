/*
 * Describes the data viewer's windows as constant tables: the progress window, the sheet with its
 * tab control and buttons, and the pages that read data, list it and draw it. Each table goes into
 * a DialogTemplate, which an accessor returns by reference. The pages share one size, chosen to
 * fit into the sheet's tab control, so a change to a page's size has to be checked against the
 * sheet as well.
 */
#include "resources/ViewerTemplates.h"

namespace qor {

namespace {

// Three centred lines of text above the bar. No row is a button, so the window is ended by code,
// or by a behaviour that answers the kIdCancel the view sends on Escape.
constexpr ControlRow kProgressControls[] = {
    {progress_ids::kTitle, ControlKind::Static, "", {7, 7, 227, 8}, style::kCenter},
    {progress_ids::kStatus, ControlKind::Static, "", {7, 18, 227, 8}, style::kCenter},
    {progress_ids::kDetail, ControlKind::Static, "", {7, 30, 227, 8}, style::kCenter},
    {progress_ids::kBar, ControlKind::Progress, "", {7, 44, 227, 14}},
};

// The rows are 227 wide with 7 units on either side, 241 in all; the bar ends at 44 + 14 = 58,
// again 7 short of the height.
constexpr DialogTemplate kProgress{
    .id = 1998,
    .title = "",
    .width = 241,
    .height = 65,
    .style = dialog_style::kNoCaption | dialog_style::kCentred,
    .controls = kProgressControls,
};

// The tab control grows with the sheet, the standard buttons keep the bottom right corner and
// the page's own buttons the top right one, in the tab row at the tab control's right edge.
// The sheet grows further when a page is larger than the tab control holds.
constexpr ControlRow kSheetControls[] = {
    {sheet_ids::kTabControl, ControlKind::Tab, "", {7, 7, 443, 268}, style::kNone, {6, 6}},
    {kIdOk, ControlKind::Button, "OK", {346, 281, 50, 14}, style::kNone, {5, 5}},
    {kIdCancel, ControlKind::Button, "Cancel", {400, 281, 50, 14}, style::kNone, {5, 5}},
    {sheet_ids::kPrint, ControlKind::Button, "Print", {400, 8, 50, 14}, style::kHidden, {5, 3}},
    {sheet_ids::kExport, ControlKind::Button, "Export", {400, 8, 50, 14}, style::kHidden, {5, 3}},
    {sheet_ids::kGraphType, ControlKind::Button, "Bar Graph", {350, 8, 50, 14}, style::kHidden, {5, 3}},
};

// Print and Export occupy the same place, 400 to 450, so one page should show at most one of them;
// the graph type button fits to their left, from 350 to 400. Their right edge is that of the tab
// control, 7 + 443 = 450. The tab control is 443 by 268 and a page 439 by 245, which leaves 4
// units across and 23 down for borders and the tab row.
constexpr DialogTemplate kFileDataSheet{
    .id = 2010,
    .title = "Data from",
    .width = 457,
    .height = 302,
    .style = dialog_style::kResizable | dialog_style::kMaximizeBox,
    .controls = kSheetControls,
};

using namespace read_page_ids;

// Two rows are wider than drawn for the system the page comes from: the labels of First and
// Last and the note under the count need that much with this platform's dialog font.

constexpr ControlRow kReadDataControls[] = {
    {kIdStatic, ControlKind::GroupBox, "Records in File:", {7, 7, 209, 55}},
    {kFilePane, ControlKind::Static, "", {15, 18, 191, 36}},
    {kLocationLabel, ControlKind::Static, "File on this computer:", {7, 68, 209, 8}, style::kHidden},
    {kLocation, ControlKind::Edit, "", {7, 78, 209, 49}, style::kMultiline | style::kReadOnly | style::kHidden},
    {kIdStatic, ControlKind::GroupBox, "Records in Application Cache:", {223, 7, 209, 120}},
    {kCachePane, ControlKind::Static, "", {230, 18, 191, 36}},
    {kIdStatic, ControlKind::Static, "RecordSet:", {230, 57, 40, 8}},
    {kRecordSet, ControlKind::Edit, "", {229, 65, 198, 55}, style::kMultiline | style::kReadOnly},
    {kAddGroup, ControlKind::GroupBox, "Add Records to Application Cache:", {7, 135, 425, 102}},
    {kAll, ControlKind::Radio, "All", {15, 149, 24, 10}, style::kGroup},
    {kFirst, ControlKind::Radio, "First", {15, 164, 29, 10}},
    {kFirstCount, ControlKind::Edit, "", {45, 164, 40, 14}, style::kNumber},
    {kIdStatic, ControlKind::Static, "Records", {89, 167, 27, 8}},
    {kLast, ControlKind::Radio, "Last", {15, 180, 29, 10}},
    {kLastCount, ControlKind::Edit, "", {45, 180, 40, 14}, style::kNumber},
    {kIdStatic, ControlKind::Static, "Records", {89, 183, 27, 8}},
    {kIdStatic, ControlKind::GroupBox, "", {139, 149, 144, 80}},
    {kFromIndex, ControlKind::Radio, "From Record Index", {139, 149, 77, 10}},
    {kIdStatic, ControlKind::Static, "From Record Index", {157, 168, 62, 8}},
    {kStartIndex, ControlKind::Edit, "", {233, 165, 40, 14}, style::kNumber},
    {kToIndex, ControlKind::Radio, "To Record Index", {153, 186, 69, 10}, style::kGroup},
    {kEndIndex, ControlKind::Edit, "", {233, 184, 40, 14}, style::kNumber},
    {kNumberOfRecords, ControlKind::Radio, "Number of Records", {153, 202, 77, 10}},
    {kCount, ControlKind::Edit, "", {233, 200, 39, 14}},
    {kIdStatic, ControlKind::Static, "( -ve value will read previous records. )", {149, 216, 132, 8}},
    {kFollow, ControlKind::CheckBox, "Follow new records", {290, 146, 137, 10}},
    {kIdStatic, ControlKind::Static, "every", {300, 161, 20, 8}},
    {kFollowInterval, ControlKind::Edit, "", {322, 158, 28, 13}, style::kNumber},
    {kIdStatic, ControlKind::Static, "seconds", {354, 161, 40, 8}},
    {kClearAndAdd, ControlKind::Button, "Clear Cache and Add Records", {290, 172, 67, 25},
     style::kDefault | style::kMultiline},
    {kAdd, ControlKind::Button, "Add Records", {290, 202, 67, 25}},
    {kClearCache, ControlKind::Button, "Clear Cache", {363, 202, 64, 25}},
};

// The style kGroup on All and on To Record Index splits the radio buttons into two sets, so the
// choice between an end index and a count does not clear From Record Index. Keep the radio rows in
// this order, or a button falls into the other set. The count is the one number box without
// kNumber, because its note offers negative values and the box must take a minus sign.
constexpr DialogTemplate kReadDataPage{
    .id = 2011,
    .title = "Read Data",
    .width = 439,
    .height = 245,
    .style = dialog_style::kEnterAnywhere,
    .controls = kReadDataControls,
};

// The table fills the page and grows with it.
constexpr ControlRow kDataViewControls[] = {
    {data_view_ids::kList, ControlKind::ListView, "", {7, 7, 425, 231},
     style::kSingleSel | style::kGridLines | style::kVirtual, {6, 6}},
};

// The table leaves 7 units on every side: 439 - 14 = 425 and 245 - 14 = 231. Its list is virtual,
// so its rows come from a text source and are not inserted one by one.
constexpr DialogTemplate kDataViewPage{
    .id = 2012,
    .title = "Data View",
    .width = 439,
    .height = 245,
    .style = dialog_style::kResizable,
    .controls = kDataViewControls,
};

// The chart covers the whole page from its corner, without the margin of the other pages. The note
// lies over the chart's top edge, so the two are meant to be shown in turn; it grows in width
// alone and stays at the top.
constexpr ControlRow kGraphViewControls[] = {
    {graph_page_ids::kChart, ControlKind::WebView, "", {0, 0, 439, 245}, style::kNone, {6, 6}},
    {graph_page_ids::kLoadingNote, ControlKind::Static, "Loading Graph...", {0, 8, 439, 10}, style::kCenter, {6, 3}},
};

// Has the same 439 by 245 as the other two pages, so this page needs no larger sheet than they do.
constexpr DialogTemplate kGraphViewPage{
    .id = 2014,
    .title = "Graph View",
    .width = 439,
    .height = 245,
    .style = dialog_style::kResizable,
    .controls = kGraphViewControls,
};

}  // namespace

// Like the accessors below, returns a constant that outlives every window made from it.
const DialogTemplate& ProgressTemplate()
{
    return kProgress;
}

const DialogTemplate& FileDataSheetTemplate()
{
    return kFileDataSheet;
}

const DialogTemplate& ReadDataPageTemplate()
{
    return kReadDataPage;
}

const DialogTemplate& DataViewPageTemplate()
{
    return kDataViewPage;
}

const DialogTemplate& GraphViewPageTemplate()
{
    return kGraphViewPage;
}

}  // namespace qor
