#include "app/ui/HelpBook.h"

#include "app/HelpTopics.h"
#include "dialog/PromptService.h"

#include <wx/bookctrl.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <utility>

// The help window at a size that shows the contents beside a readable page. Each showing
// makes its own window, a child of the window that asked, and destroys it when the user leaves
// it: wx would keep it for the next showing, and that window may be gone by then.
class CHelpBook::CController final : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

    // Shows the topic (or, with 0, the contents) and returns once the user has left help;
    // false, without a window, for a topic the book does not have.
    bool ShowModal(int topicId)
    {
        if (topicId != 0 && GetHelpData()->FindPageById(topicId).empty()) return false;
        bool shown = false;
        {
            wxLogNull quiet;
            shown = topicId == 0 ? DisplayContents() : Display(topicId);
        }
        // Leaving by the Close button or Escape ends the run but leaves the window registered;
        // the close box unregisters it but leaves it alive. Neither may outlast this call.
        DestroyHelpWindow();
        if (m_dialog) {
            m_dialog->SetController(nullptr);
            m_dialog->Hide();
            m_dialog->Destroy();
        }
        return shown;
    }

protected:
    wxHtmlHelpDialog* CreateHelpDialog(wxHtmlHelpData* data) override
    {
        wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
        dialog->SetSize(dialog->FromDIP(wxSize(860, 620)));
        dialog->CentreOnParent();
        LayOutPages(dialog);
        m_dialog = dialog;
        return dialog;
    }

private:
    // The pages of the contents, index and search tabs keep a placeholder size until the
    // notebook is shown, and GTK then gives their tree and lists less room than their scroll
    // bars need (and says so). They are laid out at the notebook's size before that.
    static void LayOutPages(wxWindow* window)
    {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
            for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
                wxWindow* page = book->GetPage(i);
                page->SetSize(book->GetClientSize());
                page->Layout();
            }
        }
        for (wxWindow* child : window->GetChildren()) LayOutPages(child);
    }

    wxWeakRef<wxHtmlHelpDialog> m_dialog;
};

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
        m_controller = std::make_unique<CController>(wxHF_DEFAULT_STYLE | wxHF_DIALOG | wxHF_MODAL);
        wxLogNull quiet;
        m_controller->AddBook(m_bookFile);
    }
    wxWindow* focus = wxWindow::FindFocus();
    m_controller->SetParentWindow(focus != nullptr ? wxGetTopLevelParent(focus) : wxGetActiveWindow());
    if (m_controller->ShowModal(topicId)) return;
    m_prompts.ShowMessage(HelpNotFoundText(topicId), qor::MessageIcon::None);
    m_controller->ShowModal(0);
}
