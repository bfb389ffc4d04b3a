#pragma once
// The strip of one input socket on the I/O configuration screens: number, name, gain readout,
// sample-rate converter state, phantom and pad marks, meter and the tally of who uses the
// socket. The screen that makes the strips hears their touches through OnChannelTouched.
#include <functional>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tInputSocketModule;
class tVMeter32;

class TSocketInChannelForm : public TChannelForm {
public:
    explicit TSocketInChannelForm(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tPXLabel32* SRCLabel = nullptr;               // 132/17/0 "input SRC"
    tPXButton32* Phantom48darkButton = nullptr;   // 131/17/0 "phantom"
    tPXButton32* InputPad20Button = nullptr;      // 137/17/0 "input pad"
    tPXLabel32* SocketName = nullptr;             // 255/17/0 "name"
    tVMeter32* InMeter17 = nullptr;               // 32/17/0 "meter"
    tPXLabel32* RouteTallyLabel = nullptr;        // 253/17/0 "input tally"
    tPXLabel32* InputGainReadout = nullptr;       // 134/17/0 "analog gain"
    tPXLabel32* GainUnitLabel = nullptr;          // "dB"
    tPXButton32* LineMicButton = nullptr;         // 129/17/0 "line-mic"
    // Told of a touch-down on the strip; none: nobody listens.
    std::function<void(TChannelForm&)> OnChannelTouched;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void SetMeterStandard(int32_t aStandard) override;
    // The background of the socket's kind (assigned, bright) shows on the strip's bevel.
    void SwitchAssignHighlight(bool On) override;
    void SwitchDisabled(bool Disabled, bool Assigned) override;
    void RefreshSocket();
    bool SocketMeterActive() const;
    void umTouchScreen(TMessage& Message);

    void SRCLabelValueChange(TObject* Sender);
    void LineMicButtonValueChange(TObject* Sender);
    void RouteTallyLabelValueChange(TObject* Sender);

private:
    tInputSocketModule* SocketModule() const;
};

// The number a socket strip shows: the socket within its eight-socket card on the racks of
// card kinds, else the socket within its port; counted from 1.
int32_t SocketStripNumber(uint16_t SocketID);
// The kind of the rack a socket's port belongs to; 0 for the internal ports.
uint8_t SocketRackKind(uint16_t SocketID);

} // namespace zx
