#pragma once
// The transport module: the console's machine-control section (stop, play, record, wind,
// five locate buttons, loop, jog). A module of no channel whose controllers are addressed
// with channel type 255. It keeps the transport state word that automation reads, sends
// transport commands and locate times to the local I/O board, and tells the main window
// about state changes.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Module.h"

namespace zx {

// Bits of the transport state word.
inline constexpr uint16_t tsPlay = 0x0001;
inline constexpr uint16_t tsRecord = 0x0002;
inline constexpr uint16_t tsFastForward = 0x0004;
inline constexpr uint16_t tsRewind = 0x0008;
inline constexpr uint16_t tsStopped = 0x0020;
inline constexpr uint16_t tsStopConfirmed = 0x0040;
inline constexpr uint16_t tsLocated = 0x0100;
inline constexpr uint16_t tsReverse = 0x0400;
inline constexpr uint16_t tsChase = 0x3000;
inline constexpr uint16_t tsPlayConfirmed = 0x4000;
inline constexpr uint16_t tsRunning = tsPlay | tsRecord;
inline constexpr uint16_t tsWinding = tsFastForward | tsRewind;

// Controller IDs of the module.
inline constexpr uint8_t tcStop = 1, tcPlay = 2, tcRecord = 3, tcFastForward = 4, tcRewind = 5;
inline constexpr uint8_t tcJogButton = 6, tcJogWheel = 7, tcLoop = 8;
inline constexpr uint8_t tcLocate1 = 10, tcLocate5 = 14, tcLocateSlotLast = 16;
// The locate requested by LocateTo (no button).
inline constexpr uint8_t tcLocateTo = 17;

// Transport commands to the board.
inline constexpr uint8_t tmStop = 1, tmPlay = 2, tmRecord = 3, tmFastForward = 4, tmRewind = 5;

// Lamp values.
inline constexpr float lampFlash = 128.0f;
inline constexpr float lampAtLocate = 255.0f;

// Messages to the main window.
inline constexpr uint32_t wmTransportRunning = 1289;
inline constexpr uint32_t wmTransportStopped = 1290;
inline constexpr uint32_t wmTransportWound = 1291;
inline constexpr uint32_t wmLocateTimeReceived = 1303;

inline constexpr uint8_t TransportModuleType = 253;

class tTransportModule : public tModule {
public:
    tTransportModule();
    ~tTransportModule() override;

    bool TimecodeVersionReceived = false;
    bool JogSpeedValid = false;
    bool Looping = false;
    bool PlayPending = false;
    int32_t LocateAssignment = -1;
    // Locate IDs 10..17.
    std::array<int32_t, 8> LocateTimes{};
    // The locate IDs that start and end the loop; 0 unset.
    std::array<uint8_t, 2> LoopLocates{};
    uint8_t LocatePending = 0;
    uint8_t LocateHeldCounter = 0;
    uint8_t LoopHeldStatus = 0;
    int32_t LocateHeldTimecode = 0;
    tController* LocateHeld = nullptr;
    tController* LastRecordedLocate = nullptr;
    tController* StopControl = nullptr;
    tController* PlayControl = nullptr;
    tController* RecordControl = nullptr;
    tController* FForwardControl = nullptr;
    tController* RewindControl = nullptr;
    tController* JogButton = nullptr;
    tController* JogWheel = nullptr;
    tController* LoopControl = nullptr;
    std::array<tController*, 5> LocateControls{};
    int32_t JogMotionQFCount = 0;
    int32_t PendingAutoStopTime = -1;
    int32_t AutomaticStopTime = -1;
    int32_t AutoStopLocateTime = -1;

    // The locate time of an ID 10..17 (others: a scratch slot that nothing reads).
    int32_t& LocateTime(uint8_t ID);
    int32_t LocateTime(uint8_t ID) const;

    void ResendControllers() override;
    // A transport key was pressed.
    void ProcessOutput(tController& Controller) override;
    // The machine-control interface reports a new state word.
    void SetTransportState(uint16_t aMotionState);
    void Check_Running(bool IsRunning);
    void FireLocate(tController* Controller);
    void LocateTo(int32_t aTimecode);
    void RecordLocate(tController* Controller, int32_t aTimecode);
    bool LocateLEDon(uint8_t ID) const;
    void SetLoopMarker(uint8_t ID);
    // The timecode clock moved the current time.
    void CheckLooping(int32_t OldTime, int32_t NewTime);
    void QFTick();
    void SetAutomaticStopTime(int32_t aTime, bool WaitForLocate);

private:
    void Bind();
    void LocateWithPreroll(int32_t aTime);
    void SendLocate(int32_t aTime);
    void SendPendingPlay();
    void ChooseLoopPoints();
    void ShowWordLamp(tController& Controller, uint16_t Word, bool UpdateInput);
    int32_t FScratch = 0;
};

// The transport state word (automation reads it) and the current time in quarter frames.
uint16_t TransportStateWord();
int32_t CurrentTimecode();

// The one transport module, made on first use.
tTransportModule& TransportModule();
// The module when it was made; null before (nothing is made).
const tTransportModule* FindTransportModule();
// Frees it (tests; a fresh one is made on next use).
void ResetTransportModule();

} // namespace zx
