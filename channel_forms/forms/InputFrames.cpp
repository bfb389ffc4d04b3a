/*
 * Builds the touch frames for a channel strip's sections: input, buss routing, insert, filters,
 * matrix send and matrix input. Each constructor places its controls at fixed pixel positions and
 * gives many of them a message header that names the value they show. Tally buttons carry state
 * back into the frame: a change of value runs a handler that recolours a caption or sets the
 * visible keys. The normal caption colours are read near the end of a constructor, so handlers can
 * return to them when a safe goes off. Controls for alternative strip layouts often share one
 * position, with all but one hidden at first.
 */
#include "channel_forms/forms/InputFrames.h"

#include <memory>
#include <string>

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"
#include "platform/Bitmap32.h"

namespace zx {

namespace {

// TColor keeps red in its low byte and blue in its high one, so 0x6464E3 means red E3, green 64
// and blue 64, a soft red. Reading these as web-style RGB would swap red and blue.
constexpr TColor MuteActive = 0x6464E3;
constexpr TColor HardMuteActive = 0xBF6ED7;
constexpr TColor CGMuteActive = 0xFF8A69;
constexpr TColor SafeActive = 0x6C7BFF;
constexpr TColor PannerTrack = 0x403020;
constexpr TColor LabelFace = 0x202020;
// Phase: 0 off, 1 both legs, 2 left, 3 right.
constexpr int32_t PhaseBoth = 1, PhaseLeft = 2, PhaseRight = 3;
// The console record's option for whole milliseconds of matrix send delay.
constexpr uint8_t WholeMillisecondDelay = 0x20;
// Channel type of the matrix outputs.
constexpr uint8_t MatrixOutputType = 16;

// The safe handlers all recolour through here, so the change of font colour and the repaint
// request stay together.
void SetLabelColour(tPXLabel32& Label, TColor Colour) {
    Label.Font().SetColor(Colour);
    Label.Invalidate();
}

// A name or route label: a dark face, white text, centred.
tPXLabel32* PlaceNameLabel(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                           uint32_t Header) {
    // The caption starts empty; text arrives later through Header or a direct SetCaption, as the
    // matrix send label does. The white set here is also the colour that
    // InputSafeTallyButtonValueChange restores on the route label, so the two must agree.
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, W, H, "", Header);
    l->SetColor(LabelFace);
    l->SetBorderSize(1);
    l->Font().SetColor(clWhite);
    l->SetAlignment(taCenter);
    return l;
}

// The little filter-shape picture beside a filter key: a rising (high-pass) or falling slope.
TGlyphStrip FilterShape(bool HighPass, TColor Colour) {
    // The picture is 12 by 8 with y growing downwards. High-pass climbs from (0,7) to (4,1) and
    // runs flat to x = 11; the other shape runs flat from 0 to 7 and falls to (11,7). The two
    // lines share their joining pixel, so the corner has no gap.
    auto g = std::make_shared<TBitmap32>(12, 8);
    g->Clear(clTransparent32);
    // The bitmap draws in 32-bit colour with alpha, so the TColor is converted first. Whatever the
    // lines leave untouched stays transparent from the Clear above.
    const TColor32 c = Color32(Colour);
    if (HighPass) {
        g->Line(0, 7, 4, 1, c, true);
        g->HorzLine(4, 1, 11, c);
    } else {
        g->HorzLine(0, 1, 7, c);
        g->Line(7, 1, 11, 7, c, true);
    }
    return g;
}

tIndicator32* PlaceFilterShape(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, bool HighPass,
                               TColor Colour, bool Visible) {
    auto* i = PlaceControl<tIndicator32>(Frame, Name, L, T_, 12, 8, 0, Visible);
    // With no fill colour of its own, the indicator lets the frame show through the transparent
    // parts of the picture.
    i->SetColor(clNone);
    i->SetNumGlyphs(1);
    i->SetGlyphShared(false);
    i->SetGlyphs(FilterShape(HighPass, Colour));
    return i;
}

tRotary32* PlaceCurvedRotary(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t Size,
                             uint32_t Header, tCurveType Curve, float Min, float Max, bool Visible = true) {
    // PlaceRotary sets the range and the curve is chosen afterwards, so Min and Max are the ends
    // of whichever Curve is passed. Rotaries needing a response table use PlaceRotary directly and
    // set cv_Custom themselves.
    tRotary32* r = PlaceRotary(Frame, Name, L, T_, Size, Header, Min, Max, Visible);
    r->SetCurveType(Curve);
    return r;
}

} // namespace

// ---- TInputFrame ----

TInputFrame::TInputFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("InputFrame");
    SetBounds(0, 0, SectionFrameWidth, 85);
    HelpContext = mtInput;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 85);
    // BigInputTrim and InputGain occupy the same 27-pixel square at (36,13). InputGain starts
    // hidden, and code that shows it has to hide the trim, or the two knobs lie on top of each
    // other.
    BigInputTrim = PlaceRotary(*this, "BigInputTrim", 36, 13, 27, SectionHeader(1, mtInput), -20, 60);
    InputGain = PlaceRotary(*this, "InputGain", 36, 13, 27, SectionHeader(134, mtInput), -40, 120, false);
    // Carries the same header as BigInputTrim, as do both readouts, so they all stand for one
    // value. Only the range differs: -40 to 40 here against -20 to 60 on the big knob.
    SmallInputTrim = PlaceRotary(*this, "SmallInputTrim", 33, 60, 23, SectionHeader(1, mtInput), -40, 40, false);
    NumberLabel = PlaceLabel(*this, "NumberLabel", 2, 1, 16, 10, "");
    NumberLabel->Font().SetColor(FrameTitleColour);
    InputRouteLabel = PlaceNameLabel(*this, "InputRouteLabel", 19, 1, 62, 10, SectionHeader(0, mtInput));
    Phantom48Button = PlaceKey(*this, "Phantom48Button", 71, 1, 13, 13, SectionHeader(131, mtInput), "48", 0x0000D8, false);
    PhaseButton = PlaceKey(*this, "PhaseButton", 10, 14, 13, 13, 0, "\xF8", 0x00D0FF);
    RightPhaseButton = PlaceKey(*this, "RightPhaseButton", 18, 14, 13, 13, 0, "\xF8", 0x00D0FF, false);
    InputGainReadout = PlaceLabel(*this, "InputGainReadout", 1, 29, 21, 12, "", SectionHeader(1, mtInput));
    InputGainReadout->SetAlignment(taRightJustify);
    InputGaindBLabel = PlaceLabel(*this, "InputGaindBLabel", 23, 30, 12, 10, "dB");
    // The caption takes the pad key's place under the knob: a strip shows one or the other.
    InputGainLabel = PlaceLabel(*this, "InputGainLabel", 36, 41, 27, 9, "trim");
    InputGainLabel->Font().SetSize(6);
    InputGainLabel->SetAlignment(taCenter);
    InputPadChButton = PlaceKey(*this, "InputPadChButton", 36, 42, 26, 8, SectionHeader(137, mtInput), "pad", 0x00D0FF);
    InputPadChButton->Font().SetSize(5);
    AltInputButton = PlaceKey(*this, "AltInputButton", 5, 44, 24, 12, SectionHeader(14, mtInput), "Main|Alt", 0x0000FF);
    AltInputButton->SetNumGlyphs(3);
    InputMeter = PlaceControl<tVMeter32>(*this, "InputMeter", 67, 16, 6, 45, SectionHeader(48, mtInput));
    RightInputMeter = PlaceControl<tVMeter32>(*this, "RightInputMeter", 74, 16, 6, 45, SectionHeader(52, mtInput), false);
    // Both legs get identical settings so that equal levels read the same on each. The bounds are
    // set again last, which leaves each meter 6 by 45 at its own place whatever the earlier
    // setters did to its size.
    for (tVMeter32* m : {InputMeter, RightInputMeter}) {
        m->SetCurveMin(0);
        m->SetCurveMax(255);
        m->SetGradPositions({});
        m->SetBounds(m->Left(), m->Top(), 6, 45);
    }
    GainTrackLabel = PlaceLabel(*this, "GainTrackLabel", 3, 59, 30, 9, "track", 0, false);
    GainTrackButton = PlaceKey(*this, "GainTrackButton", 10, 69, 13, 13, SectionHeader(20, mtInput), "", 0x00D0FF, false);
    TrimLabel = PlaceLabel(*this, "TrimLabel", 35, 51, 21, 9, "trim", 0, false);
    TrimReadout = PlaceLabel(*this, "TrimReadout", 58, 64, 21, 12, "", SectionHeader(1, mtInput), false);
    TrimdBLabel = PlaceLabel(*this, "TrimdBLabel", 68, 76, 12, 9, "dB", 0, false);
    // The strips decide where and whether the tube and delay controls show.
    InputTubeDrive = PlaceRotary(*this, "InputTubeDrive", TallyButtonLeft, 20, 23, SectionHeader(18, mtInput), 0, 1, false);
    InputTubeBias = PlaceRotary(*this, "InputTubeBias", TallyButtonLeft + 24, 20, 23, SectionHeader(17, mtInput), 0, 1, false);
    InputTubeOnButton =
        PlaceKey(*this, "InputTubeOnButton", TallyButtonLeft + 48, 20, 13, 13, SectionHeader(19, mtInput), "", 0x00D0FF, false);
    InputCoarseDelay = PlaceRotary(*this, "InputCoarseDelay", TallyButtonLeft, 44, 23, SectionHeader(8, mtDelay), 0, 1, false);
    InputFineDelay = PlaceRotary(*this, "InputFineDelay", TallyButtonLeft + 24, 44, 23, SectionHeader(23, mtDelay), 0, 1, false);
    InputDelayOnButton =
        PlaceKey(*this, "InputDelayOnButton", TallyButtonLeft + 48, 44, 13, 13, SectionHeader(7, mtDelay), "", 0x00D0FF, false);
    AltInputTallyButton = PlaceTally(*this, "AltInputTallyButton", 0, SectionHeader(14, mtInput));
    InputSafeTallyButton = PlaceTally(*this, "InputSafeTallyButton", 1, SectionHeader(241, mtFader),
                                      [this](TObject* S) { InputSafeTallyButtonValueChange(S); });
    // The handler writes to PhaseButton and RightPhaseButton, so both keys have to be placed
    // before this tally is hooked up.
    PhaseTallyButton = PlaceTally(*this, "PhaseTallyButton", 0, SectionHeader(2, mtInput),
                                  [this](TObject* S) { PhaseTallyButtonValueChange(S); });
    // This tally and AltInputTallyButton are both placed with index 0, so this one is moved to its
    // own position.
    PhaseTallyButton->SetLeft(114);

    // Read while the label still has its title colour. Taking it after a safe had come on would
    // store the safe colour as the normal one, and the label could no longer change back.
    LabelColour = NumberLabel->Font().Color();
    InputGain->SetCurveType(cv_Custom);
    // cv_Custom takes its shape from a table, so each of these knobs needs a response curve as
    // well as a type. The seed is dereferenced at once and must therefore exist for both
    // identifiers.
    InputGain->SetResponseCurve(*ResponseSeedOf(rsAnalogGain));
    BigInputTrim->SetCurveType(cv_Custom);
    BigInputTrim->SetResponseCurve(*ResponseSeedOf(rsTrim));
    InputTubeOnButton->SetEnabled(true);
    InputDelayOnButton->SetEnabled(true);
    // The scale may come back null, which is why each later use tests it first. Its empty touch
    // rectangle lets touches pass through to what lies beneath.
    MeterScale = CreateMeterScale(InputMeter, true);
    if (MeterScale) MeterScale->TouchRect = {};
}

// Only the value 1 means mono; every other value, 0 included, gives the two-leg layout. Mono shows
// the meter scale and the Main|Alt key, while two legs show the right meter and the second phase
// key instead.
void TInputFrame::SetStereoMode(uint8_t StereoMode) {
    const bool mono = StereoMode == 1;
    RightInputMeter->SetVisible(!mono);
    if (MeterScale) MeterScale->SetVisible(mono);
    AltInputButton->SetVisible(mono);
    RightPhaseButton->SetVisible(!mono);
    // At normal width the phase key sits at 10 in mono. With two legs it moves to 5, so its 13
    // pixels end at 18, exactly where the right key was placed. On a widened strip the same cases
    // give 19 and 14.
    int32_t left = 10;
    if (!mono) left = 5;
    // A strip widened by the screen scale.
    if (Width() != SectionFrameWidth) left += 9;
    // The top comes from the right key, which keeps both keys on one line, while the key's own
    // width and height are preserved.
    PhaseButton->SetBounds(left, RightPhaseButton->Top(), PhaseButton->Width(), PhaseButton->Height());
    // The touch area is held apart from the bounds, so it is set again after the move; otherwise
    // touches would still land at the old position.
    PhaseButton->TouchRect = PhaseButton->BoundsRect();
    // The handler decides how to decode the phase by asking whether the right key is visible. It
    // must therefore run after the visibility change above, to spread the value already held
    // across both keys.
    if (!mono) PhaseTallyButtonValueChange(PhaseTallyButton);
}

void TInputFrame::SetMeterStandard(int32_t aStandard) {
    // The scale takes a byte, so the number is limited before narrowing: -1 becomes 0 and 300
    // becomes 255, where a plain cast would wrap 300 round to 44. The meters below receive the
    // number as given.
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(std::clamp(aStandard, 0, 255)));
    SetMeterColourPositions(InputMeter, aStandard);
    SetMeterColourPositions(RightInputMeter, aStandard);
}

void TInputFrame::InputSafeTallyButtonValueChange(TObject* Sender) {
    // Back to the design colour, readable on the dark background.
    const bool on = SafeIsOn(Sender);
    // The two labels have different normal colours: the number returns to the colour saved in the
    // constructor, the route name to white.
    SetLabelColour(*NumberLabel, on ? SafeLabelColour : LabelColour);
    SetLabelColour(*InputRouteLabel, on ? SafeLabelColour : clWhite);
}

void TInputFrame::PhaseTallyButtonValueChange(TObject* /*Sender*/) {
    // With two keys the value is split by leg: 1 lights both, 2 only PhaseButton, 3 only
    // RightPhaseButton, and 0 neither. With a single key the value is passed on unchanged.
    const int32_t p = PhaseTallyButton->Value();
    if (RightPhaseButton->Visible()) {
        RightPhaseButton->SetValue(p == PhaseBoth || p == PhaseRight ? 1 : 0);
        PhaseButton->SetValue(p == PhaseBoth || p == PhaseLeft ? 1 : 0);
    } else {
        PhaseButton->SetValue(p);
    }
}

// ---- TBussRoutingFrame ----

TBussRoutingFrame::TBussRoutingFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("BussRoutingFrame");
    SetBounds(0, 0, SectionFrameWidth, 132);
    HelpContext = mtOutputRouting;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 132);
    LCRBlend = PlaceRotary(*this, "LCRBlend", 2, 0, 23, SectionHeader(7, mtPanner), 0, 1);
    LCRBlendLabel = PlaceLabel(*this, "LCRBlendLabel", 28, 0, 13, 9, "lcr");
    PanReadout = PlaceLabel(*this, "PanReadout", 41, 8, 21, 12, "", SectionHeader(35, mtPanner));
    PanReadout->SetAlignment(taRightJustify);
    PanLabel = PlaceLabel(*this, "PanLabel", 64, 8, 18, 12, "pan");
    Panner = PlaceControl<tHSlider32>(*this, "Panner", 2, 24, 81, 10, SectionHeader(35, mtPanner));
    MuteButton = PlaceKey(*this, "MuteButton", 6, 38, 33, 12, SectionHeader(34, mtFader), "MUTE", MuteActive);
    // One pixel larger than KillButton on every side: 44 to 79 around 45 to 78 across, and 37 to
    // 51 around 38 to 50 down. Moving the key means moving this bevel with it.
    HardMuteBevel = PlaceControl<tPXBevel32>(*this, "HardMuteBevel", 44, 37, 35, 14, 0, false);
    HardMuteBevel->SetNumGlyphs(4);
    KillButton = PlaceKey(*this, "KillButton", 45, 38, 33, 12, SectionHeader(2, mtFader), "HARD", HardMuteActive);
    CGMuteButton = PlaceKey(*this, "CGMuteButton", 6, 55, 38, 12, SectionHeader(28, mtFader), "CG mute", CGMuteActive);
    CGMuteButton->Font().SetSize(6);
    FaderTotReadout = PlaceLabel(*this, "FaderTotReadout", 48, 56, 21, 12, "", SectionHeader(8, mtFader));
    FaderTotReadout->SetAlignment(taRightJustify);
    FaderTotdBLabel = PlaceLabel(*this, "FaderTotdBLabel", 72, 57, 12, 10, "dB");
    // Frames ChannelLabel with a one-pixel margin, 78 by 22 around 76 by 20. It starts hidden and
    // appears when its value becomes non-zero; its border colours are also lent to the label, so
    // changing them here changes both.
    MultiMemberBevel = PlaceControl<tPXBevel32>(*this, "MultiMemberBevel", 3, 71, 78, 22, 0, false);
    MultiMemberBevel->SetColor(clNone);
    MultiMemberBevel->SetBorderSize(2);
    MultiMemberBevel->SetBorderColour1(0x00C0FF);
    MultiMemberBevel->SetBorderColour2(0x0080C0);
    ChannelLabel = PlaceNameLabel(*this, "ChannelLabel", 4, 72, 76, 20, SectionHeader(255, mtInput));
    ChannelLabel->Font().SetSize(9);
    ChannelLabel->SetBorderColour1(clBlack);
    ChannelLabel->SetBorderColour2(clBlack);
    // Four captions share the row: a smaller font keeps a group name such as "Master" clear of "Dir:".
    BussLabel = PlaceLabel(*this, "BussLabel", 1, 94, 15, 9, "Grp:");
    BussRouteLabel = PlaceLabel(*this, "BussRouteLabel", 18, 94, 27, 9, "");
    OutputLabel = PlaceLabel(*this, "OutputLabel", 46, 94, 13, 9, "Dir:");
    DirectRouteLabel = PlaceLabel(*this, "DirectRouteLabel", 60, 94, 24, 9, "", SectionHeader(254, mtOutputRouting));
    for (tPXLabel32* l : {BussLabel, BussRouteLabel, OutputLabel, DirectRouteLabel}) l->Font().SetSize(6);
    DirectButton = PlaceKey(*this, "DirectButton", 57, 100, 24, 12, SectionHeader(61, mtOutputRouting), "OFF|ON",
                            0x00D0FF, false);
    CGLabel = PlaceLabel(*this, "CGLabel", 3, 104, 16, 9, "CG:");
    ControlGroupsLabel = PlaceLabel(*this, "ControlGroupsLabel", 19, 104, 62, 9, "", SectionHeader(27, mtFader));
    // GANG and LINK share one rectangle, with LINK hidden at first. Any change to the position of
    // one has to be made to the other, as the theatre layout below does.
    GangButton = PlaceKey(*this, "GangButton", 6, 115, 33, 12, SectionHeader(5, mtFader), "GANG", 0x00D0FF);
    LinkButton = PlaceKey(*this, "LinkButton", 6, 115, 33, 12, SectionHeader(12, mtFader), "LINK", 0x00D0FF, false);
    // The value of these keys selects among 16 glyphs and must not touch the caption, unlike
    // SAFE|SAFED, whose text follows its value.
    for (tPXButton32* b : {GangButton, LinkButton}) {
        b->SetNumGlyphs(16);
        b->ValueAltersText = false;
    }
    SafeButton = PlaceKey(*this, "SafeButton", 45, 115, 33, 12, SectionHeader(240, mtFader), "SAFE|SAFED", SafeActive);
    SectionLabel = PlaceLabel(*this, "SectionLabel", 38, 112, 11, 17, "", 0, false);
    PanPosButton = PlaceTally(*this, "PanPosButton", 0, SectionHeader(20, mtPanner));
    PanSafeTallyButton = PlaceTally(*this, "PanSafeTallyButton", 1, SectionHeader(247, mtFader),
                                    [this](TObject* S) { PanSafeTallyButtonValueChange(S); });
    BussSafeTallyButton = PlaceTally(*this, "BussSafeTallyButton", 2, SectionHeader(243, mtFader),
                                     [this](TObject* S) { BussSafeTallyButtonValueChange(S); });
    OutputSafeTallyButton = PlaceTally(*this, "OutputSafeTallyButton", 3, SectionHeader(249, mtFader),
                                       [this](TObject* S) { OutputSafeTallyButtonValueChange(S); });
    FaderSafeTallyButton = PlaceTally(*this, "FaderSafeTallyButton", 4, SectionHeader(246, mtFader),
                                      [this](TObject* S) { FaderSafeTallyButtonValueChange(S); });
    BussRouteTallyButton = PlaceTally(*this, "BussRouteTallyButton", 5, SectionHeader(243, mtFader));
    // The handler writes to ChannelLabel's border, so it is attached only once that label exists.
    MultiMemberBevel->OnValueChange = [this](TObject* S) { MultiMemberBevelValueChange(S); };

    Panner->SetCurveType(cv_Custom);
    // The range is symmetrical, which makes 0 the centre of the pan.
    Panner->SetCurveMin(-1);
    Panner->SetCurveMax(1);
    Panner->SetResponseCurve(*ResponseSeedOf(rsPan));
    Panner->AutoSize = false;
    Panner->TrackColour = PannerTrack;
    Panner->SetGradPositions(tNumberString(1, char(127)));
    Panner->TrackEndMark = 0;
    Panner->SetTrackWidth(4);
    Panner->Mark1Pos = 3;
    Panner->Mark2Pos = 7;
    Panner->FlashPos = 0;
    Panner->SetColor(clNone);
    PanPosButton->SetEnabled(true);
    DirectButton->SetEnabled(true);
    // The control groups' mute only shows: touches pass through it.
    CGMuteButton->TouchRect = {};
    CGMuteButton->UseMouse = false;
    FaderTotReadout->SetColor(LabelFace);
    // The theatre layout makes room for SectionLabel between the bottom keys. GANG and LINK move
    // from 6 to 2 and so end at 35; SAFE moves from 45 to 49. The label, 11 wide at 38, then fits
    // exactly up to SAFE.
    if (ConsoleMapGlobals().TheatreFlag) {
        LinkButton->SetLeft(LinkButton->Left() - 4);
        GangButton->SetLeft(GangButton->Left() - 4);
        SafeButton->SetLeft(SafeButton->Left() + 4);
        // Changing Left moves the picture of a key, so the touch areas are taken again from the
        // new bounds.
        for (tPXButton32* b : {LinkButton, GangButton, SafeButton}) b->TouchRect = b->BoundsRect();
        SectionLabel->SetVisible(true);
    }
    // Each caption's normal colour is saved before a safe can change it, and the three safe
    // handlers below restore from these fields.
    FPanLabelColour = PanLabel->Font().Color();
    FBussLabelColour = BussLabel->Font().Color();
    FOutputLabelColour = OutputLabel->Font().Color();
}

void TBussRoutingFrame::MultiMemberBevelValueChange(TObject* /*Sender*/) {
    // Any non-zero value counts as membership. The label borrows the bevel's two border colours
    // while it is a member and otherwise returns to the black set in the constructor.
    const bool member = MultiMemberBevel->Value() != 0;
    MultiMemberBevel->SetVisible(member);
    ChannelLabel->SetBorderColour1(member ? MultiMemberBevel->BorderColour1() : clBlack);
    ChannelLabel->SetBorderColour2(member ? MultiMemberBevel->BorderColour2() : clBlack);
}

void TBussRoutingFrame::PanSafeTallyButtonValueChange(TObject* Sender) {
    // SafeIsOn reads the state from Sender, so the handler has to be called with the tally itself,
    // not with another control or null.
    SetLabelColour(*PanLabel, SafeIsOn(Sender) ? SafeLabelColour : FPanLabelColour);
}

void TBussRoutingFrame::BussSafeTallyButtonValueChange(TObject* Sender) {
    SetLabelColour(*BussLabel, SafeIsOn(Sender) ? SafeLabelColour : FBussLabelColour);
}

void TBussRoutingFrame::OutputSafeTallyButtonValueChange(TObject* Sender) {
    SetLabelColour(*OutputLabel, SafeIsOn(Sender) ? SafeLabelColour : FOutputLabelColour);
}

// Fader safe recolours no caption in this frame, unlike the pan, buss and output safes, so a
// change here has no visible effect.
void TBussRoutingFrame::FaderSafeTallyButtonValueChange(TObject* /*Sender*/) {}

// ---- TInsertFrame ----

TInsertFrame::TInsertFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("InsertFrame");
    SetBounds(0, 0, SectionFrameWidth, 27);
    HelpContext = mtInsert;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 27);
    InsertButton = PlaceKey(*this, "InsertButton", 5, 3, 13, 13, SectionHeader(2, mtInsert), "", 0x00D0FF);
    InsertLabel = PlaceTitle(*this, "InsertLabel", 36, 0, 46, 12, "insert A");
    SendLabel = PlaceLabel(*this, "SendLabel", 1, 17, 10, 9, "S:");
    // The bottom row is packed without gaps: S: covers 1 to 11, its route 11 to 41, R: 41 to 51
    // and its route 51 to 83. Widening one field means shifting those to its right.
    SendRouteLabel = PlaceLabel(*this, "SendRouteLabel", 11, 17, 30, 9, "", SectionHeader(254, mtInsert));
    ReturnLabel = PlaceLabel(*this, "ReturnLabel", 41, 17, 10, 9, "R:");
    ReturnRouteLabel = PlaceLabel(*this, "ReturnRouteLabel", 51, 17, 32, 9, "", SectionHeader(0, mtInsert));
    InsertSafeTallyButton = PlaceTally(*this, "InsertSafeTallyButton", 0, SectionHeader(248, mtFader),
                                       [this](TObject* S) { InsertSafeTallyButtonValueChange(S); });
    // Saves the title colour that the insert safe handler puts back when the safe is released.
    LabelColour = InsertLabel->Font().Color();
}

void TInsertFrame::InsertSafeTallyButtonValueChange(TObject* Sender) {
    SetLabelColour(*InsertLabel, SafeIsOn(Sender) ? SafeLabelColour : LabelColour);
}

// ---- TFiltersFrame ----

TFiltersFrame::TFiltersFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("FiltersFrame");
    SetBounds(0, 0, SectionFrameWidth, 52);
    HelpContext = mtInputFilters;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 52);
    // Both filters use the same control numbers; the last SectionHeader argument tells them apart,
    // 0 for this one and 1 for LoFilter. Knob, key and readout must agree on it, or one filter's
    // key would switch the other. Each frequency range spans 1000 to 1.
    HiFilterFreq = PlaceCurvedRotary(*this, "HiFilterFreq", 33, 2, 23, SectionHeader(5, mtInputFilters, 0), cv_Log10, 25,
                                     25000);
    LoFilterFreq = PlaceCurvedRotary(*this, "LoFilterFreq", 33, 26, 23, SectionHeader(5, mtInputFilters, 1), cv_Log10, 16,
                                     16000);
    HiFilterButton = PlaceKey(*this, "HiFilterButton", 5, 7, 13, 13, SectionHeader(3, mtInputFilters, 0), "", 0x00D0FF);
    // The silver and white pictures of a filter lie exactly on top of each other, silver showing
    // first. Whatever swaps them has to change the visibility of both.
    HiFilterIndicator = PlaceFilterShape(*this, "HiFilterIndicator", 20, 10, true, clSilver, true);
    HiFilterWhiteIndicator = PlaceFilterShape(*this, "HiFilterWhiteIndicator", 20, 10, true, clWhite, false);
    HiFilterReadout = PlaceLabel(*this, "HiFilterReadout", 58, 5, 24, 12, "", SectionHeader(5, mtInputFilters, 0));
    HiFilterUnitLabel = PlaceLabel(*this, "HiFilterUnitLabel", 64, 16, 18, 8, "kHz");
    LoFilterButton = PlaceKey(*this, "LoFilterButton", 5, 31, 13, 13, SectionHeader(3, mtInputFilters, 1), "", 0x00D0FF);
    LoFilterIndicator = PlaceFilterShape(*this, "LoFilterIndicator", 19, 34, false, clSilver, true);
    LoFilterWhiteIndicator = PlaceFilterShape(*this, "LoFilterWhiteIndicator", 19, 34, false, clWhite, false);
    LoFilterReadout = PlaceLabel(*this, "LoFilterReadout", 58, 29, 24, 12, "", SectionHeader(5, mtInputFilters, 1));
    LoFilterUnitLabel = PlaceLabel(*this, "LoFilterUnitLabel", 64, 40, 18, 8, "Hz");
    // Readouts and units are right-justified to a common edge: 58 + 24 and 64 + 18 both give 82,
    // so the digits stay lined up over the unit as their number changes.
    for (tPXLabel32* l : {HiFilterReadout, LoFilterReadout}) l->SetAlignment(taRightJustify);
    for (tPXLabel32* l : {HiFilterUnitLabel, LoFilterUnitLabel}) {
        l->SetAlignment(taRightJustify);
        l->Font().SetSize(6);
    }
}

// ---- TMatrixInSendsFrame ----

TMatrixInSendsFrame::TMatrixInSendsFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("MatrixInSendsFrame");
    SetBounds(0, 0, 82, 480);
    BackgroundBevel = PlaceBackground(*this, 82, 480);
    // The gain and delay knobs share the same 35-pixel square, and only the gain shows at first.
    // The delay key, readout, unit, meter and caption placed below start hidden along with their
    // knob.
    MatrixSendGain = PlaceCurvedRotary(*this, "MatrixSendGain", 7, 21, 35, SectionHeader(36, mtMatrixSend), cv_Log10, -150,
                                       10);
    SendDelay = PlaceCurvedRotary(*this, "SendDelay", 7, 21, 35, SectionHeader(8, mtMatrixSend), cv_Sqr, 0, 1.3f, false);
    MatrixSendLabel = PlaceNameLabel(*this, "MatrixSendLabel", 2, 2, 78, 14, SectionHeader(255, mtBussTrim));
    MatrixSendLabel->SetCaption("matrix");
    MatrixSendReadout = PlaceLabel(*this, "MatrixSendReadout", 50, 33, 28, 12, "", SectionHeader(36, mtMatrixSend));
    MatrixSendReadout->SetAlignment(taRightJustify);
    MatrixSenddBLabel = PlaceLabel(*this, "MatrixSenddBLabel", 66, 45, 12, 9, "dB");
    MatrixOnButton = PlaceKey(*this, "MatrixOnButton", 15, 60, 19, 19, SectionHeader(37, mtMatrixSend), "", 0x00D0FF);
    SendDelayButton =
        PlaceKey(*this, "SendDelayButton", 46, 58, 30, 9, SectionHeader(7, mtMatrixSend), "", 0x00D0FF, false);
    SendDelayReadout = PlaceLabel(*this, "SendDelayReadout", 46, 44, 22, 12, "OFF", SectionHeader(8, mtMatrixSend), false);
    SendDelayUnitLabel = PlaceLabel(*this, "SendDelayUnitLabel", 68, 45, 12, 9, "mS", 0, false);
    SendDelayMeter = PlaceControl<tHMeter32>(*this, "SendDelayMeter", 46, 68, 30, 5, SectionHeader(8, mtMatrixSend), false);
    SendDelayLabel = PlaceLabel(*this, "SendDelayLabel", 46, 73, 30, 9, "delay", 0, false);

    // An absolute binding: the name of the matrix output this send feeds.
    MatrixSendLabel->MessageHeader = (MatrixSendLabel->MessageHeader & 0x00FFFFFFu) | uint32_t{MatrixOutputType} << 24;
    const tConsoleMapGlobals& cg = ConsoleMapGlobals();
    // Both conditions are needed: a theatre console and the option bit. The delay then runs in a
    // straight line up to 0.255 instead of on a square curve up to 1.3; taken as seconds, that is
    // 255 steps of one millisecond. The minimum stays at 0.
    if (cg.TheatreFlag && (cg.ConsoleRec.LCDoptions & WholeMillisecondDelay) != 0) {
        SendDelay->SetCurveType(cv_Lin);
        SendDelay->SetCurveMax(0.255f);
    }
    MatrixSendGain->SetCurvedTrack(true);
    SendDelay->SetCurvedTrack(true);
}

// ---- TMatrixInputFrame ----

TMatrixInputFrame::TMatrixInputFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("MatrixInputFrame");
    SetBounds(0, 0, 82, 40);
    BackgroundBevel = PlaceBackground(*this, 82, 40);
    ChannelLabel = PlaceNameLabel(*this, "ChannelLabel", 2, 17, 78, 18, SectionHeader(255, mtEffect));
    BussLabel = PlaceLabel(*this, "BussLabel", 10, 3, 50, 12, "matrix in", SectionHeader(0, mtInput));
    // Keeps the fixed words "matrix in" in place when a value arrives through the header; the
    // number label below is held the same way.
    BussLabel->ValueAltersText = false;
    InputNumberLabel = PlaceLabel(*this, "InputNumberLabel", 61, 3, 18, 12, "99", SectionHeader(0, mtInput));
    InputNumberLabel->ValueAltersText = false;
    // The width is reduced after everything has been placed, so the positions above are worked out
    // against 82 pixels, not 58.
    SetWidth(58);
}

} // namespace zx
