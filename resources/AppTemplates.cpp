/*
 * Holds the About box as constant data; AboutTemplate returns a reference that stays valid for the
 * whole run.
 */
#include "resources/AppTemplates.h"

namespace qor {

namespace {

// The version text is empty but has its own id, so it can be set at run time. It starts at 162,
// where the label before it ends (40 + 122).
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

}  // namespace

const DialogTemplate& AboutTemplate()
{
    return kAboutDialog;
}

}  // namespace qor
