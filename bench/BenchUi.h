#pragma once
// What the window benchmarks share: the toolkit started as the program starts it, a prompt
// service that counts messages (any message means the run went wrong) and a flush of the
// toolkit's pending events.

#include "dialog/PromptService.h"
#include "dialog/ui/ToolkitSettings.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace qorbench {

// False, after saying so on stderr, when wx cannot start (no display).
inline bool StartToolkit(char* argv0, const char* program)
{
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char* wxArgv[] = {argv0, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "%s: wx cannot start (is there a display? try xvfb-run)\n", program);
        return false;
    }
    wxTheApp->CallOnInit();
    qor::ui::SetUpToolkit();
    return true;
}

class CountingPrompts final : public qor::IPromptService {
public:
    explicit CountingPrompts(qor::MessageResult answer = qor::MessageResult::Ok) : m_answer(answer) {}

    qor::MessageResult ShowMessage(std::string_view text, qor::MessageIcon, qor::MessageButtons) override
    {
        ++messages;
        last = text;
        return m_answer;
    }
    std::optional<std::filesystem::path> ChooseFolder(std::string_view, const std::filesystem::path&) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFile(const qor::FileChoice&) override { return std::nullopt; }
    void ShowHelpTopic(int) override {}
    bool OpenWithAssociatedProgram(const std::filesystem::path&) override { return false; }

    int messages = 0;
    std::string last;

private:
    qor::MessageResult m_answer;
};

inline void Flush()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

}  // namespace qorbench
