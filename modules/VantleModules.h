#pragma once
// The Tamblor (branded) processing chain of a channel, module types 26..30: pre-amp, filters,
// EQ, compressor ("Dyn 1") and gate ("Dyn 2"). The engine runs the chain on engine channels
// of its own, taken from one console-wide pool while any module of the chain is switched on,
// and the chain is inserted into the channel's signal path at the pre-amp's position.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"

namespace zx {

class tChannel;

// ---- The pool of Tamblor engine channels ----

inline constexpr int32_t VantleChannelSlots = 256;
// One pool-exhausted pop-up per screen.
inline constexpr int32_t VantleWarningScreens = 4;

// A session part: the channels its console's modules hold.
class tVantleChannelAllocator : public tSessionPart {
public:
    // Holds ChannelLimit free channels; the channels from the limit on count as used.
    explicit tVantleChannelAllocator(int32_t aChannelLimit = 0);

    // Free engine channels.
    int32_t ChannelsAvailable = 0;
    // A set bit: the engine channel is in use or beyond the limit.
    std::bitset<VantleChannelSlots> ChannelUsage;
    // Whether a screen shows the pool-exhausted pop-up; the pop-up clears its slot when it
    // closes (VantleWarningClosed).
    std::array<bool, VantleWarningScreens> VantleWarningForm{};
    // Hear those pop-ups close; they end with the allocator.
    std::array<tSubscription, VantleWarningScreens> VantleWarningClose;
    // Tamblor engine channels of the console type.
    int32_t ChannelLimit = 0;

    // The limit and the available count both become n; below 256 every channel from n on
    // counts as used and every other one as free.
    void SetVantleChannelsAvailable(int32_t n);
    // The first channel of a free run of Count channels starting at a multiple of Count,
    // or -1.
    int32_t ObtainChannels(int32_t Count) const;
    // Mark a run used or free. A run that is not wholly inside the pool changes nothing, and
    // channels beyond the limit stay used.
    void AssignChannels(int32_t nChannel, int32_t Count);
    void UnAssignChannels(int32_t nChannel, int32_t Count);
    // The pool-exhausted pop-up for a channel, once per screen until it closes.
    void VantleWarning(const tChannel& aChannel);
    void VantleWarningClosed(int32_t Screen);
    // The text of that pop-up.
    std::string VantleWarningText(const tChannel& aChannel) const;
};

// The console-wide pool.
tVantleChannelAllocator& VantleChannelAllocator();
// Start-up state: no channel in the pool (used by tests).
void ResetVantleModules();
// The pool as the console model reaches it (registered by the processing modules).
void RegisterVantleAllocator();

// ---- The modules ----

class tVantleModule : public tModule {
public:
    // Takes the channel record's Tamblor channel.
    tVantleModule(tChannel* Parent, const tControlID& aID);
    // Gives back the channels the module still holds.
    ~tVantleModule() override;

    tController* OnControl = nullptr;     // 2; null when the definition has none
    tController* SafeControl = nullptr;   // 240..250
    // First engine channel of the run given to the channel; -1 none.
    int32_t VantleChannel = -1;

    std::string ClassName() const override { return "tVantleModule"; }

    void ResendControllers() override;
    // Empty without a Tamblor channel or an engine channel of the channel.
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    bool ProcessingActive() const override;
    // The channel's routes are cleared: the chain leaves the channel's path and its run goes
    // back to the pool.
    void ReleaseVantleChannel() override;

    // Switches the module's processing off after the pool refused (the on switch).
    virtual void ClearProcessing();
    // Takes the run's channel and moves its meters to it (negative: none).
    virtual void SetVantleChannel(int32_t aChannelNumber);

    // Bit Safebit - 240 of the channel's snapshot-safe word follows the safe switch.
    void ProcessSafe(bool IsSafed, uint8_t Safebit);
    // Obtains or gives back the channel's run as its chain is wanted or not.
    void CheckChannelAllocation();
    void AllocateVantleChannel();
    void DeallocateVantleChannel();
    // Gives the run (negative: none) to every Tamblor module of the channel and of its stereo
    // partner, and resends them.
    void SetVantleChannels(int32_t aChannelNumber);
    // Inserts the chain into the channel's signal path, or takes it out.
    void RouteVantleChannel(bool Connect);
    // The channel's "Tamblor position" controller; null when none.
    tController* GetPositionControl() const;
    // Engine channels the channel's chain takes; realSignal counts the linked legs of a
    // multi-leg output.
    int32_t SignalsToAllocate(bool realSignal) const;

protected:
    // Sets Target as a follow-up of Trigger's change through the surface path, or (on a
    // recall or module copy, or when nothing changes) sends Target as it is.
    void ResetBySurfacePath(tController& Target, float Value, const tController& Trigger);
    // Sends a value to every signal of the controller's header.
    void SendToSignals(const tControlID& ControlID, uint32_t Value);
    void SendFloatToSignals(const tControlID& ControlID, float Value);

private:
    void BindBaseControllers();
    // The chain's meters leave the engine meter list, or take their addresses and join it.
    void PlaceMeters();
};

class tVantlePreAmpModule : public tVantleModule {
public:
    tVantlePreAmpModule(tChannel* Parent, const tControlID& aID);

    tController* PositionControl = nullptr;   // 225
    bool Resending = false;

    std::string ClassName() const override { return "tVantlePreAmpModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;

    // A new pre-amp type: the pre-amp's settings go back to their defaults.
    void ProcessPreAmpMode(tController& aController);
};

class tVantleFiltersModule : public tVantleModule {
public:
    using tVantleModule::tVantleModule;

    std::string ClassName() const override { return "tVantleFiltersModule"; }

    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    // Any filter-in switch (parameter 3, either band) has a next value that is not 0.
    bool ProcessingActive() const override;
    void ClearProcessing() override;
};

class tVantleEQModule : public tVantleModule {
public:
    tVantleEQModule(tChannel* Parent, const tControlID& aID);

    // Per band 0..3: curve (4), frequency (5), quality factor (6), gain (7).
    enum { bcCurve, bcFrequency, bcQ, bcGain };
    std::array<std::array<tController*, 4>, 4> BandControls{};

    std::string ClassName() const override { return "tVantleEQModule"; }

    void ProcessOutput(tController& Controller) override;

private:
    void ProcessCurve(tController& Curve);
    int32_t CurveOfBand(uint8_t Band) const;
};

class tVantleCompressorModule : public tVantleModule {
public:
    tVantleCompressorModule(tChannel* Parent, const tControlID& aID);

    tController* ModeControl = nullptr;         // 11
    tController* StereoLinkControl = nullptr;   // 63
    tController* ListenControl = nullptr;       // 23
    tController* RatioControl = nullptr;        // 16
    tController* AttackControl = nullptr;       // 17
    tController* ReleaseControl = nullptr;      // 18
    tController* GRMeter = nullptr;             // 12
    std::array<tController*, 2> InMeter{};      // 48, 52
    bool Resending = false;

    std::string ClassName() const override { return "tVantleCompressorModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    void SetVantleChannel(int32_t aChannelNumber) override;

    void ProcessStereoLink();
    // Whether the engine takes the parameter in the mode.
    static bool ParameterValid(uint8_t aParameterID, int32_t tctMode);
    void ProcessCompressorMode();
    void ClearListens();

private:
    // The mode switch's rounded next value.
    int32_t NextMode() const;
};

class tVantleGateModule : public tVantleModule {
public:
    tVantleGateModule(tChannel* Parent, const tControlID& aID);

    tController* KeyRouteControl = nullptr;          // 22
    tController* KeyOnControl = nullptr;             // 55
    tController* ThresholdControl = nullptr;         // 14
    tController* AttackControl = nullptr;            // 17
    tController* ReleaseControl = nullptr;           // 18
    tController* HoldControl = nullptr;              // 19
    tController* RangeControl = nullptr;             // 10
    tController* KeyListenControl = nullptr;         // 23
    tController* GateModeControl = nullptr;          // 11
    tController* MSEReleaseControl = nullptr;        // 76
    tController* GateMeter = nullptr;                // 13
    // The channel's "comp s/c active" (controller 55 of module type 29).
    tController* CompressorKeyOnControl = nullptr;
    bool Resending = false;

    std::string ClassName() const override { return "tVantleGateModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    void SendKeyRoute(int32_t aRoute) override;

    // Connects the key of aRoute; false when its channel is missing or its socket refuses.
    bool ConnectKey(int32_t aRoute);
    void DisconnectKey(int32_t aRoute);
    void ProcessGateMode();
    void ClearListens();

private:
    // The mode switch's rounded next value (0 gate, 1 ducker, 2 MSE).
    int32_t NextMode() const;
};

} // namespace zx
