/*
 * Takes over the controls the standard compressor section has built, addresses them to the Tamblor
 * dynamics modules and lays two more pairs of knobs and readouts over its threshold and gain.
 * After construction the mode tally drives the frame: each change of its value picks which pair is
 * visible and sets the caption, the bevel colour and the readout handlers. No control is created
 * or freed on a model change, so a control for a further model has to be built in the constructor
 * and added to the handler's lists.
 */
#include "channel_forms/forms/VantleCompressorFram.h"

#include <initializer_list>
#include <memory>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"
#include "platform/Bitmap32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The compressor models.
constexpr int32_t ModelClassic = 0, ModelVintageVCA = 3, ModelFETLimiter = 4, ModelOptical = 5, ModelLevelling = 8;

// Header of a parameter in the first dynamics module; the gate mark is the one control here bound
// to the second.
uint32_t Dyn1(uint8_t Parameter) { return SectionHeader(Parameter, mtTamblorDyn1); }

// The Tamblor threshold marks: a 3 x 3 knob in the mark's colour.
constexpr TColor VantleCompMarkColour = 0x00D9D9, VantleGateMarkColour = 0x0F91FF;
TGlyphStrip VantleMarkGlyph(TColor Colour) {
    auto g = std::make_shared<TBitmap32>(3, 3);
    g->Clear(Color32(Colour));
    return g;
}

// Takes the pointer by reference so that the field itself becomes null instead of dangling. A
// field that is already null is left alone.
template <class T> void FreeField(T*& Field) {
    if (!Field) return;
    Field->Free();
    Field = nullptr;
}

} // namespace

TVantleCompressorFrame::TVantleCompressorFrame(TComponent* AOwner) : TCompressorFrame(AOwner) {
    SetName("VantleCompressorFrame");
    HelpContext = mtTamblorDyn1;
    // Headers repeat on purpose: the threshold knob, its readout and its mark all carry parameter
    // 14 and so stand for one value. The surround left and right meters reuse the parameters of
    // the stereo pair, 48 and 52, and the centre has 50.
    const struct {
        tIndicator32* Control;
        uint32_t Header;
    } bindings[] = {
        {CompOnButton, Dyn1(2)},          {CompThreshold, Dyn1(14)},        {CompThreshReadout, Dyn1(14)},
        {CompGain, Dyn1(9)},              {CompGainReadout, Dyn1(9)},       {DynamicsGR1Meter, Dyn1(12)},
        {CompIndicator, Dyn1(14)},        {GateIndicator, SectionHeader(14, mtTamblorDyn2)},
        {DynamicsInMeter, Dyn1(48)},      {LeftDynamicsInMeter, Dyn1(48)},  {RightDynamicsInMeter, Dyn1(52)},
        {DynamicsSafeTallyButton, Dyn1(245)}, {Comp1Indicator, Dyn1(65)},   {SurroundLDynamicsInMeter, Dyn1(48)},
        {SurroundRDynamicsInMeter, Dyn1(52)}, {SurroundCDynamicsInMeter, Dyn1(50)}, {SurroundLGRMeter, Dyn1(12)},
        {SurroundRGRMeter, Dyn1(12)},     {SurroundCGRMeter, Dyn1(12)},
    };
    // Null entries are skipped here, but the threshold and gain knobs and their readouts must
    // exist, as the code below uses them unchecked.
    for (const auto& b : bindings)
        if (b.Control) b.Control->MessageHeader = b.Header;
    CompGain->SetCurveMax(18);

    // The lambda holds the bare frame pointer, so the tally must not report changes after the
    // frame is gone.
    DynamicsModeTallyButton = PlaceTally(*this, "DynamicsModeTallyButton", 2, Dyn1(11),
                                         [this](TObject* S) { DynamicsModeTallyButtonValueChange(S); });
    DynamicsModeTallyButton->SetEnabled(false);
    DynamicsModeBevel = PlaceControl<tPXBevel32>(*this, "DynamicsModeBevel", 31, 0, 25, 6);
    DynamicsModeBevel->SetColor(clBlack);
    // The positions are read once and reused, which puts the limiter and levelling controls
    // exactly on top of the standard ones. The overlap only works because the value change handler
    // shows at most one pair at a time.
    const TRect t = CompThreshold->BoundsRect(), g = CompGain->BoundsRect();
    const TRect tr = CompThreshReadout->BoundsRect(), gr = CompGainReadout->BoundsRect();
    // Takes the threshold's touch area by default; a knob on the gain side has to replace it after
    // the call. Only the width of the rectangle is used, as the knob's size.
    auto knob = [this](const char* Name, const TRect& At, uint8_t Parameter, float Min, float Max) {
        tRotary32* r = PlaceRotary(*this, Name, At.Left, At.Top, At.Right - At.Left, Dyn1(Parameter), Min, Max, false);
        r->TouchRect = CompThreshold->TouchRect;
        return r;
    };
    // Shares its parameter with the knob of the same name, so both must be given the same number.
    auto readout = [this](const char* Name, const TRect& At, uint8_t Parameter, const char* Text) {
        tPXLabel32* l = PlaceLabel(*this, Name, At.Left, At.Top, At.Right - At.Left, At.Bottom - At.Top, Text,
                                   Dyn1(Parameter), false);
        l->SetAlignment(taRightJustify);
        return l;
    };
    LimiterInputGain = knob("LimiterInputGain", t, 65, -60, 0);
    LimiterInputGainReadout = readout("LimiterInputGainReadout", tr, 65, "");
    LimiterOutputGain = knob("LimiterOutputGain", g, 77, -24, 18);
    // Replaces the threshold area that knob() assigned; otherwise this knob and LimiterInputGain
    // would both claim the same touches.
    LimiterOutputGain->TouchRect = CompGain->TouchRect;
    LimiterOutputGain->SetCurveType(cv_Custom);
    LimiterOutputGain->SetResponseCurve(*ResponseSeedOf(rsGain24to18));
    LimiterOutputGainReadout = readout("LimiterOutputGainReadout", gr, 77, "");
    PeakReduction = knob("PeakReduction", t, 82, 0, 100);
    PeakReduction->SetCurveType(cv_Int);
    PeakReductionReadout = readout("PeakReductionReadout", tr, 82, "20");
    LA2AGain = knob("LA2AGain", g, 81, 0, 100);
    LA2AGain->TouchRect = CompGain->TouchRect;
    LA2AGain->SetCurveType(cv_Int);
    LA2AGainReadout = readout("LA2AGainReadout", gr, 81, "25");
    // The two integer knobs with the range 0 to 100 are left out and keep the track PlaceRotary
    // gave them.
    for (tRotary32* r : {CompThreshold, LimiterInputGain, CompGain, LimiterOutputGain}) r->SetCurvedTrack(true);
    if (MeterScale) MeterScale->Font().SetColor(clSilver);
    // Without the picture the background of the standard section stays.
    if (const tBackgroundImage* image = BackgroundsForm().Template("VantleCompressor"))
        BackgroundBevel->SetGlyphs(std::make_shared<TBitmap32>(image->Bitmap));
    // The threshold marks take the Tamblor marks' glyphs from their carriers, which then go.
    auto* compCarrier = PlaceControl<tVSlider32>(*this, "VantleCompIndicator", 0, 0, 3, 3, 0, false);
    compCarrier->SetGlyphs(VantleMarkGlyph(VantleCompMarkColour));
    auto* gateCarrier = PlaceControl<tVSlider32>(*this, "VantleGateIndicator", 0, 0, 3, 3, 0, false);
    gateCarrier->SetGlyphs(VantleMarkGlyph(VantleGateMarkColour));
    // The glyphs have to be read before the carriers are freed below.
    CompIndicator->SetGlyphs(compCarrier->Glyphs());
    GateIndicator->SetGlyphs(gateCarrier->Glyphs());
    compCarrier->Free();
    gateCarrier->Free();
    // What only the standard compressor has.
    FreeField(Comp2Indicator);
    // These inherited fields are null from here on, so code that reaches them through the base
    // class has to test them first.
    FreeField(CompSCIndicator);
    FreeField(DesserIndicator);
    FreeField(DesserThreshold);
    FreeField(DynamicsMultiTallyButton);
    FreeField(MultibandLabel);
}

// Numbers without a model constant, such as 1 or 2, give black.
TColor TVantleCompressorFrame::ModelColour(int32_t Model) {
    switch (Model) {
        case ModelClassic: return 0xA76767;
        case ModelVintageVCA: return 0x3C00AA;
        case ModelFETLimiter: return 0x8C8A00;
        case ModelOptical: return 0x7F4880;
        case ModelLevelling: return 0xEFEFEF;
        default: return clBlack;
    }
}

// Ignores Sender and reads the tally itself, so it can also be called directly to bring the
// controls in line with the current value.
void TVantleCompressorFrame::DynamicsModeTallyButtonValueChange(TObject* /*Sender*/) {
    const int32_t v = DynamicsModeTallyButton->Value();
    // Values 0, 3 and 5 show the standard pair, 4 the limiter pair and 8 the levelling pair. Any
    // other value, such as 1, shows none of the three.
    const bool standard = v == ModelClassic || v == ModelVintageVCA || v == ModelOptical;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CompThreshold, CompGain, CompIndicator,
                                                                CompThreshReadout, CompGainReadout})
        c->SetVisible(standard);
    // These follow a wider rule than the standard pair: they stay visible for the limiter and for
    // unlisted values, and only the levelling model hides them.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CompThreshdBLabel, CompGainReadoutLabel, GateIndicator})
        c->SetVisible(v != ModelLevelling);
    const bool limiter = v == ModelFETLimiter;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{LimiterInputGain, LimiterOutputGain,
                                                                LimiterInputGainReadout, LimiterOutputGainReadout})
        c->SetVisible(limiter);
    const bool levelling = v == ModelLevelling;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{PeakReduction, LA2AGain, PeakReductionReadout,
                                                                LA2AGainReadout})
        c->SetVisible(levelling);
    // The shown pair's readouts are formatted as the threshold and gain readouts are.
    tPXLabel32* thresholdShown = limiter ? LimiterInputGainReadout : levelling ? PeakReductionReadout : nullptr;
    tPXLabel32* gainShown = limiter ? LimiterOutputGainReadout : levelling ? LA2AGainReadout : nullptr;
    // Copied at each model change rather than in the constructor, so a handler given to the
    // standard readouts after construction is picked up at the next change. For the standard
    // models both pointers are null and nothing is copied.
    if (thresholdShown) thresholdShown->OnValueChange = CompThreshReadout->OnValueChange;
    if (gainShown) gainShown->OnValueChange = CompGainReadout->OnValueChange;
    CompThreshLabel->SetCaption(limiter ? "in gain" : levelling ? "peak r" : "thresh");
    DynamicsModeBevel->SetColor(ModelColour(v));
    DynamicsModeBevel->Invalidate();
}

} // namespace zx
