#pragma once
// The external master: with L-ISA or AFM channel controllers on, one console channel's fader
// drives the processor's master level and its mute the processor's master on switch, and the
// processor's master level and switch, arriving through the command bridge, move them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ControllerChanges.h"
#include "foundation/Listeners.h"
#include "foundation/ResponseCurves.h"

namespace zx {

class tController;

// A slider that is never shown: it follows its controller as a tally, holding a position
// 0..255 and the value its curve gives there (without a curve the position is the value).
class tTallySlider : public tDrawnControl {
public:
    explicit tTallySlider(const tResponseSeed* Seed);
    int32_t Position() const { return FPosition; }
    // Raises OnValueChange when the position changes.
    void SetPosition(int32_t Position);
    float CurveValue() const;
    void SetCurveValue(float Value);
    std::function<void()> OnValueChange;
    // A controller it follows goes away.
    std::function<void(tRTControl&)> OnControlDestroyed;

    void SetValue(float Value) override { SetCurveValue(Value); }
    void SetCaption(const std::string&) override {}
    void ControlDestroyed(tRTControl& Control) override {
        if (OnControlDestroyed) OnControlDestroyed(Control);
    }
    std::string ControlName() const override { return "TallySlider"; }

private:
    pResponseLUT FLUT = nullptr;
    int32_t FPosition = 0;
};

class tExternalMasterControl {
public:
    tExternalMasterControl();
    ~tExternalMasterControl();
    tExternalMasterControl(const tExternalMasterControl&) = delete;
    tExternalMasterControl& operator=(const tExternalMasterControl&) = delete;

    // The master channel's ID, 0 when none.
    int32_t ChannelID = 0;
    // Fader (33) and mute (34) of its fader module; not owned, null while not connected.
    tController* ChannelFaderControl = nullptr;
    tController* ChannelMuteControl = nullptr;
    // The fader's tally on the fader curve, -150 to 10 dB.
    std::unique_ptr<tTallySlider> TallyFader;
    // The mute's tally: 1 muted, 0 not.
    std::unique_ptr<tTallySlider> TallyMute;
    // The last fader position (0..255) and mute state (0, 1) exchanged with the processor.
    int32_t LISAPosition = 0;
    int32_t MutePosition = 0;

    // Leaves the controllers connected so far and connects the fader and mute of the channel;
    // a channel that does not exist or has no fader module leaves ChannelID 0.
    void ConnectFader(int32_t aChannelID);
    void ReceiveLISAFaderPosition(int32_t Position);
    void ReceiveAFMFaderPosition(int32_t Position);
    // Value is the processor's on switch: 1 on (mute 0).
    void ReceiveMutePosition(int32_t Value);
    void SendFaderPosition();
    void SendMutePosition();
    // A strip touched the fader of, or changed a controller of, the channel.
    void FaderTouched(int32_t aChannelID);
    void MuteTouched(int32_t aChannelID);
    void TallyFaderChange();
    void TallyMuteChange();

private:
    void Disconnect();
    // The controller takes the value as a surface change, copied to the linked channels.
    void SetController(tController& Controller, float Value);
};

// The running session's one instance (it goes with the session, and with a console that a
// restructure replaces); none until the L-ISA or AFM console set is built while its kind is on.
tExternalMasterControl* ExternalMaster();
// Creates it when there is none yet and connects the master channel the console options keep.
void EnsureExternalMaster();
// Frees the running session's master; the next set build connects a new one.
void ResetExternalMaster();

// 550/16: the master channel (value = channel ID; 0 none), kept in the console options.
void SetLISAMasterCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 550/17 (float 0..1) and 550/34 (float -84..10 dB, AFM only): the processor's master level,
// the value's bits as a float. 550/33 (0, 1): its master on switch.
void LISAMasterLevelCommand(int32_t Value);
void AFMMasterLevelCommand(int32_t Value);
void AFMMasterOnCommand(int32_t Value);
void ExternalMasterCommandHandler(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// The panel's label of the master: "<number>: <title>", empty without one.
std::string ExternalMasterLabel();

} // namespace zx
