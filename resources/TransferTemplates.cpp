/*
 * Describes the dialog that asks what to do when a target file already exists: skip, overwrite or
 * rename, and whether the answer also holds for the next conflict.
 */
#include "resources/TransferTemplates.h"

namespace qor {

namespace {

using namespace duplicate_ids;

// The new name and its label start disabled, so the behaviour has to enable them when Rename is
// chosen. There is no Cancel button, but the view still sends kIdCancel on Escape.
constexpr ControlRow kDuplicateControls[] = {
    {kSourceFile, ControlKind::Static, "Source File:", {7, 7, 266, 10}},
    {kTargetLabel, ControlKind::Static, "Target File", {7, 21, 266, 10}},
    {kTargetFile, ControlKind::Edit, "", {7, 32, 266, 24}, style::kMultiline | style::kReadOnly},
    {kIdStatic, ControlKind::GroupBox, "Action", {7, 62, 266, 100}},
    {kSkip, ControlKind::Radio, "Skip copy/move file", {15, 75, 250, 11}},
    {kOverwrite, ControlKind::Radio, "Overwrite file", {15, 89, 250, 11}},
    {kRename, ControlKind::Radio, "Rename file", {15, 103, 250, 11}},
    {kNewNameLabel, ControlKind::Static, "New Name:", {27, 121, 44, 10}, style::kDisabled},
    {kNewName, ControlKind::Edit, "", {73, 119, 192, 14}, style::kDisabled},
    {kApplyToNext, ControlKind::CheckBox, "Apply this action to next confilct", {15, 143, 250, 11}},
    {kIdOk, ControlKind::Button, "OK", {112, 170, 56, 16}, style::kDefault},
};

// OK is centred: (280 - 56) / 2 = 112.
constexpr DialogTemplate kDuplicateFile{
    .id = 137,
    .title = "Target file already exists",
    .width = 280,
    .height = 193,
    .style = dialog_style::kNone,
    .controls = kDuplicateControls,
};

}  // namespace

const DialogTemplate& DuplicateFileTemplate()
{
    return kDuplicateFile;
}

}  // namespace qor
