#pragma once
// The local side of a fetch: the temporary file a fetch fills, and putting a fetched file in
// place at its target without ever leaving a part of it there.

#include "tftp/PartFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

// A new, empty, uniquely named file "tmp..." in the system's temporary folder, or when none can
// be made there "<tick count>.tmp", created exclusively and open for binary writing and
// reading, with its path in `path`. A fetch writes and reads it through this stream only,
// never by its name. Null when the file cannot be made; `path` is then empty when the system
// has no temporary folder.
PartFilePtr MakeTemporaryFile(std::filesystem::path& path);

// Copies `source` into a new hidden file in the target's folder and renames it over `target`
// once it is complete, so the target is either the old file or the whole new one. On failure
// (a full or read-only folder, a write or close error) nothing is left beside the target and
// `error` holds the system's reason.
bool CopyFileIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);
// The same from an open stream, from its start.
bool CopyFileIntoPlace(std::FILE* source, const std::filesystem::path& target, std::string& error);
