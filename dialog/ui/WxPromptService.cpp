/*
 * Puts the application's questions to the user through wx dialogs and turns the answers into plain
 * values. Each dialog lives on the stack for one call and belongs to the top-level window in use.
 * Texts and paths cross through ToWx and FromWx, and a chooser left without OK gives no path.
 */
#include "dialog/ui/WxPromptService.h"

#include "dialog/ui/MessageDialog.h"
#include "dialog/ui/WxText.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <utility>

namespace qor::ui {

namespace {

// The window the user is working in, which owns the prompt.
wxWindow* ActiveWindow()
{
    // The focused window may be a control deep inside a dialog, so its top-level parent is taken.
    // Without a focused window in this program the active one serves, and that may be null.
    if (wxWindow* focus = wxWindow::FindFocus()) return wxGetTopLevelParent(focus);
    return wxGetActiveWindow();
}

std::filesystem::path PathOf(const wxString& text)
{
    return std::filesystem::path(FromWx(text));
}

}  // namespace

CWxPromptService::CWxPromptService(std::string caption, std::function<void(int)> showHelpTopic)
    : m_caption(std::move(caption)), m_showHelpTopic(std::move(showHelpTopic))
{
}

MessageResult CWxPromptService::ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons)
{
    CMessageDialog box(ActiveWindow(), ToWx(text), ToWx(m_caption), icon, buttons);
    return box.Ask();
}

std::optional<std::filesystem::path> CWxPromptService::ChooseFolder(std::string_view title,
                                                                    const std::filesystem::path& start)
{
    wxDirDialog chooser(ActiveWindow(), ToWx(title), ToWx(start.string()), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    return PathOf(chooser.GetPath());
}

std::optional<std::filesystem::path> CWxPromptService::ChooseFile(const FileChoice& choice)
{
    const long style = choice.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Without a filter of its own the chooser gets wx's default wildcard, which lists all files.
    wxFileDialog chooser(ActiveWindow(), ToWx(choice.title), ToWx(choice.folder.string()), ToWx(choice.fileName),
                         choice.filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWx(choice.filter),
                         style);
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    return PathOf(chooser.GetPath());
}

void CWxPromptService::ShowHelpTopic(int topicId)
{
    // Calling an empty std::function would throw, so without one the request is ignored.
    if (m_showHelpTopic) m_showHelpTopic(topicId);
}

bool CWxPromptService::OpenWithAssociatedProgram(const std::filesystem::path& file)
{
    return wxLaunchDefaultApplication(ToWx(file.string()));
}

}  // namespace qor::ui
