#pragma once
// A hidden file beside a target (".NAME.xxxxxxxx.part") that a file is written into before it
// is renamed over the target, so the target is never seen half-written.

#include <cstdio>
#include <filesystem>
#include <memory>

struct PartFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using PartFilePtr = std::unique_ptr<std::FILE, PartFileCloser>;

// Creates the file exclusively (no one else uses it), open for binary writing, with the
// permissions a new file gets. On failure returns null with the errno in `error`.
PartFilePtr CreatePartFileBeside(const std::filesystem::path& target, std::filesystem::path& created, int& error);

// Whether `path` still names the file open as `file`, itself and not a link planted in its
// place: checked before the part file is renamed over its target.
bool IsStillNamedBy(std::FILE* file, const std::filesystem::path& path);
