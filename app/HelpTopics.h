#pragma once
// The help book and its topics.

#include <filesystem>
#include <string>

namespace help_topic {
inline constexpr int kMainWindow = 10001;
inline constexpr int kPanelListManager = 10002;
inline constexpr int kEntryDialog = 10003;
inline constexpr int kRenameDialog = 10004;
}  // namespace help_topic

// The help book beside the executable, named after it: the file name up to its first ".",
// with the book's extension.
std::filesystem::path HelpBookPath(const std::filesystem::path& executable);

// "Help Id %d (0x%x) not found."
std::string HelpNotFoundText(int topicId);
