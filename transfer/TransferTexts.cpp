/*
 * Puts together the messages of a transfer from the values handed in. The functions share no state
 * and decide nothing about the transfer: limits, free space and failures are judged by the caller,
 * which passes the results here. Text is joined rather than run through a format string, so a
 * percent sign in a file name or system reason comes out unchanged. The views are copied into the
 * returned string, which therefore doesn't depend on the arguments' lifetime.
 */
#include "transfer/TransferTexts.h"

namespace transfer_text {

// The numbers are printed as given, so nFile must already count from 1 if the first file is to
// read "1 of 3".
std::string FilesCountText(int nFile, int nFiles)
{
    return "Tranferring files " + std::to_string(nFile) + " of " + std::to_string(nFiles) + "...  ";
}

std::string CurrentFileText(std::string_view name)
{
    return "Tranferring " + std::string(name) + "...";
}

std::string RootFolderQuestion(std::string_view error, std::string_view name, const std::filesystem::path& root)
{
    // The error takes the first line and the question the second; an empty error would leave that
    // first line blank.
    return std::string(error) + "\nDo you want to copy remote file ( " + std::string(name) + " ) to Root Folder ( " +
           root.string() + " )?";
}

std::string CopyFailedText(std::string_view name)
{
    return "Error in copying file.\nCould not copy the remote file " + std::string(name) + " to the Local Computer.";
}

std::string CopyCancelledText(std::string_view name)
{
    return "Transfer file canceled.\nCould not copy the remote file " + std::string(name) + " to the Local Computer.";
}

std::string TftpFailedText(std::string_view clientError, std::string_view name)
{
    return std::string(clientError) + "\nError in copying " + std::string(name);
}

std::string UnableToOpenText(std::string_view name)
{
    return "Unable to open file " + std::string(name);
}

std::string UnableToReadText(std::string_view name)
{
    return "Unable to read file " + std::string(name);
}

std::string LocalWriteFailedText(const std::filesystem::path& target, std::string_view reason)
{
    return "Unable to write the local file " + target.string() + ".\n" + std::string(reason);
}

std::string GrewTooMuchText(std::string_view name, std::int64_t listed, std::int64_t seen)
{
    return std::string(name) + " was listed with " + std::to_string(listed) + " bytes, but the panel gave " +
           std::to_string(seen) + "; no log grows that much meanwhile, so it was not copied.";
}

std::string NoRoomText(std::string_view name, std::int64_t size, const std::filesystem::path& folder,
                       std::uintmax_t available, std::uintmax_t margin)
{
    return "Not enough room for " + std::string(name) + " (" + std::to_string(size) + " bytes) in " +
           folder.string() + ": " + std::to_string(available) + " bytes are free, and " + std::to_string(margin) +
           " bytes are always kept free.";
}

// `target` is the contested path and `own` the one really used; both are paths, so the compiler
// won't notice if they are swapped.
std::string SameTargetText(std::string_view name, const std::filesystem::path& target,
                           const std::filesystem::path& own)
{
    return std::string(name) + " would be copied to " + target.string() +
           ", where another file of this transfer was copied; it was copied to " + own.string() + " instead.";
}

std::string CardErrorReport(std::string_view channelError, std::string_view message)
{
    // Without this case a message with no channel error would begin with an empty line.
    if (channelError.empty()) return std::string(message);
    return std::string(channelError) + "\n" + std::string(message);
}

}  // namespace transfer_text
