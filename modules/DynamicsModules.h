#pragma once
// The dynamics module of a channel (module type 5) in its two variants: the compressor of
// band 0 ("Dyn 1": single-band compressor, three-band compressor or de-esser, linked to
// another channel's compressor) and the gate of band 1 ("Dyn 2": gate, ducker or
// compressor with a key input and key filters). Controller changes become engine messages,
// the couplings between controllers (crossovers, de-esser centre and width, automatic
// make-up gain, all-band readouts), the mode switches with their defaults, links and keys.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "modules/ModuleMachinery.h"

namespace zx {

class tChannel;
class tConsole;

// Modes of the compressor's mode switch (parameter 58).
inline constexpr int32_t CompressorSingleBand = 0;
inline constexpr int32_t CompressorThreeBand = 1;
inline constexpr int32_t CompressorDeEsser = 2;

// Modes of the gate's mode switch (parameter 11).
inline constexpr int32_t GateModeGate = 0;
inline constexpr int32_t GateModeDucker = 1;
inline constexpr int32_t GateModeCompressor = 2;

// Ticks of the module service clock a gate switched to compressor mode holds back its
// in switch, times, hold, range, ratio and make-up gain.
inline constexpr uint8_t GateModeChangeTicks = 2;

// The channel a compressor link or a gate key of Route comes from: the route's channel, or
// for an aux or group output of two or more signals with a member offset (bits 8..15) the
// member channel. Null when there is none.
tChannel* DynamicsRouteChannel(const tConsole* Console, int32_t Route);

class tCompressorModule : public tModule {
public:
    tCompressorModule(tChannel* Parent, const tControlID& aID);
    ~tCompressorModule() override;

    // Null when the definition lacks the controller; arrays by band 0..2.
    tController* OnControl = nullptr;                // 2
    tController* MultibandControl = nullptr;         // 58
    tController* AllThresholdsControl = nullptr;     // 57
    tController* AllGainsControl = nullptr;          // 56
    tController* LoCrossoverControl = nullptr;       // 5, band 0
    tController* HiCrossoverControl = nullptr;       // 5, band 1
    tController* CentreFreqControl = nullptr;        // 126
    tController* FreqWidthControl = nullptr;         // 127
    std::array<tController*, 3> BandOnControl{};     // 3
    std::array<tController*, 3> RatioControl{};      // 16
    std::array<tController*, 3> GainMakeupControl{}; // 9
    std::array<tController*, 3> AutoGainControl{};   // 59
    std::array<tController*, 3> ThresholdControl{};  // 14
    std::array<tController*, 3> AttackControl{};     // 17
    std::array<tController*, 3> ReleaseControl{};    // 18
    std::array<tController*, 3> ListenControl{};     // 24
    std::array<tController*, 3> GRMeter{};           // 12
    std::array<tController*, 2> InMeter{};           // 48, 52
    bool Resending = false;
    bool NodalByPass = false;

    std::string ClassName() const override { return "tCompressorModule"; }

    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ResendControllers() override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
    void BypassNodalProcessor(bool IsBypassed) override;

    // The mode switch's value (single band without the switch).
    int32_t Mode() const;
    void ProcessMultiMode();
    // Links to the compressor of aRoute's channel; false when that channel is missing or its
    // gate runs in another mode (the engine then gets the unlinked route). ConnectOther
    // points the other channel's link back here.
    bool ConnectLink(int32_t aRoute, bool ConnectOther, bool UpdateOption);
    void DisconnectLink(int32_t aRoute, bool ConnectOther, bool UpdateOption);
    void SendLinkRoute(int32_t aRoute);
    void ClearListens();

private:
    void BindControllers();
    void SendBandStates(const tController& Controller);
    void ProcessLink(tController& Controller);
    void ProcessAllBands(tController& Controller, std::array<tController*, 3>& Targets);
    void ProcessDeEsserCentre(tController& Controller);
    void ProcessDeEsserWidth(tController& Controller);
    void ProcessCrossovers(tController& Controller);
    void AutomaticMakeUp(const tController& Threshold, int32_t Band);
    void SetTimeCurves();
    void SetDefaults(const tController& Trigger);
};

class tGateModule : public tModule, public tModeChangeTimed {
public:
    tGateModule(tChannel* Parent, const tControlID& aID);
    ~tGateModule() override;

    tController* OnControl = nullptr;            // 2
    tController* HPFreqControl = nullptr;        // 5, band 3
    tController* LPFreqControl = nullptr;        // 5, band 2
    tController* CentreFreqControl = nullptr;    // 126
    tController* FreqWidthControl = nullptr;     // 127
    tController* KeyRouteControl = nullptr;      // 22
    tController* KeyOnControl = nullptr;         // 55
    tController* ThresholdControl = nullptr;     // 14
    tController* AttackControl = nullptr;        // 17
    tController* ReleaseControl = nullptr;       // 18
    tController* RatioControl = nullptr;         // 16
    tController* HoldControl = nullptr;          // 19
    tController* RangeControl = nullptr;         // 10
    tController* GainMakeupControl = nullptr;    // 9
    tController* AutoGainControl = nullptr;      // 59
    tController* KeyListenControl = nullptr;     // 23
    tController* GateModeControl = nullptr;      // 11
    tController* GateMeter = nullptr;            // 13
    tController* GRMeter = nullptr;              // 12
    uint8_t DefaultKeySourceModule = 4;
    uint8_t ModeChangedTimerCount = 0;
    bool Resending = false;
    bool NodalBypass = false;

    std::string ClassName() const override { return "tGateModule"; }

    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    tEngineHeader ResultSignalID() const override;
    void ResendControllers() override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
    void BypassNodalProcessor(bool IsBypassed) override;
    void SendKeyRoute(int32_t aRoute) override;

    // The mode switch's value (gate without the switch).
    int32_t Mode() const;
    // Connects the key source of aRoute; false when its channel is missing or its socket
    // refuses the use.
    bool ConnectKey(int32_t aRoute);
    void DisconnectKey(int32_t aRoute);
    void ProcessGateMode();
    // Drops the channel's compressor link when the linked channel's gate runs in another mode.
    void CheckDynamicsLink();
    // One tick of the module service clock while the gate holds back parameters.
    void ModeChangedTimer() override;
    void ClearListens();

private:
    void BindControllers();
    bool Held() const { return ModeChangedTimerCount != 0; }
    void ProcessKeyRoute(tController& Controller);
    void ProcessKeyListen(tController& Controller);
    void MoveKeyFilters(int32_t HPSteps, int32_t LPSteps);
    void AutomaticMakeUp(const tController& Threshold);
    void SetDefaults(const tController& Trigger);
};

} // namespace zx
