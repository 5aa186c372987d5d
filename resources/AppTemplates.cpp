#include "resources/AppTemplates.h"

namespace qor {

namespace {

constexpr ControlRow kAboutControls[] = {
    {kIdStatic, ControlKind::Icon, "app", {11, 14, 21, 20}},
    {kIdStatic, ControlKind::Static, "OLK Remote File Manager Version", {40, 10, 122, 10}},
    {about_ids::kVersion, ControlKind::Static, "", {162, 10, 40, 10}},
    {kIdStatic, ControlKind::Static, "File manager for operator panels on Ethernet.", {40, 26, 170, 10}},
    {kIdStatic, ControlKind::Static, "Lists, copies, renames and views panel card files.", {40, 40, 170, 10}},
    {kIdOk, ControlKind::Button, "OK", {169, 58, 50, 16}, style::kDefault},
};

constexpr DialogTemplate kAboutDialog{
    .id = 100,
    .title = "About OLK Remote File Manager",
    .width = 226,
    .height = 80,
    .style = dialog_style::kNone,
    .controls = kAboutControls,
};

using namespace start_ids;

constexpr ControlRow kStartControls[] = {
    {kPanelGroup, ControlKind::GroupBox, "Panel List", {7, 4, 226, 150}, style::kNone, {6, 6}},
    {kPanels, ControlKind::ListView, "", {14, 17, 212, 130}, style::kGridLines | style::kNoSortHeader, {6, 6}},
    {kPanelListManager, ControlKind::Button, "Panel List Manager", {240, 8, 80, 16}, style::kNone, {5, 3}},
    {kAbout, ControlKind::Button, "About...", {240, 28, 80, 16}, style::kNone, {5, 3}},
    {kIdHelp, ControlKind::Button, "Help", {240, 48, 80, 16}, style::kNone, {5, 3}},
    {kIdCancel, ControlKind::Button, "Exit", {240, 138, 80, 16}, style::kNone, {5, 5}},
    {kListFile, ControlKind::Static, "", {7, 160, 313, 10}, style::kPathEllipsis, {6, 5}},
    {kStatus, ControlKind::Static, "", {7, 173, 313, 10}, style::kNone, {6, 5}},
};

constexpr DialogTemplate kStartDialog{
    .id = 102,
    .title = "",
    .width = 327,
    .height = 188,
    .style = dialog_style::kResizable | dialog_style::kMinimizeBox | dialog_style::kMaximizeBox,
    .controls = kStartControls,
};

}  // namespace

const DialogTemplate& AboutTemplate()
{
    return kAboutDialog;
}

const DialogTemplate& StartWindowTemplate()
{
    return kStartDialog;
}

}  // namespace qor
