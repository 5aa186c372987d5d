/*
 * Shows local folders in a tree control and reads each one from disk only when it is opened. The
 * tree itself holds the names; the code stores paths only for the drive items, and GetItemPath
 * rebuilds the others by climbing to a drive. Attach must come first, then InitTree, which fills
 * the drive list that every path lookup depends on. SelectPath and ShowPath find the drive of a
 * path, then walk down one component at a time, refilling folders through Reopen. Filling a folder
 * appends, so callers delete the old children, the empty child included, beforehand.
 */
#include "transfer/DirTreeCtrl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;
using qor::kNoTreeItem;
using qor::TreeIcon;
using qor::TreeItem;

namespace {

char Lower(char c)
{
    // tolower is undefined for negative values other than EOF, which bytes above 127 would be
    // where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

// Without "." and "..", and without a trailing "/" (the root folder aside).
fs::path Normalise(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    // "/a/b/" ends in an empty file name, so its parent "/a/b" is taken. "/" has no relative part
    // and stays whole. Without this, the empty last component would be looked up as a child name.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

enum class EntryKind { Folder, File, Unknown };

// What the tree would show for a folder entry; Unknown when the entry cannot be looked up
// (a dangling link), which the tree leaves out.
EntryKind KindOf(const fs::directory_entry& entry)
{
    std::error_code ec;
    // status follows links, so a link to a folder is listed as a folder.
    const fs::file_status status = entry.status(ec);
    if (ec || !fs::exists(status)) return EntryKind::Unknown;
    return fs::is_directory(status) ? EntryKind::Folder : EntryKind::File;
}

// Calls visit(entry) for the folder's entries until it returns false. A folder that cannot be
// read, or stops being readable, simply ends the listing.
template <class Visit>
void ForEachEntry(const fs::path& folder, Visit visit)
{
    std::error_code ec;
    // Both the constructor and increment report through ec, so an unreadable folder does not throw
    // out of the loop.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!visit(*it)) return;
}

bool IsHidden(const fs::path& path)
{
    return path.filename().string().starts_with('.');
}

// The path with each component as on the disk: the exact name where it exists, else the first
// folder whose name differs only in case. Empty when a component matches nothing.
fs::path MatchOnDisk(const fs::path& path)
{
    // Works from the root down, each step searching the folder already matched, so one wrongly
    // cased parent does not spoil the components after it.
    fs::path found = path.root_path();
    for (const fs::path& component : path.relative_path()) {
        std::error_code ec;
        // An exact match may be a file or a folder, but the search that ignores case below accepts
        // folders only. A file name in the wrong case therefore gives an empty result.
        if (fs::exists(found / component, ec)) {
            found /= component;
            continue;
        }
        CSortStringArray candidates;
        ForEachEntry(found, [&](const fs::directory_entry& entry) {
            const std::string name = entry.path().filename().string();
            if (EqualIgnoringCase(name, component.string()) && KindOf(entry) == EntryKind::Folder)
                candidates.push_back(name);
            return true;
        });
        if (candidates.empty()) return {};
        candidates.Sort();
        found /= candidates.front();
    }
    return found;
}

}  // namespace

void CSortStringArray::Sort()
{
    std::stable_sort(begin(), end(), LessIgnoringCase);
}

CDirTreeCtrl::CDirTreeCtrl(DriveSource drives) : m_drives(std::move(drives)) {}

void CDirTreeCtrl::Attach(qor::IDialogView& view, int id)
{
    m_pView = &view;
    m_nId = id;
}

qor::IDialogView& CDirTreeCtrl::View() const
{
    // Working on a tree before attaching it to its window is a wiring fault.
    if (m_pView == nullptr) std::abort();
    return *m_pView;
}

bool CDirTreeCtrl::InitTree(bool bShowFiles)
{
    m_bShowFiles = bShowFiles;
    return FillDrives();
}

bool CDirTreeCtrl::FillDrives()
{
    View().DeleteTreeChildren(m_nId, kNoTreeItem);
    // The handles stored here belong to the items just deleted. Both go together, because
    // GetItemPath and DriveOf take any handle in this list for a live drive item.
    m_drivePaths.clear();
    const std::vector<DRIVE_ROOT> drives = m_drives ? m_drives() : std::vector<DRIVE_ROOT>();
    if (drives.empty()) return false;
    for (const DRIVE_ROOT& drive : drives) {
        const TreeItem item = InsertItem(kNoTreeItem, drive.path, drive.label, drive.icon);
        if (item != kNoTreeItem && HasChildren(drive.path)) AddEmptyChild(item);
    }
    return true;
}

void CDirTreeCtrl::FillFolder(TreeItem item, const fs::path& path)
{
    CSortStringArray folders;
    CSortStringArray files;
    ForEachEntry(path, [&](const fs::directory_entry& entry) {
        switch (KindOf(entry)) {
        case EntryKind::Folder:
            folders.push_back(entry.path().string());
            break;
        case EntryKind::File:
            if (m_bShowFiles) files.push_back(entry.path().string());
            break;
        case EntryKind::Unknown:
            break;
        }
        return true;
    });
    // These are full paths with the same parent, so sorting them orders them by name.
    folders.Sort();
    files.Sort();

    View().SetTreeRedraw(m_nId, false);
    View().SetWaitCursor(true);
    for (const std::string& folder : folders) {
        const TreeItem child = InsertPathItem(item, folder, {});
        // The empty child makes the expand button appear without reading the whole folder yet.
        if (child != kNoTreeItem && HasChildren(folder)) AddEmptyChild(child);
    }
    for (const std::string& file : files) InsertPathItem(item, file, {});
    View().SetTreeRedraw(m_nId, true);
    View().SetWaitCursor(false);
}

bool CDirTreeCtrl::HasChildren(const fs::path& path) const
{
    bool found = false;
    ForEachEntry(path, [&](const fs::directory_entry& entry) {
        const EntryKind kind = KindOf(entry);
        found = kind == EntryKind::Folder || (kind == EntryKind::File && m_bShowFiles && !IsHidden(entry.path()));
        // Stops at the first entry that counts, so a large folder is rarely read to its end.
        return !found;
    });
    return found;
}

TreeItem CDirTreeCtrl::InsertPathItem(TreeItem parent, const fs::path& path, std::string_view label)
{
    // The icon given here matters only without a parent; below a drive, InsertItem picks folder or
    // file icons itself.
    return InsertItem(parent, path, label, TreeIcon::Drive);
}

TreeItem CDirTreeCtrl::InsertItem(TreeItem parent, const fs::path& path, std::string_view label, TreeIcon driveIcon)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // The entry may have vanished since it was listed, and then no item is made for it.
    if (ec || !fs::exists(status)) return kNoTreeItem;
    const fs::path normal = Normalise(path);
    if (parent == kNoTreeItem) {
        // The temporary path string lives until the whole call ends, so a view of it is valid as
        // the argument.
        const TreeItem drive = View().InsertTreeItem(m_nId, kNoTreeItem, label.empty() ? normal.string() : label,
                                                     driveIcon, driveIcon);
        // Stored in normalised form, because DriveOf compares component by component and a
        // trailing empty one would never match.
        if (drive != kNoTreeItem) m_drivePaths.emplace_back(drive, normal);
        return drive;
    }
    const bool folder = fs::is_directory(status);
    return View().InsertTreeItem(m_nId, parent, LastComponent(normal.string()), folder ? TreeIcon::Folder : TreeIcon::File,
                                 folder ? TreeIcon::FolderOpen : TreeIcon::File);
}

void CDirTreeCtrl::AddEmptyChild(TreeItem item)
{
    View().InsertTreeItem(m_nId, item, {}, TreeIcon::None, TreeIcon::None);
}

TreeItem CDirTreeCtrl::FindChildByName(TreeItem parent, std::string_view name) const
{
    // Remembers the first match that ignores case while the search for an exact one goes on. With
    // children "Data" and "data", the name "data" gives the second and "DATA" the first.
    TreeItem caseless = kNoTreeItem;
    for (TreeItem child = View().GetFirstTreeChild(m_nId, parent); child != kNoTreeItem;
         child = View().GetNextTreeSibling(m_nId, child)) {
        const std::string text = View().GetTreeItemText(m_nId, child);
        if (text == name) return child;
        if (caseless == kNoTreeItem && EqualIgnoringCase(text, name)) caseless = child;
    }
    return caseless;
}

TreeItem CDirTreeCtrl::DriveOf(const fs::path& path, std::size_t& depth) const
{
    // Compares whole components, so /mnt/usb does not hold /mnt/usb2. With drives "/" and
    // "/mnt/usb", the path /mnt/usb/x matches 1 component of the first and 3 of the second, so the
    // second wins with depth 3. On a tie the earlier drive stays, and depth is written only when a
    // drive matches.
    TreeItem best = kNoTreeItem;
    for (const auto& [item, folder] : m_drivePaths) {
        std::size_t matched = 0;
        auto p = path.begin();
        bool prefix = true;
        for (const fs::path& component : folder) {
            if (p == path.end() || !EqualIgnoringCase(component.string(), p->string())) {
                prefix = false;
                break;
            }
            ++p;
            ++matched;
        }
        if (prefix && (best == kNoTreeItem || matched > depth)) {
            best = item;
            depth = matched;
        }
    }
    return best;
}

bool CDirTreeCtrl::PathIsInTree(const fs::path& path) const
{
    const fs::path normal = Normalise(path);
    std::size_t depth = 0;
    // A relative path is refused before any lookup, since drives are matched from the root.
    if (!normal.is_absolute() || DriveOf(normal, depth) == kNoTreeItem) return false;
    const fs::path onDisk = MatchOnDisk(normal);
    std::error_code ec;
    return !onDisk.empty() && fs::is_directory(onDisk, ec);
}

bool CDirTreeCtrl::SelectPath(const fs::path& path)
{
    if (!PathIsInTree(path)) return false;
    const fs::path normal = Normalise(path);
    std::size_t depth = 0;
    TreeItem current = DriveOf(normal, depth);

    View().SetTreeRedraw(m_nId, false);
    Reopen(current);
    auto component = normal.begin();
    // The drive item already stands for the first depth components, so the walk starts after them:
    // for drive /mnt/usb and path /mnt/usb/x, at "x".
    std::advance(component, static_cast<std::ptrdiff_t>(depth));
    for (; component != normal.end() && current != kNoTreeItem; ++component) {
        current = FindChildByName(current, component->string());
        // Each level must be filled before the next name is searched, since an unopened folder has
        // only its empty child. The target folder is opened too.
        if (current != kNoTreeItem) Reopen(current);
    }
    // The walk can end without an item if the disk changed after PathIsInTree looked, so the item
    // found is checked again before it is selected.
    const bool found = current != kNoTreeItem && IsFolderItem(current);
    if (found) View().SelectTreeItem(m_nId, current);
    View().SetTreeRedraw(m_nId, true);
    return found;
}

bool CDirTreeCtrl::ShowPath(const fs::path& path)
{
    const fs::path normal = Normalise(path);
    std::size_t depth = 0;
    TreeItem current = normal.is_absolute() ? DriveOf(normal, depth) : kNoTreeItem;
    if (current == kNoTreeItem) return false;
    View().SetTreeRedraw(m_nId, false);
    auto component = normal.begin();
    std::advance(component, static_cast<std::ptrdiff_t>(depth));
    for (; component != normal.end() && current != kNoTreeItem; ++component) {
        const std::string name = component->string();
        // An expanded folder is searched as it stands, which avoids a needless read. A collapsed
        // one, or one lacking the name, is reopened and searched once more. The last item found is
        // not opened itself.
        TreeItem next = View().IsTreeItemExpanded(m_nId, current) ? FindChildByName(current, name) : kNoTreeItem;
        if (next == kNoTreeItem) {
            Reopen(current);
            next = FindChildByName(current, name);
        }
        current = next;
    }
    View().SetTreeRedraw(m_nId, true);
    return current != kNoTreeItem;
}

void CDirTreeCtrl::Reopen(TreeItem item)
{
    // Open folders and the selection are remembered by name, because deleting the children below
    // makes their handles useless.
    std::vector<Names> open;
    Names names;
    CollectOpenFolders(item, names, open);
    Names selected;
    bool selectedBelow = false;
    // Climbs from the selection towards the top, putting each name in front, until it meets the
    // item. If it never does, the selection lies elsewhere and is left alone. If the item itself
    // is selected, the name list stays empty.
    for (TreeItem up = GetSelectedItem(); up != kNoTreeItem && !selectedBelow; up = View().GetTreeParent(m_nId, up)) {
        selectedBelow = up == item;
        if (!selectedBelow) selected.insert(selected.begin(), View().GetTreeItemText(m_nId, up));
    }

    if (View().IsTreeItemExpanded(m_nId, item)) View().ExpandTreeItem(m_nId, item, false);
    View().DeleteTreeChildren(m_nId, item);
    FillFolder(item, GetItemPath(item));
    View().ExpandTreeItem(m_nId, item, true);
    // Parents come before their children in this list, so each folder is looked up in a level
    // already refilled. One that has since disappeared is skipped, and the lookups of folders
    // below it fail the same way.
    for (const Names& folder : open) {
        const TreeItem again = FindByNames(item, folder);
        if (again == kNoTreeItem) continue;
        // Removes the empty child that FillFolder gave this folder when its parent was filled.
        View().DeleteTreeChildren(m_nId, again);
        FillFolder(again, GetItemPath(again));
        View().ExpandTreeItem(m_nId, again, true);
    }
    if (!selectedBelow) return;
    if (const TreeItem again = FindByNames(item, selected); again != kNoTreeItem) View().SelectTreeItem(m_nId, again);
}

void CDirTreeCtrl::CollectOpenFolders(TreeItem item, Names& names, std::vector<Names>& open) const
{
    for (TreeItem child = View().GetFirstTreeChild(m_nId, item); child != kNoTreeItem;
         child = View().GetNextTreeSibling(m_nId, child)) {
        if (!View().IsTreeItemExpanded(m_nId, child)) continue;
        // names works as a stack shared by the recursion: pushed here, copied into open, popped
        // after the descent. With a, a/b and c open, the result is {a}, {a, b}, {c}.
        names.push_back(View().GetTreeItemText(m_nId, child));
        open.push_back(names);
        CollectOpenFolders(child, names, open);
        names.pop_back();
    }
}

TreeItem CDirTreeCtrl::FindByNames(TreeItem item, const Names& names) const
{
    for (const std::string& name : names) {
        if (item == kNoTreeItem) break;
        item = FindChildByName(item, name);
    }
    // An empty name list gives the starting item itself, which Reopen relies on when that item was
    // selected.
    return item;
}

fs::path CDirTreeCtrl::GetItemPath(TreeItem item) const
{
    std::vector<std::string> names;
    // Names are gathered from the bottom up until a drive item supplies the real folder, then
    // appended in reverse. A drive's text may be a label and so cannot serve as a path.
    for (TreeItem up = item; up != kNoTreeItem; up = View().GetTreeParent(m_nId, up)) {
        const auto drive = std::find_if(m_drivePaths.begin(), m_drivePaths.end(),
                                        [up](const auto& entry) { return entry.first == up; });
        if (drive == m_drivePaths.end()) {
            names.push_back(View().GetTreeItemText(m_nId, up));
            continue;
        }
        fs::path path = drive->second;
        for (auto name = names.rbegin(); name != names.rend(); ++name) path /= *name;
        return path;
    }
    // No drive was met, as for kNoTreeItem, so callers must expect an empty path.
    return {};
}

bool CDirTreeCtrl::IsFolderItem(TreeItem item) const
{
    const fs::path path = GetItemPath(item);
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

TreeItem CDirTreeCtrl::GetSelectedItem() const
{
    return View().GetTreeSelection(m_nId);
}

std::string CDirTreeCtrl::LastComponent(std::string_view path)
{
    // "/a/b/" gives "b", and "/" gives an empty text.
    if (path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void CDirTreeCtrl::OnItemExpanded(TreeItem item, bool bExpanded)
{
    // Needed both ways: on expanding it drops the empty child, on collapsing the real contents, so
    // that exactly one empty child is left afterwards.
    View().DeleteTreeChildren(m_nId, item);
    if (bExpanded)
        FillFolder(item, GetItemPath(item));
    else
        AddEmptyChild(item);
}
