#pragma once
// The strip forms of the banks' strips: made the first time their bank is shown, on that bank's
// layer panel of the surface form, and kept (the bank record's ChannelForms names them) until
// the bank's strips are cleared or the surface form goes. The surface forms reach them through
// tStripFormCalls.
#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/OverviewChannel.h"

namespace zx {

class TFaderMuteFrame;
class TSurfaceForm;
class tIndicator32;
class tPXBevel32;

// A strip without a channel, or of a channel kind the console cannot show on a strip: it keeps
// the strip's place and drives nothing on the surface.
class TBlankChannelForm : public TChannelForm {
public:
    explicit TBlankChannelForm(TComponent* AOwner);
    tPXBevel32* BackgroundBevel = nullptr;
    TFaderMuteFrame* FaderMuteFrame = nullptr;
    // Not the channel forms' own: the blank strip keeps its design and takes the blank
    // background.
    void FormCreate(TObject* Sender) override;
    // The LCD button goes off and the LCD shows nothing; the strip's mute and rows let go. The
    // surface fader is left as it is.
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    // The row's key (the phase key on row 0, else the aux key) lets go and its rotary drives
    // nothing.
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The processing section of the centre screen (when this strip is there) and of its own
    // screen lets go, and their undo points go.
    void AssignModules() override;
};

// The strip every channel kind shows until its own strip form exists: the channel's name
// label and its fader frame (fader, mute, LCD button), bound by their message headers.
class TFaderStripForm : public TChannelForm {
public:
    explicit TFaderStripForm(TComponent* AOwner);
    void SetChannel(tChannel* aChannel) override;
    // Legs the strip shows (the channel's, or 1 for a member of an unfolded multi-channel).
    uint8_t StereoMode = 0;
};

// The strip form of the channel's group, owned by Owner, with the settings its kind takes from
// the channel and the strip's view options; a blank form for no channel or a group without a
// strip.
TChannelForm* CreateStripForm(TComponent* Owner, tChannel* Channel, uint8_t ChannelViewOptions);

// Unfolds the multi-channel of Form across the twelve strips of its surface (On), or folds it
// back to the current bank. False, with Button back to 0, for a multi-channel of fewer than two
// members.
bool SetSurfaceChannelForm(TSurfaceForm& Surface, TChannelForm& Form, bool On, tIndicator32* Button);
// The channel button of a multi-channel strip: its value unfolds or folds.
void SurfaceChannelButtonChange(TSurfaceForm& Surface, TChannelForm& Form, tIndicator32& Button);

// The aux-row LCDs of surface S show the first strip's bound row control of each row, or go
// blank when no strip has one.
void RefreshStripRowSwitches(int32_t S);

// Every surface's strips bind their faders and LCDs again (the pop-ups gave the faders back).
void RefreshFaderAssignment();

// The strip form now on strip 1..12 of surface S: the unfold's while a multi-channel is
// unfolded, else the current bank's; none when there is none.
TChannelForm* StripFormOn(int32_t S, int32_t Strip);
// A touch on the link of the member on Strip of surface S: the nearest unfold strip to its left,
// when it picks links, takes this member. False when that strip does not pick links or there is
// none.
bool PickUnfoldLink(int32_t S, int32_t Strip);
// The undo key of screen S was pressed: the processing undo of the channel its EQ panel shows
// (else of its surface's selected strip) toggles.
void ScreenUndoButtonChange(int32_t S);
// The strip form strip 1..12 of the bank record refers to; none when none was made or it went.
TChannelForm* BankStripForm(int32_t BankIndex, int32_t Strip);
// Closes the strip forms of the bank record and clears its references.
void CloseBankStripForms(int32_t BankIndex);

void RegisterStripFormCalls();

} // namespace zx
