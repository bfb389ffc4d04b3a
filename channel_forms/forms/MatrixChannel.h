#pragma once
// The strip of an output whose fader module cannot talk (aux and group busses, matrix outputs,
// and the leg strips of an unfolded one): the output strip column with the matrix output frame
// at its foot.
#include <cstdint>

#include "channel_forms/forms/OutputChannel.h"

namespace zx {

class TMatrixOutputFrame;

inline constexpr int32_t MatrixOutputFrameHeight = 384;

class TMatrixChannelForm : public TOutputChannelForm {
public:
    explicit TMatrixChannelForm(TComponent* AOwner);

    TMatrixOutputFrame* MatrixOutputFrame = nullptr;

    void FormCreate(TObject* Sender) override;
    // The surface form forgets this strip's unfold key as its active one.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void SetSectionLabel() override;
    void SetOnTopMeterLabel() override;
    // The strip's mute key of the channel section drives the fader frame's mute, except for the
    // master group when the console mutes it from its master section.
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    void AssignModuleControllers(int32_t Surface) override;
    // An open merge-input routing of the screen's buss setup panel follows the new channel.
    void AssignSetupForm() override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void SetMeterStandard(int32_t aStandard) override;

    // The leg meters and over lamps by the slots of the shown width.
    void ProgramMeters();
    void ProgramOvers();
    // The route label shows (Active) or stops showing the output routes of every member.
    void SetRouteTallies(bool Active);

    // ---- Handlers ----
    void MuteValueChange(TObject* Sender);
    void MatrixOutputFrameFaderTotReadoutValueChange(TObject* Sender);
    void MatrixOutputFrameKillButtonChange(TObject* Sender);
    void MatrixOutputFrameOutputRouteLabelValueChange(TObject* Sender);
    void MatrixOutputFrameGangButtonChange(TObject* Sender);
    // A touch on the link key of a member picks its link when the unfold strip asks for one.
    void MatrixOutputFrameMultiLinkButtonChange(TObject* Sender);
    void MatrixOutputFrameMultiLinkButtonValueChange(TObject* Sender);
    // The FX output key opens the effect the output feeds, else the effect presets list; a strip
    // not assigned is assigned first.
    void MatrixOutputFrameFXOutputButtonChange(TObject* Sender);
    // The aux sends panel closes when open, else opens for this strip; the key goes back off.
    void MatrixOutputFrameAuxSendsButtonChange(TObject* Sender);

protected:
    // Branded: the branded output frame, below the processing view switch.
    TMatrixChannelForm(TComponent* AOwner, bool Branded);
    // The leg the strip shows of its main channel, counted from 0 (the main channel itself);
    // none when the channel is not a leg strip of one.
    tChannel* MainChannel(int32_t& Leg) const;
    bool HardMuteEnabled() const;
};

} // namespace zx
