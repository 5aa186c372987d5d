#pragma once
// The program's help: an HTML help book beside the executable, shown at a topic id. A topic
// the book does not have is reported, and the book opens at its first page instead.

#include <wx/string.h>

#include <memory>

class wxHtmlHelpController;

namespace qor {
class IPromptService;
}

class CHelpBook {
public:
    // The prompt service reports missing topics; it must outlive the book.
    CHelpBook(wxString bookFile, qor::IPromptService& prompts);
    ~CHelpBook();
    CHelpBook(const CHelpBook&) = delete;
    CHelpBook& operator=(const CHelpBook&) = delete;

    void ShowHelpTopic(int topicId);

private:
    wxString m_bookFile;
    qor::IPromptService& m_prompts;
    std::unique_ptr<wxHtmlHelpController> m_controller;
};
