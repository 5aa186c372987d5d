// Which mounts stand for drives at the top of the local folder tree.

#include "transfer/DriveRoots.h"

#include <gtest/gtest.h>

namespace {

using qor::TreeIcon;

// Holds the path as text, so a whole list can be written as literals and compared in one
// EXPECT_EQ.
struct Root {
    std::string path;
    std::string label;
    TreeIcon icon;
    friend bool operator==(const Root&, const Root&) = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Root. Without it a failed comparison would print the bytes of the objects instead of the rows.
void PrintTo(const Root& r, std::ostream* os)
{
    *os << "{" << r.path << ", \"" << r.label << "\", " << static_cast<int>(r.icon) << "}";
}

// Keeps the order in which ListDriveRoots returns the rows, so the comparisons below check order
// as well as content. The home folder is a parameter, which keeps the expected rows independent of
// the account that runs the tests.
std::vector<Root> Roots(std::string_view table, const std::filesystem::path& home = "/home/op")
{
    std::vector<Root> roots;
    for (const DRIVE_ROOT& r : ListDriveRoots(table, home)) roots.push_back({r.path.string(), r.label, r.icon});
    return roots;
}

TEST(DriveRoots, VolumesAndNetworkMountsAfterTheRootAndHomeFolders)
{
    // Each line gives source, mount point, file system type, options and two numbers. The C++ text
    // \\040 reaches the parser as \040, the mount table's escape for a space, so the USB stick is
    // expected with a real space in its path.
    const char* table =
        "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "udev /dev devtmpfs rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "/dev/sda1 /data ext4 rw 0 0\n"
        "filer:/export/logs /mnt/logs nfs4 rw 0 0\n"
        "//nas/share /mnt/nas cifs rw 0 0\n"
        "op@host:/var/log /home/op/remote fuse.sshfs rw 0 0\n"
        "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
        "/dev/sdb1 /run/media/op/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /media/op/CARD exfat rw 0 0\n"
        "/dev/nvme0n1p3 /home ext4 rw 0 0\n"
        "not a line\n";
    // The root and home folders come first and the rest follow the table's order, which is why
    // /home stands last. The table's own line for / adds no second row. Just the network mounts
    // carry a label, made of the mount point and the source.
    EXPECT_EQ(Roots(table), (std::vector<Root>{
                                {"/", "", TreeIcon::Drive},
                                {"/home/op", "", TreeIcon::Home},
                                {"/data", "", TreeIcon::Drive},
                                {"/mnt/logs", "/mnt/logs ( filer:/export/logs )", TreeIcon::Network},
                                {"/mnt/nas", "/mnt/nas ( //nas/share )", TreeIcon::Network},
                                {"/home/op/remote", "/home/op/remote ( op@host:/var/log )", TreeIcon::Network},
                                {"/run/media/op/USB STICK", "", TreeIcon::Removable},
                                {"/media/op/CARD", "", TreeIcon::Removable},
                                {"/home", "", TreeIcon::Drive},
                            }));
}

TEST(DriveRoots, EachFolderOnceShowingWhatWasMountedLast)
{
    // The home folder is itself a mount point here and must still give one row, with the Home
    // icon.
    const char* table =
        "/dev/sda1 /data ext4 rw 0 0\n"
        "/dev/sdb1 /backup ext4 rw 0 0\n"
        "/dev/sda1 /home/op ext4 rw 0 0\n"
        "server:/data /data nfs rw 0 0\n"     // over the disk: the share shows, in its place
        "tmpfs /backup tmpfs rw 0 0\n";      // over the disk: nothing to show
    // The home folder is passed with a trailing slash and expected without one. If the two
    // spellings counted as different folders, the mount on /home/op would add a second row.
    EXPECT_EQ(Roots(table, "/home/op/"), (std::vector<Root>{
                                             {"/", "", TreeIcon::Drive},
                                             {"/home/op", "", TreeIcon::Home},
                                             {"/data", "/data ( server:/data )", TreeIcon::Network},
                                         }));
    // No home folder, or the root folder as home: the root folder alone.
    EXPECT_EQ(Roots("", ""), (std::vector<Root>{{"/", "", TreeIcon::Drive}}));
    EXPECT_EQ(Roots("", "/"), (std::vector<Root>{{"/", "", TreeIcon::Drive}}));
}

TEST(DriveRoots, ThisSystemHasTheRootFolderFirstAndOnlyFolders)
{
    // Reads the mounts of the machine that runs the test, so the checks are limited to what holds
    // on any of them.
    const std::vector<DRIVE_ROOT> roots = SystemDriveRoots();
    // Stops the test here on an empty list, because front() on an empty vector is undefined.
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front().path, "/");
    for (const DRIVE_ROOT& root : roots) EXPECT_TRUE(std::filesystem::is_directory(root.path)) << root.path;
}

}  // namespace
