#pragma once
// The insert rack: the only module of an insert-rack channel, a generic input whose source
// route chooses the signal it processes through six dynamics bands. Two adjacent rack
// channels of one rack type (the even one leading) pair into a stereo rack; one band at a
// time can be listened to, in the rack's own output or through the solo busses; a side-chain
// route feeds an external key to the bands that ask for it; an all-bypass remembers the band
// bypasses it overrode.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "modules/InputModules.h"

namespace zx {

class tChannel;

class tCargoRackModule : public tGenericInputModule {
public:
    tCargoRackModule(tChannel* Parent, const tControlID& ID);
    // Gives the channel's engine channels back to the insert-rack allocator.
    ~tCargoRackModule() override;

    // Each null when the definition lacks it; band arrays have entries 6 and 7 null.
    tController* TypeControl = nullptr;             // 128
    tController* StereoLinkControl = nullptr;       // 63: 0 mono, else stereo-paired
    tController* GangControl = nullptr;             // 220
    tController* SafeControl = nullptr;             // 240
    tController* BypassAllControl = nullptr;        // 2
    tController* ListenSourceControl = nullptr;     // 219
    tController* ListenDestControl = nullptr;       // 25: 0 destructive; bit 0 solo 1, bit 1 solo 2
    tController* SideChainRouteControl = nullptr;   // 22: a route word
    tController* RightOutputMeter = nullptr;        // 68
    std::array<tController*, 8> ExternalSideChainControl{};   // 23 by band
    std::array<tController*, 8> BypassBandControl{};          // 3 by band; 1 = bypassed
    std::array<tController*, 8> SoloBandControl{};            // 24 by band
    // Filter types (4): [0] band 0, [1] the other band that has one.
    std::array<tController*, 2> BandTypeControl{};
    // Q (6) of band 0 and band 5; parameter 6 of the other bands is not bound.
    std::array<tController*, 2> BandQControl{};
    int32_t SoloedBand = -1;             // -1 none
    std::bitset<8> BypassedBands;        // band bypasses remembered by the all-bypass
    bool DestructiveListen = false;      // last listen-destination state sent
    bool Solo1Listen = false;
    bool Solo2Listen = false;
    // A source-route change may switch the stereo link.
    bool RoutingSwitchesStereo = true;

    std::string ClassName() const override { return "tCargoRackModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    void ProcessOutput(tController& Controller) override;
    void CargoRackCopyControllers(tChannel& ToChannel) override { CopyControllers(ToChannel); }
    // The fader modules' solo coefficients stay reachable beside the rack's own.
    using tGenericInputModule::SetSoloCoefficients;

    // ---- Called by recalls, the routing screens and the channel's stereo switch ----
    void ClearBypassMemory() { BypassedBands.reset(); }
    // Cancels the band solo of this rack and of its stereo partner.
    void DeactivateSolos();
    // Every controller value but the routes, the listen destination, the link, the gang, the
    // name and the meters goes to the rack module of ToChannel, with the preset and title.
    void CopyControllers(tChannel& ToChannel);
    // The engine route of the side-chain key from the route word Route (0: none); the input
    // sockets ask for it again when a socket's signal moves.
    void SendSideChainRoute(int32_t Route) override;

    // ---- Steps ----
    // Fills the attack or release table of the controller's definition once for the run.
    static void BuildAttackReleaseCurve(tController& Controller);
    void CheckStereoSource();
    void SwitchMono();
    void SwitchStereo();
    // The rack output's gains into solo bus nSolo (0, 1).
    void SetSoloCoefficients(int32_t nSolo);
    void ProcessBandSolo(tController& Solo);
    void SendBandSolo(const tController& Solo);
    void CancelBandSolo();
    void ProcessSafe(tController& Controller);
    void ProcessGang(tController& Controller);
    void SwitchAllInternalSideChain();
    void SwitchAllBypass(bool Bypassed);
    void CheckAllBypass();
    void ProcessListenDest();
    // False (and the route taken as 0) when the key's channel is missing or its socket refuses.
    bool ConnectSideChain(int32_t Route);
    void DisconnectSideChain(int32_t Route);

private:
    bool EvenChannel() const;
    tChannel* PartnerChannel() const;
    // The rack module of the stereo partner; null when none.
    tCargoRackModule* PartnerRack() const;
    // The channel a route word names; a buss stands for its aux or group output.
    tChannel* RouteMainChannel(int32_t Route) const;
    void ProcessSideChainRoute(tController& Controller);
};

} // namespace zx
