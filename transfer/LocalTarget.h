#pragma once
// Where a panel's file lands on this computer, and a name of its own for a second file that
// would land where another already did.

#include "card/DirData.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// The automatic folder of a panel file's name under `root` (Year / Month / Day / Line / Batch),
// or none when the name gives none. Makes nothing.
std::optional<std::filesystem::path> AutoFolderOf(std::string_view remoteName, const std::filesystem::path& root);

// The target a run gives `entry`: its automatic folder when asked for (the root when the name
// gives none), then its name, with ".CSV" added when asked for and the name is no CSV file's.
std::filesystem::path LocalTargetOf(const DIR_DATA& entry, const std::filesystem::path& root, bool bAutoFolders,
                                    bool bAutoAddCSVExt);

// "NAME (2).EXT" beside `target`, or (3) and on: the first that does not exist and that
// `taken` does not claim. Empty after 9,999 tries.
std::filesystem::path NameOfItsOwn(const std::filesystem::path& target,
                                   const std::function<bool(const std::filesystem::path&)>& taken);
