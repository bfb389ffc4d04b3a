#pragma once
// The modules that take their audio from a route: the generic input (connecting and
// disconnecting a source, the engine routes of every signal, naming input channels after
// their source) and the input module of input channels and output trims (trim, phase,
// balance, width, swaps and decodes, tube and warmth, idents, meters, join groups).
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;
class tConsole;

// ---- Route words ----
// A route word rides in the bit pattern of a route controller's float: bits 16..31 the
// source channel ID, 12..15 the band of the source module, 8..11 a signal offset, 0..7 the
// module type of the source module (0: the channel's output). 0 is no source.

inline constexpr int32_t SocketRouteFirst = 0x1B000000;      // channel types 27..76
inline constexpr int32_t SocketRouteLast = 0x4CFFFFFF;
inline constexpr int32_t RackSocketRouteFirst = 0x1C000000;  // below: no rack socket
inline constexpr int32_t InputChannelRouteFirst = 0x01000000;
inline constexpr int32_t InputChannelRouteLast = 0x04FFFFFF;

// The internal generators used as idents (channels 2, 4 and 7 of channel type 27).
inline constexpr int32_t IdentGeneratorRoute2 = 0x1B020000;
inline constexpr int32_t IdentNoiseRoute = 0x1B040000;
inline constexpr int32_t IdentGeneratorRoute7 = 0x1B070000;

inline uint16_t RouteChannelID(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }
inline uint8_t RouteBand(int32_t Route) { return static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 12) & 0x0F); }
inline uint8_t RouteSignalOffset(int32_t Route) {
    return static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0x0F);
}
inline uint8_t RouteModule(int32_t Route) { return static_cast<uint8_t>(Route & 0xFF); }
inline bool IsSocketRoute(int32_t Route) { return Route >= SocketRouteFirst && Route <= SocketRouteLast; }
// The route word a route controller carries.
int32_t ControllerRoute(const tController* Controller);

// ---- Stem order and meter slots of multi-signal channels ----

// The offset from the channel's BussID of the channel that carries member k (1..m-1) of a
// channel of stereo mode m (2..8) in stem order s (0..2): member channel ID = BussID +
// offset - 1. 0 outside the table.
uint8_t StemOrderOffset(int32_t StemOrder, int32_t StereoMode, int32_t Member);
// The rack meter slot (0..7) that shows signal n (1-based) of stereo mode m (1..8); -1
// outside the table.
int32_t RackMeterSlot(int32_t StereoMode, int32_t Signal);

// ---- The generic input ----

class tGenericInputModule : public tModule {
public:
    tGenericInputModule(tChannel* Parent, const tControlID& ID);

    // Each null when the definition lacks it.
    tController* StemOrderControl = nullptr;        // parameter 233
    tController* SourceRouteControl = nullptr;      // parameter 0, band 0
    tController* AltSourceRouteControl = nullptr;   // parameter 0, band 1

    std::string ClassName() const override { return "tGenericInputModule"; }

    // Connects a source to the main (Alt false) or alternative input; false when the source
    // does not exist or its socket refuses the use.
    virtual bool ConnectInput(int32_t aRoute, bool Alt);
    virtual void DisconnectInput(int32_t aRoute, bool Alt);
    // The engine routes of every signal of the input.
    void SendInputRoute(int32_t aRoute, bool Alt) override;

    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;

    // Called by the oscillator and stereo-ident functions.
    void ToggleOscStereoID(bool LeftOn, bool RightOn);
    void ToggleOscSurroundID(bool IsOn);
    // The stereo-ident kind to use: 0..3, 255 none.
    uint8_t GetPreferredIdent() const;
    // The route word of the ident source.
    int32_t GetSurroundIDOsc(bool Noise) const;

protected:
    // The console the module's channel belongs to (the running one for a loose channel).
    tConsole* OwnConsole() const;
    tController* RouteControl(bool Alt) const { return Alt ? AltSourceRouteControl : SourceRouteControl; }
    // Disconnect the previous route, connect the new one (set back to 0 when refused).
    void ProcessRoute(tController& Controller);
    // The source header of a route (step 2 of the engine route), all zero when none.
    tEngineHeader RouteSource(int32_t Route, const tChannel** SourceChannel) const;
    // The channel type's short name, a blank and the channel number.
    std::string DefaultTitle() const;
};

// ---- The input module (module types 1 "Input"/"Mono Input" and 11 "BussTrim") ----

class tInputModule : public tGenericInputModule {
public:
    tInputModule(tChannel* Parent, const tControlID& ID);

    tController* TrimControl = nullptr;              // 1 (band 0)
    tController* PhaseControl = nullptr;             // 2
    tController* GainTrackControl = nullptr;         // 20
    tController* AltInputControl = nullptr;          // 14
    tController* AltTrimControl = nullptr;           // 1 (band 1) in module type 1
    tController* AltLevelControl = nullptr;          // 1 (band 1) in module type 11: merge level
    tController* TubeSwitchControl = nullptr;        // 19
    tController* TubeDriveControl = nullptr;         // 18
    tController* TubeBiasControl = nullptr;          // 17
    tController* TubeWarmthControl = nullptr;        // 30
    tController* TubeWarmthTallyControl = nullptr;   // 31
    tController* BalanceControl = nullptr;           // 10
    tController* BalancePosControl = nullptr;        // 13
    tController* WidthControl = nullptr;             // 15
    tController* WidthPosControl = nullptr;          // 16
    tController* LRSwopControl = nullptr;            // 11
    tController* MSDecodeControl = nullptr;          // 12
    tController* LeftToBothControl = nullptr;        // 27
    tController* RightToBothControl = nullptr;       // 28
    tController* SurroundIdentControl = nullptr;     // 56
    tController* InputTypeTallyControl = nullptr;    // 224
    tController* JoinActiveControl = nullptr;        // 221
    std::array<tController*, 2> LineMicControls{};     // 129 by band: 0 main, 1 alternative
    std::array<tController*, 2> ListenSafeControls{};  // 128 by band
    std::array<tController*, 8> RackMeters{};          // 32..39, slot = parameter - 32
    // The cross-feed coefficient W of the width control.
    float WidthCoefficient = 0;

    std::string ClassName() const override { return "tInputModule"; }

    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    tEngineHeader ResultSignalID() const override;
    void ResendControllers() override;
    bool ProcessingActive() const override;
    void ProcessOutput(tController& Controller) override;
    bool ConnectInput(int32_t aRoute, bool Alt) override;
    void DisconnectInput(int32_t aRoute, bool Alt) override;
    void SendInputRoute(int32_t aRoute, bool Alt) override;

    void ConnectMeters(int32_t aRoute);
    void ConnectSurroundIdent();
    void SendInputTrims();
    bool IsListenSafe() const;
    void TallyInputType();
    void LimitTrim();
    void ActivateJoinGroup();
    void DeactivateJoinGroup();
    void RefreshGroupSendJoinSelects();

private:
    bool AltSelected(bool UseNext) const;
    // Input channels (1..4) and the talkback input (12) in stereo mode 2 have no alternative input.
    bool AltInputRefused() const;
    void ProcessSocketControl(tController& Controller);
    void ProcessBalanceOrWidthPos(tController& Controller, tController* Target);
    void SetTubeTally();
};

// ---- Join groups ----

// The group outputs in join mode and their display name (kept for the program run).
struct tJoinGroupState {
    std::bitset<256> Groups;      // channel numbers of the group outputs
    tShortString<31> Name;
};
tJoinGroupState& JoinGroupState();
void ResetJoinGroupState();

// The join state cleared (used by tests).
void ResetInputModuleServices();

} // namespace zx
