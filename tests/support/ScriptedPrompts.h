#pragma once
// A prompt service for tests: records every message, chooser, help request and opened file,
// and answers questions and choosers from a script. A question without a scripted answer
// fails the test.

#include "dialog/PromptService.h"

#include <deque>
#include <string>
#include <vector>

namespace qortest {

class ScriptedPrompts final : public qor::IPromptService {
public:
    struct Message {
        std::string text;
        qor::MessageIcon icon;
        qor::MessageButtons buttons;
    };

    // The answer to the next Yes/No question.
    void AnswerNext(qor::MessageResult answer) { m_answers.push_back(answer); }
    // The next chooser's result (empty: the user cancels).
    void ChooseNext(std::optional<std::filesystem::path> path) { m_choices.push_back(std::move(path)); }

    const std::vector<Message>& Messages() const { return m_messages; }
    // The text of the only message shown; fails the test when there is not exactly one.
    std::string OnlyMessage() const;
    const std::vector<int>& HelpTopics() const { return m_helpTopics; }
    const std::vector<std::string>& ChooserTitles() const { return m_chooserTitles; }
    // Where each chooser opened.
    const std::vector<std::filesystem::path>& ChooserStarts() const { return m_chooserStarts; }
    // The names and filters the file choosers proposed.
    const std::vector<std::string>& ChooserFileNames() const { return m_chooserFileNames; }
    const std::vector<std::string>& ChooserFilters() const { return m_chooserFilters; }
    // The files opened with their programs.
    const std::vector<std::filesystem::path>& OpenedFiles() const { return m_openedFiles; }
    void Clear();

    qor::MessageResult ShowMessage(std::string_view text, qor::MessageIcon icon,
                                   qor::MessageButtons buttons = qor::MessageButtons::Ok) override;
    std::optional<std::filesystem::path> ChooseFolder(std::string_view title,
                                                      const std::filesystem::path& start) override;
    std::optional<std::filesystem::path> ChooseFile(const qor::FileChoice& choice) override;
    void ShowHelpTopic(int topicId) override { m_helpTopics.push_back(topicId); }
    bool OpenWithAssociatedProgram(const std::filesystem::path& file) override;

private:
    std::optional<std::filesystem::path> NextChoice(std::string_view title);

    std::deque<qor::MessageResult> m_answers;
    std::deque<std::optional<std::filesystem::path>> m_choices;
    std::vector<Message> m_messages;
    std::vector<int> m_helpTopics;
    std::vector<std::string> m_chooserTitles;
    std::vector<std::filesystem::path> m_chooserStarts;
    std::vector<std::string> m_chooserFileNames;
    std::vector<std::string> m_chooserFilters;
    std::vector<std::filesystem::path> m_openedFiles;
};

}  // namespace qortest
