#pragma once
// The strip of one input socket on the I/O configuration screens: number, name, gain readout,
// sample-rate converter state, phantom and pad marks, meter and the tally of who uses the
// socket. The screen that makes the strips hears their touches through OnChannelTouched.
#include <functional>

#include "channel_forms/forms/SocketChannel.h"

namespace zx {

class tInputSocketModule;
class tVMeter32;

class TSocketInChannelForm : public TSocketChannelForm {
public:
    explicit TSocketInChannelForm(TComponent* AOwner);

    tPXLabel32* SRCLabel = nullptr;               // 132/17/0 "input SRC"
    tPXButton32* Phantom48darkButton = nullptr;   // 131/17/0 "phantom"
    tPXButton32* InputPad20Button = nullptr;      // 137/17/0 "input pad"
    tPXLabel32* RouteTallyLabel = nullptr;        // 253/17/0 "input tally"
    tPXLabel32* InputGainReadout = nullptr;       // 134/17/0 "analog gain"
    tPXLabel32* GainUnitLabel = nullptr;          // "dB"
    tPXButton32* LineMicButton = nullptr;         // 129/17/0 "line-mic"

    void SetChannel(tChannel* aChannel) override;
    void RefreshSocket();
    bool SocketMeterActive() const;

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
