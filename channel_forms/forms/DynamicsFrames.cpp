/*
 * Builds the gate, compressor and equaliser sections of a channel strip and switches their look as
 * the console state changes. The constructors place the controls and give them message headers;
 * tally buttons then receive the modes, and their change handlers show, hide, move or recaption
 * the controls. Gate and compressor place alternative controls over one another, so visibility
 * decides which is in use. In the compressor, SetStereoMode chooses and lays out the meters for
 * the channel width and finishes with SetMeterRects, which trims the bars by the stored
 * StereoMode. Title colours are remembered at construction, so that the safe state can tint a
 * title and later restore it.
 */
#include "channel_forms/forms/DynamicsFrames.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Bitmap32.h"

namespace zx {

namespace {

// Colours hold red in the low byte, then green, then blue, so this value is orange: full red, 0xA5
// green and no blue.
constexpr TColor GainReductionColour = 0x00A5FF;
// The gain-reduction meters change colour at this raw position.
constexpr uint8_t GainReductionColourChange = 220;
constexpr uint8_t TamblorGainReductionColourChange = 175;
// Input meter parameters of the dynamics module by leg.
constexpr uint8_t InMeterL = 48, InMeterC = 50, InMeterR = 52, InMeterSL = 53, InMeterSR = 54, InMeterLFE = 55;
constexpr uint8_t GainReductionMeter = 12;

// The strip form the frame sits in: it binds and re-binds the frame's controls.
TChannelForm* OwningStrip(const TComponent* Frame) {
    // The walk starts at the frame's owner, so the frame itself is not considered. A null frame,
    // or a chain of owners without a strip form, ends in null.
    for (TComponent* c = Frame ? Frame->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    return nullptr;
}

// Inside a strip the control is reconnected through the form. Outside one, the header is just
// stored on the control, with no reconnection made here.
void Rebind(const TComponent& Frame, tIndicator32& Control, uint32_t Header) {
    if (TChannelForm* strip = OwningStrip(&Frame)) strip->ReconnectControl(Control, Header);
    else Control.MessageHeader = Header;
}

// Meters work on raw values from 0 to 255 and have no gradations of their own. The height is fixed
// at 40, so callers give just the left edge, top and width.
tVMeter32* PlaceMeter(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, uint32_t Header,
                      bool Visible = true) {
    auto* m = PlaceControl<tVMeter32>(Frame, Name, L, T_, W, 40, Header, Visible);
    m->SetGradPositions({});
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->SetBounds(L, T_, W, 40);
    return m;
}

// The meter is inverted, so raw 255 means no gain reduction and lower values mean more.
// ClearMeters in the compressor section relies on this when it writes 255 as the rest value.
tVMeter32* PlaceReductionMeter(TTouchFrame& Frame, const char* Name, int32_t L, int32_t W, uint32_t Header,
                               uint8_t ColourChange, bool Visible = true, int32_t T_ = 20) {
    tVMeter32* m = PlaceMeter(Frame, Name, L, T_, W, Header, Visible);
    m->SetInverted(true);
    m->SetColour(0, GainReductionColour);
    // Colour positions travel as the bytes of a string, so this is a list with a single entry.
    // Positions such as 220 lie above 127 and may turn negative as char, but the bit pattern stays
    // the same.
    m->SetColourPositions(tNumberString(1, char(ColourChange)));
    m->SetBounds(L, T_, W, 40);
    return m;
}

// Glyph strip of a lamp: one frame per colour, a dark rim round each.
TGlyphStrip LampGlyphs(int32_t W, int32_t H, const std::vector<TColor>& Colours) {
    // The frames lie side by side in one bitmap: eight colours for a lamp 10 wide make a strip 80
    // wide. The indicator's glyph count must match the number of colours.
    auto g = std::make_shared<TBitmap32>(W * int32_t(Colours.size()), H);
    g->Clear(clTransparent32);
    for (size_t i = 0; i < Colours.size(); ++i) {
        const TRect r{int32_t(i) * W, 0, int32_t(i + 1) * W, H};
        g->FillRect(r, Color32(0x101010));
        // The fill is inset by one pixel on each side, which leaves the rim: a 10 by 10 lamp has
        // an 8 by 8 core, a 7 by 3 marker a core of 5 by 1.
        g->FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, Color32(Colours[i]));
    }
    return g;
}

// The yellow lamp's eight steps, from dark to full.
std::vector<TColor> YellowSteps() {
    std::vector<TColor> c;
    for (int32_t i = 0; i < 8; ++i) {
        // Multiplying before dividing keeps the steps even and makes the last one exact: i = 0
        // gives 48, i = 1 gives 77 and i = 7 gives 255.
        const auto v = static_cast<TColor>(48 + i * 207 / 7);
        // Equal red and green bytes with no blue make yellow, so the brightness changes from step
        // to step but not the hue.
        c.push_back(v | v << 8);
    }
    return c;
}

// The glyph count comes from Steps, so a lamp's valid values run from 0 to one less than the
// number of colours. A lamp placed with header 0 is set by code here instead of by a message of
// its own.
tIndicator32* PlaceLamp(TTouchFrame& Frame, const char* Name, int32_t L, const std::vector<TColor>& Steps,
                        uint32_t Header = 0) {
    auto* i = PlaceControl<tIndicator32>(Frame, Name, L, 19, 10, 10, Header);
    i->SetColor(clNone);
    i->SetBorderSize(0);
    i->SetNumGlyphs(static_cast<uint16_t>(Steps.size()));
    i->SetGlyphs(LampGlyphs(10, 10, Steps));
    return i;
}

tPXLabel32* PlaceScaleCaption(TTouchFrame& Frame, const char* Name, int32_t T_, int32_t W, const char* Caption) {
    tPXLabel32* l = PlaceLabel(Frame, Name, 41, T_, W, 7, Caption, 0, false);
    l->Font().SetSize(5);
    return l;
}

// Threshold markers show only their knobs: no gradations, no track, no mark line.
void KnobOnly(tVSlider32* Marker) {
    // Null is accepted because the callers pass whole lists of markers without testing them.
    if (!Marker) return;
    Marker->SetGradPositions({});
    Marker->SetTrackWidth(0);
    Marker->Mark1Pos = 0;
    Marker->Mark2Pos = 0;
}

// The height of 43 less the 3-pixel knob leaves 40 pixels of travel, the same as a meter's height,
// so the knob runs along the meter from -60 to 0. The empty touch rectangle keeps a marker from
// catching touches meant for the knobs around it.
tVSlider32* PlaceMarker(TTouchFrame& Frame, const char* Name, uint32_t Header, bool Visible) {
    auto* s = PlaceControl<tVSlider32>(Frame, Name, 15, 18, 3, 43, Header, Visible);
    s->SetCurveType(cv_Lin);
    s->SetCurveMin(-60);
    s->SetCurveMax(0);
    s->SetColor(clNone);
    s->SetKnobHeight(3);
    s->TouchRect = {};
    return s;
}

// Bar of a leg meter inside its one-pixel border: the first leg widened one pixel right of its
// left edge, a middle leg the one-pixel column at its own left, the last leg from one pixel left
// of its right edge (a one-pixel copy at its own left), so the legs' bars lie side by side.
void FirstLegBar(tVMeter32* m) {
    if (m) m->MeterRect.Right = m->MeterRect.Left + 1;
}
void MiddleLegBar(tVMeter32* m) {
    // The bar is computed from the control's own bounds, because a one-pixel meter has no width
    // left inside a border. A meter at left 10, top 20 and 40 high gets the column from 10 to 11
    // and the rows from 21 to 59.
    if (m) m->MeterRect = {m->Left(), m->Top() + 1, m->Left() + 1, m->Top() + m->Height() - 1};
}
void LastLegBar(tVMeter32* m) {
    if (!m) return;
    // The lower limit keeps the bar inside the meter's own column when the meter is one pixel
    // wide. The left edge is derived from the result, so this line has to come first.
    m->MeterRect.Right = std::max(m->MeterRect.Right, m->Left() + 1);
    m->MeterRect.Left = m->MeterRect.Right - 1;
}

} // namespace

// ---- TGateFrame ----

TGateFrame::TGateFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("GateFrame");
    SetBounds(0, 0, SectionFrameWidth, 47);
    HelpContext = mtDynamics;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 47);
    // The knobs first: every control placed later is found before them by a touch.
    // The knob sits between the title and its caption without touching either.
    GateThreshold = PlaceRotary(*this, "GateThreshold", 57, 12, 25, SectionHeader(14, mtDynamics, 3), -60, 0);
    // Both threshold knobs have the same place, range and header. The gate's is the one shown at
    // first, and GateModeTallyButtonValueChange sets their visibility for the mode.
    SCCompThreshold =
        PlaceRotary(*this, "SCCompThreshold", 57, 12, 25, SectionHeader(14, mtDynamics, 3), -60, 0, false);
    GateLabel = PlaceTitle(*this, "GateLabel", 55, 0, 28, 11, "gate");
    GateOnButton = PlaceKey(*this, "GateOnButton", 5, 3, 13, 13, SectionHeader(2, mtDynamics, 3), "", 0x00D0FF);
    ExtKeyLabel = PlaceLabel(*this, "ExtKeyLabel", 22, 0, 13, 11, "|key", SectionHeader(55, mtDynamics, 0));
    ExtKeyLabel->Font().SetSize(6);
    GateThreshReadout = PlaceLabel(*this, "GateThreshReadout", 1, 32, 21, 12, "", SectionHeader(14, mtDynamics, 3));
    GateThreshReadout->SetAlignment(taRightJustify);
    GateThreshdBLabel = PlaceLabel(*this, "GateThreshdBLabel", 23, 33, 12, 10, "dB");
    GateThreshLabel = PlaceLabel(*this, "GateThreshLabel", 56, 38, 27, 9, "thresh");
    GateThreshLabel->Font().SetSize(6);
    GateThreshLabel->SetAlignment(taCenter);
    // The red lamp alone carries the parameter. Yellow and green have no header and take their
    // values from GateRedIndValueChange, so the three lamps are driven by one message.
    GateRedInd = PlaceLamp(*this, "GateRedInd", 6, {0x000040, 0x0000FF}, SectionHeader(13, mtDynamics, 3));
    GateYellowInd = PlaceLamp(*this, "GateYellowInd", 16, YellowSteps());
    GateGreenInd = PlaceLamp(*this, "GateGreenInd", 26, {0x004000, 0x00FF00});
    // The two reduction meters share one position and start hidden. They differ in module,
    // parameter and colour change, and the mode handler shows one of them at most.
    DynamicsGR4Meter = PlaceReductionMeter(*this, "DynamicsGR4Meter", 36, 7, SectionHeader(GainReductionMeter, mtDynamics, 3),
                                           GainReductionColourChange, false, 3);
    DynamicsGRMeterExp = PlaceReductionMeter(*this, "DynamicsGRMeterExp", 36, 7, SectionHeader(13, mtTamblorDyn2, 0),
                                             TamblorGainReductionColourChange, false, 3);
    GRLabel = PlaceLabel(*this, "GRLabel", 22, 16, 10, 7, "GR", 0, false);
    GRLabel->Font().SetSize(5);
    MeterdBLabel1 = PlaceScaleCaption(*this, "MeterdBLabel1", 1, 6, "0");
    MeterdBLabel2 = PlaceScaleCaption(*this, "MeterdBLabel2", 13, 6, "6");
    MeterdBLabel3 = PlaceScaleCaption(*this, "MeterdBLabel3", 25, 8, "12");
    MeterdBLabel4 = PlaceScaleCaption(*this, "MeterdBLabel4", 37, 8, "18");
    // The fifth caption belongs to the 0 to 40 scale. It starts at the fourth one's place and is
    // moved down when that scale is laid out.
    MeterdBLabel5 = PlaceScaleCaption(*this, "MeterdBLabel5", 37, 8, "40");
    GateModeTallyButton = PlaceTally(*this, "GateModeTallyButton", 0, SectionHeader(11, mtDynamics, 3),
                                     [this](TObject* S) { GateModeTallyButtonValueChange(S); });
    DynamicsSafeTallyButton = PlaceTally(*this, "DynamicsSafeTallyButton", 1, SectionHeader(245, mtFader, 0),
                                         [this](TObject* S) { DynamicsSafeTallyButtonValueChange(S); });
    GateRedInd->OnValueChange = [this](TObject* S) { GateRedIndValueChange(S); };

    // A touch anywhere on the section turns the threshold.
    GateThreshold->TouchRect = ClientRect();
    SCCompThreshold->TouchRect = ClientRect();
    // This must be read before any safe message tints the title, since
    // DynamicsSafeTallyButtonValueChange uses it to put the design colour back.
    LabelColour = GateLabel->Font().Color();
    ClearMeters();
}

void TGateFrame::ClearMeters() {
    // The red handler may set the other two lamps if it runs on this change, so they are darkened
    // after it. At rest the red lamp is lit and the other two are at their darkest.
    GateRedInd->SetValue(1);
    GateYellowInd->SetValue(0);
    GateGreenInd->SetValue(0);
}

bool TGateFrame::IsCompressor() const {
    // The mode is read from the controller, not from the button, and counts as a gate while no
    // controller is bound. Values 0 and 1 are gate and duck, anything above 1 is a compressor.
    const tController* k = GateModeTallyButton->TagController;
    return k && k->OutputValue > 1;
}

void TGateFrame::ExtKeyLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    const tController* k = label->TagController;
    // A missing controller is treated like a key that is off, so the label is blank until the
    // state is known.
    if (!k || k->OutputValue == 0) {
        label->SetCaption("");
        return;
    }
    const tController* mode = GateModeTallyButton->TagController;
    // A mode above 1 does not mean a side chain when the mode comes from this module, so such a
    // channel keeps the "ext" caption. From another module, mode 2 gives "s/c" and mode 0 gives
    // "ext".
    const bool vantleGate = mode && mode->ID.Module == mtTamblorDyn2;
    label->SetCaption(IsCompressor() && !vantleGate ? "s/c" : "ext");
}

void TGateFrame::GateModeTallyButtonValueChange(TObject* /*Sender*/) {
    // Visibility is first set for a plain gate or compressor; the branches below then correct it
    // for the special case. The corrections must therefore stay after these loops.
    const int32_t m = GateModeTallyButton->Value();
    const bool gate = m < 2;
    if (SCCompThreshold) SCCompThreshold->SetVisible(!gate);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{GRLabel, MeterdBLabel1, MeterdBLabel2, MeterdBLabel3,
                                                                MeterdBLabel4, MeterdBLabel5, DynamicsGR4Meter})
        c->SetVisible(!gate);
    // The cast gives the braced list a single element type; with mixed pointer types the loop's
    // range could not be deduced.
    for (tIndicator32* c : {static_cast<tIndicator32*>(GateThreshold), GateRedInd, GateYellowInd, GateGreenInd})
        c->SetVisible(gate);

    // With no controller bound the module is unknown, and the ordinary layout is used.
    const tController* k = GateModeTallyButton->TagController;
    const bool tamblor = k && k->ID.Module == mtTamblorDyn2;
    if (m == 2 && tamblor) {
        DynamicsGR4Meter->SetVisible(false);
        // The loops above have just hidden the gate's knob for a mode of 2, but this layout needs
        // it, so it is shown again.
        GateThreshold->SetVisible(true);
        DynamicsGRMeterExp->SetVisible(true);
        DynamicsGRMeterExp->SetTop(DynamicsGR4Meter->Top());
        // The unit is moved to end where the GR caption begins and is lined up with the readout: a
        // GR left edge of 22 and a width of 12 put it at 10.
        GateThreshdBLabel->SetBounds(GRLabel->Left() - GateThreshdBLabel->Width(), GateThreshReadout->Top(),
                                     GateThreshdBLabel->Width(), GateThreshdBLabel->Height());
        GateThreshdBLabel->Font().SetColor(clSilver);
        GRLabel->Font().SetColor(clSilver);
        GRLabel->SetVisible(true);
        const tVMeter32& meter = *DynamicsGRMeterExp;
        const char* captions[] = {"0", "10", "20", "30", "40"};
        tPXLabel32* labels[] = {MeterdBLabel1, MeterdBLabel2, MeterdBLabel3, MeterdBLabel4, MeterdBLabel5};
        // This caption changes from "6" to "10" and needs room for the second digit.
        MeterdBLabel2->SetWidth(9);
        // The five captions run down from one pixel above the meter, two pixels apart. With the
        // meter at top 3 and captions 7 high, they start at 2, 11, 20, 29 and 38.
        int32_t top = meter.Top() - 1;
        for (size_t i = 0; i < 5; ++i) {
            tPXLabel32& l = *labels[i];
            l.SetBounds(meter.Left() + meter.Width() + 1, top, l.Width(), l.Height());
            l.SetCaption(captions[i]);
            l.Font().SetColor(clSilver);
            l.SetVisible(true);
            top += l.Height() + 2;
        }
        for (tIndicator32* c : {GateRedInd, GateYellowInd, GateGreenInd}) c->SetVisible(false);
    } else {
        DynamicsGRMeterExp->SetVisible(false);
        const tVMeter32& meter = *DynamicsGR4Meter;
        // The size is kept, and a null caption leaves the text alone. The first label can use that
        // because its "0" is the same in both scales.
        auto place = [](tPXLabel32& l, int32_t Left, int32_t Top, const char* Caption) {
            l.SetBounds(Left, Top, l.Width(), l.Height());
            if (Caption) l.SetCaption(Caption);
        };
        // Each later label is placed from the one before, so the order of these four calls
        // matters. With the meter at top 3 and labels 7 high the tops are 1, 13, 25 and 37, and
        // the two-digit captions start two pixels further left.
        place(*MeterdBLabel1, meter.Left() + meter.Width() + 1, meter.Top() - 2, nullptr);
        place(*MeterdBLabel2, MeterdBLabel1->Left(), MeterdBLabel1->Top() + MeterdBLabel1->Height() + 5, "6");
        place(*MeterdBLabel3, MeterdBLabel2->Left() - 2, MeterdBLabel2->Top() + MeterdBLabel2->Height() + 5, "12");
        place(*MeterdBLabel4, MeterdBLabel3->Left(), MeterdBLabel3->Top() + MeterdBLabel3->Height() + 5, "18");
        // The loop above has shown this label along with the others in compressor mode, but the
        // scale to 18 ends at the fourth.
        MeterdBLabel5->SetVisible(false);
    }
    // A value above 2 leaves the last title standing, although the controls above already treat it
    // as a compressor.
    switch (m) {
    case 0: GateLabel->SetCaption("gate"); break;
    case 1: GateLabel->SetCaption("duck"); break;
    case 2: GateLabel->SetCaption(tamblor ? "mse" : "comp"); break;
    default: break;
    }
}

void TGateFrame::GateRedIndValueChange(TObject* /*Sender*/) {
    const tController* k = GateRedInd->TagController;
    if (!k) return;
    // The controller's value is rounded and held to the raw range, so the arithmetic below can
    // count on 0 to 255.
    const int32_t a = std::clamp(static_cast<int32_t>(std::lround(k->OutputValue)), 0, 255);
    GateGreenInd->SetValue(a == 255 ? 1 : 0);
    // Yellow drops one step for each halving of the distance from 255, which makes it most
    // sensitive near the open end. At 253 the distance is 2 and the step 6; at 191 it is 64 and
    // the step 1; from 127 down it is 0. Values 254 and 255 keep step 7, so the result stays
    // within the lamp's eight glyphs.
    int32_t yellow = 7;
    if (a <= 253)
        for (int32_t c = 255 - a; c > 1; c /= 2) --yellow;
    GateYellowInd->SetValue(yellow);
}

void TGateFrame::DynamicsSafeTallyButtonValueChange(TObject* Sender) {
    GateLabel->Font().SetColor(SafeIsOn(Sender) ? SafeLabelColour : LabelColour);
    GateLabel->Invalidate();
}

// ---- TCompressorFrame ----

TCompressorFrame::TCompressorFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("CompressorFrame");
    SetBounds(0, 0, SectionFrameWidth, 71);
    HelpContext = mtDynamics;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 71);
    CompThreshold = PlaceRotary(*this, "CompThreshold", 32, 15, 27, SectionHeader(57, mtDynamics), -60, 0);
    // This knob lies exactly over CompThreshold and uses the same header.
    // DynamicsMultiTallyButtonValueChange shows one and hides the other.
    DesserThreshold = PlaceRotary(*this, "DesserThreshold", 32, 15, 27, SectionHeader(57, mtDynamics), -60, 0, false);
    CompGain = PlaceRotary(*this, "CompGain", 36, 44, 23, SectionHeader(56, mtDynamics), 0, 40);
    CompLabel = PlaceTitle(*this, "CompLabel", 40, 0, 41, 12, "comp");
    CompOnButton = PlaceKey(*this, "CompOnButton", 5, 3, 13, 13, SectionHeader(2, mtDynamics), "", 0x00D0FF);
    MultibandLabel = PlaceLabel(*this, "MultibandLabel", 32, -1, 17, 11, "mb", 0, false);
    CompThreshReadout = PlaceLabel(*this, "CompThreshReadout", 61, 23, 21, 12, "", SectionHeader(57, mtDynamics));
    CompThreshdBLabel = PlaceLabel(*this, "CompThreshdBLabel", 62, 14, 18, 9, "dB");
    // Right of the knob and above the gain knob, clear of both.
    CompThreshLabel = PlaceLabel(*this, "CompThreshLabel", 59, 35, 25, 9, "thresh");
    CompThreshLabel->Font().SetSize(6);
    CompThreshLabel->SetAlignment(taRightJustify);
    CompGainReadout = PlaceLabel(*this, "CompGainReadout", 61, 47, 21, 12, "", SectionHeader(56, mtDynamics));
    CompGainLabel = PlaceLabel(*this, "CompGainLabel", 61, 59, 21, 9, "gain");
    CompGainReadoutLabel = PlaceLabel(*this, "CompGainReadoutLabel", 62, 38, 18, 9, "dB");
    CompGainReadoutLabel->SetVisible(false);
    for (tPXLabel32* l : {CompThreshReadout, CompGainReadout}) l->SetAlignment(taRightJustify);

    DynamicsInMeter = PlaceMeter(*this, "DynamicsInMeter", 9, 20, 6, SectionHeader(InMeterL, mtDynamics));
    // The two stereo meters, 3 pixels wide at 9 and 12, cover the same 6 pixels as the single
    // meter above. They stay hidden until SetStereoMode asks for two legs.
    LeftDynamicsInMeter = PlaceMeter(*this, "LeftDynamicsInMeter", 9, 20, 3, SectionHeader(InMeterL, mtDynamics), false);
    RightDynamicsInMeter =
        PlaceMeter(*this, "RightDynamicsInMeter", 12, 20, 3, SectionHeader(InMeterR, mtDynamics), false);
    // The left edges of the surround meters are provisional, since SetStereoMode lays them out
    // again. Their widths matter more: the one-pixel centre meter is the template for the legs
    // that are added later.
    SurroundLDynamicsInMeter =
        PlaceMeter(*this, "SurroundLDynamicsInMeter", 0, 20, 2, SectionHeader(InMeterL, mtDynamics), false);
    SurroundRDynamicsInMeter =
        PlaceMeter(*this, "SurroundRDynamicsInMeter", 3, 20, 2, SectionHeader(InMeterR, mtDynamics), false);
    SurroundCDynamicsInMeter =
        PlaceMeter(*this, "SurroundCDynamicsInMeter", 2, 20, 1, SectionHeader(InMeterC, mtDynamics), false);
    // One header serves all the reduction meters, so the legs show the same reduction side by
    // side. That is why legs can be copied or swapped without changing it.
    const uint32_t gr = SectionHeader(GainReductionMeter, mtDynamics);
    DynamicsGR1Meter = PlaceReductionMeter(*this, "DynamicsGR1Meter", 19, 6, gr, GainReductionColourChange);
    SurroundLGRMeter = PlaceReductionMeter(*this, "SurroundLGRMeter", 4, 2, gr, GainReductionColourChange, false);
    SurroundRGRMeter = PlaceReductionMeter(*this, "SurroundRGRMeter", 7, 2, gr, GainReductionColourChange, false);
    SurroundCGRMeter = PlaceReductionMeter(*this, "SurroundCGRMeter", 6, 1, gr, GainReductionColourChange, false);
    for (tVMeter32* m : {DynamicsInMeter, LeftDynamicsInMeter, RightDynamicsInMeter, SurroundLDynamicsInMeter,
                         SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, DynamicsGR1Meter, SurroundLGRMeter,
                         SurroundRGRMeter, SurroundCGRMeter})
        m->HelpContext = 1;
    MeterdBLabel1 = PlaceLabel(*this, "MeterdBLabel1", 26, 18, 6, 7, "0");
    MeterdBLabel2 = PlaceLabel(*this, "MeterdBLabel2", 26, 30, 6, 7, "6");
    MeterdBLabel3 = PlaceLabel(*this, "MeterdBLabel3", 26, 42, 8, 7, "12");
    MeterdBLabel4 = PlaceLabel(*this, "MeterdBLabel4", 26, 54, 8, 7, "18");
    for (tPXLabel32* l : {MeterdBLabel1, MeterdBLabel2, MeterdBLabel3, MeterdBLabel4}) l->Font().SetSize(5);
    InLabel = PlaceLabel(*this, "InLabel", 7, 61, 10, 8, "In");
    GRLabel = PlaceLabel(*this, "GRLabel", 17, 61, 12, 8, "GR");
    for (tPXLabel32* l : {InLabel, GRLabel}) l->Font().SetSize(5);

    // The markers share parameter 14 and differ in the band given last. CompIndicator is the one
    // whose band changes with the multiband state.
    CompIndicator = PlaceMarker(*this, "CompIndicator", SectionHeader(14, mtDynamics, 0), true);
    Comp1Indicator = PlaceMarker(*this, "Comp1Indicator", SectionHeader(14, mtDynamics, 1), false);
    Comp2Indicator = PlaceMarker(*this, "Comp2Indicator", SectionHeader(14, mtDynamics, 0), false);
    DesserIndicator = PlaceMarker(*this, "DesserIndicator", SectionHeader(14, mtDynamics, 2), false);
    GateIndicator = PlaceMarker(*this, "GateIndicator", SectionHeader(14, mtDynamics, 3), true);
    CompSCIndicator = PlaceMarker(*this, "CompSCIndicator", SectionHeader(14, mtDynamics, 3), false);
    GateIndicator->SetSelectionColour(0x0F91FF);

    DynamicsMultiTallyButton = PlaceTally(*this, "DynamicsMultiTallyButton", 0, SectionHeader(58, mtDynamics),
                                          [this](TObject* S) { DynamicsMultiTallyButtonValueChange(S); });
    DynamicsSafeTallyButton = PlaceTally(*this, "DynamicsSafeTallyButton", 1, SectionHeader(245, mtFader),
                                         [this](TObject* S) { DynamicsSafeTallyButtonValueChange(S); });

    // The scale may be null, so its later uses are guarded too. Its touch area is emptied so that
    // touches on it reach the knobs.
    MeterScale = CreateMeterScale(DynamicsInMeter, false);
    if (MeterScale) MeterScale->TouchRect = {};
    SetCompSCIndicator();
    // The knobs' touch areas are stretched over the meters to their left, so the user need not hit
    // the knob itself. SetMeterRects later extends them to the full width.
    CompThreshold->TouchRect.Left = 0;
    CompThreshold->TouchRect.Top = 0;
    CompGain->TouchRect.Left = 0;
    DesserThreshold->TouchRect = ClientRect();
    // The two stereo bars share a border.
    LeftDynamicsInMeter->MeterRect.Right += 1;
    RightDynamicsInMeter->MeterRect.Left -= 1;
    LabelColour = CompLabel->Font().Color();
}

void TCompressorFrame::Loaded() {
    // The state is read before the base call, which may change it. The markers are stripped again
    // on the first load, so settings applied between construction and loading do not bring back
    // their tracks.
    const bool first = !IsLoaded();
    TTouchFrame::Loaded();
    if (first) SetCompSCIndicator();
}

// The copy belongs to this frame and takes over the template's curve, direction and first colour.
// The header is set after the clone, so the one passed in stands even where the template's
// differs.
tVMeter32* TCompressorFrame::CopyMeter(const tVMeter32& Template, uint32_t Header, bool Reduction) {
    auto* m = Make<tVMeter32>(this);
    CloneIndicator32(Template, *m);
    m->MessageHeader = Header;
    m->SetCurveMin(Template.CurveMin());
    m->SetCurveMax(Template.CurveMax());
    m->SetInverted(Template.Inverted());
    m->SetColour(0, Template.GetColour(0));
    m->SetGradPositions({});
    if (Reduction) m->SetColourPositions(tNumberString(1, char(GainReductionColourChange)));
    else m->HelpContext = Template.HelpContext;
    m->SetBounds(Template.Left(), Template.Top(), Template.Width(), Template.Height());
    return m;
}

void TCompressorFrame::SetStereoMode(uint8_t aStereoMode) {
    // The mode is stored before anything else because SetMeterRects reads it, also on the early
    // return.
    StereoMode = aStereoMode;
    // Whatever handler the single meter has now is kept and later given to the legs in use. It
    // must therefore be assigned to DynamicsInMeter before this call to reach them.
    if (DynamicsInMeter) DynamicsInMeterValueChangeHandler = DynamicsInMeter->OnValueChange;
    // Modes 1 to 4 and 6 have a layout. For any other value the meters keep their visibility and
    // places, and just the touch areas are renewed.
    if (aStereoMode < 1 || aStereoMode > 6 || aStereoMode == 5) {
        SetMeterRects();
        return;
    }
    // A strip widened by the screen scale keeps the meters centred on the designed 85 pixels.
    const int32_t e = Width() > 86 ? (Width() - SectionFrameWidth) / 2 + 2 : 0;
    const bool six = aStereoMode == 6;
    // An owner may free the meters of a width it never shows (the output strips do): without
    // its template a copy is not made, and a leg without its meter is left out.
    auto copyIn = [this](uint32_t Header) {
        return SurroundCDynamicsInMeter ? CopyMeter(*SurroundCDynamicsInMeter, Header, false) : nullptr;
    };
    auto copyReduction = [this] {
        return SurroundCGRMeter ? CopyMeter(*SurroundCGRMeter, SurroundCGRMeter->MessageHeader, true) : nullptr;
    };
    // The designed right meters become the (left) surround leg; the new right meters are copies
    // of the centre templates.
    if (aStereoMode >= 4 && !SurroundSLDynamicsInMeter && SurroundRDynamicsInMeter) {
        // The pointer is handed over before the right leg is replaced, or the designed meter would
        // be lost. The test for an empty surround leg makes this happen once, so repeated calls do
        // not shift the legs again.
        SurroundSLDynamicsInMeter = SurroundRDynamicsInMeter;
        SurroundSLDynamicsInMeter->MessageHeader = SectionHeader(InMeterSL, mtDynamics);
        SurroundRDynamicsInMeter = copyIn(SectionHeader(InMeterR, mtDynamics));
    }
    if (aStereoMode >= 4 && !SurroundSLGRMeter && SurroundRGRMeter) {
        // No header changes here, unlike for the input meters, because the reduction legs share
        // one parameter.
        SurroundSLGRMeter = SurroundRGRMeter;
        SurroundRGRMeter = copyReduction();
    }
    if (six && !SurroundSRDynamicsInMeter) {
        // These two legs exist once mode 6 has been used and are then kept. A later call finds the
        // first of them and makes no second pair.
        SurroundSRDynamicsInMeter = copyIn(SectionHeader(InMeterSR, mtDynamics));
        SurroundLFEDynamicsInMeter = copyIn(SectionHeader(InMeterLFE, mtDynamics));
    }
    if (six && !SurroundSRGRMeter) {
        SurroundSRGRMeter = copyReduction();
        SurroundLFEGRMeter = copyReduction();
    }
    // The input and reduction meters of the mode's legs, left to right.
    std::vector<tVMeter32*> in, reduction;
    switch (aStereoMode) {
    case 1: in = {DynamicsInMeter}; break;
    case 2: in = {LeftDynamicsInMeter, RightDynamicsInMeter}; break;
    case 3:
        in = {SurroundLDynamicsInMeter, SurroundCDynamicsInMeter, SurroundRDynamicsInMeter};
        reduction = {SurroundLGRMeter, SurroundCGRMeter, SurroundRGRMeter};
        break;
    // From four legs on the centre comes third, after left and right, whereas mode 3 puts it in
    // the middle.
    case 4:
        in = {SurroundLDynamicsInMeter, SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundSLDynamicsInMeter};
        reduction = {SurroundLGRMeter, SurroundRGRMeter, SurroundCGRMeter, SurroundSLGRMeter};
        break;
    // After the early return above, 6 is the one value that can get here.
    default:
        in = {SurroundLDynamicsInMeter, SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundLFEDynamicsInMeter,
              SurroundSLDynamicsInMeter, SurroundSRDynamicsInMeter};
        reduction = {SurroundLGRMeter, SurroundRGRMeter, SurroundCGRMeter, SurroundLFEGRMeter, SurroundSLGRMeter,
                     SurroundSRGRMeter};
        break;
    }
    // Meters of other modes stay made but hidden, so one mode's meters never show under another's.
    const bool surround = aStereoMode > 2;
    // The whole stock of meters is walked, and a meter is visible exactly if it is in one of the
    // two lists. This also undoes the choice of an earlier mode.
    for (tVMeter32* m : {DynamicsInMeter, LeftDynamicsInMeter, RightDynamicsInMeter, SurroundLDynamicsInMeter,
                         SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundSLDynamicsInMeter,
                         SurroundSRDynamicsInMeter, SurroundLFEDynamicsInMeter, SurroundLGRMeter, SurroundRGRMeter,
                         SurroundCGRMeter, SurroundSLGRMeter, SurroundSRGRMeter, SurroundLFEGRMeter})
        if (m) m->SetVisible(std::find(in.begin(), in.end(), m) != in.end() ||
                             std::find(reduction.begin(), reduction.end(), m) != reduction.end());
    if (DynamicsGR1Meter) DynamicsGR1Meter->SetVisible(!surround);
    for (tVMeter32* m : in)
        if (m) m->OnValueChange = DynamicsInMeterValueChangeHandler;
    if (surround) {
        // Each leg one pixel right of the one before; the first two two pixels apart. A leg
        // left out keeps its place.
        auto lay = [](const std::vector<tVMeter32*>& Legs, int32_t Left) {
            for (size_t i = 0; i < Legs.size(); ++i) {
                // The place is advanced outside this test, which is what keeps the gap for a
                // missing leg.
                if (tVMeter32* m = Legs[i]) m->SetBounds(Left, m->Top(), m->Width(), m->Height());
                Left += i == 0 ? 2 : 1;
            }
        };
        // Unshifted, three legs start at 9, 11 and 12, and six at 7, 9, 10, 11, 12 and 13. The
        // earlier start lets the sixth leg end before the threshold markers at 15.
        lay(in, e + (six ? 7 : 9));
        lay(reduction, e + 19);
    }
    // Six legs leave no room for the scale.
    for (tPXLabel32* l : {MeterdBLabel1, MeterdBLabel2, MeterdBLabel3, MeterdBLabel4}) l->SetVisible(!six);
    if (MeterScale) MeterScale->SetVisible(!six);
    // This has to follow the layout, because the bars of the middle and last legs are worked out
    // from the meters' new positions.
    SetMeterRects();
}

// Trims the bars for the stored mode and renews the touch areas. Missing meters are skipped, but
// both compressor knobs must exist. It has to run again after a change of width or of meter
// positions.
void TCompressorFrame::SetMeterRects() {
    switch (StereoMode) {
    case 2:
        if (LeftDynamicsInMeter) LeftDynamicsInMeter->MeterRect.Right = LeftDynamicsInMeter->MeterRect.Left + 2;
        if (RightDynamicsInMeter) RightDynamicsInMeter->MeterRect.Left = RightDynamicsInMeter->MeterRect.Right - 2;
        break;
    case 3:
        FirstLegBar(SurroundLDynamicsInMeter);
        MiddleLegBar(SurroundCDynamicsInMeter);
        LastLegBar(SurroundRDynamicsInMeter);
        FirstLegBar(SurroundLGRMeter);
        MiddleLegBar(SurroundCGRMeter);
        LastLegBar(SurroundRGRMeter);
        break;
    case 4:
    case 6: {
        const bool six = StereoMode == 6;
        FirstLegBar(SurroundLDynamicsInMeter);
        FirstLegBar(SurroundLGRMeter);
        for (tVMeter32* m : {SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundRGRMeter, SurroundCGRMeter})
            MiddleLegBar(m);
        if (six)
            for (tVMeter32* m : {SurroundLFEDynamicsInMeter, SurroundSLDynamicsInMeter, SurroundLFEGRMeter, SurroundSLGRMeter})
                MiddleLegBar(m);
        // The last leg is the single surround meter with four legs and the right surround with
        // six. In mode 6 the left surround has been trimmed as a middle leg above.
        LastLegBar(six ? SurroundSRDynamicsInMeter : SurroundSLDynamicsInMeter);
        LastLegBar(six ? SurroundSRGRMeter : SurroundSLGRMeter);
        break;
    }
    default: break;
    }
    // A touch anywhere across the section works a knob: from the top down to the threshold's lower
    // limit it is the threshold, from the gain knob's top to the bottom it is the gain.
    CompThreshold->TouchRect = {0, 0, Width(), CompThreshold->TouchRect.Bottom};
    CompGain->TouchRect = {0, CompGain->Top(), Width(), Height()};
}

void TCompressorFrame::SetMeterStandard(int32_t aStandard) {
    // The value is held to a byte before the cast, so 300 becomes 255 and not 44, and a negative
    // one becomes 0.
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(std::clamp(aStandard, 0, 255)));
    // Only input meters follow the standard; the reduction meters keep their fixed colour change.
    for (tVMeter32* m : {DynamicsInMeter, LeftDynamicsInMeter, RightDynamicsInMeter, SurroundLDynamicsInMeter,
                         SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundSLDynamicsInMeter,
                         SurroundSRDynamicsInMeter, SurroundLFEDynamicsInMeter})
        if (m) SetMeterColourPositions(m, aStandard);
}

void TCompressorFrame::ClearMeters() {
    for (tVMeter32* m : {DynamicsInMeter, LeftDynamicsInMeter, RightDynamicsInMeter, SurroundLDynamicsInMeter,
                         SurroundRDynamicsInMeter, SurroundCDynamicsInMeter, SurroundSLDynamicsInMeter,
                         SurroundSRDynamicsInMeter, SurroundLFEDynamicsInMeter})
        if (m) {
            m->SetValue(0);
            m->SetPeakValue(0);
        }
    // The reduction meters are inverted, so their empty state is 255. Writing 0 here would show
    // full reduction.
    for (tVMeter32* m : {DynamicsGR1Meter, SurroundLGRMeter, SurroundRGRMeter, SurroundCGRMeter, SurroundSLGRMeter,
                         SurroundSRGRMeter, SurroundLFEGRMeter})
        if (m) m->SetValue(255);
}

// The knob's visibility is the stored state, so the answer follows the last value handled by
// DynamicsMultiTallyButtonValueChange and is false before that.
bool TCompressorFrame::IsDesser() const { return DesserThreshold && DesserThreshold->Visible(); }

void TCompressorFrame::DynamicsSafeTallyButtonValueChange(TObject* Sender) {
    CompLabel->Font().SetColor(SafeIsOn(Sender) ? SafeLabelColour : LabelColour);
    CompLabel->Invalidate();
}

void TCompressorFrame::DynamicsMultiTallyButtonValueChange(TObject* /*Sender*/) {
    // Value 0 is the plain compressor, 1 multiband and 2 the desser. The desser's knob is switched
    // first, because the loop below reads its visibility to hide the compressor's controls.
    const int32_t m = DynamicsMultiTallyButton->Value();
    MultibandLabel->SetVisible(m == 1);
    DesserThreshold->SetVisible(m == 2);
    for (tIndicator32* c : {static_cast<tIndicator32*>(CompThreshold), static_cast<tIndicator32*>(CompGain),
                            static_cast<tIndicator32*>(CompGainReadout)})
        c->SetVisible(!DesserThreshold->Visible());
    CompLabel->SetCaption(m == 2 ? "desser" : "comp");
    const uint32_t h = CompIndicator->MessageHeader;
    // The parameter is taken from the present header and just the band is exchanged: band 0 for
    // the plain compressor, band 2 for the other states. Repeating the call with the same state
    // gives the same header.
    Rebind(*this, *CompIndicator, SectionHeader(HeaderParameter(h), mtDynamics, m == 0 ? 0 : 2));
    // The reduction meters take their controllers again.
    if (DynamicsGR1Meter) {
        Rebind(*this, *DynamicsGR1Meter, DynamicsGR1Meter->MessageHeader);
        return;
    }
    for (tVMeter32* g : {SurroundLGRMeter, SurroundRGRMeter, SurroundCGRMeter, SurroundSLGRMeter, SurroundSRGRMeter,
                         SurroundLFEGRMeter})
        if (g) Rebind(*this, *g, g->MessageHeader);
}

void TCompressorFrame::SetCompSCIndicator() {
    for (tVSlider32* s : {CompIndicator, Comp1Indicator, Comp2Indicator, DesserIndicator, GateIndicator, CompSCIndicator})
        KnobOnly(s);
}

// ---- TEQFrame ----

TEQFrame::TEQFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("EQFrame");
    SetBounds(0, 0, SectionFrameWidth, 76);
    HelpContext = mtEQ;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 76);
    EQLabel = PlaceTitle(*this, "EQLabel", 66, 0, 16, 12, "eq");
    EQOnButton = PlaceKey(*this, "EQOnButton", 5, 3, 13, 13, SectionHeader(2, mtEQ), "", 0x00D0FF);
    EQGraphIndicator = PlaceControl<tIndicator32>(*this, "EQGraphIndicator", 2, 18, 81, 57);
    EQGraphIndicator->SetColor(0x201810);
    EQGraphIndicator->SetBorderSize(1);
    DynamicLabel = PlaceLabel(*this, "DynamicLabel", 37, 0, 18, 13, "dyn", 0, false);
    DynamicIndicator = PlaceControl<tIndicator32>(*this, "DynamicIndicator", 57, 1, 7, 12, 0, false);
    DynamicIndicator->SetColor(clNone);
    DynamicIndicator->SetNumGlyphs(1);
    DynamicIndicator->SetGlyphs(LampGlyphs(7, 12, {0x00C0FF}));
    // The markers are 7 wide and 7 apart, so they form an unbroken row, with the first band at the
    // right end.
    static constexpr int32_t MarkerLeft[4] = {56, 49, 42, 35};
    static constexpr const char* MarkerNames[4] = {"DynEQIndicator1", "DynEQIndicator2", "DynEQIndicator3",
                                                   "DynEQIndicator4"};
    static constexpr const char* DynamicNames[4] = {"DynamicTallyButton1", "DynamicTallyButton2",
                                                    "DynamicTallyButton3", "DynamicTallyButton4"};
    static constexpr const char* BandOnNames[4] = {"BandOnTallyButton1", "BandOnTallyButton2", "BandOnTallyButton3",
                                                   "BandOnTallyButton4"};
    for (size_t b = 0; b < 4; ++b) {
        tIndicator32* i = PlaceControl<tIndicator32>(*this, MarkerNames[b], MarkerLeft[b], 14, 7, 3);
        // Glyph 0 none, 1 dynamic band switched off, 2 dynamic band on.
        i->SetColor(clNone);
        i->SetNumGlyphs(3);
        i->SetGlyphs(LampGlyphs(7, 3, {0x303030, 0x909090, 0x00C0FF}));
        DynEQIndicators[b] = i;
        const auto band = static_cast<uint8_t>(b);
        // The tallies take numbered places: 0 to 3 for the dynamic state, 4 to 7 for band on and 8
        // for safe. The band goes into the header, where BandOnTallyButtonValueChange reads it
        // back.
        DynamicTallyButtons[b] = PlaceTally(*this, DynamicNames[b], int32_t(b), SectionHeader(125, mtEQ, band),
                                            [this](TObject* S) { DynamicTallyButtonValueChange(S); });
        BandOnTallyButtons[b] = PlaceTally(*this, BandOnNames[b], int32_t(4 + b), SectionHeader(3, mtEQ, band),
                                           [this](TObject* S) { BandOnTallyButtonValueChange(S); });
    }
    EQSafeTallyButton = PlaceTally(*this, "EQSafeTallyButton", 8, SectionHeader(244, mtFader),
                                   [this](TObject* S) { EQSafeTallyButtonValueChange(S); });
    LabelColour = EQLabel->Font().Color();
}

void TEQFrame::SetDynEQIndicator(tIndicator32& anIndicator, const tIndicator32& DynamicsButton,
                                 const tIndicator32& OnButton) {
    // The label's visibility stands for "at least one band is dynamic". While it is hidden the
    // marker is hidden too, and its value is left as it was.
    if (!DynamicLabel->Visible()) {
        anIndicator.SetVisible(false);
        return;
    }
    anIndicator.SetVisible(true);
    // A band that is not dynamic gets glyph 0 whatever its on state. A dynamic one gets 1 when off
    // and 2 when on, which relies on the on button being 0 or 1.
    anIndicator.SetValue(DynamicsButton.Value() == 0 ? 0 : OnButton.Value() + 1);
}

void TEQFrame::DynamicTallyButtonValueChange(TObject* /*Sender*/) {
    int32_t sum = 0;
    for (const tPXButton32* b : DynamicTallyButtons) sum += b->Value();
    // The label must be updated before the loop, since SetDynEQIndicator reads its visibility. All
    // four markers are renewed, because the first dynamic band makes the whole row appear and the
    // last one to go hides it.
    DynamicLabel->SetVisible(sum > 0);
    DynamicIndicator->SetVisible(DynamicLabel->Visible());
    for (size_t b = 0; b < 4; ++b) SetDynEQIndicator(*DynEQIndicators[b], *DynamicTallyButtons[b], *BandOnTallyButtons[b]);
}

void TEQFrame::BandOnTallyButtonValueChange(TObject* Sender) {
    const auto* button = dynamic_cast<const tIndicator32*>(Sender);
    if (!button) return;
    // The sending button is identified by the band in its header, so one handler serves the four
    // buttons. A band above 3 has no marker and is ignored, which keeps the array index in range.
    const uint8_t band = HeaderBand(button->MessageHeader);
    if (band > 3) return;
    SetDynEQIndicator(*DynEQIndicators[band], *DynamicTallyButtons[band], *button);
}

void TEQFrame::EQSafeTallyButtonValueChange(TObject* Sender) {
    // Back to the design colour: the title stays readable on the dark background.
    EQLabel->Font().SetColor(SafeIsOn(Sender) ? SafeLabelColour : LabelColour);
    EQLabel->Invalidate();
}

} // namespace zx
