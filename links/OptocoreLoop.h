#pragma once
// Optocore loop management: the device table kept current from signatures and status
// reports, the audio-master side of a redundant engine pair, the application-running
// reports between the computers on a loop and the polling timeslice handed round them.
#include <array>
#include <cstdint>
#include <span>

namespace zx {

struct tOptocoreDeviceRec;

struct tOptocoreLoopState {
    // 1 this console holds the polling timeslice; 2 it handed it on and waits for the
    // acknowledgement; 0 neither.
    uint8_t OptocorePollState = 0;
    // The position of the last hand-over.
    uint8_t OptocorePollLoop = 0;
    uint8_t OptocorePollIndex = 0;
    bool OptocoreTimesliceStarted = false;
    // Consecutive hand-overs that found another computer's timeslice running.
    uint8_t OptocoreTimesliceWaits = 0;
    // A partner mode switch waits for the timeslice, per loop.
    std::array<bool, 2> OptocorePartnerSwitchPending{};
    // Per loop, bit = device index: maps to read again; map requests outstanding; mode
    // requests or commands outstanding.
    std::array<uint32_t, 2> OptocoreUpdateMarks{};
    std::array<uint32_t, 2> OptocorePendingRequests{};
    std::array<uint32_t, 2> OptocoreModeRequests{};
    // Status replies received while requests were outstanding.
    uint8_t OptocoreRequestRounds = 0;
};
tOptocoreLoopState& OptocoreLoopState();
void ResetOptocoreLoop();

// Application-running reports (engine chat kind 4): to computer Index (255: every present
// computer of the loop) with Running 0 (stopped) or 1; the own record follows.
void SendApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Running);
// A report from computer Index of Loop; Value 0 stop, 1 run, 2..4 the sender's timeslice.
void ReceiveApplicationRunning(uint8_t Loop, uint8_t Index, uint8_t Value);
// Another computer runs a polling timeslice.
bool TimesliceExists();
// Hands the polling timeslice to the next running computer (engine chat kind 5).
void OptocorePollModes();
// The timeslice handed to this console, or (Acknowledgement) the receiver's answer.
void ReceivePollingTimeslice(uint8_t Loop, uint8_t Index, bool Acknowledgement);

// Replies (checked frames of L + 1 bytes).
void OptocoreHandleSignature(std::span<const uint8_t> Message);
void OptocoreHandleStatus(std::span<const uint8_t> Message);
void OptocoreHandleOldStatus(std::span<const uint8_t> Message);
void OptocoreHandleDevMode(std::span<const uint8_t> Message);
// A device signature to the other present computers of its loop (engine chat kind 6).
void OptocoreRelayMessage(std::span<const uint8_t> Message);

// The audio-master side of the console's engine pair.
void OptocoreModeCheck(const tOptocoreDeviceRec& Record, uint8_t OldFlags);
void OptocoreDecideAudioMaster(const tOptocoreDeviceRec& Record, uint8_t OldFlags);
// Puts the own device (and the partner engine, when present) on the side Master.
void OptocoreSwitchLoopMaster(uint8_t Loop, uint8_t Master);
void OptocoreSendActive(uint8_t Loop, uint8_t Standby);
// Engine message 2817 to address 14 with the value 3.
void OptocoreSendModeQuery();

// Loop or 255 (both), index or 255 (all 24 devices).
void OptocoreMarkForUpdate(uint8_t Loop, uint8_t Index);
// Rebuilds the loops in use and asks the marked devices for their maps.
void OptocoreRefreshMarked();

} // namespace zx
