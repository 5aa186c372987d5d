#pragma once
// The error codes the transport returns; the channel above turns them into texts.

#include <cstdint>

namespace dorrel {

inline constexpr std::uint32_t kErrNone = 0;
inline constexpr std::uint32_t kErrChecksum = 1;
inline constexpr std::uint32_t kErrTimeOut = 2;
inline constexpr std::uint32_t kErrMessageCode = 3;
inline constexpr std::uint32_t kErrMessageNumber = 7;
inline constexpr std::uint32_t kErrMessageLength = 8;
inline constexpr std::uint32_t kErrFormat = 15;
inline constexpr std::uint32_t kErrNotInitialized = 30;
inline constexpr std::uint32_t kErrInvalidArgument = 31;
inline constexpr std::uint32_t kErrTransmit = 35;
inline constexpr std::uint32_t kErrOpenPort = 36;
inline constexpr std::uint32_t kErrConnect = 39;

// The system error (errno) behind the calling thread's last transport failure, 0 when the
// failure had none. The transport clears it at the start of every exchange.
int GetLastSystemError();
void SetLastSystemError(int error);

}  // namespace dorrel
