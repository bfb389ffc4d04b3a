#pragma once
// The video link module of a video channel (module type 25): what the video link's screen
// shows, its network audio output and external output, camera commands, and the queue of
// commands to the video link device, which takes one command at a time and acknowledges it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Controller.h"
#include "foundation/FiFo.h"
#include "foundation/Module.h"
#include "platform/Timers.h"

namespace zx {

// Parameters of the video link's controllers.
inline constexpr uint8_t ctlScreenSource = 0;   // a route
inline constexpr uint8_t ctlVideoNetOut = 2;
inline constexpr uint8_t ctlScreenSelf = 3;
inline constexpr uint8_t ctlCameraFormat = 4;
inline constexpr uint8_t ctlCameraMirror = 5;
inline constexpr uint8_t ctlScreenSwitch = 6;
inline constexpr uint8_t ctlVideoExtOut = 254;  // a route

// The video link device's commands (the Parameter byte of their header).
inline constexpr uint8_t vcNetOutput = 2;
inline constexpr uint8_t vcCameraFormat = 4;
inline constexpr uint8_t vcCameraMirror = 5;
inline constexpr uint8_t vcScreenSource = 6;
inline constexpr uint8_t vcExtOutput = 7;

// The engine address of the video link device and of its audio signals.
inline constexpr uint16_t VideoLinkAddress = 13;
inline constexpr uint8_t VideoLinkEngineModule = 11;
inline constexpr int32_t VideoLinkChannels = 3;

// The command service: ticks of the acknowledgement wait before a pending command is sent
// again, how often it is sent again before it is dropped, and the tick length.
inline constexpr int32_t AckWaitTicks = 5;
inline constexpr int32_t MaxCommandRetries = 3;
inline constexpr uint32_t CommandServiceInterval = 100;
// Entries of the command queue (three per command; one slot of the ring stays free).
inline constexpr int32_t CommandFiFoEntries = 256;

class tVideoLinkModule : public tModule {
public:
    tVideoLinkModule(tChannel* Parent, const tControlID& aID);
    ~tVideoLinkModule() override;

    tController* ScreenSourceRouteControl = nullptr;   // 0 "screen source"
    tController* ScreenSourceSwitchControl = nullptr;  // 6 "screen switch"
    tController* ScreenSelfControl = nullptr;          // 3 "screen self"
    tController* NetOutputControl = nullptr;           // 2 "video net out"
    bool NetOutputConnected = false;
    // Commands waiting for the pending one to be acknowledged: three entries each. Only the
    // module of video channel 0 has one.
    std::unique_ptr<tLongFiFo> CommandFiFo;
    // The command sent and not yet acknowledged (all zero: none); video channel 0 only.
    tEngineHeader HeaderWaitingAck{};
    uint32_t DataWaitingAck = 0;
    // Ticks left before the pending command is sent again (0: not waiting), and how often it
    // has been sent again.
    int32_t AckWaitCount = 0;
    int32_t AckRetries = 0;
    // Steps ServiceCommands while a command is pending; video channel 0 only.
    TOwned<TTimer> CommandTimer;

    std::string ClassName() const override { return "tVideoLinkModule"; }

    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;

    // Sends the screen source for n (0 own screen, 1..3 the screen-source route of video
    // channel n - 1, else none); true when a source was found.
    bool SwitchScreenSource(int32_t nChannel);
    // The screen source from the switches' next values.
    void ProcessScreenSource();
    // nChannel: the video channel whose network output goes on, -1 off.
    void SwitchNetOutput(int32_t nChannel, bool FromSnapshot);
    void SwitchExtOutput(int32_t aRoute);
    // Routes the video link's network input from the route's source.
    void ConnectNetInput(int32_t aRoute);
    // Routes (or disconnects) the video link's network outputs to their sockets.
    void ConnectNetOutput(bool Connect);
    // One command to the video link device: sent now when none is pending, else queued
    // whole; a command that does not fit in the queue is dropped and logged.
    void SendCommand(const tEngineHeader& Header, uint32_t Data);
    // The device acknowledged a command; the next queued one goes out.
    void ReceiveAcknowledge(const tEngineHeader& Header, uint32_t Data);
    // One tick of the acknowledgement wait: the pending command is sent again when the wait
    // runs out, and dropped (and logged) after MaxCommandRetries repeats.
    void ServiceCommands();
    bool CommandPending() const;

private:
    // Sends a command and makes it the pending one (on the module of video channel 0).
    void SendPending(const tEngineHeader& Header, uint32_t Data);
    // The next queued command becomes pending; the timer stops when none is left.
    void SendNextQueued();
    void SendVideoCommand(uint8_t Command, uint32_t Value);
};

// The video link module of video channel 0..2; null when there is none.
tVideoLinkModule* VideoLinkModule(int32_t nChannel);
// The engine receive dispatch: an acknowledgement of the video link device.
void ReceiveVideoLinkAcknowledge(const tEngineHeader& Header, uint32_t Data);
// The header of a video link command.
tEngineHeader VideoCommandHeader(uint8_t Command);

} // namespace zx
