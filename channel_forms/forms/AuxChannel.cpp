#include "channel_forms/forms/AuxChannel.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/AuxOutputVantleFram.h"
#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputSectionLegs.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SharedState.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t AuxStripWidth = 85;
constexpr uint8_t AuxKindAux = 5, AuxKindGroup = 6, AuxKindBussLeg = 7;
constexpr uint16_t AuxHardMuteDisabled = 1u << 3;
constexpr uint8_t AuxParTalkLevel = 30, AuxParTalkDim = 32;
// The output route of a member: module 14, parameter 254.
// The surface rows an aux strip starts with: buss trim, all compressor thresholds, gate
// threshold, talk level.
constexpr uint32_t AuxInitialRows[] = {2817, 1337, 197902, 3102};
// The console lock's section of the effect presets.
constexpr uint8_t AuxFXPresetsSecuritySection = 7;
// Effects hang on this port of the output routing module.
constexpr uint8_t AuxFXRackPort = 14;
// The aux-row LCD's separator row.
constexpr int32_t AuxRowLCDSeparator = 16;

uint8_t AuxKindOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

tChannelSection* AuxSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

uint8_t AuxRotaryColourIndex(const tIndicator32* Rotary) {
    const TColor c = Rotary ? Rotary->ActiveColour() : clNone;
    return NearestLCDColourIndex(c == clNone ? 0 : c);
}

} // namespace

TAuxChannelForm::TAuxChannelForm(TComponent* AOwner) : TAuxChannelForm(AOwner, false) {}

TAuxChannelForm::TAuxChannelForm(TComponent* AOwner, bool Branded) : TOutputChannelForm(AOwner) {
    SetName("AuxChannelForm");
    if (Branded) {
        AuxOutputFrame = Make<TAuxOutputVantleFrame>(this);
        AuxOutputFrame->SetParent(this);
        AuxOutputFrame->SetBounds(0, VantleOutputFrameTop, VantleOutputFrameWidth, VantleOutputFrameHeight);
    } else {
        AuxOutputFrame = Make<TAuxOutputFrame>(this);
        AuxOutputFrame->SetParent(this);
        AuxOutputFrame->SetBounds(0, OutputFrameTop, OutputStripWidth, AuxOutputFrameHeight);
        BussTrimFrame->SetWidth(AuxStripWidth);
    }
    TAuxOutputFrame& out = *AuxOutputFrame;
    FiltersFrame->SetColor(clNone);
    FaderMuteFrame->MuteButton1->OnValueChange = [this](TObject* S) { MuteValueChange(S); };

    out.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    out.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    out.MuteButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.MuteButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.KillButton->OnChange = [this](TObject* S) { AuxOutputFrameKillButtonChange(S); };
    out.KillButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.FaderTotReadout->OnValueChange = [this](TObject* S) { AuxOutputFrameFaderTotReadoutValueChange(S); };
    out.OutputRouteLabel->OnValueChange = [this](TObject* S) { AuxOutputFrameOutputRouteLabelValueChange(S); };
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{out.SafeButton, out.TalkSendGain, out.TalkDimGain})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.GangButton->OnChange = [this](TObject* S) { AuxOutputFrameGangButtonChange(S); };
    out.GangButton->OnValueChange = [this](TObject* S) { AuxOutputFrameGangButtonChange(S); };
    for (tPXLabel32* l : {out.ControlGroupsLabel, out.TalkSendReadout, out.TalkDimReadout})
        l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    // The safe tallies only show their state; the frame's own handlers let go.
    out.OutputSafeTallyButton->OnValueChange = nullptr;
    out.FaderSafeTallyButton->OnValueChange = nullptr;
    out.FXOutputButton->OnChange = [this](TObject* S) { AuxOutputFrameFXOutputButtonChange(S); };
    out.TalkToAuxButton->OnTouch = [this](TObject* S) { AuxOutputFrameTalkToAuxButtonTouch(S); };
    out.TalkToAuxButton->OnRelease = [this](TObject* S) { AuxOutputFrameTalkToAuxButtonRelease(S); };
    out.TalkToAuxButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.UnfoldButton->OnChange = [this](TObject* S) { UnfoldButtonChange(S); };
    out.MultiLinkButton->OnChange = [this](TObject* S) { AuxOutputFrameMultiLinkButtonChange(S); };
    out.MultiLinkButton->OnValueChange = [this](TObject* S) { AuxOutputFrameMultiLinkButtonChange(S); };
    out.AuxSendsButton->OnChange = [this](TObject* S) { AuxOutputFrameAuxSendsButtonChange(S); };
    // Shown only where the strip wants it (a group shown mono, a group's leg): then it works.
    out.AuxSendsButton->SetEnabled(true);
    out.ExternalButton->OnChange = [this](TObject* S) { ExternalButtonChange(S); };
    if (out.LeftMeterLabel) {
        out.LeftMeterLabel->SetBounds(18, out.LeftMeterLabel->Top(), 14, out.LeftMeterLabel->Height());
        out.LeftMeterLabel->SetAlignment(taCenter);
    }
}

void TAuxChannelForm::FormCreate(TObject* Sender) {
    TOutputChannelForm::FormCreate(Sender);
    SetWidth(AuxStripWidth);
    TAuxOutputFrame& out = *AuxOutputFrame;
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    ChannelLabel = out.ChannelLabel;
    MainFaderFrame = FaderMuteFrame;
    SetFaderResponse(FaderCurveBackstop() != 0);
    for (size_t i = 0; i < std::size(AuxInitialRows); ++i) AssignedRowIDs[i] = static_cast<int32_t>(AuxInitialRows[i]);
    // The small unfold key takes touches well around it, the more below.
    const TRect r = out.UnfoldButton->BoundsRect();
    out.UnfoldButton->TouchRect = {r.Left - 6, r.Top - 4, r.Right + 6, r.Bottom + 4 + 6};
    out.AuxSendsButton->TouchRect = out.UnfoldButton->TouchRect;
    ExtButton = out.ExternalButton;
    FXButton = out.FXOutputButton;
}

void TAuxChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TSurfaceForm* surface = nWS >= 1 && nWS <= Globals().SurfaceCount ? SurfaceFormOf(nWS) : nullptr;
    if (surface && surface->ChannelButton == AuxOutputFrame->UnfoldButton) surface->ChannelButton = nullptr;
    TOutputChannelForm::FormClose(Sender, Action);
}

tChannel* TAuxChannelForm::MainChannel(int32_t& Leg) const {
    Leg = 0;
    if (!Channel) return nullptr;
    const uint8_t type = AuxKindOf(*Channel);
    if (type == AuxKindAux || type == AuxKindGroup) return Channel;
    if (type != AuxKindBussLeg) return nullptr;
    tConsole* console = Console();
    tChannel* buss = console ? console->FindChannelID(Channel->DataRec.BussID) : nullptr;
    if (!buss) return nullptr;
    Leg = static_cast<uint8_t>(Channel->DataRec.ID) - static_cast<uint8_t>(buss->DataRec.BussID) + 1;
    return buss;
}

tIndicator32* TAuxChannelForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (Channel && static_cast<uint8_t>(aRotaryMessageHeader >> 8) == mtFader) {
        const auto parameter = static_cast<uint8_t>(aRotaryMessageHeader);
        if (parameter == AuxParTalkLevel || parameter == AuxParTalkDim) return AuxOutputFrame->TalkToAuxButton;
    }
    return TOutputChannelForm::GetAssociatedButton(aRotaryMessageHeader);
}

void TAuxChannelForm::SetChannel(tChannel* aChannel) {
    if (Channel) SetRouteTallies(false);
    TOutputChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    SetRouteTallies(true);
    TAuxOutputFrame& out = *AuxOutputFrame;
    const uint8_t type = AuxKindOf(*aChannel);
    out.UnfoldButton->SetVisible(DisplayStereoMode > 1);
    out.PositionMeters(DisplayStereoMode);
    ProgramMeters();
    ProgramOvers();

    bool auxSends = false;
    if (type == AuxKindAux || type == AuxKindGroup) {
        out.FXOutputButton->SetVisible(DisplayStereoMode < 3);
        if (DisplayStereoMode == aChannel->DataRec.StereoMode) {
            // Members 1, 2, 4, 5 and 6 of the external controllers.
            constexpr uint32_t ExternalShown = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);
            SwitchExternalVisible((aChannel->DataRec.ExternalControllers & ExternalShown) != 0);
        }
        auxSends = type == AuxKindGroup && DisplayStereoMode == 1;
    } else if (type == AuxKindBussLeg) {
        tConsole* console = Console();
        const tChannel* buss = console ? console->FindChannelID(aChannel->DataRec.BussID) : nullptr;
        auxSends = buss && AuxKindOf(*buss) == AuxKindGroup;
    }

    int32_t leg = 0;
    const tChannel* main = MainChannel(leg);
    const bool member = type == AuxKindBussLeg || DisplayStereoMode != aChannel->DataRec.StereoMode;
    if (member && main) {
        const uint8_t mode = main->DataRec.StereoMode;
        if (out.LeftMeterLabel) {
            out.LeftMeterLabel->SetCaption(ShortLegName(mode, static_cast<uint8_t>(leg)));
            out.LeftMeterLabel->Font().SetColor(OnTopLabelColour(OnTopLeg(mode, main->DataRec.OnTopIndex) == leg));
        }
        out.GangButton->SetVisible(false);
        out.MultiLinkButton->SetVisible(true);
    } else if (aChannel->DataRec.StereoMode > 1) {
        SetOnTopMeterLabel();
    }
    out.AuxSendsButton->SetVisible(auxSends);
    SetSectionLabel();
}

void TAuxChannelForm::SetSectionLabel() {
    const uint8_t section = Channel ? Channel->DataRec.Section : 0;
    AuxOutputFrame->SectionLabel->SetCaption(section == 0 ? std::string()
                                                          : std::string(1, static_cast<char>('A' + section - 1)));
}

void TAuxChannelForm::SetOnTopMeterLabel() {
    if (!Channel) return;
    TAuxOutputFrame& out = *AuxOutputFrame;
    if (AuxKindOf(*Channel) == AuxKindBussLeg) {
        int32_t leg = 0;
        const tChannel* main = MainChannel(leg);
        if (main && out.LeftMeterLabel)
            out.LeftMeterLabel->Font().SetColor(
                OnTopLabelColour(OnTopLeg(main->DataRec.StereoMode, main->DataRec.OnTopIndex) == leg));
        return;
    }
    const uint8_t s = Channel->DataRec.StereoMode;
    const uint8_t t = Channel->DataRec.OnTopIndex;
    const bool onTop[] = {t == 0, s == 3 ? t == 1 : t == 2, s == 3 ? t == 2 : t == 1, s == 4 ? t == 3 : t == 4, t == 5};
    for (size_t i = 0; i < std::size(onTop); ++i)
        if (tPXLabel32* label = out.MeterLabels[i]) label->Font().SetColor(OnTopLabelColour(onTop[i]));
    if (out.SubMeterSymbol) out.SubMeterSymbol->SetValue(t == 3 ? 1 : 0);
}

void TAuxChannelForm::ProgramMeters() { ProgramSectionMeters(*this, *AuxOutputFrame, DisplayStereoMode); }

void TAuxChannelForm::ProgramOvers() { ProgramSectionOvers(*this, *AuxOutputFrame, DisplayStereoMode); }

void TAuxChannelForm::SetRouteTallies(bool Active) {
    if (!Channel) return;
    for (tController* route : MemberRouteControllers(*Channel)) {
        if (Active) JoinTallies(*AuxOutputFrame->OutputRouteLabel, *route);
        else LeaveTallies(*AuxOutputFrame->OutputRouteLabel, *route);
    }
}

bool TAuxChannelForm::HardMuteEnabled() const {
    return (ConsoleMapGlobals().ConsoleRec.DisableOptions & AuxHardMuteDisabled) == 0;
}

bool TAuxChannelForm::TalkRow(uint32_t RowID) const {
    const auto parameter = static_cast<uint8_t>(RowID);
    return static_cast<uint8_t>(RowID >> 8) == mtFader && (parameter == AuxParTalkLevel || parameter == AuxParTalkDim);
}

void TAuxChannelForm::SetMeterStandard(int32_t aStandard) {
    TOutputChannelForm::SetMeterStandard(aStandard);
    AuxOutputFrame->SetMeterStandard(aStandard);
}

// ---- The surface ----

void TAuxChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    if (tSurfaceSwitch* mute = GetMuteSwitch(AuxSectionOf(Surface), Strip - 1))
        tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
    AuxOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
}

void TAuxChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    TOutputChannelForm::SwitchShiftIndicators(ShiftPressed);
    AuxOutputFrame->HardMuteBevel->SetVisible(ShiftPressed && HardMuteEnabled());
}

void TAuxChannelForm::AssignModuleControllers(int32_t Surface) {
    TOutputChannelForm::AssignModuleControllers(Surface);
    // The section of the surface asked for, whichever screen the strip stands on.
    tChannelSection* section = AuxSectionOf(Surface);
    if (!section) return;
    TAuxOutputFrame& out = *AuxOutputFrame;
    if (HardMuteEnabled()) tSurfaceAssigner::AssignSwitch(section->GetHardMuteSwitch(), out.KillButton);
    else tSurfaceAssigner::UnassignSwitch(section->GetHardMuteSwitch());
    tSurfaceAssigner::AssignSwitch(section->GetFullSafeSwitch(), out.SafeButton);
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) {
        tSurfaceAssigner::AssignLCD(lcd, 2, out.ChannelLabel);
        DisplaySelectedLCD(lcd);
    }
}

void TAuxChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    const uint32_t id = Channel ? GetAssignableRowID(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row & 3)]))
                                : 0;
    if (Row < 0 || Row > 3 || static_cast<uint8_t>(id >> 8) != mtFader) {
        TOutputChannelForm::AssignRowControllers(Surface, Row);
        return;
    }
    tChannelSection* section = AuxSectionOf(Surface);
    if (!section || nStrip < 1 || nStrip > 12) return;
    tSurfaceSwitch* key = TalkRowSwitch(*section, Row);
    tSurfaceRotary* knob = TalkRowRotary(*section, Row);
    TAuxOutputFrame& out = *AuxOutputFrame;
    if (TalkRow(id)) {
        if (key) tSurfaceAssigner::AssignSwitch(*key, out.TalkToAuxButton);
        tSurfaceAssigner::AssignRotary(knob, SecondFunctionActive(nWS) ? out.TalkDimGain : out.TalkSendGain);
    } else {
        tSurfaceAssigner::UnassignSwitch(key);
        tSurfaceAssigner::AssignRotary(knob, nullptr);
    }
    // The aux-row LCD spans the row: the first strip names it.
    if (Row >= 1 && nStrip == 1) DisplayRowLCD(id, Surface, Row);
}

tSurfaceSwitch* TAuxChannelForm::TalkRowSwitch(tChannelSection& Section, int32_t Row) const {
    return Section.GetAuxSwitch(Row - 1, nStrip - 1);
}

tSurfaceRotary* TAuxChannelForm::TalkRowRotary(tChannelSection& Section, int32_t Row) const {
    return Section.GetAuxRotary(Row - 1, nStrip - 1);
}

void TAuxChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    if (static_cast<uint8_t>(RowID >> 8) != mtFader) {
        TOutputChannelForm::DisplayRowLCD(RowID, Surface, Row);
        return;
    }
    if (!TalkRow(RowID)) return;
    TAuxOutputFrame& out = *AuxOutputFrame;
    const bool shift = SecondFunctionActive(nWS);
    WriteRowLCD(Surface, "TALK", shift ? "DIM" : "LEVEL", "ON/OFF",
                AuxRotaryColourIndex(shift ? out.TalkDimGain : out.TalkSendGain), Row);
}

void TAuxChannelForm::WriteRowLCD(int32_t Surface, std::string Name, std::string Parameter, std::string Switch,
                                  uint8_t Colour, int32_t Row) {
    tChannelSection* section = AuxSectionOf(Surface);
    tSurfaceLCD* lcd = section && Row >= 1 ? section->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    Name = Name.substr(0, 31);
    Parameter = Parameter.substr(0, 31);
    Switch = Switch.substr(0, 31);
    if (Row <= 3 && AssignedRowLocked[static_cast<size_t>(Row)]) Name = "*" + Name;
    if (GetUserObject(lcd) && Channel) Parameter = Channel->DataRec.Title.str();
    DrawChannelLCD(*lcd, Name, Parameter, Switch, AuxRowLCDSeparator, Colour, false, false, false, false);
}

void TAuxChannelForm::AssignSetupForm() {
    TOutputChannelForm::AssignSetupForm();
    auto* setup = dynamic_cast<TBussChannelSetupForm*>(ChannelFormGlobals().Screens[nWS % ChannelFormScreens].SetupForm);
    if (!setup || !setup->MergeInputButton || setup->MergeInputButton->Value() == 0) return;
    setup->RoutingButtonChange(setup->MergeInputButton);
    setup->MergeInputButton->SetValue(1);
}

// ---- Handlers ----

void TAuxChannelForm::MuteValueChange(TObject* /*Sender*/) {
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TAuxChannelForm::AuxOutputFrameKillButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TAuxChannelForm::AuxOutputFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TAuxChannelForm::AuxOutputFrameOutputRouteLabelValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    ProgramOvers();
}

void TAuxChannelForm::AuxOutputFrameGangButtonChange(TObject* /*Sender*/) {
    tPXButton32& gang = *AuxOutputFrame->GangButton;
    const uint8_t member = Channel ? Channel->DataRec.GangMember : 0;
    // With fewer than two glyphs there is no gang glyph to show: the key stays off.
    const int32_t divisions = gang.NumGlyphs() - 1;
    gang.SetValue(member == 0 || divisions < 1 ? 0 : (member - 1) % divisions + 1);
}

void TAuxChannelForm::AuxOutputFrameMultiLinkButtonChange(TObject* /*Sender*/) {
    SetMultiLinkButton(*AuxOutputFrame->MultiLinkButton);
}

void TAuxChannelForm::AuxOutputFrameFXOutputButtonChange(TObject* /*Sender*/) {
    if (!Channel) return;
    tPXButton32* key = AuxOutputFrame->FXOutputButton;
    const bool assigned = !IsAssigned();
    if (assigned) AssignModules();
    if (!Channel) return;
    tControlID module{};
    module.Module = mtOutputRouting;
    module.Channel = static_cast<uint8_t>(Channel->DataRec.ID);
    module.ChannelType = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    const uint32_t moduleID = module.ID32();
    if (const int32_t route = FindSendRoute(*Channel, module, AuxFXRackPort); route != 0) {
        if (CheckedSingleFXOutput(key)) DisplayEffect(moduleID, static_cast<uint32_t>(route), 3);
        return;
    }
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, AuxFXPresetsSecuritySection, nWS)) return;
    if (assigned && ExpandedFormCalls().FXPresetsFormOwner(nWS)) ExpandedFormCalls().SetFXPresetsFormChannel(nWS, *Channel);
    else ExpandedFormCalls().ToggleFXPresetsForm(this, moduleID, nullptr);
}

void TAuxChannelForm::AuxOutputFrameAuxSendsButtonChange(TObject* /*Sender*/) {
    if (ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxSendsForm) {
        DisplayAuxSendsForm(-1);
    } else {
        AssignModules();
        DisplayAuxSendsForm(1);
    }
    AuxOutputFrame->AuxSendsButton->SetValue(0);
}

void TAuxChannelForm::AuxOutputFrameTalkToAuxButtonTouch(TObject* /*Sender*/) {
    if (AuxOutputFrame->TalkToAuxButton->Value() != 0) TalkPressedTime = Shared().ConsoleTickCounter.load();
}

void TAuxChannelForm::AuxOutputFrameTalkToAuxButtonRelease(TObject* /*Sender*/) {
    tPXButton32& talk = *AuxOutputFrame->TalkToAuxButton;
    if (talk.Value() == 0) return;
    // Ticks since the press, right across the counter's wrap.
    const uint32_t held = Shared().ConsoleTickCounter.load() - TalkPressedTime;
    if (held <= TalkHoldTicks) return;
    talk.SetValue(0);
    ControllerChange(&talk);
}

} // namespace zx
