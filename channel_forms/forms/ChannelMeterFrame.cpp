/*
 * Builds a frame of eleven numbered meter slots, with a level meter, an over lamp and a caption in
 * each, and rearranges them for the channel it is given. PositionMeters turns the channel into a
 * display mode, then shows, places and binds the slots that mode uses. ShowOverIndicators belongs
 * after it, because PositionMeters makes the lamps of used slots visible whether or not they have
 * a route. SetRouteTallies separately ties the route label to the members of a multi. The slot
 * number in HelpContext links the parts of a slot, and the owning strip, when found, does the
 * binding.
 */
#include "channel_forms/forms/ChannelMeterFrame.h"

#include <string>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/RTControls.h"
#include "surfaces/BridgeChannel.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// The background covers only StripWidth of the frame; the design places of slots 10 and 11, at 91
// and 99, lie to the right of it.
constexpr int32_t FrameWidth = 140, FrameHeight = 137, StripWidth = 85;
// From the top: lamps at 11 to 17, meters at 18 to 128, captions at 127 to 137. Captions overlap
// the meter foot by one pixel and end at FrameHeight.
constexpr int32_t MeterTop = 18, MeterHeight = 110, OverTop = 11, OverHeight = 6, LabelTop = 127, LabelHeight = 10;
// The layout the channel meter frame reads from the shared meter position table.
constexpr int32_t MeterLayout = 1;
// These fill the low 16 bits of a message header; SetRouteTallies puts a channel ID in the high 16
// bits.
constexpr uint32_t SourceRouteHeader = 0x0100, OutputRouteHeader = 0x0E00 | 254;
// Added to a whole route number to give the header of its over indication.
constexpr uint32_t InputOverOffset = 0x1148, OutputOverOffset = 0x1248;

// Header 0 leaves the meter unbound until PositionMeters gives it a header.
struct tSlotDesign {
    const char* Meter;
    int32_t Left, Width;
    uint32_t Header;
    const char* Over;
    const char* Label;
    const char* Caption;
};
// Entry k - 1 describes slot k. The order is by slot, not from left to right: slot 7 at 59 stands
// left of slot 6 at 66. The two preset headers, 0x130 for slot 1 and 0x134 for slot 5, differ by
// 4, the same step PositionMeters gets by adding k - 1.
constexpr tSlotDesign SlotDesign[MeterFrameSlots] = {
    {"LeftChanMeter", 18, 9, 48 + 0x100, "LeftOverIndicator", "LeftMeterLabel", "L"},
    {"LCChanMeter", 27, 7, 0, "LCOverIndicator", "Meter2Label", "2"},
    {"CentreChanMeter", 34, 9, 0, "CentreOverIndicator", "CentreMeterLabel", "C"},
    {"RCChanMeter", 43, 7, 0, "RCOverIndicator", "Meter4Label", "4"},
    {"RightChanMeter", 50, 9, 52 + 0x100, "RightOverIndicator", "RightMeterLabel", "R"},
    {"SurroundChanMeter", 66, 9, 0, "SurroundOverIndicator", "SurroundMeterLabel", "Sl"},
    {"SurroundRChanMeter", 59, 7, 0, "SurroundROverIndicator", "SurroundRMeterLabel", "Sr"},
    {"SubChanMeter", 75, 7, 0, "SubOverIndicator", "Meter8Label", "8"},
    {"Chan9Meter", 83, 7, 0, "Over09Indicator", "Meter9Label", "9"},
    {"Chan10Meter", 91, 7, 0, "Over10Indicator", "Meter10Label", "10"},
    {"Chan11Meter", 99, 7, 0, "Over11Indicator", "Meter11Label", "11"},
};

template <class T>
T* AddMeterPart(TComponent* Owner, TWinControl* Parent, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H,
       uint32_t Header = 0) {
    // The frame's fields keep plain pointers to parts that belong to Owner. Bounds must be set
    // before TouchRect, which copies them.
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(L, T0, W, H);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Header;
    return c;
}

// The kind is the high byte of the 16-bit ID, so ID 0x0503 is kind 5.
uint8_t MeterKindOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }
bool MeterInputKind(uint8_t K) { return K >= ctInputs && K <= 4; }

// Whether leg Leg (1-based) of the channel is the member on top. Multis of mono members count
// the on-top index in legs; the others walk it through the leg order of their mode (display
// modes above 8 have no order: the index is the leg).
bool LegOnTop(const tChannel& C, int32_t M, bool MM, int32_t Leg) {
    // Without this test an OnTopIndex of 0 would mark leg 1 although nothing is on top.
    if (C.DataRec.MultiModulesOnTop == 0) return false;
    const int32_t index = C.DataRec.OnTopIndex;
    if (MM || M > StereoModeCount) return Leg - 1 == index;
    return LegOrder(static_cast<uint8_t>(M), static_cast<uint8_t>(index)) == Leg - 1;
}

} // namespace

// Keeps InputRouteLabel on the member's route controllers: a route change reaches the label,
// whose value change the owner answers.
class TChannelMeterFrame::tRouteTally : public tDrawnControl {
public:
    explicit tRouteTally(TChannelMeterFrame& Frame) : FFrame(Frame) {}
    void SetValue(float Value) override { FFrame.InputRouteLabel->SetCurveValue(Value); }
    // Swallowed, so a caption sent by a route controller does not replace the label's own text.
    void SetCaption(const std::string& Caption) override { (void)Caption; }
    // A dying controller must leave RouteTallies here, or DropRouteTallies would later reach
    // through a dead pointer. The loop removes repeated entries too, and erase already yields the
    // next position.
    void ControlDestroyed(tRTControl& Control) override {
        auto& list = FFrame.RouteTallies;
        for (auto it = list.begin(); it != list.end();)
            it = static_cast<tRTControl*>(*it) == &Control ? list.erase(it) : it + 1;
    }
    std::string ControlName() const override { return "InputRouteLabel"; }

private:
    TChannelMeterFrame& FFrame;
};

TChannelMeterFrame::TChannelMeterFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("ChannelMeterFrame");
    SetBounds(0, 0, FrameWidth, FrameHeight);
    BackgroundBevel = AddMeterPart<tPXBevel32>(this, this, "BackgroundBevel", 0, 0, StripWidth, FrameHeight);
    BackgroundBevel->SetColor(0x808080);

    // Slots count from 1, so the design is read at k - 1. HelpContext carries the slot number, by
    // which PositionMeters recognises the parts.
    for (int32_t k = 1; k <= MeterFrameSlots; ++k) {
        const tSlotDesign& d = SlotDesign[k - 1];
        auto* meter = AddMeterPart<tVMeter32>(this, this, d.Meter, d.Left, MeterTop, d.Width, MeterHeight, d.Header);
        meter->HelpContext = k;
        meter->SetVisible(k == 1 || k == 3 || k == 5 || k == 6);
        MeterField(k) = meter;
        auto* over = AddMeterPart<tIndicator32>(this, this, d.Over, d.Left, OverTop, d.Width, OverHeight);
        over->HelpContext = k;
        over->SetColor(clRed);
        over->SetVisible(false);
        auto* label = AddMeterPart<tPXLabel32>(this, this, d.Label, d.Left, LabelTop, 9, LabelHeight);
        label->HelpContext = k;
        label->SetColor(clNone);
        label->Font().SetSize(6);
        label->SetCaption(d.Caption);
        // Binds a reference to the field of slot k, so the assignment below stores the new part in
        // the named member. The caption fields are filled the same way.
        tIndicator32*& overField = k == 1 ? LeftOverIndicator : k == 2 ? LCOverIndicator : k == 3 ? CentreOverIndicator
                                 : k == 4 ? RCOverIndicator : k == 5 ? RightOverIndicator
                                 : k == 6 ? SurroundOverIndicator : k == 7 ? SurroundROverIndicator
                                 : k == 8 ? SubOverIndicator : k == 9 ? Over09Indicator
                                 : k == 10 ? Over10Indicator : Over11Indicator;
        overField = over;
        tPXLabel32*& labelField = k == 1 ? LeftMeterLabel : k == 2 ? Meter2Label : k == 3 ? CentreMeterLabel
                                : k == 4 ? Meter4Label : k == 5 ? RightMeterLabel : k == 6 ? SurroundMeterLabel
                                : k == 7 ? SurroundRMeterLabel : k == 8 ? Meter8Label : k == 9 ? Meter9Label
                                : k == 10 ? Meter10Label : Meter11Label;
        labelField = label;
    }
    // Sharing HelpContext 8 with the eighth slot makes the symbol appear and vanish together with
    // that slot.
    SubMeterSymbol = AddMeterPart<tIndicator32>(this, this, "SubMeterSymbol", 76, 130, 5, 5);
    SubMeterSymbol->HelpContext = 8;
    SubMeterSymbol->SetColor(clBlack);
    SubMeterSymbol->SetActiveColour(clBlue);
    // Stays hidden and has no slot number; PositionMeters takes its glyphs when the meters return
    // from narrow to wide. WideOverIndicator does the same for the lamps.
    WideChanMeter = AddMeterPart<tVMeter32>(this, this, "WideChanMeter", 100, MeterTop, 9, MeterHeight);
    WideChanMeter->SetVisible(false);
    WideOverIndicator = AddMeterPart<tIndicator32>(this, this, "WideOverIndicator", 110, OverTop, 9, OverHeight);
    WideOverIndicator->SetVisible(false);

    MultiLabel = AddMeterPart<tPXLabel32>(this, this, "MultiLabel", 4, 0, 81, 11, SourceRouteHeader);
    MultiLabel->SetCaption("multi");
    InputRouteLabel = AddMeterPart<tPXLabel32>(this, this, "InputRouteLabel", 19, 0, 62, 11, SourceRouteHeader);
    NumberLabel = AddMeterPart<tPXLabel32>(this, this, "NumberLabel", 2, 1, 16, 10);
    NumberLabel->SetCaption("999");
    InputGainReadout = AddMeterPart<tPXLabel32>(this, this, "InputGainReadout", 58, 18, 21, 12, 0x0101);
    InputGainReadout->SetNumeric(true);
    // Drawn opaque: it sits over the meter column.
    InputGainReadout->SetColor(clBlack);
    InputGainReadout->Font().SetColor(clWhite);
    TrimdBLabel = AddMeterPart<tPXLabel32>(this, this, "TrimdBLabel", 60, 30, 17, 9);
    TrimdBLabel->SetColor(clNone);
    TrimdBLabel->SetCaption("dB");
    Phantom48Button = AddMeterPart<tPXButton32>(this, this, "Phantom48Button", 70, 1, 13, 10, 0x0183);
    Phantom48Button->SetVisible(false);
    for (tPXLabel32* l : {MultiLabel, InputRouteLabel, NumberLabel, TrimdBLabel}) {
        if (l != TrimdBLabel) l->SetColor(clNone);
        l->Font().SetSize(6);
    }

    // Taken now because PositionMeters frees SubChanMeter on an input strip, while these glyphs
    // are needed whenever the meters become narrow.
    FNarrowMeterGlyphs = SubChanMeter->Glyphs();
    FNarrowOverGlyphs = SubOverIndicator->Glyphs();
    MeterScale = CreateMeterScale(LeftChanMeter, false);
    if (MeterScale) MeterScale->SetName("MeterScale");
}

// Defined here, where tRouteTally is a complete type, so that the owning pointer FRouteTally can
// delete it.
TChannelMeterFrame::~TChannelMeterFrame() = default;

// The tally must come off the controllers while it still exists; they outlive the frame and would
// otherwise go on calling it.
void TChannelMeterFrame::BeforeDestruction() {
    DropRouteTallies();
    TTouchFrame::BeforeDestruction();
}

// Returns the field itself, so PositionMeters can clear it after freeing the meter. Numbers
// outside 1 to 10 end at Chan11Meter, so callers must check the range first, as SlotMeter does.
tVMeter32*& TChannelMeterFrame::MeterField(int32_t Slot) {
    switch (Slot) {
    case 1: return LeftChanMeter;
    case 2: return LCChanMeter;
    case 3: return CentreChanMeter;
    case 4: return RCChanMeter;
    case 5: return RightChanMeter;
    case 6: return SurroundChanMeter;
    case 7: return SurroundRChanMeter;
    case 8: return SubChanMeter;
    case 9: return Chan9Meter;
    case 10: return Chan10Meter;
    default: return Chan11Meter;
    }
}

// Null means either a number outside 1 to 11 or a meter already freed on an input strip, so
// callers must test the result.
tVMeter32* TChannelMeterFrame::SlotMeter(int32_t Slot) const {
    if (Slot < 1 || Slot > MeterFrameSlots) return nullptr;
    return const_cast<TChannelMeterFrame*>(this)->MeterField(Slot);
}

tIndicator32* TChannelMeterFrame::SlotOverIndicator(int32_t Slot) const {
    const std::array<tIndicator32*, MeterFrameSlots> o = {
        LeftOverIndicator,     LCOverIndicator,        CentreOverIndicator,
        RCOverIndicator,       RightOverIndicator,     SurroundOverIndicator,
        SurroundROverIndicator, SubOverIndicator,      Over09Indicator,
        Over10Indicator,       Over11Indicator};
    return Slot < 1 || Slot > MeterFrameSlots ? nullptr : o[static_cast<size_t>(Slot - 1)];
}

tPXLabel32* TChannelMeterFrame::SlotLabel(int32_t Slot) const {
    const std::array<tPXLabel32*, MeterFrameSlots> l = {
        LeftMeterLabel,  Meter2Label, CentreMeterLabel, Meter4Label,  RightMeterLabel, SurroundMeterLabel,
        SurroundRMeterLabel, Meter8Label, Meter9Label, Meter10Label, Meter11Label};
    return Slot < 1 || Slot > MeterFrameSlots ? nullptr : l[static_cast<size_t>(Slot - 1)];
}

// Climbs the chain of owners to the nearest channel form; null when the frame is not owned,
// directly or indirectly, by one.
TChannelForm* TChannelMeterFrame::Strip() const {
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TChannelForm*>(o)) return f;
    return nullptr;
}

// Without a strip there is nothing to connect through, so only the header is recorded.
void TChannelMeterFrame::Rebind(tIndicator32& Control, uint32_t Header) {
    if (TChannelForm* strip = Strip()) strip->ReconnectControl(Control, Header);
    else Control.MessageHeader = Header;
}

// Also sets SurroundOrder, which the placing of the slots reads afterwards. The result is 0 for no
// channel, the member count for a multi, which may exceed StereoModeCount, and otherwise the
// stereo mode.
int32_t TChannelMeterFrame::GetDisplayMode(const tChannel* aChannel) {
    SurroundOrder = aChannel && (aChannel->DataRec.StereoMode == 4 || aChannel->DataRec.StereoMode == 6);
    if (!aChannel) return 0;
    if (MeterKindOf(*aChannel) == ctMultis) return GetMultiCount(*aChannel);
    return aChannel->DataRec.StereoMode;
}

void TChannelMeterFrame::PositionMeters(tChannel* aChannel) {
    const int32_t M = GetDisplayMode(aChannel);
    const uint8_t K = aChannel ? MeterKindOf(*aChannel) : 0;
    // MM marks a multi of mono members. Its legs are captioned with numbers instead of leg names.
    const bool MM = aChannel && K == ctMultis && aChannel->DataRec.StereoMode == 1;

    // The readout covers 58 to 79, the area where slots 6 to 8 are designed, so it shows only for
    // inputs with fewer than four legs.
    const bool trim = M < 4 && MeterInputKind(K);
    InputGainReadout->SetVisible(trim);
    TrimdBLabel->SetVisible(trim);

    MeterLabelOffset = M <= 4 ? 1 : 0;
    // Narrow meters from five legs on, wide ones up to four; the over indicators keep their width.
    const bool narrow = MeterLabelOffset == 0 && LeftChanMeter->Width() > 7;
    // Comparing with the present width makes a repeated layout cheap. Going from mode 2 to mode 6
    // finds width 9 and narrows to 7; a second pass in mode 6 finds 7 and changes nothing; back in
    // mode 2, 7 is below 9 and the meters widen.
    const bool wide = MeterLabelOffset == 1 && LeftChanMeter->Width() < 9;
    if (narrow || wide) {
        // These are the slots designed 9 wide; the others are 7 already. Slots 3 and 6 may be gone
        // on an input strip, hence the null test.
        for (int32_t k : {1, 3, 5, 6}) {
            tVMeter32* meter = MeterField(k);
            if (!meter) continue;
            meter->SetWidth(narrow ? 7 : 9);
            const auto& glyphs = narrow ? FNarrowMeterGlyphs : WideChanMeter->Glyphs();
            if (glyphs) meter->SetGlyphs(glyphs);
            const auto& overGlyphs = narrow ? FNarrowOverGlyphs : WideOverIndicator->Glyphs();
            if (overGlyphs) SlotOverIndicator(k)->SetGlyphs(overGlyphs);
        }
    }

    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Components(i));
        if (!c) continue;
        auto* label = dynamic_cast<tPXLabel32*>(c);
        // A bevel that is not also a label, such as the background, keeps its state.
        if (!label && dynamic_cast<tPXBevel32*>(c)) continue;
        if (M == 0) {
            c->SetVisible(c == MultiLabel);
            continue;
        }
        const int32_t k = c->HelpContext;
        // Parts without a slot number keep their place and visibility; only a label still on the
        // output route is turned to the source route for an input.
        if (k < 1 || k > MeterFrameSlots) {
            if (label && label->MessageHeader == OutputRouteHeader && MeterInputKind(K)) label->MessageHeader = SourceRouteHeader;
            continue;
        }
        // An edge of 0 means the mode does not use this slot. Clearing the header makes the
        // comparison further down find a difference when the slot returns, so its meter is bound
        // again.
        const int32_t edge = MeterSlotLeft(MeterLayout, M, k, false, false);
        if (edge == 0) {
            c->SetVisible(false);
            c->MessageHeader = 0;
            continue;
        }
        c->SetVisible(true);
        // MeterLegAt takes the slot counted from 0 and gives the leg counted from 1, hence the leg
        // - 1 wherever members or names are looked up.
        const int32_t leg = MeterLegAt(static_cast<uint8_t>(M), static_cast<uint8_t>(k - 1));
        int32_t x;
        // The symbol stands in for the caption of slot 8, which is hidden below. With mono members
        // the numbered caption shows instead and the symbol goes.
        if (c == SubMeterSymbol) {
            x = MeterSlotLeft(MeterLayout, M, 8, SurroundOrder, SurroundOrder) + MeterLabelOffset + 1;
            if (MM) c->SetVisible(false);
            else if (K >= ctAuxOutputs) c->SetValue(LegOnTop(*aChannel, M, MM, leg) ? 1 : 0);
        } else if (label) {
            x = MeterSlotLeft(MeterLayout, M, k, SurroundOrder, SurroundOrder);
            if (k == 10) x -= 1;
            else if (k == 11) x += 1;
            else {
                const std::string& before = label->Caption();
                x += MeterLabelOffset + (MM || before == "L" || before == "S" ? 1 : 0);
            }
            // Numbers serve mono members and counts above StereoModeCount, for which there are no
            // leg names.
            if (MM) label->SetCaption(std::to_string(leg));
            else if (k == 8) label->SetVisible(false);
            else if (M <= StereoModeCount) label->SetCaption(ShortLegName(static_cast<uint8_t>(M), static_cast<uint8_t>(leg - 1)));
            else label->SetCaption(std::to_string(leg));
            if (K >= ctAuxOutputs) label->Font().SetColor(OnTopLabelColour(LegOnTop(*aChannel, M, MM, leg)));
        } else {
            x = MeterSlotLeft(MeterLayout, M, k, false, SurroundOrder);
        }
        c->SetLeft(x);
        if (auto* meter = dynamic_cast<tVMeter32*>(c); meter && meter->HelpContext == k && meter != WideChanMeter) {
            if (K == ctMultis) {
                // Each leg of a multi reads its own member's meter: ID 0x0102 with bridge meter
                // 0x0130 gives 0x01020130. A missing member leaves the meter's header as it was.
                const tChannel* member = GetMultiMember(*aChannel, leg - 1);
                if (!member) continue;
                const uint32_t header =
                    static_cast<uint32_t>(member->DataRec.ID) << 16 | member->DataRec.BridgeMeterID;
                if (meter->MessageHeader != header) Rebind(*meter, header);
            } else {
                // Other channels have consecutive meters: from 0x0130, slot 5 gets 0x0134.
                // Rebinding only on a difference spares connections that already fit.
                const uint32_t header = aChannel->DataRec.BridgeMeterID + static_cast<uint32_t>(k - 1);
                if (meter->MessageHeader != header) Rebind(*meter, header);
            }
        }
    }

    if (MeterScale) {
        // Must follow the loop, which moves the left meter; the scale ends one pixel before it.
        MeterScale->SetLeft(LeftChanMeter->Left() - MeterScale->Width() - 1);
        MeterScale->SetVisible(M >= 1 && M <= StereoModeCount);
    }

    // An input strip keeps only its left and right meters; the others go for good.
    if (MeterInputKind(K)) {
        // Freeing waits until the component loop is over, since removing a component would shift
        // its indices. The strip lets go of the meter first, and the field is cleared through the
        // reference so SlotMeter returns null from then on.
        TChannelForm* strip = Strip();
        for (int32_t k : {2, 3, 4, 6, 7, 8, 9, 10, 11}) {
            tVMeter32*& meter = MeterField(k);
            if (!meter) continue;
            if (strip) strip->DisconnectControl(*meter);
            meter->Free();
            meter = nullptr;
        }
    }
}

void TChannelMeterFrame::ShowOverIndicators(tChannel* aChannel) {
    if (!aChannel) return;
    const int32_t M = GetDisplayMode(aChannel);
    const uint8_t K = MeterKindOf(*aChannel);
    tConsole* console = Console();
    for (int32_t k = 1; k <= MeterFrameSlots; ++k) {
        if (MeterSlotLeft(MeterLayout, M, k, false, false) == 0) continue;
        tIndicator32* over = SlotOverIndicator(k);
        const int32_t leg = MeterLegAt(static_cast<uint8_t>(M), static_cast<uint8_t>(k - 1));
        uint32_t route = 0;
        bool input = true;
        if (MeterInputKind(K) || K == ctTalkbackInput) {
            int32_t r = ActiveInputRoute(*aChannel);
            // Leg 1 uses the active route itself, and leg n lies n - 1 steps along the chain; leg
            // 3 takes two steps. A route of 0 ends the walk.
            for (int32_t n = 1; n < leg && r && console; ++n) r = console->FindNextSocketRoute(r);
            // Only routes with a top byte of 0x1C or more get a lamp. Route 0x1C000005 passes and
            // becomes header 0x1C00114D.
            if ((static_cast<uint32_t>(r) >> 24) >= 0x1C) route = static_cast<uint32_t>(r);
        } else if (M > 0) {
            if (const tChannel* member = GetMultiMember(*aChannel, leg - 1)) {
                // The member's main type decides between its input route and its first output
                // route, which have different lower limits and offsets: output route 0x4E000010
                // gives 0x4E001258.
                const uint8_t main = MainChannelType(member->DataRec.ID);
                if (main == ctInputs || main == ctTalkbackInput) {
                    const int32_t r = ActiveInputRoute(*member);
                    if ((static_cast<uint32_t>(r) >> 24) >= 0x1C) route = static_cast<uint32_t>(r);
                } else {
                    const int32_t r = FindFirstOutputRoute(*member);
                    input = false;
                    if ((static_cast<uint32_t>(r) >> 24) >= 0x4E) route = static_cast<uint32_t>(r);
                }
            }
        }
        // No usable route gives header 0 and a hidden lamp, which also releases a lamp bound for
        // an earlier channel.
        const uint32_t header = route ? route + (input ? InputOverOffset : OutputOverOffset) : 0;
        Rebind(*over, header);
        over->SetVisible(route != 0);
    }
}

// Detaches the tally but keeps the object, so SetRouteTallies can use it again.
void TChannelMeterFrame::DropRouteTallies() {
    if (FRouteTally)
        for (tController* c : RouteTallies)
            if (c->Tallys) c->Tallys->RemoveObject(FRouteTally.get());
    RouteTallies.clear();
}

void TChannelMeterFrame::SetRouteTallies(tChannel* aChannel) {
    // Dropping first means that a null channel or one that is not a multi ends with no tallies
    // from the one before.
    DropRouteTallies();
    if (!aChannel || MeterKindOf(*aChannel) != ctMultis) return;
    TChannelForm* strip = Strip();
    if (!strip) return;
    // One tally serves all members, so a route change on any of them reaches the same label.
    if (!FRouteTally) FRouteTally = std::make_unique<tRouteTally>(*this);
    for (int32_t n = 0; n < GetMultiCount(*aChannel); ++n) {
        const tChannel* member = GetMultiMember(*aChannel, n);
        if (!member) continue;
        tController* route =
            strip->GetMessageHeaderController(static_cast<uint32_t>(member->DataRec.ID) << 16 | SourceRouteHeader);
        if (!route) continue;
        RouteTallies.push_back(route);
        // Removing before adding keeps the tally on a controller once, even if two members yield
        // the same one.
        route->Tallys->RemoveObject(FRouteTally.get());
        route->Tallys->AddObject(FRouteTally.get());
    }
}

// Colours are set only on meters that still exist, so an input strip updates just its left and
// right ones.
void TChannelMeterFrame::SetMeterStandard(int32_t aStandard) {
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    for (int32_t k = 1; k <= MeterFrameSlots; ++k)
        if (tVMeter32* meter = SlotMeter(k)) SetMeterColourPositions(meter, aStandard);
}

} // namespace zx
