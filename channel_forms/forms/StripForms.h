#pragma once
// The strip forms of the banks' strips: made the first time their bank is shown, on that bank's
// layer panel of the surface form, and kept (the bank record's ChannelForms names them) until
// the bank's strips are cleared or the surface form goes. The surface forms reach them through
// tStripFormCalls.
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TFaderMuteFrame;

// A strip without a channel, or of a channel kind the console cannot show on a strip: it keeps
// the strip's place and drives nothing on the surface.
class TBlankChannelForm : public TChannelForm {
public:
    explicit TBlankChannelForm(TComponent* AOwner);
};

// The strip every channel kind shows until its own strip form exists: the channel's name
// label and its fader frame (fader, mute, LCD button), bound by their message headers.
class TFaderStripForm : public TChannelForm {
public:
    explicit TFaderStripForm(TComponent* AOwner);
    void SetChannel(tChannel* aChannel) override;
};

// A bank's strip on its overview form: the channel's number and name over the strip, 14 pixels
// wide, 28 for the large overview.
class TOverviewChannelForm : public TChannelForm {
public:
    TOverviewChannelForm(TComponent* AOwner, bool aLarge);
    const bool Large;
    void SetChannel(tChannel* aChannel) override;
};

// The strip form strip 1..12 of the bank record refers to; none when none was made or it went.
TChannelForm* BankStripForm(int32_t BankIndex, int32_t Strip);
// Closes the strip forms of the bank record and clears its references.
void CloseBankStripForms(int32_t BankIndex);

void RegisterStripFormCalls();

} // namespace zx
