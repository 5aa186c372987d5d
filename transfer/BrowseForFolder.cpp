/*
 * Asks the prompt service for a folder, opening where the virtual StartFolder says; a cancelled
 * chooser leaves the earlier chosen path unchanged.
 */
#include "transfer/BrowseForFolder.h"

#include "dialog/PromptService.h"

CBrowseForFolder::CBrowseForFolder(qor::IPromptService& prompts, std::string_view title)
    : m_prompts(prompts), m_strTitle(title)
{
}

bool CBrowseForFolder::Run()
{
    std::optional<std::filesystem::path> chosen = m_prompts.ChooseFolder(m_strTitle, StartFolder());
    if (!chosen) return false;
    m_chosenPath = std::move(*chosen);
    return true;
}
