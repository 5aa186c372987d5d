/*
 * Describes the Panel List Manager and its smaller entry dialog as constant control tables, each
 * wrapped in a DialogTemplate that an accessor returns by reference. Both tables use the same ids
 * for the name, address and port fields. That works because a control is looked up within its own
 * dialog, so an id has to be unique only inside one table.
 */
#include "resources/PanelListTemplates.h"

namespace qor {

namespace {

using namespace panel_ids;

// The upper group adds a panel straight from its own fields, the lower one works on the list.
// Enter goes to the Connect button, which carries kIdOk and the default style.
constexpr ControlRow kManagerControls[] = {
    {kIdStatic, ControlKind::GroupBox, "Quick Connect", {7, 4, 296, 72}},
    {kIdStatic, ControlKind::Static, "Name", {15, 20, 52, 10}},
    {kName, ControlKind::Edit, "", {70, 17, 130, 14}},
    {kIdStatic, ControlKind::Static, "IP Address", {15, 39, 52, 10}},
    {kAddress, ControlKind::IpField, "", {70, 36, 130, 14}},
    {kIdStatic, ControlKind::Static, "Port Number", {15, 58, 52, 10}},
    {kPort, ControlKind::Edit, "", {70, 55, 50, 14}, style::kNumber},
    {kIdStatic, ControlKind::Static, "Default Port Number is 10001", {125, 58, 100, 10}},
    {kQuickAdd, ControlKind::Button, "Quick Add", {222, 17, 74, 16}},
    {kAddAndConnect, ControlKind::Button, "Add and Connect", {222, 37, 74, 16}},
    {kIdStatic, ControlKind::GroupBox, "Panel Details", {7, 80, 296, 122}},
    {kList, ControlKind::ListView, "", {15, 93, 200, 102}, style::kGridLines | style::kNoSortHeader},
    {kAdd, ControlKind::Button, "Add", {222, 93, 74, 16}},
    {kEdit, ControlKind::Button, "Edit", {222, 113, 74, 16}},
    {kDelete, ControlKind::Button, "Delete", {222, 133, 74, 16}},
    {kIdOk, ControlKind::Button, "Connect", {111, 208, 60, 16}, style::kDefault},
    {kIdCancel, ControlKind::Button, "Close", {177, 208, 60, 16}},
    {kIdHelp, ControlKind::Button, "Help", {243, 208, 60, 16}},
};

// The groups end at 7 + 296 = 303 of 310 and the bottom buttons at 208 + 16 = 224 of 230.
constexpr DialogTemplate kManager{
    .id = 137,
    .title = "Panel List Manager",
    .width = 310,
    .height = 230,
    .style = dialog_style::kNone,
    .controls = kManagerControls,
};

// The apply button has an id of its own instead of kIdOk, so code that reacts to it must test for
// kApply.
constexpr ControlRow kEntryControls[] = {
    {kIdStatic, ControlKind::Static, "Name", {10, 13, 52, 10}},
    {kName, ControlKind::Edit, "", {65, 10, 165, 14}},
    {kIdStatic, ControlKind::Static, "IP Address", {10, 32, 52, 10}},
    {kAddress, ControlKind::IpField, "", {65, 29, 130, 14}},
    {kIdStatic, ControlKind::Static, "Port Number", {10, 51, 52, 10}},
    {kPort, ControlKind::Edit, "", {65, 48, 50, 14}, style::kNumber},
    {kIdStatic, ControlKind::Static, "Default Port Number is 10001", {120, 51, 110, 10}},
    {kApply, ControlKind::Button, "Add", {10, 74, 80, 16}, style::kDefault},
    {kIdCancel, ControlKind::Button, "Close", {124, 74, 50, 16}},
    {kIdHelp, ControlKind::Button, "Help", {180, 74, 50, 16}},
};

// Leaves 10 units to the right of Help (180 + 50 = 230) and 7 below the buttons (74 + 16 = 90).
constexpr DialogTemplate kEntry{
    .id = 138,
    .title = "Name/IP Details Entry Dialog",
    .width = 240,
    .height = 97,
    .style = dialog_style::kNone,
    .controls = kEntryControls,
};

}  // namespace

const DialogTemplate& PanelListManagerTemplate()
{
    return kManager;
}

const DialogTemplate& NameIpEntryTemplate()
{
    return kEntry;
}

}  // namespace qor
