#include "app/ui/HelpBook.h"

#include "app/HelpTopics.h"
#include "dialog/PromptService.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <utility>

namespace {

// The help window at a size that shows the contents beside a readable page.
class CHelpController final : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override
    {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        dialog->SetSize(dialog->FromDIP(wxSize(860, 620)));
        dialog->CentreOnParent();
        return dialog;
    }
};

}  // namespace

CHelpBook::CHelpBook(wxString bookFile, qor::IPromptService& prompts)
    : m_bookFile(std::move(bookFile)), m_prompts(prompts)
{
}

CHelpBook::~CHelpBook() = default;

void CHelpBook::ShowHelpTopic(int topicId)
{
    if (!m_controller) {
        // The book is a zip archive; its pages are read through the archive file system.
        static const bool s_archives = [] {
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
            return true;
        }();
        static_cast<void>(s_archives);
        // Help opens as a modal dialog over the window that asked, and ends before that one can.
        m_controller = std::make_unique<CHelpController>(wxHF_DEFAULT_STYLE | wxHF_DIALOG | wxHF_MODAL);
        wxLogNull quiet;
        m_controller->AddBook(m_bookFile);
    }
    wxWindow* focus = wxWindow::FindFocus();
    m_controller->SetParentWindow(focus != nullptr ? wxGetTopLevelParent(focus) : wxGetActiveWindow());
    bool shown = false;
    {
        wxLogNull quiet;
        shown = m_controller->Display(topicId);
    }
    if (shown) return;
    m_prompts.ShowMessage(HelpNotFoundText(topicId), qor::MessageIcon::None);
    wxLogNull quiet;
    m_controller->DisplayContents();
}
