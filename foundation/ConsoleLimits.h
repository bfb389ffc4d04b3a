#pragma once
// Console-wide routines of the console unit: the per-model limits that channel counts are
// checked against, the FX resource map, the text of a controller value, the engine
// settings sent after a build and the aux-to-faders switches.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/ShortString.h"

namespace zx {

struct tControllerLibrary;
class tChannel;

// ==== Per-model limits (console types 14..27; every other type gives 0) ====
// They read the session's theatre and model-extension flags.

uint16_t ConsoleProcessingLimit(uint8_t ConsoleType);
uint16_t ConsoleBussLimit(uint8_t ConsoleType);
// flag: the structure editor asks with both values.
uint16_t ConsoleMatrixOutputLimit(uint8_t ConsoleType, bool flag);
// Engine channels of the branded processing.
uint16_t VantleChannelLimit(uint8_t ConsoleType);
// Channels of the model variant in the bus mode (types 23 and 25 only).
uint16_t ConsoleVariantChannelLimit(uint8_t ConsoleType, uint8_t BusMode);
// Hands the branded-processing allocator its channel limit and available count.
void SetVantleChannelsAvailable(int32_t n);

// ==== FX resource map: 256 slots shared by every effect ====

inline constexpr int32_t FXResourceSlots = 256;
// Effect types that use the second resource size and start at slot 128.
inline constexpr uint16_t FirstSecondSizeEffect = 20151;
inline constexpr uint16_t LastSecondSizeEffect = 20175;

struct tFXResources {
    std::array<bool, FXResourceSlots> Used{};
    std::array<uint16_t, 2> Sizes{128, 64};

    // The first slot of a free run of Count slots for the effect, or -1.
    int32_t FindFreeFXResource(int32_t Count, uint16_t EffectType) const;
    void ClaimFXResource(int32_t Start, int32_t Count);
    void ReleaseFXResource(int32_t Start, int32_t Count);

private:
    void Mark(int32_t Start, int32_t Count, bool aUsed);
};

// The running session's FX map (it lives in the session state).
tFXResources& FXResources();

// The engine's name of an effect type, as resource reports show it; "unknown (n)" for others.
std::string FXEffectTypeName(int32_t EffectType);

// ==== Controller value text ====

// The value as the surfaces and screens show it, by the entry's data type.
tShortString<31> ControllerValueText(const tControllerLibrary& Entry, float x);

// ==== Warnings ====

inline constexpr const char* MaximumSolosText =
    "Maximum Solos in use\r\nUnsolo some other Aux or Matrix outputs to solo this channel";
// Shows the maximum-solos pop-up at the position index unless it is showing already.
void WarnMaximumSolos(int32_t PositionIndex);
// Called when the pop-up closes.
void MaximumSolosWarningClosed();

// ==== Engine settings and aux-to-faders switches ====

// Sync source, sample rate, oscillator and the two fixed engine settings.
void SendEngineGlobals();
void ResendAuxMasterSwitch();
void SetAuxMasterSwitch(float Value);
void ResendSoloSwitch();

// ==== State of the console unit ====

// The pools, the FX map, the gangs and the buss table start with the session state.
struct tConsoleUnitGlobals {
    // Read by the time-code and transport form.
    uint8_t TransportDefault = 32;
    bool MaximumSolosWarningShowing = false;
    // Hears the pop-up close.
    tSubscription MaximumSolosWarningClose;
};
tConsoleUnitGlobals& ConsoleUnitGlobals();
// Back to the start-up state (used by tests).
void ResetConsoleUnitGlobals();

} // namespace zx
