#include "expanded_forms/forms/UnfoldChannel.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "platform/Timers.h"
#include "snapshots/Presets.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr int32_t UfUnfoldWidth = 85, UfUnfoldHeight = 1105, UfFaderFrameTop = 767, UfFaderFrameHeight = 338;
constexpr uint8_t UfParName = 255, UfParHardMute = 2, UfParFullSafe = 240;
constexpr int32_t UfMemberButtonTop = 40, UfMemberButtonPitch = 26;
constexpr uint8_t UfNoLinkDisable = 0x08;   // bit 3 of DisableOptions: no hard mute key

bool UfIsInputID(uint16_t ID) { return ID >= 256 && ID <= 1279; }

tPXButton32* UfKey(TUnfoldChannelForm* F, const char* Name, const std::string& Caption, int32_t Top, int32_t Height = 22,
                 int32_t Context = 0) {
    tPXButton32* b = MakeButton(F, Name, Caption, 4, Top, 77, Height, false);
    b->SetColor(0x404040);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    b->TouchRect = b->BoundsRect();
    b->HelpContext = Context;
    return b;
}

// The preset module scope of a match category.
std::vector<uint8_t> UfCategoryModules(int32_t Category) {
    switch (Category) {
        case 1: case 11: return {1, 9, 11, 26};
        case 4: return {4, 7, 27, 28};
        case 5: return {5, 29, 30};
        case 2: return {2, 6};
        case 12: return {12};
        default: return {};
    }
}

} // namespace

TUnfoldChannelForm::TUnfoldChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("UnfoldChannelForm");
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetBounds(0, 0, UfUnfoldWidth, UfUnfoldHeight);
    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, UfUnfoldWidth, UfFaderFrameTop);
    BackgroundImage->SetColor(0x303030);
    BackgroundImage->TouchRect = {};
    TypeLabel = MakeControl<tPXLabel32>(this, "TypeLabel", "", 2, 6, 81, 28);
    TypeLabel->Font().SetColor(clWhite);
    TypeLabel->SetAlignment(taCenter);
    for (int32_t i = 0; i < 11; ++i) {
        const std::string name = "Member" + std::to_string(i + 1) + "Button";
        tPXButton32* b = UfKey(this, name.c_str(), "", UfMemberButtonTop + i * UfMemberButtonPitch, 22, i);
        b->SetActiveColour(0xFF8000);
        b->OnChange = [this](TObject* S) { MemberButtonChange(S); };
        MemberButtons[static_cast<size_t>(i)] = b;
    }
    MemberButtons[0]->OnValueChange = [this](TObject*) { FirstMemberCaption(); };
    const int32_t lower = UfMemberButtonTop + 11 * UfMemberButtonPitch + 4;
    SetLinksMessage = MakeControl<tPXLabel32>(this, "SetLinksMessage", "Folded View_channel", 2, lower, 81, 22);
    SetLinksButton = UfKey(this, "SetLinksButton", "set links", lower + 24);
    SetLinksButton->SetLatching(true);
    SetLinksButton->SetActiveColour(0x00D0FF);
    SetLinksButton->OnChange = [this](TObject* S) { SetLinksButtonChange(S); };
    ClearAllLinksButton = UfKey(this, "ClearAllLinksButton", "clear all links", lower + 48);
    SetAllLinksButton = UfKey(this, "SetAllLinksButton", "link all", lower + 72);
    ClearAllLinksButton->OnChange = [this](TObject*) {
        if (ClearAllLinksButton->Value() != 0) SetAllLinks(false);
    };
    SetAllLinksButton->OnChange = [this](TObject*) {
        if (SetAllLinksButton->Value() != 0) SetAllLinks(true);
    };
    MatchAllMessage = MakeControl<tPXLabel32>(this, "MatchAllMessage", "set all channels_to match Folded_View channel", 2,
                                              lower + 98, 81, 30);
    struct tMatch {
        const char* Name;
        const char* Caption;
        int32_t Context;
        tPXButton32** Button;
    };
    const tMatch matches[] = {{"MatchTrimButton", "trim & delay", 11, &MatchTrimButton},
                              {"MatchEQButton", "filters & eq", 4, &MatchEQButton},
                              {"MatchDynamicsButton", "dynamics", 5, &MatchDynamicsButton},
                              {"MatchAuxSendsButton", "aux sends", 2, &MatchAuxSendsButton},
                              {"MatchFaderButton", "fader & mute", 12, &MatchFaderButton}};
    int32_t at = lower + 130;
    for (const tMatch& m : matches) {
        *m.Button = UfKey(this, m.Name, m.Caption, at, 20, m.Context);
        (*m.Button)->OnChange = [this](TObject* S) { MatchButtonChange(S); };
        at += 22;
    }
    for (tPXLabel32* l : {SetLinksMessage, MatchAllMessage}) {
        l->SetEnabled(false);
        l->SetDisabledColour(clSilver);
        l->Font().SetSize(7);
        l->SetAlignment(taCenter);
        l->TouchRect = {};
    }
    FoldButton = UfKey(this, "FoldButton", "FOLD", UfFaderFrameTop - 30, 24);
    FoldButton->SetActiveColour(0x00FF00);
    FoldButton->OnChange = [this](TObject* S) { FoldButtonChange(S); };
    UnfoldGangButton = UfKey(this, "UnfoldGangButton", "GANG", UfFaderFrameTop - 50, 16);
    UnfoldGangButton->SetNumGlyphs(16);
    UnfoldGangButton->ValueAltersText = false;
    UnfoldGangButton->OnChange = [this](TObject* S) { GangButtonChange(S); };
    UnfoldGangButton->OnValueChange = [this](TObject* S) { GangButtonChange(S); };
    for (int32_t i = 0; i < 11; ++i) {
        tPXButton32* link = MakeButton(this, "MemberLink" + std::to_string(i + 1), "", 0, 0, 4, 4, false);
        link->SetVisible(false);
        link->HelpContext = i;
        link->OnValueChange = [this](TObject* S) { MemberLinksValueChange(S); };
        MemberLinks[static_cast<size_t>(i)] = link;
    }
    // The surface's channel section: hidden dynamics keys and knobs, hard mute, safe, name.
    CompOnButton = MakeButton(this, "CompOnButton", "OFF|ON", 0, 0, 4, 4, true);
    CompOnButton->MessageHeader = SectionHeader(2, mtDynamics, 0);
    GateOnButton = MakeButton(this, "GateOnButton", "OFF|ON", 0, 0, 4, 4, true);
    GateOnButton->MessageHeader = SectionHeader(2, mtDynamics, 3);
    CompThreshold = MakeControl<tRotary32>(this, "CompThreshold", "", 0, 0, 4, 4);
    CompThreshold->MessageHeader = SectionHeader(57, mtDynamics, 0);
    CompGain = MakeControl<tRotary32>(this, "CompGain", "", 0, 0, 4, 4);
    CompGain->MessageHeader = SectionHeader(56, mtDynamics, 0);
    GateThreshold = MakeControl<tRotary32>(this, "GateThreshold", "", 0, 0, 4, 4);
    GateThreshold->MessageHeader = SectionHeader(14, mtDynamics, 3);
    KillButton = MakeButton(this, "KillButton", "HARD", 0, 0, 4, 4, true);
    KillButton->MessageHeader = SectionHeader(UfParHardMute, mtFader);
    SafeButton = MakeButton(this, "SafeButton", "SAFE|SAFED", 0, 0, 4, 4, true);
    SafeButton->MessageHeader = SectionHeader(UfParFullSafe, mtFader);
    NameLabel = MakeControl<tPXLabel32>(this, "ChannelLabel", "", 0, 0, 4, 4);
    NameLabel->MessageHeader = SectionHeader(UfParName, mtBussTrim);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CompOnButton, GateOnButton, CompThreshold, CompGain, GateThreshold,
                                                                KillButton, SafeButton, NameLabel}) {
        c->SetVisible(false);
        if (c != NameLabel) c->OnChange = [this](TObject* S) { ControllerChange(S); };
    }

    FaderMuteFrame = Make<TFaderMuteFrame>(this);
    FaderMuteFrame->SetParent(this);
    FaderMuteFrame->SetBounds(0, UfFaderFrameTop, UfUnfoldWidth, UfFaderFrameHeight);
    FaderMuteFrame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    FaderMuteFrame->MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    FaderMuteFrame->MuteButton1->OnValueChange = [this](TObject*) { CheckLCDColour(); };
    FaderMuteFrame->LCDButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    MainFaderFrame = FaderMuteFrame;
    PopupTimer->SetInterval(500);
    PopupTimer->OnTimer = [this](TObject* S) { PopupTimerTick(S); };
}

void TUnfoldChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParent(owner);
    SetWidth(UfUnfoldWidth);
    FaderMuteFrame->Fader->Mark2Pos = 17;
    MainFaderFrame = FaderMuteFrame;
    // The strip's LCD names the first member.
    ChannelLabel = MemberButtons[0];
    AllowButtonTouch = true;
    for (tPXButton32* b : MemberButtons) {
        b->TouchRect = b->BoundsRect();
        b->TouchRect.Left -= 2, b->TouchRect.Top -= 2, b->TouchRect.Right += 2, b->TouchRect.Bottom += 2;
    }
    TRect& fold = FoldButton->TouchRect;
    fold = FoldButton->BoundsRect();
    fold.Left -= 6, fold.Right += 6, fold.Top -= 10, fold.Bottom += 10;
    PopupTimer->SetEnabled(true);
}

bool TUnfoldChannelForm::IsBuss() const { return Channel && Channel->ChannelGroup() != ctMultis; }

void TUnfoldChannelForm::SetChannel(tChannel* aChannel) {
    CopyToFolded = true;
    const int32_t count = aChannel ? std::min(GetMultiCount(*aChannel), 11) : 0;
    for (int32_t i = 0; i < 11; ++i) {
        tPXButton32& b = *MemberButtons[static_cast<size_t>(i)];
        tPXButton32& link = *MemberLinks[static_cast<size_t>(i)];
        const tChannel* member = i < count ? GetMultiMember(*aChannel, i) : nullptr;
        if (!member) {
            DisconnectControl(b);
            DisconnectControl(link);
            b.MessageHeader = link.MessageHeader = 0;
            continue;
        }
        const uint32_t id = uint32_t{member->DataRec.ID} << 16;
        b.MessageHeader = id | (UfIsInputID(member->DataRec.ID) ? 0x01FFu : 0x0BFFu);
        link.MessageHeader = id | 0x0C0Cu;
    }
    const tChannel* top = aChannel ? GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex) : nullptr;
    const bool multi = aChannel && aChannel->ChannelGroup() == ctMultis;
    UnfoldGangButton->SetVisible(!multi);
    UnfoldGangButton->MessageHeader = top && !multi ? (uint32_t{top->DataRec.ID} << 16 | 0x0C05u) : 0;
    TChannelForm::SetChannel(aChannel);
    // The labels of the member keys are their names, which the binding shows as captions.
    for (int32_t i = 0; i < count; ++i)
        if (const tChannel* m = GetMultiMember(*aChannel, i)) MemberButtons[static_cast<size_t>(i)]->SetCaption(m->DataRec.Title.str());
    if (!aChannel) return;
    const uint8_t mode = aChannel->DataRec.StereoMode;
    const uint8_t group = aChannel->ChannelGroup();
    if (group == ctAuxOutputs) TypeLabel->SetCaption(MultiModeName(mode) + " aux");
    else if (group == ctGroupOutputs) TypeLabel->SetCaption(MultiModeName(mode) + " group");
    else TypeLabel->SetCaption(mode == 1 ? "multi inputs" : MultiModeName(mode) + " inputs");
    if (IsBuss()) {
        MatchFaderButton->SetTop(MatchAuxSendsButton->Top());
        MatchFaderButton->TouchRect = MatchFaderButton->BoundsRect();
        MatchAuxSendsButton->SetVisible(false);
    }
    for (int32_t i = 0; i < 11; ++i) MemberButtons[static_cast<size_t>(i)]->SetVisible(i < count);
    SetOnTopButton();
    GangButtonChange(UnfoldGangButton);
}

void TUnfoldChannelForm::SetOnTopButton() {
    const bool active = Channel && Channel->DataRec.MultiModulesOnTop != 0;
    for (int32_t i = 0; i < 11; ++i)
        MemberButtons[static_cast<size_t>(i)]->SetValue(active && Channel->DataRec.OnTopIndex == i ? 1 : 0);
    FirstMemberCaption();
}

void TUnfoldChannelForm::FirstMemberCaption() {
    if (!IsBuss() || Channel->DataRec.StereoMode <= 1) return;
    tPXButton32& first = *MemberButtons[0];
    const std::string caption = first.Caption();
    if (caption.size() < 2 || caption.compare(caption.size() - 2, 2, " L") != 0) first.SetCaption(caption + " L");
}

void TUnfoldChannelForm::MemberButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || !Channel) return;
    if (IsBuss() || Channel->DataRec.MultiModulesOnTop != 0) {
        SelectMultiOnTop(mcSelectMultiOnTop, Channel->DataRec.ID, true, b->HelpContext);
        FirstMemberCaption();
        return;
    }
    b->SetValue(0);
    ShowWarning("Multi Channel Group\r\nNo channel controls are enabled for multiple control when folded.\r\n"
                "Press the Folded Controls button on the folded view to enable these",
                nWS);
}

// ---- Links ----

void TUnfoldChannelForm::ComputeLinksUsed() {
    LinksUsed = {};
    if (!Channel) return;
    if (!IsBuss()) {
        if (const tConsole* console = Console()) LinksUsed = console->GetMultiChannelLinksUsed();
        return;
    }
    const auto mark = [&](uint8_t n) { LinksUsed[n / 8] = static_cast<uint8_t>(LinksUsed[n / 8] | 1u << (n % 8)); };
    mark(Channel->DataRec.MultiLinked);
    for (int32_t i = 1; i < GetMultiCount(*Channel); ++i)
        if (const tChannel* leg = GetMultiMember(*Channel, i)) mark(leg->DataRec.MultiLinked);
}

int32_t TUnfoldChannelForm::FreeLink() const {
    for (int32_t n = 1; n <= 255; ++n)
        if (!(LinksUsed[static_cast<size_t>(n / 8)] >> (n % 8) & 1)) return n;
    return 0;
}

void TUnfoldChannelForm::StartSelectingLinks() {
    ComputeLinksUsed();
    SelectingLink = FreeLink();
    // A link number is one byte: with every one taken the members stay unlinked.
    if (SelectingLink == 0) WriteLogLine("Unfolded multi: every link number is in use; the members stay unlinked");
}

void TUnfoldChannelForm::FinishSelectingLinks() { SelectingLink = 0; }

void TUnfoldChannelForm::SetLinksButtonChange(TObject*) {
    if (SetLinksButton->Value() != 0) StartSelectingLinks();
    else FinishSelectingLinks();
}

void TUnfoldChannelForm::MemberLinksValueChange(TObject*) {
    if (SelectingLinks()) ComputeLinksUsed();
}

void TUnfoldChannelForm::SetLink(int32_t MemberIndex) {
    if (MemberIndex < 0 || MemberIndex >= 11) return;
    tController* link = MemberLinks[static_cast<size_t>(MemberIndex)]->TagController;
    if (!link) return;
    const auto old = static_cast<int32_t>(link->OutputValue);
    if (old != 0) {
        link->SetFromSurface(false, 0);
        // A link of a single member means nothing: the last one left goes too.
        tController* alone = nullptr;
        int32_t left = 0;
        for (int32_t i = 0; i < 11; ++i) {
            tController* c = MemberLinks[static_cast<size_t>(i)]->TagController;
            if (!c || i == MemberIndex || static_cast<int32_t>(c->OutputValue) != old) continue;
            ++left;
            alone = c;
        }
        if (left == 1) alone->SetFromSurface(false, 0);
        return;
    }
    if (SelectingLink != 0) link->SetFromSurface(false, static_cast<float>(SelectingLink));
}

void TUnfoldChannelForm::SetAllLinks(bool On) {
    int32_t number = 0;
    if (On) {
        if (SelectingLinks()) {
            number = SelectingLink;
        } else {
            ComputeLinksUsed();
            number = FreeLink();
        }
        if (number == 0) {
            WriteLogLine("Unfolded multi: every link number is in use; the members stay unlinked");
            return;
        }
    }
    for (tPXButton32* b : MemberLinks)
        if (tController* c = b->TagController; c && static_cast<int32_t>(c->OutputValue) != number)
            c->SetFromSurface(false, static_cast<float>(number));
}

// ---- Match ----

void TUnfoldChannelForm::MatchButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (b && b->Value() != 0) MatchSettings(b->HelpContext);
}

void TUnfoldChannelForm::MatchSettings(int32_t Category) {
    std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
    scope.reset();
    for (uint8_t m : UfCategoryModules(Category)) scope.set(m);
    if (!Channel) return;
    tChannel* top = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex);
    if (!top) return;
    std::unique_ptr<tPreset> preset = tPreset::Create(*top, 1, true);
    if (!preset) return;
    const uint16_t flags = OptionActive(nWS) && ControllerSettings().OptionAll ? 0x6000 : 0x2000;
    if (Channel->DataRec.OnTopIndex != 0) preset->Recall(*Channel, true, false, false, flags);
    for (int32_t i = 0; i < GetMultiCount(*Channel); ++i) {
        tChannel* member = GetMultiMember(*Channel, i);
        if (member && member != top) preset->Recall(*member, true, false, false, flags);
    }
}

// ---- Fold, gang, timer ----

void TUnfoldChannelForm::PopupTimerTick(TObject*) { FoldButton->SetValue(FoldButton->Value() != 0 ? 0 : 1); }

void TUnfoldChannelForm::FoldButtonChange(TObject*) {
    const int32_t S = nWS;
    TSurfaceForm* surface = SurfaceFormOf(S);
    if (!surface) return;
    const tFaderBanksState& pair = FaderBanksState();
    const int32_t other = S == pair.LinkedSurface ? pair.PartnerSurface : S == pair.PartnerSurface ? pair.LinkedSurface : -1;
    // This strip goes with the unfolded view.
    SetSurfaceChannelForm(*surface, *this, false, nullptr);
    if (other >= 0)
        if (TSurfaceForm* coupled = SurfaceFormOf(other); coupled && coupled->Unfolded())
            if (auto* form = dynamic_cast<TChannelForm*>(coupled->UnfoldForm(coupled->UnfoldChannelStrip)))
                SetSurfaceChannelForm(*coupled, *form, false, nullptr);
    ExternalCalls().RemoteSwitchActiveBankFold(S);
}

void TUnfoldChannelForm::GangButtonChange(TObject*) {
    const tChannel* top = Channel ? GetMultiMember(*Channel, Channel->DataRec.OnTopIndex) : nullptr;
    const int32_t glyphs = UnfoldGangButton->NumGlyphs();
    const int32_t member = top ? top->DataRec.GangMember : 0;
    UnfoldGangButton->SetGlyphIndex(static_cast<uint16_t>(member > 0 && glyphs > 1 ? (member - 1) % (glyphs - 1) + 1 : 0));
}

// ---- Surface ----

void TUnfoldChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    tSurface* surface = GlobalSurface();
    tSurfaceSection* faders = surface ? surface->GetFaderSection(Surface) : nullptr;
    if (faders && Strip >= 1) tSurfaceAssigner::AssignSwitch(faders->GetMuteSwitch(Strip - 1), FaderMuteFrame->MuteButton1);
}

void TUnfoldChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section || nStrip < 1 || nStrip > BankStrips) return;
    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row, nStrip));
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, nStrip), nullptr);
}

void TUnfoldChannelForm::AssignModules() {
    constexpr int32_t CentreScreen = 3;
    SwitchAssignedStrip();
    ResetProcessingUndo(nWS, Channel, CopyToFolded);
    tSurfaceAssigner::UnassignChannelProcessing(nWS);
    if (AssignedToCentre()) tSurfaceAssigner::UnassignChannelProcessing(CentreScreen);
    CloseExpandedForms(nWS, nullptr);
    if (nWS < ChannelFormScreens) {
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS];
        if (auto* eq = dynamic_cast<TEQExpandedForm*>(screen.EQForm)) {
            eq->CopyToFolded = true;
            if (IsBuss()) {
                eq->SetChannel(Channel);
                eq->AssignModules();
                eq->MainChannelForm = this;
                eq->SetParent(Parent());
            } else {
                // A multi's members carry their own processing.
                eq->SetChannel(nullptr);
                if (tChannelBanks* banks = ChannelBanks())
                    if (tChannelBankRec* bank = banks->Bank(tFaderBanks::CurrentBankIndex(nWS))) bank->AssignedStrip = 0;
            }
        }
    }
    TChannelForm::AssignModules();
}

void TUnfoldChannelForm::AssignModuleControllers(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    tSurfaceAssigner::UnassignSwitch(section->GetAltInputSwitch());
    if (IsBuss()) {
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(0), CompOnButton);
        tSurfaceAssigner::AssignSwitch(section->GetDynamicsOnSwitch(1), GateOnButton);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), CompThreshold);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1), GateThreshold);
        tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), CompGain);
    }
    for (int32_t i = 0; i < 2; ++i) tSurfaceAssigner::UnassignSwitch(section->GetInsertSwitch(i));
    tSurfaceAssigner::UnassignSwitch(section->GetDirectSwitch());
    tSurfaceAssigner::AssignJoystick(section->GetJoystick(), nullptr);
    if (ConsoleMapGlobals().ConsoleRec.DisableOptions & UfNoLinkDisable) tSurfaceAssigner::UnassignSwitch(section->GetHardMuteSwitch());
    else tSurfaceAssigner::AssignSwitch(section->GetHardMuteSwitch(), KillButton);
    tSurfaceAssigner::AssignSwitch(section->GetFullSafeSwitch(), SafeButton);
    tSurfaceAssigner::AssignLCD(section->GetDynamicsLCD(), 2, NameLabel);
}

void TUnfoldChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    TChannelForm::SwitchShiftIndicators(ShiftPressed);
    AssignChannelMute(nWS, nStrip);
}

void TUnfoldChannelForm::SwitchMemberProcessingView(tChannel& Member, bool View) {
    if (nStrip > 11) return;
    for (int32_t j = nStrip + 1; j <= BankStrips; ++j)
        if (TChannelForm* f = StripFormOn(nWS, j); f && f->Channel == &Member) f->SwitchProcessingView(View);
}

} // namespace zx
