#pragma once
// The prompt service on wx: message boxes with the program's name as caption, the native
// folder and file choosers, help through the function the application gives, and the
// desktop's program for a file.

#include "dialog/PromptService.h"

#include <functional>
#include <string>

namespace qor::ui {

class CWxPromptService final : public IPromptService {
public:
    CWxPromptService(std::string caption, std::function<void(int)> showHelpTopic);

    MessageResult ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) override;
    std::optional<std::filesystem::path> ChooseFolder(std::string_view title,
                                                      const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> ChooseFile(const FileChoice& choice) override;
    void ShowHelpTopic(int topicId) override;
    bool OpenWithAssociatedProgram(const std::filesystem::path& file) override;

private:
    std::string m_caption;
    std::function<void(int)> m_showHelpTopic;
};

}  // namespace qor::ui
