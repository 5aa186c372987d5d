#pragma once
// The local folder tree: the drives at the top (transfer/DriveRoots.h), under each folder its
// folders and then its files, each group sorted without regard to case. A folder that has
// something to show carries one empty child until it is opened, so that the tree draws its
// expand button; it is read afresh each time it is opened. Works through the tree control
// of a window's view.

#include "dialog/DialogView.h"
#include "transfer/DriveRoots.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CSortStringArray : public std::vector<std::string> {
public:
    // Ascending without regard to case; texts equal but for case keep their order.
    void Sort();
};

class CDirTreeCtrl {
public:
    using DriveSource = std::function<std::vector<DRIVE_ROOT>()>;

    explicit CDirTreeCtrl(DriveSource drives = SystemDriveRoots);

    // Works on the tree control `id` of the window `view` from now on, while the window lasts.
    void Attach(qor::IDialogView& view, int id);
    int GetDlgCtrlID() const { return m_nId; }

    // Deletes every item, keeps the flag (files listed under their folders too) and lists the
    // drives; false when there are none.
    bool InitTree(bool bShowFiles);
    bool FillDrives();
    // Lists the folder under `item`: its folders, with their expand buttons, then its files.
    void FillFolder(qor::TreeItem item, const std::filesystem::path& path);
    // Whether the folder holds something the tree shows: a folder (hidden ones too) or, with
    // files shown, a file that is not hidden.
    bool HasChildren(const std::filesystem::path& path) const;
    // Appends the item of `path` under `parent`: its name, or at the top `label` (the path when
    // empty). Nothing, and kNoTreeItem, when the path cannot be looked up.
    qor::TreeItem InsertPathItem(qor::TreeItem parent, const std::filesystem::path& path, std::string_view label);
    // The child named `name`: exactly, else the first whose name differs only in case.
    qor::TreeItem FindChildByName(qor::TreeItem parent, std::string_view name) const;
    // The path lies on one of the drives and names an existing folder, its case matched
    // exactly where it can be and ignored where it must.
    bool PathIsInTree(const std::filesystem::path& path) const;
    // Opens the tree down to the folder, reading each folder on the way afresh, and selects
    // it. False, selecting nothing, when the folder is not in the tree.
    bool SelectPath(const std::filesystem::path& path);
    // Opens the tree down to the file or folder so that it shows, the selection unchanged: a
    // folder on the way is read as it opens, and an open one again when it lacks the next name
    // (made since it was read). False when the path is on no drive or cannot be found.
    bool ShowPath(const std::filesystem::path& path);
    // The path of a folder or file item; a drive item's is its folder.
    std::filesystem::path GetItemPath(qor::TreeItem item) const;
    // The item's path names an existing folder.
    bool IsFolderItem(qor::TreeItem item) const;
    qor::TreeItem GetSelectedItem() const;
    // The text after the last "/", once a trailing "/" is removed; a path without "/" whole.
    static std::string LastComponent(std::string_view path);

    // The user has just expanded the item (its folder is read afresh) or collapsed it (its
    // contents are dropped and the expand button stays).
    void OnItemExpanded(qor::TreeItem item, bool bExpanded);

private:
    qor::TreeItem InsertItem(qor::TreeItem parent, const std::filesystem::path& path, std::string_view label,
                             qor::TreeIcon driveIcon);
    // Item texts from an item down to one of its descendants.
    using Names = std::vector<std::string>;

    void AddEmptyChild(qor::TreeItem item);
    // Collapses the item, drops its contents, reads its folder and expands it. The folders that
    // were open under it open again, read afresh as well, and a selection under it stays.
    void Reopen(qor::TreeItem item);
    // The names down to every folder open under the item, each after those of its parents.
    void CollectOpenFolders(qor::TreeItem item, Names& names, std::vector<Names>& open) const;
    // The descendant of the item those names lead to, or kNoTreeItem.
    qor::TreeItem FindByNames(qor::TreeItem item, const Names& names) const;
    // The drive item whose folder holds the path (the deepest one), or kNoTreeItem.
    qor::TreeItem DriveOf(const std::filesystem::path& path, std::size_t& depth) const;
    qor::IDialogView& View() const;

    DriveSource m_drives;
    qor::IDialogView* m_pView = nullptr;
    int m_nId = 0;
    bool m_bShowFiles = false;
    // The drive items and their folders.
    std::vector<std::pair<qor::TreeItem, std::filesystem::path>> m_drivePaths;
};
