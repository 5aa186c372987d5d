/*
 * Describes the file manager's main window and its rename dialog as constant tables, one row per
 * control with its id, kind, text, rectangle and, where needed, style and anchors. A
 * DialogTemplate ties each table to the size, caption and frame styles of its window, and callers
 * reach it through the accessor functions at the end. The view binds events and looks up controls
 * by the ids in the rows, so a row and the code that handles its id must change together. The
 * tables are constexpr, so nothing here is built or altered at run time.
 */
#include "resources/MainWindowTemplates.h"

namespace qor {

namespace {

using namespace main_ids;

// Rows in the order the window anchors them.
constexpr ControlRow kMainControls[] = {
    {kPanelGroup, ControlKind::GroupBox, "Select Panel from Panel List", {7, 4, 250, 58}, style::kNone, {3, 3}},
    {kPanelCombo, ControlKind::BoldComboBox, "", {14, 17, 150, 14}, style::kNone, {3, 3}},
    {kConnect, ControlKind::Button, "Connect", {170, 14, 80, 42}, style::kMultiline, {3, 3}},
    {kPanelListManager, ControlKind::Button, "Panel List Manager", {14, 38, 150, 16}, style::kNone, {3, 3}},
    {kMultiSelectHint, ControlKind::Static, "Use Ctrl+Click to select multiple files", {7, 66, 250, 9}, style::kNone,
     {3, 3}},
    {kFilterLabel, ControlKind::Static, "Filter", {7, 81, 22, 9}, style::kNone, {3, 3}},
    {kFilter, ControlKind::Edit, "", {30, 79, 84, 13}, style::kNone, {3, 3}},
    {kRefresh, ControlKind::Button, "Refresh List from Remote", {120, 78, 110, 15}, style::kNone, {3, 3}},
    {kLocalFolderLabel, ControlKind::Static, "Select Folder on Local Computer :", {389, 6, 184, 9}, style::kNone,
     {0, 3}},
    {kLocalFolder, ControlKind::Edit, "", {389, 17, 158, 13}, style::kNone, {0, 3}},
    {kBrowse, ControlKind::Button, "...", {550, 16, 23, 15}, style::kNone, {0, 3}},
    {kFileList, ControlKind::ListView, "", {14, 109, 236, 153}, style::kGridLines | style::kVirtual, {2, 6}},
    {kRemoteGroup, ControlKind::GroupBox, "Remote Panel Files", {7, 97, 250, 205}, style::kNone, {2, 6}},
    {kLocalTree, ControlKind::Tree, "", {396, 74, 170, 222}, style::kNone, {4, 6}},
    {kLocalGroup, ControlKind::GroupBox, "Local Computer", {389, 62, 184, 240}, style::kNone, {4, 6}},
    {kViewData, ControlKind::Button, "View Selected File Data", {14, 266, 80, 14}, style::kNone, {1, 5}},
    {kDelete, ControlKind::Button, "Delete Selected File(s)", {97, 266, 76, 14}, style::kNone, {1, 5}},
    {kRename, ControlKind::Button, "Rename Selected File", {176, 266, 74, 14}, style::kNone, {1, 5}},
    {kBackupSelected, ControlKind::Button, "Backup Selected CSV File(s)", {14, 283, 117, 14}, style::kNone, {1, 5}},
    {kBackupAll, ControlKind::Button, "Backup All CSV Files", {134, 283, 116, 14}, style::kNone, {1, 5}},
    {kCopy, ControlKind::Button, "Copy Selected Remote Files to Selected Folder on Local Computer\n>>",
     {263, 14, 120, 40}, style::kMultiline, {0, 3}},
    {kMove, ControlKind::Button, "Move Selected Remote Files to Selected Folder on Local Computer\n>>",
     {263, 58, 120, 40}, style::kMultiline, {0, 3}},
    {kAutoCreateFolders, ControlKind::CheckBox, "Auto Create Folders On Local Computer", {389, 35, 184, 10},
     style::kHidden, {0, 3}},
    {kAutoAddCsvExt, ControlKind::CheckBox, "Automatically add CSV extension to Local Files", {389, 48, 184, 10},
     style::kNone, {0, 3}},
    {kTransferFiles, ControlKind::Static, "", {263, 110, 120, 9}, style::kNone, {0, 5}},
    {kTransferName, ControlKind::Static, "", {263, 137, 120, 9}, style::kNone, {0, 5}},
    {kTransferBytes, ControlKind::Static, "", {263, 164, 120, 9}, style::kNone, {0, 5}},
    {kOverallBar, ControlKind::Progress, "", {263, 121, 120, 11}, style::kHidden, {0, 5}},
    {kFileBar, ControlKind::Progress, "", {263, 148, 120, 11}, style::kHidden, {0, 5}},
    {kCancelTransfer, ControlKind::Button, "Cancel Transfer", {293, 178, 60, 15}, style::kHidden, {0, 5}},
    {kLastTransferGroup, ControlKind::GroupBox, "Last Transfer", {263, 246, 120, 56}, style::kHidden, {0, 5}},
    {kLastTransferStatus, ControlKind::Static, "", {269, 257, 108, 40}, style::kHidden, {0, 5}},
    {kIdHelp, ControlKind::Button, "Help", {7, 308, 50, 15}, style::kNone, {3, 5}},
};

// The size leaves 7 units after the outermost controls: the local group ends at 389 + 184 = 573 of
// 580, the Help button at 308 + 15 = 323 of 330. A control moved further right or down needs a
// larger window here too. No row has kIdCancel, yet CWxDialogView sends that command on Escape, so
// the behaviour has to expect it without a button.
constexpr DialogTemplate kMainDialog{
    .id = 102,
    .title = "",
    .width = 580,
    .height = 330,
    .style = dialog_style::kResizable | dialog_style::kMinimizeBox | dialog_style::kMaximizeBox,
    .controls = kMainControls,
};

using namespace rename_ids;

// Both labels use kIdStatic, which may repeat because the view binds no events to it; a control
// that code must reach needs an id of its own. The rows leave out the anchors, as this dialog is
// not resizable.
constexpr ControlRow kRenameControls[] = {
    {kIdStatic, ControlKind::Static, "File To be Renamed", {7, 7, 150, 9}},
    {kOldName, ControlKind::Edit, "", {7, 18, 150, 13}, style::kReadOnly},
    {kIdStatic, ControlKind::Static, "New file name", {7, 37, 150, 9}},
    {kNewName, ControlKind::Edit, "", {7, 48, 150, 13}},
    {kIdOk, ControlKind::Button, "OK", {165, 7, 50, 14}, style::kDefault},
    {kIdCancel, ControlKind::Button, "Cancel", {165, 25, 50, 14}},
    {kIdHelp, ControlKind::Button, "Help", {165, 43, 50, 14}},
};

// The buttons end at 165 + 50 = 215 and the box of the new name at 48 + 13 = 61, which leaves 7
// units to the right and below.
constexpr DialogTemplate kRenameDialog{
    .id = 129,
    .title = "Rename Remote Panel File Dialog",
    .width = 222,
    .height = 68,
    .style = dialog_style::kNone,
    .controls = kRenameControls,
};

}  // namespace

// Hands out the constant itself, which lives as long as the program, so a window may hold the
// reference while it is open.
const DialogTemplate& MainWindowTemplate()
{
    return kMainDialog;
}

const DialogTemplate& RenameFileTemplate()
{
    return kRenameDialog;
}

}  // namespace qor
