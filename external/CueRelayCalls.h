#pragma once
// The command-bridge library "CueRelay.dll", beside the program, bound on first use. It keeps
// the bridge commands that tie console addresses to OSC, MIDI, HUI and Ross messages. Its
// presence is checked once (the file exists and its build is 2232 or more); every call here
// does nothing while it is absent or lacks the entry.
#include <cstdint>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/ResponseCurves.h"

namespace zx {

inline constexpr const char* CueRelayLibraryName = "CueRelay.dll";
inline constexpr uint16_t CueRelayMinimumBuild = 2232;

// The C entry points as this program calls them: control IDs as their 5 stored bytes, texts
// zero-terminated, a response curve as its 256 entries (or null).
namespace cuerelay {
using tCreateBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t DataType, float Min, float Max,
                                     const char* Name, int32_t Reserved, const float* Response);
using tEnableBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t On);
using tStoreBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                                    int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                                    const char* Send, const char* Receive);
using tBridgeCommandEnabled = int32_t(const uint8_t* ID, int32_t Group);
} // namespace cuerelay

// Checks the library once (again after CheckCueRelayPresent); true when it may be used.
bool CueRelayPresent();
// Looks at the library file again (start-up, and tests that put a library in place).
void CheckCueRelayPresent();

void CreateBridgeCommand(const tControlID& ID, int32_t Group, int32_t DataType, float Min, float Max,
                         const std::string& Name, const tResponseLUT* Response);
void EnableBridgeCommand(const tControlID& ID, int32_t Group, bool On);
void StoreBridgeCommand(const tControlID& ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                        int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                        const std::string& Send, const std::string& Receive);
bool BridgeCommandEnabled(const tControlID& ID, int32_t Group);

} // namespace zx
