#pragma once
// Patching one route controller: the route value, the clash checks of a press on a signal,
// making and removing routes with rippling over further channels, send and return pairing,
// unrouting the users of outputs on request, and the port, group and signal lists a routing
// window shows. Headless: what the user is told comes back as notices and press outcomes,
// which the window shows.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"

namespace zx {

class tChannel;
struct tChannelBankRec;
class tController;

// ---- Route values ----
// Bits 31-16 the target ID (its high byte the port), bits 11-8 the leg; negative: remove it.
inline uint8_t RoutePort(int32_t aRoute) { return static_cast<uint8_t>(static_cast<uint32_t>(aRoute) >> 24); }
inline uint16_t RouteTargetID(int32_t aRoute) { return static_cast<uint16_t>(static_cast<uint32_t>(aRoute) >> 16); }
// The route a route controller holds (0 when none, its float read as a number not above 0).
int32_t HeldRoute(const tController* Controller);

// The last ports of the racks' inputs and outputs.
inline constexpr uint8_t LastSocketInputs = 76;
inline constexpr uint8_t LastSocketOutputs = 126;

// Capacities of the lists a routing window shows.
inline constexpr int32_t MaxPortGroups = 64;
inline constexpr int32_t MaxGroupSignals = 512;

// A message for the user, shown on the window's screen.
struct tRouteNotice {
    bool Warning = true;   // else an information
    std::string Text;
    int32_t Screen = -1;   // -1: the window's own screen
    friend bool operator==(const tRouteNotice&, const tRouteNotice&) = default;
};

// What a press on a signal button came to.
enum class tPressOutcome : uint8_t {
    Made,        // the route was made or removed
    Refused,     // nothing changed; the button goes off
    Locked,      // the console lock refused: the button shows again whether its signal is routed
    Confirm,     // outputs are in use: the question in Text, the route in Route
};
struct tPressResult {
    tPressOutcome Outcome = tPressOutcome::Refused;
    int32_t Route = 0;
    std::string Text;   // the question of Confirm
};

class tRouting {
public:
    tController* RouteController = nullptr;
    tController* StemOrderController = nullptr;       // may be absent
    tController* MonoToStereoController = nullptr;    // may be absent
    bool IsOutput = false;
    bool AllowMultiple = false;
    bool RouteSendAndReturn = false;
    // The "mono > stereo" button is lit (else "mono > mono").
    bool MonoToStereo = false;
    // "this fader bank" is lit: rippling follows the strips of the bank on the window's
    // screen (1-3) instead of the channel numbers.
    bool RippleByBank = false;
    uint8_t nSurface = 0;
    uint8_t nSignals = 1;
    int32_t RippleCount = 0;
    int32_t RippleMax = 0;
    // An "Input already in use" warning is open: no further one until it closes.
    bool InputAlreadyInUseOpen = false;
    // Asked before a new route is made: (route, channels patched, IsValid).
    std::function<void(int32_t, int32_t, bool&)> fOnRouteValidQuery;
    // After every route change.
    std::function<void()> fOnRouteChange;
    // The window shows the route (its port, group and lit signals).
    std::function<void(int32_t)> OnShowRoute;
    // What the last operations want the user told, oldest first; the window takes them.
    std::vector<tRouteNotice> Notices;

    // The port, group and signal lists.
    std::array<uint16_t, MaxPortGroups> PortGroups{};   // socket group indexes
    int32_t PortCount = 0;
    int32_t PortGroupIndex = -1;
    int32_t PortID = 0;
    std::array<int32_t, MaxGroupSignals> GroupSignals{};
    int32_t GroupCount = 0;

    // Edits aController from now on (its companions, width, kind, ripple limit).
    void SetRouteController(tController* aController, bool ForceMono);
    tChannel* Channel() const;
    uint8_t Module() const;
    uint8_t Band() const;
    uint8_t Parameter() const;

    // ---- Patching ----
    // A signal button carrying ButtonRoute was switched to On.
    tPressResult SignalButtonChange(int32_t ButtonRoute, bool On);
    void ChangeRoute(int32_t aRoute, bool InLineMirroring);
    // The answer to the overwrite question for the route it carried.
    void OverwriteConfirm(int32_t aRoute, bool Confirmed);
    // Routes to the first run of nSignals free channels of the route's group; true when routed.
    bool AutoRoutePlugIn(int32_t aRoute);
    // "mono > stereo" (Stereo) or "mono > mono" chosen. A route to an FX channel or a Waves
    // socket is made again in the new mode; false (nothing changed) when the wider route's
    // signals are in use by another channel.
    bool ChangeMonoToStereo(bool Stereo);
    // The stem order (0..2) changed: every route of the channel is taken down and made again
    // around the change (the control room's order changes at once).
    void ChangeStemOrder(int32_t Tag);
    int32_t GetFirstRoutedSignal(int32_t aRoute) const;
    tChannel* GetNextRippledChannel(tChannel* CurrentChannel, int32_t nRipple) const;
    void SetRippleMax();
    void SwitchRippling(int32_t aCount);
    bool RoutingSpeakers(int32_t aRoute) const;
    // Whether the transform.engine link is active and its first interface rack has this kind
    // and port.
    static bool IsFourierDevice(uint8_t aDeviceType, uint8_t aPortID);
    int32_t IsSignalCopied(int32_t aRoute) const;

    // ---- The lists ----
    // The ports listed (inputs 27-76 or outputs 77-126 that have a group and used sockets).
    std::vector<uint8_t> ListedPorts() const;
    void ChangePort(int32_t aPortID);
    void ChangeGroup(int32_t aSocketGroupIndex);
    bool IsPortRouted(int32_t aPort) const;
    bool IsGroupRouted(int32_t aSocketGroupIndex) const;
    bool IsSignalRouted(int32_t aRoute) const;
    // Whether an output socket already has a feeder that is not a control-room route of this form.
    bool FedElsewhere(int32_t aRoute) const;
    // Whether a signal button may be pressed (not the channel itself, a socket with a type).
    bool SignalEnabled(int32_t aRoute) const;

private:
    void Notify(bool Warning, const std::string& Text, int32_t Screen = -1);
    // A press on an insert-rack pair's output: the even rack's settings go to its partner.
    void CopyCargoRackPair(uint16_t TargetID, bool On);
    int32_t MonoToStereoMode(int32_t aRoute) const;
    // One route controller set to v; true when copied audio was met.
    bool SetStep(tController& c, int32_t v, bool Rippling);
    void CheckInputInUse(int32_t v);
    std::string SocketUses(uint16_t SocketID) const;
    std::vector<tChannel*> PatchedChannels() const;
    bool PairingRack(uint8_t Port) const;
    // The bank on the window's screen when rippling follows it.
    const tChannelBankRec* ShownBank() const;
};

} // namespace zx
