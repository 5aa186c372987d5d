#pragma once
// What the window benchmarks share: a prompt service that counts messages (any message means
// the run went wrong) and a flush of the toolkit's pending events.

#include "dialog/PromptService.h"

#include <wx/app.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qorbench {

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
