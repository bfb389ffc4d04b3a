#include "surfaces/forms/BridgeChannel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "links/MeterDisplayCalls.h"
#include "surfaces/forms/BridgeUnit.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr uint32_t InputOverHeader = 4424;
constexpr uint32_t OutputOverHeader = 4680;
constexpr uint8_t OutputOverVisibleParameter = 96;
constexpr TColor BridgeBackground = 0x202020;
constexpr TColor OverColour = 0x0000FF;
constexpr int32_t MeterWidth = 5;
constexpr int32_t OverHeight = 4;

struct tKindLayout {
    int32_t Width, Height;
    std::array<uint8_t, BridgeMeterSlots> Slots;   // the slots the kind has meters in
    int32_t LabelsTop;                              // of the number and name labels
    int32_t LabelHeight;
    int32_t MetersTop;                              // of the over indicators; the bars follow
    int32_t MeterLabelHeight;                       // 0: no meter labels
};

const tKindLayout& LayoutOf(tBridgeFormKind Kind) {
    static const tKindLayout blank{BridgeFullFormWidth, BridgeFullFormHeight, {}, 18, 16, 58, 0};
    static const tKindLayout full1{BridgeFullFormWidth, BridgeFullFormHeight, {1, 3, 5, 6, 7}, 18, 16, 58, 14};
    static const tKindLayout full5{BridgeFullFormWidth, BridgeFullFormHeight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                   18, 16, 58, 14};
    static const tKindLayout fullDyn{BridgeFullFormWidth, BridgeFullFormHeight, {1, 5}, 18, 16, 58, 14};
    static const tKindLayout small{BridgeSmallFormWidth, BridgeSmallFormHeight, {1, 3, 5, 6}, 2, 18, 1, 0};
    static const tKindLayout small5{BridgeSmallFormWidth, BridgeSmallFormHeight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                                    2, 18, 1, 0};
    static const tKindLayout smallC{BridgeSmallFormWidth, BridgeSmallFormHeight, {}, 2, 18, 1, 0};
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

uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }
bool IsInputGroup(uint8_t T) { return (T >= ctInputs && T <= 4) || T == ctTalkbackInput; }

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

int32_t Rounded(float V) { return std::isfinite(V) ? static_cast<int32_t>(std::lround(V)) : 0; }

} // namespace

// Stands in a controller's tally list for a meter or an over indicator of the form.
class TBridgeChannelForm::tTally : public tDrawnMeter {
public:
    tTally(TBridgeChannelForm& Form, tIndicator32& Control, tController& C) : FForm(Form), FControl(Control), FC(&C) {
        FC->Tallys->AddObject(this);
    }
    ~tTally() override {
        if (FC && FC->Tallys) FC->Tallys->RemoveObject(this);
    }
    tTally(const tTally&) = delete;
    tTally& operator=(const tTally&) = delete;

    tController* Controller() const { return FC; }
    tIndicator32& Control() const { return FControl; }

    void SetValue(float Value) override {
        const int32_t v = std::clamp(Rounded(Value), 0, 255);
        if (v == FControl.Value()) return;
        FControl.SetValue(v);
        if (auto* over = dynamic_cast<tPXLabel32*>(&FControl)) FForm.OverIndicatorValueChange(*over);
    }
    void SetCaption(const std::string&) override {}
    void RefreshValue() override {
        if (FC) SetValue(FC->OutputValue);
    }
    void ControlDestroyed(tRTControl& Control) override {
        if (&Control == FC) FC = nullptr;
    }
    std::string OwnerName() const override { return FForm.Name(); }
    std::string ControlName() const override { return FControl.Name(); }

    bool Horizontal() const override { return false; }
    int32_t MeterHeight() const override { return FControl.Height(); }
    uint8_t MeterControlType() const override { return FControl.ControlType; }
    void SetPeakValue(int32_t Value) override {
        if (auto* m = dynamic_cast<tVMeter32*>(&FControl)) m->SetPeakValue(Value);
    }

private:
    TBridgeChannelForm& FForm;
    tIndicator32& FControl;
    tController* FC;
};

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
    SetColor(BridgeBackground);
    // A bridge strip has no title bar.
    for (TControl* c : {static_cast<TControl*>(CloseButton), static_cast<TControl*>(TitleLabel1),
                        static_cast<TControl*>(TitleLabel2), static_cast<TControl*>(ResizeButton),
                        static_cast<TControl*>(ResizeLeftButton), static_cast<TControl*>(Separator_Bevel),
                        static_cast<TControl*>(CloseButtonSmall)})
        if (c) c->SetVisible(false);

    BackgroundBevel = Make<tPXBevel32>(this);
    BackgroundBevel->SetName("BackgroundBevel");
    BackgroundBevel->SetParent(this);
    BackgroundBevel->ControlType = ctlBevel;
    BackgroundBevel->SetBorderSize(0);
    BackgroundBevel->SetColor(BridgeBackground);
    BackgroundBevel->SetBounds(0, 0, k.Width, k.Height);
    BackgroundBevel->TouchRect = {};

    const bool small = IsSmall(Kind);
    const int32_t labelWidth = small ? 76 : k.Width - 4;
    if (!small) {
        OtherOverLabel = MakeLabel(this, "OtherOverLabel", BridgeBackground, OverColour);
        OtherOverLabel->SetBounds(2, 2, k.Width - 4, 14);
        OtherOverLabel->TouchRect = {};
    }
    ChannelNumberLabel = MakeLabel(this, "ChannelNumberLabel", 0x404040, clBlack);
    ChannelNumberLabel->SetBounds(2, k.LabelsTop, labelWidth, k.LabelHeight);
    ChannelLabel = MakeLabel(this, "ChannelLabel", clWhite, clBlack);
    ChannelLabel->SetBounds(2, k.LabelsTop + k.LabelHeight + 2, labelWidth, k.LabelHeight);

    const int32_t barsTop = k.MetersTop + OverHeight + 1;
    const int32_t barsBottom = k.Height - (k.MeterLabelHeight ? k.MeterLabelHeight + 2 : 2);
    for (uint8_t slot : k.Slots) {
        if (!slot) continue;
        const size_t i = slot - 1u;
        auto* m = Make<tVMeter32>(this);
        m->SetName("Meter" + std::to_string(slot));
        m->SetParent(this);
        m->HelpContext = slot;
        m->SetBorderSize(0);
        m->SetGradPositions({});
        m->SetBounds(0, barsTop, MeterWidth, barsBottom - barsTop);
        m->TouchRect = {};
        Meters[i] = m;
        auto* over = MakeLabel(this, ("OverIndicator" + std::to_string(slot)).c_str(), 0x000040, clBlack);
        over->ControlType = ctlIndicator;
        over->HelpContext = slot;
        over->SetActiveColour(OverColour);
        over->SetBounds(0, k.MetersTop, MeterWidth, OverHeight);
        over->TouchRect = {};
        OverIndicators[i] = over;
        if (k.MeterLabelHeight) {
            auto* label = MakeLabel(this, ("MeterLabel" + std::to_string(slot)).c_str(), BridgeBackground, clWhite);
            label->HelpContext = slot;
            label->SetBounds(0, k.Height - k.MeterLabelHeight - 1, 7, k.MeterLabelHeight);
            label->TouchRect = {};
            MeterLabels[i] = label;
        }
    }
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
    if (Kind == tBridgeFormKind::Full1 || Kind == tBridgeFormKind::Master1) MeterLabelOffset = 1;

    MeterViewButton = Make<tPXButton32>(this);
    MeterViewButton->SetName("MeterViewButton");
    MeterViewButton->SetParent(this);
    MeterViewButton->SetLatching(true);
    MeterViewButton->SetCaption("view");
    MeterViewButton->SetAlignment(taCenter);
    MeterViewButton->SetBounds(k.Width - 20, k.Height - 14, 18, 12);
    MeterViewButton->SetVisible(false);
}

TBridgeChannelForm::~TBridgeChannelForm() = default;

void TBridgeChannelForm::BeforeDestruction() {
    UnbindAll();
    TTouchForm::BeforeDestruction();
}

void TBridgeChannelForm::FormCreate(TObject* Sender) {
    const TRect keep = BoundsRect();
    TTouchForm::FormCreate(Sender);
    // The strip keeps its designed size: the bridge places it.
    SetBounds(keep.Left, keep.Top, keep.Width(), keep.Height());
    SetMeterStandard(MeterScalesGlobals().CurrentMeterStandard);
}

void TBridgeChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    UnbindAll();
    Channel = nullptr;
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
}

size_t TBridgeChannelForm::TallyIndex(const tIndicator32& Control) const {
    for (size_t i = 0; i < Meters.size(); ++i) {
        if (Meters[i] == &Control) return i;
        if (OverIndicators[i] == &Control) return BridgeMeterSlots + i;
    }
    return FTallies.size();
}

void TBridgeChannelForm::Bind(tIndicator32& Control, uint32_t Header) {
    Unbind(Control);
    Control.MessageHeader = Header;
    tController* c = Channel && Header ? BridgeHeaderController(*Channel, Header) : nullptr;
    const size_t i = TallyIndex(Control);
    if (!c || i >= FTallies.size()) {
        Control.SetValue(0);
        return;
    }
    FTallies[i] = std::make_unique<tTally>(*this, Control, *c);
    FTallies[i]->RefreshValue();
}

void TBridgeChannelForm::Unbind(tIndicator32& Control) {
    const size_t i = TallyIndex(Control);
    if (i < FTallies.size()) FTallies[i].reset();
    Control.MessageHeader = 0;
}

void TBridgeChannelForm::UnbindAll() {
    for (auto& t : FTallies) t.reset();
}

tController* TBridgeChannelForm::BoundController(const TControl& Control) const {
    for (const auto& t : FTallies)
        if (t && &t->Control() == &Control) return t->Controller();
    return nullptr;
}

TBridgeForm* TBridgeChannelForm::BridgeScreen() const { return dynamic_cast<TBridgeForm*>(Owner()); }

void TBridgeChannelForm::SetChannel(tChannel* aChannel) {
    UnbindAll();
    Channel = aChannel;
    if (aChannel) {
        DisplayMode = BridgeDisplayMode(aChannel, Unfolded, &SurroundOrder);
        // A control group shows its meters only on the small rows.
        if (TypeOf(*aChannel) == ctControlGroups) DisplayMode = Height() < 53 ? 1 : 0;
        ChannelLabel->SetCaption(aChannel->DataRec.Title.str());
    } else {
        DisplayMode = 0;
        SurroundOrder = false;
        ChannelLabel->SetCaption("");
    }
    PositionMeters(aChannel, DisplayMode);
    ShowOverIndicators(aChannel);
    if (aChannel) {
        uint8_t group = TypeOf(*aChannel);
        if (group == ctBusses) group = static_cast<uint8_t>(aChannel->DataRec.BussID >> 8);
        ChannelNumberLabel->SetCaption(BridgeChannelNumberText(*aChannel, ChannelLabelVertical));
        ChannelNumberLabel->SetValue(group - 1);
        ChannelNumberLabel->SetColor(ChannelTypeConsts(group).Colour);
        if (aChannel->DataRec.StereoMode >= 2 && !CopyToFolded) ChannelLabelValueChange();
        ChannelLabel->SetVisible(true);
        ChannelNumberLabel->SetVisible(true);
    } else {
        ChannelNumberLabel->SetCaption("");
        ChannelNumberLabel->SetColor(BridgeBackground);
    }
    Invalidate();
}

void TBridgeChannelForm::SetStereoMode() {
    DisplayMode = BridgeDisplayMode(Channel, Unfolded, &SurroundOrder);
    PositionMeters(Channel, DisplayMode);
    ShowOverIndicators(Channel);
}

void TBridgeChannelForm::SetMeterStandard(int32_t Standard) {
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(Standard));
    for (tVMeter32* m : Meters)
        if (m) SetMeterColourPositions(m, Standard);
}

void TBridgeChannelForm::PositionMeters(tChannel* aChannel, int32_t Mode) {
    const int32_t heightClass = BridgeHeightClass(Height());
    const bool multiMono = aChannel && TypeOf(*aChannel) == ctMultis && aChannel->DataRec.StereoMode == 1;
    const int32_t masterStrip = BridgeScreen() && BridgeScreen()->SurfaceIndex == 0 ? nStrip : 0;
    for (int32_t slot = 1; slot <= BridgeMeterSlots; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        const int32_t left = Mode ? MeterSlotLeft(heightClass, Mode, slot, SurroundOrder) : 0;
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
            const int32_t shift = slot == 10 ? -1 : slot == 11 ? 1 : 0;
            place(label, left + MeterLabelOffset + shift - 1);
            const int32_t member = MeterSlotMember(Mode, slot);
            std::string text;
            if (multiMono) text = std::to_string(member);
            else if (Mode >= 2 && Mode <= 8 && aChannel) text = ShortLegName(static_cast<uint8_t>(Mode), static_cast<uint8_t>(member - 1));
            label->SetCaption(text);
            if (slot == LFESlot && !multiMono) label->SetVisible(false);
            if (aChannel && !IsInputGroup(TypeOf(*aChannel)))
                label->Font().SetColor(aChannel->DataRec.OnTopIndex + 1 == member ? OnTopMeterLabelColour
                                                                                  : MeterLabelColour);
        }
        if (Meters[i] && aChannel) Bind(*Meters[i], BridgeMeterHeader(*aChannel, Mode, slot, masterStrip));
    }
    if (MeterScale) {
        const int32_t first = Mode ? MeterSlotLeft(heightClass, Mode, 1, SurroundOrder) : 0;
        const int32_t nudge = heightClass == 2 && Mode >= 6 ? 0 : 1;
        const int32_t left = first + MeterLabelOffset - MeterScale->Width() - nudge;
        MeterScale->SetBounds(RescaledMeterLeft(MeterPositionRescale, left, MeterScale->Width()), MeterScale->Top(),
                              MeterScale->Width(), MeterScale->Height());
        MeterScale->SetVisible(Mode >= 1 && Mode <= 8 && (Mode <= 2 || heightClass != 0) && left >= 0);
    }
}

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
            const tChannel* source = t == ctMultis ? GetMultiMember(*aChannel, member - 1) : aChannel;
            const uint8_t sourceType = source ? static_cast<uint8_t>(source->DataRec.ID >> 8) : 0;
            if (source && IsInputGroup(sourceType)) {
                // Inputs meter their socket: the active input route, stepped on to the member.
                const auto route = static_cast<uint32_t>(ActiveInputRoute(*source));
                const uint32_t socket = (route >> 16) + (t == ctMultis ? 0 : static_cast<uint32_t>(member - 1));
                if ((route >> 24) >= 28) header = (socket << 16) + InputOverHeader;
            } else if (source && sourceType != 8 && sourceType != 11) {
                // Outputs meter the socket of their first output route (ports 78 and up).
                const auto route = static_cast<uint32_t>(FindFirstOutputRoute(*source));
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
            if (visible->OutputValue != v) visible->SetOutputValue(true, false, v);
        }
}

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
    if (Unfolded && (t == ctAuxOutputs || t == ctGroupOutputs) && Channel->DataRec.StereoMode >= 2 &&
        !(name.size() >= 2 && name.compare(name.size() - 2, 2, " L") == 0))
        name += " L";
    ChannelLabel->SetCaption(name);
}

void TBridgeChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    if (OnPassTouch) {
        OnPassTouch(State, X + Left(), Y + Top());
        return;
    }
    TTouchForm::TouchForm(State, X, Y);
    if (State != tsTouch || !Channel || nStrip == 0 || !BridgeScreen()) return;
    if (tConsole* console = Console()) console->SetLastAssignedChannel(Channel, nWS);
}

TBridgeChannelForm* CreateBridgeChannelForm(TComponent* Owner, tBridgeFormKind Kind) {
    return CreateForm<TBridgeChannelForm>(Owner, Kind);
}

TPoint BridgeFormDesignedSize(tBridgeFormKind Kind) {
    const tKindLayout& k = LayoutOf(Kind);
    return {k.Width, k.Height};
}

} // namespace zx
