#pragma once
// What the output strips with a leg section of their own (aux and matrix) do alike with it: the
// leg meters and overs by the shown width, the members' routes whose tallies the section's
// route label joins, the leg labels and keys a channel shows, the surface keys the section takes,
// and the handlers of the keys both sections have.
#include <cstdint>
#include <span>
#include <vector>

namespace zx {

class TChannelForm;
class TOutputChannelForm;
class TOutputSectionFrame;
class tChannel;
class tController;
class tPXButton32;

// Centre, right, the two surrounds and the sub by their place for Mode legs (the left meter is
// the strip's own).
void ProgramSectionMeters(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode);
// The left over and the others by their place, as the meters.
void ProgramSectionOvers(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode);
// The output route controllers of a multi-channel's members after the first (none for others).
std::vector<tController*> MemberRouteControllers(const tChannel& Channel);

// The strip's width, its own controls and the surface rows it starts with, after the base's
// FormCreate. UseBackstop: the fader's response follows the backstop option.
void CreateSectionStrip(TOutputChannelForm& Form, TOutputSectionFrame& Out, bool UseBackstop,
                        std::span<const uint32_t, 4> InitialRows);
// The channel a strip shows a leg of, and the leg counted from 0: an aux or a group is its own
// (leg 0), a buss leg's is its buss; none for other channels or a buss leg without its buss.
tChannel* SectionMainChannel(tChannel* Channel, int32_t& Leg);
// What a newly shown channel sets after the meters are placed: the FX and external keys of an
// aux or group, the leg label, gang and link keys of a member strip (MoveLinkKey: its link key
// goes to the member place), else the on-top labels, the aux-sends key and the section letter.
void ShowSectionChannel(TOutputChannelForm& Form, TOutputSectionFrame& Out, tChannel& Channel, bool MoveLinkKey);
// The leg labels blue where their leg is on top: a buss leg's own label by its buss, else each
// label of Channel's legs and the sub symbol; SurroundOnTop decides the surround label.
void ColourSectionOnTopLabels(TOutputSectionFrame& Out, tChannel& Channel,
                              bool (*SurroundOnTop)(uint8_t Mode, uint8_t OnTopIndex));
// The letter of the channel's section (1 "A", 2 "B", ...), empty for section 0 or none.
void ShowSectionLetter(TOutputSectionFrame& Out, const tChannel* Channel);
// The console has not disabled the hard mute.
bool SectionHardMuteEnabled();
// After the base's: the hard-mute key of Surface's channel section on the kill key (unassigned
// while disabled), the full-safe key on the safe key, the name on its dynamics LCD.
void AssignSectionControllers(TOutputChannelForm& Form, TOutputSectionFrame& Out, int32_t Surface);
// After the base's: an open merge-input routing of the screen's buss setup panel follows the
// channel the strip gave the panel, its key down again.
void FollowSectionMergeRouting(const TOutputChannelForm& Form);
// Closing: the surface form of the strip's surface screen forgets the strip's unfold key as
// the key that opened its unfold view.
void ForgetSectionUnfoldKey(const TOutputChannelForm& Form, const TOutputSectionFrame& Out);

// ---- The handlers' shared steps ----
// In theatre mode the strip's LCD colour follows its mute and level.
void CheckTheatreLCDColour(TChannelForm& Form);
// The gang key shows the glyph of the channel's gang member; off without a member or glyphs.
void ShowGangMember(tPXButton32& Gang, const tChannel* Channel);
// The FX output key opens the effect the output feeds, else the effect presets list, assigning
// the strip first. PresetsNeedSingleOutput: the list too waits for the single-output check.
void OpenSectionFXOutput(TOutputChannelForm& Form, TOutputSectionFrame& Out, bool PresetsNeedSingleOutput);
// The aux sends panel closes when open, else opens for the strip; the key goes back off.
void ToggleSectionAuxSends(TOutputChannelForm& Form, TOutputSectionFrame& Out);

} // namespace zx
