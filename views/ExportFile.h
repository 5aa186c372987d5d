#pragma once
// The viewer's way of saving what it shows into a file the user chooses (the Data View's CSV
// export, the Graph View's image): a name typed without an extension gets the default one,
// the file is written beside its target and takes its place only when complete
// (CReplacingFile), and a failure tells the user why, with the path, leaving the target as it
// was.

#include "views/ReplacingFile.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace qor {
class IPromptService;
struct FileChoice;
}  // namespace qor

// Asks for the file. A name chosen without an extension gets `extension` (".csv"); the chooser
// asked about replacing the name as typed, so a file of the completed name is asked about here.
// Empty when the user cancels either question.
std::optional<std::filesystem::path> ChooseExportFile(qor::IPromptService& prompts, const qor::FileChoice& choice,
                                                      std::string_view extension);

// Writes `target` through `write`, which returns false from the first failed write on. `kind`
// names the file in the messages ("csv", "PNG"). On false the user has been told why.
bool WriteExportFile(qor::IPromptService& prompts, const std::filesystem::path& target, std::string_view kind,
                     const std::function<bool(CReplacingFile& file)>& write);
