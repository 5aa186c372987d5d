#pragma once
// A file written in full beside its target and renamed over it only once every byte is
// written and the file closed, so that the target is either its old self or the whole new
// file, never a cut-off one. The new file keeps the permissions of the one it replaces, and a
// target that is a symbolic link stays one: the file it leads to is replaced. Failures keep
// the system's reason.

#include "tftp/PartFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CReplacingFile {
public:
    CReplacingFile() = default;
    // A file that was not committed is removed.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates the hidden file beside `target`, or beside the file a link there leads to; false
    // when the folder does not take it.
    bool Create(const std::filesystem::path& target);
    // False from the first failed write on; later writes do nothing.
    bool Write(std::string_view bytes);
    // Writes out what is buffered, closes the file and renames it over the target; on false
    // the target is untouched and nothing is left beside it.
    bool Commit();
    // The system's reason of the first failure.
    const std::string& GetErrorText() const { return m_strError; }

private:
    void Fail(int error);
    void Discard();

    std::filesystem::path m_target;  // links resolved
    std::filesystem::path m_part;
    std::optional<std::filesystem::perms> m_perms;  // of the file replaced
    PartFilePtr m_pFile;
    std::string m_strError;
};
