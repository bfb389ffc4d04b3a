#pragma once
// Consoles that share racks on the Optocore loops keep each other consistent through engine
// chat: audio I/O commands on shared outputs go to the other engines; engines tell each other
// which cards their "Opto Send" racks carry and which engine feeds each output card of a
// rack; and a remap of the loops by any engine makes every engine resend its controls,
// output gains and input routes.
//
// Chat kinds (engine message 2863 to one Optocore device ID; payload bytes):
//   2  remap started: own engine ID          3  remap done: own engine ID
//   7  a console-network command message (section 2000)
//   9  rack card list request: loop, engine ID
//   10 its answer: loop, engine ID, card types of output slots 9..15 of the "Opto Send" rack
//   11 rack identities request: requester's engine ID, loop, device index (255 all)
//   12 its answer: engine ID, loop, device index, the output slots' engine IDs (8, or 16 for
//      a two-part rack)
#include <cstdint>
#include <span>
#include <string>

namespace zx {

inline constexpr uint8_t OptoSendRackKind = 29;
inline constexpr uint8_t OptoRcvRackKind = 30;

// Passes a section-2000 command on to the other engines on the loops (chat kind 7).
void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value);
// The console-network command message that kind 7 carries; a card's socket index of sub-IDs
// 21 and 22 becomes the port-independent rack word.
std::string AudioIOCommandMessage(uint16_t SubID, int32_t Index, int32_t Value);
// Tells the other engines that a remap started (kind 2) or is done (kind 3).
void NotifyOptocoreRemap(bool Done);
// Marks the gaps between the rack's input cards (slot flag bit 7) and says so; true when
// there is a gap.
bool CheckOptocoreCardOrder(int32_t nRack);
class TTimer;

// A remap refreshes the loops, then waits on a timer of its own for the devices to take up the
// new setup (longer when a loop's speed changes) while the main thread goes on, and completes
// when the timer fires; then it rests, and a remap another engine announces is not heeded
// until the rest is over.
inline constexpr uint32_t OptocoreRemapSettleMs = 1000;
inline constexpr uint32_t OptocoreRemapSpeedChangeMs = 3000;
inline constexpr uint32_t OptocoreRemapRestMs = 2000;
// Remaps the loops for every engine or for the own engine only; false when the loop limits
// are exceeded (nothing remapped). A remap already waiting for the devices is left to complete
// (one for the own engine only is started again when this one is for every engine).
bool RemapOptocore(bool OwnEngineOnly);
// A remap is waiting for the devices.
bool OptocoreRemapSettling();
// A remap is waiting for the devices or resting after it.
bool OptocoreRemapBusy();
// The remap's timer; null before the first remap. Its caller is the message loop.
TTimer* OptocoreRemapTimer();
bool RemapOptocoreInputs();
// The remap of every engine: the others are told it starts, the loops are remapped, and they
// are told it is done when it completes. False when the loop limits are exceeded (nothing told
// or remapped).
bool RemapOptocoreAllEngines();

// Receivers of chat kinds 9, 10, 11 and 12.
void AnswerRackCardList(uint8_t Loop, uint8_t Engine);
void CreateRackFromReport(uint8_t Loop, uint8_t Engine, std::span<const uint8_t> CardTypes);
void AnswerRackIdentities(uint8_t Requester, uint8_t Loop, uint8_t Index);
void ApplyReportedOutputEngineIDs(uint8_t Loop, uint8_t Index, std::span<const uint8_t> EngineIDs);

// Asks the first other engine on the loop for the identities of one rack (1..49) or all (255).
void SendOptocoreRackRequest(uint8_t Loop, int32_t nRack);
// Announces the output cards this engine feeds, of one device's rack or (255) of every rack.
void BroadcastOwnOutputEngineIDs(uint8_t Loop, uint8_t Index);

} // namespace zx
