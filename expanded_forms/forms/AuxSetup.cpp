/*
 * Builds the setup panel of one aux and applies its keys to the sends that many channels have into
 * that aux. One destination choice, shared by all these forms, selects inputs, groups or both;
 * DestinationChannels turns it into a channel list, and the bulk setters walk that list, skipping
 * sends that are absent or fail the security check. The copy list offers fixed values, the fader,
 * KLANG and the other auxes as sources, so it is rebuilt whenever the channel changes. The link
 * pans keys work on a single controller of the aux itself.
 */
#include "expanded_forms/forms/AuxSetup.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "modules/CRModule.h"
#include "platform/UnitState.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"

namespace zx {

namespace {

// Aux send module parameters.
constexpr uint8_t AsLevel = 1, AsOn = 2, AsPan = 3, AsPrePost = 4, AsKlangMode = 11, AsKlangLevel = 12,
                  AsKlangUnmute = 13;
// Fader module parameters.
constexpr uint8_t AsFader = 33, AsSendsToRotaries = 13, AsLinkPans = 15, AsSendsToFaders = 16;
// Level written for "off". It is also the limit at or below which SetSendLevels treats a send as
// having been off.
constexpr float AsOffLevel = -150.0f;
// Two half-width keys share a row: the left one spans 8 to 80, and the right one starts at 8 + 146
// - 72 = 82 and ends at 154, level with a full-width key.
constexpr int32_t AsBevelsLeft = 4, AsBevelsWidth = 154, AsKeyLeft = 8, AsKeyWidth = 146, AsHalfWidth = 72;
constexpr TColor AsBevelColour = 0x494949;

// By state: inputs & groups, inputs only, groups only.
constexpr TColor DestinationColours[3] = {0x606060, 0xA98683, 0x6367B5};

// Destination state 0, 1 or 2, in the order of DestinationColours and of the key's captions. It is
// kept outside the forms so that it survives closing one; it starts at 1, inputs only, and the
// unit reset restores that.
uint8_t TheDestinations = 1;
[[maybe_unused]] const bool AuxSetupResetRegistered = RegisterUnitReset("AuxSetup", [] { TheDestinations = 1; });

struct tPosition {
    const char* Name;
    const char* Caption;
    int32_t Position;
};
// Top to bottom is signal order, so the position numbers run down from 5 to 0. The number, not the
// row, is what gets written to the send.
constexpr tPosition Positions[AuxPositions] = {
    {"PreProcessingButton", "pre-processing", 5}, {"PreEQButton", "pre-EQ/dynamics", 4},
    {"MidEQButton", "mid-EQ/dynamics", 3},        {"PreMuteButton", "pre-mute", 2},
    {"PreFaderButton", "pre-fader", 1},           {"PostFaderButton", "post-fader", 0},
};

tPXButton32* AsKey(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 24, Latching);
    b->SetAlignment(taCenter);
    b->Font().SetSize(7);
    if (Latching) b->SetActiveColour(0x00B000);
    return b;
}

// The channels whose sends to the aux change, inputs first; with Legs a wider group's legs follow it.
std::vector<tChannel*> DestinationChannels(bool Legs) {
    // Stays empty without a console, which makes each bulk setter's loop do nothing.
    std::vector<tChannel*> out;
    tConsole* console = Console();
    if (!console) return out;
    const uint8_t d = TheDestinations;
    std::vector<uint8_t> kinds;
    // State 0 passes both tests and yields inputs then groups, state 1 only inputs, state 2 only
    // groups.
    if (d != 2) kinds.push_back(ctInputs);
    if (d != 1) kinds.push_back(ctGroupOutputs);
    for (uint8_t kind : kinds) {
        tGroup* g = console->FindGroup(kind);
        for (int32_t i = 0; g && i < g->Count(); ++i) {
            tChannel* c = g->Items(i);
            if (!c) continue;
            out.push_back(c);
            if (!Legs || kind != ctGroupOutputs) continue;
            // A group of width StereoMode has StereoMode - 1 further legs, looked up from BussID
            // on: width 2 adds BussID alone, width 6 adds BussID to BussID + 4. Widths 0 and 1 add
            // none.
            for (int32_t leg = 0; leg + 1 < c->DataRec.StereoMode; ++leg)
                if (tChannel* l = console->FindChannelID(static_cast<uint16_t>(c->DataRec.BussID + leg))) out.push_back(l);
        }
    }
    return out;
}

} // namespace

// Hands out the state itself. Writing through it does not repaint open forms; SetDestTypeButton
// has to follow.
uint8_t& AuxSetupDestinations() { return TheDestinations; }

TAuxSetupForm::TAuxSetupForm(TComponent* AOwner) : TBussChannelSetupForm(AOwner) {
    SetName("AuxSetupForm");
    // The panel's own controls hang below the image the base form makes, so the base constructor
    // must have run and each position here moves with that image.
    const int32_t top = TubeBackImage->Top() + TubeBackImage->Height() + 4;
    SendsBevel = MakeControl<tPXBevel32>(this, "SendsBevel", "", AsBevelsLeft, top, AsBevelsWidth, 84);
    SendsBevel->SetColor(AsBevelColour);
    // An empty touch rectangle keeps the background from taking touches meant for the keys on it.
    SendsBevel->TouchRect = {};
    StereoGroupsLabel = MakeControl<tPXLabel32>(this, "StereoGroupsLabel", "set all sends", AsKeyLeft, top + 2, 140, 14);
    StereoGroupsLabel->SetColor(clNone);
    StereoGroupsLabel->SetBorderSize(0);
    StereoGroupsLabel->Font().SetColor(clWhite);
    StereoGroupsLabel->TouchRect = {};
    DestTypeButton = AsKey(this, "DestTypeButton", "inputs & groups|inputs only|groups only", AsKeyLeft, top + 18,
                           AsKeyWidth, false);
    // Three captions, so the value runs from 0 to 2 and can be used directly as the destination
    // state.
    DestTypeButton->SetCurveMax(2);
    DestTypeButton->OnChange = [this](TObject* S) { DestTypeButtonChange(S); };
    PositionButton = AsKey(this, "PositionButton", "position   ", AsKeyLeft, top + 44, AsHalfWidth, true);
    PositionButton->OnChange = [this](TObject* S) { PositionButtonChange(S); };
    CopyLevelsButton = AsKey(this, "CopyLevelsButton", "copy levels", AsKeyLeft + AsKeyWidth - AsHalfWidth, top + 44,
                             AsHalfWidth, true);
    CopyLevelsButton->OnChange = [this](TObject* S) { CopyLevelsButtonChange(S); };

    const int32_t linkTop = top + 88;
    auto* linkBevel = MakeControl<tPXBevel32>(this, "LinkBevel", "", AsBevelsLeft, linkTop, AsBevelsWidth, 84);
    linkBevel->SetColor(AsBevelColour);
    linkBevel->TouchRect = {};
    LinkPansButton = AsKey(this, "LinkPansButton", "link pans", AsKeyLeft, linkTop + 4, AsHalfWidth, true);
    // Module type in the second byte, parameter in the low byte: the same header layout the
    // controls are bound by.
    LinkPansButton->MessageHeader = uint32_t{mtFader} << 8 | AsLinkPans;
    LinkPansButton->OnChange = [this](TObject* S) { LinkPansButtonChange(S); };
    LinkPansButton->OnValueChange = [this](TObject* S) { LinkPansButtonValueChange(S); };
    ReverseLinkPansButton =
        AsKey(this, "ReverseLinkPansButton", "rev link pans", AsKeyLeft + AsKeyWidth - AsHalfWidth, linkTop + 4, AsHalfWidth, true);
    // This key has no message header, since it shares the link pans controller. Its state is set
    // by the handlers of LinkPansButton, by SetChannel and by its own presses.
    ReverseLinkPansButton->OnChange = [this](TObject* S) { ReverseLinkPansButtonChange(S); };
    AssignFaderButton = AsKey(this, "AssignFaderButton", "aux to fader", AsKeyLeft, linkTop + 30, AsHalfWidth, true);
    AssignFaderButton->MessageHeader = uint32_t{mtFader} << 8 | AsSendsToFaders;
    AssignRotaryButton = AsKey(this, "AssignRotaryButton", "aux to rotary", AsKeyLeft + AsKeyWidth - AsHalfWidth,
                               linkTop + 30, AsHalfWidth, true);
    AssignRotaryButton->MessageHeader = uint32_t{mtFader} << 8 | AsSendsToRotaries;
    // Neither key needs code of its own: the header set above tells the common handler which
    // controller to change.
    for (tPXButton32* b : {AssignFaderButton, AssignRotaryButton})
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
    AuxMixPresetsButton = AsKey(this, "AuxMixPresetsButton", "mix presets", AsKeyLeft, linkTop + 56, AsKeyWidth, false);
    AuxMixPresetsButton->OnChange = [this](TObject* S) { AuxMixPresetsButtonChange(S); };

    // The lists over the panel's lower half, hidden until their key is down.
    const int32_t listTop = top + 72;
    // Height is one 24-pixel row per position plus a margin of 3 above and below: six positions
    // take 150.
    PrePostListFrame = MakeControl<tPXBevel32>(this, "PrePostListFrame", "", AsBevelsLeft, listTop, AsBevelsWidth,
                                               AuxPositions * 24 + 6);
    PrePostListFrame->SetColor(AsBevelColour);
    PrePostListFrame->SetVisible(false);
    for (int32_t i = 0; i < AuxPositions; ++i) {
        tPXButton32* b = AsKey(this, Positions[i].Name, Positions[i].Caption, AsKeyLeft, listTop + 3 + i * 24, AsKeyWidth, true);
        // Carries the position to PrePostButtonChange, which serves all these keys.
        b->HelpContext = Positions[i].Position;
        b->OnChange = [this](TObject* S) { PrePostButtonChange(S); };
        b->SetVisible(false);
        PrePostButtons[static_cast<size_t>(i)] = b;
    }
    CopyLevelsImage = MakeControl<tPXBevel32>(this, "CopyLevelsImage", "", AsBevelsLeft, listTop, AsBevelsWidth, 50);
    CopyLevelsImage->SetColor(AsBevelColour);
    CopyLevelsImage->SetVisible(false);
    CopyToKlangButton = AsKey(this, "CopyToKlangButton", "copy to KLANG", AsKeyLeft, listTop + 4, AsKeyWidth, false);
    CopyToKlangButton->OnChange = [this](TObject* S) { CopyToKlangButtonChange(S); };
    CopyToKlangButton->SetVisible(false);
    OrCopyFromLabel = MakeControl<tPXLabel32>(this, "OrCopyFromLabel", "or copy from", AsKeyLeft, listTop + 32, 140, 14);
    OrCopyFromLabel->SetColor(clNone);
    OrCopyFromLabel->SetBorderSize(0);
    OrCopyFromLabel->Font().SetColor(clWhite);
    OrCopyFromLabel->SetVisible(false);
    // Placed under the 50-pixel KLANG block; CreateCopyLevelButtons moves it up when that block is
    // not used.
    CopyListBevel = MakeControl<tPXBevel32>(this, "CopyListBevel", "", AsBevelsLeft, listTop + 50, AsBevelsWidth, 150);
    CopyListBevel->SetColor(AsBevelColour);
    CopyListBevel->SetVisible(false);
    CopyButtonListFrame = Make<TButtonListFrame>(this);
    CopyButtonListFrame->SetName("CopyButtonListFrame");
    CopyButtonListFrame->SetParent(this);
    CopyButtonListFrame->SetBounds(AsBevelsLeft, listTop + 50, AsBevelsWidth, CopyButtonListFrame->Height());
    CopyButtonListFrame->SetVisible(false);
    // The list is refilled through the same function that builds it, so scrolling and a change of
    // channel can't show different contents.
    CopyButtonListFrame->SelectScroller->OnChange = [this](TObject*) { AssignCopyLevelButtons(); };
}

TAuxSetupForm::~TAuxSetupForm() = default;

// The list is sized here and not in the constructor. Its rows come later, from SetChannel, once
// the aux to leave out is known.
void TAuxSetupForm::FormCreate(TObject* Sender) {
    CreateCopyLevelButtons();
    TBussChannelSetupForm::FormCreate(Sender);
    for (tPXBevel32* b : {SendsBevel, PrePostListFrame, CopyListBevel}) b->SetColor(ScaleColour(b->Color(), 0.73f));
    SetDestTypeButton();
}

// The send's band on each source channel is the low byte of the aux's ID: an ID of 0x0205 gives 5.
// Returns 0 without a channel, so the setters check Channel first.
uint8_t TAuxSetupForm::AuxNumber() const { return Channel ? static_cast<uint8_t>(Channel->DataRec.ID & 0xFF) : 0; }

// One controller with three states: 0 not linked, 1 linked, 2 linked in reverse. Null without a
// channel, which callers must allow for.
tController* TAuxSetupForm::LinkPansController() const {
    return Channel ? Channel->FindController(mtFader, 0, AsLinkPans) : nullptr;
}

void TAuxSetupForm::SetChannel(tChannel* aChannel) {
    TBussChannelSetupForm::SetChannel(aChannel);
    // Runs before the null test so that losing the channel also empties the list, rather than
    // leaving the former aux's sources on show.
    AssignCopyLevelButtons();
    if (!Channel) return;
    // Linking pans needs an aux wider than mono, so both keys are hidden otherwise.
    const bool wide = Channel->DataRec.StereoMode > 1;
    LinkPansButton->SetVisible(wide);
    ReverseLinkPansButton->SetVisible(wide);
    const tController* link = LinkPansController();
    ReverseLinkPansButton->SetValue(link && std::lround(link->OutputValue) == 2 ? 1 : 0);
}

void TAuxSetupForm::SetDestTypeButton() {
    // The state can be written from outside through AuxSetupDestinations, so it is limited before
    // it indexes the three colours.
    const uint8_t state = std::min<uint8_t>(TheDestinations, 2);
    DestTypeButton->SetValue(state);
    DestTypeButton->SetColor(DestinationColours[state]);
}

// Fits the copy list to the panel: as many rows as there are entries, but no more than the space
// below it or MaxCopyRows allows, and at least one.
void TAuxSetupForm::CreateCopyLevelButtons() {
    tConsole* console = Console();
    const bool klang = console && console->IsKlangEnabled();
    TButtonListFrame& list = *CopyButtonListFrame;
    // Without KLANG there is no "copy to KLANG" block, so list and bevel take its place. This must
    // come first, as the room is measured from the list's top.
    if (!klang) {
        list.SetTop(CopyLevelsImage->Top());
        CopyListBevel->SetTop(CopyLevelsImage->Top());
    }
    const tGroup* auxes = console ? console->FindGroup(ctAuxOutputs) : nullptr;
    const int32_t room = std::min((Height() - list.Top()) / CopyRowPitch, MaxCopyRows);
    // Matches what AssignCopyLevelButtons adds: three fixed entries, one more with KLANG, and the
    // auxes less this one. With 8 auxes and KLANG that is 3 + 1 + 7 = 11, the same as 8 + 2 + 1.
    const int32_t items = (auxes ? auxes->Count() : 0) + 2 + (klang ? 1 : 0);
    const int32_t rows = std::max(1, std::min(room, items));
    list.SetBounds(list.Left(), list.Top(), list.Width(), rows * CopyRowPitch + 6);
    CopyListBevel->SetBounds(CopyListBevel->Left(), list.Top(), CopyListBevel->Width(), list.Height());
    tVScroller32& scroller = *list.SelectScroller;
    scroller.SetBounds(scroller.Left(), scroller.Top(), scroller.Width(), list.Height() - 9);
    // The touch area does not come from the bounds just set, so it is copied; otherwise touches
    // would go by the old height.
    scroller.TouchRect = scroller.BoundsRect();
    // One page of scrolling equals the rows visible at once.
    scroller.SetPageSize(rows);
}

void TAuxSetupForm::AssignCopyLevelButtons() {
    TButtonListFrame& list = *CopyButtonListFrame;
    // Cleared even without a channel or console, so SetList below then shows an empty list.
    list.ClearList();
    tConsole* console = Console();
    if (Channel && console) {
        list.AddToList("off", AuxCopyOff);
        list.AddToList("0dB", AuxCopy0dB);
        list.AddToList("fader", AuxCopyFader);
        if (console->IsKlangEnabled()) list.AddToList("KLANG level", AuxCopyKlang);
        if (const tGroup* auxes = console->FindGroup(ctAuxOutputs))
            for (int32_t i = 0; i < auxes->Count(); ++i) {
                const tChannel* aux = auxes->Items(i);
                // An aux is not offered as a source for itself.
                if (!aux || aux == Channel) continue;
                // Shown by logical number but identified by ID, whose low byte SetSendLevels and
                // SetSendPan use to find the source send.
                list.AddToList(std::to_string(aux->DataRec.nLogicalChannel) + ". " + aux->DataRec.Title.str(),
                               aux->DataRec.ID);
            }
    }
    list.SetList(-1, [this](TObject* S) { CopyLevelButtonChange(S); });
}

void TAuxSetupForm::SetAuxPrePost(int32_t Position) {
    if (!Channel) return;
    const uint8_t aux = AuxNumber();
    // Legs are left out here, unlike for levels and pans: each change is passed on through
    // CopyControllerUpdate instead.
    for (tChannel* ch : DestinationChannels(false)) {
        tController* c = ch->FindController(mtAuxSend, aux, AsPrePost);
        if (!c || !c->SecurityCheck(nWS)) continue;
        c->SetFromSurface(false, static_cast<float>(Position));
        CopyControllerUpdate(*ch, c->ID, false, CopyToFolded, false, false, false, false, static_cast<float>(Position));
    }
}

// Sets the send to this aux on each destination channel, from a fixed value or from another
// controller of the same channel. A channel that lacks the source keeps its level.
void TAuxSetupForm::SetSendLevels(int32_t Source) {
    if (!Channel) return;
    const uint8_t aux = AuxNumber();
    // Read once before the loop, so that all the changes of one press carry the same time.
    const int32_t now = TransportState().Timecode.load();
    for (tChannel* ch : DestinationChannels(true)) {
        tController* level = ch->FindController(mtAuxSend, aux, AsLevel);
        if (!level || !level->SecurityCheck(nWS)) continue;
        const tController* from = nullptr;
        float value = 0;
        if (Source == AuxCopyOff) value = AsOffLevel;
        else if (Source == AuxCopy0dB) value = 0;
        else {
            if (Source == AuxCopyFader) from = ch->FindController(mtFader, 0, AsFader);
            else if (Source == AuxCopyKlang) {
                const tController* mode = ch->FindController(mtAuxSend, aux, AsKlangMode);
                // A send without KLANG has no KLANG level worth copying and is left as it is.
                if (!mode || std::lround(mode->NextValue) == 0) continue;
                from = ch->FindController(mtAuxSend, aux, AsKlangLevel);
            } else {
                from = ch->FindController(mtAuxSend, static_cast<uint8_t>(Source & 0xFF), AsLevel);
            }
            if (!from) continue;
            value = from->NextValue;
        }
        // Raising a send from off also switches it on, or the new level would not be heard: from
        // -150 to 0 dB sets a send that is off to 1. Copying -150 onto it leaves the switch alone.
        if (level->NextValue <= AsOffLevel && value > AsOffLevel)
            if (tController* on = ch->FindController(mtAuxSend, aux, AsOn); on && on->NextValue == 0) on->SurfaceInput(now, 1.0f);
        level->SurfaceInput(now, value);
    }
    OfferReturnToAudio();
}

void TAuxSetupForm::SetSendPan(int32_t Source) {
    // Fader and KLANG sources carry no pan, so the pans stay untouched for them.
    if (!Channel || Source == AuxCopyFader || Source == AuxCopyKlang) return;
    const uint8_t aux = AuxNumber();
    const int32_t now = TransportState().Timecode.load();
    for (tChannel* ch : DestinationChannels(true)) {
        tController* pan = ch->FindController(mtAuxSend, aux, AsPan);
        if (!pan || !pan->SecurityCheck(nWS)) continue;
        float value = 0;
        // "Off" and "0dB" name no source send, so they put the pan at 0; for an aux source the pan
        // is copied as it stands.
        if (Source != AuxCopyOff && Source != AuxCopy0dB) {
            const tController* from = ch->FindController(mtAuxSend, static_cast<uint8_t>(Source & 0xFF), AsPan);
            if (!from) continue;
            value = from->NextValue;
        }
        pan->SurfaceInput(now, value);
    }
    OfferReturnToAudio();
}

// Copies ordinary level and on state to their KLANG counterparts, the opposite direction to the
// "KLANG level" source of SetSendLevels.
void TAuxSetupForm::SetKlangLevels() {
    if (!Channel) return;
    const uint8_t aux = AuxNumber();
    const int32_t now = TransportState().Timecode.load();
    for (tChannel* ch : DestinationChannels(true)) {
        const tController* level = ch->FindController(mtAuxSend, aux, AsLevel);
        const tController* on = ch->FindController(mtAuxSend, aux, AsOn);
        tController* klang = ch->FindController(mtAuxSend, aux, AsKlangLevel);
        tController* unmute = ch->FindController(mtAuxSend, aux, AsKlangUnmute);
        // Level and on state are handled separately, so one can be copied where the other is
        // missing or refused. Values that already agree are not sent again.
        if (level && klang && klang->SecurityCheck(nWS) && klang->NextValue != level->NextValue)
            klang->SurfaceInput(now, level->NextValue);
        if (on && unmute && unmute->SecurityCheck(nWS) && unmute->NextValue != on->NextValue)
            unmute->SurfaceInput(now, on->NextValue);
    }
    OfferReturnToAudio();
}

void TAuxSetupForm::DestTypeButtonChange(TObject*) {
    TheDestinations = static_cast<uint8_t>(std::clamp(DestTypeButton->Value(), 0, 2));
    // The choice is common to all screens, so each open setup form repaints its key, not just the
    // one pressed.
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
        if (auto* f = dynamic_cast<TAuxSetupForm*>(screen.SetupForm)) f->SetDestTypeButton();
    // Repeated for this form, which covers it even when no screen holds it as its setup form.
    SetDestTypeButton();
}

void TAuxSetupForm::PositionButtonChange(TObject*) {
    const bool show = PositionButton->Value() != 0;
    PrePostListFrame->SetVisible(show);
    // The frame comes forward before its keys; the other way round it would cover them.
    if (show) PrePostListFrame->BringToFront();
    for (tPXButton32* b : PrePostButtons) {
        b->SetVisible(show);
        if (show) b->BringToFront();
    }
}

// Applies the chosen position to all destinations and then closes the list.
void TAuxSetupForm::PrePostButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    SetAuxPrePost(b->HelpContext);
    // The keys latch, so the pressed one is released by hand; it would otherwise look like a
    // current state, though the sends may differ.
    b->SetValue(0);
    // Must be cleared before the call below, which reads this key to decide between showing and
    // hiding.
    PositionButton->SetValue(0);
    PositionButtonChange(PositionButton);
}

void TAuxSetupForm::LinkPansButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    const tController* link = LinkPansController();
    // Reads the value just requested, as the output may not have followed yet. If the link is now
    // 1 or 0, the reverse key goes out.
    ReverseLinkPansButton->SetValue(link && std::lround(link->NextValue) == 2 ? 1 : 0);
}

void TAuxSetupForm::ReverseLinkPansButtonChange(TObject*) {
    if (tController* link = LinkPansController())
        UpdateController(*link, ReverseLinkPansButton->Value() != 0 ? 2.0f : 0.0f);
}

// Runs when the controller's output changes, wherever the change came from. Both keys are set from
// the one value, so they can't be lit together: 2 clears the link key and lights the reverse key.
void TAuxSetupForm::LinkPansButtonValueChange(TObject*) {
    const tController* link = LinkPansController();
    const long v = link ? std::lround(link->OutputValue) : 0;
    LinkPansButton->SetValue(v == 1 ? 1 : 0);
    ReverseLinkPansButton->SetValue(v == 2 ? 1 : 0);
}

void TAuxSetupForm::CopyLevelsButtonChange(TObject*) {
    const bool show = CopyLevelsButton->Value() != 0;
    tConsole* console = Console();
    // Includes show, so hiding the list also hides the KLANG block, whatever the console says.
    const bool klang = show && console && console->IsKlangEnabled();
    CopyListBevel->SetVisible(show);
    CopyButtonListFrame->SetVisible(show);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CopyLevelsImage, CopyToKlangButton, OrCopyFromLabel})
        c->SetVisible(klang);
    if (!show) return;
    // The order matters: the list goes over its bevel, and the KLANG key and label go over their
    // background.
    for (TControl* c : std::initializer_list<TControl*>{CopyListBevel, CopyButtonListFrame, CopyLevelsImage,
                                                          CopyToKlangButton, OrCopyFromLabel})
        c->BringToFront();
}

void TAuxSetupForm::CopyLevelButtonChange(TObject*) {
    const int32_t id = CopyButtonListFrame->SelectedID();
    // An ID of 0 means that nothing is selected; without this test it would be taken for an aux
    // source.
    if (!Channel || id == 0) return;
    SetSendLevels(id);
    SetSendPan(id);
}

void TAuxSetupForm::CopyToKlangButtonChange(TObject*) { SetKlangLevels(); }

void TAuxSetupForm::AuxMixPresetsButtonChange(TObject*) {
    // The presets form is given its height from this panel's position, so it is opened while the
    // panel still stands; the panel then closes.
    DisplayPresetsForm(Top() + AuxMixPresetsButton->Top(), mtAuxSend, AuxMixPresetsButton);
    Close();
}

} // namespace zx
