/*
 * Builds and runs the narrow form that shows one channel's filters and four EQ bands on screen,
 * and ties the same controls to the hardware surface. The constructor gives the bound controls a
 * packed header naming parameter, module and band; SetChannel then decides what is visible and
 * makes the graph. A user's move goes out through OnChange to ControllerChange, and controller
 * values come back through OnValueChange handlers that recolour labels, meters, keys and gain
 * rings. The four rows stand for bands 0-3 or, with the pre-insert key down, bands 4-7. Satellite
 * windows live in member slots that are emptied on close, so a null slot means that no window is
 * open.
 */
#include "expanded_forms/forms/EQExpanded.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/DynamicEQ.h"
#include "expanded_forms/forms/EQGraphForms.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "platform/Graphics.h"
#include "platform/widgets/Controls.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/EQGraphs.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr TColor ExpBackgroundColour = 0x282828;
constexpr uint8_t ExpParChannelName = 255;
// Parameter numbers have a meaning only within a module: 3 and 5 are used again below for the EQ
// with other roles, so a parameter must always travel with its module type.
constexpr uint8_t ExpParFilterIn = 3, ExpParFilterFreq = 5;
constexpr uint8_t ExpParEQIn = 2, ExpParCurve = 4, ExpParFreq = 5, ExpParQ = 6, ExpParGain = 7, ExpParOrder = 129,
                  ExpParSafe = 244, ExpParBandOn = 3, ExpParGRMeter = 12, ExpParClassic = 122, ExpParPreIns = 123,
                  ExpParSymmQ = 124, ExpParDynamicOn = 125, ExpParFlat = 128;
// Bands' rows: the first at ExpBandTop, one every ExpBandPitch.
constexpr int32_t ExpBandTop = 200, ExpBandPitch = 94;
// The console models whose shift key turns the curve keys into symmetrical-Q keys.
bool ExpShiftModel(uint8_t Type) { return Type == 14 || (Type >= 19 && Type <= 21) || (Type >= 23 && Type <= 27); }
constexpr uint8_t ExpKindMaster = 12;
constexpr TColor ExpGrey = 0x808080, ExpRed = clRed;
constexpr TColor OrderFaceColour = 0xC8C8C8;
// The surface section used by workstations 0 and 3 while they are assigned to the centre; see
// RingSurface.
constexpr int32_t ExpGainRingSurface = 3;
const std::array<const char*, 7> ExpScaleCaptions{"18", "12", "6", "0", "6", "12", "18"};

// Packs the band into bits 16-23, the module into bits 8-15 and the parameter into bits 0-7. For
// band 2 and parameter 7 the result is 0x020007 plus the module shifted left by 8.
// GetAssociatedButton and CurveReadoutValueChange take it apart by the same shifts, so the layout
// has to change in all of them together.
constexpr uint32_t ExpHeader(uint8_t Parameter, uint8_t Module, uint8_t Band) {
    return uint32_t{Band} << 16 | uint32_t{Module} << 8 | Parameter;
}

// A Binding of 0 leaves the label as plain text without a controller. The empty TouchRect replaces
// whatever area the control would have had.
tPXLabel32* ExpText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height, uint32_t Binding = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Binding;
    l->TouchRect = {};
    return l;
}

tRotary32* ExpKnob(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Binding, float Min,
                float Max, tCurveType Curve) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", Left, Top, 28, 28);
    r->MessageHeader = Binding;
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->SetNumGlyphs(2);
    // This is the default route to the controller. A caller that needs more, as the gain knobs do,
    // assigns OnChange again and must then call ControllerChange itself.
    r->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return r;
}

// Makes a two-state key, 0 or 1, until the caller raises the maximum. With a Binding of 0 no
// OnChange is set, so the caller has to supply the key's action.
tPXButton32* ExpKey(TChannelForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height, uint32_t Binding) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, true);
    b->MessageHeader = Binding;
    b->SetCurveMax(1);
    b->SetColor(0x404040);
    b->SetActiveColour(0x00C000);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    if (Binding != 0) b->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return b;
}

} // namespace

TEQExpandedForm::TEQExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("EQExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // These belong to the base form and would show through this form's own layout. The list may
    // hold nulls, hence the test.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetClientWidth(DesignedWidth);
    SetClientHeight(DesignedHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedWidth, DesignedHeight);
    BackgroundImage->SetColor(ExpBackgroundColour);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    Label1 = ExpText(this, "Label1", "expanded", 8, 6, 60, 16);
    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->BringToFront();
    EQChannelLabel = ExpText(this, "EQChannelLabel", "", 6, 28, 155, 18);
    EQChannelLabel->SetAlignment(taCenter);
    EQChannelLabel->Font().SetSize(9);
    ChannelLabel = EQChannelLabel;

    // The filters: high-pass (band 0) and low-pass (band 1).
    struct tFilterRow {
        const char* Name;
        const char* Unit;
        float Min, Max;
    };
    static constexpr std::array<tFilterRow, 2> Filters{{{"Hi", "kHz", 25, 25000}, {"Lo", "Hz", 16, 16000}}};
    EQGraphIndicator1 = MakeControl<tIndicator32>(this, "EQGraphIndicator1", "", 14, 48, 138, 57);
    EQGraphIndicator1->SetColor(clBlack);
    EQGraphIndicator1->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        EQGraphIndicator1MouseDown(S, B, Sh, X, Y);
    };
    // The index is the band number in the header, so the order of the Filters table matters. The
    // rows fall at 108 and 140, the same heights as the pre-insert and post-insert keys, because
    // SetChannel shows one pair or the other.
    for (uint8_t band = 0; band < 2; ++band) {
        const tFilterRow& f = Filters[band];
        const int32_t top = 108 + 32 * band;
        const std::string n = f.Name;
        auto* indicator = MakeControl<tPXBevel32>(this, n + "FilterExpIndicator", "", 6, top + 6, 10, 10);
        indicator->SetColor(0x00A0A0);
        indicator->TouchRect = {};
        auto* button =
            ExpKey(this, n + "FilterRoundButton", "", 20, top, 22, 22, ExpHeader(ExpParFilterIn, mtInputFilters, band));
        auto* knob = ExpKnob(this, n + "FilterFreq1", 50, top - 2, ExpHeader(ExpParFilterFreq, mtInputFilters, band),
                             f.Min, f.Max, cv_Log10);
        auto* readout = ExpText(this, n + "FilterReadout", "", 82, top + 4, 40, 16,
                                ExpHeader(ExpParFilterFreq, mtInputFilters, band));
        auto* unit = ExpText(this, n + "FilterReadoutLabel", f.Unit, 124, top + 4, 24, 16);
        // The pointers are captured by value, since the loop's variables are gone by the time the
        // event fires. The unit label goes along so that the number and its unit are set together.
        readout->OnValueChange = [this, readout, unit](TObject*) { SetReadout(*readout, unit); };
        (band == 0 ? HiFilterExpIndicator : LoFilterExpIndicator) = indicator;
        (band == 0 ? HiFilterRoundButton : LoFilterRoundButton) = button;
        (band == 0 ? HiFilterFreq1 : LoFilterFreq1) = knob;
        (band == 0 ? HiFilterReadout : LoFilterReadout) = readout;
        (band == 0 ? HiFilterReadoutLabel : LoFilterReadoutLabel) = unit;
    }
    // Channels without filters choose the band set in their place.
    PreInsertEQButton =
        ExpKey(this, "PreInsertEQButton", "pre-insert bands", 20, 108, 127, 22, ExpHeader(ExpParPreIns, mtEQ, 0));
    // This key has no controller of its own: its value is kept as the opposite of
    // PreInsertEQButton's.
    PostInsertEQButton = ExpKey(this, "PostInsertEQButton", "post-insert bands", 20, 140, 127, 22, 0);
    for (tPXButton32* b : {PreInsertEQButton, PostInsertEQButton}) {
        b->SetVisible(false);
        // For the pre-insert key this replaces the direct ControllerChange set by ExpKey. The
        // shared handler makes the two keys act as a pair, and the value is sent later from
        // PreInsertEQButtonValueChange.
        b->OnChange = [this](TObject* S) { PrePostInsertEQButtonChange(S); };
    }
    PreInsertEQButton->OnValueChange = [this](TObject* S) { PreInsertEQButtonValueChange(S); };
    EQOnRoundButton = ExpKey(this, "EQOnRoundButton", "", 20, 172, 22, 22, ExpHeader(ExpParEQIn, mtEQ, 0));
    ExpText(this, "EQOnLabel", "eq on", 46, 176, 40, 14);

    for (uint8_t b = 0; b < 4; ++b) {
        // The rows start at 200, 294, 388 and 482. The last one ends at 576, just above the order
        // and flat keys at 582, so a larger pitch would run into them.
        const int32_t top = ExpBandTop + ExpBandPitch * b;
        const std::string n = std::to_string(b + 1);
        DynamicEQButton[b] = ExpKey(this, "DynamicEQ" + n + "Button", "eq", 6, top + 2, 22, 22, 0);
        // HelpContext carries the row index, which DynamicEQButtonChange reads back to know which
        // window to toggle.
        DynamicEQButton[b]->HelpContext = b;
        DynamicEQButton[b]->OnChange = [this](TObject* S) { DynamicEQButtonChange(S); };
        EQGain[b] = ExpKnob(this, "EQGain" + n, 36, top, ExpHeader(ExpParGain, mtEQ, b), -18, 18, cv_Lin);
        EQGain[b]->OnChange = [this](TObject* S) { EQGainChange(S); };
        // OnChange covers moves made on the knob and this covers values arriving from the
        // controller, so the hardware ring is refreshed on both routes.
        EQGain[b]->OnValueChange = [this](TObject* S) { SetGainRing(dynamic_cast<tRotary32*>(S)); };
        EQFreq[b] = ExpKnob(this, "EQFreq" + n, 78, top, ExpHeader(ExpParFreq, mtEQ, b), 20, 20000, cv_Log10);
        EQQ[b] = ExpKnob(this, "EQQ" + n, 120, top, ExpHeader(ExpParQ, mtEQ, b), 0.1f, 20, cv_RevLog10);
        GainReadout[b] =
            ExpText(this, "Gain" + n + "Readout", "", 30, top + 30, 40, 14, ExpHeader(ExpParGain, mtEQ, b));
        // The frequency reads as a number over its unit ("6.30" over "kHz"), so it is never a bare 6300.
        FreqReadout[b] =
            ExpText(this, "Freq" + n + "Readout", "", 72, top + 28, 40, 12, ExpHeader(ExpParFreq, mtEQ, b));
        FreqReadoutLabel[b] = ExpText(this, "Freq" + n + "ReadoutLabel", "kHz", 72, top + 39, 40, 10);
        FreqReadoutLabel[b]->Font().SetSize(6);
        QReadout[b] = ExpText(this, "Q" + n + "Readout", "", 114, top + 30, 40, 14, ExpHeader(ExpParQ, mtEQ, b));
        for (tPXLabel32* r : {GainReadout[b], FreqReadout[b], FreqReadoutLabel[b], QReadout[b]}) r->SetAlignment(taCenter);
        for (tPXLabel32* r : {GainReadout[b], QReadout[b]})
            r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        FreqReadout[b]->OnValueChange = [this, b](TObject*) { SetReadout(*FreqReadout[b], FreqReadoutLabel[b]); };
        EQCurveButton[b] =
            ExpKey(this, "EQCurve" + n + "Button", "", 6, top + 50, 22, 20, ExpHeader(ExpParCurve, mtEQ, b));
        // The key has five values, 0 to 4, matching the five captions of the readout made below.
        EQCurveButton[b]->SetCurveMax(4);
        // The caption says gain, but the label is bound to the band's on parameter, because its
        // colour reports whether the band is in.
        GainLabel[b] = ExpText(this, "Gain" + n + "Label", "gain", 4, top + 30, 26, 12, ExpHeader(ExpParBandOn, mtEQ, b));
        GainLabel[b]->OnValueChange = [this](TObject* S) { GainLabelValueChange(S); };
        CurveReadout[b] = ExpKey(this, "Curve" + n + "Readout", "lopass|bell|hipass|loshelf|hishelf", 32, top + 52, 56,
                                 16, ExpHeader(ExpParCurve, mtEQ, b));
        CurveReadout[b]->SetCurveMax(4);
        CurveReadout[b]->SetColor(clNone);
        CurveReadout[b]->SetDisabledColour(clYellow);
        // This is a display only, although it is built as a key to get one caption per value.
        // Changes are made with EQCurveButton, which is bound to the same parameter.
        CurveReadout[b]->OnChange = nullptr;
        CurveReadout[b]->TouchRect = {};
        CurveReadout[b]->OnValueChange = [this](TObject* S) { CurveReadoutValueChange(S); };
        RecipQReadout[b] = ExpText(this, "RecipQ" + n + "Readout", "prec", 94, top + 54, 22, 12, ExpHeader(ExpParSymmQ, mtEQ, b));
        SymmSlashLabel[b] = ExpText(this, "SymmSlash" + n + "Label", "/", 117, top + 54, 6, 12, ExpHeader(ExpParSymmQ, mtEQ, b));
        SymmQReadout[b] = ExpText(this, "SymmQ" + n + "Readout", "class", 124, top + 54, 30, 12, ExpHeader(ExpParSymmQ, mtEQ, b));
        // The three labels share one parameter, so a single handler on the first of them is enough
        // to colour both words.
        RecipQReadout[b]->OnValueChange = [this](TObject* S) { RecipQReadoutValueChange(S); };
        // The band's gain-reduction scale, meters and title, shown while its dynamics is on.
        for (size_t k = 0; k < 7; ++k) {
            tPXLabel32* l = ExpText(this, "Band" + n + "MeterLabel" + std::to_string(k + 1), ExpScaleCaptions[k],
                                    0, top + 70, 14, 10);
            l->Font().SetSize(6);
            l->SetVisible(false);
            BandMeterLabels[b][k] = l;
        }
        // The middle caption, the "0", doubles as the listener for the band's dynamics switch. Its
        // handler shows or hides the whole meter group.
        BandMeterLabels[b][3]->MessageHeader = ExpHeader(ExpParDynamicOn, mtEQ, b);
        BandMeterLabels[b][3]->OnValueChange = [this, b](TObject*) { BandMeterLabel4ValueChange(b); };
        // The first caption likewise listens to the gain-reduction value and passes it on to the
        // two meters, which have no binding themselves.
        BandMeterLabels[b][0]->MessageHeader = ExpHeader(ExpParGRMeter, mtEQ, b);
        BandMeterLabels[b][0]->OnValueChange = [this, b](TObject*) { BandMeterLabel1ValueChange(b); };
        BandMeterLabel[b] = ExpText(this, "Band" + n + "MeterLabel", "band gain", 100, top + 78, 50, 11);
        BandMeterLabel[b]->SetVisible(false);
        GRLeftMeter[b] = MakeControl<tHMeter32>(this, "GR" + n + "LeftMeter", "", 0, top + 82, 36, 5);
        GRRightMeter[b] = MakeControl<tHMeter32>(this, "GR" + n + "RightMeter", "", 0, top + 82, 36, 5);
        for (tHMeter32* m : {GRLeftMeter[b], GRRightMeter[b]}) {
            m->SetVisible(false);
            m->TouchRect = {};
        }
    }
    // The scale labels and meters were all made with Left 0, so this call has to come after the
    // loop, once every band's controls exist.
    AlignGRMeterScale(*this);

    EQDynamicsButton = ExpKey(this, "EQDynamicsButton", "", 6, 582, 22, 22, ExpHeader(ExpParOrder, mtEQ, 0));
    EQDynamicsReadout = ExpText(this, "EQDynamicsReadout", "eq-dyn", 32, 582, 40, 12, ExpHeader(ExpParOrder, mtEQ, 0));
    DynamicsEQReadout = ExpText(this, "DynamicsEQReadout", "dyn-eq", 32, 594, 40, 12, ExpHeader(ExpParOrder, mtEQ, 0));
    // All three order controls are bound to the same parameter. This one handler colours both
    // readouts and sets the surface's order lights.
    DynamicsEQReadout->OnValueChange = [this](TObject* S) { DynamicsEQReadoutValueChange(S); };
    // The order is written black and red: on a pale face, so that the black one reads on this dark form.
    for (tPXLabel32* l : {EQDynamicsReadout, DynamicsEQReadout}) {
        l->SetColor(OrderFaceColour);
        l->SetAlignment(taCenter);
    }
    // Only the classic key is bound. The precision key is worked out in SetPrecisionClassic, and
    // both are sent through SwitchSymmetricalQ so that a press reaches all four shown bands.
    EQPrecisionButton = ExpKey(this, "EQPrecisionButton", "precision", 6, 608, 74, 20, 0);
    EQClassicButton = ExpKey(this, "EQClassicButton", "classic", 87, 608, 74, 20, ExpHeader(ExpParClassic, mtEQ, 0));
    for (tPXButton32* b : {EQPrecisionButton, EQClassicButton})
        b->OnChange = [this](TObject* S) { EQClassicButtonChange(S); };
    EQFlatButton = ExpKey(this, "EQFlatButton", "flat", 78, 582, 40, 20, ExpHeader(ExpParFlat, mtEQ, 0));
    EQFlatButton->OnChange = [this](TObject* S) { EQFlatButtonChange(S); };
    EQPresetsButton = ExpKey(this, "EQPresetsButton", "presets", 121, 582, 40, 20, 0);
    EQPresetsButton->OnChange = [this](TObject* S) { EQPresetsButtonChange(S); };
    // Bound to the fader module, not the EQ, so it keeps the plain ControllerChange route.
    EQExpSafeButton = ExpKey(this, "EQExpSafeButton", "   safe", 6, 634, 49, 22, ExpHeader(ExpParSafe, mtFader, 0));
    EQCopyToButton = ExpKey(this, "EQCopyToButton", "copy to", 59, 634, 49, 22, 0);
    EQCopyToButton->OnChange = [this](TObject* S) { CopyToButtonChange(S); };
    EQUndoButton = ExpKey(this, "EQUndoButton", "undo", 112, 634, 49, 22, 0);
    // Undo acts on each press and has no state to hold, so the key must not stay down.
    EQUndoButton->SetLatching(false);
    EQUndoButton->OnChange = [this](TObject* S) { EQUndoButtonChange(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TEQExpandedForm::FormCreate(TObject* Sender) {
    FiltersModuleID = mtInputFilters;
    EQModuleID = mtEQ;
    // The width is noted before the base class and the rescaling change it. The close key's
    // distance from the right edge is rebuilt from these two values at the end of the layout.
    const int32_t oldWidth = Width(), oldCloseLeft = 112;
    TChannelForm::FormCreate(Sender);
    // The designed close key, not the touch form's.
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(oldCloseLeft, 4, 49, 20);
    SetTop(1);
    SetWidth(DesignedWidth);
    AllowButtonTouch = true;
    // Set again after the base FormCreate, so that the channel name goes to this form's label
    // whatever the base left there.
    ChannelLabel = EQChannelLabel;
    PreInsertEQButton->SetCaption("eq bands 1-4");
    PostInsertEQButton->SetCaption("eq bands 5-8");
    // A background is optional. It is widened by the same factor that the form is rescaled by
    // below, so that the two still match.
    if (const TGlyphStrip& background = BackgroundImage->Glyphs(); background && !background->Empty())
        BackgroundImage->SetGlyphs(EnlargeBackgroundImage(*background));
    RescaleForm(this, false, true, WideScreenFactor);
    RescaleChildControls(*this, true, false, WideScreenFactor);
    // The rescaling moves these keys with everything else, so they are put back at their designed
    // left margin.
    for (tPXButton32* b : DynamicEQButton) b->SetLeft(6);
    // Keeps the gap to the right edge. If the width went from 168 to 200, the key would move from
    // 112 to 144.
    CloseButton->SetLeft(Width() + oldCloseLeft - oldWidth);

    // Touch areas, in the form's co-ordinates.
    const int32_t w = Width();
    // Widens a control's own bounds by a margin on each side.
    auto grow = [](tIndicator32* C, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
        const TRect r = C->BoundsRect();
        C->TouchRect = {r.Left - Left, r.Top - Top, r.Right + Right, r.Bottom + Bottom};
    };
    // Takes absolute left and right edges but margins above and below, so that a key can be given
    // the form's full width or a share of it.
    auto place = [](tIndicator32* C, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
        const TRect r = C->BoundsRect();
        C->TouchRect = {Left, r.Top - Top, Right, r.Bottom + Bottom};
    };
    // Reaches every knob on the form, filters included. A 28 by 28 knob gets a 44 by 44 touch
    // area.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* r = dynamic_cast<tRotary32*>(Components(i))) grow(r, 8, 8, 8, 8);
    // The 20 above and below a key 22 high make an area 62 high, which stays within the band pitch
    // of 94, so neighbouring bands do not overlap.
    for (tPXButton32* b : DynamicEQButton) place(b, 0, 20, b->Left() + b->Width() + 20, 20);
    grow(EQFlatButton, 0, 8, 0, 2);
    place(EQExpSafeButton, 0, 8, EQExpSafeButton->Left() + EQExpSafeButton->Width(), 2);
    place(EQPresetsButton, EQPresetsButton->Left(), 8, w, 2);
    place(EQCopyToButton, EQCopyToButton->Left(), 2, w, 8);
    place(EQDynamicsButton, 0, 0, EQDynamicsButton->Left() + EQDynamicsButton->Width() + 20, 8);
    place(PreInsertEQButton, 0, 8, w, 3);
    // The larger margins face outward and the 3s face each other. At the designed positions the
    // upper area ends at 133 and this one starts at 137, so a touch can't land on both keys.
    place(PostInsertEQButton, 0, 3, w, 8);
    place(EQPrecisionButton, 0, 8, w / 2, 8);
    // Both keys use w / 2 as their common edge, so their areas meet without a gap even when the
    // width is odd.
    place(EQClassicButton, w / 2, 8, w, 8);
}

// Makes a wider copy of the same height without stretching the whole picture: the two halves go to
// the outer edges and a strip from the middle fills the gap between them. With a width of 160
// enlarged to 200, the left half goes to 2-80, the right half to 118-198 and source columns 50-130
// to 70-162.
std::shared_ptr<TBitmap32> EnlargeBackgroundImage(const TBitmap32& Source) {
    const int32_t w = Source.Width(), h = Source.Height();
    const int32_t nw = static_cast<int32_t>(std::ceil(w * WideScreenFactor));
    auto result = std::make_shared<TBitmap32>(nw, h);
    // The middle is rounded up, so that with an odd width the left part has the extra column. The
    // bottom row is left out of all three copies.
    const int32_t c = (w + 1) / 2, rows = h - 1;
    Source.DrawTo(*result, TRect{2, 0, c, rows}, TRect{0, 0, c, rows});
    Source.DrawTo(*result, TRect{nw - (w - c) - 2, 0, nw - 2, rows}, TRect{c, 0, w, rows});
    // Drawn last on purpose: it covers both the gap and the inner edges of the two halves.
    Source.DrawTo(*result, TRect{c - 10, 0, w + 2, rows}, TRect{c - 30, 0, w - 30, rows});
    return result;
}

void TEQExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The copy form may still refer to this form's key, so it is told to drop it before the form
    // goes away.
    ChannelCopyCalls().ForgetCallingButton(*EQCopyToButton);
    if (EQGraphForm) EQGraphForm->Hide();
    ExpandedFormCalls().ClosePresetsForm(nWS);
    // The band windows are placed beside this form and would otherwise stay behind on their own.
    CloseDynamicEQForms(-1);
    TouchTurnerCalls().TouchTurnerRelease(this);
    if (FreedOnClose) {
        TTouchForm::FormClose(Sender, Action);
    } else {
        // Hidden, not freed: the screen keeps the form in its slot.
        TouchCalls().CloseKeyPads(this);
        ViewsChanged() = true;
    }
    Action = caHide;
}

void TEQExpandedForm::SetChannel(tChannel* aChannel) {
    // Open band windows were given the old Channel when they were created, so they are closed
    // before anything switches over.
    CloseDynamicEQForms(-1);
    AssignFilters = AssignEQ = aChannel != nullptr;
    // A multi channel has separate flags for which modules are on top, one bit per module type.
    // The shift is done before the mask: with flags 0b100, module type 2 gives 1 and the others 0.
    if (aChannel && aChannel->ChannelGroup() == ctMultis) {
        AssignFilters = (aChannel->DataRec.MultiModulesOnTop >> mtInputFilters & 1) != 0;
        AssignEQ = (aChannel->DataRec.MultiModulesOnTop >> mtEQ & 1) != 0;
    }
    // The name of the channel's first module's channel.
    EQChannelLabel->MessageHeader =
        aChannel && aChannel->Count() > 0 ? ExpHeader(ExpParChannelName, aChannel->Items(0)->ID.Module, 0) : 0;
    // Presets and copying are not offered on a master channel.
    const bool master = aChannel && aChannel->ChannelGroup() == ExpKindMaster;
    EQPresetsButton->SetVisible(!master);
    EQCopyToButton->SetVisible(!master);
    // A null channel counts as one without filters, so the band-set keys are then the visible
    // pair.
    const bool filters = FiltersVisible(aChannel);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             HiFilterExpIndicator, LoFilterExpIndicator, HiFilterRoundButton, LoFilterRoundButton, HiFilterFreq1,
             LoFilterFreq1, HiFilterReadout, LoFilterReadout, HiFilterReadoutLabel, LoFilterReadoutLabel})
        c->SetVisible(filters);
    PreInsertEQButton->SetVisible(!filters);
    PostInsertEQButton->SetVisible(!filters);
    // Called after the name label's header is set and before the pre-insert key's value is read,
    // since the lines below depend on the channel being in place.
    TChannelForm::SetChannel(aChannel);
    PostInsertEQButton->SetValue(PreInsertEQButton->Value() == 0 ? 1 : 0);
    if (aChannel) {
        // The graph draws the modules of the on-top channel, which need not be aChannel itself.
        // Either module may be null and is passed on as such.
        tChannel* top = GetOnTopChannel();
        tModule* f = top ? top->FindFirstModule(uint8_t(FiltersModuleID)) : nullptr;
        tModule* eq = top ? top->FindFirstModule(uint8_t(EQModuleID)) : nullptr;
        // The area lies inside the 138 by 57 indicator, leaving 10 at the left and right and 2 at
        // the top and bottom.
        EQGraph = Make<tEQGraph>(this, f, eq, *EQGraphIndicator1, TRect{10, 2, 128, 55});
        EQGraph->OnTouch = [this](TObject* S) { EQGraphTouch(S); };
        EQGraph->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
            EQGraphIndicator1MouseDown(S, B, Sh, X, Y);
        };
        EQGraph->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
            IndicatorMouseUp(S, B, Sh, X, Y);
        };
        SetPrecisionClassic();
    }
    if (EQGraphForm) EQGraphForm->BuildEQGraph();
    // A pending question was about the previous channel, so it must not be answered for the new
    // one.
    if (FlatConfirmForm) FlatConfirmForm->Close();
}

// The strip has to be set before a band window is opened, because PositionDynamicEQForm uses it to
// choose the side.
void TEQExpandedForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
}

// Judges by the module types that the channel's group can have, not by the modules this channel
// holds at the moment.
bool TEQExpandedForm::FiltersVisible(const tChannel* aChannel) const {
    if (!aChannel) return false;
    for (uint8_t m : ChannelModuleTypes(aChannel->ChannelGroup()))
        if (m == mtInputFilters) return true;
    return false;
}

// Opens the window on the side that has room: to the right for strips 1-6, to the left for 7-12.
// The window's own strip number is s + 2 on the right and s - 5 on the left, so strip 3 gives 5
// and strip 8 gives 3. The outermost strips, 1 and 12, also fit the window's width to its
// background. Any other strip leaves the window where it is.
void TEQExpandedForm::PositionDynamicEQForm(int32_t b) {
    TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(b)];
    if (!f) return;
    const int32_t s = nStrip, background = f->BackgroundImage->Width();
    if (s == 1) {
        f->nStrip = 3;
        f->BackgroundImage->SetLeft(0);
        f->SetWidth(background + 7);
        f->SetLeft(Left() + Width());
    } else if (s >= 2 && s <= 6) {
        f->nStrip = static_cast<uint8_t>(s + 2);
        f->BackgroundImage->SetLeft(f->Width() - background - 7);
        f->SetLeft(Left() + Width());
    } else if (s >= 7 && s <= 11) {
        f->nStrip = static_cast<uint8_t>(s - 5);
        f->SetLeft(Left() - f->Width());
    } else if (s == 12) {
        f->nStrip = 7;
        // The width is set before the left edge, which is computed from it.
        f->SetWidth(background + 8);
        f->SetLeft(Left() - f->Width());
    }
}

// Bands run from 0 to 3, and a band whose window is already open is left as it is. Assigned tells
// whether the open windows' surface rows are dealt out again afterwards.
void TEQExpandedForm::CreateDynamicEQForm(int32_t b, bool Assigned) {
    if (b < 0 || b > 3) return;
    TDynamicEQForm*& slot = DynamicEQForms[static_cast<size_t>(b)];
    if (slot) return;
    slot = CreateForm<TDynamicEQForm>(Owner());
    TDynamicEQForm* f = slot;
    // The form keeps the address of its slot so that closing it clears the slot. The slot
    // therefore has to be the array element itself, not a copy of the pointer.
    f->SetVarPointer(&slot);
    f->CloseButton->OnChange = [this](TObject* S) { DynamicEQCloseButtonChange(S); };
    f->TouchAssignProc = [this](int32_t Band) { AssignDynamicEQForms(Band); };
    f->SetParent(Parent());
    f->nWS = nWS;
    f->CopyToFolded = CopyToFolded;
    // On workstation 0 the window uses touch-turn even when this form does not.
    f->UsesTouchTurn = nWS == 0 || UsesTouchTurn;
    if (EQGraphForm && b <= 1) EQGraphForm->Close();
    // The pitch is measured from the live keys, so any rescaling is included. At the designed
    // positions band 2 opens at Top() + 202 + 188 - 64, which is Top() + 326.
    const int32_t first = DynamicEQButton[0]->Top(), pitch = DynamicEQButton[1]->Top() - first;
    f->SetTop(Top() + first + b * pitch - 64);
    PositionDynamicEQForm(b);
    // The band and the settings above are in place before the channel is handed over, and the
    // window is shown only once it has both.
    f->SetBand(b);
    f->SetChannel(Channel);
    f->Show();
    if (Assigned) AssignDynamicEQForms(b);
}

// A b of -1 closes every band's window; any other value closes just that one.
void TEQExpandedForm::CloseDynamicEQForms(int32_t b) {
    for (int32_t i = 0; i < 4; ++i) {
        if (b != -1 && b != i) continue;
        // The form's close clears its slot.
        if (TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(i)]) f->Close();
        DynamicEQForms[static_cast<size_t>(i)] = nullptr;
    }
}

// Shares three surface rows among the open windows in band order. With three or more open and b at
// 2 or 3, the windows below band b - 1 are passed over so that b gets a row. With all four open, b
// = 2 gives rows 1-3 to bands 1, 2 and 3, while b = 3 gives rows 1 and 2 to bands 2 and 3.
void TEQExpandedForm::AssignDynamicEQForms(int32_t b) {
    std::vector<TDynamicEQForm*> open;
    for (TDynamicEQForm* f : DynamicEQForms)
        if (f) {
            // Every window lets go of its row first, so that no two hold the same one while the
            // rows are dealt out.
            f->AssignRow(-1);
            open.push_back(f);
        }
    size_t start = 0;
    if (open.size() >= 3 && b >= 2)
        while (start < open.size() && open[start]->Band < b - 1) ++start;
    for (size_t i = start, row = 1; i < open.size() && row <= 3; ++i, ++row)
        open[i]->AssignRow(static_cast<int32_t>(row));
}

// The key is a toggle: an occupied slot means that the window is open, so a second press closes
// it.
void TEQExpandedForm::DynamicEQButtonChange(TObject* Sender) {
    const auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button || button->HelpContext < 0 || button->HelpContext > 3) return;
    const int32_t b = button->HelpContext;
    if (DynamicEQForms[static_cast<size_t>(b)]) CloseDynamicEQForms(b);
    else CreateDynamicEQForm(b, true);
}

// The close keys of all four windows share this handler, so the band is found by comparing the
// sender with each window's key.
void TEQExpandedForm::DynamicEQCloseButtonChange(TObject* Sender) {
    for (int32_t b = 0; b < 4; ++b)
        if (TDynamicEQForm* f = DynamicEQForms[static_cast<size_t>(b)]; f && Sender == f->CloseButton)
            CloseDynamicEQForms(b);
}

// ---- The graph window, touches and the keys below the bands ----

void TEQExpandedForm::EQGraphTouch(TObject*) {
    // A touch on the graph toggles its large window. SetVarPointer lets the window clear this
    // member when it closes by any route, which keeps this test valid.
    if (EQGraphForm) {
        EQGraphForm->Close();
        return;
    }
    EQGraphForm = CreateForm<TEQGraphForm>(Owner(), this);
    EQGraphForm->SetVarPointer(&EQGraphForm);
    EQGraphForm->BringToFront();
}

void TEQExpandedForm::EQGraphIndicator1MouseDown(TObject* Sender, TMouseButton, TShiftState, int32_t, int32_t) {
    EQGraphTouch(Sender);
}

void TEQExpandedForm::umTouchScreen(TMessage& Message) {
    TChannelForm::umTouchScreen(Message);
    // Any touch here counts as use of the EQ, so the main form's popup count starts again from 0.
    if (MainChannelForm) MainChannelForm->EQPopupTimerCount = 0;
}

tModule* TEQExpandedForm::EQModuleShown() const {
    tChannel* top = GetOnTopChannel();
    return top ? top->FindFirstModule(uint8_t(EQModuleID)) : nullptr;
}

// Returns the band number behind the top row. It is 4 only when the pre-insert key is down and the
// module really has a band 4, tested through its symmetrical-Q controller; a module with four
// bands gives 0 whatever the key says.
uint8_t TEQExpandedForm::FirstShownBand() const {
    const tModule* eq = EQModuleShown();
    return PreInsertEQButton->Value() != 0 && eq && eq->FindController(4, ExpParSymmQ) ? 4 : 0;
}

void TEQExpandedForm::EQFlatButtonChange(TObject*) {
    tModule* eq = EQModuleShown();
    tControlID id;
    if (eq) {
        id = eq->ID;
        id.Parameter = ExpParFlat;
    }
    // Goes ahead only on a press, with no question open and with the security check passed for
    // this workstation. In every other case the key is simply released and no gain is touched.
    if (EQFlatButton->Value() != 0 && !FlatConfirmForm && eq && eq->SecurityCheck(id, nWS)) {
        EQFlatConfirm(nullptr, true);
        return;
    }
    if (FlatConfirmForm) FlatConfirmForm->Close();
    EQFlatButton->SetValue(0);
}

// Sets every gain controller in the module to 0, including those of bands that are not on screen.
// The key is released at the end even when nothing was confirmed.
void TEQExpandedForm::EQFlatConfirm(TObject*, bool Confirmed) {
    tModule* eq = EQModuleShown();
    if (Confirmed && eq) {
        // Set as one absolute change across the gang, each gain's kind held absolute meanwhile.
        const uint8_t saved = eq->GangFlag;
        eq->GangFlag = 2;
        for (tController* k : *eq) {
            if (k->ID.Parameter != ExpParGain) continue;
            const uint8_t kind = k->Lib ? k->Lib->GangFlag : 0;
            if (k->Lib) k->Lib->GangFlag = 2;
            UpdateController(*k, 0);
            // The definition is shared by every channel: it gets back what it had.
            if (k->Lib) k->Lib->GangFlag = kind;
        }
        eq->GangFlag = saved;
    }
    EQFlatButton->SetValue(0);
}

void TEQExpandedForm::EQPresetsButtonChange(TObject*) {
    DisplayPresetsForm(768, uint8_t(EQModuleID), EQPresetsButton);
}

void TEQExpandedForm::CopyToButtonChange(TObject*) {
    // Whatever copy form is open is closed first. Releasing the key therefore only closes it, and
    // pressing the key opens a new one for this form.
    ChannelCopyCalls().CloseChannelCopyForm();
    if (EQCopyToButton->Value() != 0) ChannelCopyCalls().OpenChannelCopyForm(*EQCopyToButton, EQModuleID);
}

void TEQExpandedForm::EQUndoButtonChange(TObject*) {
    ToggleProcessingUndo(nWS, Channel, CopyToFolded, true, false, false, false);
}

// ---- Symmetrical Q and the band sets ----

void TEQExpandedForm::EQClassicButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    // Pressing the key that is already lit has just turned it off. It is lit again and nothing is
    // sent, so one of the two choices can't be switched off without taking the other.
    if (button->Value() == 0) {
        button->SetValue(1);
        return;
    }
    SwitchSymmetricalQ(button == EQClassicButton ? 1.0f : 0.0f);
}

// Writes 1 for classic or 0 for precision to the four bands on screen, and leaves the other set
// alone. A band without the controller is skipped.
void TEQExpandedForm::SwitchSymmetricalQ(float Value) {
    tModule* eq = EQModuleShown();
    if (!eq) return;
    const uint8_t first = FirstShownBand();
    for (uint8_t b = first; b < first + 4; ++b) {
        if (tController* k = eq->FindController(b, ExpParSymmQ)) UpdateController(*k, Value);
        if (SurfaceFormOf(nWS)) ResetSurfaceFormCountdown(nWS);
    }
}

// Lights a key only when all four shown bands agree. Values 1, 1, 1, 1 light classic, while 1, 1,
// 0, 1 leave both keys dark. A band without the controller counts as 0, that is, precision.
void TEQExpandedForm::SetPrecisionClassic() {
    const tModule* eq = EQModuleShown();
    if (!eq) return;
    const uint8_t first = FirstShownBand();
    bool same = true;
    float v = 0;
    for (uint8_t b = first; b < first + 4; ++b) {
        const tController* k = eq->FindController(b, ExpParSymmQ);
        const float value = k ? k->OutputValue : 0;
        if (b == first) v = value;
        else if (value != v) same = false;
    }
    EQPrecisionButton->SetValue(same && v == 0 ? 1 : 0);
    EQClassicButton->SetValue(same && v == 1 ? 1 : 0);
}

void TEQExpandedForm::RecipQReadoutValueChange(TObject* Sender) {
    for (size_t b = 0; b < 4; ++b) {
        if (Sender != RecipQReadout[b]) continue;
        const tController* k = BoundController(RecipQReadout[b]);
        const bool precision = !k || k->OutputValue == 0;
        const TColor g = fShiftOn ? TColor(clSilver) : ExpGrey;
        // The labels are disabled so that their disabled colour is the one drawn. Red marks the
        // active choice, and the other is grey, or silver while shift is held.
        for (tPXLabel32* l : {RecipQReadout[b], SymmQReadout[b]}) l->SetEnabled(false);
        RecipQReadout[b]->SetDisabledColour(precision ? ExpRed : g);
        SymmQReadout[b]->SetDisabledColour(precision ? g : ExpRed);
    }
    // One band's change can make or break the agreement among the four, so the common keys are
    // worked out again.
    SetPrecisionClassic();
}

void TEQExpandedForm::PrePostInsertEQButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    // As with precision and classic, a press on the lit key just lights it again.
    if (button->Value() == 0) {
        button->SetValue(1);
        return;
    }
    // Clearing the pre-insert key raises its value-change event, and that event carries out the
    // switch to the other set.
    if (button == PostInsertEQButton) PreInsertEQButton->SetValue(0);
    // A touch changes the key without its value-change event.
    else PreInsertEQButtonValueChange(PreInsertEQButton);
}

void TEQExpandedForm::PreInsertEQButtonValueChange(TObject*) {
    PostInsertEQButton->SetValue(PreInsertEQButton->Value() == 0 ? 1 : 0);
    const tController* k = BoundController(PreInsertEQButton);
    // Without a controller, or when the change is only the display echo of one, it stops after
    // updating the opposite key. Going on would send the value out again and close the band
    // windows for nothing.
    if (!k || (k->Changes & chDisplayEcho) != 0) return;
    // The windows belong to the outgoing set of bands, so they close before the new value is sent
    // and the rows are connected afresh.
    CloseDynamicEQForms(-1);
    ControllerChange(PreInsertEQButton);
    AssignPrePostBands(PreInsertEQButton->Value() != 0);
}

void TEQExpandedForm::AssignPrePostBands(bool) {
    if (!MainChannelForm || MainChannelForm->ViewingVantle) return;
    // The controls are taken off their controllers, the common keys set, and only then is
    // everything connected again. The surface comes last, because it is assigned from the
    // controls' new state.
    DisconnectComponents(*this);
    SetPrecisionClassic();
    ConnectComponents(*this);
    AssignModuleControllers(nWS);
}

// ---- Band labels, meters and rings ----

void TEQExpandedForm::GainLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    const tController* k = BoundController(label);
    // White means that the band is in. Grey means that it is out or that no controller is bound.
    label->Font().SetColor(k && k->OutputValue != 0 ? clWhite : ExpGrey);
    label->Invalidate();
}

void TEQExpandedForm::BandMeterLabel4ValueChange(int32_t b) {
    if (b < 0 || b > 3) return;
    const size_t i = size_t(b);
    const tController* k = BoundController(BandMeterLabels[i][3]);
    // The meters need the band's dynamics to be on and the pre-insert bands not to be assigned.
    // The same condition turns the band's key caption red.
    const bool shown = k && k->OutputValue != 0 && !PreInsertBandsAssigned;
    for (tPXLabel32* l : BandMeterLabels[i]) l->SetVisible(shown);
    BandMeterLabel[i]->SetVisible(shown);
    GRLeftMeter[i]->SetVisible(shown);
    GRRightMeter[i]->SetVisible(shown);
    DynamicEQButton[i]->Font().SetColor(shown ? ExpRed : TColor(clWhite));
    DynamicEQButton[i]->Invalidate();
}

void TEQExpandedForm::BandMeterLabel1ValueChange(int32_t b) {
    if (b < 0 || b > 3) return;
    const size_t i = size_t(b);
    const tController* k = BoundController(BandMeterLabels[i][0]);
    // The gain controller goes along because its sign decides which way the meters read. A missing
    // meter controller counts as 0.
    TallyGRMeter(BoundController(EQGain[i]), *GRLeftMeter[i], *GRRightMeter[i],
                 k ? static_cast<int32_t>(std::lround(k->OutputValue)) : 0);
}

// With a gain of zero or more, or no gain controller, the left meter is full and the right one
// shows 475 - v, capped at 255: it stays full up to v = 220 and falls to 220 at v = 255. With a
// negative gain the left meter shows v and the right one is empty.
void TEQExpandedForm::TallyGRMeter(const tController* GainController, tHMeter32& LeftMeter, tHMeter32& RightMeter,
                                   int32_t Value) {
    const int32_t v = std::clamp(Value, 0, 255);
    if (!GainController || GainController->OutputValue >= 0) {
        LeftMeter.SetValue(255);
        // A meter shows no more than its full scale.
        RightMeter.SetValue(std::min(255, 255 - v + 220));
    } else {
        LeftMeter.SetValue(v);
        RightMeter.SetValue(0);
    }
}

// Returns -1 when workstation 0 or 3 is not assigned to the centre, meaning that there is no
// section to drive. Callers must test for it before asking for a section.
int32_t TEQExpandedForm::RingSurface() const {
    if (nWS == 0 || nWS == 3) return AssignedToCentre() ? ExpGainRingSurface : -1;
    return nWS;
}

void TEQExpandedForm::SetGainRing(tRotary32* Rotary) {
    if (!Rotary) return;
    size_t b = 0;
    while (b < 4 && EQGain[b] != Rotary) ++b;
    if (b == 4) return;
    const int32_t surface = RingSurface();
    tSurface* s = GlobalSurface();
    tChannelSection* c = s && surface >= 0 ? s->GetChannelSection(surface) : nullptr;
    tSurfaceRotary* ring = c ? c->GetEQGainRotary(int32_t(b)) : nullptr;
    // The ring is touched only while its rotary is bound to this very knob. Otherwise the rotary
    // is serving another control, whose colour must not be overwritten.
    if (!ring || ring->Bound<TControl>() != Rotary || !ring->RGBLed()) return;
    const tController* k = BoundController(Rotary);
    const bool lit = k && k->OutputValue != 0 && Rotary->Visible();
    // Colour 0 turns the ring off, which happens for a gain of exactly 0, an unbound knob or a
    // hidden one.
    ring->RGBLed()->SetColour(
        lit ? static_cast<uint32_t>(Rotary->CurvedTrack() ? Rotary->GradColour() : Rotary->Color()) : 0);
}

void TEQExpandedForm::RefreshGainRings() {
    for (tRotary32* r : EQGain) SetGainRing(r);
}

void TEQExpandedForm::EQGainChange(TObject* Sender) {
    // The value is sent first, because the ring's colour is decided from the controller's value.
    ControllerChange(Sender);
    SetGainRing(dynamic_cast<tRotary32*>(Sender));
}

// Keeps the surface rotaries in step with the curve. Curves 0, 2 and 9 free the gain rotary; 0 and
// 2 also free Q, and bands 5 and 6 also free the frequency. Band 5 going to curve 2 thus frees all
// three rotaries of position 1, and going back to curve 1 binds them again.
void TEQExpandedForm::CurveReadoutValueChange(TObject* Sender) {
    SetPreInsertFilters();
    auto* readout = dynamic_cast<tPXButton32*>(Sender);
    const int32_t surface = RingSurface();
    if (!readout || surface < 0) return;
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(surface) : nullptr;
    const tController* k = BoundController(readout);
    if (!c || !k) return;
    const int32_t curve = static_cast<int32_t>(std::lround(k->OutputValue));
    // Taken from the header, so it runs up to 7 when the second set is connected, although there
    // are four rows and four rotary positions.
    const int32_t band = static_cast<int32_t>(readout->MessageHeader >> 16 & 0xFF);
    if (curve == 0 || curve == 2 || curve == 9) {
        if (UsesTouchTurn) TouchTurnerCalls().TouchTurnerRelease(this);
        const int32_t b = band % 4;
        if (band == 5 || band == 6) tSurfaceAssigner::AssignRotary(c->GetEQFreqRotary(b), nullptr);
        if (curve == 0 || curve == 2) tSurfaceAssigner::AssignRotary(c->GetEQQRotary(b), nullptr);
        tSurfaceAssigner::AssignRotary(c->GetEQGainRotary(b), nullptr);
        return;
    }
    if (UsesTouchTurn || band > 7) return;
    // Folds bands 0-7 onto the four rows, for example 6 onto 2. Bands 0 and 4 take the final 0.
    const int32_t b = band == 1 || band == 5 ? 1 : band == 2 || band == 6 ? 2 : band == 3 || band == 7 ? 3 : 0;
    tSurfaceAssigner::AssignRotary(c->GetEQQRotary(b), EQQ[size_t(b)]);
    tSurfaceAssigner::AssignRotary(c->GetEQGainRotary(b), EQGain[size_t(b)]);
    SetGainRing(EQGain[size_t(b)]);
    if (band == 5) tSurfaceAssigner::AssignRotary(c->GetEQFreqRotary(1), EQFreq[1]);
    if (band == 6) tSurfaceAssigner::AssignRotary(c->GetEQFreqRotary(2), EQFreq[2]);
}

void TEQExpandedForm::DynamicsEQReadoutValueChange(TObject*) {
    const int32_t surface = nWS == 0 && AssignedToCentre() ? ExpGainRingSurface : nWS;
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(surface) : nullptr;
    const tController* k = BoundController(EQDynamicsButton);
    const bool dynamicsFirst = k && k->OutputValue != 0;
    // Without a controller the readouts keep their last colours, but both surface lights below go
    // out, since neither order is known.
    if (k) {
        EQDynamicsReadout->Font().SetColor(dynamicsFirst ? clBlack : ExpRed);
        DynamicsEQReadout->Font().SetColor(dynamicsFirst ? ExpRed : clBlack);
        EQDynamicsReadout->Invalidate();
        DynamicsEQReadout->Invalidate();
    }
    if (!c) return;
    if (tSurfaceLed* led = c->GetEQDynamicsOrderLed(0)) led->SetOn(k && !dynamicsFirst);
    if (tSurfaceLed* led = c->GetEQDynamicsOrderLed(1)) led->SetOn(k && dynamicsFirst);
}

void TEQExpandedForm::EQDynamicsOrderSurfaceSwitch(bool DynamicsFirst) {
    const int32_t v = DynamicsFirst ? 1 : 0;
    // Asking for the order that is already set does nothing, so a repeated press on the surface
    // sends no further change.
    if (EQDynamicsButton->Value() == v) return;
    EQDynamicsButton->SetValue(v);
    ControllerChange(EQDynamicsButton);
}

// ---- The surface channel section ----

void TEQExpandedForm::AssignModuleControllers(int32_t Surface) {
    // In touch-turn mode the section is left alone here.
    if (UsesTouchTurn) return;
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(Surface) : nullptr;
    if (!c) return;
    // The filter controls must be both wanted for this channel and on screen. Otherwise their
    // switches and rotaries are released, so that they don't act on hidden controls.
    const bool filters = AssignFilters && HiFilterRoundButton->Visible();
    for (int32_t f = 0; f < 2; ++f) {
        if (filters) {
            tSurfaceAssigner::AssignSwitch(c->GetFilterOnSwitch(f), f == 0 ? HiFilterRoundButton : LoFilterRoundButton);
            tSurfaceAssigner::AssignRotary(c->GetFilterFreqRotary(f), f == 0 ? HiFilterFreq1 : LoFilterFreq1);
        } else {
            if (tSurfaceSwitch* sw = c->GetFilterOnSwitch(f)) tSurfaceAssigner::UnassignSwitch(sw);
            tSurfaceAssigner::AssignRotary(c->GetFilterFreqRotary(f), nullptr);
        }
    }
    if (AssignEQ) {
        tSurfaceAssigner::AssignSwitch(c->GetEQOnSwitch(), EQOnRoundButton);
        for (size_t b = 0; b < 4; ++b) {
            const int32_t band = int32_t(b);
            tSurfaceAssigner::AssignSwitch(c->GetEQCurveSwitch(band), EQCurveButton[b]);
            // The outer bands' frequency knobs are assigned regardless; the inner two only while
            // visible.
            if (b == 0 || b == 3 || EQFreq[b]->Visible())
                tSurfaceAssigner::AssignRotary(c->GetEQFreqRotary(band), EQFreq[b]);
            if (EQQ[b]->Visible()) tSurfaceAssigner::AssignRotary(c->GetEQQRotary(band), EQQ[b]);
            if (EQGain[b]->Visible()) {
                tSurfaceAssigner::AssignRotary(c->GetEQGainRotary(band), EQGain[b]);
                SetGainRing(EQGain[b]);
            }
        }
        if (EQDynamicsButton->TagController)
            tSurfaceAssigner::AssignSwitch(c->GetEQDynamicsOrderSwitch(), EQDynamicsButton);
    } else {
        // Unlike the rotaries, which are cleared by assigning a null control, a switch has to
        // exist before it can be released, hence the tests.
        for (tSurfaceSwitch* sw : {c->GetEQOnSwitch(), c->GetEQDynamicsOrderSwitch()})
            if (sw) tSurfaceAssigner::UnassignSwitch(sw);
        for (int32_t b = 0; b < 4; ++b) {
            if (tSurfaceSwitch* sw = c->GetEQCurveSwitch(b)) tSurfaceAssigner::UnassignSwitch(sw);
            tSurfaceAssigner::AssignRotary(c->GetEQFreqRotary(b), nullptr);
            tSurfaceAssigner::AssignRotary(c->GetEQQRotary(b), nullptr);
            tSurfaceAssigner::AssignRotary(c->GetEQGainRotary(b), nullptr);
        }
    }
    // Refreshes the order lights, which depend on the section and the controller, after either
    // branch.
    DynamicsEQReadoutValueChange(DynamicsEQReadout);
}

// Finds the key that goes with a rotary. A Q knob leads to its band's curve key, so band 2 with
// parameter 6 gives EQCurveButton[2], provided that the key is visible. Other EQ parameters, and
// bands from 4 up, lead to the EQ on key.
tIndicator32* TEQExpandedForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel) return TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    const uint8_t module = uint8_t(aRotaryMessageHeader >> 8), parameter = uint8_t(aRotaryMessageHeader);
    const uint8_t band = uint8_t(aRotaryMessageHeader >> 16);
    if (module == mtEQ || module == 28) {
        if (parameter == ExpParQ && band < 4 && EQCurveButton[band]->Visible()) return EQCurveButton[band];
        return EQOnRoundButton;
    }
    if (module == mtInputFilters || module == 27) return band == 0 ? HiFilterRoundButton : LoFilterRoundButton;
    return TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
}

void TEQExpandedForm::SwitchShiftIndicators(bool ShiftPressed) {
    if (!ExpShiftModel(Session().ConsoleType)) return;
    // Set before the readouts are recoloured at the end, because RecipQReadoutValueChange takes
    // silver or grey from it.
    fShiftOn = ShiftPressed;
    for (size_t b = 0; b < 4; ++b) {
        // Only the parameter byte is replaced, 4 by 124 or back, so the key keeps the module and
        // band it is connected to, in either band set.
        const uint32_t header = (EQCurveButton[b]->MessageHeader & 0xFFFFFF00u) | (ShiftPressed ? ExpParSymmQ : ExpParCurve);
        ReconnectControl(*EQCurveButton[b], header);
        // The curve name is greyed while the key no longer changes the curve.
        CurveReadout[b]->SetDisabledColour(ShiftPressed ? ExpGrey : TColor(clYellow));
    }
    for (tPXLabel32* l : RecipQReadout) RecipQReadoutValueChange(l);
}

} // namespace zx
