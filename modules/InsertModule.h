#pragma once
// The external insert of a channel (module type 8), in two instances A (band 0) and B
// (band 1): a send route to output sockets or other channels, a return route from input
// sockets or other channels, send and return gains, the in switch and the position of the
// insert in the channel's processing path, and the send and return meters.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

// Position of insert A when it is made; insert B keeps its definition's.
inline constexpr float InsertAStartPosition = 4.0f;
// The highest send and return gains the engine is given, in dB.
inline constexpr float MaxInsertSendGain = 20.0f;
inline constexpr float MaxInsertReturnGain = 60.0f;

class tInsertModule : public tModule {
public:
    tInsertModule(tChannel* Parent, const tControlID& ID);

    // Controller references, null when the definition lacks the parameter.
    tController* StemOrderControl = nullptr;      // 233
    tController* MonoToStereoControl = nullptr;   // 232
    tController* SendRouteControl = nullptr;      // 254
    tController* ReturnRouteControl = nullptr;    // 0
    tController* SendGainControl = nullptr;       // 60, dB
    tController* ReturnGainControl = nullptr;     // 1, dB
    tController* ReturnPhaseControl = nullptr;    // 3
    tController* SwitchControl = nullptr;         // 2
    tController* PositionControl = nullptr;       // 225
    std::array<tController*, 8> SendMeters{};     // 64..71, slot = parameter - 64
    std::array<tController*, 8> ReturnMeters{};   // 48..55, slot = parameter - 48

    std::string ClassName() const override { return "tInsertModule"; }

    void ResendControllers() override;
    tEngineHeader GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const override;
    tEngineHeader ResultSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    void SendReturnRoute() override;

    // The route word naming this insert as a source.
    int32_t GetSourceRouteID() const;
    // Feeds the destination of aRoute (and the next ones, one per signal) from this insert;
    // false when the first destination does not take it.
    bool ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption);
    void DisconnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption);
    // Takes the return from aRoute; false when the source is missing or refuses.
    bool ConnectInput(int32_t aRoute);
    void DisconnectInput(int32_t aRoute);
    bool IsPermitted() const { return true; }

private:
    bool OnAuxOrGroupOutput() const;
    uint8_t StereoMode() const;
    int32_t StemOrder() const;
    // The channel that carries member k (1..) of this channel; null when none.
    tChannel* MemberChannel(int32_t k) const;
    // The same controller of this insert on member k's channel.
    tController* MemberControl(int32_t k, const tController* Control) const;
    // The channel named by a route word; null when none.
    tChannel* RouteChannel(int32_t aRoute) const;
    int32_t NextRoute(int32_t aRoute) const;
    bool MonoToStereoOff() const;
    // Whether the graphic EQ return's gang is to be kept in step with the return, and the
    // graphic EQ channel of the route.
    bool GEQGangHandling(int32_t aRoute, tChannel** GEQ) const;

    void ProcessReturnRoute(tController& Controller);
    void SendReturnGain();
    void ProcessSwitch(tController& Controller);
    void SendSendGain();
    void MirrorOntoReturnSocket(tController& Controller);
    void MirrorOntoSendSocket(tController& Controller);
    void ProcessPosition(tController& Controller);
    void ProcessSendRoute(tController& Controller);
};

} // namespace zx
