#pragma once
// The local side of a fetch: the temporary file a fetch fills, and putting a fetched file in
// place at its target without ever leaving a part of it there.

#include <filesystem>
#include <string>

// A new, empty, uniquely named file "tmp..." in the system's temporary folder; when none can
// be made there, the name "<temporary folder><tick count>.tmp". False when the system has no
// temporary folder.
bool MakeTemporaryFile(std::filesystem::path& path);

// Copies `source` into a new hidden file in the target's folder and renames it over `target`
// once it is complete, so the target is either the old file or the whole new one. On failure
// (a full or read-only folder, a write or close error) nothing is left beside the target and
// `error` holds the system's reason.
bool CopyFileIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);
