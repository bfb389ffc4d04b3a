#pragma once
// The front end's picture of the engine's 64-input monitor matrix: each input carries one leg
// of a connected audio source (a monitor source, a solo source); the outputs feed the
// speakers, the solo outputs and the headphones. The control room module owns the one
// instance; the control room and the solo modules drive it.
#include <array>
#include <cstdint>

#include "foundation/ChannelServices.h"
#include "foundation/PXLists.h"

namespace zx {

class tModule;

inline constexpr int32_t MonitorMatrixInputs = 64;
// Outputs every input has nodes for.
inline constexpr int32_t MonitorMatrixNodeOutputs = 16;

// Message types of the matrix (Module × 256 + Parameter).
inline constexpr uint8_t mmpInputRoute = 0;     // module 8
inline constexpr uint8_t mmpNodeGain = 36;      // module 8
inline constexpr uint8_t mmpNodeOff = 37;       // module 8
inline constexpr uint8_t mmpOutputGain = 33;    // module 16, selector 3
inline constexpr uint8_t mmpOutputDelay = 8;    // module 19, selector 3

class tMonitorMatrix {
public:
    // Becomes the running session's monitor matrix (MonitorMatrix()).
    explicit tMonitorMatrix(tModule* anOwner);
    // Sends nothing; sources still connected keep no input of this matrix.
    ~tMonitorMatrix();
    tMonitorMatrix(const tMonitorMatrix&) = delete;
    tMonitorMatrix& operator=(const tMonitorMatrix&) = delete;

    // Passed on when an input socket is marked used or free; null: sockets are not told
    // (the owner is going).
    tModule* OwningModule = nullptr;
    // The connected sources in connection order (not owned).
    tPXList<tAudioSource, tAudioSource*> AudioSources{MonitorMatrixInputs, "AudioSources"};
    // The leg on each input 1..64 (entry 0 unused); null = free.
    std::array<tFeedMatrix*, MonitorMatrixInputs + 1> InputFeeds{};

    // 64 minus the legs of every connected source.
    int32_t UnusedInputs() const;
    // Connect: every leg takes a free input and is routed to its signal, when there are
    // inputs for all legs (else nothing happens); a source already connected stays as it is.
    // Disconnect: every leg is unrouted, its nodes cleared and its input freed.
    void ConnectSource(tAudioSource& AudioSource, bool Connect);
    // The node gains of input nInput (1..64; 0 sends nothing) to the OutputStereoMode
    // outputs from nOutputStart; ForceMono sends the leg's mono node to the fold-down legs.
    void SendMatrixNodes(int32_t nInput, int32_t nOutputStart, int32_t OutputStereoMode, bool ForceMono);
    // Every node of input nInput (outputs 0..15) off.
    void ClearMatrixNodes(int32_t nInput);
    // Every source disconnected.
    void ClearMatrix();
    void SendOutputGains(int32_t nOutput, int32_t OutputCount, float Gain);
    void SendOutputDelays(int32_t nOutput, int32_t OutputCount, float DelayTime);
    // A connected source that is being freed leaves the matrix without any message.
    void ForgetSource(tAudioSource& AudioSource);

private:
    int32_t FirstFreeInput() const;
    void ConnectFeed(tFeedMatrix& Feed);
    void DisconnectFeed(tFeedMatrix& Feed);
    void RouteInput(int32_t nInput, int32_t SignalID);
    void UnrouteInput(int32_t nInput, int32_t SignalID);
};

// The running session's monitor matrix; null while there is none.
tMonitorMatrix* MonitorMatrix();

} // namespace zx
