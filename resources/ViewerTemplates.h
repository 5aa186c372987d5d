#pragma once
// Templates of the data viewer: the sheet, its pages and the progress window, with their
// control ids.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace progress_ids {
inline constexpr int kTitle = 2000;   // top line
inline constexpr int kStatus = 2001;  // middle line
inline constexpr int kDetail = 2002;  // bottom line
inline constexpr int kBar = 1040;
}  // namespace progress_ids

namespace sheet_ids {
inline constexpr int kTabControl = 12320;
inline constexpr int kPrint = 1009;
inline constexpr int kGraphType = 1026;
inline constexpr int kExport = 2003;
}  // namespace sheet_ids

namespace read_page_ids {
inline constexpr int kFilePane = 1063;
inline constexpr int kCachePane = 1084;
inline constexpr int kRecordSet = 1088;
// Where a file of this computer lies, under its label; hidden for a panel's file.
inline constexpr int kLocationLabel = 1091;
inline constexpr int kLocation = 1092;
inline constexpr int kAddGroup = 1076;
// The option group, in order: All, First, Last, From Record Index.
inline constexpr int kAll = 1067;
inline constexpr int kFirst = 1068;
inline constexpr int kLast = 1069;
inline constexpr int kFromIndex = 1070;
inline constexpr int kFirstCount = 1071;
inline constexpr int kLastCount = 1072;
inline constexpr int kStartIndex = 1073;
// The sub-option group of From Record Index.
inline constexpr int kToIndex = 1081;
inline constexpr int kNumberOfRecords = 1082;
inline constexpr int kEndIndex = 1074;
inline constexpr int kCount = 1080;
inline constexpr int kClearAndAdd = 1079;
inline constexpr int kAdd = 1078;
inline constexpr int kClearCache = 1077;
// Following the file as it grows, every so many seconds.
inline constexpr int kFollow = 1093;
inline constexpr int kFollowInterval = 1094;
}  // namespace read_page_ids

namespace data_view_ids {
inline constexpr int kList = 1001;
}  // namespace data_view_ids
namespace graph_page_ids {
inline constexpr int kChart = 1090;  // the chart window: a web view over the whole page
// Shown in place of the chart window until it first loads, at the top where the progress window
// does not cover it: the page shows it at once, while the browser takes its time to start.
inline constexpr int kLoadingNote = 1095;
}  // namespace graph_page_ids

const DialogTemplate& ProgressTemplate();
const DialogTemplate& FileDataSheetTemplate();
const DialogTemplate& ReadDataPageTemplate();
const DialogTemplate& DataViewPageTemplate();
const DialogTemplate& GraphViewPageTemplate();

}  // namespace qor
