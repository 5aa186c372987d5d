#pragma once
// The folder chooser, through the prompt service: a title, the folder it opens at, and the
// folder the user chose.

#include <filesystem>
#include <string>
#include <string_view>

namespace qor {
class IPromptService;
}

class CBrowseForFolder {
public:
    CBrowseForFolder(qor::IPromptService& prompts, std::string_view title);
    virtual ~CBrowseForFolder() = default;
    CBrowseForFolder(const CBrowseForFolder&) = delete;
    CBrowseForFolder& operator=(const CBrowseForFolder&) = delete;

    // Shows the chooser modally: true when the user chose a folder.
    bool Run();
    const std::filesystem::path& GetChosenPath() const { return m_chosenPath; }

protected:
    // The folder the chooser opens at; empty for its own default.
    virtual std::filesystem::path StartFolder() const { return {}; }

private:
    qor::IPromptService& m_prompts;
    std::string m_strTitle;
    std::filesystem::path m_chosenPath;
};

// The chooser of the folder that copied files go to: it opens at m_strStartFolder.
class CSBDestination final : public CBrowseForFolder {
public:
    using CBrowseForFolder::CBrowseForFolder;

    std::filesystem::path m_strStartFolder;

protected:
    std::filesystem::path StartFolder() const override { return m_strStartFolder; }
};
