/*
 * Builds and runs the channel form of the insert rack: knobs that move the bands together, band
 * frames, side-chain and listen keys, an output section and a response graph. Operating a bound
 * control goes through ControllerChange or UpdateController to the channel's controllers; value
 * handlers carry changes back to readouts, paired keys, the graph and the averages on the "All"
 * knobs. AssignedRow and FadersAssigned tie one row of controls to the surface strips, and
 * SetChannel drops that assignment before it changes channel and takes it up again afterwards. The
 * constructor makes the form's own controls, and FormCreate then makes the band frames.
 */
#include "effects/forms/CargoRackChannel.h"

#include <algorithm>
#include <cmath>

#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/MasterFaders.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "effects/forms/CargoRackGraph.h"
#include "platform/Timers.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/ReleaseShapeGraphs.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr int32_t RackU = 85;   // the designed column width
constexpr uint8_t crParStereoLink = 63;
constexpr TColor RackFormColour = 0x00202020, RackColumnColour = 0x00282828, RackLineColour = 0x00505050;
constexpr TColor RackMarkRed = 255, RackMarkWhite = 0xFFFFFF;
// The LCD of a strip of the row: its layout, and the caption strip's colour slot.
constexpr uint8_t RackLCDContext = 27, RackCaptionContext = 2, RackCaptionSlot = 17, RackCaptionStyle = 7;
// Strips count from 1 here, while the surface section is indexed from 0. Strips 4 to 11 carry the
// eight columns of the row, and strip 3 the caption.
constexpr int32_t RackStrips = 12, RackFirstStrip = 4, RackLastStrip = 11, RackCaptionStrip = 3;
// The output trim's scale: a mark every 3 dB of its -18..18 travel.
const tNumberString RackTrimGrades{char(0),   char(21),  char(42),  char(64),  char(85),  char(106), char(127),
                                   char(149), char(170), char(192), char(213), char(235), char(255)};

// Packs band, module and parameter into one byte each, lowest byte the parameter. The gain of band
// 2 is 0x021F07; BandOf and GetAssociatedButton take the bytes apart again.
constexpr uint32_t RackHeaderOf(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{mtCargoRackModule} << 8 | Parameter;
}

tPXLabel32* RackText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W,
                     uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, L, T, W, 15);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    return l;
}

// A caption that takes no touch.
tPXLabel32* RackCaption(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T,
                        int32_t W) {
    tPXLabel32* l = RackText(Form, Name, Caption, L, T, W);
    l->Font().SetColor(clSilver);
    // An empty touch rectangle lets touches pass to whatever lies beneath, which FormCreate uses
    // by widening the knobs over their captions.
    l->TouchRect = {};
    return l;
}

tRotary32* RackKnob(TForm* Form, const std::string& Name, int32_t L, int32_t T, uint32_t Header, int32_t Row,
                    float Min, float Max, tCurveType Curve) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", L, T, 23, 23);
    k->MessageHeader = Header;
    // HelpContext holds the control's row number. umTouchScreen and AllKnobValueChange compare it
    // with AssignedRow, so it must match the row in CommonRowControl.
    k->HelpContext = Row;
    k->SetCurveMin(Min);
    k->SetCurveMax(Max);
    k->SetCurveType(Curve);
    k->SetTrackWidth(2);
    k->SetGradColour(0x00C0C0C0);
    return k;
}

tPXButton32* RackKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W,
                     int32_t H, uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T, W, H, true);
    // A maximum of 1 makes the key an on/off value, which the handlers test against 0.
    b->SetCurveMax(1);
    b->MessageHeader = Header;
    b->Font().SetSize(7);
    b->Font().SetColor(clWhite);
    b->SetColor(0x00404040);
    b->SetActiveColour(0x0000A0E0);
    return b;
}

tPXBevel32* RackBevel(TForm* Form, const std::string& Name, int32_t L, int32_t T, int32_t W, int32_t H, TColor Colour) {
    auto* b = MakeControl<tPXBevel32>(Form, Name, "", L, T, W, H);
    b->SetColor(Colour);
    b->SetBorderSize(0);
    b->TouchRect = {};
    return b;
}

// A disc of the mask's size: the control points' shape.
TBitmap32 RackDisc(int32_t Size, bool Filled) {
    TBitmap32 b(Size, Size);
    b.Clear(Filled ? 0xFFFFFFFF : 0xFF000000);
    if (Filled) return b;
    // The centre lies between the outermost pixels and the radius is half the size. At size 13 the
    // centre is 6 and the squared limit 42.25, so the middle of an edge (36) is inside and a
    // corner (72) outside.
    const double c = (Size - 1) / 2.0, r2 = (Size / 2.0) * (Size / 2.0);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) <= r2) b.SetPixel(x, y, 0xFFFFFFFF);
    return b;
}

tSurfaceSection* RackFaderSection(int32_t Screen) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(Screen) : nullptr;
}

TSurfaceForm* RackFirstSurfaceForm() {
    for (int32_t s = 0; s < ChannelFormScreens; ++s)
        if (TSurfaceForm* f = SurfaceFormOf(s)) return f;
    // Null when no screen has a surface form; the caller tests for it.
    return nullptr;
}

std::string RackSingleSpaced(std::string Text) {
    // Removes one space of a pair at a time and searches again, so three spaces in a row also end
    // as one.
    for (size_t i; (i = Text.find("  ")) != std::string::npos;) Text.erase(i, 1);
    return Text;
}

void RackRedraw(tVSlider32* Fader, TColor Colour) {
    if (!Fader) return;
    // The mark colour is a plain field, so the fader has to be invalidated to show it.
    Fader->MarkColour = Colour;
    Fader->Invalidate();
}

// One signature for the five band controls lets BandAverage and AllKnobChange work on knobs and
// faders alike through a function pointer.
tIndicator32* RackGainOf(TCargoRackBandFrame& F) { return F.BandGainKnob; }
tIndicator32* RackRangeOf(TCargoRackBandFrame& F) { return F.BandRangeKnob; }
tIndicator32* RackAttackOf(TCargoRackBandFrame& F) { return F.BandAttackKnob; }
tIndicator32* RackReleaseOf(TCargoRackBandFrame& F) { return F.BandReleaseKnob; }
tIndicator32* RackThresholdOf(TCargoRackBandFrame& F) { return F.BandThresholdFader; }

} // namespace

// Returns a reference into the console map's record, so assigning to the result changes the stored
// option itself.
uint8_t& CargoRackDisplayOptions() { return ConsoleMapGlobals().ConsoleRec.CargoRackDisplayOptions; }

TCargoRackChannelForm::TCargoRackChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("CargoRackChannelForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // Hides the title, separator and close button of the base form, tolerating any that were not
    // made.
    for (tIndicator32* c : {static_cast<tIndicator32*>(TitleLabel1), static_cast<tIndicator32*>(TitleLabel2),
                            static_cast<tIndicator32*>(Separator_Bevel), static_cast<tIndicator32*>(CloseButton)})
        if (c) c->SetVisible(false);
    SetColor(RackFormColour);
    SetBounds(Left(), Top(), DesignedClientWidth, DesignedClientHeight);

    FormBevel = RackBevel(this, "FormBevel", 0, 0, DesignedClientWidth, DesignedClientHeight, RackFormColour);
    Bevel1 = RackBevel(this, "Bevel1", RackU, 0, RackU + 1, DesignedClientHeight, RackColumnColour);
    Bevel3 = RackBevel(this, "Bevel3", 3 * RackU, 214, RackU + 1, DesignedClientHeight - 214, RackColumnColour);
    Bevel5 = RackBevel(this, "Bevel5", 5 * RackU, 214, RackU + 1, DesignedClientHeight - 214, RackColumnColour);
    Bevel7 = RackBevel(this, "Bevel7", 7 * RackU, 214, RackU + 1, DesignedClientHeight - 214, RackColumnColour);
    Bevel8 = RackBevel(this, "Bevel8", 8 * RackU, 214, RackU + 2, DesignedClientHeight - 214, 0x00303030);
    Bevel9 = RackBevel(this, "Bevel9", 9 * RackU + 1, 0, RackU + 1, DesignedClientHeight, RackColumnColour);
    NameBevel = RackBevel(this, "NameBevel", RackU, 0, RackU + 1, 28, 0x00383838);
    HorLineBevel = RackBevel(this, "HorLineBevel", RackU, 213, 8 * RackU + 1, 1, RackLineColour);

    ChannelNumberLabel = RackText(this, "ChannelNumberLabel", "", RackU + 3, 7, 22);
    ChannelNumberLabel->TouchRect = {};
    ChannelNameLabel = RackText(this, "ChannelNameLabel", "Name", RackU + 24, 7, RackU - 26, RackHeaderOf(crParName));
    ChannelNameLabel->SetEditable(true);
    // The name reacts in three ways: an edit changes the channel, a changed value redraws the
    // assigned strips, and lifting the finger opens the editor.
    ChannelNameLabel->OnChange = [this](TObject* S) { RackChannelLabelChange(S); };
    ChannelNameLabel->OnValueChange = [this](TObject* S) { ChannelNameLabelValueChange(S); };
    ChannelNameLabel->OnRelease = [this](TObject* S) { ChannelNameLabelRelease(S); };

    // The side chain of every band, its source route, and the release shape.
    RackCaption(this, "SideChainLabel", "Side Chain", 4, 36, 78);
    // These four have header 0 and no controller of their own. Their handlers write to the
    // controllers of the bands, and SetAllSideChainButtonStates works out which of them light up.
    AllInternalSCButton = RackKey(this, "AllInternalSCButton", "All Int", 3, 54, 38, 22, 0);
    AllExternalSCButton = RackKey(this, "AllExternalSCButton", "All Ext", 44, 54, 38, 22, 0);
    AllSplitSCButton = RackKey(this, "AllSplitSCButton", "All Split", 3, 82, 38, 22, 0);
    AllWideSCButton = RackKey(this, "AllWideSCButton", "All Wide", 44, 82, 38, 22, 0);
    // Both keys of a pair share a handler, which tells them apart by the sender.
    for (tPXButton32* b : {AllInternalSCButton, AllExternalSCButton})
        b->OnChange = [this](TObject* S) { AllExternalSCButtonChange(S); };
    for (tPXButton32* b : {AllSplitSCButton, AllWideSCButton})
        b->OnChange = [this](TObject* S) { AllSplitSCButtonChange(S); };
    RackCaption(this, "SCRouteLabel1", "Side Chain", 4, 122, 78);
    RackCaption(this, "SCRouteLabel2", "Source Route", 4, 136, 78);
    SCRouteButton = RackKey(this, "SCRouteButton", "", 3, 154, 79, 24, 0);
    SCRouteButton->OnChange = [this](TObject* S) { RackRoutingButtonChange(S); };
    SCRouteReadout = RackText(this, "SCRouteReadout", "none", 5, 158, 75, RackHeaderOf(crParSideChainRoute));
    SCRouteReadout->SetAlignment(taCenter);
    // The readout lies on top of SCRouteButton and shows the route; disabled here and without a
    // touch area after FormCreate, it leaves the touches to the key. Its controller is the one the
    // key's handler opens.
    SCRouteReadout->SetEnabled(false);
    SCRouteReadout->OnValueChange = [this](TObject* S) { SCRouteReadoutValueChange(S); };
    ReleaseShapeBevel = RackBevel(this, "ReleaseShapeBevel", 2, 262, 82, 38, 0x00181818);
    ReleaseShapeReadout = RackText(this, "ReleaseShapeReadout", "1.0", 44, 227, 36, RackHeaderOf(crParReleaseShape));
    ReleaseShapeReadout->OnValueChange = [this](TObject* S) { ReleaseShapeReadoutValueChange(S); };
    KneeReadout = RackText(this, "KneeReadout", "0.5", 44, 240, 36, RackHeaderOf(crParKnee));
    KneeReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    RackCaption(this, "ShapeLabel", "Shape", 4, 227, 38);
    RackCaption(this, "AngleLabel", "Angle", 4, 240, 38);

    // The "All" column: one knob per band row, level with the band columns' rows.
    const int32_t knobLeft = RackU + 52, labelLeft = RackU + 4;
    ReleaseShapeKnob = RackKnob(this, "ReleaseShapeKnob", knobLeft, 221, RackHeaderOf(crParReleaseShape), 1, 0, 1, cv_Lin);
    RackCaption(this, "LinLabel", "lin", knobLeft - 16, 218, 16);
    RackCaption(this, "ExpLabel1", "exp", knobLeft + 23, 218, 18);
    RackCaption(this, "InvLabel", "inv", knobLeft - 16, 234, 16);
    RackCaption(this, "ExpLabel2", "exp", knobLeft + 23, 234, 18);
    KneeKnob = RackKnob(this, "KneeKnob", knobLeft, 246, RackHeaderOf(crParKnee), 2, 0, 1, cv_Lin);
    RackCaption(this, "DynLabel", "Dyn", labelLeft, 246, 30);
    RackCaption(this, "KneeAngleLabel", "Angle", labelLeft, 258, 30);
    for (tRotary32* k : {ReleaseShapeKnob, KneeKnob}) k->OnChange = [this](TObject* S) { ControllerChange(S); };

    // One line per "All" knob. Knob points at the form's member, so the loop can store the new
    // control there.
    struct tAllRow {
        const char* Name;
        const char* Label;
        int32_t Top, Row;
        float Min, Max;
        tCurveType Curve;
        tRotary32** Knob;
    };
    // The row numbers are those of CommonRowControl: threshold 0, gain 3, range 4, attack 5 and
    // release 6. Rows 1 and 2 belong to the release shape and knee knobs made above.
    const tAllRow rows[] = {
        {"AllGainKnob", "Gain", 272, 3, -18.0f, 18.0f, cv_Lin, &AllGainKnob},
        {"AllRangeKnob", "Range", 300, 4, -24.0f, 18.0f, cv_Lin, &AllRangeKnob},
        {"AllAttackKnob", "Attack", 328, 5, 0.0005f, 0.5f, cv_RevLog10, &AllAttackKnob},
        {"AllReleaseKnob", "Rel", 356, 6, 0.005f, 5.0f, cv_RevLog10, &AllReleaseKnob},
        {"AllThresholdKnob", "Thresh", 480, 0, -80.0f, 0.0f, cv_Lin, &AllThresholdKnob},
    };
    for (const tAllRow& r : rows) {
        *r.Knob = RackKnob(this, r.Name, knobLeft, r.Top, 0, r.Row, r.Min, r.Max, r.Curve);
        (*r.Knob)->OnValueChange = [this](TObject* S) { AllKnobValueChange(S); };
        RackCaption(this, std::string(r.Name) + "Label", r.Label, labelLeft, r.Top + 4, 44);
    }
    // Assigned after the loop, because the members are null until it has run. Header 0 keeps these
    // knobs unbound, so their changes go to AllKnobChange instead of a controller.
    AllGainKnob->OnChange = [this](TObject* S) { AllGainKnobChange(S); };
    AllRangeKnob->OnChange = [this](TObject* S) { AllRangeKnobChange(S); };
    AllAttackKnob->OnChange = [this](TObject* S) { AllAttackKnobChange(S); };
    AllReleaseKnob->OnChange = [this](TObject* S) { AllReleaseKnobChange(S); };
    AllThresholdKnob->OnChange = [this](TObject* S) { AllThresholdKnobChange(S); };
    RackCaption(this, "AllBypassLabel1", "Bypass", labelLeft, 522, 44);
    RackCaption(this, "AllBypassLabel2", "All ", knobLeft, 504, 30);
    AllBypassButton = RackKey(this, "AllBypassButton", "", knobLeft, 518, 22, 22, RackHeaderOf(crParBypassAll));
    AllBypassButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    // The listen source.
    RackCaption(this, "ListenSourceLabel", "Listen Source", 9 * RackU + 4, 36, 80);
    // Only the side-chain key of this pair has a header; the band key is its opposite and is set
    // from the same controller in SCListenButtonValueChange.
    SCListenButton = RackKey(this, "SCListenButton", "S/C Listen", 9 * RackU + 4, 54, 78, 22, RackHeaderOf(crParSideChainListen));
    SCListenButton->OnValueChange = [this](TObject* S) { SCListenButtonValueChange(S); };
    BandListenButton = RackKey(this, "BandListenButton", "Band", 9 * RackU + 4, 82, 78, 22, 0);
    for (tPXButton32* b : {SCListenButton, BandListenButton})
        b->OnChange = [this](TObject* S) { SCListenButtonChange(S); };

    // The output: trim fader, readout and the meters with their scale.
    RackCaption(this, "OutputLabel", "Output", 8 * RackU + 4, 220, 60);
    OutputTrimFader = MakeControl<tVSlider32>(this, "OutputTrimFader", "", 8 * RackU + 8, 244, 21, 300);
    OutputTrimFader->MessageHeader = RackHeaderOf(crParOutputTrim);
    OutputTrimFader->SetCurveMin(-18);
    OutputTrimFader->SetCurveMax(18);
    OutputTrimFader->SetCurveType(cv_Lin);
    OutputTrimFader->SetColor(0x00404040);
    OutputTrimFader->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Labels from 18 down to -18 in steps of 6, spread over 290 pixels: the label 0 is number 3
    // and sits 145 pixels below the first.
    for (int32_t i = 0; i < 7; ++i)
        RackCaption(this, "TrimScaleLabel" + std::to_string(i), std::to_string(18 - 6 * i), 8 * RackU + 30,
                    244 + i * 290 / 6 - 2, 20);
    // Despite its name this readout is bound to the output trim, not to a band's threshold.
    BandThresholdReadout = RackText(this, "BandThresholdReadout", "0.0", 8 * RackU + 4, 552, 30, RackHeaderOf(crParOutputTrim));
    BandThresholdReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    RackCaption(this, "TrimUnitLabel", "dB", 8 * RackU + 36, 552, 16);
    RightCargoOutMeter = MakeControl<tVMeter32>(this, "RightCargoOutMeter", "", 8 * RackU + 62, 244, 8, 300);
    RightCargoOutMeter->MessageHeader = RackHeaderOf(crParRightMeter);
    RightCargoOutMeter->TouchRect = {};
    RightCargoOutMeter->SetVisible(false);
    LeftCargoOutMeter = MakeControl<tVMeter32>(this, "LeftCargoOutMeter", "", 8 * RackU + 52, 244, 8, 300);
    LeftCargoOutMeter->MessageHeader = RackHeaderOf(crParLeftMeter);
    LeftCargoOutMeter->TouchRect = {};
    LargeCargoOutMeter = MakeControl<tVMeter32>(this, "LargeCargoOutMeter", "", 8 * RackU + 52, 244, 16, 300);
    LargeCargoOutMeter->SetVisible(false);
    LargeCargoOutMeter->TouchRect = {};
    // These meters are never shown on the form. They receive each band's control level, and
    // AudioLevelTimerEvent reads their values to move the graph.
    for (int32_t b = 0; b < CargoRackBands; ++b) {
        auto* m = MakeControl<tVMeter32>(this, "Band" + std::to_string(b + 1) + "CVMeter", "", 0, 0, 4, 40);
        m->MessageHeader = RackHeaderOf(crParCVMeter, static_cast<uint8_t>(b));
        m->SetVisible(false);
        m->TouchRect = {};
        BandCVMeterControls[static_cast<size_t>(b)] = m;
    }

    // The graph and its scales.
    GraphGainBevel = RackBevel(this, "GraphGainBevel", 2 * RackU, 30, 20, 168, RackFormColour);
    GraphBevel = RackBevel(this, "GraphBevel", 2 * RackU + 21, 30, 573, 168, 0x00181818);
    GraphFrequencyBevel = RackBevel(this, "GraphFrequencyBevel", 2 * RackU + 20, 198, 575, 14, RackFormColour);
    // One label every 28 pixels, raised by 7 so that the middle of the 15 pixel label meets its
    // gain line.
    for (int32_t i = 0; i < 7; ++i)
        RackCaption(this, "GraphGainLabel" + std::to_string(i), std::to_string(18 - 6 * i), 2 * RackU,
                    30 + i * 168 / 6 - 7, 19)
            ->SetAlignment(taRightJustify);
    const char* frequencies[] = {"30", "60", "120", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    const float hz[] = {30, 60, 120, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (size_t i = 0; i < std::size(frequencies); ++i) {
        // Log-spaced like the graph's x axis (20 Hz .. 20 kHz).
        const auto x = static_cast<int32_t>(std::lround(std::log10(hz[i] / 20.0f) / 3.0f * 573.0f));
        // Three decades span 573 pixels, so 30 Hz lands at 34 and 1 kHz at 325. Taking off 10
        // centres the 20 pixel label there.
        RackCaption(this, std::string("GraphFrequencyLabel") + frequencies[i], frequencies[i], 2 * RackU + 21 + x - 10, 198,
                    20)
            ->SetAlignment(taCenter);
    }
    // The two screen masks are round, while the colour mask is a fully filled square.
    ControlPointScreenMask = RackDisc(13, false);
    ControlPointTouchedScreenMask = RackDisc(13, false);
    ControlPointColourMask = RackDisc(13, true);

    AssignedRowArrow = RackBevel(this, "AssignedRowArrow", RackU + 1, 0, 5, 9, clRed);
    AssignedRowArrow->SetVisible(false);
    AssignedRow1aArrow = RackBevel(this, "AssignedRow1aArrow", RackU + 1, 228, 5, 9, clRed);
    AssignedRow1aArrow->SetVisible(false);

    AudioLevelTimer = Make<TTimer>(this);
    // Runs every 10 ms from construction on, so the handler has to cope with a graph that does not
    // exist yet.
    AudioLevelTimer->SetInterval(10);
    AudioLevelTimer->OnTimer = [this](TObject* S) { AudioLevelTimerEvent(S); };

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// The band frames come first, since the rescaling, the widened touch areas and the later averages
// work on them. nBands is set ahead of everything because BandAverage divides by it.
void TCargoRackChannelForm::FormCreate(TObject* Sender) {
    nBands = CargoRackBands;
    CreateBandFrames();
    Rescale();
    nWS = 0;
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = false;
    UsesTouchTurn = false;
    ChannelLabel = ChannelNameLabel;

    // Enlarges the touch area by the given margins and leaves the drawn size alone. Calls add up.
    auto widen = [](tIndicator32* C, int32_t L, int32_t T, int32_t R, int32_t B) {
        C->TouchRect = {C->TouchRect.Left - L, C->TouchRect.Top - T, C->TouchRect.Right + R, C->TouchRect.Bottom + B};
    };
    auto everyRotary = [](TComponent& Owner, const std::function<void(tRotary32&)>& Do) {
        for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
            if (auto* k = dynamic_cast<tRotary32*>(Owner.Components(i))) Do(*k);
    };
    auto curved = [&](tRotary32& k) {
        k.SetCurvedTrack(true);
        widen(&k, 5, 5, 5, 5);
    };
    // The form's knobs and those inside the frames have different owners, so each owner's
    // component list is walked by itself.
    everyRotary(*this, curved);
    for (TCargoRackBandFrame* f : BandFrames) everyRotary(*f, curved);
    // Comes on top of the 5 pixels from curved, so this knob reaches 15 pixels out on each side.
    widen(ReleaseShapeKnob, 10, 10, 10, 10);
    // The captions stand up to 48 designed pixels left of these controls and take no touch, so
    // widening by 50 makes a touch on a caption reach its control.
    for (tIndicator32* c : {static_cast<tIndicator32*>(KneeKnob), static_cast<tIndicator32*>(AllGainKnob),
                            static_cast<tIndicator32*>(AllRangeKnob), static_cast<tIndicator32*>(AllAttackKnob),
                            static_cast<tIndicator32*>(AllReleaseKnob), static_cast<tIndicator32*>(AllThresholdKnob),
                            static_cast<tIndicator32*>(AllBypassButton)})
        widen(c, 50, 0, 0, 0);
    OutputTrimFader->SetGradPositions(RackTrimGrades);
    OutputTrimFader->Mark1Pos = 6;
    OutputTrimFader->Mark2Pos = 17;

    ReleaseShapeGraph = CreateReleaseShapeGraph(*ReleaseShapeBevel);
    // AudioLevelTimerEvent walks this list, which stays in band order so that the index is also
    // the graph's band number.
    BandCVMeters.assign(BandCVMeterControls.begin(), BandCVMeterControls.end());
    MeterScale = CreateMeterScale(RightCargoOutMeter, true);
    if (MeterScale) {
        MeterScale->SetColor(clSilver);
        MeterScale->Font().SetColor(clSilver);
        MeterScale->Font().SetSize(6);
        MeterScale->SetWidth(17);
        MeterScale->SetLeft(MeterScale->Left() + 1);
    }
    // Starts as mono: the left meter takes the place of the hidden right one until SetStereoMode
    // finds a stereo link.
    LeftCargoOutMeter->SetLeft(RightCargoOutMeter->Left());
    SCRouteReadout->TouchRect = {};
    SetHeight(DesignedClientHeight);
}

// Recomputes the column grid from one rounded-up unit instead of trusting the separately rounded
// positions, so column edges stay evenly spaced. A factor of 1.5 gives 128 pixels per column and a
// form 1282 wide.
void TCargoRackChannelForm::Rescale() {
    RescaleChildControls(*this, true, false, WideScreenFactor);
    const auto u = static_cast<int32_t>(std::ceil(85 * WideScreenFactor));
    SetWidth(10 * u + 2);
    FormBevel->SetBounds(0, FormBevel->Top(), Width(), FormBevel->Height());
    for (tPXBevel32* b : {Bevel1, NameBevel}) b->SetBounds(u, b->Top(), u + 1, b->Height());
    Bevel3->SetBounds(3 * u, Bevel3->Top(), u + 1, Bevel3->Height());
    Bevel5->SetBounds(5 * u, Bevel5->Top(), u + 1, Bevel5->Height());
    Bevel7->SetBounds(7 * u, Bevel7->Top(), u + 1, Bevel7->Height());
    Bevel9->SetBounds(9 * u + 1, Bevel9->Top(), u + 1, Bevel9->Height());
    Bevel8->SetBounds(8 * u, Bevel8->Top(), u + 2, Bevel8->Height());
    HorLineBevel->SetBounds(u, HorLineBevel->Top(), 8 * u + 1, HorLineBevel->Height());
    // Read after the child controls were rescaled, so it is the new width of the gain scale.
    const int32_t gain = GraphGainBevel->Width();
    // Fills the space between the gain scale and the last column. At a unit of 85 and a scale of
    // 20 it starts at 191, is 573 wide and ends at 764, just short of the bevel at 766.
    GraphBevel->SetBounds(2 * u + gain + 1, GraphBevel->Top(), 7 * u - gain - 2, GraphBevel->Height());
    GraphFrequencyBevel->SetBounds(GraphBevel->Left() - 1, GraphFrequencyBevel->Top(), GraphBevel->Width() + 2,
                                   GraphFrequencyBevel->Height());
}

// Bound controls report to ControllerChange. The paired side-chain keys have their own handlers,
// as just the external and split keys carry a controller and their partners must be kept opposite.
void TCargoRackChannelForm::ConnectBandFrame(TCargoRackBandFrame& F) {
    for (tIndicator32* c : {static_cast<tIndicator32*>(F.BandGainKnob), static_cast<tIndicator32*>(F.BandRangeKnob),
                            static_cast<tIndicator32*>(F.BandAttackKnob), static_cast<tIndicator32*>(F.BandReleaseKnob),
                            static_cast<tIndicator32*>(F.BandThresholdFader),
                            static_cast<tIndicator32*>(F.BandBypassButton)})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    F.BandSoloButton->OnChange = [this](TObject* S) { BandSoloButtonChange(S); };
    for (tPXButton32* b : {F.InternalSCButton, F.ExternalSCButton})
        b->OnChange = [this](TObject* S) { BandFrameExternalSCButtonChange(S); };
    F.ExternalSCButton->OnValueChange = [this](TObject* S) { BandFrameExternalSCButtonValueChange(S); };
    for (tPXButton32* b : {F.SplitSCButton, F.WideSCButton})
        b->OnChange = [this](TObject* S) { BandFrameSplitSCButtonChange(S); };
    F.SplitSCButton->OnValueChange = [this](TObject* S) { BandFrameSplitSCButtonValueChange(S); };
    // Besides updating its text, a band readout refreshes the matching "All" knob, so the averages
    // follow changes that come from elsewhere.
    F.BandGainReadout->OnValueChange = [this](TObject* S) { BandFrameBandGainReadoutValueChange(S); };
    F.BandRangeReadout->OnValueChange = [this](TObject* S) { BandFrameBandRangeReadoutValueChange(S); };
    F.BandAttackReadout->OnValueChange = [this](TObject* S) { BandFrameBandAttackReadoutValueChange(S); };
    F.BandReleaseReadout->OnValueChange = [this](TObject* S) { BandFrameBandReleaseReadoutValueChange(S); };
    F.BandThresholdReadout->OnValueChange = [this](TObject* S) { BandFrameBandThresholdReadoutValueChange(S); };
    F.BandBypassLabel->OnValueChange = [this](TObject* S) { BandFrameBandBypassLabelValueChange(S); };
    F.BandSoloLabel->OnValueChange = [this](TObject* S) { BandFrameSoloLabelValueChange(S); };
}

void TCargoRackChannelForm::PlaceBandFrame(TCargoRackBandFrame& F, int32_t L, const TCargoRackBandFrame& Designed) {
    F.SetParent(this);
    // Position and size come from the designed frame before its contents are rescaled; the
    // background is then stretched to the frame's final width.
    F.SetBounds(L, Designed.Top(), Designed.Width(), Designed.Height());
    RescaleControlsWidenBevels(F, true, false, WideScreenFactor);
    F.BackgroundImage->SetWidth(F.Width());
}

// The bound controller decides the band. Without one the header's band byte is used, so 0x021F07
// gives 2, and a control with neither gives -1.
int32_t TCargoRackChannelForm::BandOf(const TControl* Control) const {
    if (const tController* c = BoundController(Control)) return c->ID.Band;
    const auto* i = dynamic_cast<const tIndicator32*>(Control);
    return i && i->MessageHeader != 0 ? static_cast<int32_t>((i->MessageHeader >> 16) & 0xFF) : -1;
}

std::string TCargoRackChannelForm::ValueText(const TControl* Control) const {
    const tController* c = BoundController(Control);
    // An unbound control, such as an "All" knob, has no text of its own and yields an empty
    // string.
    return c ? GetStringValue(*c, true, c->OutputValue).str() : "";
}

// ---- Channel, stereo and meters ----

void TCargoRackChannelForm::SetChannel(tChannel* aChannel) {
    // The name editor and the route popup refer to the outgoing channel, so both are closed before
    // the channel changes.
    if (ChannelNameLabel->Editor) ChannelNameLabel->EditorExit(ChannelNameLabel->Editor);
    if (RoutingForm) CloseHeldForm(RoutingForm);
    const bool wasAssigned = FadersAssigned;
    // Gives the strips back while AssignedRow still names the row in use, and remembers to take
    // them again below. The other branch resets the marks alone.
    if (wasAssigned) AssignFaders(false);
    else HighlightAssignment(false);
    TChannelForm::SetChannel(aChannel);
    OutputTrimFader->Mark2Pos = 17;
    if (aChannel) {
        SetStereoMode();
        ChannelNumberLabel->SetCaption(std::to_string(aChannel->DataRec.nLogicalChannel) + ".");
    }
    // The keys without a controller of their own take their state from their twins'.
    if (aChannel) {
        // Called by hand because a key without a controller gets no value change of its own; the
        // handlers set both keys of a pair from the one controller.
        for (TCargoRackBandFrame* f : BandFrames) {
            BandFrameExternalSCButtonValueChange(f->ExternalSCButton);
            BandFrameSplitSCButtonValueChange(f->SplitSCButton);
        }
        SCListenButtonValueChange(SCListenButton);
    }
    // These read the band controls, so they have to follow the base call and the key updates
    // above.
    SetAllGainKnobPosition();
    SetAllRangeKnobPosition();
    SetAllAttackKnobPosition();
    SetAllReleaseKnobPosition();
    SetAllThresholdKnobPosition();
    SetAllSideChainButtonStates();
    SetAllGraphSplitState();
    SetGraphListenState();
    if (GenericGraph) GenericGraph->UpdateChanges();
    SetRotaryValueChange();
    // A row that was on the faders comes back for the new channel, but stays off when there is
    // none.
    if (wasAssigned) AssignFaders(aChannel != nullptr);
    // The screen's presets list follows a rack, and closes for another kind of channel.
    if (aChannel && ExpandedFormCalls().PresetsFormOpen(nWS)) {
        const tChannel* shown = ExpandedFormCalls().PresetsFormChannel(nWS);
        // The high part of the ID is the kind of channel: 0x0503 and 0x0507 match, 0x0603 does
        // not. A list showing no channel is closed as well.
        if (shown && shown->DataRec.ID >> 8 == aChannel->DataRec.ID >> 8)
            ExpandedFormCalls().SetPresetsFormChannel(nWS, *aChannel, CopyToFolded);
        else
            ExpandedFormCalls().ClosePresetsForm(nWS);
    }
}

void TCargoRackChannelForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    const tController* link = Channel ? Channel->FindController(mtCargoRackModule, 0, crParStereoLink) : nullptr;
    // No channel or no link controller counts as mono.
    const bool stereo = link && link->NextValue != 0;
    RightCargoOutMeter->SetVisible(stereo);
    // In stereo the left meter moves out by its own width and a gap of 2 pixels; in mono it covers
    // the right meter's place.
    LeftCargoOutMeter->SetLeft(stereo ? RightCargoOutMeter->Left() - LeftCargoOutMeter->Width() - 2
                                      : RightCargoOutMeter->Left());
}

// The scale and the meters must change together, or the colour zones would no longer agree with
// the numbers beside them.
void TCargoRackChannelForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    SetMeterColourPositions(LeftCargoOutMeter, aStandard);
    SetMeterColourPositions(RightCargoOutMeter, aStandard);
    for (TCargoRackBandFrame* f : BandFrames) SetMeterColourPositions(f->BandLevelMeter, aStandard);
}

// Picks the key that accompanies a control when it is put on the touch-turner. Header 0 stands for
// the unbound "All" knobs and leads to the common bypass.
tIndicator32* TCargoRackChannelForm::GetAssociatedButton(uint32_t Header) {
    if (Header == 0) return AllBypassButton;
    const auto parameter = static_cast<uint8_t>(Header & 0xFF);
    const auto band = static_cast<int32_t>((Header >> 16) & 0xFF);
    TCargoRackBandFrame* frame = band < static_cast<int32_t>(BandFrames.size()) ? BandFrames[static_cast<size_t>(band)]
                                                                               : nullptr;
    switch (parameter) {
        case crParFrequency: case crParSlope:
            // A bell's frequency and slope belong to one band and get its bypass. A crossover is
            // shared by neighbouring bands, so the common bypass is used.
            return frame && GenericGraph && GenericGraph->ParametricBands.test(static_cast<size_t>(band))
                       ? static_cast<tIndicator32*>(frame->BandBypassButton)
                       : AllBypassButton;
        // Threshold goes with listen instead of bypass; the "LISTEN" text in umTouchScreen has to
        // agree with this.
        case crParThreshold: return frame ? frame->BandSoloButton : nullptr;
        case crParKnee: case crParReleaseShape: return AllBypassButton;
        case crParOutputTrim: return nullptr;
        default: return frame ? frame->BandBypassButton : nullptr;
    }
}

// ---- The row on the surface faders ----

void TCargoRackChannelForm::AssignFaders(bool Assign) {
    // Other holders of the faders are released on the first take only. A repeated call with true
    // just refreshes strips that are already held, as after a change of name or row.
    if (Assign && !FadersAssigned) {
        if (TMasterFadersForm* masters = MasterFadersForm()) masters->ReleaseMasterFaderOverrides(Owner());
        if (TSurfaceForm* surface = RackFirstSurfaceForm()) surface->ReleaseSurfaceFaderOverrides(dynamic_cast<TForm*>(Owner()));
    }
    const uint8_t function = FaderFunctionState().FaderFunction[0];
    if (function == 0 || (function >= 4 && function <= 19)) SurfaceFormCalls().SetSurfaceFaderFunction(0, ffSolo);
    // Set even if the screen has no fader section, so the row still counts as chosen and its marks
    // are drawn.
    FadersAssigned = Assign;
    tSurfaceSection* section = RackFaderSection(nWS);
    if (section && Assign) {
        const std::string title =
            Channel ? std::to_string(Channel->DataRec.nLogicalChannel) + ". " + Channel->DataRec.Title.str() : "";
        for (int32_t s = 1; s <= RackStrips; ++s) {
            const int32_t i = s - 1;
            tSurfaceFader* fader = section->GetFader(i);
            tSurfaceLCD* lcd = section->GetChannelLCD(i);
            // Whatever the strip held before is dropped first: the fader and its three text
            // places.
            tSurfaceAssigner::AssignFader(fader, false, nullptr);
            for (int32_t t = 1; t <= 3; ++t) tSurfaceAssigner::AssignLCD(lcd, t, nullptr);
            if (s >= RackFirstStrip && s <= RackLastStrip) {
                // Strip 4 is column 0, the common column, strips 5 to 10 are the band columns and
                // strip 11 is column 7, the output trim.
                const int32_t column = s - RackFirstStrip;
                TControl* control = GetRowControl(column, AssignedRow);
                const std::string name = GetLCDName(column, AssignedRow).substr(0, 31);
                tSurfaceAssigner::AssignFader(fader, false, control);
                tSurfaceAssigner::AssignLCD(lcd, 3, control);
                // In the first column just the release shape and the knee have a controller to
                // take a value from; the "All" knobs show their name alone.
                const std::string value =
                    s != RackFirstStrip || control == ReleaseShapeKnob || control == KneeKnob ? ValueText(control) : "";
                if (lcd) {
                    DrawChannelLCD(*lcd, title, name, value, 16, GetLCDColour(column, AssignedRow), false, false, true,
                                   false);
                    lcd->SetContext(RackLCDContext);
                }
                if (s == RackFirstStrip) {
                    tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), static_cast<TControl*>(nullptr));
                    // The first strip's mute key bypasses all bands and its solo key is left free.
                    tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), AllBypassButton);
                } else if (s == RackLastStrip) {
                    tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), static_cast<TControl*>(nullptr));
                    tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), static_cast<TControl*>(nullptr));
                } else {
                    // Strip 5 asks for place 0 and strip 10 for place 5. A place without a band
                    // gives a null frame, which clears both keys.
                    const int32_t band = BandOnStrip(s - 5);
                    TCargoRackBandFrame* frame =
                        band >= 0 && band < static_cast<int32_t>(BandFrames.size()) ? BandFrames[static_cast<size_t>(band)]
                                                                                   : nullptr;
                    tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), frame ? frame->BandSoloButton : nullptr);
                    tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), frame ? frame->BandBypassButton : nullptr);
                }
            } else {
                tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), static_cast<TControl*>(nullptr));
                tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), static_cast<TControl*>(nullptr));
                // The switches are freed even without a display; everything after this needs one.
                if (!lcd) continue;
                if (s == RackCaptionStrip) {
                    lcd->SetContext(RackCaptionContext);
                    lcd->SetTextColour(RackCaptionSlot, 0xFFFFFF);
                    DisplayLCDCaption(*lcd, "CARGO_RACK", false);
                    lcd->SendText(RackCaptionSlot, RackCaptionStyle,
                                  "CARGO RACK " + (Channel ? CargoRackTypeName(Channel->CargoRackType()) : ""));
                    SetLCDColourIndex(lcd, 1, true, true);
                    SetLCDScreenColour(lcd, 2);
                } else {
                    ClearLCD(lcd);
                }
            }
        }
    } else if (section) {
        // Releasing touches strips 4 to 11 alone, the ones that held the row, and leaves the other
        // strips as they are.
        for (int32_t s = RackFirstStrip; s <= RackLastStrip; ++s) {
            const int32_t i = s - 1;
            tSurfaceAssigner::AssignFader(section->GetFader(i), false, nullptr);
            tSurfaceAssigner::AssignLCD(section->GetChannelLCD(i), 3, nullptr);
            tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), static_cast<TControl*>(nullptr));
            tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), static_cast<TControl*>(nullptr));
        }
    }
    // Runs for both directions, so the marks on screen agree with the strips even when there is no
    // section.
    HighlightAssignment(Assign);
    if (TMasterFadersForm* masters = MasterFadersForm()) masters->DrawCurrentBankLCD(0);
}

void TCargoRackChannelForm::HighlightAssignment(bool Assigned) {
    TColor colour = RackMarkRed;
    // Without an assignment every fader mark returns to white, not just the row's, as the
    // touch-turner may have coloured one outside it.
    if (!Assigned) {
        for (TCargoRackBandFrame* f : BandFrames) RackRedraw(f->BandThresholdFader, RackMarkWhite);
        RackRedraw(OutputTrimFader, RackMarkWhite);
        colour = RackMarkWhite;
    }
    for (int32_t column = 0; column < CargoRackColumns; ++column) {
        // The row's controls are found through AssignedRow. When the row changes, the old marks
        // must be removed before the new number is stored, or the old knobs would stay lit.
        TControl* c = GetRowControl(column, AssignedRow);
        if (auto* k = dynamic_cast<tRotary32*>(c)) {
            k->SetGlyphIndex(Assigned ? 1 : 0);
            k->Invalidate();
        } else if (auto* f = dynamic_cast<tVSlider32*>(c); f && Assigned) {
            if (f == OutputTrimFader) RackRedraw(f, colour);
            else SetFaderMarkColour(colour);
        }
    }
    ShowAssignedRowArrow();
}

void TCargoRackChannelForm::SetFaderMarkColour(TColor Colour) {
    for (TCargoRackBandFrame* f : BandFrames) RackRedraw(f->BandThresholdFader, Colour);
}

// ---- Touches ----

void TCargoRackChannelForm::umTouchScreen(TMessage& Message) {
    const auto state = static_cast<uint8_t>(Message.WParam);
    // The pressed control is fetched before the base handles a release, because afterwards it may
    // no longer be recorded.
    TControl* released = state == tsRelease ? PressedControl() : nullptr;
    const std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    // The base handling can end in this form being destroyed, so no member may be used until the
    // token has been checked.
    if (alive.expired()) return;
    TControl* control = state == tsRelease ? released : PressedControl();
    auto* c = dynamic_cast<tIndicator32*>(control);
    if (!c) return;
    if (state == tsTouch && c != GenericGraph) {
        const auto parameter = static_cast<uint8_t>(c->MessageHeader & 0xFF);
        const bool keyOrLabel = dynamic_cast<tPXButton32*>(c) || dynamic_cast<tPXLabel32*>(c);
        // Faders count by themselves; keys and labels count when they belong to threshold or trim,
        // so that a touch on the readout acts like one on its fader.
        if (dynamic_cast<tVSlider32*>(c) || (keyOrLabel && (parameter == crParThreshold || parameter == crParOutputTrim))) {
            if (SurfaceCommandState().MouseWheelTouchTurn) {
                tIndicator32* target = c;
                if (TouchTurnerCalls().TouchTurnerControl() != c) {
                    auto* slider = dynamic_cast<tVSlider32*>(c);
                    TColor colour = slider ? slider->GradColour() : clWhite;
                    const int32_t band = BandOf(c);
                    // A touch on the threshold's label or readout is redirected to the band's
                    // fader, which is what the touch-turner will then move. The colour is the one
                    // of the band's knobs.
                    if (parameter == crParThreshold && band >= 0 && band < static_cast<int32_t>(BandFrames.size())) {
                        TCargoRackBandFrame* f = BandFrames[static_cast<size_t>(band)];
                        target = f->BandThresholdFader;
                        colour = f->BandGainKnob->GradColour();
                        RackRedraw(f->BandThresholdFader, RackMarkRed);
                    } else if (parameter == crParOutputTrim) {
                        target = OutputTrimFader;
                        colour = OutputTrimFader->GradColour();
                        RackRedraw(OutputTrimFader, RackMarkRed);
                    }
                    // Takes the red mark off the fader that was turned before, unless it is the
                    // same one. Controls of other parameters are left alone.
                    if (auto* previous = dynamic_cast<tVSlider32*>(FTouchTurnControl); previous && previous != target) {
                        const auto p = static_cast<uint8_t>(previous->MessageHeader & 0xFF);
                        if (p == crParThreshold || p == crParOutputTrim) RackRedraw(previous, RackMarkWhite);
                    }
                    FTouchTurnControl = target;
                    TouchTurnerCalls().TouchTurnerAssignRotary(target, GetAssociatedButton(target->MessageHeader),
                                                               colour);
                    const int32_t row = c->HelpContext;
                    int32_t column = -1;
                    // The name comes from the column where the target stands in the touched
                    // control's row. If it is found in none, the name stays empty.
                    for (int32_t col = 0; col < CargoRackColumns && column < 0; ++col)
                        if (GetRowControl(col, row) == target) column = col;
                    const std::string name = column >= 0 ? RackSingleSpaced(GetLCDName(column, row)) : "";
                    const std::string key = parameter == crParThreshold ? "LISTEN"
                                            : parameter == crParOutputTrim ? ""
                                                                           : "BYPASS";
                    TouchTurnerCalls().TouchTurnerSetLCDColour(Channel ? Channel->DataRec.Title.str() : "", name, "",
                                                               key, colour);
                }
            } else if (c->HelpContext != AssignedRow || !FadersAssigned) {
                // The order matters: marks are removed for the old row, then the row changes, then
                // the new row is assigned and marked.
                HighlightAssignment(false);
                AssignedRow = std::clamp(c->HelpContext, 0, CargoRackRows - 1);
                AssignFaders(true);
                if (alive.expired()) return;
            }
        }
    }
    if (GenericGraph && control == GenericGraph) {
        // The two halves of LParam are signed 16-bit positions, so 0xFFF6 means -10 and a drag
        // past the left or top edge stays negative. They are then made relative to the graph.
        const int32_t x = static_cast<int16_t>(Message.LParam & 0xFFFF) - GenericGraph->Left();
        const int32_t y = static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF) - GenericGraph->Top();
        if (state == tsRelease) GenericGraph->Release();
        else if (state == tsTouch) GenericGraph->Touch(x, y);
        else if (state == tsSlide) GenericGraph->Slide(x, y);
    }
}

// ---- The "All" knobs ----

int32_t TCargoRackChannelForm::BandAverage(tIndicator32* (*BandControl)(TCargoRackBandFrame&)) const {
    if (BandFrames.empty() || nBands <= 0) return 0;
    int32_t sum = 0;
    for (TCargoRackBandFrame* f : BandFrames) sum += BandControl(*f)->Value();
    return sum / nBands;
}

void TCargoRackChannelForm::SetAllGainKnobPosition() {
    // The average is stored beside the knob because AllKnobChange measures the next movement from
    // it.
    AllGainPosition = BandAverage(RackGainOf);
    AllGainKnob->SetValue(AllGainPosition);
}
void TCargoRackChannelForm::SetAllRangeKnobPosition() {
    AllRangePosition = BandAverage(RackRangeOf);
    AllRangeKnob->SetValue(AllRangePosition);
}
void TCargoRackChannelForm::SetAllAttackKnobPosition() {
    AllAttackPosition = BandAverage(RackAttackOf);
    AllAttackKnob->SetValue(AllAttackPosition);
}
void TCargoRackChannelForm::SetAllReleaseKnobPosition() {
    AllReleasePosition = BandAverage(RackReleaseOf);
    AllReleaseKnob->SetValue(AllReleasePosition);
}
void TCargoRackChannelForm::SetAllThresholdKnobPosition() {
    AllThresholdPosition = BandAverage(RackThresholdOf);
    AllThresholdKnob->SetValue(AllThresholdPosition);
}

void TCargoRackChannelForm::AllKnobChange(tRotary32& AllKnob, int32_t& Position,
                                          tIndicator32* (*BandControl)(TCargoRackBandFrame&)) {
    // The knob works as a relative control: its distance from the stored average is added to every
    // band, which keeps the bands' differences.
    int32_t delta = AllKnob.Value() - Position;
    // The step shrinks so that no band leaves 0..255.
    for (TCargoRackBandFrame* f : BandFrames) {
        // With the average at 120 and the knob turned to 140, the step is 20. A band at 245 cuts
        // it to 10, so every band moves by 10 and the knob is put back to 130.
        const int32_t v = BandControl(*f)->Value();
        if (v + delta > 255) delta = 255 - v;
        else if (v + delta < 0) delta = -v;
    }
    if (delta != 0)
        for (TCargoRackBandFrame* f : BandFrames) {
            tIndicator32* c = BandControl(*f);
            c->SetValue(c->Value() + delta);
            // The band control's own handler is run so that its controller receives the new
            // position as if the band had been moved by hand.
            if (c->OnChange) c->OnChange(c);
        }
    Position += delta;
    AllKnob.SetValue(Position);
}

void TCargoRackChannelForm::AllGainKnobChange(TObject*) { AllKnobChange(*AllGainKnob, AllGainPosition, RackGainOf); }
void TCargoRackChannelForm::AllRangeKnobChange(TObject*) { AllKnobChange(*AllRangeKnob, AllRangePosition, RackRangeOf); }
void TCargoRackChannelForm::AllAttackKnobChange(TObject*) {
    AllKnobChange(*AllAttackKnob, AllAttackPosition, RackAttackOf);
}
void TCargoRackChannelForm::AllReleaseKnobChange(TObject*) {
    AllKnobChange(*AllReleaseKnob, AllReleasePosition, RackReleaseOf);
}
void TCargoRackChannelForm::AllThresholdKnobChange(TObject*) {
    AllKnobChange(*AllThresholdKnob, AllThresholdPosition, RackThresholdOf);
}

// An "All" knob has no controller to drive a fader, so the first strip's fader is positioned here.
void TCargoRackChannelForm::AllKnobValueChange(TObject* Sender) {
    auto* knob = dynamic_cast<tRotary32*>(Sender);
    if (!knob || !FadersAssigned || knob->HelpContext != AssignedRow) return;
    tSurfaceSection* section = RackFaderSection(nWS);
    tSurfaceFader* fader = section ? section->GetFader(RackFirstStrip - 1) : nullptr;
    // A fader under a finger is left alone, so the motor does not work against the hand.
    if (fader && !fader->Touched()) fader->SetPosition(static_cast<uint8_t>(std::clamp(knob->Value(), 0, 255)));
}

void TCargoRackChannelForm::SetAllSideChainButtonStates() {
    bool anyInt = false, anyExt = false, anySplit = false, anyWide = false;
    for (TCargoRackBandFrame* f : BandFrames) {
        anyInt = anyInt || f->InternalSCButton->Value() != 0;
        anyExt = anyExt || f->ExternalSCButton->Value() != 0;
        anySplit = anySplit || f->SplitSCButton->Value() != 0;
        anyWide = anyWide || f->WideSCButton->Value() != 0;
    }
    // A common key lights when no band disagrees. Five internal bands and one external leave both
    // keys dark, as does a form without bands.
    AllInternalSCButton->SetValue(anyInt && !anyExt ? 1 : 0);
    AllExternalSCButton->SetValue(anyExt && !anyInt ? 1 : 0);
    AllSplitSCButton->SetValue(anySplit && !anyWide ? 1 : 0);
    AllWideSCButton->SetValue(anyWide && !anySplit ? 1 : 0);
}

void TCargoRackChannelForm::SetAllGraphSplitState() {
    if (!GenericGraph) return;
    // Stops at the shorter of the two lists, since the graph's bands and the frames are counted
    // separately.
    for (size_t b = 0; b < BandFrames.size() && b < GenericGraph->FilterBands.size(); ++b)
        GenericGraph->FilterBands[b].Split = BandFrames[b]->SplitSCButton->Value() != 0;
}

void TCargoRackChannelForm::SetGraphListenState() {
    if (GenericGraph) GenericGraph->BandListen = BandListenButton->Value() != 0;
}

// Without a side-chain route the external keys cannot be used. A lit key is put out before it is
// disabled; the controllers are not written here.
void TCargoRackChannelForm::EnableExternalButtons(bool Enabled) {
    std::vector<tPXButton32*> keys{AllExternalSCButton};
    for (TCargoRackBandFrame* f : BandFrames) keys.push_back(f->ExternalSCButton);
    for (tPXButton32* b : keys) {
        if (!Enabled && b->Value() != 0) b->SetValue(0);
        b->SetEnabled(Enabled);
    }
}

// ---- Side chain and listen ----

namespace {
// Climbs from a control through its parents to the band frame that holds it. Null in gives null
// out, so the handlers can pass an unchecked cast.
TCargoRackBandFrame* RackFrameOf(const TControl* Control) {
    for (const TControl* c = Control; c; c = c->Parent())
        if (auto* f = dynamic_cast<TCargoRackBandFrame*>(const_cast<TControl*>(c))) return f;
    return nullptr;
}
} // namespace

void TCargoRackChannelForm::BandFrameExternalSCButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    TCargoRackBandFrame* f = RackFrameOf(b);
    if (!b || !f) return;
    // Pressing the lit key of the pair would switch it off and leave none chosen, so it is lit
    // again and nothing is sent.
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    const bool external = b == f->ExternalSCButton;
    // Both keys write to the one controller that sits on the external key: 1 for external, 0 for
    // internal.
    if (tController* c = BoundController(f->ExternalSCButton)) UpdateController(*c, external ? 1.0f : 0.0f);
    if (external) f->InternalSCButton->SetValue(0);
    else f->ExternalSCButton->SetValue(0);
    SetAllSideChainButtonStates();
}

void TCargoRackChannelForm::BandFrameExternalSCButtonValueChange(TObject* Sender) {
    TCargoRackBandFrame* f = RackFrameOf(dynamic_cast<TControl*>(Sender));
    if (!f) return;
    // Takes the controller's coming value rather than the keys' state, and rounds it. With no
    // controller the band counts as internal.
    const tController* c = BoundController(f->ExternalSCButton);
    const bool external = c && std::nearbyint(c->NextValue) != 0;
    f->ExternalSCButton->SetValue(external ? 1 : 0);
    f->InternalSCButton->SetValue(external ? 0 : 1);
    SetAllSideChainButtonStates();
}

void TCargoRackChannelForm::BandFrameSplitSCButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    TCargoRackBandFrame* f = RackFrameOf(b);
    if (!b || !f) return;
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    // The same scheme as the external pair, with the graph's split flags brought up to date before
    // it is redrawn.
    const bool split = b == f->SplitSCButton;
    if (tController* c = BoundController(f->SplitSCButton)) UpdateController(*c, split ? 1.0f : 0.0f);
    if (split) f->WideSCButton->SetValue(0);
    else f->SplitSCButton->SetValue(0);
    SetAllSideChainButtonStates();
    SetAllGraphSplitState();
    if (GenericGraph) GenericGraph->UpdateChanges();
}

void TCargoRackChannelForm::BandFrameSplitSCButtonValueChange(TObject* Sender) {
    TCargoRackBandFrame* f = RackFrameOf(dynamic_cast<TControl*>(Sender));
    if (!f) return;
    // An unbound split key reads as wide, so one key of the pair is lit in every case.
    const tController* c = BoundController(f->SplitSCButton);
    const bool split = c && std::nearbyint(c->NextValue) != 0;
    f->SplitSCButton->SetValue(split ? 1 : 0);
    f->WideSCButton->SetValue(split ? 0 : 1);
    SetAllSideChainButtonStates();
    SetAllGraphSplitState();
    if (GenericGraph) GenericGraph->UpdateChanges();
}

void TCargoRackChannelForm::AllExternalSCButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    const float value = b == AllExternalSCButton ? 1.0f : 0.0f;
    // Bands without a bound controller are passed over. The common keys are then worked out from
    // the band keys, not from the key that was pressed.
    for (TCargoRackBandFrame* f : BandFrames)
        if (tController* c = BoundController(f->ExternalSCButton)) UpdateController(*c, value);
    SetAllSideChainButtonStates();
}

void TCargoRackChannelForm::AllSplitSCButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    const bool split = b == AllSplitSCButton;
    for (size_t i = 0; i < BandFrames.size(); ++i) {
        if (tController* c = BoundController(BandFrames[i]->SplitSCButton)) UpdateController(*c, split ? 1.0f : 0.0f);
        // The graph's flag is set straight from the choice, without waiting for the band keys to
        // follow.
        if (GenericGraph && i < GenericGraph->FilterBands.size()) GenericGraph->FilterBands[i].Split = split;
    }
    SetAllSideChainButtonStates();
    if (GenericGraph) GenericGraph->UpdateChanges();
}

void TCargoRackChannelForm::SCListenButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    // The pair shares the side-chain listen controller: the side-chain key sends 1 and the band
    // key 0.
    const bool sideChain = b == SCListenButton;
    if (tController* c = BoundController(SCListenButton)) UpdateController(*c, sideChain ? 1.0f : 0.0f);
    if (sideChain) BandListenButton->SetValue(0);
    else SCListenButton->SetValue(0);
    SetGraphListenState();
    if (GenericGraph) GenericGraph->UpdateChanges();
}

void TCargoRackChannelForm::SCListenButtonValueChange(TObject*) {
    const tController* c = BoundController(SCListenButton);
    const bool sideChain = c && std::nearbyint(c->NextValue) != 0;
    SCListenButton->SetValue(sideChain ? 1 : 0);
    // Exactly one of the two ends up lit; without a controller it is the band key. Setting the
    // keys comes before SetGraphListenState, which reads them.
    BandListenButton->SetValue(sideChain ? 0 : 1);
    SetGraphListenState();
    if (GenericGraph) GenericGraph->UpdateChanges();
}

void TCargoRackChannelForm::BandSoloButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // The listener hears of a solo that is switched on, not off, and before the controller is
    // changed.
    if (b && b->Value() != 0 && fOnBandSoloActivated) fOnBandSoloActivated(b);
    ControllerChange(Sender);
}

void TCargoRackChannelForm::SCRouteReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    tController* c = readout ? readout->TagController : nullptr;
    if (!c) return;
    // An open popup follows a route changed elsewhere, provided it shows this very controller. The
    // route number is the upper half of the float's bit pattern, and the unsigned cast keeps the
    // shift from copying the sign.
    if (RoutingForm && RoutingController == c)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm,
                                                  static_cast<int32_t>(static_cast<uint32_t>(SingleBits(c->OutputValue)) >> 16));
    UpdateReadout(*readout, GetStringValue(*c, false, c->Value).str());
    // External keys are usable while the route value is above zero.
    EnableExternalButtons(c->OutputValue > 0);
}

void TCargoRackChannelForm::RackRoutingButtonChange(TObject*) {
    tController* route = SCRouteReadout->TagController;
    // The key opens and closes the popup. If the open one belongs to the same route this press
    // just closes it; one left from another route is replaced.
    if (RoutingForm) {
        const bool same = RoutingController == route;
        CloseHeldForm(RoutingForm);
        if (same) {
            SCRouteButton->SetValue(0);
            return;
        }
    }
    if (route) RoutingForm = ChannelRoutingCalls().CreateRoutingForm(Owner());
    if (!route || !RoutingForm) {
        SCRouteButton->SetValue(0);
        return;
    }
    // Hands the popup the address of the member that the other methods test to learn whether it is
    // open.
    RoutingForm->SetVarPointer(&RoutingForm);
    RoutingController = route;
    ChannelRoutingCalls().SetRoutingFormSurface(*RoutingForm, nWS);
    ChannelRoutingCalls().SetRoutingFormController(*RoutingForm, *route, false, SCRouteButton);
    SCRouteButton->SetValue(1);
    TTouchForm& popup = *RoutingForm;
    // Stands 6 pixels left of the key with its lower edge on the form's. A popup taller than the
    // form starts at 0 instead of above the top edge.
    popup.SetBounds(Left() + SCRouteButton->Left() - popup.Width() - 6, std::max(0, Height() - popup.Height()),
                    popup.Width(), popup.Height());
    popup.Show();
}

// ---- Readouts and labels ----

void TCargoRackChannelForm::BandFrameBandGainReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    SetAllGainKnobPosition();
}
void TCargoRackChannelForm::BandFrameBandRangeReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    SetAllRangeKnobPosition();
}
void TCargoRackChannelForm::BandFrameBandThresholdReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    SetAllThresholdKnobPosition();
}
void TCargoRackChannelForm::BandFrameBandAttackReadoutValueChange(TObject* Sender) {
    TCargoRackBandFrame* f = RackFrameOf(dynamic_cast<TControl*>(Sender));
    // Attack and release have a second label beside the number, which is passed along so that text
    // and label change together.
    if (auto* r = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*r, f ? f->BandAttackReadoutLabel : nullptr);
    SetAllAttackKnobPosition();
}
void TCargoRackChannelForm::BandFrameBandReleaseReadoutValueChange(TObject* Sender) {
    TCargoRackBandFrame* f = RackFrameOf(dynamic_cast<TControl*>(Sender));
    if (auto* r = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*r, f ? f->BandReleaseReadoutLabel : nullptr);
    SetAllReleaseKnobPosition();
}

void TCargoRackChannelForm::BandFrameSoloLabelValueChange(TObject* Sender) {
    auto* l = dynamic_cast<tPXLabel32*>(Sender);
    const tController* c = l ? l->TagController : nullptr;
    if (!l) return;
    // Lime while the band is listened to; an unbound label is drawn as off.
    l->Font().SetColor(c && c->OutputValue != 0 ? clLime : clWhite);
    l->Invalidate();
}

void TCargoRackChannelForm::BandFrameBandBypassLabelValueChange(TObject* Sender) {
    auto* l = dynamic_cast<tPXLabel32*>(Sender);
    const tController* c = l ? l->TagController : nullptr;
    if (!l) return;
    l->Font().SetColor(c && c->OutputValue != 0 ? TColor{0x6060FF} : clWhite);
    l->Invalidate();
}

void TCargoRackChannelForm::ReleaseShapeReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    auto* r = dynamic_cast<tPXLabel32*>(Sender);
    // The drawing takes the controller's output value directly, so it does not depend on the
    // rounding of the text.
    if (const tController* c = r ? r->TagController : nullptr; c && ReleaseShapeGraph)
        ReleaseShapeGraph->SetReleaseShape(c->OutputValue);
}

void TCargoRackChannelForm::ChannelNameLabelRelease(TObject*) {
    tPXLabel32& l = *ChannelNameLabel;
    // Editing starts when the last finger has left the label, and not while an editor is already
    // open.
    if (l.Enabled() && l.Editable() && !l.Editor && l.TouchCount == 0) l.Edit();
}

void TCargoRackChannelForm::ChannelNameLabelValueChange(TObject* Sender) {
    ChannelLabelValueChange(Sender);
    // Assigning again redraws the strips, whose displays carry the channel's title.
    if (FadersAssigned) AssignFaders(true);
}

void TCargoRackChannelForm::RackChannelLabelChange(TObject* Sender) {
    ChannelLabelChange(Sender);
    // A ganged pair shares its name. The partner's ID differs in the lowest bit, so 0x0204 and
    // 0x0205 find each other from either side.
    if (!Channel || Channel->DataRec.GangMember == 0 || !Console()) return;
    if (tChannel* partner = Console()->FindChannelID(static_cast<uint16_t>(Channel->DataRec.ID ^ 1)))
        SetChannelName(*partner, Channel->DataRec.Title.str(), false, OptionActive(nWS));
}

void TCargoRackChannelForm::AudioLevelTimerEvent(TObject*) {
    if (!GenericGraph) return;
    // Meter position 219 is 0 dB with half a decibel per step: 199 gives -10 dB and 255 gives +18
    // dB. All levels are set first and the graph is refreshed once at the end.
    for (size_t b = 0; b < BandCVMeters.size() && b < GenericGraph->FilterBands.size(); ++b)
        GenericGraph->SetAudioControlLevel(static_cast<int32_t>(b), static_cast<float>(BandCVMeters[b]->Value() - 219) / 2.0f);
    GenericGraph->RefreshAudio();
}

// Serves the two columns that do not depend on bands. The last column is the output trim in every
// row; columns between give null, as does an unknown row in column 0.
TControl* TCargoRackChannelForm::CommonRowControl(int32_t Column, int32_t Row) const {
    if (Column == CargoRackColumns - 1) return OutputTrimFader;
    if (Column != 0) return nullptr;
    switch (Row) {
        case 0: return AllThresholdKnob;
        case 1: return ReleaseShapeKnob;
        case 2: return KneeKnob;
        case 3: return AllGainKnob;
        case 4: return AllRangeKnob;
        case 5: return AllAttackKnob;
        case 6: return AllReleaseKnob;
        default: return nullptr;
    }
}

// Leaves out the five "All" knobs, because AllKnobValueChange is already their handler and would
// be overwritten.
void TCargoRackChannelForm::SetRotariesValueChange() {
    const std::vector<tRotary32*> all{AllGainKnob, AllRangeKnob, AllAttackKnob, AllReleaseKnob, AllThresholdKnob};
    auto set = [&](TComponent& Owner) {
        for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
            if (auto* k = dynamic_cast<tRotary32*>(Owner.Components(i)); k && std::ranges::find(all, k) == all.end())
                k->OnValueChange = [this](TObject* S) { RotaryValueChange(S); };
    };
    set(*this);
    for (TCargoRackBandFrame* f : BandFrames) set(*f);
}

void TCargoRackChannelForm::RotaryValueChange(TObject* Sender) {
    auto* k = dynamic_cast<tRotary32*>(Sender);
    tController* c = k ? BoundController(k) : nullptr;
    // Sends the knob's value on when the controller does not have it yet. The comparison stops a
    // change that came from the controller from being sent back, and a value being typed is left
    // alone.
    if (c && k->CurveValue() != c->OutputValue && !k->TextInput()) ControllerChange(Sender);
}

} // namespace zx
