/*
 * Builds and runs one channel strip of the meter bridge, in one of nine layouts from a table of
 * sizes and meter slots. SetChannel is the centre: it drops the old channel's tallies, places the
 * meters, then binds each drawn control to a controller of the new channel. A bound control is fed
 * by a tTally that sits in the controller's tally list, and value changes fan out from there to
 * the over, route, mute and dynamics refreshes. Touches go the other way, through ControllerChange
 * into the bound controller. Tallies hold references to the form and its controls, so they have to
 * go before either does.
 */
#include "surfaces/forms/BridgeChannel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/Banks.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/MacroCalls.h"
#include "foundation/Utils.h"
#include "links/MeterDisplayCalls.h"
#include "macros/ChMacroData.h"
#include "modules/ResponseSeeds.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/BridgeIndicatorCalls.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

namespace {

// These values hold a module number times 256 plus a parameter, as Header packs them: 4424 is 17 *
// 256 + 72 and 4680 is 18 * 256 + 72. The upper 16 bits are left at zero because
// ShowOverIndicators and ConfigureSocketIntegration add a socket or route there.
constexpr uint32_t InputOverHeader = 4424;
constexpr uint32_t OutputOverHeader = 4680;
constexpr uint32_t SocketTypeHeader = 4552, SocketIDHeader = 4553;
constexpr uint32_t RouteHeader = 3838, InputRouteHeader = 256;
constexpr uint32_t MultiMutesHeader = 4124;
constexpr uint32_t CGFaderHeader = 4129, CGAllMuteHeader = 4130;
constexpr uint8_t ParMute = 34, ParHardMute = 2, ParCGMute = 28, ParTalkToAux = 31;
constexpr uint8_t ParTubeOn = 19, ParTubeMeterLeft = 88, ParTubeMeterRight = 92;
constexpr uint8_t ParDelayOn = 7, ParDelay = 8;
constexpr uint8_t ParDirectOn = 61, ParDirectMeterLeft = 40, ParDirectMeterRight = 44;
constexpr uint8_t OutputOverVisibleParameter = 96;
constexpr TColor BridgeBackground = 0x202020;
constexpr TColor SmallRowBackground = 0x505050;
// Colours keep red in the low byte and blue in the third, so 0x0000FF is full red and 0x000040,
// the idle face of an over indicator, is a dark red.
constexpr TColor OverColour = 0x0000FF;
// Red 238, green 230, blue 0: a macro key while pressed.
constexpr TColor MacroKeyActiveColour = 59118;
// Red 30, green 80, blue 210: the face of the view key while the normal dynamics view is shown.
constexpr TColor NormalViewColour = 13783070;
constexpr TColor KeyColour = 0x404040;
constexpr int32_t MeterWidth = 5;
constexpr int32_t OverHeight = 4;
// The full forms keep their bottom for the two macro keys.
constexpr int32_t MacroRowHeight = 30;

// One row of the layout table. The constructor derives the positions of labels, over indicators,
// bars and macro keys from it, so a changed number here moves several controls at once.
struct tKindLayout {
    int32_t Width, Height;
    // Slot numbers count from 1. Entries that a layout does not list are zero-filled, and the
    // constructor skips zeros, so a short list simply gives fewer meters.
    std::array<uint8_t, BridgeMeterSlots> Slots;   // the slots the kind has meters in
    // The number label starts here and the name label follows LabelHeight + 2 below it: with 18
    // and 16 they cover 18 to 34 and 36 to 52.
    int32_t LabelsTop;                              // of the number and name labels
    int32_t LabelHeight;
    // The bars start OverHeight + 1 below this, so 68 puts the over indicators at 68 to 72 and the
    // bars from 73.
    int32_t MetersTop;                              // of the over indicators; the bars follow
    int32_t MeterLabelHeight;                       // 0: no meter labels
};

// Hands out references to static tables, so callers may keep the result. A value outside the
// enumeration falls through to the blank layout.
const tKindLayout& LayoutOf(tBridgeFormKind Kind) {
    static const tKindLayout blank{BridgeFullFormWidth, BridgeFullFormHeight, {}, 18, 16, 68, 0};
    static const tKindLayout full1{BridgeFullFormWidth, BridgeFullFormHeight, {1, 3, 5, 6, 7}, 18, 16, 68, 14};
    static const tKindLayout full5{BridgeFullFormWidth, BridgeFullFormHeight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                   18, 16, 68, 14};
    static const tKindLayout fullDyn{BridgeFullFormWidth, BridgeFullFormHeight, {1, 5}, 18, 16, 68, 14};
    static const tKindLayout small{BridgeSmallFormWidth, BridgeSmallFormHeight, {1, 3, 5, 6}, 2, 12, 1, 0};
    static const tKindLayout small5{BridgeSmallFormWidth, BridgeSmallFormHeight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                    2, 12, 1, 0};
    static const tKindLayout smallC{BridgeSmallFormWidth, BridgeSmallFormHeight, {}, 2, 12, 1, 0};
    static const tKindLayout master1{68, 160, {1, 3, 5, 6, 7}, 2, 14, 34, 12};
    static const tKindLayout master5{68, 160, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2, 14, 34, 12};
    switch (Kind) {
    case tBridgeFormKind::Blank: return blank;
    case tBridgeFormKind::Full1: return full1;
    case tBridgeFormKind::Full5: return full5;
    case tBridgeFormKind::FullDyn: return fullDyn;
    case tBridgeFormKind::Small: return small;
    case tBridgeFormKind::Small5: return small5;
    case tBridgeFormKind::SmallC: return smallC;
    case tBridgeFormKind::Master1: return master1;
    case tBridgeFormKind::Master5: return master5;
    }
    return blank;
}

bool IsSmall(tBridgeFormKind Kind) {
    return Kind == tBridgeFormKind::Small || Kind == tBridgeFormKind::Small5 || Kind == tBridgeFormKind::SmallC;
}
bool IsMaster(tBridgeFormKind Kind) { return Kind == tBridgeFormKind::Master1 || Kind == tBridgeFormKind::Master5; }

// The high byte of the channel ID is its type, the low byte its place within the type: IDs 256 to
// 511 give 1 and 1279 gives 4.
uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }
bool IsInputGroup(uint8_t T) { return (T >= ctInputs && T <= 4) || T == ctTalkbackInput; }
bool IsAuxOrGroup(uint8_t T) { return T == ctAuxOutputs || T == ctGroupOutputs; }
// Channels whose processing the dynamics view shows: inputs (256..1279) and talkback (3072..3327).
bool HasProcessingView(const tChannel& C) {
    // The bounds cover whole types: 256 to 1279 are types 1 to 4, and 3072 to 3327 is type 12
    // alone.
    return (C.DataRec.ID >= 256 && C.DataRec.ID <= 1279) || (C.DataRec.ID >= 3072 && C.DataRec.ID <= 3327);
}
// Packs band, module and parameter into one number, with the band from bit 16 up. Module 16,
// parameter 33, band 0 gives 4129. Bind reads a result of 0 as "no controller".
constexpr uint32_t Header(uint8_t Module, uint8_t Parameter, uint8_t Band = 0) {
    return static_cast<uint32_t>(Band) << 16 | static_cast<uint32_t>(Module) << 8 | Parameter;
}

// Common base of the strip's labels. It sets no bounds and leaves the touch area alone, so callers
// that want a label to ignore touches must empty TouchRect themselves.
tPXLabel32* MakeLabel(TBridgeChannelForm* Form, const char* Name, TColor Background, TColor Text) {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBorderSize(0);
    l->SetColor(Background);
    l->Font().SetName("Arial");
    l->Font().SetSize(7);
    l->Font().SetColor(Text);
    l->SetAlignment(taCenter);
    l->SetCaption("");
    return l;
}

// A label that only shows: touches pass through it.
tPXLabel32* MakeBridgeShowLabel(TBridgeChannelForm* Form, const char* Name, TRect R, const char* Caption,
                          TColor Background = BridgeBackground, TColor Text = clWhite) {
    tPXLabel32* l = MakeLabel(Form, Name, Background, Text);
    l->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    l->SetCaption(Caption);
    l->TouchRect = {};
    return l;
}

// The mute, talk, compressor and gate keys are made latching; the macro and view keys are not, as
// they start an action per press instead of holding a state.
tPXButton32* MakeBridgeKey(TBridgeChannelForm* Form, const char* Name, TRect R, const char* Caption, TColor Active,
                     bool Latching) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    b->SetColor(KeyColour);
    b->SetActiveColour(Active);
    b->SetBorderSize(0);
    b->Font().SetName("Arial");
    b->Font().SetSize(6);
    b->Font().SetColor(clWhite);
    b->SetAlignment(taCenter);
    b->SetLatching(Latching);
    b->SetCaption(Caption);
    return b;
}

// Serves vertical and horizontal meters alike. Graduation marks are cleared and the touch area
// emptied, so a press on a bar is left to the form's own touch handling.
template <class T> T* MakeBridgeMeter(TBridgeChannelForm* Form, const char* Name, TRect R) {
    auto* m = Make<T>(Form);
    m->SetName(Name);
    m->SetParent(Form);
    m->SetBorderSize(0);
    m->SetGradPositions({});
    m->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    m->TouchRect = {};
    return m;
}

// Rounding a NaN or an infinity with lround has no defined result, so those become 0 first. Halves
// go away from zero: 2.5 gives 3.
int32_t Rounded(float V) { return std::isfinite(V) ? static_cast<int32_t>(std::lround(V)) : 0; }

// Null when there is no surface; callers test for it before they reach for switches.
tChannelSection* BridgeSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

// The channel whose macros a strip recalls: a multi-channel's member on top.
tChannel* BridgeMacroChannelOf(tChannel* Channel) {
    // OnTopIndex counts from 0. The member may be missing, so the result can be null even for a
    // valid channel, and ChMacroButtonChange tests it.
    if (Channel && TypeOf(*Channel) == ctMultis) return GetMultiMember(*Channel, Channel->DataRec.OnTopIndex);
    return Channel;
}

// The macro key (0 or 1) of a macro button, by the low byte of its header; -1 none.
int32_t BridgeMacroKeyOf(const tIndicator32& Button) {
    // Compares low bytes only: the first macro header gives 0, a header whose low byte is one
    // higher gives 1. The result is used as an index into ButtonMacros and as a switch row, which
    // is why anything else has to become -1.
    const int32_t k = static_cast<int32_t>(Button.MessageHeader & 0xFF) - static_cast<int32_t>(ChMacroButton1Header & 0xFF);
    return k == 0 || k == 1 ? k : -1;
}

// The fader module's mute-kind controller header of a channel; 0 for a control group's fader
// module (type 16) or none.
uint32_t BridgeFaderHeader(const tChannel& C, uint8_t Parameter) {
    // Returning 0 for a channel without the module makes Bind clear the key instead of looking for
    // a controller.
    return C.FindModule(mtFader, 0) ? Header(mtFader, Parameter) : 0;
}

} // namespace

// The two header sets between which SwitchProcessingView chooses. They use the packing of Header:
// 197890 is 3 * 65536 + 5 * 256 + 2, so band 3, module 5, parameter 2. The 0 in the branded set
// marks a header that view does not have; the control bound to it is cleared.
const tBridgeDynamicsHeaders& BridgeDynamicsHeaders(bool Branded) {
    static const tBridgeDynamicsHeaders normal{1282, 197890, 197899, 197901, 1292, 1338};
    static const tBridgeDynamicsHeaders branded{7426, 7682, 7691, 7693, 7436, 0};
    return Branded ? branded : normal;
}

// Turns a gate position into eight brightness steps, one step down for each halving of the
// distance from 255 until it is 3 or less. 253 is 2 away and gives 6; 200 is 55 away, halves to
// 27, 13, 6 and 3, and gives 2. Values of 127 and below end at 0, where RefreshDynamics lights the
// red lamp.
int32_t GateYellowLevel(int32_t Value) {
    const int32_t v = std::clamp(Value, 0, 255);
    if (v >= 254) return 7;
    int32_t level = 7, d = 255 - v;
    for (;;) {
        --level;
        if (d <= 3 || level == 0) break;
        d /= 2;
    }
    return level;
}

// Stands in a controller's tally list for a drawn control of the form: meters and indicators
// take the value as a position (0..255), keys, faders and labels the controller's curve value;
// a followed controller only tells the form. Shown runs after every change the controller brings.
class TBridgeChannelForm::tTally : public tDrawnMeter {
public:
    enum class tShow : uint8_t { Position, Curve, Follow };
    // Creating a tally enters it in the controller's list, but fetches no value. BindTo calls
    // RefreshValue afterwards so that the control does not wait for the next change.
    tTally(TBridgeChannelForm& Form, tIndicator32& Control, tController& C, tShow Show)
        : FForm(Form), FControl(Control), FC(&C), FShow(Show) {
        FC->Tallys->AddObject(this);
    }
    // Leaving the list here keeps the controller from calling a deleted tally. FC is null when the
    // controller went first, and then there is no list to leave.
    ~tTally() override {
        if (FC && FC->Tallys) FC->Tallys->RemoveObject(this);
    }
    // The controller's list holds this object's address, so a copy would be unlisted and yet
    // remove an entry when it is destroyed.
    tTally(const tTally&) = delete;
    tTally& operator=(const tTally&) = delete;

    tController* Controller() const { return FC; }
    tIndicator32& Control() const { return FControl; }
    // Optional follow-up after a value has been shown. A Position tally whose rounded value did
    // not change returns before it, so repeated equal meter values cost no refresh.
    std::function<void()> Shown;

    void SetValue(float Value) override {
        if (FShow == tShow::Curve) {
            FControl.SetCurveValue(std::isfinite(Value) ? Value : 0.0f);
        } else if (FShow == tShow::Position) {
            // Rounded and limited before the comparison, so 300 and 255 count as the same position
            // and the second one is dropped.
            const int32_t v = std::clamp(Rounded(Value), 0, 255);
            if (v == FControl.Value()) return;
            FControl.SetValue(v);
            // The control type tells over indicators apart from the strip's other labels. Only
            // they report to the form, which then works out the strip's overall over state again.
            if (auto* over = dynamic_cast<tPXLabel32*>(&FControl); over && over->ControlType == ctlIndicator)
                FForm.OverIndicatorValueChange(*over);
        }
        if (Shown) Shown();
    }
    // The text passed in is ignored: ChannelLabelValueChange reads the title from the channel
    // record, because it may have to add a leg suffix.
    void SetCaption(const std::string&) override {
        if (&FControl == FForm.ChannelLabel) FForm.ChannelLabelValueChange();
    }
    // Pulls the controller's present output through the same path as a change, Shown included.
    void RefreshValue() override {
        if (FC) SetValue(FC->OutputValue);
    }
    // Only the pointer is dropped. The tally stays in the form's map, and BoundController then
    // returns null for its control.
    void ControlDestroyed(tRTControl& Control) override {
        if (&Control == FC) FC = nullptr;
    }
    std::string OwnerName() const override { return FForm.Name(); }
    std::string ControlName() const override { return FControl.Name(); }

    bool Horizontal() const override { return dynamic_cast<const tHMeter32*>(&FControl) != nullptr; }
    // The length along which the bar moves: the width of a horizontal meter, the height of any
    // other control.
    int32_t MeterHeight() const override { return Horizontal() ? FControl.Width() : FControl.Height(); }
    uint8_t MeterControlType() const override { return FControl.ControlType; }
    // Peaks are shown by vertical meters only; for any other control the call does nothing.
    void SetPeakValue(int32_t Value) override {
        if (auto* m = dynamic_cast<tVMeter32*>(&FControl)) m->SetPeakValue(Value);
    }

private:
    // Both references must outlive the tally, which is why BeforeDestruction clears the tallies
    // before the base class takes the form down.
    TBridgeChannelForm& FForm;
    tIndicator32& FControl;
    tController* FC;
    tShow FShow;
};

// Creates the controls once for the kind. Pointers of controls that a kind lacks stay null, so
// later code tests either the pointer or the kind. No channel is bound yet; that is left to
// SetChannel.
TBridgeChannelForm::TBridgeChannelForm(TComponent* AOwner, tBridgeFormKind AKind) : TTouchForm(AOwner), Kind(AKind) {
    SetName("BridgeChannelForm");
    KeepDesignedStyle = true;
    DontRescale = true;
    // Meters are narrower and lower than a panel.
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    IgnoreSv8AutoStyling = true;
    EnableFocus = false;
    const tKindLayout& k = LayoutOf(Kind);
    SetBorderWidth(0);
    SetBounds(0, 0, k.Width, k.Height);
    // The small rows are always on the bright background, with or without their bevel.
    SetColor(IsSmall(Kind) ? SmallRowBackground : BridgeBackground);
    // A bridge strip has no title bar.
    for (TControl* c : {static_cast<TControl*>(CloseButton), static_cast<TControl*>(TitleLabel1),
                        static_cast<TControl*>(TitleLabel2), static_cast<TControl*>(ResizeButton),
                        static_cast<TControl*>(ResizeLeftButton), static_cast<TControl*>(Separator_Bevel),
                        static_cast<TControl*>(CloseButtonSmall)})
        if (c) c->SetVisible(false);

    const bool small = IsSmall(Kind), master = IsMaster(Kind);
    const bool dyn = Kind == tBridgeFormKind::FullDyn;
    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    BackgroundBevel->ControlType = ctlBevel;
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(small ? SmallRowBackground : BridgeBackground);
    BackgroundBevel->SetBounds(0, 0, k.Width, k.Height);
    BackgroundBevel->TouchRect = {};

    // On the small rows the labels end at 48, which leaves the space from 50 on for the mute keys
    // or the control group's key and fader.
    const int32_t labelWidth = small ? 46 : k.Width - 4;
    if (!small) {
        OtherOverLabel = MakeLabel(this, "OtherOverLabel", BridgeBackground, OverColour);
        OtherOverLabel->SetBounds(2, 2, k.Width - 4, 14);
        OtherOverLabel->TouchRect = {};
    }
    ChannelNumberLabel = MakeLabel(this, "ChannelNumberLabel", 0x404040, clBlack);
    ChannelNumberLabel->SetBounds(2, k.LabelsTop, labelWidth, k.LabelHeight);
    ChannelNumberLabel->TouchRect = {};
    ChannelNumberLabel->OnValueChange = [this](TObject*) { BridgeChannelNumberLabelChange(); };
    ChannelLabel = MakeLabel(this, "ChannelLabel", clWhite, clBlack);
    ChannelLabel->SetBounds(2, k.LabelsTop + k.LabelHeight + 2, labelWidth, k.LabelHeight);
    ChannelLabel->TouchRect = {};
    ChannelLabel->OnValueChange = [this](TObject*) { ChannelLabelValueChange(); };

    // The route label and the socket integration of the channel's input socket.
    const int32_t routeTop = small ? 0 : master ? k.MetersTop - 13 : 54;
    // On the full forms the route row runs from 54 to 65, between the name label that ends at 52
    // and the over indicators at 68.
    ChannelRouteLabel = MakeBridgeShowLabel(this, "ChannelRouteLabel", Rect(2, routeTop, 2 + 50, routeTop + 11), "");
    ChannelRouteLabel->OnValueChange = [this](TObject*) { RouteLabelValueChange(); };
    SocketIntegrationTypeInd =
        MakeBridgeShowLabel(this, "SocketIntegrationTypeInd", Rect(54, routeTop, 62, routeTop + 11), "", KeyColour);
    SocketIntegrationTypeInd->OnValueChange = [this](TObject*) { SocketIntegrationTypeIndValueChange(); };
    SocketIntegrationIDInd = MakeBridgeKey(this, "SocketIntegrationIDInd", Rect(64, routeTop, k.Width - 2, routeTop + 11),
                                     "", KeyColour, false);
    SocketIntegrationIDInd->SetCurveMin(65535.0f);
    SocketIntegrationIDInd->TouchRect = {};
    SocketIntegrationIDInd->OnValueChange = [this](TObject*) { SocketIntegrationIDIndValueChange(); };
    if (small) {
        // The small rows keep only their values, not the drawn route.
        for (TControl* c : {static_cast<TControl*>(ChannelRouteLabel), static_cast<TControl*>(SocketIntegrationTypeInd),
                            static_cast<TControl*>(SocketIntegrationIDInd)})
            c->SetVisible(false);
    }

    // For the one-channel master size: bars from 34 + 4 + 1 = 39 down to 160 - 12 - 2 = 146, with
    // the meter labels from 147 to 159. The full forms first give up 30 at the bottom for the
    // macro keys.
    const int32_t barsTop = k.MetersTop + OverHeight + 1;
    const int32_t bottom = small || master ? k.Height : k.Height - MacroRowHeight;
    const int32_t barsBottom = bottom - (k.MeterLabelHeight ? k.MeterLabelHeight + 2 : 2);
    for (uint8_t slot : k.Slots) {
        if (!slot) continue;
        const size_t i = slot - 1u;
        // Only top, height and width are final here. The left edge of 0 is a placeholder until
        // PositionMeters places the slot for the channel's display mode.
        auto* m = MakeBridgeMeter<tVMeter32>(this, ("Meter" + std::to_string(slot)).c_str(),
                                       Rect(0, barsTop, MeterWidth, barsBottom));
        m->HelpContext = slot;
        Meters[i] = m;
        auto* over = MakeLabel(this, ("OverIndicator" + std::to_string(slot)).c_str(), 0x000040, clBlack);
        // This type does two jobs: BindTo picks a Position tally by it, and the tally reports to
        // OverIndicatorValueChange by it. A label without it would be fed curve values and raise
        // no over.
        over->ControlType = ctlIndicator;
        over->HelpContext = slot;
        over->SetActiveColour(OverColour);
        over->SetBounds(0, k.MetersTop, MeterWidth, OverHeight);
        over->TouchRect = {};
        OverIndicators[i] = over;
        if (k.MeterLabelHeight) {
            auto* label = MakeLabel(this, ("MeterLabel" + std::to_string(slot)).c_str(), BridgeBackground, clWhite);
            label->HelpContext = slot;
            label->SetBounds(0, bottom - k.MeterLabelHeight - 1, 7, k.MeterLabelHeight);
            label->TouchRect = {};
            MeterLabels[i] = label;
        }
    }
    // A scale needs a first meter to stand beside, so the blank form has none, and the small rows
    // go without.
    if (Meters[0] && !small) {
        MeterScale = Make<tMeterScale>(this);
        MeterScale->SetName("MeterScale");
        MeterScale->SetParent(this);
        MeterScale->SetBounds(0, barsTop, 16, barsBottom - barsTop);
        MeterScale->TouchRect = {};
        // The full layouts' scales are silver, the eleven-meter one in a smaller type.
        if (Kind == tBridgeFormKind::Full1 || Kind == tBridgeFormKind::Full5) MeterScale->SetColor(clSilver);
        if (Kind == tBridgeFormKind::Full5) MeterScale->Font().SetSize(6);
    }
    // PositionMeters adds this offset to the left edge of every meter, over indicator and label,
    // so they move together.
    if (Kind == tBridgeFormKind::Full1 || Kind == tBridgeFormKind::Master1) MeterLabelOffset = 1;
    // The symbol takes the place of the sub slot's text label and copies its top and height, so
    // the meter labels must exist by now.
    if ((Kind == tBridgeFormKind::Full5 || Kind == tBridgeFormKind::Master5) && MeterLabels[LFESlot - 1]) {
        const tPXLabel32& label = *MeterLabels[LFESlot - 1];
        LFESymbol = MakeBridgeShowLabel(this, "LFESymbol", Rect(0, label.Top(), 11, label.Top() + label.Height()), "LFE");
        LFESymbol->Font().SetSize(5);
        LFESymbol->HelpContext = LFESlot;
        LFESymbol->SetVisible(false);
    }

    MeterViewButton = Make<tPXButton32>(this);
    MeterViewButton->SetName("MeterViewButton");
    MeterViewButton->SetParent(this);
    MeterViewButton->SetLatching(true);
    MeterViewButton->SetCaption("view");
    MeterViewButton->SetAlignment(taCenter);
    MeterViewButton->SetBounds(k.Width - 20, k.Height - 14, 18, 12);
    MeterViewButton->SetVisible(false);
    // A hidden key without a touch area that is there for its value: when that changes, the over
    // indicators look up the active input route again.
    AltInputButton = MakeBridgeKey(this, "AltInputButton", Rect(0, 0, 1, 1), "", KeyColour, true);
    AltInputButton->SetVisible(false);
    AltInputButton->TouchRect = {};
    AltInputButton->OnValueChange = [this](TObject*) { ShowOverIndicators(Channel); };

    // The two channel macro keys: along the bottom of the full forms, under the labels of the
    // small rows; the floating master-size meters have no strip to follow.
    const TRect macro1 = small ? Rect(2, 28, 24, 40) : Rect(2, k.Height - 28, 50, k.Height - 2);
    const TRect macro2 = small ? Rect(26, 28, 48, 40) : Rect(53, k.Height - 28, k.Width - 2, k.Height - 2);
    ChMacroButton1 = MakeBridgeKey(this, "ChMacroButton1", macro1, "", MacroKeyActiveColour, false);
    ChMacroButton2 = MakeBridgeKey(this, "ChMacroButton2", macro2, "", MacroKeyActiveColour, false);
    // Written directly and not through Bind, since these keys have no tally. The header is their
    // identity for BridgeMacroKeyOf; Unbind would set it to 0 and the keys would stop working.
    ChMacroButton1->MessageHeader = ChMacroButton1Header;
    ChMacroButton2->MessageHeader = ChMacroButton2Header;
    for (tPXButton32* b : {ChMacroButton1, ChMacroButton2}) {
        b->OnChange = [this](TObject* S) { ChMacroButtonChange(S); };
        b->OnTouch = [this](TObject* S) { ChMacroButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { ChMacroButtonRelease(S); };
        // The keys are created for every kind, so code may use the pointers untested; the master
        // sizes and the blank form just hide them.
        b->SetVisible(!master && Kind != tBridgeFormKind::Blank);
    }

    auto controllerChange = [this](TObject* S) { ControllerChange(S); };
    // These three keys exist together or not at all, so testing MuteButton answers for the other
    // two.
    if (small && Kind != tBridgeFormKind::SmallC) {
        MuteButton = MakeBridgeKey(this, "MuteButton", Rect(50, 2, 78, 14), "CHAN", clRed, true);
        HardMuteButton = MakeBridgeKey(this, "HardMuteButton", Rect(50, 15, 78, 27), "HARD", clRed, true);
        CGMuteButton = MakeBridgeKey(this, "CGMuteButton", Rect(50, 28, 78, 40), "C G", clRed, true);
        MuteButton->OnChange = controllerChange;
        HardMuteButton->OnChange = controllerChange;
        // The control-group mute comes from the control groups: the key only shows it.
        CGMuteButton->TouchRect = {};
    }
    if (Kind == tBridgeFormKind::SmallC) {
        // The control group's key and fader likewise come as a pair, and BindStripControls tests
        // the key for both.
        AllMuteButton = MakeBridgeKey(this, "AllMuteButton", Rect(50, 2, 82, 40), "ALL MUTE", clRed, true);
        // Two lines on the narrow key.
        AllMuteButton->CRchar = ' ';
        AllMuteButton->OnChange = controllerChange;
        CGFader = Make<tVSlider32>(this);
        CGFader->SetName("CGFader");
        CGFader->SetParent(this);
        CGFader->SetBounds(88, 1, 28, 40);
        if (pResponseSeed seed = ResponseSeedOf(rsInt31)) CGFader->SetResponseCurve(*seed);
        CGFader->OnChange = controllerChange;
        // GetCurveValueIndex gives the place of a value on the fader at its present size, so the
        // marks are worked out again on each resize. The string holds one character per mark.
        CGFader->OnResize = [this](TObject*) {
            // Graduation marks at seven fixed steps of the 32-step curve.
            std::string marks;
            for (float v : {0.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 31.0f})
                marks += static_cast<char>(CGFader->GetCurveValueIndex(v));
            CGFader->Grad1Pos = 3;
            CGFader->Grad2Pos = 7;
            // Setting the marks resizes the fader again.
            if (marks != CGFader->GradPositions()) CGFader->SetGradPositions(marks);
        };
        // The bounds were set before the handler existed, so it is run once by hand to get the
        // first marks.
        if (CGFader->OnResize) CGFader->OnResize(CGFader);
    }
    if (dyn || Kind == tBridgeFormKind::Master1) {
        const TRect talk = dyn ? Rect(54, 213, 100, 224) : Rect(2, k.MetersTop - 26, 30, k.MetersTop - 15);
        TalkToAuxButton = MakeBridgeKey(this, "TalkToAuxButton", talk, "TALK", clRed, true);
        TalkToAuxButton->OnChange = controllerChange;
        // Stays hidden until BindStripControls finds an aux, or a buss member of one.
        TalkToAuxButton->SetVisible(false);
    }
    // Everything below exists on the dynamics form only. RefreshDynamics and SwitchProcessingView
    // return early for the other kinds, because these pointers are null there.
    if (!dyn) return;

    // The dynamics column, right of the meters.
    ViewButton = MakeBridgeKey(this, "ViewButton", Rect(88, 68, 101, 79), "ZX", NormalViewColour, false);
    ViewButton->OnChange = [this](TObject*) { SwitchProcessingView(!ViewingVantle); };
    // Works both ways: a touch goes through OnChange to the compressor's enable controller, and a
    // value coming back goes through OnValueChange to RefreshDynamics.
    CompLabel = MakeBridgeKey(this, "CompLabel", Rect(54, 68, 86, 79), "comp", clLime, true);
    CompLabel->Font().SetColor(clBlack);
    CompLabel->OnChange = controllerChange;
    CompLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    static constexpr std::array<const char*, 4> grScale{"0-", "6-", "12-", "18-"};
    for (size_t i = 0; i < grScale.size(); ++i) {
        const int32_t t = 80 + 9 * static_cast<int32_t>(i);
        CompScaleLabels[i] = MakeBridgeShowLabel(this, ("CompScaleLabel" + std::to_string(i + 1)).c_str(),
                                           Rect(54, t, 64, t + 9), grScale[i]);
        CompScaleLabels[i]->Font().SetSize(5);
    }
    // All start at the same place; RefreshDynamics spreads or hides them according to the
    // compressor mode.
    for (size_t i = 0; i < CompMeters.size(); ++i)
        CompMeters[i] = MakeBridgeMeter<tVMeter32>(this, ("CompMeter" + std::to_string(i + 1)).c_str(), Rect(65, 80, 69, 116));
    GRLabel = MakeBridgeShowLabel(this, "GRLabel", Rect(54, 117, 86, 126), "GR");
    GRLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    GateLabel = MakeBridgeKey(this, "GateLabel", Rect(54, 128, 86, 139), "gate", clLime, true);
    GateLabel->Font().SetColor(clBlack);
    GateLabel->OnChange = controllerChange;
    GateLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    // Never shown: it only holds the gate mode that RefreshDynamics reads to name the gate and
    // choose its display. DelayLabel below holds the delay's on state in the same way.
    GateModeInd = MakeBridgeShowLabel(this, "GateModeInd", Rect(0, 0, 1, 1), "");
    GateModeInd->SetVisible(false);
    GateModeInd->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    // The one gate light that is bound to a controller. RefreshDynamics colours the yellow and
    // green lights from this one's value, so those two have no handler.
    GateRedInd = MakeBridgeShowLabel(this, "GateRedInd", Rect(90, 128, 101, 131), "", 0x000060);
    GateRedInd->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    GateYellowInd = MakeBridgeShowLabel(this, "GateYellowInd", Rect(90, 132, 101, 135), "", 0x006060);
    GateGreenInd = MakeBridgeShowLabel(this, "GateGreenInd", Rect(90, 136, 101, 139), "", 0x006000);
    // The normal and the branded gate meter share one place. SwitchProcessingView binds one of
    // them at most, and RefreshDynamics shows that one at most.
    GateMeter = MakeBridgeMeter<tVMeter32>(this, "GateMeter", Rect(65, 141, 69, 171));
    GateBrandedMeter = MakeBridgeMeter<tVMeter32>(this, "GateBrandedMeter", Rect(65, 141, 69, 171));
    for (size_t i = 0; i < GateScaleLabels.size(); ++i) {
        const int32_t t = 141 + 7 * static_cast<int32_t>(i);
        GateScaleLabels[i] = MakeBridgeShowLabel(this, ("GateScaleLabel" + std::to_string(i + 1)).c_str(),
                                           Rect(54, t, 64, t + 7), grScale[i]);
        GateScaleLabels[i]->Font().SetSize(5);
    }
    DelayLabel = MakeBridgeShowLabel(this, "DelayLabel", Rect(0, 0, 1, 1), "");
    DelayLabel->SetVisible(false);
    DelayLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    DelayMeter = MakeBridgeMeter<tHMeter32>(this, "DelayMeter", Rect(54, 172, 100, 175));
    DelayReadout = MakeBridgeShowLabel(this, "DelayReadout", Rect(54, 176, 84, 185), "0");
    DelayReadout->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    DelayUnitLabel = MakeBridgeShowLabel(this, "DelayUnitLabel", Rect(85, 176, 101, 185), "uS");

    // The direct out and tube displays, left of the meter scale.
    DirectOutLabel = MakeBridgeShowLabel(this, "DirectOutLabel", Rect(0, 68, 16, 78), "DO");
    DirectOutLabel->Font().SetSize(5);
    DirectOutLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    DirectOutMeters[0] = MakeBridgeMeter<tVMeter32>(this, "DirectOutMeter1", Rect(1, 80, 4, 126));
    DirectOutMeters[1] = MakeBridgeMeter<tVMeter32>(this, "DirectOutMeter2", Rect(6, 80, 9, 126));
    DirectOutScale = Make<tMeterScale>(this);
    DirectOutScale->SetName("DirectOutScale");
    DirectOutScale->SetParent(this);
    DirectOutScale->SetBounds(10, 80, 6, 46);
    DirectOutScale->TouchRect = {};
    TubeLabel = MakeBridgeShowLabel(this, "TubeLabel", Rect(0, 130, 16, 140), "tube");
    TubeLabel->Font().SetSize(5);
    TubeLabel->OnValueChange = [this](TObject*) { RefreshDynamics(); };
    TubeMeters[0] = MakeBridgeMeter<tVMeter32>(this, "TubeMeter1", Rect(2, 142, 6, 186));
    TubeMeters[1] = MakeBridgeMeter<tVMeter32>(this, "TubeMeter2", Rect(9, 142, 13, 186));

    // The wireless-receiver indicator of a socket paired with an RF channel.
    if ((ZurozuIndicator = BridgeIndicatorCalls().CreateZurozuIndicator(*this)))
        ZurozuIndicator->SetBounds(62, 186, ZurozuIndicator->Width(), std::min(ZurozuIndicator->Height(), 26));
    // With no channel yet, this hides what depends on one, so the empty strip starts in the state
    // it has after SetChannel with null.
    RefreshDynamics();
}

// Defined here and not in the class because destroying the owned tallies needs the complete tTally
// type, which only this point has.
TBridgeChannelForm::~TBridgeChannelForm() = default;

// Takes the tallies out of their controllers' lists while the controls they refer to still exist.
// The route tallies are a separate list that UnbindAll does not touch.
void TBridgeChannelForm::BeforeDestruction() {
    UnbindAll();
    FRouteTallies.clear();
    TTouchForm::BeforeDestruction();
}

void TBridgeChannelForm::FormCreate(TObject* Sender) {
    // The base class may resize the form while creating it, so the bounds are kept and put back.
    const TRect keep = BoundsRect();
    TTouchForm::FormCreate(Sender);
    // The strip keeps its designed size: the bridge places it.
    SetBounds(keep.Left, keep.Top, keep.Width(), keep.Height());
    if (OtherOverLabel) OtherOverLabel->SetCaption("");
    // Starts with the meter standard now in force; the scales and meter colours were not set for
    // it during construction.
    SetMeterStandard(MeterScalesGlobals().CurrentMeterStandard);
}

// Releases what refers to the strip from outside before the base class closes it: the wireless
// indicator, the surface's macro switches, then the tallies. Action is set last, so caFree
// overrides whatever the base class chose.
void TBridgeChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    for (tIndicator32* c : {static_cast<tIndicator32*>(SocketIntegrationTypeInd),
                            static_cast<tIndicator32*>(SocketIntegrationIDInd)})
        if (c) Unbind(*c);
    if (ZurozuIndicator) BridgeIndicatorCalls().AssignZurozuIndicator(*ZurozuIndicator, 0, 0);
    // The surface's macro keys stop following this strip.
    if (nStrip >= 1)
        if (tChannelSection* section = BridgeSectionOf(nWS))
            for (int32_t row : {0, 1})
                if (tSurfaceSwitch* sw = section->GetChannelMacroSwitch(row, nStrip - 1);
                    sw && sw->Indicator() == (row == 0 ? ChMacroButton1 : ChMacroButton2))
                    tSurfaceAssigner::UnassignSwitch(*sw);
    UnbindAll();
    FRouteTallies.clear();
    RouteTallies.clear();
    // Handlers that still run during the close see no channel and return early.
    Channel = nullptr;
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
}

// Looks the header up on the current channel. With no channel or a header of 0 the control is
// cleared, so callers can pass 0 to switch a control off.
void TBridgeChannelForm::Bind(tIndicator32& Control, uint32_t Header) {
    BindTo(Control, Header, Channel && Header ? BridgeHeaderController(*Channel, Header) : nullptr);
}

// Replaces the control's binding. Unbind comes first because it zeroes MessageHeader, which is
// then set anew. The header is kept even when no controller was found, so a header other than 0
// does not prove a binding; BoundController does.
void TBridgeChannelForm::BindTo(tIndicator32& Control, uint32_t Header, tController* C) {
    Unbind(Control);
    Control.MessageHeader = Header;
    if (!C) {
        // Without this the control would go on showing the last value of the previous channel.
        Control.SetValue(0);
        return;
    }
    // Meters and indicators show a position; keys, faders and labels the controller's value;
    // the route label only follows its route.
    // The channel label's value is its colour (bound apart); its name controller only names it.
    const tTally::tShow show = &Control == ChannelRouteLabel || &Control == ChannelLabel ? tTally::tShow::Follow
                               : dynamic_cast<tVMeter32*>(&Control) || Control.ControlType == ctlIndicator
                                   ? tTally::tShow::Position
                                   : tTally::tShow::Curve;
    // One tally per control: the map is keyed by the control's address. A control that must follow
    // several controllers needs tallies outside this map, as the label colour and the member
    // routes have.
    auto& t = FTallies[&Control];
    t = std::make_unique<tTally>(*this, Control, *C, show);
    if (&Control == ChannelRouteLabel) t->Shown = [this] { RouteLabelValueChange(); };
    else if (IsDynamicsKind() && show == tTally::tShow::Curve) t->Shown = [this] { RefreshDynamics(); };
    // Shown is already in place, so the first value takes the same path as later ones. The route
    // and name labels are left out: SetChannel sets up what depends on them itself.
    if (&Control != ChannelRouteLabel && &Control != ChannelLabel) t->RefreshValue();
}

// Leaves the last value standing. Callers that want the control dark follow it with SetValue(0).
void TBridgeChannelForm::Unbind(tIndicator32& Control) {
    FTallies.erase(&Control);
    Control.MessageHeader = 0;
}

// Removes the tallies but leaves every MessageHeader as it was, so the macro keys keep their
// identity. The route tallies are cleared separately by SetRouteTallies.
void TBridgeChannelForm::UnbindAll() {
    FTallies.clear();
    FLabelColourTally.reset();
}

// Null for a control that is not an indicator, was never bound, or whose controller has been
// destroyed.
tController* TBridgeChannelForm::BoundController(const TControl& Control) const {
    auto it = FTallies.find(dynamic_cast<const tIndicator32*>(&Control));
    return it != FTallies.end() && it->second ? it->second->Controller() : nullptr;
}

// Null when the strip's owner is not a bridge, so each use tests it.
TBridgeForm* TBridgeChannelForm::BridgeScreen() const { return dynamic_cast<TBridgeForm*>(Owner()); }

bool TBridgeChannelForm::IsDynamicsKind() const { return Kind == tBridgeFormKind::FullDyn; }

// Shared by the mute, talk, fader, compressor and gate controls. The sender's binding decides
// where the value goes.
void TBridgeChannelForm::ControllerChange(TObject* Sender) {
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    tController* k = c ? BoundController(*c) : nullptr;
    if (!k) {
        // A multi-channel's small row shows its members' mutes: a tap changes no member, so the
        // keys show the members again.
        RefreshSmallMutes();
        return;
    }
    // Sends the controller's own units, not the drawn position, matching what a Curve tally shows
    // on the way back.
    k->SetFromSurface(false, c->CurveValue());
}

// The order matters: tallies of the old channel go before Channel changes, and DisplayMode is set
// before PositionMeters and ShowOverIndicators use it. Null is allowed and leaves an empty strip
// with its meters hidden.
void TBridgeChannelForm::SetChannel(tChannel* aChannel) {
    UnbindAll();
    Channel = aChannel;
    if (aChannel) {
        // Also fills SurroundOrder, which every later slot lookup needs together with the mode.
        DisplayMode = BridgeDisplayMode(aChannel, Unfolded, &SurroundOrder);
        // A control group shows its meters only on the small rows.
        if (TypeOf(*aChannel) == ctControlGroups) DisplayMode = Height() < 53 ? 1 : 0;
        ChannelLabel->SetCaption(aChannel->DataRec.Title.str());
    } else {
        DisplayMode = 0;
        SurroundOrder = false;
        ChannelLabel->SetCaption("");
    }
    // Bind works on the Channel member and not on this argument, so Channel has to be set already.
    PositionMeters(aChannel, DisplayMode);
    BindStripControls();
    ShowOverIndicators(aChannel);
    SetRouteTallies();
    ConfigureSocketIntegration(aChannel);
    if (aChannel) {
        uint8_t group = TypeOf(*aChannel);
        // A buss member takes the number colour of the buss it belongs to: a BussID of 0x0703
        // would give type 7.
        if (group == ctBusses) group = static_cast<uint8_t>(aChannel->DataRec.BussID >> 8);
        ChannelNumberLabel->SetCaption(BridgeChannelNumberText(*aChannel, ChannelLabelVertical));
        ChannelNumberLabel->SetColor(ChannelTypeConsts(group).Colour);
        // On a small multi-channel row the label's value belongs to the mutes controller bound in
        // BindStripControls, so the type is not written over it.
        if (!(IsSmall(Kind) && TypeOf(*aChannel) == ctMultis)) ChannelNumberLabel->SetValue(group - 1);
        if (aChannel->DataRec.StereoMode >= 2 && !CopyToFolded) ChannelLabelValueChange();
        ChannelLabel->SetVisible(true);
        ChannelNumberLabel->SetVisible(true);
    } else {
        ChannelNumberLabel->SetCaption("");
        ChannelNumberLabel->SetColor(BridgeBackground);
    }
    ColourChannelLabel();
    RefreshSmallMutes();
    // UnbindAll removed the dynamics bindings too; this makes them again for the new channel in
    // the view that was last chosen.
    if (IsDynamicsKind()) SwitchProcessingView(ViewingVantle);
    Invalidate();
}

// The name, the mute keys, the talk key and the control group's controls follow the channel.
void TBridgeChannelForm::BindStripControls() {
    tChannel* c = Channel;
    // Bound with header 0, as the controller is already at hand. Its tally only follows: a new
    // name makes the form read the title again.
    if (c && c->LabelControl) BindTo(*ChannelLabel, 0, c->LabelControl);
    FLabelColourTally.reset();
    const tChannel* top = OnTopChannel();
    // The colour comes from the member on top if it has a colour controller, otherwise from the
    // channel itself.
    tController* colour = top && top->LabelColourControl ? top->LabelColourControl : c ? c->LabelColourControl : nullptr;
    if (colour) {
        // Held outside FTallies because the label already has its name tally there, and a second
        // entry for the same control would replace the first.
        FLabelColourTally = std::make_unique<tTally>(*this, *ChannelLabel, *colour, tTally::tShow::Curve);
        FLabelColourTally->RefreshValue();
    } else {
        ChannelLabel->SetValue(0);
    }
    const bool multiSmall = c && IsSmall(Kind) && TypeOf(*c) == ctMultis;
    if (MuteButton) {
        // A small multi-channel row lights its keys from its members instead.
        if (c && !multiSmall) {
            Bind(*MuteButton, BridgeFaderHeader(*c, ParMute));
            Bind(*HardMuteButton, BridgeFaderHeader(*c, ParHardMute));
            Bind(*CGMuteButton, BridgeFaderHeader(*c, ParCGMute));
        } else {
            for (tPXButton32* b : {MuteButton, HardMuteButton, CGMuteButton}) {
                Unbind(*b);
                b->SetValue(0);
            }
        }
    }
    // Here the number label serves as a bell: a change of the bound controller reaches
    // BridgeChannelNumberLabelChange, which reads the members' mutes afresh. Its value itself is
    // not used.
    if (multiSmall) Bind(*ChannelNumberLabel, MultiMutesHeader);
    else Unbind(*ChannelNumberLabel);
    if (AllMuteButton) {
        Bind(*AllMuteButton, c ? CGAllMuteHeader : 0);
        Bind(*CGFader, c ? CGFaderHeader : 0);
    }
    if (TalkToAuxButton) {
        // The talk key of an aux, or of the aux a member belongs to.
        const bool aux = c && (TypeOf(*c) == ctAuxOutputs ||
                               (TypeOf(*c) == ctBusses && (c->DataRec.BussID >> 8) == ctAuxOutputs));
        const bool shown = aux;
        Bind(*TalkToAuxButton, shown ? Header(mtFader, ParTalkToAux) : 0);
        TalkToAuxButton->SetVisible(shown);
    }
}

// Works only for a multi-channel on a small row; any other strip has keys with their own tallies
// and returns at once. With three members of which only the second has its channel mute set, the
// CHAN key is lit and the other two stay dark.
void TBridgeChannelForm::RefreshSmallMutes() {
    if (!MuteButton || !Channel || TypeOf(*Channel) != ctMultis) return;
    // Each key is lit while any member has that mute set.
    const int32_t n = GetMultiCount(*Channel);
    const std::array<std::pair<tPXButton32*, uint8_t>, 3> keys{
        {{MuteButton, ParMute}, {HardMuteButton, ParHardMute}, {CGMuteButton, ParCGMute}}};
    for (const auto& [key, parameter] : keys) {
        bool lit = false;
        // Ends at the first member found muted. Missing members or controllers count as not muted.
        for (int32_t i = 0; i < n && !lit; ++i)
            if (tChannel* m = GetMultiMember(*Channel, i))
                if (tController* k = m->FindController(mtFader, 0, parameter)) lit = k->OutputValue != 0;
        key->SetValue(lit ? 1 : 0);
    }
}

void TBridgeChannelForm::BridgeChannelNumberLabelChange() {
    if (Channel && IsSmall(Kind) && TypeOf(*Channel) == ctMultis && ChannelNumberLabel->MessageHeader) {
        RefreshSmallMutes();
        return;
    }
}

// Repeats only the part of SetChannel that depends on the display mode; name, mute and route
// bindings stay. The over indicators come last because placing the meters shows them all.
void TBridgeChannelForm::SetStereoMode() {
    DisplayMode = BridgeDisplayMode(Channel, Unfolded, &SurroundOrder);
    PositionMeters(Channel, DisplayMode);
    ShowOverIndicators(Channel);
}

void TBridgeChannelForm::SetMeterStandard(int32_t Standard) {
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(Standard));
    if (DirectOutScale) DirectOutScale->SwitchMeterStandard(static_cast<uint8_t>(Standard));
    for (tVMeter32* m : Meters)
        if (m) SetMeterColourPositions(m, Standard);
    for (tVMeter32* m : DirectOutMeters)
        if (m) SetMeterColourPositions(m, Standard);
}

// Places each slot for the display mode, shows or hides it and binds its meter. It makes the over
// indicators visible without binding them, so ShowOverIndicators has to follow.
void TBridgeChannelForm::PositionMeters(tChannel* aChannel, int32_t Mode) {
    const int32_t heightClass = BridgeHeightClass(Height());
    // A multi-channel of mono members numbers its legs; other wide channels use short leg names.
    const bool multiMono = aChannel && TypeOf(*aChannel) == ctMultis && aChannel->DataRec.StereoMode == 1;
    const int32_t masterStrip = BridgeScreen() && BridgeScreen()->SurfaceIndex == 0 ? nStrip : 0;
    for (int32_t slot = 1; slot <= BridgeMeterSlots; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        // A left edge of 0 means the mode does not use the slot, so no real meter may stand at 0.
        const int32_t left = Mode ? MeterSlotLeft(heightClass, Mode, slot, SurroundOrder) : 0;
        // Moves a control sideways only; top and size stay as the constructor set them.
        auto place = [&](tIndicator32* c, int32_t l) {
            if (!c) return;
            c->SetBounds(RescaledMeterLeft(MeterPositionRescale, l, c->Width()), c->Top(), c->Width(), c->Height());
            c->SetVisible(true);
        };
        if (!left) {
            for (tIndicator32* c : {static_cast<tIndicator32*>(Meters[i]), static_cast<tIndicator32*>(OverIndicators[i]),
                                    static_cast<tIndicator32*>(MeterLabels[i])})
                if (c) {
                    Unbind(*c);
                    c->SetVisible(false);
                }
            continue;
        }
        place(Meters[i], left + MeterLabelOffset);
        place(OverIndicators[i], left + MeterLabelOffset);
        if (tPXLabel32* label = MeterLabels[i]) {
            // The labels of slots 10 and 11 are moved one pixel outwards, to the left and to the
            // right.
            const int32_t shift = slot == 10 ? -1 : slot == 11 ? 1 : 0;
            // A label is 7 wide over a meter of 5, so it starts one pixel earlier: a meter at 21
            // to 26 gets its label at 20 to 27.
            place(label, left + MeterLabelOffset + shift - 1);
            const int32_t member = MeterSlotMember(Mode, slot);
            std::string text;
            if (multiMono) text = std::to_string(member);
            else if (Mode >= 2 && Mode <= 8 && aChannel) text = ShortLegName(static_cast<uint8_t>(Mode), static_cast<uint8_t>(member - 1));
            label->SetCaption(text);
            // LFESymbol stands in for the text here. With numbered members the number stays, and
            // the symbol is hidden below.
            if (slot == LFESlot && !multiMono) label->SetVisible(false);
            // The master-size form and the dynamics forms label their legs only when there are two or more.
            if ((Kind == tBridgeFormKind::Master1 || IsDynamicsKind()) && Mode <= 1) label->SetVisible(false);
            if (aChannel && !IsInputGroup(TypeOf(*aChannel)))
                label->Font().SetColor(aChannel->DataRec.OnTopIndex + 1 == member ? OnTopMeterLabelColour
                                                                                  : MeterLabelColour);
        }
        // Slots not in use were unbound above, so the meters bound here are exactly those in view.
        if (Meters[i] && aChannel) Bind(*Meters[i], BridgeMeterHeader(*aChannel, Mode, slot, masterStrip));
    }
    if (LFESymbol) {
        // Centred under the sub meter, surround-reordered as the labels are.
        const int32_t left = Mode ? MeterSlotLeft(heightClass, Mode, LFESlot, SurroundOrder) : 0;
        LFESymbol->SetVisible(left != 0 && !multiMono);
        // The symbol is 11 wide over a meter of 5, so it starts 3 to the left to be centred.
        if (left)
            LFESymbol->SetLeft(RescaledMeterLeft(MeterPositionRescale, left + MeterLabelOffset - 3, LFESymbol->Width()));
    }
    if (MeterScale) {
        const int32_t first = Mode ? MeterSlotLeft(heightClass, Mode, 1, SurroundOrder) : 0;
        // Keeps one pixel between the scale and the first meter, except in height class 2 with a
        // mode of 6 or more. With the first slot at 20, an offset of 1 and a width of 16, the
        // scale starts at 20 + 1 - 16 - 1 = 4.
        const int32_t nudge = heightClass == 2 && Mode >= 6 ? 0 : 1;
        const int32_t left = first + MeterLabelOffset - MeterScale->Width() - nudge;
        MeterScale->SetBounds(RescaledMeterLeft(MeterPositionRescale, left, MeterScale->Width()), MeterScale->Top(),
                              MeterScale->Width(), MeterScale->Height());
        // Hidden when it would begin left of the form, and in height class 0 for modes above 2.
        // Mode 0 has no scale.
        MeterScale->SetVisible(Mode >= 1 && Mode <= 8 && (Mode <= 2 || heightClass != 0) && left >= 0);
    }
    // Plain bevels are a design's decoration, never meters: the slots above leave them alone,
    // and they show only as the channel label, the number label or a macro key. The background
    // bevel is the strip's own face and stays.
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* bevel = dynamic_cast<tPXBevel32*>(Components(i));
        if (!bevel || bevel->ControlType != ctlBevel || bevel == BackgroundBevel) continue;
        const bool named = bevel == ChannelLabel || bevel == ChannelNumberLabel || bevel == ChMacroButton1 ||
                           bevel == ChMacroButton2;
        if (!named) bevel->SetVisible(false);
    }
}

// Finds for each visible slot the socket whose overs it shows, and hides the indicator when there
// is none. It must run again whenever the channel, the display mode or a route changes.
void TBridgeChannelForm::ShowOverIndicators(tChannel* aChannel) {
    OverActive = false;
    const int32_t heightClass = BridgeHeightClass(Height());
    for (int32_t slot = 1; slot <= BridgeMeterSlots; ++slot) {
        tPXLabel32* over = OverIndicators[static_cast<size_t>(slot - 1)];
        if (!over) continue;
        const int32_t member = MeterSlotMember(DisplayMode, slot);
        uint32_t header = 0;
        if (aChannel && member && MeterSlotLeft(heightClass, DisplayMode, slot, SurroundOrder)) {
            const uint8_t t = TypeOf(*aChannel);
            // A multi-channel's slot looks at that slot's member; for any other channel, all slots
            // look at the channel itself.
            const tChannel* source = t == ctMultis ? GetMultiMember(*aChannel, member - 1) : aChannel;
            const uint8_t sourceType = source ? static_cast<uint8_t>(source->DataRec.ID >> 8) : 0;
            if (source && IsInputGroup(sourceType)) {
                // Inputs meter their socket: the active input route, stepped on to the member.
                const auto route = static_cast<uint32_t>(ActiveInputRoute(*source));
                // The upper half of a route is the port in its high byte and the socket in its low
                // byte. With route 0x1C030000, member 2 gives socket 0x1C04 and header 0x1C041148.
                // A multi-channel's members each have a route of their own, so nothing is added
                // for them.
                const uint32_t socket = (route >> 16) + (t == ctMultis ? 0 : static_cast<uint32_t>(member - 1));
                if ((route >> 24) >= 28) header = (socket << 16) + InputOverHeader;
            } else if (source && sourceType != 8 && sourceType != 11) {
                // Outputs meter the socket of their first output route (ports 78 and up).
                const auto route = static_cast<uint32_t>(FindFirstOutputRoute(*source));
                // The lower half of the route is cleared so that the added over header stands
                // there undisturbed.
                if (route) header = (route & 0xFFFF0000u) + OutputOverHeader;
            }
        }
        if (header) {
            over->SetVisible(true);
            Bind(*over, header);
        } else {
            Unbind(*over);
            over->SetValue(0);
            over->SetVisible(false);
        }
    }
    // The engine reports an output's overs only while its output module asks for them.
    if (aChannel && !IsInputGroup(TypeOf(*aChannel)) && TypeOf(*aChannel) != 10)
        if (tController* visible = aChannel->FindController(mtOutputRouting, 0, OutputOverVisibleParameter)) {
            const float v = FindFirstOutputRoute(*aChannel) != 0 ? 1.0f : 0.0f;
            // Written only when it differs, so repeated refreshes do not send the same value
            // again.
            if (visible->OutputValue != v) visible->SetOutputValue(true, false, v);
        }
}

// Starts from the indicator that changed and then adds the others that are bound, so the strip's
// state falls back only when the last lit one goes dark. The bridge is told by strip number.
void TBridgeChannelForm::OverIndicatorValueChange(tPXLabel32& Indicator) {
    OverActive = Indicator.Value() != 0;
    for (tPXLabel32* over : OverIndicators)
        if (over && over->MessageHeader && over->Value()) OverActive = true;
    if (TBridgeForm* screen = BridgeScreen()) screen->UpdateBridgeOverLabel(nStrip);
}

void TBridgeChannelForm::ChannelLabelValueChange() {
    if (!Channel) return;
    std::string name = Channel->DataRec.Title.str();
    const uint8_t t = TypeOf(*Channel);
    // On an unfolded wide aux or group this strip is the left leg: "Drums" becomes "Drums L",
    // while a title that already ends in " L" is left as it is.
    if (Unfolded && (t == ctAuxOutputs || t == ctGroupOutputs) && Channel->DataRec.StereoMode >= 2 &&
        !(name.size() >= 2 && name.compare(name.size() - 2, 2, " L") == 0))
        name += " L";
    ChannelLabel->SetCaption(name);
    ColourChannelLabel();
}

// The colour is worked out from the label's value, which the label colour tally keeps up to date.
void TBridgeChannelForm::ColourChannelLabel() {
    // Without a channel the label keeps no colour of the last one.
    const TColor face = Channel ? ChannelLabelColour(ChannelLabel->Value()) : clWhite;
    ChannelLabel->SetColor(face);
    // The faces are mostly pale: the name is written in whichever of black and white stands out.
    ChannelLabel->Font().SetColor(GreyLevel(face) >= 128 ? clBlack : clWhite);
}

// Differs from Channel only on a form that copies to its folded strip. A member that cannot be
// found falls back to the channel itself.
tChannel* TBridgeChannelForm::OnTopChannel() const {
    if (!Channel) return nullptr;
    // A form that copies a pair to its folded strip names the member on top.
    if (CopyToFolded && TypeOf(*Channel) != ctControlGroups)
        if (tChannel* m = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex)) return m;
    return Channel;
}

// ---- Routes and socket integration ----

void TBridgeChannelForm::RouteLabelValueChange() {
    // This runs from inside the Shown of a route tally. Calling SetRouteTallies from here would
    // destroy the tally that is still running, so only the displays that depend on the route are
    // refreshed.
    ShowOverIndicators(Channel);
    ConfigureSocketIntegration(Channel);
}

// Follows the routes that can move the over indicators: the channel's own through the label, and
// the members' through extra tallies.
void TBridgeChannelForm::SetRouteTallies() {
    FRouteTallies.clear();
    RouteTallies.clear();
    if (!Channel) {
        Unbind(*ChannelRouteLabel);
        return;
    }
    // The label follows the channel's own route: an input's input route, another's output route.
    BindTo(*ChannelRouteLabel, IsInputGroup(TypeOf(*Channel)) ? InputRouteHeader : RouteHeader,
           BridgeHeaderController(*Channel, IsInputGroup(TypeOf(*Channel)) ? InputRouteHeader : RouteHeader));
    const uint8_t t = TypeOf(*Channel);
    const bool multi = t == ctMultis;
    const bool wideBus = IsAuxOrGroup(t) && Channel->DataRec.StereoMode >= 2;
    if (!multi && !wideBus) return;
    const int32_t n = GetMultiCount(*Channel);
    // A wide aux or group starts at member 1, since the label's own tally already covers the first
    // one. A multi-channel follows all its members.
    for (int32_t i = wideBus ? 1 : 0; i < n; ++i) {
        tChannel* m = GetMultiMember(*Channel, i);
        if (!m) continue;
        const uint16_t id = m->DataRec.ID;
        // The member's ID goes into the upper half so that the lookup can reach it through this
        // channel: ID 257 with the input route header gives 257 * 65536 + 256 = 16843008.
        const uint32_t header = static_cast<uint32_t>(id) << 16 | (id >= 256 && id <= 1279 ? InputRouteHeader : RouteHeader);
        tController* c = BridgeHeaderController(*Channel, header);
        if (!c) continue;
        RouteTallies.push_back(c);
        // These tallies share the route label as their control, so they are kept in a list of
        // their own and not in the map.
        auto tally = std::make_unique<tTally>(*this, *ChannelRouteLabel, *c, tTally::tShow::Follow);
        tally->Shown = [this] { RouteLabelValueChange(); };
        FRouteTallies.push_back(std::move(tally));
    }
}

void TBridgeChannelForm::ConfigureSocketIntegration(tChannel* aChannel) {
    const uint8_t t = aChannel ? TypeOf(*aChannel) : 0;
    const bool input = aChannel && ((t >= 1 && t <= 4) || t == ctTalkbackInput);
    const auto route = input ? static_cast<uint32_t>(ActiveInputRoute(*aChannel)) : 0u;
    const uint32_t port = route >> 24;
    // Only inputs whose active route lies on ports 27 to 76 have an integration to show; any other
    // strip is cleared below.
    if (input && route && port >= 27 && port <= 76) {
        // The sum needs the lower half of the route to be zero. The type is bound before the ID
        // because the ID's handler reads the type's value.
        Bind(*SocketIntegrationTypeInd, route + SocketTypeHeader);
        Bind(*SocketIntegrationIDInd, route + SocketIDHeader);
        return;
    }
    for (tIndicator32* c : {static_cast<tIndicator32*>(SocketIntegrationTypeInd),
                            static_cast<tIndicator32*>(SocketIntegrationIDInd)}) {
        Unbind(*c);
        c->SetValue(0);
    }
    SetSocketIntegration(0, 0);
}

// Acts only when the type falls to 0. For other types the ID handler makes the assignment, as it
// has both numbers.
void TBridgeChannelForm::SocketIntegrationTypeIndValueChange() {
    if (Channel && SocketIntegrationTypeInd->Value() == 0) SetSocketIntegration(0, 0);
}

void TBridgeChannelForm::SocketIntegrationIDIndValueChange() {
    if (!Channel) return;
    const float id = SocketIntegrationIDInd->CurveValue();
    // An ID that is not finite, or is zero or negative, becomes 0.
    SetSocketIntegration(SocketIntegrationTypeInd->Value(),
                         std::isfinite(id) && id > 0 ? static_cast<uint32_t>(std::min(id, 4294967295.0f)) : 0u);
}

void TBridgeChannelForm::SetSocketIntegration(int32_t Type, uint32_t RFChannel) {
    // Only the dynamics kinds carry the wireless-receiver indicator.
    if (!ZurozuIndicator) return;
    // The ID carries two 16-bit numbers: 65538 splits into 1 and 2. Types other than 1 clear the
    // indicator.
    if (Type == 1) {
        BridgeIndicatorCalls().AssignZurozuIndicator(*ZurozuIndicator, static_cast<uint16_t>(RFChannel >> 16),
                                                     static_cast<uint16_t>(RFChannel & 0xFFFF));
    } else {
        BridgeIndicatorCalls().AssignZurozuIndicator(*ZurozuIndicator, 0, 0);
    }
}

// ---- The channel macro keys ----

void TBridgeChannelForm::ChMacroControlUpdate() {
    tChannelSection* section = nStrip >= 1 ? BridgeSectionOf(nWS) : nullptr;
    if (!section) return;
    tSurfaceAssigner::AssignSwitch(section->GetChannelMacroSwitch(0, nStrip - 1), ChMacroButton1);
    tSurfaceAssigner::AssignSwitch(section->GetChannelMacroSwitch(1, nStrip - 1), ChMacroButton2);
}

// Recalls the macro stored on the channel for the pressed key. An empty slot, or a multi-channel
// without a member on top, does nothing.
void TBridgeChannelForm::ChMacroButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tIndicator32*>(Sender);
    const int32_t key = b ? BridgeMacroKeyOf(*b) : -1;
    tChannel* channel = BridgeMacroChannelOf(Channel);
    if (key < 0 || !channel) return;
    const tItemRef& slot = channel->DataRec.ButtonMacros[static_cast<size_t>(key)];
    if (ChMacroSlotEmpty(slot)) return;
    // Only a macro still in the list is recalled.
    const int32_t index = ChMacrosList().IndexOf(dynamic_cast<const tChMacroRec*>(slot.Item));
    if (tChMacroRec* m = ChMacrosList().ChMacro(index)) MacroCalls().RecallChMacro(*channel, *m, 1);
}

void TBridgeChannelForm::ChMacroButtonTouch(TObject* Sender) {
    auto* b = dynamic_cast<tIndicator32*>(Sender);
    const int32_t key = b ? BridgeMacroKeyOf(*b) : -1;
    tChannelSection* section = nStrip >= 1 ? BridgeSectionOf(nWS) : nullptr;
    if (key < 0 || !section) return;
    // Lights the lamp of the matching hardware switch while the drawn key is held;
    // ChMacroButtonRelease turns it off.
    if (tSurfaceSwitch* sw = section->GetChannelMacroSwitch(key, nStrip - 1); sw && sw->Led()) sw->Led()->SetOn(true);
}

void TBridgeChannelForm::ChMacroButtonRelease(TObject* Sender) {
    auto* b = dynamic_cast<tIndicator32*>(Sender);
    if (!b) return;
    // Done before the tests below, so the key comes up again even on a strip without a surface
    // section.
    b->SetValue(0);
    const int32_t key = BridgeMacroKeyOf(*b);
    tChannelSection* section = nStrip >= 1 ? BridgeSectionOf(nWS) : nullptr;
    if (key < 0 || !section) return;
    if (tSurfaceSwitch* sw = section->GetChannelMacroSwitch(key, nStrip - 1); sw && sw->Led()) sw->Led()->SetOn(false);
}

// ---- The dynamics view ----

void TBridgeChannelForm::SwitchProcessingView(bool Branded) {
    // Remembered for every kind, though only the dynamics form has controls to switch.
    ViewingVantle = Branded;
    if (!IsDynamicsKind()) return;
    ViewButton->SetCaption(Branded ? "M" : "ZX");
    ViewButton->SetColor(Branded ? clYellow : NormalViewColour);
    ViewButton->Font().SetColor(Branded ? clBlack : clWhite);
    const tBridgeDynamicsHeaders& h = BridgeDynamicsHeaders(Branded);
    tChannel* c = Channel;
    // The same condition as in RefreshDynamics; if the two differed, controls would be shown
    // unbound or bound unseen.
    const bool processing = c && HasProcessingView(*c) && DisplayMode != 0;
    // A channel without processing gets header 0, which clears the control and sets it to 0.
    auto bind = [&](tIndicator32* control, uint32_t header) {
        if (control) Bind(*control, processing ? header : 0);
    };
    bind(CompLabel, h.CompEnable);
    bind(GRLabel, h.CompMode);
    bind(GateLabel, h.GateEnable);
    bind(GateModeInd, h.GateMode);
    bind(GateRedInd, h.GateRed);
    // Every gain-reduction meter of a view shows the view's gain reduction.
    for (tVMeter32* m : CompMeters) bind(m, h.CompGainReduction);
    // One of the two meters gets the gate's controller and the other is cleared, so the meter out
    // of view takes no values.
    bind(GateMeter, Branded ? 0 : h.GateRed);
    bind(GateBrandedMeter, Branded ? h.GateRed : 0);
    bind(DelayLabel, Header(mtDelay, ParDelayOn));
    bind(DelayMeter, Header(mtDelay, ParDelay));
    bind(DelayReadout, Header(mtDelay, ParDelay));
    const bool input = c && IsInputGroup(TypeOf(*c));
    bind(DirectOutLabel, input ? Header(mtOutputRouting, ParDirectOn) : 0);
    bind(DirectOutMeters[0], input ? Header(mtOutputRouting, ParDirectMeterLeft) : 0);
    bind(DirectOutMeters[1], input ? Header(mtOutputRouting, ParDirectMeterRight) : 0);
    // The tube is the input module's on inputs, the bus trim's elsewhere.
    const uint8_t tube = input ? mtInput : mtBussTrim;
    // Wider than the test above: a bus without a dynamics view can still show its tube, so these
    // three are bound without the helper.
    const bool anyTube = c && DisplayMode != 0;
    if (TubeLabel) Bind(*TubeLabel, anyTube ? Header(tube, ParTubeOn) : 0);
    if (TubeMeters[0]) Bind(*TubeMeters[0], anyTube ? Header(tube, ParTubeMeterLeft) : 0);
    if (TubeMeters[1]) Bind(*TubeMeters[1], anyTube ? Header(tube, ParTubeMeterRight) : 0);
    // Each Bind above may already have refreshed the display while some controls still belonged to
    // the old view; this last pass settles it.
    RefreshDynamics();
}

// Derives captions, colours and visibility from the values the bound controls hold. It binds and
// unbinds nothing, so it can run from a tally's Shown.
void TBridgeChannelForm::RefreshDynamics() {
    if (!IsDynamicsKind() || !ViewButton) return;
    const bool processing = Channel && HasProcessingView(*Channel) && DisplayMode != 0;
    const bool wide = DisplayMode > 1;
    const bool compOn = processing && CompLabel->Value() != 0;
    const bool gateOn = processing && GateLabel->Value() != 0;
    const bool branded = ViewingVantle;
    ViewButton->SetVisible(compOn || gateOn);
    CompLabel->SetVisible(processing);
    GateLabel->SetVisible(processing);

    // Compressor: the mode picks the meters and where they stand.
    const int32_t mode = branded ? 0 : std::clamp(GRLabel->Value(), 0, 2);
    CompLabel->SetCaption(mode == 2 ? "desser" : "comp");
    // A left edge of 0 hides that meter. Mode 0 shows the first at 65, mode 1 all three at 60, 74
    // and 67, mode 2 only the third at 65.
    const std::array<int32_t, 3> lefts = mode == 0 ? std::array<int32_t, 3>{65, 0, 0}
                                         : mode == 1 ? std::array<int32_t, 3>{60, 74, 67}
                                                     : std::array<int32_t, 3>{0, 0, 65};
    for (size_t i = 0; i < CompMeters.size(); ++i) {
        const bool shown = compOn && lefts[i] != 0 && (!branded || i == 0);
        CompMeters[i]->SetVisible(shown);
        if (shown) CompMeters[i]->SetLeft(lefts[i]);
    }
    for (tPXLabel32* l : CompScaleLabels) {
        l->SetVisible(compOn && !branded);
        // In mode 1 the first meter begins at 60; the labels are 10 wide, so they move to 49 and
        // end at 59.
        l->SetLeft(mode == 1 ? 49 : 54);
    }
    if (branded)
        for (tPXLabel32* l : CompScaleLabels) l->SetVisible(false);
    GRLabel->SetVisible(compOn);

    // Gate: its mode names it; gate and duck show the lights, comp a gain-reduction meter.
    const int32_t gateMode = std::clamp(GateModeInd->Value(), 0, 2);
    GateLabel->SetCaption(gateMode == 0 ? "gate" : gateMode == 1 ? "duck" : branded ? "mse" : "comp");
    const int32_t v = GateRedInd->Value();
    const int32_t level = GateYellowLevel(v);
    const bool lights = gateOn && gateMode != 2;
    for (tPXLabel32* l : {GateRedInd, GateYellowInd, GateGreenInd}) l->SetVisible(lights);
    GateGreenInd->SetColor(v == 255 ? clLime : 0x006000);
    // The factor 0x0101 puts one brightness into both red and green, which gives yellow. Level 3
    // is 96 + 159 * 3 / 7 = 164, so 0x00A4A4; level 7 reaches 0x00FFFF.
    GateYellowInd->SetColor(level == 0 ? 0x006060 : static_cast<TColor>(0x60 + (0xFF - 0x60) * level / 7) * 0x0101);
    GateRedInd->SetColor(level == 0 ? clRed : 0x000060);
    GateMeter->SetVisible(gateOn && gateMode == 2 && !branded);
    GateBrandedMeter->SetVisible(gateOn && gateMode == 2 && branded);
    static constexpr std::array<const char*, 4> normalScale{"0-", "6-", "12-", "18-"};
    static constexpr std::array<const char*, 4> brandedScale{"0", "20", "40", ""};
    for (size_t i = 0; i < GateScaleLabels.size(); ++i) {
        GateScaleLabels[i]->SetCaption(branded ? brandedScale[i] : normalScale[i]);
        // The branded scale has three marks only, so its fourth label is hidden.
        GateScaleLabels[i]->SetVisible(gateOn && gateMode == 2 && !(branded && i == 3));
    }

    // Direct out (inputs), tube and delay show while they are on.
    const bool input = processing && IsInputGroup(TypeOf(*Channel));
    const bool directOn = input && DirectOutLabel->Value() != 0;
    DirectOutLabel->SetVisible(input);
    DirectOutMeters[0]->SetVisible(directOn);
    DirectOutMeters[1]->SetVisible(directOn && wide);
    DirectOutScale->SetVisible(directOn);
    // The header alone is not enough: it stays set when the channel has no such controller, so the
    // binding is tested too.
    const bool tubeShown = Channel && DisplayMode != 0 && TubeLabel->MessageHeader != 0 && BoundController(*TubeLabel);
    const bool tubeOn = tubeShown && TubeLabel->Value() != 0;
    TubeLabel->SetVisible(tubeShown);
    TubeMeters[0]->SetVisible(tubeOn);
    TubeMeters[1]->SetVisible(tubeOn && wide);
    const bool delayOn = processing && DelayLabel->Value() != 0;
    DelayMeter->SetVisible(delayOn);
    DelayReadout->SetVisible(delayOn);
    DelayUnitLabel->SetVisible(delayOn);
    if (tController* d = BoundController(*DelayReadout)) {
        // The delay in microseconds, as the strips show it.
        const float us = d->OutputValue * 1.0e6f;
        DelayReadout->SetCaption(std::to_string(std::isfinite(us) ? std::max(0, Rounded(us)) : 0));
    }
    Invalidate();
}

// A form with a pass-on handler takes no touches itself. The point is moved into the parent's
// coordinates, so a touch at 10, 5 on a form at 200, 0 is passed on as 210, 5.
void TBridgeChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (OnPassTouch) {
        OnPassTouch(State, X + Left(), Y + Top());
        return;
    }
    TTouchForm::TouchForm(State, X, Y);
    // Only the press counts, not moves or releases, and only on a numbered strip that sits on a
    // bridge and has a channel.
    if (State != tsTouch || !Channel || nStrip == 0 || !BridgeScreen()) return;
    // A press on a strip other than the bank's assigned one takes the surface's processing.
    const int32_t bankIndex = tFaderBanks::CurrentBankIndex(nWS);
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    // The strip already holds the assignment, so neither the modules nor the console's last
    // channel is set again.
    if (bank && bank->AssignedStrip == nStrip) return;
    if (bank) StripFormCalls().AssignModules(bankIndex, nWS, nStrip);
    if (tConsole* console = Console()) console->SetLastAssignedChannel(Channel, nWS);
}

TBridgeChannelForm* CreateBridgeChannelForm(TComponent* Owner, tBridgeFormKind Kind) {
    return CreateForm<TBridgeChannelForm>(Owner, Kind);
}

// Reads the same table as the constructor, so a caller can plan space for a form before it exists.
TPoint BridgeFormDesignedSize(tBridgeFormKind Kind) {
    const tKindLayout& k = LayoutOf(Kind);
    return {k.Width, k.Height};
}

} // namespace zx
