#pragma once
// The program's help: an HTML help book beside the executable, shown at a topic id over the
// window the user works in, until the user leaves it. A topic the book does not have is
// reported, and the book opens at its contents instead.

#include <wx/string.h>

#include <memory>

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
    class CController;
    std::unique_ptr<CController> m_controller;
};
