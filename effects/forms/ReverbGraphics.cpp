/*
 * Draws a reverb program over time and lets the window's handles and sliders move the panel's
 * rotaries. The constructor creates the controls, FormCreate fits them to the panel and creates
 * the graph and filter slider, and SetChannel then loads the program and looks up the rotaries, so
 * it needs FormCreate to have run. After that, ControllerChange carries rotary changes into the
 * window, while the touch handlers set a rotary and pass its value to the panel's
 * UpdateController. Shared globals keep the open window and time span by screen; a new window
 * takes its span from there.
 */
#include "effects/forms/ReverbGraphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "channel_forms/forms/ValueTexts.h"
#include "effects/FXModules.h"
#include "effects/ReverbParameters.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/ReverbGraphs.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/FormControls.h"
#include "ui/ReverbGraphs.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The constant exists so that the registration runs during static initialisation. A unit reset
// puts the defaults back: graph hidden, 5 s on the eight screens, and no window registered. It
// clears the window pointers without closing the windows.
const bool ReverbGraphicsResetRegistered =
    RegisterUnitReset("ReverbGraphics", [] { ReverbGraphicsGlobals() = tReverbGraphicsGlobals{}; });

} // namespace

// The local static is built on the first call, so code that runs during another unit's static
// initialisation can use it whatever the link order.
tReverbGraphicsGlobals& ReverbGraphicsGlobals() {
    static tReverbGraphicsGlobals globals;
    return globals;
}

// There is one flag for the whole console: Index does not select a screen here and is just passed
// on with the broadcast.
void ReverbGraphViewCommand(int32_t Index, int32_t Value, bool Send) {
    ReverbGraphicsGlobals().ReverbGraphVisible = Value != 0;
    if (Send) LinkCalls().NetBroadcastCommand(ReverbGraphCommandSection, ReverbGraphViewSubID, Index, Value);
}

// The span travels as the bits of a float, not as a number: 5.0 s arrives as 0x40A00000, which is
// 1084227584. This stores the span for the next window that FormCreate sets up; it does not reach
// into a graph that is already open.
void ReverbGraphScaleCommand(int32_t Index, int32_t Value, bool Send) {
    const float span = std::bit_cast<float>(Value);
    // A peer's span of 0, below 0 or NaN would divide the graph's times by nothing.
    if (!(span >= ReverbGraphShortestScale && span <= ReverbGraphLongestScale)) return;
    auto& scales = ReverbGraphicsGlobals().ReverbGraphScales;
    // An Index outside 0..7 has no slot and stores nothing, but the command is still broadcast
    // below when Send is set.
    if (Index >= 0 && Index < int32_t(scales.size())) scales[size_t(Index)] = span;
    if (Send) LinkCalls().NetBroadcastCommand(ReverbGraphCommandSection, ReverbGraphScaleSubID, Index, Value);
}

// The list has to exist before CommandList() is used, hence EnsureCommandList first. Both handlers
// drop the list and the sub ID and put the remaining arguments straight into the functions above.
void RegisterReverbGraphicsCommands() {
    EnsureCommandList();
    tCommandList& commands = CommandList();
    commands.CreateItem(ReverbGraphCommandSection, ReverbGraphViewSubID, "View Reverb graph", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Send) {
                            ReverbGraphViewCommand(Index, Value, Send);
                        },
                        0, 1);
    commands.CreateItem(ReverbGraphCommandSection, ReverbGraphScaleSubID, "Reverb graph scale", 0,
                        [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Send) {
                            ReverbGraphScaleCommand(Index, Value, Send);
                        },
                        0, 0);
}

// ==== The graph window ====

namespace {
namespace reverbwindow {

// Parameter numbers as they stand in the low byte of a control's MessageHeader. ParProgram is the
// exception in use: it is looked up on the module to learn which program is loaded.
constexpr uint8_t ParMix = 1, ParPreDelay = 15, ParDecay = 18, ParFilter = 20, ParERLevel = 46, ParHiDamp = 55,
                  ParProgram = 128;
constexpr TColor WindowColour = 0x00202020, GroupColour = 0x00303030, CaptionColour = 0x00C0C0C0;
constexpr TColor SliderTrackColour = 0x00404040;
// The console types with the wide layouts; the single-screen one is 2 pixels lower.
constexpr int32_t Solvane8 = 26, Solvane1 = 27;
constexpr int32_t HandleSize = 14, FilterKnobSize = 14;

// The parameter is the low byte of the message header and the band is the byte at bits 16 to 23. A
// header of 0x00010014 gives parameter 20 and band 1, the filter's second band. A control that is
// no tIndicator32 gives 0, which matches none of the parameter numbers above.
uint8_t ParameterOf(const TControl& C) {
    auto* d = dynamic_cast<const tIndicator32*>(&C);
    return d ? static_cast<uint8_t>(d->MessageHeader) : 0;
}
// Band 0 is also the answer for a control that is no tIndicator32, so check the parameter before
// relying on the band.
uint8_t BandOf(const TControl& C) {
    auto* d = dynamic_cast<const tIndicator32*>(&C);
    return d ? static_cast<uint8_t>(d->MessageHeader >> 16) : 0;
}

// A handle picture: a filled square with a light rim.
TGlyphStrip Handle(TColor32 Fill, TColor32 Rim) {
    auto b = std::make_shared<TBitmap32>(HandleSize, HandleSize);
    // Alpha 0 everywhere first, so the outermost pixel ring, which neither rectangle covers, stays
    // transparent around the handle.
    b->Clear(0x00000000);
    b->FillRect({2, 2, HandleSize - 2, HandleSize - 2}, Fill);
    b->FrameRect({1, 1, HandleSize - 1, HandleSize - 1}, Rim);
    return b;
}

// A filter knob: the normal picture with the touched one to its right.
TGlyphStrip FilterKnob(TColor32 Fill) {
    auto b = std::make_shared<TBitmap32>(2 * FilterKnobSize, FilterKnobSize);
    b->Clear(0x00000000);
    // The two pictures lie side by side, the normal one from x = 0 and the touched one from x =
    // 14. The touched one is white whatever Fill is.
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t x = k * FilterKnobSize;
        b->FillRect({x + 1, 3, x + FilterKnobSize - 1, FilterKnobSize - 3}, k == 0 ? Fill : 0xFFFFFFFF);
        b->FrameRect({x, 2, x + FilterKnobSize, FilterKnobSize - 2}, 0xFF000000);
    }
    return b;
}

// Such a button is a holder for a picture, not something to press: it stays hidden and disabled,
// and FormCreate hands its glyphs to the graph or the filter slider.
tPXButton32* PictureButton(TForm* Form, const std::string& Name, TGlyphStrip Picture) {
    // The size is read from Picture here, before the next statement moves it away; swapping the
    // two would dereference an empty pointer.
    tPXButton32* b = MakeButton(Form, Name, "", 0, 0, Picture->Width(), Picture->Height(), false);
    b->SetGlyphs(std::move(Picture));
    b->SetVisible(false);
    b->SetEnabled(false);
    return b;
}

// Captions are 12 pixels high and get an empty touch rectangle, so they offer no area of their own
// to touch.
tPXLabel32* WindowCaption(TForm* Form, const std::string& Name, const std::string& Text, int32_t Left, int32_t Top,
                    int32_t Width) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Text, Left, Top, Width, 12);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(CaptionColour);
    l->Font().SetSize(7);
    l->TouchRect = {};
    return l;
}

tPXBevel32* Group(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                  TColor Colour) {
    auto* b = MakeControl<tPXBevel32>(Form, Name, "", Left, Top, Width, Height);
    b->SetColor(Colour);
    b->SetBorderSize(1);
    b->SetBorderColour1(0x00606060);
    b->SetBorderColour2(0x00101010);
    b->TouchRect = {};
    return b;
}

// The shape decides the knob's proportions, not the slider type. The 21 x 219 ER slider gets a
// knob 19 wide and 14 high, the 277 x 25 sliders one 14 wide and 21 high.
template <class S> S* Slider(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                             int32_t Height) {
    auto* s = MakeControl<S>(Form, Name, "", Left, Top, Width, Height);
    s->SetColor(GroupColour);
    s->SetKnobWidth(Width < Height ? Width - 2 : 14);
    s->SetKnobHeight(Width < Height ? 14 : Height - 4);
    return s;
}

// The sliders' look beside the graph: a thin dark track without marks.
void StyleSlider(tVSlider32& S, bool SetTrackLength) {
    S.AutoSize = false;
    S.TrackColour = SliderTrackColour;
    S.SetGradPositions("");
    S.TrackEndMark = 0;
    S.SetTrackWidth(3);
    // The track is as long as the knob can travel across the width: 277 - 14 = 263 pixels for the
    // horizontal sliders. The upright ER slider passes false, since the same sum would give it 21
    // - 19 = 2 pixels.
    if (SetTrackLength) S.TrackLength = S.Width() - S.KnobWidth();
    S.Mark1Pos = 0;
    S.Mark2Pos = 0;
    S.FlashPos = 0;
}

} // namespace reverbwindow
namespace rw = reverbwindow;
} // namespace

// Creates the controls at their designed coordinates and wires the sliders. The graph and the
// filter slider do not exist yet, because they are built on bevels whose final size is known in
// FormCreate.
TReverbGraphicsForm::TReverbGraphicsForm(TComponent* AOwner, tPXButton32* aCallingButton, TFXChannelForm* aReverbForm)
    : TTouchForm(AOwner), ReverbForm(aReverbForm), CallingButton(aCallingButton) {
    SetName("ReverbGraphicsForm");
    // Kept as a copy, because ForgetPanel clears ReverbForm while the destructor still needs the
    // screen number to free its slot.
    FScreen = ReverbForm ? ReverbForm->nWS : 0;
    SetResizable(false);
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : {static_cast<tIndicator32*>(TitleLabel1), static_cast<tIndicator32*>(TitleLabel2),
                            static_cast<tIndicator32*>(Separator_Bevel), static_cast<tIndicator32*>(CloseButton)})
        if (c) c->SetVisible(false);
    SetColor(rw::WindowColour);
    SetBounds(Left(), Top(), DesignedWidth, DesignedHeight);

    tPXBevel321 = rw::Group(this, "tPXBevel321", 2, 2, DesignedWidth - 4, DesignedHeight - 4, rw::WindowColour);
    tPXBevel322 = rw::Group(this, "tPXBevel322", 32, 240, 326, 33, rw::GroupColour);
    tPXBevel323 = rw::Group(this, "tPXBevel323", 362, 240, 323, 33, rw::GroupColour);
    tPXBevel324 = rw::Group(this, "tPXBevel324", 633, 10, 52, 226, rw::GroupColour);

    ReverbGraphPanel = MakeControl<TPanel>(this, "ReverbGraphPanel", "", 32, 12, 598, 222);
    ReverbGraphPanel->SetColor(clBlack);
    ReverbGraphPanel->BevelOuter = bvNone;
    ReverbGraphBevel = MakeControl<tPXBevel32>(this, "ReverbGraphBevel", "", 0, 0, 598, 222);
    // Inside the panel the bevel's coordinates count from the panel's corner, not the window's.
    // TouchForm has to subtract the panel's position for the same reason.
    ReverbGraphBevel->SetParent(ReverbGraphPanel);
    ReverbGraphBevel->SetColor(clBlack);
    ReverbFilterBevel = MakeControl<tPXBevel32>(this, "ReverbFilterBevel", "", 635, 12, 38, 212);
    ReverbFilterBevel->SetColor(clBlack);
    ReverbFilterBevel->TouchRect = {};
    HiFilterFreqReadout = rw::WindowCaption(this, "HiFilterFreqReadout", "40.0k", 651, 12, 34);
    LoFilterFreqReadout = rw::WindowCaption(this, "LoFilterFreqReadout", "40.0", 651, 200, 34);
    for (tPXLabel32* r : {HiFilterFreqReadout, LoFilterFreqReadout}) r->Font().SetColor(clWhite);
    HzLabel = rw::WindowCaption(this, "HzLabel", "Hz", 635, 224, 30);

    ERSlider = rw::Slider<tVSlider32>(this, "ERSlider", 11, 6, 21, 219);
    ERLabel = rw::WindowCaption(this, "ERLabel", "ER", 13, 226, 20);
    ViewLabel = rw::WindowCaption(this, "ViewLabel", "view", 36, 250, 26);
    ScaleSlider = rw::Slider<tHSlider32>(this, "ScaleSlider", 62, 244, 277, 25);
    // These are the limits ReverbGraphScaleCommand checks against, so the slider's range and the
    // accepted range must be changed together.
    ScaleSlider->SetCurveMin(ReverbGraphShortestScale);
    ScaleSlider->SetCurveMax(ReverbGraphLongestScale);
    ScaleSlider->SetCurveType(cv_Lin);
    ScaleLabel = rw::WindowCaption(this, "ScaleLabel", "scale", 340, 250, 26);
    DryLabel = rw::WindowCaption(this, "DryLabel", "dry", 366, 250, 20);
    DryWetSlider = rw::Slider<tHSlider32>(this, "DryWetSlider", 386, 244, 277, 25);
    WetLabel = rw::WindowCaption(this, "WetLabel", "wet", 664, 250, 20);

    ERSlider->OnChange = [this](TObject* S) { ERSliderChange(S); };
    DryWetSlider->OnChange = [this](TObject* S) { DryWetSliderChange(S); };
    ScaleSlider->OnChange = [this](TObject* S) { ScaleSliderChange(S); };
    for (tVSlider32* s : {ERSlider, static_cast<tVSlider32*>(DryWetSlider), static_cast<tVSlider32*>(ScaleSlider)}) {
        s->OnTouch = [this](TObject* S) { SliderTouch(S); };
        s->OnRelease = [this](TObject* S) { SliderRelease(S); };
    }

    DecayControlPointButton = rw::PictureButton(this, "DecayControlPointButton", rw::Handle(0xFFE0E0E0, 0xFF606060));
    DecayControlPointTouchedButton =
        rw::PictureButton(this, "DecayControlPointTouchedButton", rw::Handle(0xFFFFC000, 0xFFFFFFFF));
    PreDelayControlPointButton = rw::PictureButton(this, "PreDelayControlPointButton", rw::Handle(0xFFFFFFFF, 0xFF606060));
    PreDelayControlPointTouchedButton =
        rw::PictureButton(this, "PreDelayControlPointTouchedButton", rw::Handle(0xFFFF8000, 0xFFFFFFFF));
    HiFilterButton = rw::PictureButton(this, "HiFilterButton", rw::FilterKnob(0xFF3060FF));
    LoFilterButton = rw::PictureButton(this, "LoFilterButton", rw::FilterKnob(0xFFFF4040));
}

// The slot is cleared just when it still holds this window. If a newer window of the same screen
// has registered itself meanwhile, its entry must survive this one's end.
TReverbGraphicsForm::~TReverbGraphicsForm() {
    auto& forms = ReverbGraphicsGlobals().ReverbGraphicsForms;
    const int32_t screen = Screen();
    if (screen >= 0 && screen < int32_t(forms.size()) && forms[size_t(screen)] == this) forms[size_t(screen)] = nullptr;
}

// After this the rotary handlers find null pointers and return, SetVariables does nothing and
// FormClose leaves the button alone. The scale slider keeps working, as it needs no part of the
// panel.
void TReverbGraphicsForm::ForgetPanel() {
    ReverbForm = nullptr;
    CallingButton = nullptr;
    DryWetknob = PreDelayKnob = DecayKnob = ERKnob = HiFilterKnob = LoFilterKnob = nullptr;
}

// The order matters: the window takes the panel's width, then Rescale lays out the wide types from
// that width, and the graph is created last, on a bevel that already has its final size.
void TReverbGraphicsForm::FormCreate(TObject* Sender) {
    const int32_t type = Session().ConsoleType;
    SetBounds(Left(), Top(), ReverbForm ? ReverbForm->Width() : DesignedWidth,
              DesignedHeight - (type == rw::Solvane1 ? 2 : 0));
    // The outer bevel fills the window.
    tPXBevel321->SetBounds(2, 2, Width() - 4, Height() - 4);
    if (type == rw::Solvane8 || type == rw::Solvane1) Rescale();
    TTouchForm::FormCreate(Sender);
    if (ReverbForm) {
        // Puts the window's lower edge on the panel's upper edge, overlapping by two borders, but
        // not above the screen's top. With a height of 277 and a border of 2, a panel at 400 gives
        // 400 + 4 - 277 = 127, and a panel at 200 would give -73 and so gets 0.
        SetBounds(ReverbForm->Left(), std::max(0, ReverbForm->Top() + 2 * BorderWidth() - Height()), Width(), Height());
    }
    const int32_t screen = Screen();
    auto& g = ReverbGraphicsGlobals();
    if (screen >= 0 && screen < int32_t(g.ReverbGraphicsForms.size())) g.ReverbGraphicsForms[size_t(screen)] = this;
    // A screen number outside the table falls back to 5 s, the same span the table starts with.
    const float scale = screen >= 0 && screen < int32_t(g.ReverbGraphScales.size()) ? g.ReverbGraphScales[size_t(screen)]
                                                                                      : 5.0f;

    rw::StyleSlider(*ScaleSlider, true);
    rw::StyleSlider(*DryWetSlider, true);
    rw::StyleSlider(*ERSlider, false);
    // Widens the touch area by 8 pixels on each side, as the slider is narrow. At its designed
    // place, 11, 6 with 21 x 219, it reaches from 3, -2 to 40, 233.
    ERSlider->TouchRect = {ERSlider->Left() - 8, ERSlider->Top() - 8, ERSlider->Left() + ERSlider->Width() + 8,
                           ERSlider->Top() + ERSlider->Height() + 8};
    ScaleSlider->SetCurveValue(scale);

    // Whole milliseconds, halves to the even neighbour.
    const auto span = static_cast<int32_t>(std::nearbyint(double(scale) * 1000.0));
    // The touched picture goes before the normal one, and the pre-delay pair before the decay
    // pair. The span is in milliseconds here, while SetMaxTime is later given seconds. The filter
    // slider below takes the graph as an argument, so the graph has to be made first.
    ReverbGraph = CreateReverbGraph(*ReverbGraphBevel, PreDelayControlPointTouchedButton->Glyphs(),
                                    PreDelayControlPointButton->Glyphs(), DecayControlPointTouchedButton->Glyphs(),
                                    DecayControlPointButton->Glyphs(), span);
    if (ReverbGraph) ReverbGraph->OnChange = [this](TObject* S) { ReverbGraphChange(S); };
    ReverbFilter = CreateFilterSlider(*ReverbFilterBevel, HiFilterButton->Glyphs(), LoFilterButton->Glyphs(), ReverbGraph);
    if (ReverbFilter) ReverbFilter->OnChange = [this](TObject* S) { ReverbFilterChange(S); };
}

// Works from the right edge inwards: readouts, filter bevel, then the graph with what is left
// beside the ER slider. In a window 800 wide the outer edge is 798, the filter bevel starts at 798
// - 34 - 36 = 728 and the graph gets 728 - 32 = 696 pixels. The filter bevel loses 2 pixels per
// call, so a second call would not give the same layout.
void TReverbGraphicsForm::Rescale() {
    const int32_t outerRight = tPXBevel321->Left() + tPXBevel321->Width();
    ReverbFilterBevel->SetBounds(outerRight - HiFilterFreqReadout->Width() - (ReverbFilterBevel->Width() - 2),
                                 ReverbFilterBevel->Top(), ReverbFilterBevel->Width() - 2, ReverbFilterBevel->Height());
    const int32_t filterRight = ReverbFilterBevel->Left() + ReverbFilterBevel->Width();
    for (tPXLabel32* r : {HiFilterFreqReadout, LoFilterFreqReadout}) r->SetLeft(filterRight - 2);
    tPXBevel324->SetBounds(ReverbFilterBevel->Left() - 2, tPXBevel324->Top(), outerRight - ReverbFilterBevel->Left(),
                           tPXBevel324->Height());
    const int32_t graphLeft = ERSlider->Left() + ERSlider->Width();
    const int32_t graphWidth = ReverbFilterBevel->Left() - graphLeft;
    ReverbGraphPanel->SetBounds(graphLeft, ReverbGraphPanel->Top(), graphWidth, ReverbGraphPanel->Height());
    ReverbGraphBevel->SetBounds(0, 0, graphWidth, ReverbGraphBevel->Height());
    // The dry/wet group to the right edge.
    WetLabel->SetLeft(outerRight - 4 - WetLabel->Width());
    // Adds up the dry/wet group from the right. With the outer edge at 798, the wet label starts
    // at 774 and the group at 774 - 277 - 20 - 4 = 473; the slider then runs from 493 to 770,
    // leaving 4 pixels before the label.
    const int32_t groupLeft = WetLabel->Left() - DryWetSlider->Width() - DryLabel->Width() - 4;
    tPXBevel323->SetBounds(groupLeft, tPXBevel323->Top(), outerRight - groupLeft, tPXBevel323->Height());
    DryLabel->SetLeft(tPXBevel323->Left());
    DryWetSlider->SetLeft(DryLabel->Left() + DryLabel->Width());
    HzLabel->SetLeft(ReverbFilterBevel->Left());
}

// Resets the panel's graph button so that it does not stay down without a window. The button is
// skipped once ForgetPanel has run.
void TReverbGraphicsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (CallingButton) CallingButton->SetValue(0);
    SetChannel(nullptr);
    TTouchForm::FormClose(Sender, Action);
}

// The program number is the value of a controller on the channel's first module, rounded to a
// whole number. A null or empty channel, or a first module without that controller, leaves the
// window as it is. SetVariables comes last because it feeds the rotaries' values to the graph,
// which must have the new program's parameter list and tables by then.
void TReverbGraphicsForm::SetChannel(tChannel* aChannel) {
    tModule* first = aChannel && aChannel->Count() > 0 ? aChannel->Items(0) : nullptr;
    const tController* program = first ? first->FindController(0, rw::ParProgram) : nullptr;
    if (!program) return;
    LoadParameterList(static_cast<uint16_t>(std::lround(program->NextValue)));
    SetFrequencyLUTs(*first);
    SetVariables();
}

// A program without a resource block keeps the graph's previous list. The graph takes over
// ownership of the new one.
void TReverbGraphicsForm::LoadParameterList(uint16_t ProgramID) {
    const std::span<const uint8_t> block = FXProgramResource(ProgramID);
    if (block.empty() || !ReverbGraph) return;
    ReverbGraph->SetParameters(std::make_unique<tReverbParameterList>(block));
    ReverbGraph->Invalidate();
}

// Gives the graph the tables of the high damping and of both filter bands. A controller's current
// table goes before its library's; with neither, the graph is handed null. Bands the module lacks
// are skipped.
void TReverbGraphicsForm::SetFrequencyLUTs(tModule& FXModule) {
    if (!ReverbGraph) return;
    auto lut = [](const tController& c) -> pResponseLUT {
        if (c.CurrentResponseLUT) return c.CurrentResponseLUT;
        return c.Lib ? c.Lib->ResponseLUT : nullptr;
    };
    const struct {
        uint8_t Parameter, Band;
    } tables[] = {{rw::ParHiDamp, 0}, {rw::ParFilter, 0}, {rw::ParFilter, 1}};
    // Mind the argument order: FindController takes the band first, SetFrequencyLUT the parameter
    // first.
    for (const auto& t : tables)
        if (const tController* c = FXModule.FindController(t.Band, t.Parameter))
            ReverbGraph->SetFrequencyLUT(t.Parameter, t.Band, lut(*c));
}

// Finds the panel's rotaries by the parameter in their message header and remembers them. Should
// two rotaries carry the same parameter and band, the later component wins.
void TReverbGraphicsForm::SetVariables() {
    if (!ReverbForm) return;
    std::vector<tRotary32*> rotaries;
    for (int32_t i = 0; i < ReverbForm->ComponentCount(); ++i) {
        auto* r = dynamic_cast<tRotary32*>(ReverbForm->Components(i));
        if (!r) continue;
        rotaries.push_back(r);
        switch (rw::ParameterOf(*r)) {
        case rw::ParMix:
            DryWetknob = r;
            DryWetSlider->SetValue(r->Value());
            break;
        case rw::ParPreDelay: PreDelayKnob = r; break;
        case rw::ParDecay: DecayKnob = r; break;
        case rw::ParFilter: (rw::BandOf(*r) != 0 ? LoFilterKnob : HiFilterKnob) = r; break;
        case rw::ParERLevel:
            ERKnob = r;
            ERSlider->SetValue(r->Value());
            break;
        default: break;
        }
    }
    // A second pass, because a filter rotary leads to UpdateFrequencies, which reads both filter
    // knobs; within the first loop one of them could still be missing or belong to the previous
    // lookup. The mix is left out, as its slider was set above and the graph does not show it.
    for (tRotary32* r : rotaries)
        if (rw::ParameterOf(*r) != rw::ParMix) ControllerChange(r);
}

// Dry/wet ends at its slider and returns early. Other parameters, including those without a case
// here, go on to the graph with their band and curve value.
void TReverbGraphicsForm::ControllerChange(TControl* Control) {
    auto* rotary = dynamic_cast<tRotary32*>(Control);
    if (!rotary) return;
    const uint8_t p = rw::ParameterOf(*rotary);
    switch (p) {
    case rw::ParMix: DryWetSlider->SetValue(rotary->Value()); return;
    case rw::ParFilter: UpdateFrequencies(); break;
    case rw::ParERLevel: ERSlider->SetValue(rotary->Value()); break;
    default: break;
    }
    if (ReverbGraph) ReverbGraph->SetController(p, rw::BandOf(*rotary), rotary->CurveValue());
}

// The filter slider counts from the low end: index 1 is the high filter and index 0 the low one.
// ChangeValue runs before ValuePositions is read, so that the readout is placed beside the knob's
// new position.
void TReverbGraphicsForm::UpdateFrequencies() {
    if (!ReverbFilter) return;
    auto show = [this](const tRotary32* Knob, int32_t Index, tPXLabel32& Readout) {
        if (!Knob) return;
        // The controller's own frequency where the knob is bound: the knob only has steps.
        const float f = Knob->TagController ? Knob->TagController->OutputValue : Knob->CurveValue();
        ReverbFilter->ChangeValue(Index, f);
        Readout.SetCaption(FormatFrequencyText(f).Text + (f >= 1000 ? "k" : ""));
        Readout.SetTop(ReverbFilter->Top() + ReverbFilter->ValuePositions[size_t(Index)]);
    };
    show(HiFilterKnob, 1, *HiFilterFreqReadout);
    show(LoFilterKnob, 0, *LoFilterFreqReadout);
}

// For moves made on the graph or the filter slider. A rotary without a bound controller still
// updates the graph, but nothing is sent through the panel.
void TReverbGraphicsForm::KnobMoved(tRotary32& Knob) {
    if (ReverbForm && Knob.TagController) ReverbForm->UpdateController(*Knob.TagController, Knob.CurveValue());
    if (ReverbGraph) ReverbGraph->SetController(reverbwindow::ParameterOf(Knob), reverbwindow::BandOf(Knob),
                                                Knob.CurveValue());
}

void TReverbGraphicsForm::ReverbGraphChange(TObject*) {
    if (!ReverbGraph) return;
    tRotary32* knob = nullptr;
    // Picks the rotary by the touched handle, 1 for pre-delay and 0 for decay, and notes its raw
    // value in the same go. That value later tells whether the drag moved anything. With no handle
    // touched or no rotary known, the drag is ignored.
    const int32_t before = [&] {
        switch (ReverbGraph->TouchedIndex) {
        case 1: knob = PreDelayKnob; break;
        case 0: knob = DecayKnob; break;
        default: break;
        }
        return knob ? knob->Value() : 0;
    }();
    if (!knob) return;
    if (knob == PreDelayKnob) {
        // One raw step of the pre-delay per pixel.
        knob->SetValue(std::clamp(before + ReverbGraph->DragDistance, 0, 255));
    } else {
        // Pixels become milliseconds through the visible span: at 5000 ms over 500 pixels, 3
        // pixels are 30 ms, added to the rotary as 0.03 s. If 1 pixel, 10 ms, is too little for a
        // step, the count is kept and the next pixel tries 20 ms. The product is taken in 64 bits
        // so it cannot overflow, and a view without width gives 0.
        DecayDragAccumulator += ReverbGraph->DragDistance;
        const int32_t view = ReverbGraph->Curve ? ReverbGraph->Curve->ViewWidth : 0;
        const int32_t ms = view > 0 ? int32_t(int64_t(ReverbGraph->MaxTime) * DecayDragAccumulator / view) : 0;
        knob->SetCurveValue(knob->CurveValue() + float(ms) / 1000.0f);
        // Pixels worth less than a step add up until they move the rotary.
        if (knob->Value() != before) DecayDragAccumulator = 0;
    }
    // Sends a change just when the raw value differs, so dragging against an end stop or below one
    // step sends nothing.
    if (knob->Value() != before) KnobMoved(*knob);
}

// One pixel is one raw step, held within 0..255: from 250 a drag of 10 ends at 255.
// UpdateFrequencies follows KnobMoved because it prefers the bound controller's frequency, and the
// controller has to hear of the change first.
void TReverbGraphicsForm::ReverbFilterChange(TObject*) {
    if (!ReverbFilter) return;
    tRotary32* knob = ReverbFilter->TouchedIndex == 0 ? LoFilterKnob : ReverbFilter->TouchedIndex == 1 ? HiFilterKnob
                                                                                                       : nullptr;
    if (!knob) return;
    const int32_t before = knob->Value();
    knob->SetValue(std::clamp(before + ReverbFilter->DragDistance, 0, 255));
    if (knob->Value() == before) return;
    KnobMoved(*knob);
    UpdateFrequencies();
}

// Glyph 1 is the touched look and glyph 0, set again in SliderRelease, the normal one.
void TReverbGraphicsForm::SliderTouch(TObject* Sender) {
    if (auto* s = dynamic_cast<tIndicator32*>(Sender)) s->SetGlyphIndex(1);
}

void TReverbGraphicsForm::SliderRelease(TObject* Sender) {
    if (auto* s = dynamic_cast<tIndicator32*>(Sender)) s->SetGlyphIndex(0);
}

// The graph is set directly because the command stores and broadcasts the span but does not touch
// an open graph. The float's bits are sent, matching what ReverbGraphScaleCommand unpacks.
void TReverbGraphicsForm::ScaleSliderChange(TObject*) {
    const float seconds = ScaleSlider->CurveValue();
    if (ReverbGraph) ReverbGraph->SetMaxTime(seconds);
    ReverbGraphScaleCommand(Screen(), std::bit_cast<int32_t>(seconds), true);
}

// Copies the raw value, so slider and rotary must share one raw range. The graph is left out, as
// the mix is not drawn there.
void TReverbGraphicsForm::DryWetSliderChange(TObject*) {
    if (!DryWetknob) return;
    DryWetknob->SetValue(DryWetSlider->Value());
    if (ReverbForm && DryWetknob->TagController)
        ReverbForm->UpdateController(*DryWetknob->TagController, DryWetknob->CurveValue());
}

// Unlike KnobMoved, this does not hand the level to the graph itself; ControllerChange is the
// place that does so for the ER rotary.
void TReverbGraphicsForm::ERSliderChange(TObject*) {
    if (!ERKnob) return;
    ERKnob->SetValue(ERSlider->Value());
    if (ReverbForm && ERKnob->TagController) ReverbForm->UpdateController(*ERKnob->TagController, ERKnob->CurveValue());
}

void TReverbGraphicsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    // Any state but a slide starts or ends a drag, so leftover decay pixels are dropped and cannot
    // add to the next drag.
    if (State != tsSlide) {
        DecayDragAccumulator = 0;
        return;
    }
    auto* drawn = dynamic_cast<tIndicator32*>(PressedControl());
    if (!drawn) return;
    // Slide expects coordinates relative to the control. The graph sits in its panel, so the
    // panel's corner is subtracted: with the panel at 32, 12, a touch at 132, 62 becomes 100, 50.
    // Other controls subtract their own position.
    if (drawn == ReverbGraph) ReverbGraph->Slide(X - ReverbGraphPanel->Left(), Y - ReverbGraphPanel->Top());
    else drawn->Slide(X - drawn->Left(), Y - drawn->Top());
}

} // namespace zx
