#pragma once
// The strip of an output whose fader module can talk (every aux; groups and matrix outputs on a
// broadcast console), and the leg strips of an unfolded one: the output strip column with the
// aux output frame at its foot, whose talk controls (level, dim, TALK) sit on the strip's talk
// rows of the surface.
#include <cstdint>
#include <string>

#include "channel_forms/forms/OutputChannel.h"

namespace zx {

class TAuxOutputFrame;
class tChannelSection;
class tSurfaceRotary;
class tSurfaceSwitch;

inline constexpr int32_t AuxOutputFrameHeight = 384;
// Ticks (10 ms) a TALK press must be held to act momentarily.
inline constexpr uint32_t TalkHoldTicks = 50;

class TAuxChannelForm : public TOutputChannelForm {
public:
    explicit TAuxChannelForm(TComponent* AOwner);

    TAuxOutputFrame* AuxOutputFrame = nullptr;
    // The console tick count (10 ms) when a touch switched TALK on.
    uint32_t TalkPressedTime = 0;

    void FormCreate(TObject* Sender) override;
    // The surface form forgets this strip's unfold key as its active one.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The talk level and dim knobs share their surface key with TALK.
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void SetChannel(tChannel* aChannel) override;
    void SetSectionLabel() override;
    void SetOnTopMeterLabel() override;
    void SetMeterStandard(int32_t aStandard) override;
    // The surface's channel-section mute key of Strip drives the fader frame's mute.
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    // The output strip's, then Surface's hard-mute and full-safe keys and its dynamics LCD.
    void AssignModuleControllers(int32_t Surface) override;
    // The talk rows put TALK on the row's aux key and level (dim with shift) on its knob; other
    // rows are the output strip's.
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    // The base's; an open merge-input routing pop-up of a buss setup panel follows the channel.
    void AssignSetupForm() override;

    // The leg meters and over lamps by the slots of the shown width.
    void ProgramMeters();
    void ProgramOvers();
    // The route label shows (Active) or stops showing the output routes of every member.
    void SetRouteTallies(bool Active);
    // The aux-row LCD of Row on Surface: name (starred when the row is locked), parameter (the
    // channel's title where the LCD has a user object), key text, in the LCD colour Colour.
    virtual void WriteRowLCD(int32_t Surface, std::string Name, std::string Parameter, std::string Switch,
                             uint8_t Colour, int32_t Row);

    // ---- Handlers ----
    void MuteValueChange(TObject* Sender);
    void AuxOutputFrameKillButtonChange(TObject* Sender);
    void AuxOutputFrameFaderTotReadoutValueChange(TObject* Sender);
    void AuxOutputFrameOutputRouteLabelValueChange(TObject* Sender);
    void AuxOutputFrameGangButtonChange(TObject* Sender);
    void AuxOutputFrameMultiLinkButtonChange(TObject* Sender);
    // The FX output key opens the effect the output feeds, else the effect presets list.
    void AuxOutputFrameFXOutputButtonChange(TObject* Sender);
    // The aux sends panel closes when open, else opens for this strip; the key goes back off.
    void AuxOutputFrameAuxSendsButtonChange(TObject* Sender);
    // TALK: a press held longer than the hold time acts momentarily, a shorter one latches.
    void AuxOutputFrameTalkToAuxButtonTouch(TObject* Sender);
    void AuxOutputFrameTalkToAuxButtonRelease(TObject* Sender);

protected:
    // Branded: the branded output frame, below the processing view switch.
    TAuxChannelForm(TComponent* AOwner, bool Branded);
    // The channel the strip shows a leg of, and the leg counted from 0 (the channel itself).
    tChannel* MainChannel(int32_t& Leg) const;
    bool HardMuteEnabled() const;
    bool TalkRow(uint32_t RowID) const;
    // The key and knob of Row (1..3) at this strip: the aux row's.
    virtual tSurfaceSwitch* TalkRowSwitch(tChannelSection& Section, int32_t Row) const;
    virtual tSurfaceRotary* TalkRowRotary(tChannelSection& Section, int32_t Row) const;
};

} // namespace zx
