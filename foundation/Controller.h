#pragma once
// A controller: one parameter of one processing module of one channel, and the entry
// points through which the rest of the system changes a parameter.
#include <cstdint>

#include "foundation/ConsoleStore.h"
#include "foundation/Listeners.h"
#include "foundation/RTControls.h"

namespace zx {

class tModule;
class tChannel;

// Bits of a controller's Changes word used by the controller layer.
inline constexpr uint16_t chgInputPending = 0x0001;
inline constexpr uint16_t chgNullPointRestored = 0x0002;
inline constexpr uint16_t chgFromOSC = 0x0008;
inline constexpr uint16_t chgNoGangInput = 0x0100;
inline constexpr uint16_t chgFromSnapshot = 0x0200;
inline constexpr uint16_t chgByGang = 0x0400;
inline constexpr uint16_t chgRemoteName = 0x0800;
inline constexpr uint16_t chgFromRack = 0x1000;
inline constexpr uint16_t chgFurtherSignal = 0x2000;
inline constexpr uint16_t chgOptionAll = 0x4000;
inline constexpr uint16_t chgNoGang = 0x8000;

class tController : public tRTControl, public tInConsoleStore {
public:
    tController(tModule* Module, tControllerLibrary* Definition);
    // The same for a module whose channel the caller has found already (ModuleChannel is
    // Module->Channel()): a module makes all its controllers with one look-up.
    tController(tModule* Module, tControllerLibrary* Definition, tChannel* ModuleChannel);
    // And with the end-nulling mode the module read once for all its controllers (inline,
    // defined in Module.h).
    inline tController(tModule* Module, tControllerLibrary* Definition, tChannel* ModuleChannel, uint8_t EndNullingMode);
    // A meter leaves the engine meter list first.
    ~tController() override;

    // The narrow fields first: they start in the tail of the control base, right where its
    // last field ends, and with the pointer last the controller is 128 bytes, two cache
    // lines of the store (a console holds millions of controllers; see the size check below).
    tEngineHeader AudioID;         // engine address of a meter; all zero when none
    float RestoreValue = 0;        // the value a second RestoreDefault returns to
    uint32_t NVRaddress = 0;
    // The value a restore of defaults returns to: the definition's, unless the console gave
    // this controller its own (the shared definition is never changed for one console).
    float DefaultValue = 0;
    tModule* Parent = nullptr;     // the owning module

    // The module's parent when it is a channel, else null.
    tChannel* GetChannel() const;

    // Right after creation: the controller starts at Value instead of the definition's
    // default; Lasting makes it the controller's default too.
    void StartAt(float aValue, bool Lasting);

    // ---- Overridden operations of the control base ----
    void SurfaceInput(int32_t TimeStamp, float aValue) override;
    void ProcessInput() override;
    void ProcessOutput() override;
    void SetOutputValue(bool UpdateInput, bool LocalOnly, float aValue) override;
    // The base operation without the snapshot and session hooks.
    void SetOutputValueBase(bool UpdateInput, bool LocalOnly, float aValue);

    // ---- Entry points of a change ----
    // A change by the user; goes through the gang.
    void SetFromSurface(bool OptionActive, float aValue);
    // A change processed at once, without ganging.
    void SetFromSurfaceNow(bool UpdateOptionActive, float aValue);
    // A change by a snapshot recall, a default or a building step.
    void SetFromSnapshot(bool Immediately, float aValue);
    // A non-surface input on this controller and on the same controller of the other legs
    // of its multi-leg output.
    void NonSurfaceInputToAll(int32_t TimeStamp, float aValue);

    void TouchModeChange();
    bool TouchRecordPermitted() const;
    // Back to the default; a second restore returns to the value before the first unless
    // NoToggling.
    void RestoreDefault(bool NoToggling, bool NoGanging);
    void RangeCheck(float Min, float Max);
    // The output value within the first and last entries of the current response table.
    float EngineRangeCheck() const;
    // The engine address of a meter from the module's result signal and the leg table.
    void SetMeterID();
    // Records the controller for the next recovery write.
    void NVRstore();
    bool SecurityCheck(int32_t nWS);

    // Relative offsets of snapshot groups.
    bool RelativeOffsetValid() const;
    bool MaintainsRelativeOffset(int32_t SnapshotGroup) const;
    float GetRelativeOffset() const;
    void StoreRelativeOffset(float aValue);

private:
    // The rare parts of making a controller, kept out of the inline constructor (Module.h):
    // a delay's own response seed, a reference its channel keeps, a meter's engine address.
    void TakeDelaySeed();
    void BecomeChannelReference(tChannel& ModuleChannel);
    void JoinMeters();
    // The hooks that follow a changed surface input or output value.
    void AfterChange(bool Changed, float aValue);
    void OvraSoloMirror();
};

// The store lays a tree's controllers out in the order they were made, the order a walk over
// the tree reads them across modules and channels too; the walk reaches each through its
// module's list, which no processor follows ahead. So the controller some places on is asked
// for by address: a hint only, never read through. The walks read the first cache line
// alone (RTControls.h), so only that one is asked for.
inline void AskAheadOfController(const tController& C) {
    const auto later = reinterpret_cast<std::uintptr_t>(&C) + 16 * sizeof(tController);
    __builtin_prefetch(reinterpret_cast<const void*>(later));
}

// A controller takes a slot of the console store of its size.
static_assert(sizeof(tController) <= 128, "a larger controller costs every console millions of bytes");

// Announced by a controller's destructor while the controller is still whole: the lists
// that refer to controllers without owning them let go of it. The list of the session whose
// tree is freed (Session()); receivers that hold controllers across loads subscribe through
// SubscribeEverySession.
tListenerList<tController&>& ControllersGoing();

// True when the channel ID of ID and its Module × 256 + Parameter word both lie between
// those of Low and High (inclusive); the Band is not compared.
bool ControlIDInRange(const tControlID& ID, const tControlID& Low, const tControlID& High);

// Copies a change of ControlID on the channel to the linked members of its multi-channel.
void CopyControllerUpdate(tChannel& Channel, const tControlID& ControlID, bool Difference, bool CopyToFolded,
                          bool CopyingToBank, bool OptionActive, bool FromOSC, bool FromSnapshot, float Value);

// Queries of multi-channels: a multi-leg aux or group output with its buss channels, or a
// control group or multi with the channels of its member faders.
int32_t GetMultiCount(const tChannel& Channel);
// Null for a negative or too large Index and for an empty entry.
tChannel* GetMultiMember(const tChannel& Channel, int32_t Index);
tChannel* GetMainChannel(tChannel& Channel);
int32_t GetSurroundMultiIndex(const tChannel& Channel, int32_t Index);

// Console settings and states that the controllers read (program-wide).
struct tControllerSettings {
    // The console's option-all setting (the option key acts on all channels).
    bool OptionAll = false;
    // Set while a bulk update runs: changes count as recalls and skip the snapshot hook.
    bool BulkUpdate = false;
    // Faders are never touch-recorded.
    bool TouchRecordExclusion = false;
    // The console lock: 0 setup, 1 live security, 2 locked.
    uint8_t ConsoleLockState = 0;
    // The screen on which the delay and branded-processing warnings appear.
    int32_t WarningScreenIndex = 0;
    // Set while the inputs of an off-line load are processed: a gang's members hold their
    // stored values already, so an input reaches its own controller only.
    bool OffLineLoad = false;
};
tControllerSettings& ControllerSettings();

// The delay controllers of every channel take the response table the delay display option
// asks for now (whole milliseconds or the standard curve), keeping their values; their
// displays show them again.
void SwitchDelayResponses();

// Processes the controller inputs a load queued when no console is live (the converter): the
// logic that changes stored data runs, the gang fan-out of a live surface move does not.
void ProcessOffLineLoadInputs();

// Settings back to their start-up values (used by tests).
void ResetControllerServices();

} // namespace zx
