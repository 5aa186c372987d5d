/*
 * Saving takes two calls in order: the first only settles a path with the user and writes nothing,
 * the second creates, fills and commits the file. An empty path from the first means the second
 * must not be called.
 */
#include "views/ExportFile.h"

#include "dialog/PromptService.h"

#include <string>
#include <system_error>

std::optional<std::filesystem::path> ChooseExportFile(qor::IPromptService& prompts, const qor::FileChoice& choice,
                                                      std::string_view extension)
{
    const auto chosen = prompts.ChooseFile(choice);
    if (!chosen) return std::nullopt;
    std::filesystem::path target = *chosen;
    if (!target.has_extension()) {
        // The extension must bring its own dot: "plot" becomes "plot.png", while "plot.v2" already
        // counts as having one and stays as typed.
        target += extension;
        std::error_code ec;
        // With the error code, a failed check does not throw but counts as "not there", so no
        // question is asked.
        if (std::filesystem::exists(target, ec) &&
            prompts.ShowMessage(target.filename().string() + " already exists.\nDo you want to replace it?",
                                qor::MessageIcon::Warning, qor::MessageButtons::YesNo) != qor::MessageResult::Yes)
            return std::nullopt;
    }
    return target;
}

bool WriteExportFile(qor::IPromptService& prompts, const std::filesystem::path& target, std::string_view kind,
                     const std::function<bool(CReplacingFile& file)>& write)
{
    CReplacingFile file;
    if (!file.Create(target)) {
        prompts.ShowMessage("Unable to create/open the " + std::string(kind) + " file.\n" + target.string() + ": " +
                                file.GetErrorText(),
                            qor::MessageIcon::Error);
        return false;
    }
    // Commit runs only after the writer returned true.
    if (!write(file) || !file.Commit()) {
        prompts.ShowMessage("Unable to write the " + std::string(kind) + " file " + target.string() + ": " +
                                file.GetErrorText() + "\nThe file was left as it was.",
                            qor::MessageIcon::Error);
        return false;
    }
    return true;
}
