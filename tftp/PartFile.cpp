/*
 * Makes a randomly named file beside a target and later tells whether its name still leads to the
 * same file. The stream must stay open between the two calls, because the second compares its
 * descriptor with the path.
 */
#include "tftp/PartFile.h"

#include <cerrno>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

// A long target name is cut in the hidden name so that it stays within the name length limit.
constexpr std::size_t kNameInPartFile = 64;

}  // namespace

PartFilePtr CreatePartFileBeside(const std::filesystem::path& target, std::filesystem::path& created, int& error)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const std::string stem = target.filename().string().substr(0, kNameInPartFile);
    error = 0;
    for (int attempt = 0; attempt < 32; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
        std::filesystem::path candidate = target;
        candidate.replace_filename("." + stem + suffix);
        errno = 0;
        // The x mode makes fopen fail on an existing name instead of truncating that file, so a
        // clash shows as EEXIST and draws another suffix.
        if (std::FILE* f = std::fopen(candidate.c_str(), "wbx")) {
            created = candidate;
            return PartFilePtr(f);
        }
        error = errno;
        if (error != EEXIST) break;
    }
    return nullptr;
}

bool IsStillNamedBy(std::FILE* file, const std::filesystem::path& path)
{
    struct stat open {};
    struct stat named {};
    // An inode number is unique only within its device, so both must match.
    return ::fstat(::fileno(file), &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}
