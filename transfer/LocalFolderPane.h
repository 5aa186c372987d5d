#pragma once
// The "Local Computer" part of the main window: the local folder box, the "..." button that
// opens the folder chooser, and the local folder tree, kept in step with each other and with
// the remembered folder (PathToSystemFolder). Files in the tree open with their programs.
// The window forwards its commands and tree events here.

#include "dialog/DialogBehaviour.h"
#include "transfer/DirTreeCtrl.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qor {
class IPromptService;
}

namespace local_folder_ids {
inline constexpr int kTree = 1006;
inline constexpr int kFolderBox = 1027;
inline constexpr int kBrowse = 1009;
// The commands of the tree's pop-up menu.
inline constexpr int kOpenLocalFile = 2029;
inline constexpr int kViewLocalFileData = 2030;
}  // namespace local_folder_ids

class CLocalFolderPane {
public:
    // `strPathToSystemFolder` is the remembered folder, read and updated in place.
    CLocalFolderPane(qor::IPromptService& prompts, std::string& strPathToSystemFolder,
                     CDirTreeCtrl::DriveSource drives = SystemDriveRoots);

    // From the window's OnInitDialog.
    void Attach(qor::IDialogView& view);
    // What the pop-up menu's "View File Data" does with the file; the menu offers it only then.
    void SetFileViewer(std::function<void(const std::filesystem::path&)> viewer) { m_viewFile = std::move(viewer); }
    CDirTreeCtrl& Tree() { return m_tree; }

    // Once, after the window has appeared: the drives, then the remembered folder (the
    // working folder the first time, which is remembered from then on) selected and shown in
    // the folder box.
    void Setup();
    // The window's commands and tree events; false for those of other controls.
    bool OnCommand(int id);
    bool OnTreeNotify(int id, const qor::TreeNotify& notify);
    // After a transfer run: the root folder is selected, its folder read afresh.
    void SelectFolder(const std::filesystem::path& folder);
    // After a transfer run: the tree opens down to the files it wrote, the selection unchanged.
    void ShowFiles(const std::vector<std::filesystem::path>& files);
    // When the window closes: a selected folder becomes the remembered one.
    void OnWindowClose();

    void OnBrowseFolder();
    void OnTreeSelChanged();
    void OnTreeDblClk();
    void OnTreeRClick();
    void OnOpenLocalFile();

private:
    // The selected file item's path, or empty for a folder or no selection.
    std::filesystem::path SelectedFile() const;
    qor::IDialogView& View() const;

    qor::IPromptService& m_prompts;
    std::string& m_strPathToSystemFolder;
    CDirTreeCtrl m_tree;
    qor::IDialogView* m_pView = nullptr;
    std::function<void(const std::filesystem::path&)> m_viewFile;
};
