#pragma once
// The top level of the local folder tree, where a Windows system shows its drives: here the
// root folder, the home folder and the mounted volumes, a network mount labelled with its
// source.

#include "dialog/DialogView.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct DRIVE_ROOT {
    std::filesystem::path path;
    std::string label;  // the item's text when not empty: "%s ( %s )" for a network mount
    qor::TreeIcon icon = qor::TreeIcon::Drive;
};

// The root folder, `home` (unless empty or relative), then the volumes of a mounts table (the text of
// /proc/self/mounts) in its order, each mount point once: device-backed file systems outside
// the system's own folders, and network file systems. Pseudo file systems (proc, sysfs,
// tmpfs, cgroup, ...) and loop-mounted images are left out.
std::vector<DRIVE_ROOT> ListDriveRoots(std::string_view mountsTable, const std::filesystem::path& home);

// This system's roots ($HOME, /proc/self/mounts), without mount points that are not folders.
std::vector<DRIVE_ROOT> SystemDriveRoots();
