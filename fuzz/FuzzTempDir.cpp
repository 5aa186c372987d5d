/*
 * Makes a uniquely named folder on the first request, hands out its path for the rest of the
 * process, and clears folders on demand.
 */
#include "fuzz/FuzzTempDir.h"

#include "fuzz/FuzzCheck.h"

#include <cstdlib>
#include <string>

namespace qorfuzz {

namespace {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-fuzz-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the pattern must be
        // writable.
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error code keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace

const std::filesystem::path& FuzzTempDir()
{
    static const TempDir dir;
    return dir.Path();
}

void EmptyFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
}

}  // namespace qorfuzz
