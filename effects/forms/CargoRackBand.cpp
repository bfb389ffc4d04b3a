/*
 * Builds one band's strip of controls for the rack view and ties each working control to a rack
 * parameter of that band. The helpers place and style a part and give it a message header, which
 * packs module, parameter and band into one number. The constructor leaves the band byte at zero,
 * so the frame addresses band 0 until SetBandNumber rewrites the headers. Readouts and captions
 * carry the same header as the control they belong to, and SetBandNumber keeps the two in step.
 */
#include "effects/forms/CargoRackBand.h"

#include <string>

#include "foundation/ResponseCurves.h"
#include "modules/ResponseSeeds.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The parameter sits in the low byte with the module above it; the band byte, bits 16 to 23, stays
// zero until WithBand fills it.
constexpr uint32_t RackHeader(uint8_t Parameter) { return uint32_t{mtCargoRackModule} << 8 | Parameter; }
// The header with the band in its band byte and the channel byte cleared: the controller is the
// one of the form's own channel.
constexpr uint32_t WithBand(uint32_t Header, int32_t Band) {
    // Only the low 16 bits survive, so a second call replaces the earlier band instead of mixing
    // with it. Band 5 turns 0x0000MMPP into 0x0005MMPP. The mask on Band keeps a larger or
    // negative number from spilling into the channel byte.
    return (Header & 0x0000FFFFu) | (static_cast<uint32_t>(Band) & 0xFFu) << 16;
}

// Positions 145 and 146 both give 0 dB, so zero is met exactly where the two slopes join. The step
// is about 0.165 dB on either side: 24 dB over 145 positions below, 18 dB over 109 above.
constexpr tResponsePoint RangePoints[] = {{0, -24.0f}, {145, 0.0f}, {146, 0.0f}, {255, 18.0f}};
// The bend at 191 hardly changes the step: 60 dB over 191 positions, then 20 dB over 64, both
// about 0.31 dB.
constexpr tResponsePoint ThresholdPoints[] = {{0, -80.0f}, {191, -20.0f}, {255, 0.0f}};

// N is deduced from the array, so the point count follows the table when points are added or
// removed.
template <size_t N> tResponseSeed Seed(tCurveType Curve, std::string_view Units, const tResponsePoint (&Points)[N]) {
    tResponseSeed s;
    s.CurveType = Curve;
    s.UnitDesc = Units;
    s.nPoints = static_cast<uint16_t>(N);
    s.ResponsePoints = Points;
    return s;
}
// The seed is built on the first call and lives to the end of the program, so the returned
// reference stays valid.
const tResponseSeed& RangeSeed() {
    static const tResponseSeed s = Seed(cv_Lin, "dB", RangePoints);
    return s;
}
const tResponseSeed& ThresholdSeed() {
    static const tResponseSeed s = Seed(cv_Lin, "dB", ThresholdPoints);
    return s;
}

// T0 is the top edge, as T already names the control type. The frame is passed to Make and is also
// set as the parent.
template <class T> T* Part(TTouchFrame* Frame, const std::string& Name, int32_t L, int32_t T0, int32_t W, int32_t H) {
    auto* c = Make<T>(Frame);
    c->SetName(Name);
    c->SetParent(Frame);
    c->SetBounds(L, T0, W, H);
    return c;
}

// A Header of 0, the default, leaves plain text that belongs to no parameter.
tPXLabel32* Text(TTouchFrame* Frame, const std::string& Name, const std::string& Caption, int32_t L, int32_t T0,
                 int32_t W, int32_t H, uint32_t Header = 0) {
    auto* l = Part<tPXLabel32>(Frame, Name, L, T0, W, H);
    l->SetCaption(Caption);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    return l;
}

// The knobs share one column and size, so only the top, parameter and row differ.
tRotary32* Knob(TTouchFrame* Frame, const std::string& Name, int32_t T0, uint8_t Parameter, int32_t Row) {
    auto* k = Part<tRotary32>(Frame, Name, 7, T0, 23, 23);
    k->MessageHeader = RackHeader(Parameter);
    k->HelpContext = Row;
    k->SetTrackWidth(2);
    // The touch area reaches over the readout beside the knob.
    k->TouchRect.Right += 50;
    return k;
}

// Latching with a curve maximum of 1 makes the key a two-state switch, 0 or 1.
tPXButton32* Key(TTouchFrame* Frame, const std::string& Name, const std::string& Caption, int32_t L, int32_t T0,
                 int32_t W, int32_t H, uint32_t Header) {
    auto* b = Part<tPXButton32>(Frame, Name, L, T0, W, H);
    b->SetCaption(Caption);
    b->SetLatching(true);
    b->SetCurveMax(1);
    b->MessageHeader = Header;
    b->Font().SetSize(7);
    return b;
}

} // namespace

TCargoRackBandFrame::TCargoRackBandFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("CargoRackBandFrame");
    SetBounds(0, 0, DesignedWidth, DesignedHeight);
    SetColor(0x00202020);

    BackgroundImage = Part<tPXBevel32>(this, "BackgroundImage", 0, 0, DesignedWidth, DesignedHeight);
    BackgroundImage->SetColor(0x00282828);
    BackgroundImage->SetBorderSize(0);
    // An empty touch area, here and on the captions and meter below, leaves the finger to the
    // working controls.
    BackgroundImage->TouchRect = {};

    BandGainKnob = Knob(this, "BandGainKnob", 6, crParGain, 3);
    BandGainKnob->SetCurveMin(-18);
    BandGainKnob->SetCurveMax(18);
    BandGainKnob->SetCurveType(cv_Lin);
    BandGainReadout = Text(this, "BandGainReadout", "0.0", 35, 11, 26, 15, RackHeader(crParGain));
    BandRangeKnob = Knob(this, "BandRangeKnob", 34, crParRange, 4);
    BandRangeKnob->SetResponseCurve(RangeSeed());
    BandRangeReadout = Text(this, "BandRangeReadout", "0.0", 35, 39, 26, 15, RackHeader(crParRange));
    BandAttackKnob = Knob(this, "BandAttackKnob", 62, crParAttack, 5);
    // The attack and release times take the rack module's own custom time curves; a custom
    // curve's table is not worked out from its ends, so the module's table fills it.
    BandAttackKnob->SetResponseCurve(*ResponseSeedOf(rsCargoAttack));
    // The table is copied into the knob's own, and a knob without one is skipped. The module's
    // seed and table are dereferenced unchecked, so rsCargoAttack needs an entry in both lookups;
    // the release knob relies on the same.
    if (pResponseLUT t = BandAttackKnob->ResponseLUT()) *t = *ResponseLUTOf(rsCargoAttack);
    BandAttackReadout = Text(this, "BandAttackReadout", "5.0", 35, 67, 26, 15, RackHeader(crParAttack));
    BandAttackReadoutLabel = Text(this, "BandAttackReadoutLabel", "mS", 62, 67, 18, 15, RackHeader(crParAttack));
    BandReleaseKnob = Knob(this, "BandReleaseKnob", 90, crParRelease, 6);
    BandReleaseKnob->SetResponseCurve(*ResponseSeedOf(rsCargoRelease));
    if (pResponseLUT t = BandReleaseKnob->ResponseLUT()) *t = *ResponseLUTOf(rsCargoRelease);
    BandReleaseReadout = Text(this, "BandReleaseReadout", "250", 35, 95, 26, 15, RackHeader(crParRelease));
    BandReleaseReadoutLabel = Text(this, "BandReleaseReadoutLabel", "mS", 62, 95, 18, 15, RackHeader(crParRelease));

    // Int and Wide have header 0 and are left out of SetBandNumber, so no rack parameter is
    // addressed through them.
    InternalSCButton = Key(this, "InternalSCButton", "Int", 3, 135, 35, 21, 0);
    ExternalSCButton = Key(this, "ExternalSCButton", "Ext", 42, 135, 35, 21, RackHeader(crParExternalSC));
    SplitSCButton = Key(this, "SplitSCButton", "Split", 3, 163, 35, 21, RackHeader(crParSplitSC));
    WideSCButton = Key(this, "WideSCButton", "Wide", 42, 163, 35, 21, 0);

    ThreshLabel = Text(this, "ThreshLabel", "Thresh", 8, 195, 37, 17);
    ThreshLabel->TouchRect = {};
    BandThresholdReadout = Text(this, "BandThresholdReadout", "-20.0", 49, 197, 26, 15, RackHeader(crParThreshold));
    // Spans the frame's full width from 193 to 220 (197 - 4 and 197 + 15 + 8), which reaches over
    // the top of the fader starting at 208.
    BandThresholdReadout->TouchRect = {0, BandThresholdReadout->Top() - 4, DesignedWidth,
                                       BandThresholdReadout->Top() + BandThresholdReadout->Height() + 8};
    BandThresholdFader = Part<tVSlider32>(this, "BandThresholdFader", 10, 208, 21, 111);
    BandThresholdFader->MessageHeader = RackHeader(crParThreshold);
    BandThresholdFader->SetResponseCurve(ThresholdSeed());
    BandThresholdFader->Mark1Pos = 6;
    BandThresholdFader->Mark2Pos = 15;
    BandThresholdFader->SetColor(0x00404040);
    BandLevelMeter = Part<tVMeter32>(this, "BandLevelMeter", 39, 226, 8, 57);
    BandLevelMeter->MessageHeader = RackHeader(crParLevelMeter);
    BandLevelMeter->HelpContext = 1;
    BandLevelMeter->TouchRect = {};

    BandBypassLabel = Text(this, "BandBypassLabel", "Byp", 56, 234, 22, 19, RackHeader(crParBandBypass));
    BandBypassLabel->TouchRect = {};
    BandBypassButton = Key(this, "BandBypassButton", "", 55, 252, 22, 22, RackHeader(crParBandBypass));
    BandSoloLabel = Text(this, "BandSoloLabel", "Listen", 51, 283, 30, 17, RackHeader(crParListen));
    BandSoloLabel->TouchRect = {};
    BandSoloButton = Key(this, "BandSoloButton", "", 55, 299, 22, 22, RackHeader(crParListen));
    // The keys take a finger from beside them up to the frame's edge.
    TRect& bypass = BandBypassButton->TouchRect;
    // The right side is built from the frame's width, not the old side. The new rectangle is
    // complete before it is assigned, so reading the old sides here is sound.
    bypass = {bypass.Left - 8, bypass.Top - 15, DesignedWidth, bypass.Bottom + 15};
    TRect& solo = BandSoloButton->TouchRect;
    solo = {solo.Left - 8, solo.Top - 15, DesignedWidth, DesignedHeight};

    BandNumberLabel = Text(this, "BandNumberLabel", "1", 32, 311, 17, 16);
    BandNumberLabel->SetAlignment(taCenter);
    BandNumberLabel->TouchRect = {};
}

// Colours the four rotary knobs only; the threshold fader keeps the grey set in the constructor.
void TCargoRackBandFrame::SetKnobColours(TColor Colour) {
    for (tRotary32* k : {BandGainKnob, BandRangeKnob, BandAttackKnob, BandReleaseKnob}) k->SetGradColour(Colour);
}

// aBand counts from zero. It may be called again to move the frame to another band, as each header
// is rebuilt from its module and parameter bits. A new control with a band parameter must join
// this list, or it stays on band 0.
void TCargoRackBandFrame::SetBandNumber(int32_t aBand) {
    Band = aBand;
    for (tIndicator32* c : {static_cast<tIndicator32*>(BandGainKnob), static_cast<tIndicator32*>(BandRangeKnob),
                            static_cast<tIndicator32*>(BandAttackKnob), static_cast<tIndicator32*>(BandReleaseKnob),
                            static_cast<tIndicator32*>(BandThresholdFader), static_cast<tIndicator32*>(BandSoloButton),
                            static_cast<tIndicator32*>(BandBypassButton), static_cast<tIndicator32*>(BandLevelMeter),
                            static_cast<tIndicator32*>(ExternalSCButton), static_cast<tIndicator32*>(SplitSCButton)})
        c->MessageHeader = WithBand(c->MessageHeader, aBand);
    // These copies must follow the loop, or the readouts would take the previous band's headers.
    BandGainReadout->MessageHeader = BandGainKnob->MessageHeader;
    BandRangeReadout->MessageHeader = BandRangeKnob->MessageHeader;
    BandAttackReadout->MessageHeader = BandAttackKnob->MessageHeader;
    BandAttackReadoutLabel->MessageHeader = BandAttackKnob->MessageHeader;
    BandReleaseReadout->MessageHeader = BandReleaseKnob->MessageHeader;
    BandReleaseReadoutLabel->MessageHeader = BandReleaseKnob->MessageHeader;
    BandThresholdReadout->MessageHeader = BandThresholdFader->MessageHeader;
    BandBypassLabel->MessageHeader = BandBypassButton->MessageHeader;
    BandSoloLabel->MessageHeader = BandSoloButton->MessageHeader;
    // Bands 0 to 3 show 1 to 4, and from 4 on the count restarts with a P: band 4 shows P1, band 5
    // shows P2.
    BandNumberLabel->SetCaption(aBand < 4 ? std::to_string(aBand + 1) : std::string("P").append(std::to_string(aBand - 3)));
}

} // namespace zx
