#pragma once
// The running console's session cycle: the old session torn down, the new file checked
// against the console's capacity and read, the console built up again. Main thread only.
// The converter reads and writes files directly and does not use it.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "session/Filing.h"

namespace zx {

// Where the cycle stands.
enum class tSessionPhase : uint8_t { Closed, Loading, Building, Running };

struct tConsoleSessionState {
    tSessionPhase Phase = tSessionPhase::Closed;
};
tConsoleSessionState& ConsoleSessionState();
void ResetConsoleSession();

// Result of a session that does not fit the running console.
inline constexpr int32_t frDoesNotFit = 14;
// Version below which a load brings the snapshots' channels and sends in line.
inline constexpr uint16_t SnapshotSyncVersion = 157;

// Loads a session into the console (the previous session already closed). Header: the header
// already read, or null to read it here. Returns the reader's result code, or 14 when the
// session does not fit. A failed load leaves the session state as it was: the load builds a
// fresh state and swaps it in only on success.
int32_t LoadConsoleSession(const std::string& FileName, const tFileHeader* Header = nullptr);
// Whether the session of the header fits the running console type.
bool CheckSessionFits(const tFileHeader& Header);
// Tears the running session down.
void CloseConsoleSession();
// A running session is being torn down, its forms closed: what still refers to its strip forms
// lets go.
tListenerList<>& ConsoleSessionClosing();
// A console session is being built from the loaded model: what the forms size by the console
// (the strip backgrounds) fits it again.
tListenerList<>& ConsoleSessionBuilding();
// Builds the running session from the loaded console model.
void StartConsoleSession();
// The racks follow the plug-in rack link's kind (1 Waves, 2 Fourier): racks of the other
// kind are renamed and take the link's kind; a console without such a rack gets one.
void AlignPluginRackPorts();
// False (with a warning) while a networked console transfers a file.
bool CheckNoFileTransfer();

inline constexpr const char* FileTransferWarning = "A file transfer is in progress. Please try again later";

} // namespace zx
