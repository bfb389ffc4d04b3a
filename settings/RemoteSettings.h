#pragma once
// The console's settings as the remote-control library asks for them: a fixed record of 225
// little-endian 32-bit slots filled from the session's console records, the settings file's
// options, the gang scope table and a few derived values.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zx {

inline constexpr size_t RemoteSettingsSize = 900;
inline constexpr size_t RemoteSettingsSlots = RemoteSettingsSize / 4;

// Fills Record (Size bytes) and answers true; any size but 900 leaves the record untouched,
// tells the user through the message procedure and answers false.
bool FillRemoteSettings(uint8_t* Record, int32_t Size);

// The adapter index the library is told for an adapter name: offline the position of the
// adapter whose description is Name; online the first adapter whose friendly name reads
// "external" in any case, whatever Name says; 0 when none matches.
int32_t GetRemoteNetworkAdapterIndex(const std::string& Name);

} // namespace zx
