#pragma once
// Which names from a panel may become local file names.

#include <string_view>

// A single, ordinary name: not empty, not "." or "..", and free of "\", "/", ":" and of
// control characters (which no panel writes and which could not be shown or typed).
bool IsPlainFileName(std::string_view name);
