#pragma once
// What the processing modules share: the default mix gains between stereo modes, the pan-law
// table, the held-back fader and mute engine messages, the mix-minus allocation map, the
// solo-clear and automation-mode resets and the delay admission check.
#include <array>
#include <bitset>
#include <cstdint>

#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionState.h"
#include "platform/Timers.h"

namespace zx {

// ---- Mix gains between stereo modes ----

inline constexpr int32_t StereoModeMixSize = 24;
using tStereoModeMix = std::array<std::array<float, StereoModeMixSize>, StereoModeMixSize>;

// The default matrix: rows source signals, columns destination signals, linear gains.
const tStereoModeMix& DefaultStereoModeMix();
// First row (column) of stereo mode 1..8 in the matrix; -1 for any other mode.
int32_t StereoModeMixOffset(int32_t StereoMode);
// From the default matrix alone; 0 for a mode outside 1..8 or a signal outside its mode's block.
float DefaultStereoModeMixGain(int32_t SourceMode, int32_t SourceIndex, int32_t DestMode, int32_t DestIndex);
// From the solo mix matrix when it holds a source of SourceMode, else the default matrix.
float StereoModeMixGain(int32_t SourceMode, int32_t SourceIndex, int32_t DestMode, int32_t DestIndex);

// ---- Pan law ----

// Rebuilds the pan-law table: mode 2 the sine law, any other mode the linear law.
void SetupModuleResponseSeeds(int32_t Mode);
// The table the panner reads; it stays at its address for the whole run.
pResponseLUT PanLawTable();

// ---- Held-back fader and mute messages ----

inline constexpr uint8_t DeferredFaderParameter = 33;
inline constexpr uint8_t DeferredMuteParameter = 34;

// A module whose fader and mute engine messages can be held back during a recall (the fader
// module). It takes its controllers out of the held-back list when it goes, so the list
// never keeps a freed controller.
class tDeferredMessageSender {
public:
    // Owner: the module itself (`this` in its constructor).
    explicit tDeferredMessageSender(const tModule* Owner) : FOwner(Owner) {}
    virtual ~tDeferredMessageSender();
    tDeferredMessageSender(const tDeferredMessageSender&) = delete;
    tDeferredMessageSender& operator=(const tDeferredMessageSender&) = delete;

    // Send the current level / mute now.
    virtual void SendFaderEngineMessage() = 0;
    virtual void SendMuteEngineMessage() = 0;

private:
    const tModule* FOwner;
};

// Sends and empties the held-back list. Without Force the first two calls on a non-empty
// list are only counted; the third sends.
void SendDeferredEngineMessages(bool Force);

// Drops the module from the timed-backstop and gate-mode lists and its controllers from
// the held-back list (a fader or gate module that goes calls it).
void ForgetModuleReferences(const tModule& Module);

// ---- The module service clock ----

// Period of the clock that steps the modules waiting in the timed lists, in milliseconds.
inline constexpr uint32_t ModuleServiceInterval = 100;

// A fader waiting in the timed-backstop list for its backstop solo.
class tBackstopTimed {
public:
    virtual ~tBackstopTimed() = default;
    virtual void BackstopFaderTimer() = 0;
};

// A gate waiting in the gate-mode list to send its held parameters again.
class tModeChangeTimed {
public:
    virtual ~tModeChangeTimed() = default;
    virtual void ModeChangedTimer() = 0;
};

// Runs the clock (made on first use); a module that joins a timed list calls it.
void StartModuleServiceClock();
// The clock, null until it first ran.
TTimer* ModuleServiceClock();
// One tick: every module of the timed-backstop list, then every gate of the gate-mode
// list. The clock stops once both lists are empty.
void ServiceModuleTimers();

// ---- Mix-minus allocation ----

inline constexpr int32_t MixMinusStartCapacity = 255;

// First index of Count consecutive free entries of the map, or -1.
int32_t FindFreeAllocationRun(int32_t Count);
// The reset of a console session start: no entry counted in use, the entries from the
// capacity to 255 marked used.
void ResetMixMinusAllocation();

// ---- Solo, automation, delay ----

// Releases a set "solo clear" on both solo modules.
void ResetSoloClear();
// Every controller of the module in an automation mode above off goes back to off.
void ResetControllerAutoModes(tModule& Module);
// Delay kind of a channel type: 0 input channels (1..4), 2 matrix inputs (15), 1 the others.
int32_t DelayKind(uint8_t ChannelType);
// Whether a delay switch change of Amount signals may go ahead.
bool CheckDelayAvailable(const tController& Controller, int32_t Amount);
// Called by the snapshot recall of modules and channels; nothing to do.
void RecallHook(bool Flag);

// ---- Unit state ----

// What one session's modules wait in and take: the held-back and timed lists refer to its
// modules and controllers, the mix-minus map to its outputs. A session part, so it goes with
// the session.
struct tModuleMachinery : tSessionPart {
    tModuleMachinery();

    // Held-back fader and mute controllers; the fader and gate modules waiting for a timer.
    // None of the three lists owns its entries.
    tPXList<tController, tController*> DeferredList{256, "DeferredFaderMuteList"};
    tPXList<tModule, tModule*> TimedBackStopFaders{16, "TimedBackStopFaders"};
    tPXList<tModule, tModule*> GateModesChanged{32, "GateModesChanged"};
    // Calls of SendDeferredEngineMessages held back since the last send.
    int32_t DeferredCalls = 0;

    // Mix-minus outputs: a set bit is an entry in use.
    std::bitset<256> MixMinusMap;
    int32_t MixMinusCount = 0;
    uint32_t MixMinusCapacity = MixMinusStartCapacity;

    // Delay signals in use by delay kind.
    std::array<int32_t, 3> DelayInUse{};

    // Steps the timed lists while they hold modules (it goes with them).
    TOwned<TTimer> ServiceClock;
};

// The running session's part (made on first use).
tModuleMachinery& ModuleMachinery();

// Program-wide: the pan-law table the panners of every session read, and the delay limits.
struct tModuleMachineryTables {
    tModuleMachineryTables();

    tResponseLUT PanLaw{};
    // Delay admission by delay kind; a maximum of 0 means no limit (nothing sets one).
    std::array<int32_t, 3> DelayMax{};
};

tModuleMachineryTables& ModuleMachineryTables();
// Start-up state: linear pan law, no delay limits.
void ResetModuleMachinery();

} // namespace zx
