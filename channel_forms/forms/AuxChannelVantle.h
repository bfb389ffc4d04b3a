#pragma once
// The aux strip of a console with branded (Tamblor) processing: the aux strip with the processing
// view switch below its inserts and the shorter branded output frame below that. It drives the
// surface's newer sections: its mute on the fader section, its talk rows on the strip's channel
// keys and knobs, its row LCDs written slot by slot; on the centre screen a touch on a talk knob
// gives it to the touch-turn encoder.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/AuxChannel.h"

namespace zx {

struct TMessage;

class TAuxChannelVantleForm : public TAuxChannelForm {
public:
    explicit TAuxChannelVantleForm(TComponent* AOwner);

    void FormCreate(TObject* Sender) override;
    // A leg strip's link key moves up beside the unfold key.
    void SetChannel(tChannel* aChannel) override;
    // The fader section's mute key of Strip (the master section's on surface 0) drives the fader
    // frame's mute.
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    // The talk knobs name themselves on the touch-turn LCD.
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // The row LCD's slots: context 5 (11 for a panner row), border Colour, black background,
    // name, parameter and key texts.
    void WriteRowLCD(int32_t Surface, std::string Name, std::string Parameter, std::string Switch, uint8_t Colour,
                     int32_t Row) override;
    // On screen 0 a touch in a talk knob's area gives that knob and TALK to the touch-turn
    // encoder; every other touch is the strip's.
    void umTouchScreen(TMessage& Message);

protected:
    // The strip's channel key and knob of Row: for row 0 its phase key and gain knob.
    tSurfaceSwitch* TalkRowSwitch(tChannelSection& Section, int32_t Row) const override;
    tSurfaceRotary* TalkRowRotary(tChannelSection& Section, int32_t Row) const override;
};

} // namespace zx
