#pragma once
// Template of the data viewer's Filters page, with its control ids.

#include "dialog/DialogTemplate.h"

namespace qor {

namespace filters_page_ids {
inline constexpr int kFilePane = 1063;
inline constexpr int kCachePane = 1084;
inline constexpr int kRecordSet = 1088;
inline constexpr int kFilter = 1085;
inline constexpr int kDateRange = 1092;
inline constexpr int kShow = 1086;
inline constexpr int kHide = 1087;
inline constexpr int kCondition = 1093;
inline constexpr int kFromDate = 1064;
inline constexpr int kFromTime = 1089;
inline constexpr int kToDate = 1065;
inline constexpr int kToTime = 1090;
inline constexpr int kGrid = 1091;
}  // namespace filters_page_ids

const DialogTemplate& FiltersPageTemplate();

}  // namespace qor
