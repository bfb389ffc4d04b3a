#pragma once
// The strip of one output socket on the I/O configuration screens: number (coloured by its
// copied-audio status), name, pad, output sample-rate choice, meter, the source feeding it and,
// on the eighth socket of a card of a ZX Rack, the card's split and gain-tracking lamps. The
// screen that makes the strips hears their touches through OnChannelTouched.
#include <functional>
#include <string>

#include "channel_forms/forms/SocketChannel.h"

namespace zx {

class tOutputSocketModule;
class tVMeter32;

// The colours of the number by copied-audio status 0..2 (not a copy destination, the copy
// goes both ways, one way only).
inline constexpr TColor CopyStatusColours[3] = {0xE1C2B9, 0x3C3CEA, 0x379DE5};

class TSocketOutChannelForm : public TSocketChannelForm {
public:
    explicit TSocketOutChannelForm(TComponent* AOwner);

    tPXLabel32* SRCLabel = nullptr;               // 147/18/0 "output SR"
    tPXButton32* Pad7Button = nullptr;            // 144/18/0 "output pad"
    tPXLabel32* SourceRouteLabel = nullptr;       // 0/18/0 "source route"
    tPXLabel32* GainTrackLabel = nullptr;         // "GT"
    tIndicator32* GainTrackIndicator = nullptr;
    tPXLabel32* SplitLabel = nullptr;             // "SP"
    tIndicator32* SplitIndicator = nullptr;
    tPXLabel32* CopiedToByTallyLabel = nullptr;   // 226/18/0 "copy source route", hidden

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // Redraws the strip, in the assigned look when Assigned.
    void RefreshSocket(bool Assigned);
    // The second sample-rate choice names the double rate on the racks that run it.
    void SetSRLabel(uint32_t aRoute);
    bool SocketMeterActive() const;
    void SetEnabled(bool Value) override;

    void SRCLabelValueChange(TObject* Sender);
    void SourceRouteLabelValueChange(TObject* Sender);
    void CopiedToByTallyLabelValueChange(TObject* Sender);

private:
    tOutputSocketModule* SocketModule() const;
};

} // namespace zx
