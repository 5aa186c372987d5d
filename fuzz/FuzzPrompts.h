#pragma once
// A prompt service for fuzz targets and the seed maker: messages are answered OK and only
// counted; most inputs may cause any message, so most targets check what the code does, not
// what it says.

#include "dialog/PromptService.h"

#include <filesystem>
#include <optional>

namespace qorfuzz {

class NoPrompts final : public qor::IPromptService {
public:
    qor::MessageResult ShowMessage(std::string_view, qor::MessageIcon, qor::MessageButtons) override
    {
        ++messages;
        return qor::MessageResult::Ok;
    }
    std::optional<std::filesystem::path> ChooseFolder(std::string_view, const std::filesystem::path&) override
    {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> ChooseFile(const qor::FileChoice&) override { return std::nullopt; }
    void ShowHelpTopic(int) override {}
    bool OpenWithAssociatedProgram(const std::filesystem::path&) override { return false; }

    int messages = 0;
};

}  // namespace qorfuzz
