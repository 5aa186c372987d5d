/*
 * Keeps a folder tree, a folder box and a remembered folder string in step. Window events arrive
 * through OnCommand and OnTreeNotify, which pass them to the handlers; these read the tree's
 * selection afresh instead of keeping a copy of it. The remembered string belongs to the caller
 * and is held by reference, so it must outlive the pane. Attach has to come before anything that
 * reaches View(). Merely selecting a folder changes the box but not the remembered string, which
 * is written by the first Setup, by the folder chooser and on window close.
 */
#include "transfer/LocalFolderPane.h"

#include "dialog/PromptService.h"
#include "resources/Strings.h"
#include "transfer/BrowseForFolder.h"

#include <array>
#include <cstdlib>
#include <span>
#include <system_error>

namespace fs = std::filesystem;
using namespace local_folder_ids;

CLocalFolderPane::CLocalFolderPane(qor::IPromptService& prompts, std::string& strPathToSystemFolder,
                                   CDirTreeCtrl::DriveSource drives)
    : m_prompts(prompts), m_strPathToSystemFolder(strPathToSystemFolder), m_tree(std::move(drives))
{
}

void CLocalFolderPane::Attach(qor::IDialogView& view)
{
    m_pView = &view;
    m_tree.Attach(view, kTree);
}

void CLocalFolderPane::Setup()
{
    // The tree has to be filled before SelectPath can find a folder in it.
    m_tree.InitTree(true);
    if (m_strPathToSystemFolder.empty()) {
        std::error_code ec;
        const fs::path working = fs::current_path(ec);
        m_tree.SelectPath(working);
        m_strPathToSystemFolder = working.string();
    } else {
        m_tree.SelectPath(m_strPathToSystemFolder);
    }
    // The box shows what the tree really selected, not the path asked for; with no selection it is
    // left as it was.
    if (const qor::TreeItem selected = m_tree.GetSelectedItem(); selected != qor::kNoTreeItem)
        View().SetText(kFolderBox, m_tree.GetItemPath(selected).string());
}

qor::IDialogView& CLocalFolderPane::View() const
{
    // Working before the window attached the pane is a wiring fault.
    if (m_pView == nullptr) std::abort();
    return *m_pView;
}

// The result tells the window whether the command belonged to this pane, so true is returned even
// when the handler found nothing to do.
bool CLocalFolderPane::OnCommand(int id)
{
    switch (id) {
    case kBrowse:
        OnBrowseFolder();
        return true;
    case kOpenLocalFile:
        OnOpenLocalFile();
        return true;
    default:
        return false;
    }
}

bool CLocalFolderPane::OnTreeNotify(int id, const qor::TreeNotify& notify)
{
    if (id != kTree) return false;
    switch (notify.event) {
    case qor::TreeEvent::SelChanged:
        OnTreeSelChanged();
        break;
    case qor::TreeEvent::Expanded:
    case qor::TreeEvent::Collapsed:
        // One handler serves both events; the flag is true for Expanded and false for Collapsed.
        m_tree.OnItemExpanded(notify.item, notify.event == qor::TreeEvent::Expanded);
        break;
    case qor::TreeEvent::DoubleClick:
        OnTreeDblClk();
        break;
    case qor::TreeEvent::RightClick:
        OnTreeRClick();
        break;
    }
    return true;
}

void CLocalFolderPane::SelectFolder(const fs::path& folder)
{
    // The folder box follows the selection, as when the user selects the folder.
    if (m_tree.SelectPath(folder)) OnTreeSelChanged();
}

void CLocalFolderPane::ShowFiles(const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) m_tree.ShowPath(file);
}

// With a file or nothing selected, the remembered folder keeps its earlier value.
void CLocalFolderPane::OnWindowClose()
{
    const qor::TreeItem selected = m_tree.GetSelectedItem();
    if (selected != qor::kNoTreeItem && m_tree.IsFolderItem(selected))
        m_strPathToSystemFolder = m_tree.GetItemPath(selected).string();
}

void CLocalFolderPane::OnBrowseFolder()
{
    CSBDestination chooser(m_prompts, qor::strings::kSelectSystemFolder);
    chooser.m_strStartFolder = m_strPathToSystemFolder;
    // Leaving the chooser without a choice changes neither the string, the tree nor the box.
    if (!chooser.Run()) return;
    m_strPathToSystemFolder = chooser.GetChosenPath().string();
    m_tree.SelectPath(chooser.GetChosenPath());
    View().SetText(kFolderBox, m_strPathToSystemFolder);
}

// Updates the box only. For a selected file /data/a.csv it shows /data; for the folder /data it
// shows /data itself. Without a selection the old text stays.
void CLocalFolderPane::OnTreeSelChanged()
{
    const qor::TreeItem selected = m_tree.GetSelectedItem();
    if (selected == qor::kNoTreeItem) return;
    const fs::path path = m_tree.GetItemPath(selected);
    // A file puts its folder in the box.
    View().SetText(kFolderBox, (m_tree.IsFolderItem(selected) ? path : path.parent_path()).string());
}

// A double click on a folder opens nothing, because SelectedFile returns an empty path for it.
void CLocalFolderPane::OnTreeDblClk()
{
    OnOpenLocalFile();
}

void CLocalFolderPane::OnTreeRClick()
{
    const fs::path file = SelectedFile();
    if (file.empty()) return;
    static constexpr std::array<qor::MenuCommand, 2> kMenu{{{kOpenLocalFile, "Open"}, {kViewLocalFileData, "View File Data"}}};
    // Without a viewer the span is cut to its first entry, so "View File Data" is not offered and
    // the empty m_viewFile is not called below. The order of kMenu therefore matters: "Open" must
    // stay first.
    const auto menu = std::span(kMenu).first(m_viewFile ? 2 : 1);
    switch (View().TrackPopupMenu(menu)) {
    case kOpenLocalFile:
        OnOpenLocalFile();
        break;
    case kViewLocalFileData:
        m_viewFile(file);
        break;
    default:
        break;
    }
}

void CLocalFolderPane::OnOpenLocalFile()
{
    const fs::path file = SelectedFile();
    if (file.empty()) return;
    View().SetWaitCursor(true);
    m_prompts.OpenWithAssociatedProgram(file);
    View().SetWaitCursor(false);
}

// The empty path is the signal for "no file" that callers test before acting.
fs::path CLocalFolderPane::SelectedFile() const
{
    const qor::TreeItem selected = m_tree.GetSelectedItem();
    if (selected == qor::kNoTreeItem || m_tree.IsFolderItem(selected)) return {};
    return m_tree.GetItemPath(selected);
}
