#pragma once
// Opens the data viewer on one data-log file of the connected panel, or of this computer.

#include <filesystem>
#include <string_view>

class CCommInterface;

namespace qor {
class IDialogView;
class IPromptService;
}  // namespace qor

// Over `channel`, made for the viewer alone: a card accessor and the reader of `fileName`; when
// the file opens, the viewer runs modally over `owner`; then the reader (which closes the
// remote file) and the accessor go, in that order, before the caller closes the channel. A
// file that is no data log, or one the panel refuses, opens no viewer and shows the reader's
// message.
void ViewDataLogFile(qor::IDialogView& owner, CCommInterface& channel, std::string_view fileName,
                     qor::IPromptService& prompts);

// The same for a file of this computer, read where it lies; the title names the file.
void ViewLocalDataLogFile(qor::IDialogView& owner, const std::filesystem::path& file, qor::IPromptService& prompts);
