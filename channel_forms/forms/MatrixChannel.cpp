#include "channel_forms/forms/MatrixChannel.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputSectionLegs.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/MatrixOutputVantleFram.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr int32_t MatrixStripWidth = 85;
constexpr uint8_t TypeAux = 5, TypeGroup = 6, TypeBussLeg = 7;
constexpr uint16_t HardMuteDisabledOption = 1u << 3, MasterMuteOption = 1u << 9;
constexpr uint16_t FirstGroupID = 1536;
// The output route of a member: module 14, parameter 254.
// The surface rows a matrix strip starts with: buss trim gain, compressor threshold and gain,
// gate threshold.
constexpr uint32_t InitialRows[] = {2817, 1337, 1336, 197902};
// The console lock's section of the effect presets; effects hang on this port of the output
// routing module.
constexpr uint8_t MatrixFXPresetsSecuritySection = 7;
constexpr uint8_t MatrixFXRackPort = 14;

uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

tChannelSection* MatrixSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

} // namespace

TMatrixChannelForm::TMatrixChannelForm(TComponent* AOwner) : TMatrixChannelForm(AOwner, false) {}

TMatrixChannelForm::TMatrixChannelForm(TComponent* AOwner, bool Branded) : TOutputChannelForm(AOwner) {
    SetName("MatrixChannelForm");
    if (Branded) {
        MatrixOutputFrame = Make<TMatrixOutputVantleFrame>(this);
        MatrixOutputFrame->SetParent(this);
        MatrixOutputFrame->SetBounds(0, VantleOutputFrameTop, VantleOutputFrameWidth, VantleOutputFrameHeight);
    } else {
        MatrixOutputFrame = Make<TMatrixOutputFrame>(this);
        MatrixOutputFrame->SetParent(this);
        MatrixOutputFrame->SetBounds(0, OutputFrameTop, OutputStripWidth, MatrixOutputFrameHeight);
    }
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    FiltersFrame->SetColor(clNone);
    FaderMuteFrame->MuteButton1->OnValueChange = [this](TObject* S) { MuteValueChange(S); };

    out.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    out.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    out.MuteButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.MuteButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.FaderTotReadout->OnValueChange = [this](TObject* S) { MatrixOutputFrameFaderTotReadoutValueChange(S); };
    out.KillButton->OnChange = [this](TObject* S) { MatrixOutputFrameKillButtonChange(S); };
    out.KillButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.OutputRouteLabel->OnValueChange = [this](TObject* S) { MatrixOutputFrameOutputRouteLabelValueChange(S); };
    out.SafeButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.GangButton->OnChange = [this](TObject* S) { MatrixOutputFrameGangButtonChange(S); };
    out.GangButton->OnValueChange = [this](TObject* S) { MatrixOutputFrameGangButtonChange(S); };
    for (tPXButton32* b : {out.SafeButton, out.GangButton}) {
        b->SetVisible(true);
        b->SetEnabled(true);
    }
    out.ControlGroupsLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    out.FXOutputButton->SetDisabledColour(clSilver);
    out.FXOutputButton->OnChange = [this](TObject* S) { MatrixOutputFrameFXOutputButtonChange(S); };
    out.UnfoldButton->OnChange = [this](TObject* S) { UnfoldButtonChange(S); };
    out.AuxSendsButton->OnChange = [this](TObject* S) { MatrixOutputFrameAuxSendsButtonChange(S); };
    out.MultiLinkButton->OnChange = [this](TObject* S) { MatrixOutputFrameMultiLinkButtonChange(S); };
    out.MultiLinkButton->OnValueChange = [this](TObject* S) { MatrixOutputFrameMultiLinkButtonValueChange(S); };
    out.ExternalButton->OnChange = [this](TObject* S) { ExternalButtonChange(S); };
}

void TMatrixChannelForm::FormCreate(TObject* Sender) {
    TOutputChannelForm::FormCreate(Sender);
    SetWidth(MatrixStripWidth);
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    ChannelLabel = out.ChannelLabel;
    MainFaderFrame = FaderMuteFrame;
    SetFaderResponse(true);
    for (size_t i = 0; i < std::size(InitialRows); ++i) AssignedRowIDs[i] = static_cast<int32_t>(InitialRows[i]);
    // The small unfold key takes touches well around it, the more below.
    const TRect r = out.UnfoldButton->BoundsRect();
    out.UnfoldButton->TouchRect = {r.Left - 6, r.Top - 4, r.Right + 6, r.Bottom + 4 + 6};
    out.AuxSendsButton->TouchRect = out.UnfoldButton->TouchRect;
    ExtButton = out.ExternalButton;
    FXButton = out.FXOutputButton;
}

void TMatrixChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TSurfaceForm* surface = SurfaceFormOf(nWS);
    if (surface && surface->ChannelButton == MatrixOutputFrame->UnfoldButton) surface->ChannelButton = nullptr;
    TOutputChannelForm::FormClose(Sender, Action);
}

tChannel* TMatrixChannelForm::MainChannel(int32_t& Leg) const {
    Leg = 0;
    if (!Channel) return nullptr;
    const uint8_t type = TypeOf(*Channel);
    if (type == TypeAux || type == TypeGroup) return Channel;
    if (type != TypeBussLeg) return nullptr;
    tConsole* console = Console();
    tChannel* buss = console ? console->FindChannelID(Channel->DataRec.BussID) : nullptr;
    if (!buss) return nullptr;
    Leg = static_cast<uint8_t>(Channel->DataRec.ID) - static_cast<uint8_t>(buss->DataRec.BussID) + 1;
    return buss;
}

void TMatrixChannelForm::SetChannel(tChannel* aChannel) {
    if (Channel) SetRouteTallies(false);
    TOutputChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    SetRouteTallies(true);
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    const uint8_t type = TypeOf(*aChannel);
    const bool member = type == TypeBussLeg || DisplayStereoMode != aChannel->DataRec.StereoMode;
    out.UnfoldButton->SetVisible(DisplayStereoMode > 1);
    out.PositionMeters(DisplayStereoMode, member);
    ProgramMeters();
    ProgramOvers();

    bool auxSends = false;
    if (type == TypeAux || type == TypeGroup) {
        out.FXOutputButton->SetVisible(DisplayStereoMode < 3);
        if (DisplayStereoMode == aChannel->DataRec.StereoMode) {
            // Members 1, 2, 4, 5 and 6 of the external controllers.
            constexpr uint32_t ExternalShown = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);
            SwitchExternalVisible((aChannel->DataRec.ExternalControllers & ExternalShown) != 0);
        }
        auxSends = type == TypeGroup && DisplayStereoMode == 1;
    } else if (type == TypeBussLeg) {
        tConsole* console = Console();
        const tChannel* buss = console ? console->FindChannelID(aChannel->DataRec.BussID) : nullptr;
        auxSends = buss && TypeOf(*buss) == TypeGroup;
    }

    int32_t leg = 0;
    const tChannel* main = MainChannel(leg);
    if (member && main) {
        const uint8_t mode = main->DataRec.StereoMode;
        if (out.LeftMeterLabel) {
            out.LeftMeterLabel->SetCaption(ShortLegName(mode, static_cast<uint8_t>(leg)));
            out.LeftMeterLabel->Font().SetColor(OnTopLabelColour(OnTopLeg(mode, main->DataRec.OnTopIndex) == leg));
        }
        out.GangButton->SetVisible(false);
        if (out.MultiLinkButton->Top() != 40) out.MultiLinkButton->SetBounds(35, 40, out.MultiLinkButton->Width(),
                                                                            out.MultiLinkButton->Height());
        out.MultiLinkButton->SetVisible(true);
    } else if (aChannel->DataRec.StereoMode > 1) {
        SetOnTopMeterLabel();
    }
    out.AuxSendsButton->SetVisible(auxSends);
    SetSectionLabel();
}

void TMatrixChannelForm::SetSectionLabel() {
    const uint8_t section = Channel ? Channel->DataRec.Section : 0;
    MatrixOutputFrame->SectionLabel->SetCaption(section == 0 ? std::string() : std::string(1, static_cast<char>('A' + section - 1)));
}

void TMatrixChannelForm::SetOnTopMeterLabel() {
    if (!Channel) return;
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    if (TypeOf(*Channel) == TypeBussLeg) {
        int32_t leg = 0;
        const tChannel* main = MainChannel(leg);
        if (main && out.LeftMeterLabel)
            out.LeftMeterLabel->Font().SetColor(
                OnTopLabelColour(OnTopLeg(main->DataRec.StereoMode, main->DataRec.OnTopIndex) == leg));
        return;
    }
    const uint8_t s = Channel->DataRec.StereoMode;
    const uint8_t t = Channel->DataRec.OnTopIndex;
    const bool onTop[] = {t == 0, s == 3 ? t == 1 : t == 2, s == 3 ? t == 2 : t == 1, s > 4 ? t == 4 : t == 3, t == 5};
    for (size_t i = 0; i < std::size(onTop); ++i)
        if (tPXLabel32* label = out.MeterLabels[i]) label->Font().SetColor(OnTopLabelColour(onTop[i]));
    if (out.SubMeterSymbol) out.SubMeterSymbol->SetValue(t == 3 ? 1 : 0);
}

void TMatrixChannelForm::ProgramMeters() { ProgramSectionMeters(*this, *MatrixOutputFrame, DisplayStereoMode); }

void TMatrixChannelForm::ProgramOvers() { ProgramSectionOvers(*this, *MatrixOutputFrame, DisplayStereoMode); }

void TMatrixChannelForm::SetRouteTallies(bool Active) {
    if (!Channel) return;
    for (tController* route : MemberRouteControllers(*Channel)) {
        if (Active) JoinTallies(*MatrixOutputFrame->OutputRouteLabel, *route);
        else LeaveTallies(*MatrixOutputFrame->OutputRouteLabel, *route);
    }
}

bool TMatrixChannelForm::HardMuteEnabled() const {
    return (ConsoleMapGlobals().ConsoleRec.DisableOptions & HardMuteDisabledOption) == 0;
}

void TMatrixChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    MatrixOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
    tSurface* s = GlobalSurface();
    if (!s || Strip < 1) return;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const bool masterMute = (rec.DisableOptions & MasterMuteOption) != 0 && Channel &&
                            Channel->DataRec.ID == FirstGroupID + rec.MasterGroupID;
    if (masterMute) {
        if (tSurfaceSwitch* mute = GetMuteSwitch(s->GetFaderSection(Surface), Strip - 1))
            tSurfaceAssigner::UnassignSwitch(mute);
        return;
    }
    if (tSurfaceSwitch* mute = GetMuteSwitch(s->GetChannelSection(Surface), Strip - 1))
        tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
}

void TMatrixChannelForm::AssignModuleControllers(int32_t Surface) {
    TOutputChannelForm::AssignModuleControllers(Surface);
    tChannelSection* section = MatrixSectionOf(Surface);
    if (!section) return;
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    if (HardMuteEnabled()) tSurfaceAssigner::AssignSwitch(section->GetHardMuteSwitch(), out.KillButton);
    else tSurfaceAssigner::UnassignSwitch(section->GetHardMuteSwitch());
    tSurfaceAssigner::AssignSwitch(section->GetFullSafeSwitch(), out.SafeButton);
    // A surface without a dynamics LCD has nothing to name the channel on.
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) {
        tSurfaceAssigner::AssignLCD(lcd, 2, out.ChannelLabel);
        DisplaySelectedLCD(lcd);
    }
}

void TMatrixChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    TOutputChannelForm::SwitchShiftIndicators(ShiftPressed);
    MatrixOutputFrame->HardMuteBevel->SetVisible(ShiftPressed && HardMuteEnabled());
}

void TMatrixChannelForm::SetMeterStandard(int32_t aStandard) {
    TOutputChannelForm::SetMeterStandard(aStandard);
    MatrixOutputFrame->SetMeterStandard(aStandard);
}

// ---- Handlers ----

void TMatrixChannelForm::MuteValueChange(TObject* /*Sender*/) {
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TMatrixChannelForm::MatrixOutputFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TMatrixChannelForm::MatrixOutputFrameKillButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TMatrixChannelForm::MatrixOutputFrameOutputRouteLabelValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    ProgramOvers();
}

void TMatrixChannelForm::MatrixOutputFrameGangButtonChange(TObject* /*Sender*/) {
    tPXButton32& gang = *MatrixOutputFrame->GangButton;
    const uint8_t member = Channel ? Channel->DataRec.GangMember : 0;
    // With fewer than two glyphs there is no gang glyph to show: the key stays off.
    const int32_t divisions = gang.NumGlyphs() - 1;
    gang.SetValue(member == 0 || divisions < 1 ? 0 : (member - 1) % divisions + 1);
}

void TMatrixChannelForm::MatrixOutputFrameMultiLinkButtonChange(TObject* /*Sender*/) {
    MultiLinkSelected();
    SetMultiLinkButton(*MatrixOutputFrame->MultiLinkButton);
}

void TMatrixChannelForm::MatrixOutputFrameMultiLinkButtonValueChange(TObject* /*Sender*/) {
    SetMultiLinkButton(*MatrixOutputFrame->MultiLinkButton);
}

void TMatrixChannelForm::MatrixOutputFrameFXOutputButtonChange(TObject* /*Sender*/) {
    if (!Channel) return;
    tPXButton32* key = MatrixOutputFrame->FXOutputButton;
    const bool assigned = !IsAssigned();
    if (assigned) AssignModules();
    if (!Channel) return;
    tControlID module{};
    module.Module = mtOutputRouting;
    module.Channel = static_cast<uint8_t>(Channel->DataRec.ID);
    module.ChannelType = static_cast<uint8_t>(Channel->DataRec.ID >> 8);
    const uint32_t moduleID = module.ID32();
    if (const int32_t route = FindSendRoute(*Channel, module, MatrixFXRackPort); route != 0) {
        if (CheckedSingleFXOutput(key)) DisplayEffect(moduleID, static_cast<uint32_t>(route), 3);
        return;
    }
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, MatrixFXPresetsSecuritySection, nWS) || !CheckedSingleFXOutput(key))
        return;
    if (assigned && ExpandedFormCalls().FXPresetsFormOwner(nWS)) ExpandedFormCalls().SetFXPresetsFormChannel(nWS, *Channel);
    else ExpandedFormCalls().ToggleFXPresetsForm(this, moduleID, nullptr);
}

void TMatrixChannelForm::MatrixOutputFrameAuxSendsButtonChange(TObject* /*Sender*/) {
    if (ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxSendsForm) {
        DisplayAuxSendsForm(-1);
    } else {
        AssignModules();
        DisplayAuxSendsForm(1);
    }
    MatrixOutputFrame->AuxSendsButton->SetValue(0);
}

} // namespace zx
