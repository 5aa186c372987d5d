#pragma once
// Fetches one file by TFTP into a temporary file beside its target and moves it into place
// only when complete, so that a failed fetch never leaves a partial file and never destroys
// an existing one.

#include "tftp/UdpSockets.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Called after every block with the bytes fetched so far; false stops the fetch, which then
// fails like any other.
using TftpProgress = std::function<bool(std::int32_t bytes)>;

inline constexpr std::string_view kTftpFetchStopped = "The fetch was stopped.";

// On failure `error` holds the client's error text (or why the file could not be placed).
bool FetchFileByTftp(std::string_view serverIp, std::string_view remoteName, const std::filesystem::path& local,
                     const TftpProgress& progress, std::string& error, IUdpSockets& sockets = SystemUdpSockets());
