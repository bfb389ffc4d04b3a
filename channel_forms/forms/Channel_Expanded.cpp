// The panels a strip opens on its own screen: the expanded EQ and dynamics, the branded
// processing, the aux sends, the outside panners, KLANG and the aux nodes, the setup, feeds,
// outputs and presets panels, and the effect panels and racks its routes lead to. The panels of
// the libraries above the strips are made through the expanded forms' opener.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/SendModules.h"
#include "platform/Timers.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// A second request for a panel the screen shows closes it: true when it did.
bool CloseOpenPanel(TTouchForm*& Slot) {
    // The slot is a reference into the screen's record, so clearing it here is what lets the
    // caller's next request make a new panel. An empty slot returns false and the caller goes on
    // to open one.
    if (!Slot) return false;
    Slot->Close();
    Slot = nullptr;
    return true;
}

// The panel stands centred over the strip at its top, inside its parent.
void PlaceCentredOver(TTouchForm& Panel, const TChannelForm& Strip) {
    // Half the difference in width goes to either side: a 480 pixel panel over a 96 pixel strip at
    // 300 starts at 300 - 192 = 108. The result is held between 0 and the last position that fits
    // the parent; for a panel wider than its parent that position is negative, and the outer limit
    // puts the panel at 0.
    int32_t left = std::max(0, Strip.Left() - (Panel.Width() - Strip.Width()) / 2);
    if (TWinControl* parent = Panel.Parent()) left = std::max(0, std::min(left, parent->ClientWidth() - Panel.Width()));
    Panel.SetBounds(left, Strip.Top(), Panel.Width(), Panel.Height());
}

// A panel a strip opens works on the strip's screen and channel, as the strip does.
void TakeStripsScreenAndChannel(TChannelForm& Panel, const TChannelForm& Strip) {
    // The screen, the folded state and the touch settings are set before the channel, because
    // SetChannel can act on the panel at once: the pre-amp view may even be closed by it. Keep
    // SetChannel last.
    Panel.nWS = Strip.nWS;
    Panel.CopyToFolded = Strip.CopyToFolded;
    // Screen 0 turns touch turning on for the panel whatever the strip itself uses.
    Panel.UsesTouchTurn = Strip.UsesTouchTurn || Strip.nWS == 0;
    Panel.SetLeftButtonTouch(Strip.LeftButtonTouch, false);
    Panel.SetChannel(Strip.Channel);
}


// PanelMod values are module numbers and PanelPar values parameter numbers, as FindModule and
// FindController take them.
constexpr uint8_t PanelModDynamics = 5, PanelModInsert = 8, PanelModOutputRouting = 14, PanelModPreAmp = 26, PanelModAux = 2;
constexpr uint8_t PanelParMultiband = 58, PanelParPreAmpType = 59, PanelParRoute = 254;
// A route is 32 bits with its port in the top byte. These ports are compared with Route >> 24, so
// a route of 0x0E030000 has port 14 and goes to the FX rack.
constexpr uint8_t PanelPortFXRack = 14, PanelPortGraphicEQs = 17, PanelPortInsertRack = 24;
constexpr uint8_t PanelRackKindAMM = 53;
constexpr uint8_t PanelKindMulti = 18, PanelKindBussLeg = 7;
constexpr uint16_t PanelCommandInsertRack = 445, PanelCommandFXRack = 710, PanelCommandAMM = 2030, PanelCommandGraphicEQs = 2500,
                   PanelCommandWaves = 3500, PanelCommandAuxNodes = 2105;
constexpr uint8_t PanelIntegrationWaves = 1, PanelIntegrationTransformEngine = 2;
// The designed screen: 1536 x 768 pixels, panels of the branded view 1280 pixels further down.
constexpr int32_t PanelScreenWidth = 1536, PanelScreenHeight = 768, PanelVantleDrop = 1280;

// The index wraps instead of failing, so a screen number past the table still gives a valid
// record, though that of another screen. CheckAutoExpandFunctions tests the range itself and does
// not come through here.
tChannelFormScreen& PanelScreenOf(int32_t aScreen) {
    return ChannelFormGlobals().Screens[static_cast<size_t>(aScreen) % ChannelFormScreens];
}

// The high byte of a channel ID is its type and the low byte its number within the type: ID 1280
// is 0x0500, type 5.
uint8_t PanelTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// Rack ports come in two runs of 49, and port 77 between them belongs to neither. Test a port here
// before giving it to RackOfPort.
bool PanelIsRackPort(uint8_t Port) { return (Port >= 28 && Port <= 76) || (Port >= 78 && Port <= 126); }

// The first rack of the transform.engine's kind; -1 none.
int32_t PanelFirstTransformRack() {
    // The search begins at rack 1, so rack 0 is not considered. The lowest matching rack wins when
    // several are of the kind.
    for (int32_t r = 1; r < RackCount; ++r)
        if (Rack(r).Kind == IOServices().TransformRackKind) return r;
    return -1;
}

} // namespace

// ---- EQ and dynamics ----

void TChannelForm::DisplayEQForm() {
    // Unlike the dynamics panel, a second request does not close the EQ form; it is bound to the
    // new strip's channel, moved over that strip and shown again.
    TTouchForm*& slot = PanelScreenOf(nWS).EQForm;
    // The screen's EQ form is made once, then hidden and shown again.
    const bool made = !slot;
    // Whether the form is new is noted before the slot is filled, because the module assignment
    // further down depends on it and the slot no longer tells by then.
    if (made) {
        if (TTouchForm* f = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::EQExpanded, Owner())) {
            RegisterScreenForm(slot, f);
            f->SetParent(Parent());
        }
    }
    // Read back after the registration, so one path serves both a new and a kept form. If the form
    // could not be made the slot is still empty and nothing else on the screen is closed.
    TTouchForm* eq = slot;
    if (!eq) return;
    ExpandedFormCalls().PanelOpened(*eq, tExpandedPanel::EQExpanded, *this, 0);
    // The EQ form is handed over as the one to spare; with nullptr here, as the other panels pass,
    // the form about to be shown would be closed with the rest.
    CloseExpandedForms(nWS, eq);
    PlaceCentredOver(*eq, *this);
    if (auto* f = dynamic_cast<TChannelForm*>(eq)) {
        f->SetChannel(Channel);
        // A new form takes the surface's EQ section, as the strips give it to the form later.
        if (made) f->AssignModules();
    }
    eq->Show();
}

// Toggles the screen's dynamics panel. Band is passed on to the panel through PanelOpened; the
// automatic expansion gives 3 * Band, so its second band arrives as 3.
void TChannelForm::DisplayDynamicsForm(int32_t Band) {
    TTouchForm*& slot = PanelScreenOf(nWS).DynamicsForm;
    if (CloseOpenPanel(slot)) return;
    CloseExpandedForms(nWS, nullptr);
    tChannel* top = GetOnTopChannel();
    // The on-top channel decides the layout, which matters when the strip holds a multi. With no
    // such channel, or no multiband parameter, the plain panel is made.
    const tController* kind = top ? top->FindController(PanelModDynamics, 0, PanelParMultiband) : nullptr;
    const tExpandedPanel panelKind = kind && kind->NextValue == 1 ? tExpandedPanel::DynamicsMultiband : tExpandedPanel::Dynamics;
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(panelKind, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    // The right edge stands at 1440 and the bottom edge at the screen's 768: a panel of 400 by 300
    // gets left 1040 and top 468.
    panel->SetBounds(1440 - panel->Width(), PanelScreenHeight - panel->Height(), panel->Width(), panel->Height());
    ExpandedFormCalls().PanelOpened(*panel, panelKind, *this, Band);
    // A strip-type panel takes its screen and channel before it is shown and its strip assignment
    // after it. Another kind of form has none of these and is just shown.
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        TakeStripsScreenAndChannel(*f, *this);
        panel->Show();
        f->AssignChannelStrip(nWS, nStrip);
    } else {
        panel->Show();
    }
}

// Toggles like the dynamics panel. The on-top channel's pre-amp type picks the view: zero, or no
// such parameter, gives the standard pre-amp and any other value the tubes.
void TChannelForm::DisplayVantlePreAmpForm() {
    TTouchForm*& slot = PanelScreenOf(nWS).VantlePreAmpForm;
    if (CloseOpenPanel(slot)) return;
    CloseExpandedForms(nWS, nullptr);
    tChannel* top = GetOnTopChannel();
    const tController* type = top ? top->FindController(PanelModPreAmp, 0, PanelParPreAmpType) : nullptr;
    const tExpandedPanel kind = type && type->NextValue != 0 ? tExpandedPanel::VantleTubes : tExpandedPanel::VantlePreAmp;
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(kind, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    ExpandedFormCalls().PanelOpened(*panel, kind, *this, 0);
    auto* f = dynamic_cast<TChannelForm*>(panel);
    if (f) {
        // After this call the panel pointer may be stale. The test that follows looks the slot up
        // again and compares addresses without touching the panel; leaving it out could show and
        // place a form that has gone.
        TakeStripsScreenAndChannel(*f, *this);
        // Bound to a channel of the other model, the view closed and the other one opened.
        if (PanelScreenOf(nWS).VantlePreAmpForm != panel) return;
    }
    panel->Show();
    if (f) f->AssignChannelStrip(nWS, nStrip);
    // The panel is set against the parent's right edge and raised by the 1280 pixels of the
    // branded view, so a designed top of 1400 becomes 120. Without a parent the designed width of
    // 1536 is used.
    const int32_t parentWidth = Parent() ? Parent()->Width() : PanelScreenWidth;
    panel->SetBounds(parentWidth - panel->Width(), panel->Top() - PanelVantleDrop, panel->Width(), panel->Height());
}

void TChannelForm::DisplayVantleEQForm() {
    // This form is not made here: with an empty slot the request does nothing, and the other
    // expanded forms stay open. An existing one is spared from the closing, moved over the strip
    // and shown.
    TTouchForm* eq = PanelScreenOf(nWS).VantleEQForm;
    if (!eq) return;
    CloseExpandedForms(nWS, eq);
    PlaceCentredOver(*eq, *this);
    eq->Show();
}

// Toggles the panel, so a caller that wants it to stay open must first check that the slot is
// empty, as CheckAutoExpandFunctions does.
void TChannelForm::DisplayVantleDynamicsForm(int32_t ModuleTouched) {
    TTouchForm*& slot = PanelScreenOf(nWS).VantleDynamicsForm;
    if (CloseOpenPanel(slot)) return;
    CloseExpandedForms(nWS, nullptr);
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::VantleDynamics, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    // The gate page for a touch on the gate (module 30).
    ExpandedFormCalls().PanelOpened(*panel, tExpandedPanel::VantleDynamics, *this, ModuleTouched == 30 ? 1 : 0);
    const int32_t parentWidth = Parent() ? Parent()->Width() : PanelScreenWidth;
    // Same placing as the branded pre-amp view: against the right edge and 1280 pixels up from the
    // designed top.
    panel->SetBounds(parentWidth - panel->Width(), panel->Top() - PanelVantleDrop, panel->Width(), panel->Height());
    auto* f = dynamic_cast<TChannelForm*>(panel);
    if (f) {
        TakeStripsScreenAndChannel(*f, *this);
    }
    panel->Show();
    if (f) f->AssignChannelStrip(nWS, nStrip);
}

// ---- Aux sends, outside panners, KLANG and aux nodes ----

void TChannelForm::DisplayAuxSendsForm(int32_t Aux) {
    // The closing comes before the check of Aux, so a second request closes the panel whatever
    // number it brings. For opening, -1 is accepted and handed on as it is, while lower numbers
    // are refused before another panel is closed.
    TTouchForm*& slot = PanelScreenOf(nWS).AuxSendsForm;
    if (CloseOpenPanel(slot)) return;
    if (Aux < 0 && Aux != -1) return;
    CloseExpandedForms(nWS, nullptr);
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::AuxSends, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->nWS = nWS;
        f->CopyToFolded = CopyToFolded;
        f->UsesTouchTurn = UsesTouchTurn || nWS == 0;
        f->SetLeftButtonTouch(true, false);
        // A multi has its on-top member shown here instead of itself. The channel is set before
        // PanelOpened, so the panel already has its sends' channel when it is told which aux to
        // scroll to.
        f->SetChannel(Channel && Channel->ChannelGroup() == PanelKindMulti ? GetOnTopChannel() : Channel);
    }
    // The form scrolls itself to the aux's row of twelve.
    ExpandedFormCalls().PanelOpened(*panel, tExpandedPanel::AuxSends, *this, Aux);
    panel->Show();
}

// There is no toggle here: a call closes the screen's expanded forms and makes the panel afresh,
// since its class depends on the channel's current controllers. On an empty strip the forms are
// closed and none is opened.
void TChannelForm::DisplayExternalForm() {
    TTouchForm*& slot = PanelScreenOf(nWS).ExternalForm;
    CloseExpandedForms(nWS, nullptr);
    if (!Channel) return;
    // The bits are tried in the order 2, 4, 5, 6 and the first one set wins, so 0x24, bits 2 and
    // 5, opens the LISA panel. Bits 2 and 5 have a separate form for a StereoMode of 2 or more;
    // with none of the four set the general panel is used.
    const uint8_t bits = Channel->DataRec.ExternalControllers;
    const bool stereo = Channel->DataRec.StereoMode >= 2;
    tExpandedPanel kind = tExpandedPanel::External;
    if (bits & 1u << 2) kind = stereo ? tExpandedPanel::ExternalLISAstereo : tExpandedPanel::ExternalLISA;
    else if (bits & 1u << 4) kind = tExpandedPanel::ExternalDnB;
    else if (bits & 1u << 5) kind = stereo ? tExpandedPanel::ExternalAFMstereo : tExpandedPanel::ExternalAFM;
    else if (bits & 1u << 6) kind = tExpandedPanel::ExternalMeyer;
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(kind, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    const int32_t parentWidth = Parent() ? Parent()->Width() : PanelScreenWidth;
    panel->SetBounds(parentWidth - panel->Width(), panel->Top() - PanelVantleDrop, panel->Width(), panel->Height());
    ExpandedFormCalls().PanelOpened(*panel, kind, *this, 0);
    AssignExternalForm(*panel);
    panel->Show();
}

// Binds an outside panner's panel to this strip. AssignModules comes last because it works on the
// channel set just before; a panel that is no strip form is left untouched.
void TChannelForm::AssignExternalForm(TTouchForm& Panel) {
    auto* f = dynamic_cast<TChannelForm*>(&Panel);
    if (!f) return;
    f->nWS = nWS;
    f->nStrip = nStrip;
    f->CopyToFolded = CopyToFolded;
    f->UsesTouchTurn = UsesTouchTurn;
    f->SetLeftButtonTouch(LeftButtonTouch, false);
    f->SetChannel(Channel);
    f->AssignModules();
}

// One KLANG panel is kept per screen. When it is open, a call just puts another aux send into it;
// when it is not, the panel is made, bound to the channel, placed and given the send before it is
// shown.
void TChannelForm::DisplayKlangExpanded(tModule& AuxSend, int32_t Screen) {
    TTouchForm*& slot = PanelScreenOf(Screen).KlangForm;
    if (!slot) {
        TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::KlangExpanded, Owner());
        if (!panel) return;
        RegisterScreenForm(slot, panel);
        if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
            f->nWS = static_cast<uint8_t>(Screen);
            f->CopyToFolded = CopyToFolded;
            f->UsesTouchTurn = UsesTouchTurn;
            f->SetLeftButtonTouch(true, false);
            f->SetChannel(Channel);
        }
        // The two constants work together: the width shrinks by 2 and the left edge is counted
        // from 1538, so the right edge lands on 1536. A 500 pixel panel gets left 1038 and width
        // 498.
        panel->SetBounds(1538 - panel->Width(), panel->Top(), panel->Width() - 2, panel->Height());
        ExpandedFormCalls().PanelOpened(*panel, tExpandedPanel::KlangExpanded, *this, Screen);
        ExpandedFormCalls().ShowAuxSend(*panel, AuxSend, Screen);
        panel->Show();
        return;
    }
    ExpandedFormCalls().ShowAuxSend(*slot, AuxSend, Screen);
}

// Follows the KLANG mode of one aux send. No channel, no such send or no mode control all count as
// off, and then an open KLANG panel is closed.
void TChannelForm::DisplayKlangProcessing(int32_t AuxID) {
    auto* send = Channel ? dynamic_cast<tAuxSendModule*>(Channel->FindModule(PanelModAux, static_cast<uint8_t>(AuxID))) : nullptr;
    tChannelFormScreen& screen = PanelScreenOf(nWS);
    if (send && send->KlangModeControl && send->KlangModeControl->OutputValue != 0) {
        // With the aux sends panel open the other forms are left alone, so both panels can stand
        // together. Otherwise they are closed, except a KLANG panel already there, which the next
        // call reuses.
        if (!screen.AuxSendsForm) CloseExpandedForms(nWS, screen.KlangForm);
        DisplayKlangExpanded(*send, nWS);
    } else if (screen.KlangForm) {
        screen.KlangForm->Close();
    }
}

// Makes the screen's node panel on first use and afterwards changes the send it shows. This strip
// is passed as its owner, where the other panels get the strip's own owner.
void TChannelForm::DisplayAuxNodeExpanded(tModule& AuxSend) {
    TTouchForm*& slot = PanelScreenOf(nWS).AuxNodeForm;
    if (!slot) {
        TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::AuxNodeExpanded, this);
        if (!panel) return;
        RegisterScreenForm(slot, panel);
        if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
            f->CopyToFolded = CopyToFolded;
            f->SetLeftButtonTouch(true, false);
        }
        ExpandedFormCalls().PanelOpened(*panel, tExpandedPanel::AuxNodeExpanded, *this, nWS);
    }
    ExpandedFormCalls().ShowAuxSend(*slot, AuxSend, nWS);
}

// The counterpart of the KLANG handling for the nodal insert. With the insert on, the other
// expanded forms close and the node panel opens or changes its send; with it off, or without the
// send, the panel goes.
void TChannelForm::DisplayNodalProcessing(int32_t AuxID) {
    auto* send = Channel ? dynamic_cast<tAuxSendModule*>(Channel->FindModule(PanelModAux, static_cast<uint8_t>(AuxID))) : nullptr;
    tChannelFormScreen& screen = PanelScreenOf(nWS);
    if (send && send->NodalInsertControl && send->NodalInsertControl->OutputValue != 0) {
        CloseExpandedForms(nWS, screen.AuxNodeForm);
        DisplayAuxNodeExpanded(*send);
    } else if (auto* node = dynamic_cast<TChannelForm*>(screen.AuxNodeForm); node && !node->Closing) {
        node->Close();
    } else if (screen.AuxNodeForm && !dynamic_cast<TChannelForm*>(screen.AuxNodeForm)) {
        screen.AuxNodeForm->Close();
    }
}

// ---- Setup, feeds and outputs, presets ----

namespace {

// The kind a setup or outputs panel is made for: a wide aux or group shown unfolded counts as
// a buss leg.
uint8_t PanelKind(const tChannel& C, bool CopyToFolded) {
    const uint8_t kind = C.ChannelGroup();
    if ((kind == ctAuxOutputs || kind == ctGroupOutputs) && C.DataRec.StereoMode > 1 && !CopyToFolded) return PanelKindBussLeg;
    return kind;
}

} // namespace

// Toggles the setup panel. An empty strip or a multi is refused before CloseExpandedForms, so a
// request that opens nothing leaves the screen's other panels as they were.
void TChannelForm::DisplaySetupForm() {
    TTouchForm*& slot = PanelScreenOf(nWS).SetupForm;
    if (CloseOpenPanel(slot)) return;
    if (!Channel) return;
    const uint8_t kind = PanelKind(*Channel, CopyToFolded);
    if (kind == PanelKindMulti) return;
    CloseExpandedForms(nWS, nullptr);
    TTouchForm* panel = CreateSetupForm(Owner(), kind);
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    panel->SetParent(Parent());
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->SetLeftButtonTouch(false, false);
        // Strip number 0 means the form stands on no numbered strip, so the panel is not assigned
        // to one.
        if (nStrip != 0) f->AssignChannelStrip(nWS, nStrip);
    }
    // Placing, binding to the channel and showing are done there, for a new panel as for one that
    // follows another strip.
    AssignSetupForm();
}

namespace {

// A strip's panel stands beside the strip: half over its right edge on the surface screens,
// at the strip on the master screen, moved left by strip widths until it fits.
int32_t PanelLeft(const TChannelForm& Strip, const TTouchForm& Panel) {
    // Strip at 1344, 96 wide, panel 400, room 1536: it starts at 1344 + 96 - 200 = 1240, ends at
    // 1640, and two steps of 96 bring it to 1048, where it fits. Steps of whole strips keep its
    // position relative to the strips below. The test for a positive strip width keeps the loop
    // from running forever.
    int32_t left = Strip.nWS != 0 ? Strip.Left() + Strip.Width() - Panel.Width() / 2 : Strip.Left();
    const int32_t room = Strip.Parent() ? Strip.Parent()->ClientWidth() : PanelScreenWidth;
    while (left > 0 && left + Panel.Width() > room && Strip.Width() > 0) left -= Strip.Width();
    return std::max(0, left);
}

} // namespace

// Points the screen's open setup panel at this strip and does nothing when there is none. The
// strip number and folded state go in before the channel, and the stereo mode is set after it
// because it depends on the channel.
void TChannelForm::AssignSetupForm() {
    TTouchForm* panel = PanelScreenOf(nWS).SetupForm;
    if (!panel) return;
    auto* f = dynamic_cast<TChannelForm*>(panel);
    if (f) {
        f->nStrip = nStrip;
        f->CopyToFolded = CopyToFolded;
    }
    // The top is 75 unless the panel is too tall for that: one of 720 pixels starts at 48, which
    // puts its bottom edge on 768.
    panel->SetBounds(PanelLeft(*this, *panel), std::min(75, PanelScreenHeight - panel->Height()), panel->Width(),
                     panel->Height());
    if (f) {
        f->SetChannel(Channel);
        f->SetStereoMode();
    }
    panel->Show();
}

// Toggles the feeds or outputs panel. RouteView is also kept in the screen's record, where it can
// be read after this call has returned.
void TChannelForm::DisplayFeedsForm(int32_t RouteView) {
    TTouchForm*& slot = PanelScreenOf(nWS).FeedsForm;
    if (CloseOpenPanel(slot)) return;
    if (!Channel) return;
    CloseExpandedForms(nWS, nullptr);
    const uint8_t kind = PanelKind(*Channel, CopyToFolded);
    // Because PanelKind turns a wide unfolded group into a buss leg, such a group gets the outputs
    // panel, while the same group folded gets the feeds. A solo strip has its own setup for route
    // view 2 and the outputs panel for any other view.
    const tExpandedPanel panelKind = kind == ctInputs || kind == ctGroupOutputs ? tExpandedPanel::ChannelFeeds
                                     : kind == ctSolo && RouteView == 2          ? tExpandedPanel::NoSoloSetup
                                                                                 : tExpandedPanel::ChannelOutputs;
    TTouchForm* panel = ExpandedFormCalls().CreateExpandedForm(panelKind, Owner());
    if (!panel) return;
    RegisterScreenForm(slot, panel);
    PanelScreenOf(nWS).FeedsRouteView = RouteView;
    panel->SetParent(Parent());
    // The route view goes to every class but the solo's main input.
    ExpandedFormCalls().PanelOpened(*panel, panelKind, *this, panelKind == tExpandedPanel::NoSoloSetup ? -1 : RouteView);
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->SetLeftButtonTouch(false, false);
        f->AssignChannelStrip(nWS, nStrip);
    }
    AssignFeedsForm();
}

// Moves an open feeds panel to this strip. The row is assigned last, after the channel is set and
// the panel is visible; an empty strip is passed on as a null channel.
void TChannelForm::AssignFeedsForm() {
    TTouchForm* panel = PanelScreenOf(nWS).FeedsForm;
    if (!panel) return;
    auto* f = dynamic_cast<TChannelForm*>(panel);
    if (f) {
        f->nStrip = nStrip;
        f->CopyToFolded = CopyToFolded;
    }
    // The solo strip's panel keeps its place.
    if (!Channel || Channel->ChannelGroup() != ctSolo)
        panel->SetBounds(PanelLeft(*this, *panel), panel->Top(), panel->Width(), panel->Height());
    if (f) f->SetChannel(Channel);
    panel->Show();
    if (f) f->AssignRow(1);
}

// The state of the presets form is kept behind the call interface, not in the screen slots used
// above. An open one is closed before the channel is looked at, so this works from an empty strip
// too, and the calling button is put back to 0 to match.
void TChannelForm::DisplayPresetsForm(int32_t Bottom, uint8_t ModuleType, tIndicator32* CallingButton) {
    if (ExpandedFormCalls().PresetsFormOpen(nWS)) {
        if (CallingButton) CallingButton->SetValue(0);
        ExpandedFormCalls().ClosePresetsForm(nWS);
        return;
    }
    if (!Channel) return;
    ExpandedFormCalls().OpenPresetsForm(Owner(), nWS, *Channel, ModuleType, CopyToFolded, Bottom, CallingButton);
}

// ---- Effect panels and routes to processing ----

void TChannelForm::DisplayEffect(uint32_t ModuleID, uint32_t Route, int32_t Opening) {
    // Opening 0 closes the effect's panel, 1 opens it and leaves an open one alone, and any other
    // value toggles it. The effect is named by the upper half of the route: 0x0E030000 means
    // channel ID 0x0E03.
    tConsole* console = Console();
    tChannel* fx = console ? console->FindChannelID(static_cast<uint16_t>(Route >> 16)) : nullptr;
    if (!fx) return;
    // Panels that went drop out of the list.
    std::erase_if(FXForms, [](const auto& e) { return e.second.expired(); });
    // The list holds plain pointers, so this loop relies on the expired entries having been
    // dropped just before. It returns right after closing a form and so does not go on through a
    // list the closing may have changed.
    for (auto& [form, alive] : FXForms)
        if (ExpandedFormCalls().FXFormChannel(*form) == fx) {
            if (Opening != 1) form->Close();
            return;
        }
    // Any opening mode but 0 opens (the output section's touch asks with 3).
    if (Opening == 0) return;
    TTouchForm* panel = ExpandedFormCalls().CreateFXChannelForm(this, *fx, ModuleID);
    if (!panel) return;
    // The token is stored beside the pointer because a panel can be closed from elsewhere; it
    // tells later calls whether the pointer may still be used.
    FXForms.emplace_back(panel, panel->AliveToken());
    int32_t top = 0;
    const auto module = static_cast<uint8_t>(ModuleID >> 8);
    const int32_t parentHeight = Parent() ? Parent()->Height() : PanelScreenHeight;
    // For an output route the panel is measured from the parent's bottom: with a height of 768 and
    // a panel of 200, 768 - 400 - 6 = 362, and 29 less, 333, for channel type 0 or above 4. An
    // insert's panel starts at the middle of the strip.
    if (module == PanelModOutputRouting) {
        const auto type = static_cast<uint8_t>(ModuleID >> 24);
        top = parentHeight - 2 * panel->Height() - 6 - (type == 0 || type > 4 ? 29 : 0);
    } else {
        top = Top() + Height() / 2;
    }
    int32_t left = Left();
    // A panel that would pass the right side is lined up with the strip's right edge instead.
    // Strip at 1344, 96 wide, panel 400: left becomes 1040 and the strip number (1040 + 42) / 96 +
    // 2 = 13. The check of Width() prevents a division by zero.
    if (left + panel->Width() > PanelScreenWidth + 1) {
        left = std::max(0, Left() + Width() - panel->Width());
        if (auto* f = dynamic_cast<TChannelForm*>(panel); f && Width() > 0)
            f->nStrip = static_cast<uint8_t>((left + 42) / Width() + 2);
    }
    panel->SetParent(Parent());
    panel->SetBounds(left, top, panel->Width(), panel->Height());
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) {
        f->UsesTouchTurn = UsesTouchTurn;
        f->SetLeftButtonTouch(false, false);
    }
    panel->Show();
    // The modules are assigned once the panel is visible and in place; the cast is repeated
    // because a panel of another class has none to assign.
    if (auto* f = dynamic_cast<TChannelForm*>(panel)) f->AssignModules();
}

// Sends a route to whatever can show its processing, by the port in its top byte. A port that
// matches no branch is ignored, so callers can pass any route they find.
void TChannelForm::Display_GEQ_FX_Waves(uint32_t ModuleID, uint32_t Route, int32_t Opening) {
    const auto port = static_cast<uint8_t>(Route >> 24);
    // The modes 1 and 3 both count as on for the commands. DisplayEffect and the AMM branch need
    // the difference and look at Opening itself.
    const int32_t on = Opening != 0 ? 1 : 0;
    const int32_t id = Channel ? Channel->DataRec.ID : 0;
    const int32_t byte2 = static_cast<int32_t>((Route >> 16) & 0xFF);
    tCommandList& commands = CommandList();
    if (port == PanelPortFXRack) {
        // Screens up to the surface count open the panel beside the strip; higher ones hand the
        // request to the rack's command.
        if (nWS <= Globals().SurfaceCount) DisplayEffect(ModuleID, Route, Opening);
        else commands.Execute(PanelCommandFXRack, 1, id, on, false);
    } else if (port == PanelPortGraphicEQs) {
        // The unit is sent counting from one so that 0 is free to mean close: byte 3 gives 4 when
        // opening and 0 when closing. The insert rack below works the same way.
        commands.Execute(PanelCommandGraphicEQs, 1, id, on * (byte2 + 1), false);
    } else if (port == PanelPortInsertRack) {
        commands.Execute(PanelCommandInsertRack, 1, id, on * (byte2 + 1), false);
    } else if (PanelIsRackPort(port)) {
        const int32_t rack = RackOfPort(port);
        // A rack port can belong to several kinds of processing, so the integration mode and the
        // rack's kind are checked together. The plug-in branch passes the lower half of the route
        // and the transform.engine branch the upper half.
        const uint8_t integration = IOServices().IntegrationMode;
        if (integration == PanelIntegrationWaves && Rack(rack).Kind == IOServices().PluginRackKind) {
            commands.Execute(PanelCommandWaves, 0, static_cast<int32_t>(Route & 0xFFFF), on, false);
        } else if (integration == PanelIntegrationTransformEngine && rack == PanelFirstTransformRack()) {
            ExpandedFormCalls().PostTransformEngineRoute(static_cast<uint16_t>(id), static_cast<uint16_t>(Route >> 16), on);
        } else if (Rack(rack).Kind == PanelRackKindAMM && Opening == 3) {
            // Opening 3 is required, so holding the LCD button, which sends 0 or 1, does not bring
            // this panel up. Rack and channel share one number: rack 2 and ID 1280 give 1280 *
            // 65536 + 2 = 83886082.
            commands.Execute(PanelCommandAMM, 1, rack + id * 65536, on, false);
        }
    }
}

// Singles out the routes that Display_GEQ_FX_Waves would send to the transform.engine. The solo
// display collects these instead of opening them one by one.
bool TChannelForm::IsFourierRoute(uint32_t /*ModuleID*/, uint32_t Route) const {
    const auto port = static_cast<uint8_t>(Route >> 24);
    return IOServices().IntegrationMode == PanelIntegrationTransformEngine && PanelIsRackPort(port) &&
           RackOfPort(port) == PanelFirstTransformRack();
}

// ---- The solo display ----

namespace {

void PanelNoteFourierRoute(TChannelForm& Form, uint32_t ModuleID, uint32_t Route) {
    // Two entries are kept and further ones dropped: with one from the inserts and one from the
    // outputs, a second output route is ignored. SoloDisplay resets the count before it starts and
    // afterwards opens the entry added last.
    if (Form.NumFourierRoutes >= 2) return;
    Form.FourierRouting[static_cast<size_t>(Form.NumFourierRoutes++)] = {ModuleID, Route};
    Form.GotFourierRouting = true;
}

// Packs the module's address from the low byte up: parameter, module, band, channel type.
// Parameter 254 of module 8, band 3, type 1 gives 0x010308FE. DisplayEffect takes the module and
// type bytes out again.
uint32_t PanelModuleIDOf(const tModule& M) {
    return static_cast<uint32_t>(M.ID.Parameter) | static_cast<uint32_t>(M.ID.Module) << 8 |
           static_cast<uint32_t>(M.ID.Band) << 16 | static_cast<uint32_t>(M.ID.ChannelType) << 24;
}

// A route parameter carries the route's 32 bits in the storage of its value. They must be copied
// as bits; a numeric conversion would yield a different number.
uint32_t PanelRouteOf(const tController& K) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof K.OutputValue);
    std::memcpy(&bits, &K.OutputValue, sizeof bits);
    return bits;
}

} // namespace

// Opens or closes the processing behind the on-top channel's sixteen insert bands. A band without
// the module or its route parameter is skipped, as is a route of 0, which leads nowhere. A
// transform.engine route is just noted, and SoloDisplay opens it after the outputs had their turn.
void TChannelForm::DisplayInserted(bool Open) {
    tChannel* top = GetOnTopChannel();
    if (!top) return;
    // The transform.engine route remembered is the last one, looking from the last insert.
    std::pair<uint32_t, uint32_t> fourier{};
    bool seen = false;
    for (uint8_t band = 0; band < 16; ++band) {
        tModule* insert = top->FindModule(PanelModInsert, band);
        tController* route = insert ? top->FindController(PanelModInsert, band, PanelParRoute) : nullptr;
        if (!route) continue;
        const uint32_t r = PanelRouteOf(*route);
        if (r == 0) continue;
        if (IsFourierRoute(PanelModuleIDOf(*insert), r)) {
            fourier = {PanelModuleIDOf(*insert), r};
            seen = true;
        } else {
            Display_GEQ_FX_Waves(PanelModuleIDOf(*insert), r, Open ? 1 : 0);
        }
    }
    if (seen) PanelNoteFourierRoute(*this, fourier.first, fourier.second);
}

// Does for the output sockets what DisplayInserted does for the inserts. The check for several FX
// outputs applies to opening alone, so a panel already open can still be closed after the routing
// has changed.
void TChannelForm::DisplayOutputEffect(bool Open) {
    tChannel* top = GetOnTopChannel();
    if (!top || !top->OutputSockets) return;
    if (Open && !CheckedSingleFXOutput(nullptr)) return;
    // Output sockets have no module to take an ID from, so one is built with the two bytes
    // DisplayEffect reads: type 5 gives 0x05000E00, module 14 in the second byte.
    const uint32_t moduleID = uint32_t{PanelModOutputRouting} << 8 | static_cast<uint32_t>(PanelTypeOf(*top)) << 24;
    for (int32_t i = 0; i < top->OutputSockets->Count(); ++i) {
        const auto r = static_cast<uint32_t>(top->OutputSockets->Items(i));
        if (r == 0) continue;
        if (IsFourierRoute(moduleID, r)) PanelNoteFourierRoute(*this, moduleID, r);
        else Display_GEQ_FX_Waves(moduleID, r, Open ? 1 : 0);
    }
}

// Counts the output sockets that lead to the FX rack. None or one passes; from two on the user is
// warned, the calling button goes back to 0 and the caller must not open anything. Without an
// on-top channel the answer is also false, but no warning appears.
bool TChannelForm::CheckedSingleFXOutput(tIndicator32* CallingButton) {
    tChannel* top = GetOnTopChannel();
    if (!top) return false;
    int32_t toFX = 0;
    if (top->OutputSockets)
        for (int32_t i = 0; i < top->OutputSockets->Count(); ++i)
            if (static_cast<uint8_t>(static_cast<uint32_t>(top->OutputSockets->Items(i)) >> 24) == PanelPortFXRack) ++toFX;
    if (toFX <= 1) return true;
    ShowWarning("Multiple outputs to FX\r\nPlease edit FX Presets from FX rack on Master screen", nWS);
    if (CallingButton) CallingButton->SetValue(0);
    return false;
}

void TChannelForm::DisplayAllAuxSends(bool Open) {
    tChannel* top = GetOnTopChannel();
    if (!top) return;
    // The on-top channel's ID goes with the command, so for a multi the nodes of the visible
    // member are shown.
    CommandList().Execute(PanelCommandAuxNodes, 0, top->DataRec.ID, Open ? 1 : 0, false);
}

// Called with the module being worked on: 4 stands for the EQ and 5 for the dynamics, enabled by
// bits 0x10 and 0x20 of InputAssignment. A repeated call sets the count back to its full length,
// so the panel stays while work continues.
void TChannelForm::CheckAutoExpandFunctions(int32_t Module, int32_t Band) {
    if (nWS >= ChannelFormScreens) return;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS];
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The popup time counts double plus one, so a setting of 5 gives 11 timer counts.
    const int32_t count = 2 * Globals().ModulePopupTime + 1;
    // The branded view expands its own EQ and dynamics panels.
    if (ViewingVantle && !screen.AuxNodeForm && (Module == 4 || Module == 5)) {
        // Maps to the branded view's modules: 28 for the EQ, 29 for the dynamics at band 0 and 30,
        // the gate, for other bands.
        const int32_t vantle = Module == 4 ? 28 : Band != 0 ? 30 : 29;
        if (vantle == 28 && (rec.InputAssignment & 0x10)) {
            // The EQ form is not opened from here. Its timer is started when the form already
            // shows this strip's channel; a form on another channel is left as it is.
            auto* eq = dynamic_cast<TChannelForm*>(screen.VantleEQForm);
            if (eq && Channel && eq->Channel == Channel) {
                EQPopupTimerCount = count;
                PopupTimer->SetEnabled(true);
            }
        } else if (vantle != 28 && (rec.InputAssignment & 0x20)) {
            // The test for an empty slot is needed because the display method toggles; without it
            // the second touch would close the panel.
            if (!screen.VantleDynamicsForm) DisplayVantleDynamicsForm(vantle);
            DynamicsPopupTimerCount = count;
            PopupTimer->SetEnabled(true);
        }
        // Leaves even when the option is off, so the standard panels do not open in the branded
        // view.
        return;
    }
    if (Module == 4 && (rec.InputAssignment & 0x10)) {
        auto* eq = dynamic_cast<TChannelForm*>(screen.EQForm);
        if (eq && Channel && eq->Channel == Channel) {
            EQPopupTimerCount = count;
            PopupTimer->SetEnabled(true);
        }
    } else if (Module == 5 && (rec.InputAssignment & 0x20) && !screen.AuxNodeForm) {
        // As above, an open panel must not be toggled shut. An open node panel keeps the dynamics
        // from expanding at all.
        if (!screen.DynamicsForm) DisplayDynamicsForm(3 * Band);
        DynamicsPopupTimerCount = count;
        PopupTimer->SetEnabled(true);
    }
}

} // namespace zx
