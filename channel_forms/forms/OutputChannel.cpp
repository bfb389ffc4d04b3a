/*
 * Builds the column of an output strip, fits it to a channel and keeps its displays in step with
 * the controllers. The constructor places the section frames, gives controls their message headers
 * and wires the handlers; FormCreate finishes the key and caption settings. SetChannel then
 * settles texts and visible frames, calls the base class, and removes or rebinds the leg meters
 * for the shown width. After that, operator changes leave through OnChange handlers and controller
 * values come in through OnValueChange handlers. The further legs of a wide channel are addressed
 * by counting up from its BussID.
 */
#include "channel_forms/forms/OutputChannel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleCompressorFram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "surfaces/FaderBanks.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t OutStripHeight = 1105;
constexpr int32_t PrePostFrameHeight = 52;
constexpr TColor PositionFrameColour = 6444629;
// The buss-trim frame's name label shows the merge input's route; the fader frame's input meter
// the output module's meter.
constexpr uint32_t MergeRouteHeader = SectionHeader(0, mtBussTrim, 1);
constexpr uint32_t OutputMeterHeader = SectionHeader(64, mtOutputRouting);
constexpr uint32_t EQBandHalfHeader = SectionHeader(123, mtEQ);
// The gain-reduction meter of the dynamics and the multiband switch.
constexpr uint8_t ParGainReduction = 12, ParMultiband = 58;
constexpr uint8_t ParPhase = 1, ParCoarseDelay = 8, ParFineDelay = 23;
// An output socket's over flag lies this far above its route.
constexpr uint32_t OverFlagOffset = 4680;
constexpr uint8_t FirstOutputSocketPort = 77;
// The console options.
constexpr uint16_t LCDWholeMilliseconds = 1u << 5;
constexpr uint16_t ExternalLISA = 1u << 2, ExternalDnB = 1u << 4, ExternalAFM = 1u << 5, ExternalMeyer = 1u << 6;

// Keeps the module and parameter of a header and drops whatever stands in the band or channel
// bytes.
uint16_t OutLowWord(uint32_t Header) { return static_cast<uint16_t>(Header & 0xFFFF); }
// Puts a whole channel ID, with the type in its upper byte, above the module and parameter: ID
// 0x0203 with low word 0x0540 gives 0x02030540. No room is left for a band, so
// GetMessageHeaderController reads such a header as band 0.
uint32_t OutAbsolute(uint32_t LowWord_, uint16_t ChannelID) { return (uint32_t{ChannelID} << 16) | (LowWord_ & 0xFFFF); }
uint8_t OutTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// Its rotaries and on/off keys send their changes to their controllers, its readouts show
// theirs; the tally keys beyond the shown 85 pixels only listen.
void OutBindFrame(TOutputChannelForm& Strip, TComponent& Frame) {
    // Labels are recognised by a name ending in "Readout", so renaming one can stop its text from
    // following its controller without any error.
    for (int32_t i = 0; i < Frame.ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Frame.Components(i));
        if (!c || c->Left() >= TallyButtonLeft) continue;
        if (c->ControlType == ctlButton || c->ControlType == ctlRotary || c->ControlType == ctlHSlider ||
            c->ControlType == ctlVSlider)
            c->OnChange = [&Strip](TObject* S) { Strip.ControllerChange(S); };
        else if (auto* l = dynamic_cast<tPXLabel32*>(c); l && l->Name().ends_with("Readout"))
            l->OnValueChange = [&Strip](TObject* S) { Strip.ReadoutValueChange(S); };
    }
}

template <class F> F* OutPlaceFrame(TOutputChannelForm& Strip, const char* Name, int32_t Top, int32_t Height,
                                 int32_t Width = OutputStripWidth) {
    // The strip is made both owner and parent of the frame, so the pointers kept in the strip's
    // fields are plain references and are not deleted by it.
    F* f = Make<F>(&Strip);
    f->SetName(Name);
    f->SetParent(&Strip);
    f->SetBounds(0, Top, Width, Height);
    return f;
}

// The meter goes, with its binding.
void OutFreeMeter(TChannelForm& Strip, tVMeter32*& Meter) {
    if (!Meter) return;
    // The binding is cut while the meter still exists. The pointer comes in by reference and is
    // nulled, so later null checks skip the meter and a second call does nothing.
    Strip.DisconnectControl(*Meter);
    Meter->Free();
    Meter = nullptr;
}

} // namespace

// ---- The band-half selector ----

TEQPrePostFrame::TEQPrePostFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("EQPrePostFrame");
    SetBounds(0, 0, SectionFrameWidth, PrePostFrameHeight);
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, PrePostFrameHeight);
    EQPreInsertButton = PlaceKey(*this, "EQPreInsertButton", 3, 4, 77, 20, EQBandHalfHeader, "pre-insert eq", 0x00D0FF);
    EQPreInsertButton->SetLatching(true);
    // Header 0 leaves this key without a controller of its own. It shows the opposite of the
    // pre-insert key, which carries the one controller for both.
    EQPostInsertButton = PlaceKey(*this, "EQPostInsertButton", 3, 28, 77, 20, 0, "post-insert eq", 0x00D0FF);
    EQPostInsertButton->SetLatching(true);
    EQPostInsertButton->SetValue(1);
    for (tPXButton32* b : {EQPreInsertButton, EQPostInsertButton}) b->ValueAltersText = false;
}

// ---- The strip ----

TOutputChannelForm::TOutputChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("OutputChannelForm");
    // A strip is narrower than the least width of a touch form and has no title bar.
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetBounds(Left(), Top(), OutputStripWidth, OutStripHeight);
    SetColor(clBlack);
    // Touch messages go to the strip's own handler first, which lets a link pick use up the touch
    // before the base class sees it.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });

    // The upper sections stack without gaps, each top being the sum of the heights above: buss
    // trim 0 to 85, filters to 137, insert A to 164, EQ to 240, compressor to 311, gate to 358,
    // insert B to 385. Changing one height means moving all the frames below it.
    FaderMuteFrame = OutPlaceFrame<TFaderMuteFrame>(*this, "FaderMuteFrame", 769, 338);
    InsertAFrame = OutPlaceFrame<TInsertFrame>(*this, "InsertAFrame", 137, 27);
    InsertBFrame = OutPlaceFrame<TInsertFrame>(*this, "InsertBFrame", 358, 27);
    EQFrame = OutPlaceFrame<TEQFrame>(*this, "EQFrame", 164, 76);
    CompressorFrame = OutPlaceFrame<TCompressorFrame>(*this, "CompressorFrame", 240, 71);
    GateFrame = OutPlaceFrame<TGateFrame>(*this, "GateFrame", 311, 47);
    BussTrimFrame = OutPlaceFrame<TBussTrimFrame>(*this, "BussTrimFrame", 0, 85);
    FiltersPFrame = OutPlaceFrame<TEQPrePostFrame>(*this, "FiltersPFrame", 85, PrePostFrameHeight);
    // Takes the same place as the band-half selector at 85. It starts hidden, and SetChannel swaps
    // the two for channels that have input filters.
    FiltersFrame = OutPlaceFrame<TFiltersFrame>(*this, "FiltersFrame", 85, PrePostFrameHeight, 140);
    FiltersFrame->SetVisible(false);
    VantlePositionFrame = OutPlaceFrame<TButtonListFrame>(*this, "VantlePositionFrame", 447, 156);
    VantlePositionFrame->SetVisible(false);
    VantlePositionFrame->SetColor(PositionFrameColour);
    MainFaderFrame = FaderMuteFrame;

    // The buss-trim frame: the name label across the frame, the number kept hidden for its text.
    TBussTrimFrame& trim = *BussTrimFrame;
    trim.BussLabel->SetWidth(80);
    trim.BussLabel->MessageHeader = MergeRouteHeader;
    trim.BussNumberLabel->SetVisible(false);
    trim.BussNumberLabel->SetEnabled(false);
    trim.BussNumberLabel->SetCaption("G99");
    trim.TrimGainReadout->SetTop(25);
    // Insert B is the insert's second band.
    TInsertFrame& b = *InsertBFrame;
    b.InsertButton->MessageHeader = SectionHeader(2, mtInsert, 1);
    b.SendRouteLabel->MessageHeader = SectionHeader(254, mtInsert, 1);
    b.ReturnRouteLabel->MessageHeader = SectionHeader(0, mtInsert, 1);
    b.InsertLabel->SetCaption("insert B");
    FaderMuteFrame->InputMeter->SetLeft(68);
    FaderMuteFrame->InputMeter->MessageHeader = OutputMeterHeader;
    // The insert positions of the branded view, each carrying its position value.
    struct tPosition {
        int32_t Value;
        const char* Caption;
    };
    // The values skip 1, so a key's index cannot stand for its position: index 3 carries 2, but
    // index 4 carries 0. The value is stored in the key's message header, which is no controller
    // address here.
    static constexpr tPosition Positions[] = {
        {5, "pre-proc"}, {4, "pre-EQ/dyn"}, {3, "mid-EQ/dyn"}, {2, "pre-fader"}, {0, "post-fader"}};
    for (size_t i = 0; i < std::size(Positions); ++i)
        if (tPXButton32* p = VantlePositionFrame->SelectButtons[i]) {
            p->MessageHeader = static_cast<uint32_t>(Positions[i].Value);
            p->SetCaption(Positions[i].Caption);
            p->SetWidth(76);
        }
    // The slot after the five position keys serves as a disabled text field.
    if (tPXButton32* caption = VantlePositionFrame->SelectButtons[5]) {
        caption->SetBounds(caption->Left(), 123, 77, 33);
        caption->SetBorderSize(0);
        caption->Font().SetHeight(-9);
        caption->SetEnabled(false);
        caption->SetCaption("inserted position_in Input/Trim_Snapshot Scope");
    }
    VantlePositionFrame->SelectScroller->SetVisible(false);
    for (size_t i = 0; i < std::size(Positions); ++i)
        if (tPXButton32* p = VantlePositionFrame->SelectButtons[i])
            p->OnChange = [this](TObject* S) { VantlePositionFrameSelectButtonChange(S); };

    // This general wiring has to run before the special handlers below, which replace the events
    // it sets, for instance on the mute key and the filter readouts. Run after them, it would undo
    // them. The position list stays out because its headers hold positions and its keys already
    // have their handler.
    for (TComponent* f : std::initializer_list<TComponent*>{FaderMuteFrame, InsertAFrame, InsertBFrame, EQFrame,
                                                            CompressorFrame, GateFrame, BussTrimFrame, FiltersPFrame,
                                                            FiltersFrame})
        OutBindFrame(*this, *f);

    // The fader frame.
    TFaderMuteFrame& fader = *FaderMuteFrame;
    fader.MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    fader.LCDButton->OnValueChange = [this](TObject* S) { FaderMuteFrameLCDButtonValueChange(S); };
    fader.Fader->OnTouch = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    fader.Fader->OnRelease = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    fader.InputMeter->OnValueChange = [this](TObject* S) { FaderMuteFrameInputMeterValueChange(S); };
    // The filters and the band-half selector.
    FiltersFrame->HiFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameHiFilterReadoutValueChange(S); };
    FiltersFrame->LoFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameLoFilterReadoutValueChange(S); };
    for (tPXButton32* k : {FiltersPFrame->EQPreInsertButton, FiltersPFrame->EQPostInsertButton})
        k->OnChange = [this](TObject* S) { FiltersPFrameEQPrePostInsertButtonChange(S); };
    FiltersPFrame->EQPreInsertButton->OnValueChange = [this](TObject* S) { FiltersPFrameEQPreInsertButtonValueChange(S); };
    // Inserts.
    InsertAFrame->InsertButton->OnChange = [this](TObject* S) { InsertAFrameInsertButtonChange(S); };
    InsertBFrame->InsertButton->OnChange = [this](TObject* S) { InsertBFrameInsertButtonChange(S); };
    for (TInsertFrame* f : {InsertAFrame, InsertBFrame})
        for (tPXLabel32* l : {f->SendRouteLabel, f->ReturnRouteLabel})
            l->OnValueChange = [this](TObject* S) { InsertRouteLabelValueChange(S); };
    // Dynamics.
    GateFrame->ExtKeyLabel->OnValueChange = [this](TObject* S) { GateFrameExtKeyLabelValueChange(S); };
    GateFrame->GateModeTallyButton->OnValueChange = [this](TObject* S) { GateFrameGateModeTallyButtonValueChange(S); };
    GateFrame->GateRedInd->OnValueChange = [this](TObject* S) { GateFrameGateRedIndValueChange(S); };
    CompressorFrame->DynamicsMultiTallyButton->OnValueChange = [this](TObject* S) {
        DynamicsMultiTallyButtonValueChange(S);
    };
    // The compressor frame hands the in-meter's handler on to the meters of every mode.
    CompressorFrame->DynamicsInMeter->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsInMeterValueChange(S); };
    // The side and LFE reduction meters are not in this list; SetChannel gives them the handler
    // when it binds the legs of a wide strip.
    for (tVMeter32* m : {CompressorFrame->DynamicsGR1Meter, CompressorFrame->SurroundLGRMeter,
                         CompressorFrame->SurroundRGRMeter, CompressorFrame->SurroundCGRMeter})
        m->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
    // The buss-trim frame.
    trim.BussLabel->OnValueChange = [this](TObject* S) { BussTrimFrameBussLabelValueChange(S); };
    trim.DelayTotalReadout->OnValueChange = [this](TObject* S) { BussTrimFrameDelayTotalReadoutValueChange(S); };

}

void TOutputChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    FaderMuteFrame->Fader->Mark2Pos = 17;
    // The caption text given in the constructor contains underscores for this setting, so the two
    // have to be changed together.
    if (tPXButton32* caption = VantlePositionFrame->SelectButtons[5]) caption->CRchar = '_';
    // Together the two band-half keys take every touch on their frame.
    tPXButton32& pre = *FiltersPFrame->EQPreInsertButton;
    tPXButton32& post = *FiltersPFrame->EQPostInsertButton;
    pre.TouchRect = {0, 0, pre.BoundsRect().Right, pre.BoundsRect().Bottom + 1};
    post.TouchRect = {0, post.Top() - 1, post.BoundsRect().Right, FiltersPFrame->Height()};
    for (tPXButton32* k : {&pre, &post}) {
        // The selector's change handler, not the latching of the keys, keeps one half on.
        k->SetLatching(false);
        k->SetDisabledColour(clSilver);
    }
    // These texts replace the ones the frame was built with; the two keys choose between halves of
    // the EQ bands.
    pre.SetCaption("eq bands 1-4");
    post.SetCaption("eq bands 5-8");
}

// Redirects a single kind of request, the gain reduction of dynamics bands 0 to 2 while the
// multiband switch is on. Other headers, and a strip without a channel, go to the base lookup.
// Band 3 belongs to the gate and is not redirected.
tController* TOutputChannelForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    const auto parameter = static_cast<uint8_t>(aMessageHeader);
    const auto module = static_cast<uint8_t>(aMessageHeader >> 8);
    const auto top = static_cast<uint8_t>(aMessageHeader >> 24);
    // An absolute header names the channel in its upper bytes: its band is 0.
    const uint8_t band = top != 0 ? 0 : static_cast<uint8_t>(aMessageHeader >> 16);
    if (!Channel || parameter != ParGainReduction || module != mtDynamics || band > 2)
        return TChannelForm::GetMessageHeaderController(aMessageHeader);
    // In stereo the switch is read from the channel on top, so the redirection follows the leg on
    // display.
    tChannel* shown = Channel->DataRec.StereoMode == 2 ? GetOnTopChannel() : Channel;
    const tController* multiband = shown ? shown->FindController(mtDynamics, 0, ParMultiband) : nullptr;
    if (!multiband || multiband->OutputValue == 0) return TChannelForm::GetMessageHeaderController(aMessageHeader);
    // A multiband compressor shows its reduction on band 2's meter.
    if (top != 0) {
        // An absolute header may name another leg than the shown channel, so its controller is
        // looked up through the console by full ID. The multiband switch that led here is still
        // the shown channel's.
        tControlID id;
        id.Parameter = parameter;
        id.Module = module;
        id.Band = 2;
        id.Channel = static_cast<uint8_t>(aMessageHeader >> 16);
        id.ChannelType = top;
        tConsole* console = Console();
        return console ? console->FindControllerID(id) : nullptr;
    }
    // A relative header carries no channel, so the lookup stays on the channel whose switch was
    // tested.
    return shown->FindController(module, 2, parameter);
}

// Finds the on/off key that goes with a rotary by taking its header apart: the module picks the
// section, and where a section has two keys the band or parameter picks between them. The base
// class's answer serves for everything not decided here.
tIndicator32* TOutputChannelForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    tIndicator32* base = TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    if (!Channel) return base;
    const auto parameter = static_cast<uint8_t>(aRotaryMessageHeader);
    const auto band = static_cast<uint8_t>(aRotaryMessageHeader >> 16);
    switch (static_cast<uint8_t>(aRotaryMessageHeader >> 8)) {
        case mtEQ: return EQFrame->EQOnButton;
        case mtDynamics:
        // Band 3 is the gate; the other bands share the compressor's key.
        case mtTamblorDyn1: return band == 3 ? GateFrame->GateOnButton : CompressorFrame->CompOnButton;
        case mtInputFilters: return band != 0 ? FiltersFrame->LoFilterButton : FiltersFrame->HiFilterButton;
        case mtDelay:
            return parameter == ParCoarseDelay || parameter == ParFineDelay ? BussTrimFrame->DelayButton : base;
        case mtBussTrim:
            // The phase key answers only for a mono channel.
            return parameter == ParPhase && Channel->DataRec.StereoMode == 1 ? BussTrimFrame->PhaseButton : base;
        case mtTamblorDyn2: return GateFrame->GateOnButton;
        default: return base;
    }
}

// Works in two halves around the base call: texts and visible frames before it, meters after it. A
// null channel skips both halves but still reaches the base class.
void TOutputChannelForm::SetChannel(tChannel* aChannel) {
    CopyToFolded = DisplayStereoMode > 1;
    TBussTrimFrame& trim = *BussTrimFrame;
    std::string number;
    if (aChannel) {
        trim.InputTubeOnButton->SetEnabled(true);
        // The key goes away only when the strip is folded and its channel's mode is not 1; a strip
        // showing a single leg keeps it.
        trim.PhaseButton->SetVisible(!(CopyToFolded && aChannel->DataRec.StereoMode != 1));
        CompressorFrame->SetStereoMode(DisplayStereoMode);
        uint8_t kind = aChannel->ChannelGroup();
        // A buss leg is judged by the group of its main channel, whose modules decide which frame
        // is shown.
        if (kind == ctBusses) kind = aChannel->MainChannelGroup();
        // The module types come as a string used as a set of bytes, so finding the byte means the
        // module is present.
        if (ChannelModuleTypes(kind).find(static_cast<char>(mtInputFilters)) != std::string::npos) {
            FiltersPFrame->SetVisible(false);
            FiltersFrame->SetVisible(true);
        }
        // The strip's number: a buss leg shows its buss's.
        uint8_t type = OutTypeOf(*aChannel);
        uint16_t logical = aChannel->DataRec.nLogicalChannel;
        if (type == ctBusses) {
            tConsole* console = Console();
            const tChannel* buss = console ? console->FindChannelID(aChannel->DataRec.BussID) : nullptr;
            // A leg whose buss cannot be found gets number 0 and keeps its own type's prefix.
            logical = buss ? buss->DataRec.nLogicalChannel : 0;
            if (buss) type = OutTypeOf(*buss);
        } else if (aChannel->DataRec.StereoMode > 1 && !CopyToFolded && ChannelLabel) {
            ChannelLabelValueChange(ChannelLabel);
        }
        number = (std::string(ChannelTypeConsts(type).ShortPrefix) + std::to_string(logical)).substr(0, 33);
        // The hidden label has to hold the number before the base call binds the strip, because
        // BussTrimFrameBussLabelValueChange reads it back whenever a route value arrives.
        trim.BussNumberLabel->SetCaption(number);
        trim.BussLabel->SetCaption(number);
    }
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;

    FaderMuteFrame->SetStereoMode(DisplayStereoMode);
    // The compressor frame's meters of the other width go for good.
    TCompressorFrame& comp = *CompressorFrame;
    // Freed meters are not made again here, so a strip that has been fitted to one width cannot
    // simply be given a channel of the other kind later.
    if (DisplayStereoMode <= 2) {
        for (tVMeter32** m : {&comp.SurroundLDynamicsInMeter, &comp.SurroundCDynamicsInMeter,
                              &comp.SurroundRDynamicsInMeter, &comp.SurroundLGRMeter, &comp.SurroundCGRMeter,
                              &comp.SurroundRGRMeter})
            OutFreeMeter(*this, *m);
    } else {
        for (tVMeter32** m : {&comp.DynamicsInMeter, &comp.LeftDynamicsInMeter, &comp.RightDynamicsInMeter,
                              &comp.DynamicsGR1Meter})
            OutFreeMeter(*this, *m);
        // The left leg is the channel itself and BussID is the leg after it. With channel ID
        // 0x0105 and BussID 0x0220, left is 0x0105, centre 0x0220, right 0x0221, the surrounds
        // 0x0222 and 0x0223, and LFE 0x0224.
        const uint16_t buss = aChannel->DataRec.BussID;
        // The low words are taken once before the loop, since the loop rebinds the very meters
        // they are read from.
        const uint32_t in = comp.SurroundLDynamicsInMeter ? OutLowWord(comp.SurroundLDynamicsInMeter->MessageHeader) : 0;
        const uint32_t gr = comp.SurroundLGRMeter ? OutLowWord(comp.SurroundLGRMeter->MessageHeader) : 0;
        struct tLeg {
            tVMeter32* In;
            tVMeter32* Reduction;
            uint16_t ID;
        } const legs[] = {
            {comp.SurroundLDynamicsInMeter, comp.SurroundLGRMeter, aChannel->DataRec.ID},
            {comp.SurroundCDynamicsInMeter, comp.SurroundCGRMeter, buss},
            {comp.SurroundRDynamicsInMeter, comp.SurroundRGRMeter, static_cast<uint16_t>(buss + 1)},
            {comp.SurroundSLDynamicsInMeter, comp.SurroundSLGRMeter, static_cast<uint16_t>(buss + 2)},
            {comp.SurroundSRDynamicsInMeter, comp.SurroundSRGRMeter, static_cast<uint16_t>(buss + 3)},
            {comp.SurroundLFEDynamicsInMeter, comp.SurroundLFEGRMeter, static_cast<uint16_t>(buss + 4)},
        };
        for (const tLeg& l : legs) {
            if (l.In) ReconnectControl(*l.In, OutAbsolute(in, l.ID));
            if (l.Reduction) {
                ReconnectControl(*l.Reduction, OutAbsolute(gr, l.ID));
                l.Reduction->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
            }
        }
    }

    // The fader frame's leg meters: those the width has no leg for go.
    auto& meters = FaderMuteFrame->Meters;
    const uint8_t mode = DisplayStereoMode;
    // Slots are dropped from the top as the width shrinks: mode 3 keeps slots 0 to 2 and frees 3,
    // 4 and 5, while mode 1 keeps slot 0 alone.
    if (mode < 2) OutFreeMeter(*this, meters[1]);
    if (mode < 3) OutFreeMeter(*this, meters[2]);
    if (mode < 4) OutFreeMeter(*this, meters[3]);
    if (mode < 6) {
        OutFreeMeter(*this, meters[4]);
        OutFreeMeter(*this, meters[5]);
    }
    // Slot 0 is not freed at any width, so its header can serve as the pattern for the other
    // slots.
    const uint32_t first = meters[0]->MessageHeader;
    for (size_t i = 1; i < meters.size(); ++i) {
        tVMeter32* m = meters[i];
        if (!m) continue;
        // The distance between the parameter bytes gives the meter's column: 66 against a first
        // parameter of 64 is column 2. MeterLegAt then tells which leg this width shows there. A
        // parameter below the first counts as no leg.
        const int32_t column = static_cast<int32_t>(static_cast<uint8_t>(m->MessageHeader)) -
                               static_cast<int32_t>(static_cast<uint8_t>(first));
        const uint8_t leg = column >= 0 ? MeterLegAt(mode, static_cast<uint8_t>(column)) : 0;
        // A slot the width shows no leg in stays unbound.
        if (leg < 2) {
            ReconnectControl(*m, 0);
            continue;
        }
        // Legs count from 1 and leg 1 is the channel itself, so leg 2 sits at BussID and leg 3 at
        // BussID + 1.
        ReconnectControl(*m, OutAbsolute(first, static_cast<uint16_t>(aChannel->DataRec.BussID + leg - 2)));
    }
    SwitchAssignHighlight(false);
}

void TOutputChannelForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    CompressorFrame->SetMeterStandard(aStandard);
    // Comes last because it reads the standard back from the compressor frame's scale.
    SetDynamicsIndicators();
}

// Signals 1 and up are the legs counted from BussID: with DisplayStereoMode 6, signals 1 to 5 go
// to BussID up to BussID + 4. Any other signal, or a strip without a channel, leaves the meter
// unbound.
void TOutputChannelForm::ProgramMeter(int32_t SignalIndex, tVMeter32* Meter) {
    if (!Meter) return;
    if (SignalIndex >= 1 && SignalIndex <= DisplayStereoMode - 1 && Channel) {
        const auto leg = static_cast<uint16_t>(Channel->DataRec.BussID + SignalIndex - 1);
        ReconnectControl(*Meter, OutAbsolute(SectionHeader(64, mtOutputRouting), leg));
    } else {
        ReconnectControl(*Meter, 0);
    }
}

// Shows an over lamp only where the signal's first output route leads to a socket. Signal 0 is the
// strip's own channel, and higher signals are legs looked up by BussID.
void TOutputChannelForm::ProgramOver(int32_t SignalIndex, tIndicator32* Over) {
    if (!Over) return;
    const tChannel* channel = Channel;
    if (SignalIndex >= 1 && SignalIndex <= DisplayStereoMode - 1) {
        tConsole* console = Console();
        channel = console && Channel ? console->FindChannelID(static_cast<uint16_t>(Channel->DataRec.BussID + SignalIndex - 1))
                                     : nullptr;
    }
    const bool inRange = SignalIndex >= 0 && SignalIndex <= DisplayStereoMode - 1;
    // A leg that is not found gives route 0. Its port byte, the top one, is then 0 as well, so the
    // lamp is hidden and unbound.
    const uint32_t route = channel ? static_cast<uint32_t>(FindFirstOutputRoute(*channel)) : 0;
    const bool toSocket = inRange && channel && (route >> 24) > FirstOutputSocketPort;
    Over->SetVisible(toSocket);
    ReconnectControl(*Over, toSocket ? route + OverFlagOffset : 0);
}

void TOutputChannelForm::SetDynamicsIndicators() {
    // Without a meter scale the standard counts as 0, which leaves the marks available; above 1
    // they are all hidden.
    const int32_t standard = CompressorFrame->MeterScale ? CompressorFrame->MeterScale->MeterStandard : 0;
    if (ViewingVantle) {
        // The branded compressor frame shows its marks by its model.
        auto* vantle = dynamic_cast<TVantleCompressorFrame*>(CompressorFrame);
        if (!vantle) return;
        // Under a standard of 0 or 1, models 0, 3 and 5 show both marks, model 8 shows neither,
        // and the others show the gate mark alone.
        const int32_t model = vantle->DynamicsModeTallyButton->Value();
        const struct {
            tVSlider32* Mark;
            bool Visible;
        } marks[] = {{vantle->CompIndicator, standard <= 1 && (model == 0 || model == 3 || model == 5)},
                     {vantle->GateIndicator, standard <= 1 && model != 8}};
        for (const auto& m : marks) {
            if (!m.Mark) continue;
            m.Mark->SetVisible(m.Visible);
            m.Mark->SetTrackWidth(0);
            m.Mark->Mark2Pos = 0;
        }
        return;
    }
    const int32_t multi = CompressorFrame->DynamicsMultiTallyButton ? CompressorFrame->DynamicsMultiTallyButton->Value() : 0;
    const int32_t gate = GateFrame->GateModeTallyButton->Value();
    TCompressorFrame& c = *CompressorFrame;
    // With standard 0 and gate mode 0, multi 1 shows the compressor mark, both extra compressor
    // marks and the gate mark, while multi 2 leaves only the de-esser and gate marks. A gate mode
    // above 1 swaps the gate mark for the side-chain one.
    const struct {
        tVSlider32* Mark;
        bool Visible;
    } marks[] = {
        {c.CompIndicator, standard <= 1 && multi <= 1},  {c.Comp1Indicator, standard < 2 && multi == 1},
        {c.Comp2Indicator, standard < 2 && multi == 1},  {c.DesserIndicator, standard < 2 && multi == 2},
        {c.GateIndicator, standard <= 1 && gate <= 1},   {c.CompSCIndicator, standard < 2 && gate > 1},
    };
    for (const auto& m : marks) {
        if (!m.Mark) continue;
        m.Mark->SetVisible(m.Visible);
        m.Mark->SetTrackWidth(0);
        m.Mark->Mark2Pos = 0;
    }
}

bool TOutputChannelForm::MillisecondDelays() const {
    const tConsoleMapGlobals& g = ConsoleMapGlobals();
    // The option bit alone is not enough; the theatre flag has to be set as well.
    return g.TheatreFlag && (g.ConsoleRec.LCDoptions & LCDWholeMilliseconds) != 0;
}

void TOutputChannelForm::SwitchDelayWholeMilliseconds() {
    // The flag stays down for the whole switch, because the curve passes through a mix of old and
    // new settings before the value is set again.
    ReadoutsActive = false;
    tRotary32& delay = *BussTrimFrame->InputDelay;
    if (MillisecondDelays()) {
        // The rotary works in seconds, so this is a linear range up to 255 ms; the other branch
        // gives a square curve up to 1.3 s.
        delay.SetCurveMax(0.255f);
        delay.SetCurveType(cv_Lin);
    } else {
        delay.SetCurveType(cv_Sqr);
        delay.SetCurveMax(1.3f);
    }
    // With a new curve the old knob position would mean a different delay, so the value is taken
    // from the controller again.
    if (const tController* k = delay.TagController) delay.SetCurveValue(k->OutputValue);
    BussTrimFrameDelayTotalReadoutValueChange(BussTrimFrame->DelayTotalReadout);
    ReadoutsActive = true;
}

void TOutputChannelForm::SwitchExternalVisible(bool Visible) {
    if (!ExtButton || !FXButton) return;
    // On a strip wider than 85 pixels the FX key sits 19 pixels further right.
    const int32_t wider = Width() > 85 ? 19 : 0;
    if (Visible) {
        const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
        ExtButton->SetVisible(true);
        // The first option found in this order names the key; when several are set, the later ones
        // do not show.
        ExtButton->SetCaption((options & ExternalLISA)   ? "L-ISA"
                              : (options & ExternalDnB)  ? "d&b"
                              : (options & ExternalAFM)  ? "AFM"
                              : (options & ExternalMeyer) ? "Meyer"
                                                          : "ext");
        // The FX key gives up its left half to the external key: 35 wide at 43 in place of 70 wide
        // at 7, which leaves its right edge almost where it was.
        FXButton->SetWidth(35);
        FXButton->SetCaption("");
        FXButton->SetGlyphLeft(10);
        FXButton->SetLeft(43 + wider);
        return;
    }
    ExtButton->SetVisible(false);
    FXButton->SetWidth(70);
    FXButton->SetCaption("    output");
    FXButton->SetGlyphLeft(5);
    FXButton->SetLeft(7 + wider);
    TTouchForm* external = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    const auto* shown = dynamic_cast<TChannelForm*>(external);
    // The screen's external form closes only if it shows this strip's channel and that channel has
    // no external controllers left. A form showing another channel stays open.
    if (shown && Channel && shown->Channel == Channel && Channel->DataRec.ExternalControllers == 0) external->Close();
}

void TOutputChannelForm::ExternalButtonChange(TObject* /*Sender*/) {
    // Held as a reference to the screen's slot, so the test after AssignModules sees any form
    // which that call has opened or closed.
    TTouchForm*& external = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    const bool controllers = Channel && Channel->DataRec.ExternalControllers != 0;
    // On an assigned strip the key toggles the external form. A strip not yet assigned is assigned
    // first, and the form opens only if none is open, so that first press does not close one.
    if (IsAssigned()) {
        if (external) external->Close();
        else if (controllers) DisplayExternalForm();
    } else {
        AssignModules();
        if (!external && controllers) DisplayExternalForm();
    }
    // The key does not stay lit; it is put back after every press.
    if (ExtButton) ExtButton->SetValue(0);
}

// ---- Handlers ----

void TOutputChannelForm::FiltersFrameHiFilterReadoutValueChange(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*l, FiltersFrame->HiFilterUnitLabel);
}

void TOutputChannelForm::FiltersFrameLoFilterReadoutValueChange(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*l, FiltersFrame->LoFilterUnitLabel);
}

void TOutputChannelForm::FiltersPFrameEQPrePostInsertButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    tPXButton32* pre = FiltersPFrame->EQPreInsertButton;
    tPXButton32* post = FiltersPFrame->EQPostInsertButton;
    // A two-way selector: the pressed half stays on, the other goes off, and the one controller
    // behind the pre key follows.
    if (pressed->Value() != 0) {
        (pressed == pre ? post : pre)->SetValue(0);
        // The pre key is sent even when the post key was pressed: pressing post sets pre to 0, and
        // that 0 is what goes out.
        ControllerChange(pre);
    } else {
        // A press on the half already on would turn both off. It is put back on, and nothing is
        // sent because the choice has not changed.
        pressed->SetValue(1);
    }
}

// The way back from the controller: the pre key receives the value and the post key, having no
// controller, is set to its opposite.
void TOutputChannelForm::FiltersPFrameEQPreInsertButtonValueChange(TObject* /*Sender*/) {
    FiltersPFrame->EQPostInsertButton->SetValue(FiltersPFrame->EQPreInsertButton->Value() == 0 ? 1 : 0);
}

void TOutputChannelForm::InsertButtonChange(TObject* Sender, int32_t Index, int32_t RouteView) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    // A refused insert puts the key back to 0 and leaves before any routing is touched.
    if (!InsertPermitted(Index, true)) {
        button->SetValue(0);
        return;
    }
    // Index 0 is insert A and any other index insert B; the return label chosen here has to belong
    // to the pressed key's frame.
    RoutedKeyChange(Sender, (Index == 0 ? InsertAFrame : InsertBFrame)->ReturnRouteLabel, RouteView);
}

void TOutputChannelForm::InsertAFrameInsertButtonChange(TObject* Sender) { InsertButtonChange(Sender, 0, 1); }
void TOutputChannelForm::InsertBFrameInsertButtonChange(TObject* Sender) { InsertButtonChange(Sender, 1, 2); }
void TOutputChannelForm::InsertRouteLabelValueChange(TObject* Sender) { ReadoutValueChange(Sender); }

void TOutputChannelForm::GateFrameExtKeyLabelValueChange(TObject* Sender) { GateFrame->ExtKeyLabelValueChange(Sender); }

void TOutputChannelForm::GateFrameGateModeTallyButtonValueChange(TObject* Sender) {
    GateFrame->GateModeTallyButtonValueChange(Sender);
    // The key label is worked out again after the frame has taken the new mode, since its own
    // value need not change along with the mode.
    GateFrameExtKeyLabelValueChange(GateFrame->ExtKeyLabel);
    SetDynamicsIndicators();
    // The echo of a value the form seeds into its own tally reassigns nothing.
    const tController* mode = GateFrame->GateModeTallyButton->TagController;
    // A tally without a controller has no echo flag to test and counts as a real change.
    if (!mode || (mode->Changes & chDisplayEcho) == 0) RefreshDynamicsAssignment();
}

void TOutputChannelForm::DynamicsMultiTallyButtonValueChange(TObject* Sender) {
    CompressorFrame->DynamicsMultiTallyButtonValueChange(Sender);
    // The visible marks depend on the multiband mode, so they are chosen afresh before the
    // assignment is refreshed.
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

void TOutputChannelForm::BussTrimFrameBussLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = label ? label->TagController : nullptr;
    if (!k) return;
    // The route text is cut to 31 characters.
    const std::string route = GetStringValue(*k, false, k->OutputValue).str().substr(0, 31);
    // The number comes from the hidden label because this label's own caption is rewritten here
    // and would grow with every change. Number "G12" and route "A" give "G12 + A"; an empty route
    // leaves "G12".
    const std::string number = BussTrimFrame->BussNumberLabel->Caption();
    label->SetCaption(route.empty() ? number : number + " + " + route);
}

void TOutputChannelForm::BussTrimFrameDelayTotalReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    if (!readout) return;
    // Whole milliseconds are shown only while the fine delay is at zero; otherwise the ordinary
    // readout with its own unit is used.
    if (!MillisecondDelays() || BussTrimFrame->InputDelayFine->CurveValue() != 0) {
        SetReadout(*readout, BussTrimFrame->DelayTotalReadoutLabel);
        return;
    }
    const tController* k = readout->TagController;
    // The controller holds seconds: 0.0124 becomes 12.4 and shows as 12, while 0.0127 shows as 13.
    // Without a controller the readout is 0.
    const double ms = k ? std::nearbyint(static_cast<double>(k->OutputValue) * 1000.0) : 0.0;
    UpdateReadout(*readout, std::to_string(static_cast<int64_t>(ms)));
    BussTrimFrame->DelayTotalReadoutLabel->SetCaption("mS");
}

// ---- Member links ----

bool TOutputChannelForm::MultiLinkSelected() {
    const tFaderBanksState& banks = FaderBanksState();
    if (!Channel || nWS < banks.FirstSurface || nWS > banks.LastSurface) return false;
    // Only members of an unfolded channel qualify: a buss leg, or a channel wider than mono that
    // this strip does not show folded.
    if (OutTypeOf(*Channel) != ctBusses && (Channel->DataRec.StereoMode <= 1 || CopyToFolded)) return false;
    return PickUnfoldLink(nWS, nStrip);
}

void TOutputChannelForm::umTouchScreen(TMessage& Message) {
    // The pick is tried only for messages with WParam 1. When it succeeds the base class does not
    // see the message, so the touch has no second effect on the strip.
    if (Message.WParam == 1 && MultiLinkSelected()) return;
    TChannelForm::umTouchScreen(Message);
}

} // namespace zx
