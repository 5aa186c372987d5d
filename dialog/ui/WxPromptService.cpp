#include "dialog/ui/WxPromptService.h"

#include "dialog/ui/WxText.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <utility>

namespace qor::ui {

namespace {

// The window the user is working in, which owns the prompt.
wxWindow* ActiveWindow()
{
    if (wxWindow* focus = wxWindow::FindFocus()) return wxGetTopLevelParent(focus);
    return wxGetActiveWindow();
}

long IconStyle(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return wxICON_ERROR;
    case MessageIcon::Warning:
        return wxICON_WARNING;
    case MessageIcon::Question:
        return wxICON_QUESTION;
    case MessageIcon::Information:
        return wxICON_INFORMATION;
    case MessageIcon::None:
        break;
    }
    return wxICON_NONE;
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
    const long style = IconStyle(icon) | (buttons == MessageButtons::YesNo ? wxYES_NO : wxOK);
    wxMessageDialog box(ActiveWindow(), ToWx(text), ToWx(m_caption), style);
    switch (box.ShowModal()) {
    case wxID_YES:
        return MessageResult::Yes;
    case wxID_NO:
        return MessageResult::No;
    default:
        return buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
    }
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
    wxFileDialog chooser(ActiveWindow(), ToWx(choice.title), ToWx(choice.folder.string()), ToWx(choice.fileName),
                         choice.filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWx(choice.filter),
                         style);
    if (chooser.ShowModal() != wxID_OK) return std::nullopt;
    return PathOf(chooser.GetPath());
}

void CWxPromptService::ShowHelpTopic(int topicId)
{
    if (m_showHelpTopic) m_showHelpTopic(topicId);
}

bool CWxPromptService::OpenWithAssociatedProgram(const std::filesystem::path& file)
{
    return wxLaunchDefaultApplication(ToWx(file.string()));
}

}  // namespace qor::ui
