/*
 * Carries out the work the aux and matrix strips have in common on their output section: tying leg
 * meters and over lamps to legs, showing the keys and labels that fit a channel, and claiming
 * surface switches. The functions keep no state of their own; they act on the strip form, its
 * output frame and the channel handed in. SectionMainChannel is the shared step that turns a buss
 * leg into its buss and a leg number, which the label and colour functions then compare with the
 * leg on top. The strips call the Create, Show and Assign functions after their own base steps,
 * and the key handlers assign the strip before opening a panel where that is needed.
 */
#include "channel_forms/forms/OutputSectionLegs.h"

#include <string>

#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/OutputChannel.h"
#include "channel_forms/forms/OutputSectionFrame.h"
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
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"

namespace zx {

namespace {

// Ties a leg of the frame to the slot number that MeterLegAt is asked about.
struct tLegPlace {
    tOutputLeg Leg;
    uint8_t Slot;
};
// The left leg is absent because it needs no lookup: it is always index 0, as ProgramSectionOvers
// shows.
constexpr tLegPlace LegPlaces[] = {{olCentre, 2}, {olRight, 4}, {olSurround, 5}, {olSurroundR, 6}, {olSub, 7}};

// The parameter sits in the low byte and the module in the byte above it; MemberRouteControllers
// takes the two apart again.
constexpr uint32_t MemberRouteLowWord = SectionHeader(254, mtOutputRouting);

constexpr int32_t SectionStripWidth = 85;
constexpr uint8_t SectionKindAux = 5, SectionKindGroup = 6, SectionKindBussLeg = 7;
// A set bit means disabled, so SectionHardMuteEnabled tests for zero.
constexpr uint16_t SectionHardMuteDisabled = 1u << 3;
// The console lock's section of the effect presets; effects hang on this port of the output
// routing module.
constexpr uint8_t SectionFXPresetsSecuritySection = 7;
constexpr uint8_t SectionFXRackPort = 14;

// The kind is the second byte of the channel ID: an ID of 0x0703 gives 7, a buss leg, with 3 as
// its number within the kind.
uint8_t SectionKindOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

} // namespace

// MeterLegAt counts legs from 1 and the form from 0, hence the subtraction. The meter handed over
// can be null, since the frame nulls the legs a narrower mode has removed.
void ProgramSectionMeters(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode) {
    for (const tLegPlace& l : LegPlaces) Form.ProgramMeter(MeterLegAt(Mode, l.Slot) - 1, Out.Meters[l.Leg]);
}

void ProgramSectionOvers(TOutputChannelForm& Form, TOutputSectionFrame& Out, uint8_t Mode) {
    Form.ProgramOver(0, Out.LeftOverIndicator);
    for (const tLegPlace& l : LegPlaces) Form.ProgramOver(MeterLegAt(Mode, l.Slot) - 1, Out.OverIndicators[l.Leg]);
}

// Members that are absent or have no route controller are left out, so the list may be shorter
// than the member count less one and its positions do not match member numbers. The controllers
// stay the console's.
std::vector<tController*> MemberRouteControllers(const tChannel& Channel) {
    std::vector<tController*> routes;
    tConsole* console = Console();
    if (!console) return routes;
    const int32_t count = GetMultiCount(Channel);
    for (int32_t i = 1; i < count; ++i) {
        const tChannel* member = GetMultiMember(Channel, i);
        if (!member) continue;
        tControlID id;
        id.Parameter = static_cast<uint8_t>(MemberRouteLowWord);
        id.Module = static_cast<uint8_t>(MemberRouteLowWord >> 8);
        id.Band = 0;
        // The member's ID is split over two fields: 0x0105 becomes channel 5 of type 1.
        id.Channel = static_cast<uint8_t>(member->DataRec.ID);
        id.ChannelType = static_cast<uint8_t>(member->DataRec.ID >> 8);
        if (tController* route = console->FindControllerID(id)) routes.push_back(route);
    }
    return routes;
}

void CreateSectionStrip(TOutputChannelForm& Form, TOutputSectionFrame& Out, bool UseBackstop,
                        std::span<const uint32_t, 4> InitialRows) {
    Form.SetWidth(SectionStripWidth);
    // The base form works through its own fields, so they are pointed at the controls that the
    // section frames own.
    Form.EQGraphIndicator = Form.EQFrame->EQGraphIndicator;
    Form.ChannelLabel = Out.ChannelLabel;
    Form.MainFaderFrame = Form.FaderMuteFrame;
    Form.SetFaderResponse(UseBackstop);
    for (size_t i = 0; i < InitialRows.size(); ++i) Form.AssignedRowIDs[i] = static_cast<int32_t>(InitialRows[i]);
    // The small unfold key takes touches well around it, the more below.
    const TRect r = Out.UnfoldButton->BoundsRect();
    // The area grows by 6 to each side, 4 above and 10 below: a key at 10,20 to 30,32 takes
    // touches from 4,16 to 36,42. The aux-sends key gets the same area.
    Out.UnfoldButton->TouchRect = {r.Left - 6, r.Top - 4, r.Right + 6, r.Bottom + 4 + 6};
    Out.AuxSendsButton->TouchRect = Out.UnfoldButton->TouchRect;
    Form.ExtButton = Out.ExternalButton;
    Form.FXButton = Out.FXOutputButton;
}

tChannel* SectionMainChannel(tChannel* Channel, int32_t& Leg) {
    // Set before the checks, so the caller finds leg 0 whenever null is returned.
    Leg = 0;
    if (!Channel) return nullptr;
    const uint8_t type = SectionKindOf(*Channel);
    if (type == SectionKindAux || type == SectionKindGroup) return Channel;
    if (type != SectionKindBussLeg) return nullptr;
    tConsole* console = Console();
    tChannel* buss = console ? console->FindChannelID(Channel->DataRec.BussID) : nullptr;
    if (!buss) return nullptr;
    // Leg 0 is the buss channel itself, so its first leg channel counts as 1. With a BussID ending
    // in 20, a leg channel ending in 22 is leg 22 - 20 + 1 = 3.
    Leg = static_cast<uint8_t>(Channel->DataRec.ID) - static_cast<uint8_t>(buss->DataRec.BussID) + 1;
    return buss;
}

void ShowSectionChannel(TOutputChannelForm& Form, TOutputSectionFrame& Out, tChannel& Channel, bool MoveLinkKey) {
    const uint8_t type = SectionKindOf(Channel);
    // The width on show can differ from the channel's own. An aux or group shown at another width
    // is treated below as a member strip, just like a buss leg.
    const uint8_t shown = Form.DisplayStereoMode;
    bool auxSends = false;
    if (type == SectionKindAux || type == SectionKindGroup) {
        Out.FXOutputButton->SetVisible(shown < 3);
        if (shown == Channel.DataRec.StereoMode) {
            // Members 1, 2, 4, 5 and 6 of the external controllers.
            constexpr uint32_t ExternalShown = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);
            // The mask comes to 0x76, so bits 0 and 3 alone do not bring up the key. At any other
            // width the key's visibility is left as it was.
            Form.SwitchExternalVisible((Channel.DataRec.ExternalControllers & ExternalShown) != 0);
        }
        auxSends = type == SectionKindGroup && shown == 1;
    } else if (type == SectionKindBussLeg) {
        tConsole* console = Console();
        const tChannel* buss = console ? console->FindChannelID(Channel.DataRec.BussID) : nullptr;
        auxSends = buss && SectionKindOf(*buss) == SectionKindGroup;
    }

    int32_t leg = 0;
    const tChannel* main = SectionMainChannel(&Channel, leg);
    const bool member = type == SectionKindBussLeg || shown != Channel.DataRec.StereoMode;
    if (member && main) {
        const uint8_t mode = main->DataRec.StereoMode;
        if (Out.LeftMeterLabel) {
            Out.LeftMeterLabel->SetCaption(ShortLegName(mode, static_cast<uint8_t>(leg)));
            // The strip has one label for its leg, and it takes the on-top colour only if the
            // buss's on-top index resolves to this very leg.
            Out.LeftMeterLabel->Font().SetColor(OnTopLabelColour(OnTopLeg(mode, main->DataRec.OnTopIndex) == leg));
        }
        Out.GangButton->SetVisible(false);
        // Top 40 marks the member place, so a key already there is not moved again.
        if (MoveLinkKey && Out.MultiLinkButton->Top() != 40)
            Out.MultiLinkButton->SetBounds(35, 40, Out.MultiLinkButton->Width(), Out.MultiLinkButton->Height());
        Out.MultiLinkButton->SetVisible(true);
    } else if (Channel.DataRec.StereoMode > 1) {
        Form.SetOnTopMeterLabel();
    }
    Out.AuxSendsButton->SetVisible(auxSends);
    Form.SetSectionLabel();
}

void ColourSectionOnTopLabels(TOutputSectionFrame& Out, tChannel& Channel,
                              bool (*SurroundOnTop)(uint8_t Mode, uint8_t OnTopIndex)) {
    if (SectionKindOf(Channel) == SectionKindBussLeg) {
        int32_t leg = 0;
        const tChannel* main = SectionMainChannel(&Channel, leg);
        if (main && Out.LeftMeterLabel)
            Out.LeftMeterLabel->Font().SetColor(
                OnTopLabelColour(OnTopLeg(main->DataRec.StereoMode, main->DataRec.OnTopIndex) == leg));
        return;
    }
    const uint8_t s = Channel.DataRec.StereoMode;
    const uint8_t t = Channel.DataRec.OnTopIndex;
    // The order is that of tOutputLeg. Centre and right swap index with the mode: index 1 is the
    // centre with three legs but the right otherwise, and index 2 the reverse.
    const bool onTop[] = {t == 0, s == 3 ? t == 1 : t == 2, s == 3 ? t == 2 : t == 1, SurroundOnTop(s, t), t == 5};
    for (size_t i = 0; i < std::size(onTop); ++i)
        if (tPXLabel32* label = Out.MeterLabels[i]) label->Font().SetColor(OnTopLabelColour(onTop[i]));
    if (Out.SubMeterSymbol) Out.SubMeterSymbol->SetValue(t == 3 ? 1 : 0);
}

void ShowSectionLetter(TOutputSectionFrame& Out, const tChannel* Channel) {
    const uint8_t section = Channel ? Channel->DataRec.Section : 0;
    Out.SectionLabel->SetCaption(section == 0 ? std::string() : std::string(1, static_cast<char>('A' + section - 1)));
}

bool SectionHardMuteEnabled() {
    return (ConsoleMapGlobals().ConsoleRec.DisableOptions & SectionHardMuteDisabled) == 0;
}

void AssignSectionControllers(TOutputChannelForm& Form, TOutputSectionFrame& Out, int32_t Surface) {
    // The section of the surface asked for, whichever screen the strip stands on.
    tSurface* s = GlobalSurface();
    tChannelSection* section = s ? s->GetChannelSection(Surface) : nullptr;
    if (!section) return;
    // While hard mute is disabled the switch is actively unassigned, as it might still hold a key
    // from an earlier assignment.
    if (SectionHardMuteEnabled()) tSurfaceAssigner::AssignSwitch(section->GetHardMuteSwitch(), Out.KillButton);
    else tSurfaceAssigner::UnassignSwitch(section->GetHardMuteSwitch());
    tSurfaceAssigner::AssignSwitch(section->GetFullSafeSwitch(), Out.SafeButton);
    // A surface without a dynamics LCD has nothing to name the channel on.
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) {
        tSurfaceAssigner::AssignLCD(lcd, 2, Out.ChannelLabel);
        Form.DisplaySelectedLCD(lcd);
    }
}

void FollowSectionMergeRouting(const TOutputChannelForm& Form) {
    // The cast gives null both for no panel and for a panel of another type. The remainder keeps
    // the screen number inside the array.
    auto* setup = dynamic_cast<TBussChannelSetupForm*>(ChannelFormGlobals().Screens[Form.nWS % ChannelFormScreens].SetupForm);
    if (!setup || !setup->MergeInputButton || setup->MergeInputButton->Value() == 0) return;
    // The handler is called directly, as if the key had been pressed, so the routing is worked out
    // for the new channel. The key value is set afterwards so that it ends up down whatever the
    // handler did to it.
    setup->RoutingButtonChange(setup->MergeInputButton);
    setup->MergeInputButton->SetValue(1);
}

void ForgetSectionUnfoldKey(const TOutputChannelForm& Form, const TOutputSectionFrame& Out) {
    const int32_t screen = Form.nWS;
    // Screens count from 1, and the range is checked before the lookup. The key is dropped only if
    // it is this strip's own, so another strip's open view is unaffected.
    TSurfaceForm* surface = screen >= 1 && screen <= Globals().SurfaceCount ? SurfaceFormOf(screen) : nullptr;
    if (surface && surface->ChannelButton == Out.UnfoldButton) surface->ChannelButton = nullptr;
}

// ---- The handlers' shared steps ----

void CheckTheatreLCDColour(TChannelForm& Form) {
    if (ConsoleMapGlobals().TheatreFlag) Form.CheckLCDColour();
}

void ShowGangMember(tPXButton32& Gang, const tChannel* Channel) {
    const uint8_t member = Channel ? Channel->DataRec.GangMember : 0;
    // With fewer than two glyphs there is no gang glyph to show: the key stays off.
    const int32_t divisions = Gang.NumGlyphs() - 1;
    // Glyph 0 is the off state and members wrap over the rest. With 5 glyphs there are 4
    // divisions: member 4 shows 4 and member 5 shows 1 again. Testing divisions first avoids a
    // remainder by zero.
    Gang.SetValue(member == 0 || divisions < 1 ? 0 : (member - 1) % divisions + 1);
}

void OpenSectionFXOutput(TOutputChannelForm& Form, TOutputSectionFrame& Out, bool PresetsNeedSingleOutput) {
    if (!Form.Channel) return;
    tPXButton32* key = Out.FXOutputButton;
    // True when this call is the one that assigns the strip, not when it was assigned before. The
    // last branch depends on that difference.
    const bool assigned = !Form.IsAssigned();
    if (assigned) Form.AssignModules();
    // Assigning runs form code that may change the channel, so it is checked again before the
    // reference is taken.
    if (!Form.Channel) return;
    tChannel& channel = *Form.Channel;
    tControlID module{};
    module.Module = mtOutputRouting;
    module.Channel = static_cast<uint8_t>(channel.DataRec.ID);
    module.ChannelType = static_cast<uint8_t>(channel.DataRec.ID >> 8);
    const uint32_t moduleID = module.ID32();
    if (const int32_t route = FindSendRoute(channel, module, SectionFXRackPort); route != 0) {
        if (Form.CheckedSingleFXOutput(key)) Form.DisplayEffect(moduleID, static_cast<uint32_t>(route), 3);
        return;
    }
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, SectionFXPresetsSecuritySection, Form.nWS)) return;
    if (PresetsNeedSingleOutput && !Form.CheckedSingleFXOutput(key)) return;
    // A strip that has just been assigned takes over a list already open on its screen; toggling
    // there would act on the open list instead of showing this channel in it.
    if (assigned && ExpandedFormCalls().FXPresetsFormOwner(Form.nWS))
        ExpandedFormCalls().SetFXPresetsFormChannel(Form.nWS, channel);
    else ExpandedFormCalls().ToggleFXPresetsForm(&Form, moduleID, nullptr);
}

void ToggleSectionAuxSends(TOutputChannelForm& Form, TOutputSectionFrame& Out) {
    if (ChannelFormGlobals().Screens[Form.nWS % ChannelFormScreens].AuxSendsForm) {
        Form.DisplayAuxSendsForm(-1);
    } else {
        Form.AssignModules();
        Form.DisplayAuxSendsForm(1);
    }
    // The key acts as a push key, so it is reset on both paths.
    Out.AuxSendsButton->SetValue(0);
}

} // namespace zx
