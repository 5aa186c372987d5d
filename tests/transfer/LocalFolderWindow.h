#pragma once
// A window with the main window's "Local Computer" controls and its two transfer bars, whose
// behaviour hands the folder controls to CLocalFolderPane as the main window does; and a
// folder tree on disk with drives of its own, for the tree's tests.

#include "dialog/DialogBehaviour.h"
#include "dialog/DialogTemplate.h"
#include "tests/support/TempDir.h"
#include "transfer/DriveRoots.h"
#include "transfer/LocalFolderPane.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace qortest {

inline constexpr int kOverallBar = 1040;
inline constexpr int kFileBar = 1042;

inline constexpr qor::ControlRow kLocalFolderControls[] = {
    {qor::kIdStatic, qor::ControlKind::GroupBox, "Local Computer", {7, 4, 236, 262}},
    {1036, qor::ControlKind::Static, "Select Folder on Local Computer :", {15, 16, 200, 10}},
    {local_folder_ids::kFolderBox, qor::ControlKind::Edit, "", {15, 28, 190, 14}},
    {local_folder_ids::kBrowse, qor::ControlKind::Button, "...", {209, 28, 26, 14}},
    {local_folder_ids::kTree, qor::ControlKind::Tree, "", {15, 46, 220, 180}},
    {kOverallBar, qor::ControlKind::Progress, "", {15, 232, 220, 12}},
    {kFileBar, qor::ControlKind::Progress, "", {15, 248, 220, 12}},
};

inline constexpr qor::DialogTemplate kLocalFolderWindow{
    .id = 9001,
    .title = "Local Computer",
    .width = 250,
    .height = 272,
    .style = qor::dialog_style::kNone,
    .controls = kLocalFolderControls,
};

class CLocalFolderWindow final : public qor::CDialogBehaviour {
public:
    CLocalFolderWindow(qor::IPromptService& prompts, std::string& remembered, CDirTreeCtrl::DriveSource drives)
        : m_pane(prompts, remembered, std::move(drives))
    {
    }

    CLocalFolderPane& Pane() { return m_pane; }
    CDirTreeCtrl& Tree() { return m_pane.Tree(); }

    void OnInitDialog() override { m_pane.Attach(View()); }
    void OnCommand(int id) override
    {
        if (!m_pane.OnCommand(id)) CDialogBehaviour::OnCommand(id);
    }
    void OnTreeNotify(int id, const qor::TreeNotify& notify) override { m_pane.OnTreeNotify(id, notify); }

private:
    CLocalFolderPane m_pane;
};

inline void Touch(const std::filesystem::path& file, std::string_view content = "x")
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// A disk and a network share in a temporary folder, mounted as a mounts table says:
//   disk/  Beta/sub/  alpha/  Gamma/g.txt  hiddenfiles/.secret  hiddendir/.git/  Logs/Line A/
//          b.csv  A.txt  .hidden.txt
//   net/   report.csv
class FolderTreeOnDisk {
public:
    FolderTreeOnDisk()
    {
        namespace fs = std::filesystem;
        fs::create_directories(Disk() / "Beta" / "sub");
        fs::create_directories(Disk() / "alpha");
        Touch(Disk() / "Gamma" / "g.txt");
        Touch(Disk() / "hiddenfiles" / ".secret");
        fs::create_directories(Disk() / "hiddendir" / ".git");
        fs::create_directories(Disk() / "Logs" / "Line A");
        Touch(Disk() / "b.csv");
        Touch(Disk() / "A.txt");
        Touch(Disk() / ".hidden.txt");
        Touch(Net() / "report.csv");
    }

    std::filesystem::path Disk() const { return m_dir / "disk"; }
    std::filesystem::path Net() const { return m_dir / "net"; }
    std::string MountsTable() const
    {
        return "/dev/sda1 / ext4 rw 0 0\n"
               "proc /proc proc rw 0 0\n"
               "/dev/sdb1 " + Escaped(Disk()) + " ext4 rw 0 0\n"
               "server:/share " + Escaped(Net()) + " nfs4 rw 0 0\n";
    }
    // The drives: the root folder, then the disk and the share (no home folder).
    CDirTreeCtrl::DriveSource Drives() const
    {
        return [table = MountsTable()] { return ListDriveRoots(table, {}); };
    }

private:
    // As the mounts table writes a blank.
    static std::string Escaped(const std::filesystem::path& path)
    {
        std::string text;
        for (char c : path.string()) text += c == ' ' ? std::string("\\040") : std::string(1, c);
        return text;
    }

    TempDir m_dir;
};

}  // namespace qortest
