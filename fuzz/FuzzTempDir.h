#pragma once
// A private folder for the targets that write files, made once per process and removed at
// exit; targets empty it after each input.

#include <filesystem>
#include <system_error>

namespace qorfuzz {

// The process's folder under the system's temporary folder.
const std::filesystem::path& FuzzTempDir();

// Removes everything in `folder`, leaving the folder.
void EmptyFolder(const std::filesystem::path& folder);

}  // namespace qorfuzz
