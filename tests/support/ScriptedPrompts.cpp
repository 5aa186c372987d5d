/*
 * Plays the user's part from two queues, one of answers and one of chooser results, each used from
 * the front. Their order counts within a queue but not between the two. Calls are recorded before
 * a queue is consulted, so an unscripted one also shows up in the records.
 */
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace qortest {

std::string ScriptedPrompts::OnlyMessage() const
{
    if (m_messages.size() != 1) {
        ADD_FAILURE() << "expected one message, got " << m_messages.size();
        // ADD_FAILURE does not stop the test, so something must be returned.
        return {};
    }
    return m_messages.front().text;
}

void ScriptedPrompts::Clear()
{
    // Only the records go; answers and choices not yet used stay queued.
    m_messages.clear();
    m_helpTopics.clear();
    m_chooserTitles.clear();
    m_chooserStarts.clear();
    m_chooserFileNames.clear();
    m_chooserFilters.clear();
    m_openedFiles.clear();
}

qor::MessageResult ScriptedPrompts::ShowMessage(std::string_view text, qor::MessageIcon icon,
                                                qor::MessageButtons buttons)
{
    m_messages.push_back({std::string(text), icon, buttons});
    // A plain message takes nothing from the queue, so a queued Yes waits for the next real
    // question.
    if (buttons == qor::MessageButtons::Ok) return qor::MessageResult::Ok;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text;
        return qor::MessageResult::No;
    }
    const qor::MessageResult answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedPrompts::NextChoice(std::string_view title)
{
    m_chooserTitles.emplace_back(title);
    if (m_choices.empty()) {
        ADD_FAILURE() << "unscripted chooser: " << title;
        return std::nullopt;
    }
    // The element is itself optional: an empty one is a scripted cancel, which does not fail the
    // test as an empty queue does.
    auto choice = std::move(m_choices.front());
    m_choices.pop_front();
    return choice;
}

std::optional<std::filesystem::path> ScriptedPrompts::ChooseFolder(std::string_view title,
                                                                   const std::filesystem::path& start)
{
    // Folder choosers record no file name or filter, so once both kinds are used, the same index
    // in ChooserStarts and ChooserFileNames may mean different choosers.
    m_chooserStarts.push_back(start);
    return NextChoice(title);
}

std::optional<std::filesystem::path> ScriptedPrompts::ChooseFile(const qor::FileChoice& choice)
{
    m_chooserStarts.push_back(choice.folder);
    m_chooserFileNames.emplace_back(choice.fileName);
    m_chooserFilters.emplace_back(choice.filter);
    return NextChoice(choice.title);
}

bool ScriptedPrompts::OpenWithAssociatedProgram(const std::filesystem::path& file)
{
    m_openedFiles.push_back(file);
    // Nothing is started; the caller is told it worked.
    return true;
}

}  // namespace qortest
