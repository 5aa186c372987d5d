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

// Where the program reads its help book: beside the executable (a build folder) when it is
// there, else in the install prefix's share folder, PREFIX/share/qor-file-manager/, with the
// prefix taken as the executable's folder's parent (PREFIX/bin), so that an installed or an
// unpacked package finds its own book. Neither there: the path beside the executable, whose
// absence help then reports.
std::filesystem::path FindHelpBook(const std::filesystem::path& executable);

// "Help Id %d (0x%x) not found."
std::string HelpNotFoundText(int topicId);
