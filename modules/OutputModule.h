#pragma once
// The output routing module of a channel: connects the channel's output to output sockets
// and other destinations, carries the direct-output gain, on switch and tap point, the
// mix-minus output and the direct-output meters, and mirrors the pad, sample-rate converter
// and stereo link onto the output sockets it feeds.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;
class tConsole;

// Output socket channels (channel types 78..126) as route words.
inline constexpr int32_t OutputSocketRouteFirst = 0x4E000000;
inline constexpr int32_t OutputSocketRouteLast = 0x7EFFFFFF;

// Mix-minus nodes are addressed by this engine message type (Module 20, Parameter 43).
inline constexpr uint16_t MixMinusNodeMessage = 5163;

class tOutputModule : public tModule {
public:
    tOutputModule(tChannel* Parent, const tControlID& aID);

    // Controller references, null when the definition lacks them.
    tController* RouteControl = nullptr;         // 254
    tController* StemOrderControl = nullptr;     // 233
    tController* MonoToStereoControl = nullptr;  // 232
    tController* GainControl = nullptr;          // 60, dB
    tController* OnControl = nullptr;            // 61; not taken on channel types 5, 6, 7 and 16
    tController* PrePostControl = nullptr;       // 62: 0 post, 1 and 2 the earlier taps
    tController* MixMinusControl = nullptr;      // 63, a route word naming the buss channel
    tController* OverVisible = nullptr;          // 96
    tController* LeftDirectMeter = nullptr;      // 40
    tController* RightDirectMeter = nullptr;     // 44
    std::array<tController*, 8> Meters{};        // 64..71, index = parameter - 64
    // The first allocated mix-minus node, -1 when none, and how many nodes from it are ours.
    int32_t MixMinusNode = -1;
    int32_t MixMinusNodeCount = 0;
    // Talkback added to the output, and its trim added to the gain while active.
    bool TalkActive = false;
    float TalkTrimdB = 0;

    std::string ClassName() const override { return "tOutputModule"; }

    // The channel's panner, on input channels only (null otherwise). Looked up each time: the
    // panner may go before this module does.
    tModule* PannerModule() const;

    // ---- Overrides ----
    void ResendControllers() override;
    tEngineHeader ResultSignalID() const override;
    tEngineHeader OutputSignalID() const override;
    void ProcessOutput(tController& Controller) override;
    void SetTalkActive(bool Active) override { TalkActive = Active; }
    void SetTalkTrimdB(float TrimdB) override { TalkTrimdB = TrimdB; }
    void RerouteOutputs(uint16_t ChangeFlags) override;
    void SendOutputGains(bool IsActive) override;
    void ResendPostFadeOutputs() override;

    // ---- Operations ----
    // True when the destination took this channel as its source.
    bool ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption);
    void DisconnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption);
    void ConnectDirectMeters(int32_t aRoute);
    void SendMixMinusNode(bool IsActive);
    // MixMinusNode stays -1 when no run of free nodes is left.
    void AllocateMixMinusNode();
    void DeallocateMixMinusNode();

private:
    // The console the module's channel belongs to (the running one for a loose channel).
    tConsole* OwnConsole() const;
    uint8_t ChannelType() const;
    int32_t StemOrder() const;
    // The walk over the signals shared by connecting and disconnecting: Connect writes the
    // route back to this channel, otherwise it is cleared where it is still ours. Returns
    // whether the first destination holds the route back. Walked gets the route of every signal.
    bool WalkDestinations(int32_t aRoute, bool Connect, bool FromSnapshot, bool NoMembers, bool UpdateOption,
                          std::vector<int32_t>* Walked = nullptr);
    bool ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption,
                       std::vector<int32_t>* Walked);
    // The header of the direct meter of a route (Parameter 200), all zero when none.
    tEngineHeader DirectMeterSource(int32_t aRoute) const;
    void ProcessOutputRoute(tController& Controller);
    void ProcessTapOrMixMinus(tController& Controller);
    void MirrorSocketControl(tController& Controller);
    void TellPluginRack(int32_t aRoute, bool FromSnapshot);
};

// The output meters of a channel read another signal: the meter bridge of a master form that
// shows the channel takes its sources again.
tListenerList<tChannel&>& OutputMetersChanged();

} // namespace zx
