/*
 * Builds the list of top-level places for the folder tree from a mounts table and the home folder.
 * SystemDriveRoots reads the table and HOME from the system, passes them to ListDriveRoots, and
 * then drops roots that are not folders. ListDriveRoots does not touch the disk: it parses each
 * line, lets VolumeOf decide whether and how the mount shows, and merges the result. The root
 * comes first, then home, then volumes in the order their mount points first appear.
 */
#include "transfer/DriveRoots.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 11> kNetworkTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "davfs", "9p",
};

// Mounted FUSE file systems that reach another machine: "fuse.<name>".
constexpr std::array<std::string_view, 6> kNetworkFuse = {
    "sshfs", "glusterfs", "davfs2", "rclone", "s3fs", "curlftpfs",
};

// Where the system keeps its own mounts, which are no volumes of the user.
constexpr std::array<std::string_view, 6> kSystemFolders = {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"};

// Where desktops mount removable media.
constexpr std::array<std::string_view, 2> kMediaFolders = {"/media", "/run/media"};

bool IsUnder(const fs::path& path, std::string_view folder)
{
    const std::string text = path.generic_string();
    // The character after the prefix must be "/", so /dev/shm is under /dev but /devices is not.
    return text.starts_with(folder) && (text.size() == folder.size() || text[folder.size()] == '/');
}

bool IsAnyUnder(const fs::path& path, std::span<const std::string_view> folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](std::string_view f) { return IsUnder(path, f); });
}

bool IsNetworkType(std::string_view type)
{
    if (std::find(kNetworkTypes.begin(), kNetworkTypes.end(), type) != kNetworkTypes.end()) return true;
    if (!type.starts_with("fuse.")) return false;
    // Cuts off "fuse.", so "fuse.sshfs" is looked up as "sshfs".
    type.remove_prefix(5);
    return std::find(kNetworkFuse.begin(), kNetworkFuse.end(), type) != kNetworkFuse.end();
}

// A field of the mounts table: blanks, tabs, line breaks and backslashes come as \ooo.
std::string Unescape(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            // Three octal digits make one byte: \040 is 4 << 3 = 32, a blank, so /mnt/My\040Disk
            // becomes "/mnt/My Disk". An incomplete escape is copied as it is.
            text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

struct MOUNT_LINE {
    std::string source;
    fs::path point;
    std::string type;
};

// What a mount shows in the tree; empty for a mount that shows nothing.
std::optional<DRIVE_ROOT> VolumeOf(const MOUNT_LINE& mount)
{
    // Tested before the device rule, because a network source such as host:/share does not start
    // with /dev/ and would be dropped there.
    if (IsNetworkType(mount.type))
        return DRIVE_ROOT{mount.point, mount.point.string() + " ( " + mount.source + " )", qor::TreeIcon::Network};
    const bool onDevice = mount.source.starts_with("/dev/") && mount.type != "squashfs";
    const bool media = IsAnyUnder(mount.point, kMediaFolders);
    // Media folders take precedence over system folders, since /run/media lies under /run and
    // would otherwise be hidden.
    if (!onDevice || (!media && IsAnyUnder(mount.point, kSystemFolders))) return std::nullopt;
    return DRIVE_ROOT{mount.point, {}, media ? qor::TreeIcon::Removable : qor::TreeIcon::Drive};
}

}  // namespace

std::vector<DRIVE_ROOT> ListDriveRoots(std::string_view mountsTable, const fs::path& home)
{
    std::vector<DRIVE_ROOT> roots{{"/", {}, qor::TreeIcon::Drive}};
    fs::path homeFolder = home.lexically_normal();
    // Drops a trailing slash, so that the home folder compares equal to a mount point written
    // without one.
    if (!homeFolder.has_filename() && homeFolder.has_relative_path()) homeFolder = homeFolder.parent_path();
    if (homeFolder.is_absolute() && homeFolder != "/") roots.push_back({homeFolder, {}, qor::TreeIcon::Home});
    // Marks the end of the built-in roots. Only these need comparing with the volumes later, as
    // mount points are already unique among themselves.
    const std::size_t fixed = roots.size();

    // A mount point mounted over again shows what was mounted last, in the place of the first.
    std::vector<fs::path> points;
    // Runs parallel to points, index by index. Empty entries are kept, so a later mount that shows
    // nothing can replace a visible one at the same point.
    std::vector<std::optional<DRIVE_ROOT>> volumes;
    std::istringstream lines{std::string(mountsTable)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string source, point, type;
        // Lines with fewer than three fields are skipped, and further fields are ignored.
        if (!(fields >> source >> point >> type)) continue;
        const MOUNT_LINE mount{Unescape(source), fs::path(Unescape(point)).lexically_normal(), type};
        if (!mount.point.is_absolute()) continue;
        const auto at = std::find(points.begin(), points.end(), mount.point);
        if (at == points.end()) {
            points.push_back(mount.point);
            volumes.push_back(VolumeOf(mount));
        } else {
            volumes[static_cast<std::size_t>(at - points.begin())] = VolumeOf(mount);
        }
    }
    for (std::optional<DRIVE_ROOT>& volume : volumes) {
        if (!volume) continue;
        const bool listed = std::any_of(roots.begin(), roots.begin() + static_cast<std::ptrdiff_t>(fixed),
                                        [&](const DRIVE_ROOT& r) { return r.path == volume->path; });
        // A volume mounted at "/" or at the home folder adds no second entry; the built-in root
        // keeps its icon.
        if (!listed) roots.push_back(std::move(*volume));
    }
    return roots;
}

std::vector<DRIVE_ROOT> SystemDriveRoots()
{
    std::string table;
    for (const char* name : {"/proc/self/mounts", "/proc/mounts"}) {
        std::ifstream in(name);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        table = text.str();
        break;
    }
    const char* home = std::getenv("HOME");
    // Without HOME the path is empty and therefore not absolute, so no home entry is made.
    std::vector<DRIVE_ROOT> roots = ListDriveRoots(table, home != nullptr ? fs::path(home) : fs::path());
    std::erase_if(roots, [](const DRIVE_ROOT& root) {
        std::error_code ec;
        // A lookup error also yields false, so a root that cannot be examined is removed as well.
        return !fs::is_directory(root.path, ec);
    });
    return roots;
}
