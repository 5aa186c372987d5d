#pragma once
// The texts that the Copy and Move commands and a transfer run show, word for word.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace transfer_text {

inline constexpr std::string_view kSelectToCopy = "Select remote panel file(s) to copy.";
inline constexpr std::string_view kSelectToMove = "Select remote panel file(s) to move.";
inline constexpr std::string_view kCopyQuestion = "Copy selected remote panel file(s) to Local Computer?";
inline constexpr std::string_view kMoveQuestion =
    "This copies the selected Remote Panel files to the Local Computer and then deletes the files from the Remote "
    "Panel.\nMove the selected remote panel file(s) to Local Computer?";
inline constexpr std::string_view kMoveCopyFailed =
    "Error in copying files. Hence did not perform any delete operation.";
inline constexpr std::string_view kCantOpenLocalFile = "Can't open local file.";
inline constexpr std::string_view kFwriteError = "fwrite error.";

// Text 1051: "Tranferring files %d of %d...  ".
std::string FilesCountText(int nFile, int nFiles);
// Text 1052: "Tranferring %s...".
std::string CurrentFileText(std::string_view name);
// The question after the automatic folders failed.
std::string RootFolderQuestion(std::string_view error, std::string_view name, const std::filesystem::path& root);
std::string CopyFailedText(std::string_view name);
std::string CopyCancelledText(std::string_view name);
std::string TftpFailedText(std::string_view clientError, std::string_view name);
std::string UnableToOpenText(std::string_view name);
std::string UnableToReadText(std::string_view name);
// Why a fetched file could not be put in place, with the system's reason.
std::string LocalWriteFailedText(const std::filesystem::path& target, std::string_view reason);
// A file the panel opened far longer than it listed it: more than a log grows meanwhile.
std::string GrewTooMuchText(std::string_view name, std::int64_t listed, std::int64_t seen);
// A folder without room for a file and the margin that is always kept free.
std::string NoRoomText(std::string_view name, std::int64_t size, const std::filesystem::path& folder,
                       std::uintmax_t available, std::uintmax_t margin);
// A second file of one run that would land on the target another file of the run was copied to.
std::string SameTargetText(std::string_view name, const std::filesystem::path& target,
                           const std::filesystem::path& own);
// The channel's error text and the message on their own lines, or the message alone.
std::string CardErrorReport(std::string_view channelError, std::string_view message);

}  // namespace transfer_text
