// The local folder tree and the controls around it, on a folder tree on disk, through the
// test view.

#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/transfer/LocalFolderWindow.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace qortest;
using qor::kNoTreeItem;
using qor::TreeIcon;
using qor::TreeItem;
using Texts = std::vector<std::string>;

constexpr int kTree = local_folder_ids::kTree;
constexpr int kBox = local_folder_ids::kFolderBox;

// Each test gets its own disk folders, window and view, with the drives already listed and files
// included. Tests act through the view as a user would, or call the tree and pane directly, and
// then read the result back from the view.
class DirTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.Open(window);
        ASSERT_TRUE(Tree().InitTree(true));
    }

    CDirTreeCtrl& Tree() { return window.Tree(); }
    // Looked up by text on each call instead of being kept, because reading a folder afresh
    // replaces the items below it.
    TreeItem Disk() const { return view.TreeItemAt(kTree, {disk.Disk().string()}); }
    TreeItem OnDisk(const Texts& names) const
    {
        Texts texts{disk.Disk().string()};
        texts.insert(texts.end(), names.begin(), names.end());
        return view.TreeItemAt(kTree, texts);
    }
    Texts Children(TreeItem item) const { return view.TreeChildTexts(kTree, item); }
    // A folder that was never opened but has something to show holds one child with an empty text,
    // so having a child at all means having the button.
    bool HasExpandButton(TreeItem item) const { return !view.TreeChildren(kTree, item).empty(); }
    // Redraw-off and the wait cursor are counted, so a call that turns one on without turning it
    // off again, on whichever path it returned, leaves a depth other than 0.
    void ExpectIdle() const
    {
        EXPECT_EQ(view.TreeRedrawOffDepth(kTree), 0);
        EXPECT_EQ(view.WaitCursorDepth(), 0);
    }

    // The order matters: members are built from top to bottom, and the window takes the prompts,
    // the remembered folder and the drive list of the disk. The pane and the test share the string
    // remembered, so a test can set it beforehand and read what the pane stored.
    FolderTreeOnDisk disk;
    ScriptedPrompts prompts;
    std::string remembered;
    CLocalFolderWindow window{prompts, remembered, disk.Drives()};
    FakeDialogView view{kLocalFolderWindow};
};

TEST_F(DirTreeTest, DrivesMakeTheTopLevelAndANetworkMountShowsItsSource)
{
    // The label of a network mount is its mount point plus the source in brackets, so it is not
    // itself a path.
    const std::string share = disk.Net().string() + " ( server:/share )";
    EXPECT_EQ(Children(kNoTreeItem), (Texts{"/", disk.Disk().string(), share}));
    const TreeItem net = view.TreeItemAt(kTree, {share});
    EXPECT_EQ(view.TreeItemIcon(kTree, Disk()), TreeIcon::Drive);
    EXPECT_EQ(view.TreeItemIcon(kTree, net), TreeIcon::Network);
    // Not opened yet: one empty child for the expand button.
    EXPECT_EQ(Children(Disk()), Texts{""});
    EXPECT_EQ(Children(net), Texts{""});

    // A drive's path, for the folder box and for selection, is its mount point.
    EXPECT_EQ(Tree().GetItemPath(net), disk.Net());
    view.ClickTreeItem(kTree, net);
    EXPECT_EQ(view.GetText(kBox), disk.Net().string());
    view.ClickTreeItem(kTree, view.TreeItemAt(kTree, {"/"}));
    EXPECT_EQ(view.GetText(kBox), "/");
}

TEST_F(DirTreeTest, NoDrivesLeaveTheTreeEmpty)
{
    // This second tree is attached to the control that SetUp has already filled, so the check
    // below also shows that InitTree removes the old items when there are no drives.
    CDirTreeCtrl empty([] { return std::vector<DRIVE_ROOT>(); });
    empty.Attach(view, kTree);
    EXPECT_FALSE(empty.InitTree(true));
    EXPECT_TRUE(Children(kNoTreeItem).empty());
}

TEST_F(DirTreeTest, AnOpenedFolderListsFoldersThenFilesEachSortedWithoutRegardToCase)
{
    // The names are sorted within two groups, so Logs comes before A.txt. A hidden file is listed
    // like others once its folder is open, even though it earns the folder no expand button.
    view.ClickExpandButton(kTree, Disk());
    EXPECT_EQ(Children(Disk()), (Texts{"alpha", "Beta", "Gamma", "hiddendir", "hiddenfiles", "Logs", ".hidden.txt",
                                      "A.txt", "b.csv"}));
    // Only hidden files inside: no expand button; a hidden folder counts.
    const std::pair<const char*, bool> buttons[] = {
        {"alpha", false},       {"Beta", true},  {"Gamma", true},  {"hiddendir", true},
        {"hiddenfiles", false}, {"Logs", true},  {"A.txt", false},
    };
    for (const auto& [name, button] : buttons) EXPECT_EQ(HasExpandButton(OnDisk({name})), button) << name;
    EXPECT_EQ(view.TreeItemIcon(kTree, OnDisk({"Beta"})), TreeIcon::Folder);
    EXPECT_EQ(view.TreeItemSelectedIcon(kTree, OnDisk({"Beta"})), TreeIcon::FolderOpen);
    EXPECT_EQ(view.TreeItemIcon(kTree, OnDisk({"b.csv"})), TreeIcon::File);
    ExpectIdle();

    // Without files, a folder that holds only files has nothing to show.
    ASSERT_TRUE(Tree().InitTree(false));
    // InitTree has built the top level anew with the disk closed, so it must be opened again
    // before its children can be read.
    view.ClickExpandButton(kTree, Disk());
    EXPECT_EQ(Children(Disk()), (Texts{"alpha", "Beta", "Gamma", "hiddendir", "hiddenfiles", "Logs"}));
    EXPECT_FALSE(HasExpandButton(OnDisk({"Gamma"})));
}

TEST_F(DirTreeTest, AFolderIsReadAfreshEachTimeItIsOpened)
{
    view.ClickExpandButton(kTree, Disk());
    fs::create_directory(disk.Disk() / "Delta");
    fs::remove(disk.Disk() / "alpha");

    // The disk is open at this point, so this click closes it. Closing drops the children and puts
    // the single empty one back, and the next click then has to read the folder from disk.
    view.ClickExpandButton(kTree, Disk());
    EXPECT_FALSE(view.IsTreeItemExpanded(kTree, Disk()));
    EXPECT_EQ(Children(Disk()), Texts{""});
    view.ClickExpandButton(kTree, Disk());
    EXPECT_EQ(Children(Disk()), (Texts{"Beta", "Delta", "Gamma", "hiddendir", "hiddenfiles", "Logs", ".hidden.txt",
                                      "A.txt", "b.csv"}));
    ExpectIdle();
}

TEST_F(DirTreeTest, SelectPathPrefersTheExactCaseAndFallsBackToAnyCase)
{
    view.ClickExpandButton(kTree, Disk());
    view.ClickExpandButton(kTree, OnDisk({"Logs"}));
    // Made after Logs was opened, so the tree can show it only if SelectPath reads the folder
    // again.
    fs::create_directory(disk.Disk() / "Logs" / "Line B");

    ASSERT_TRUE(Tree().SelectPath(disk.Disk() / "LOGS" / "line a"));
    const TreeItem lineA = OnDisk({"Logs", "Line A"});
    // The path also lies below the drive /, but the item selected is the one under the disk's own
    // mount point.
    EXPECT_EQ(Tree().GetSelectedItem(), lineA);
    EXPECT_EQ(Tree().GetItemPath(lineA), disk.Disk() / "Logs" / "Line A");
    // Each folder on the way was read afresh and is open.
    EXPECT_EQ(Children(OnDisk({"Logs"})), (Texts{"Line A", "Line B"}));
    EXPECT_TRUE(view.IsTreeItemExpanded(kTree, Disk()));
    EXPECT_TRUE(view.IsTreeItemExpanded(kTree, OnDisk({"Logs"})));
    ExpectIdle();

    // Two folders whose names differ only in case: each is found by its own name.
    fs::create_directory(disk.Disk() / "logs");
    // The tree has not listed the new folder yet. Comparing with the items already shown would
    // settle for Logs, so the folder has to be read before the names are matched. The test needs a
    // file system that tells the two names apart.
    ASSERT_TRUE(Tree().SelectPath(disk.Disk() / "logs"));
    EXPECT_EQ(view.GetTreeItemText(kTree, Tree().GetSelectedItem()), "logs");
    // The slash at the end must not count as a further, empty name.
    ASSERT_TRUE(Tree().SelectPath(disk.Disk() / "Logs/"));
    EXPECT_EQ(view.GetTreeItemText(kTree, Tree().GetSelectedItem()), "Logs");
}

TEST_F(DirTreeTest, SelectPathLeavesTheTreeAloneForWhatIsNoFolderOfIt)
{
    view.ClickExpandButton(kTree, Disk());
    view.ClickTreeItem(kTree, OnDisk({"Beta"}));
    const Texts before = Children(Disk());
    // Four ways to be no folder of the tree: a name that does not exist, a file, a relative path
    // and an empty one. The selection and the children must be as before after each.
    for (const fs::path& path : {disk.Disk() / "missing", disk.Disk() / "A.txt", fs::path("relative/Beta"), fs::path()}) {
        EXPECT_FALSE(Tree().SelectPath(path)) << path;
        EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Beta"})) << path;
        EXPECT_EQ(Children(Disk()), before) << path;
    }
    // The folder missing does not exist, so the two dots must be resolved in the text of the path.
    // What is left is gamma, which matches Gamma without regard to case.
    EXPECT_TRUE(Tree().PathIsInTree(disk.Disk() / "missing" / ".." / "gamma"));
    ExpectIdle();

    // A folder on no listed drive.
    CDirTreeCtrl diskOnly([&] { return std::vector<DRIVE_ROOT>{{disk.Disk(), {}, TreeIcon::Drive}}; });
    diskOnly.Attach(view, kTree);
    ASSERT_TRUE(diskOnly.InitTree(true));
    // The window's own tree lists /, with which every absolute path begins, so a refusal needs a
    // drive list without it.
    EXPECT_FALSE(diskOnly.PathIsInTree(disk.Net()));
    EXPECT_TRUE(diskOnly.SelectPath(disk.Disk() / "Beta" / "sub"));
}

TEST_F(DirTreeTest, TheFolderBoxFollowsTheSelection)
{
    view.ClickExpandButton(kTree, Disk());
    // For a file the box shows the folder that holds it, here the disk itself.
    view.ClickTreeItem(kTree, OnDisk({"b.csv"}));
    EXPECT_EQ(view.GetText(kBox), disk.Disk().string());
    view.ClickTreeItem(kTree, OnDisk({"Gamma"}));
    EXPECT_EQ(view.GetText(kBox), (disk.Disk() / "Gamma").string());
    view.ClickTreeItem(kTree, Disk());
    EXPECT_EQ(view.GetText(kBox), disk.Disk().string());
}

TEST_F(DirTreeTest, FilesOpenWithTheirProgramFromADoubleClickOrTheOpenCommand)
{
    view.ClickExpandButton(kTree, Disk());
    view.DoubleClickTreeItem(kTree, OnDisk({"b.csv"}));
    EXPECT_EQ(prompts.OpenedFiles(), std::vector<fs::path>{disk.Disk() / "b.csv"});
    EXPECT_EQ(view.WaitCursorDepth(), 0);

    // A folder only opens in the tree.
    view.DoubleClickTreeItem(kTree, OnDisk({"Beta"}));
    EXPECT_EQ(prompts.OpenedFiles().size(), 1u);
    EXPECT_EQ(Children(OnDisk({"Beta"})), Texts{"sub"});

    // The answer has to be set before the right click, since the menu is shown and answered within
    // that click.
    view.ChooseFromNextMenu(local_folder_ids::kOpenLocalFile);
    view.RightClickTreeItem(kTree, OnDisk({"A.txt"}));
    // With the answer 0 the menu is shown but nothing is opened: two menus are recorded below, yet
    // A.txt is opened once.
    view.ChooseFromNextMenu(0);
    view.RightClickTreeItem(kTree, OnDisk({"A.txt"}));
    view.RightClickTreeItem(kTree, OnDisk({"Gamma"}));  // no menu for a folder
    EXPECT_EQ(view.MenusShown(), (std::vector<Texts>{{"Open"}, {"Open"}}));
    EXPECT_EQ(prompts.OpenedFiles(), (std::vector<fs::path>{disk.Disk() / "b.csv", disk.Disk() / "A.txt"}));
}

TEST_F(DirTreeTest, SetupSelectsTheRememberedFolderOrFirstTheWorkingFolder)
{
    // The working folder belongs to the whole process. It is put back straight after Setup, before
    // any check, so that later tests do not run in a folder that is removed with this one.
    const fs::path working = fs::current_path();
    fs::current_path(disk.Disk() / "Logs");
    // The remembered string is still empty here, so Setup takes the working folder and stores it.
    window.Pane().Setup();
    fs::current_path(working);
    EXPECT_EQ(remembered, (disk.Disk() / "Logs").string());
    EXPECT_EQ(view.GetText(kBox), remembered);
    EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Logs"}));

    // Stored in the wrong case on purpose: the box must show the name as it is on disk.
    remembered = (disk.Disk() / "gamma").string();
    window.Pane().Setup();
    EXPECT_EQ(view.GetText(kBox), (disk.Disk() / "Gamma").string());
    EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Gamma"}));
}

TEST_F(DirTreeTest, TheChooserSetsTheRememberedFolderTheTreeAndTheBox)
{
    remembered = (disk.Disk() / "Gamma").string();
    // No value stands for a chooser that was cancelled. The remembered folder must stay, and the
    // box stays empty because nothing has been selected in this test so far.
    prompts.ChooseNext(std::nullopt);
    view.Click(local_folder_ids::kBrowse);
    EXPECT_EQ(remembered, (disk.Disk() / "Gamma").string());
    EXPECT_EQ(view.GetText(kBox), "");

    const fs::path chosen = disk.Disk() / "Beta" / "sub";
    prompts.ChooseNext(chosen);
    view.Click(local_folder_ids::kBrowse);
    EXPECT_EQ(prompts.ChooserTitles(), (Texts{"Select System Folder", "Select System Folder"}));
    // The chooser opens at the remembered folder, which the cancelled round left unchanged.
    EXPECT_EQ(prompts.ChooserStarts().back(), disk.Disk() / "Gamma");
    EXPECT_EQ(remembered, chosen.string());
    EXPECT_EQ(view.GetText(kBox), chosen.string());
    EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Beta", "sub"}));
}

TEST_F(DirTreeTest, ClosingRemembersASelectedFolderButNotAFile)
{
    // A value that no item selected here could produce, so any write while the file is selected
    // would show.
    remembered = "/kept";
    view.ClickExpandButton(kTree, Disk());
    view.ClickTreeItem(kTree, OnDisk({"A.txt"}));
    window.Pane().OnWindowClose();
    EXPECT_EQ(remembered, "/kept");
    view.ClickTreeItem(kTree, OnDisk({"Beta"}));
    window.Pane().OnWindowClose();
    EXPECT_EQ(remembered, (disk.Disk() / "Beta").string());
}

TEST_F(DirTreeTest, AfterARunTheRootFolderShowsTheFoldersTheRunMade)
{
    // The same folder is selected before and after the new folders are made. The second call must
    // therefore read the disk again, although its path is already the selected one.
    window.Pane().SelectFolder(disk.Disk() / "Beta");
    view.ClickExpandButton(kTree, OnDisk({"Logs"}));
    fs::create_directories(disk.Disk() / "Beta" / "2024" / "May");
    fs::create_directories(disk.Disk() / "Logs" / "Line B");
    window.Pane().SelectFolder(disk.Disk() / "Beta");
    // The folder 2024 was made after the first selection, and its expand button comes from May
    // inside it.
    EXPECT_EQ(Children(OnDisk({"Beta"})), (Texts{"2024", "sub"}));
    EXPECT_TRUE(HasExpandButton(OnDisk({"Beta", "2024"})));
    EXPECT_EQ(view.GetText(kBox), (disk.Disk() / "Beta").string());
    // A folder the user had open stays open, read afresh as well.
    EXPECT_TRUE(view.IsTreeItemExpanded(kTree, OnDisk({"Logs"})));
    EXPECT_EQ(Children(OnDisk({"Logs"})), (Texts{"Line A", "Line B"}));
    ExpectIdle();
}

TEST_F(DirTreeTest, ShowPathOpensTheTreeDownToNewFilesAndKeepsTheSelectionAndWhatWasOpen)
{
    view.ClickExpandButton(kTree, Disk());
    view.ClickExpandButton(kTree, OnDisk({"Beta"}));
    view.ClickTreeItem(kTree, OnDisk({"Gamma"}));
    // Written since the tree read them: into an open folder, into a closed one, and into
    // folders made for the file.
    struct Case {
        Texts folder;  // from the disk down
        const char* file;
        Texts shown;   // the folder's items afterwards
    };
    const Case cases[] = {
        {{"Beta"}, "new.csv", {"sub", "new.csv"}},
        {{"Logs", "Line A"}, "a.csv", {"a.csv"}},
        {{"Year 2019", "Month 03"}, "m.csv", {"m.csv"}},
    };
    // All the files are written before the first ShowPath, so the later rounds start from a tree
    // that earlier rounds have already read again and opened further.
    for (const Case& c : cases) {
        fs::path file = disk.Disk();
        for (const std::string& name : c.folder) file /= name;
        Touch(file / c.file);
    }
    for (const Case& c : cases) {
        fs::path file = disk.Disk();
        for (const std::string& name : c.folder) file /= name;
        ASSERT_TRUE(Tree().ShowPath(file / c.file)) << c.file;
        EXPECT_EQ(Children(OnDisk(c.folder)), c.shown) << c.file;
        // Grows by one name per step, so that each folder on the way is checked and not just the
        // last: first Year 2019, then Month 03 inside it.
        Texts way;
        for (const std::string& name : c.folder) {
            way.push_back(name);
            EXPECT_TRUE(view.IsTreeItemExpanded(kTree, OnDisk(way))) << c.file << " " << name;
        }
    }
    // Checked again after all the rounds: reading the disk's folder for the later files must not
    // close what was open before.
    EXPECT_TRUE(view.IsTreeItemExpanded(kTree, OnDisk({"Beta"})));
    EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Gamma"}));
    EXPECT_EQ(view.GetText(kBox), (disk.Disk() / "Gamma").string());
    ExpectIdle();

    // A missing file, a relative path and an empty one are refused, and the selection stays on
    // Gamma.
    for (const fs::path& path : {disk.Disk() / "Beta" / "missing.csv", fs::path("relative/new.csv"), fs::path()})
        EXPECT_FALSE(Tree().ShowPath(path)) << path;
    EXPECT_EQ(Tree().GetSelectedItem(), OnDisk({"Gamma"}));
}

TEST(DirTreeText, LastComponentAndCaselessSort)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/Logs", "Logs"}, {"/data/Logs/", "Logs"}, {"Logs", "Logs"}, {"/", ""}, {"/a b", "a b"},
    };
    for (const auto& [path, last] : cases) EXPECT_EQ(CDirTreeCtrl::LastComponent(path), last) << path;

    CSortStringArray names;
    names.assign({"Beta", "alpha", "b", "Gamma", "B", "_x", "10"});
    names.Sort();
    // The underscore, 95, sorts before a, 97, but after Z, 90, so its place ahead of alpha shows
    // that letters are compared in lower case. The names b and B compare equal and come out in the
    // order given.
    EXPECT_EQ(names, (Texts{"10", "_x", "alpha", "b", "B", "Beta", "Gamma"}));
}

}  // namespace
