// The aux sends form's cells as nodes: the header's modes (solo node, node safe, KLANG select,
// add, bypass and remove processing), what a touch and a release on a cell do in each, the
// confirmation of adding and removing a node's processing, the KLANG look of a cell, and the
// sends put on the surface's faders through an aux-to-masters form.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "ui/FaderFrame.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Layout.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Border the KLANG select key wears while its mode is off; while the mode is on, the border takes
// the key's own active colour.
constexpr TColor NodeKlangSelectBorder = 0x00CD8F96;
// Parameter numbers as they stand in the low byte of a control's message header; rebinding a cell
// between its ordinary and KLANG controllers changes just that byte.
constexpr uint8_t NodeParLevel = 1, NodeParOn = 2, NodeParKlangLevel = 12, NodeParKlangOn = 13, NodeParChannelMute = 34, NodeParFader = 33, NodeParLCDKey = 3;
// The modes equal the HelpContext of the three processing keys, because ProcessingButtonChange
// copies that value straight into ProcessingEditMode. Renumbering one side without the other would
// make a key act as its neighbour.
constexpr int32_t NodeNoMode = -1, NodeRemoveMode = 0, NodeBypassMode = 1, NodeAddMode = 2;
// Values of the nodal controller. 0 means that the send has no processing, so a test for "greater
// than 0" covers both bypassed and active.
constexpr int32_t NodeBypassed = 1, NodeActive = 2;
constexpr uint8_t NodeKlangOff = 0, NodeKlang3D = 3;
constexpr const char* NodePoolFullWarning =
    "Maximum Nodal Processors in use\r\nTo make this nodal processor available,\r\nremove processing from another aux send node";

// Controllers hold floats, so states are compared after rounding: 0.9999 counts as 1, where a
// plain cast would give 0.
int32_t NodeRounded(float V) { return static_cast<int32_t>(std::lround(V)); }

// "Ch 1" or "Ch 1 Vocals": the default name, and the title when it differs.
std::string NodeName(const tChannel& Channel) {
    const std::string name = Channel.GetDefaultChannelName();
    const std::string title = Channel.DataRec.Title.str();
    return title == name ? name : name + " " + title;
}

// Swaps the low byte and keeps the rest: header 0x1201 with parameter 12 becomes 0x120C.
constexpr uint32_t NodeWithParameter(uint32_t Header, uint8_t Parameter) { return (Header & ~0xFFu) | Parameter; }

} // namespace

// The pointer alone is not enough, since the confirm form can go away by itself. The token tells
// whether the pointer still refers to a living form, without dereferencing it.
bool TAuxSendsForm::ConfirmOpen() const { return ConfirmForm && !ConfirmFormAlive.expired(); }

// Returns -1 when the cell has no bound controller. Callers test for "greater than 0" or "equal to
// 0", so an unbound cell matches neither and nothing is added, bypassed or removed.
int32_t TAuxSendsForm::NodalInsert(int32_t SendIndex) const {
    const tController* c = BoundController(CellControl(SendIndex, csNodal));
    return c ? NodeRounded(c->NextValue) : -1;
}

// For two-state controllers only: 0 becomes 1 and 1 becomes 0. The nodal controller has three
// states, and its 2 would become -1 here, which is why it goes through ToggleBypass.
void TAuxSendsForm::ToggleCell(int32_t SendIndex, tCellSlot Slot) {
    if (tController* c = BoundController(CellControl(SendIndex, Slot))) UpdateController(*c, 1.0f - NodeRounded(c->NextValue));
}

// Swaps 1 (bypassed) and 2 (active). A send without processing stays at 0, so bypassing can't
// create a processor.
void TAuxSendsForm::ToggleBypass(int32_t SendIndex) {
    tController* c = BoundController(CellControl(SendIndex, csNodal));
    if (!c || NodeRounded(c->NextValue) == 0) return;
    UpdateController(*c, NodeRounded(c->NextValue) == NodeBypassed ? NodeActive : NodeBypassed);
}

// Clears the mode together with its three keys, so that no key stays lit for a mode that has
// ended.
void TAuxSendsForm::EndProcessingMode() {
    ProcessingEditMode = NodeNoMode;
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton}) b->SetValue(0);
}

// ---- The header's modes ----

void TAuxSendsForm::AuxSendSoloButtonChange(TObject*) {
    // Switching solo off drops the solos through CancelNodalSolo. Switching it on ends the other
    // header modes first, then toggles the solo of the selected cell at once, without waiting for
    // a touch.
    if (AuxSendSoloButton->Value() == 0) {
        CancelNodalSolo();
        return;
    }
    KlangSelectButton->SetValue(0);
    KlangSelectButton->SetBorderColour1(NodeKlangSelectBorder);
    KlangSelectButton->SetBorderColour2(NodeKlangSelectBorder);
    NodeSafeButton->SetValue(0);
    EndProcessingMode();
    // The last selection can lie outside the present cells, so it is checked against both ends
    // before use.
    if (LastSelectedSendIndex >= 0 && LastSelectedSendIndex < SendCount) ToggleCell(LastSelectedSendIndex, csNodeSolo);
}

void TAuxSendsForm::KlangSelectButtonChange(TObject*) {
    if (KlangSelectButton->Value() == 0) {
        KlangSelectButton->SetBorderColour1(NodeKlangSelectBorder);
        KlangSelectButton->SetBorderColour2(NodeKlangSelectBorder);
        return;
    }
    // Leaving solo mode means clearing the key and cancelling the solos themselves; clearing only
    // the key would leave nodes soloed with no mode showing it.
    if (AuxSendSoloButton->Value() != 0) {
        AuxSendSoloButton->SetValue(0);
        CancelNodalSolo();
    }
    NodeSafeButton->SetValue(0);
    EndProcessingMode();
    KlangSelectButton->SetBorderColour1(KlangSelectButton->ActiveColour());
    KlangSelectButton->SetBorderColour2(KlangSelectButton->ActiveColour());
}

void TAuxSendsForm::NodeSafeButtonChange(TObject*) {
    // Switching the key off needs no further work: the node safe states already set stay as they
    // are, unlike solos, which end with their mode.
    if (NodeSafeButton->Value() == 0) return;
    if (AuxSendSoloButton->Value() != 0) {
        AuxSendSoloButton->SetValue(0);
        CancelNodalSolo();
    }
    KlangSelectButton->SetValue(0);
    KlangSelectButton->SetBorderColour1(NodeKlangSelectBorder);
    KlangSelectButton->SetBorderColour2(NodeKlangSelectBorder);
    EndProcessingMode();
}

// Shared by the three processing keys. Example: in bypass mode, pressing the add key (HelpContext
// 2) cancels the bypass, sets mode 2, leaves only the add key lit, ends solo, KLANG select and
// node safe, and asks about the selected cell if its nodal value is 0.
void TAuxSendsForm::ProcessingButtonChange(TObject* Sender) {
    const auto* pressed = dynamic_cast<const tPXButton32*>(Sender);
    if (!pressed) return;
    // Tests the mode being left, so it must run before ProcessingEditMode is overwritten.
    if (ProcessingEditMode == NodeBypassMode) CancelNodalBypass();
    ProcessingEditMode = pressed->Value() != 0 ? pressed->HelpContext : NodeNoMode;
    AddProcessingButton->SetValue(ProcessingEditMode == NodeAddMode ? 1 : 0);
    BypassProcessingButton->SetValue(ProcessingEditMode == NodeBypassMode ? 1 : 0);
    RemoveProcessingButton->SetValue(ProcessingEditMode == NodeRemoveMode ? 1 : 0);
    // Bypass mode is left out on purpose of this test: solo may stay on beside it, and
    // AuxSendGainTouch then lets bypass win because it checks that mode first.
    if ((ProcessingEditMode == NodeRemoveMode || ProcessingEditMode == NodeAddMode) && AuxSendSoloButton->Value() != 0) {
        CancelNodalSolo();
        AuxSendSoloButton->SetValue(0);
    }
    if (ProcessingEditMode != NodeNoMode) {
        KlangSelectButton->SetValue(0);
        KlangSelectButton->SetBorderColour1(NodeKlangSelectBorder);
        KlangSelectButton->SetBorderColour2(NodeKlangSelectBorder);
        NodeSafeButton->SetValue(0);
    }
    const int32_t k = LastSelectedSendIndex;
    // Without a valid selection the mode still stays on and applies to the next cell that is
    // touched.
    if (k < 0 || k >= SendCount) return;
    const int32_t nodal = NodalInsert(k);
    // Each mode acts only on a node it fits: remove and bypass need existing processing, add needs
    // none.
    if (ProcessingEditMode == NodeRemoveMode && nodal > 0) ConfirmChangeProcessing(k);
    else if (ProcessingEditMode == NodeBypassMode && nodal > 0) ToggleBypass(k);
    else if (ProcessingEditMode == NodeAddMode && nodal == 0) ConfirmAddProcessor(k);
}

// ---- Touch and release on a cell ----

void TAuxSendsForm::AuxSendGainTouch(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    // Touches are ignored while a question is open, so that neither the selection nor
    // ConfirmAuxIndex moves away from the node being asked about.
    if (!c || ConfirmOpen()) return;
    const int32_t k = c->HelpContext;
    HighlightNode(k, false);
    // The masters form counts auxes across the whole range, so the cell number is shifted by
    // ChannelOffset: cell 3 at offset 16 is index 19.
    if (AuxNodesToFaders->Value() == 1)
        if (auto* masters = dynamic_cast<TAuxToMastersForm*>(ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxToMastersForm))
            masters->UpdateAuxSendIndex(k + ChannelOffset);
    // Bypass acts on the touch and ends there; the solo, safe and KLANG branches below are not
    // reached.
    if (ProcessingEditMode == NodeBypassMode) {
        ToggleBypass(k);
        return;
    }
    // Adding and removing wait for the release, where AuxSendGainRelease opens the question.
    if (ProcessingEditMode != NodeNoMode) return;
    // At most one of these modes acts on a touch, in the order solo, node safe, KLANG select.
    if (AuxSendSoloButton->Value() != 0) {
        ToggleCell(k, csNodeSolo);
    } else if (NodeSafeButton->Value() != 0) {
        ToggleCell(k, csNodeSafe);
    } else if (KlangSelectButton->Value() != 0) {
        tController* mode = BoundController(CellControl(k, csKlang));
        if (!mode) return;
        // A send with KLANG loses it (and can no longer be copied from); one without gets the 3D
        // mode.
        if (NodeRounded(mode->NextValue) != NodeKlangOff) {
            UpdateController(*mode, NodeKlangOff);
            RefreshKlangCopyFromButtons();
        } else {
            UpdateController(*mode, NodeKlang3D);
        }
    }
}

// Second half of a press. In add or remove mode it opens the question when the node fits the mode;
// with no processing mode it opens or closes the KLANG form. Bypass mode does nothing here, as the
// touch already did the work.
void TAuxSendsForm::AuxSendGainRelease(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!c || ConfirmOpen()) return;
    const int32_t k = c->HelpContext;
    const int32_t nodal = NodalInsert(k);
    if (ProcessingEditMode == NodeNoMode) {
        if (AuxSendSoloButton->Value() != 0) return;
        // The touch may just have changed this mode, so a send newly given KLANG opens its form on
        // the release, and one that has just lost it closes the form.
        if (tController* mode = BoundController(CellControl(k, csKlang))) HandleKlangTouched(mode);
    } else if (ProcessingEditMode == NodeRemoveMode && nodal > 0) {
        ConfirmChangeProcessing(k);
    } else if (ProcessingEditMode == NodeAddMode && nodal == 0) {
        ConfirmAddProcessor(k);
    }
}

// Opens the KLANG form for a send that has KLANG while the console has it enabled. In the other
// cases, a null controller among them, it closes whichever KLANG form the screen shows.
void TAuxSendsForm::HandleKlangTouched(tController* KlangModeControl) {
    const tConsole* console = Console();
    tModule* send = KlangModeControl ? KlangModeControl->Parent : nullptr;
    // The value just set counts: the release follows the touch before the console has run.
    if (send && NodeRounded(KlangModeControl->NextValue) != 0 && console && console->IsKlangEnabled()) {
        DisplayKlangExpanded(*send, nWS);
        return;
    }
    if (TTouchForm* klang = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].KlangForm) klang->Close();
}

// ---- Adding and removing processing ----

void TAuxSendsForm::ConfirmAddProcessor(int32_t SendIndex) {
    // The cell keeps no pointer to its send; the module is reached as the parent of the gain's
    // controller. An unbound cell, or a parent of another type, ends the request silently.
    const tController* level = BoundController(CellControl(SendIndex, csGain));
    const auto* send = level ? dynamic_cast<const tAuxSendModule*>(level->Parent) : nullptr;
    if (!send) return;
    // A negative result means that no processor can be had, so the user gets the warning in place
    // of a question that could not be carried out.
    if (ObtainProcessing(*send) < 0) {
        ShowWarning(NodePoolFullWarning, nWS);
        return;
    }
    ConfirmChangeProcessing(SendIndex);
}

// Asks about one node and remembers its aux for the answer. Used for both adding and removing;
// nothing is changed until ChangeProcessingConfirmed runs.
void TAuxSendsForm::ConfirmChangeProcessing(int32_t SendIndex) {
    // Counts from 0, while FindChannel counts from 1: offset 16 and cell 3 give n = 19 and aux 20.
    const int32_t n = ChannelOffset + SendIndex;
    const tConsole* console = Console();
    const tChannel* aux = console ? console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(n + 1)) : nullptr;
    const tIndicator32* gain = CellControl(SendIndex, csGain);
    if (!aux || !Channel || !gain) return;
    // The remove key alone picks the wording, and the same key later picks the command in
    // ChangeProcessingConfirmed, so both must go on reading the same state.
    std::string message = RemoveProcessingButton->Value() != 0 ? "Do you want to remove processing from this node?\r\n"
                                                               : "Do you want to add processing to this node?\r\n";
    message = (message + NodeName(*Channel) + " to " + NodeName(*aux)).substr(0, 255);
    // Below the cell, in the form's co-ordinates.
    TRect at = gain->TouchRect;
    // Example: a touch area from (10, 20) to (60, 50) in a frame at (5, 100) gives dx = 5 and dy =
    // 100 + 30, so the question is placed at (15, 150) to (65, 180), one cell height lower.
    const int32_t dx = AuxSendsExpFrame->Left(), dy = AuxSendsExpFrame->Top() + at.Height();
    at = {at.Left + dx, at.Top + dy, at.Right + dx, at.Bottom + dy};
    // The nodal commands find the aux by its channel number less one, not by its place.
    ConfirmAuxIndex = static_cast<uint8_t>(aux->DataRec.ID) - 1;
    // The answer can come after this form has gone. The callback holds a weak token and checks it
    // before it uses the captured this pointer.
    std::weak_ptr<bool> alive = AliveToken();
    ConfirmForm = ShowConfirmForm(this, at, message, nullptr, [this, alive](tConfirmForm* Sender, bool Confirmed) {
        if (!alive.expired()) ChangeProcessingConfirmed(Sender, Confirmed);
    });
    // If no question could be shown, the keys are left enabled; disabling them here would lock
    // them, since only the answer enables them again.
    if (!ConfirmForm) return;
    ConfirmFormAlive = ConfirmForm->AliveToken();
    // Keeps the remove key from changing between question and answer, which would turn a confirmed
    // removal into an addition or the reverse.
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton}) b->SetEnabled(false);
}

// Undoes the locking for either answer before deciding anything, so that a "no", a missing channel
// or a channel outside the inputs still leaves usable keys and lets touches through again.
void TAuxSendsForm::ChangeProcessingConfirmed(tConfirmForm*, bool Confirmed) {
    for (tPXButton32* b : {AddProcessingButton, BypassProcessingButton, RemoveProcessingButton}) b->SetEnabled(true);
    ConfirmForm = nullptr;
    ConfirmFormAlive.reset();
    if (!Confirmed || !Channel || Channel->ChannelGroup() != ctInputs) return;
    if (RemoveProcessingButton->Value() != 0)
        RemoveNodalProcessor(nullptr, RemoveNodalProcessorCommand, ConfirmAuxIndex, Channel->DataRec.ID, true);
    else
        AddNodalProcessor(nullptr, AddNodalProcessorCommand, ConfirmAuxIndex, Channel->DataRec.ID, true);
}

// ---- Cancelling ----

void TAuxSendsForm::CancelNodalSolo() {
    // For inputs and group outputs the whole channel's solos are cancelled; for an aux, only the
    // selected cell's.
    if (!Channel) return;
    const uint8_t group = Channel->ChannelGroup();
    if (group == ctInputs || group == ctGroupOutputs) {
        CancelNodalSolos(*Channel, nullptr);
    } else if (group == ctAuxOutputs) {
        // An aux's own nodes: only the selected one.
        if (tController* solo = BoundController(CellControl(LastSelectedSendIndex, csNodeSolo))) UpdateController(*solo, 0);
    }
}

void TAuxSendsForm::CancelNodalBypass() {
    if (!Channel) return;
    const uint8_t group = Channel->ChannelGroup();
    if (group == ctInputs || group == ctGroupOutputs) {
        // The qualifier is needed: the member function of the same name hides the free one inside
        // this class.
        zx::CancelNodalBypass(*Channel);
    } else if (group == ctAuxOutputs) {
        tController* nodal = BoundController(CellControl(LastSelectedSendIndex, csNodal));
        // Only a bypassed node is made active. Writing 2 without the test would also hit a node at
        // 0, which has no processing.
        if (nodal && NodeRounded(nodal->NextValue) == NodeBypassed) UpdateController(*nodal, NodeActive);
    }
}

// ---- KLANG ----

void TAuxSendsForm::SwitchKlangAssignment(int32_t SendIndex, bool isAssigned) {
    // Changes a cell between its ordinary and its KLANG look: indicator, pan and the controllers
    // behind gain, readout and on button. Nothing is touched unless indicator, aux and console are
    // all there.
    tIndicator32* indicator = CellControl(SendIndex, csKlang);
    const tChannel* aux = CellAux(SendIndex);
    const tConsole* console = Console();
    if (!indicator || !aux || !console) return;
    const bool bypassed = console->IsKlangBypassed();
    const tIndicator32* solo = CellControl(SendIndex, csKlangSolo);
    indicator->SetVisible(isAssigned);
    indicator->SetEnabled(!bypassed);
    // 0 is no KLANG, 1 is KLANG and 2 is KLANG with its solo on.
    indicator->SetValue((solo && solo->Value() != 0 ? 1 : 0) + (isAssigned ? 1 : 0));
    // The pan shows only for an aux of at least two legs, and gives way while the send has KLANG.
    if (tIndicator32* pan = CellControl(SendIndex, csPan)) pan->SetVisible(!isAssigned && aux->DataRec.StereoMode >= 2);
    // While KLANG is bypassed the indicator stays visible but disabled, and the cell's controls go
    // back to the ordinary level and on parameters.
    const bool klang = isAssigned && !bypassed;
    // Gain and readout move together, from parameter 1 to 12 or back; otherwise the readout would
    // show a different level from the one being turned.
    for (tCellSlot slot : {csGain, csReadout})
        if (tIndicator32* c = CellControl(SendIndex, slot))
            ReconnectControl(*c, NodeWithParameter(c->MessageHeader, klang ? NodeParKlangLevel : NodeParLevel));
    if (tIndicator32* on = CellControl(SendIndex, csOn)) ReconnectControl(*on, NodeWithParameter(on->MessageHeader, klang ? NodeParKlangOn : NodeParOn));
}

void TAuxSendsForm::AuxSendsExpFrameKlangIndicatorButtonValueChange(TObject* Sender) {
    const auto* sender = dynamic_cast<const tIndicator32*>(Sender);
    if (!sender || !sender->TagController) return;
    const int32_t k = sender->HelpContext;
    tIndicator32* indicator = CellControl(k, csKlang);
    const tController* mode = BoundController(indicator);
    if (!mode) return;
    const tConsole* console = Console();
    const bool enabled = console && console->IsKlangEnabled();
    // Follows the value the console has put out, not the one merely requested. With KLANG disabled
    // each send counts as having none.
    const int32_t a = enabled ? NodeRounded(mode->OutputValue) : 0;
    // The indicator is shown exactly while the send has KLANG.
    if ((a != 0) == indicator->Visible()) {
        const tController* solo = BoundController(CellControl(k, csKlangSolo));
        indicator->SetValue(solo && NodeRounded(solo->NextValue) != 0 ? 2 : 1);
    } else {
        SwitchKlangAssignment(k, a != 0);
        TTouchForm* klang = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].KlangForm;
        const auto* shown = dynamic_cast<const TChannelForm*>(klang);
        // The screen's KLANG form may belong to another node, so it is closed only when both its
        // channel and its send match the cell that lost KLANG.
        if (a == 0 && klang && shown && shown->Channel == Channel && shown->AssignedSend == mode->ID.Band) klang->Close();
    }
    if (tIndicator32* prePost = CellControl(k, csPrePost))
        prePost->SetVisible(indicator->Value() < 1 || !enabled || (console && console->IsKlangBypassed()));
}

void TAuxSendsForm::AuxSendsExpFrameKlangIndicatorButtonChange(TObject* Sender) {
    auto* indicator = dynamic_cast<tIndicator32*>(Sender);
    if (!indicator) return;
    // A press changes nothing: the indicator shows the KLANG solo again.
    const tController* solo = BoundController(CellControl(indicator->HelpContext, csKlangSolo));
    // Takes back whatever value the press gave the indicator. A missing solo controller counts as
    // solo off.
    indicator->SetValue(!solo || NodeRounded(solo->NextValue) == 0 ? 1 : 2);
}

// ---- Sends on the surface's faders ----

void TAuxSendsForm::AuxSendsToFaderChange(TObject*) {
    // Puts the sends on this surface's faders or gives the strips back. The surface is first
    // switched to ffSolo in both directions, unless it is already there or has no fader function
    // entry.
    const int32_t S = nWS;
    if (S >= 0 && S < FaderFunctionSurfaces && FaderFunctionState().FaderFunction[static_cast<size_t>(S)] != ffSolo)
        ApplySurfaceFormFaderFunction(S, ffSolo);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(S) % ChannelFormScreens];
    if (AuxNodesToFaders->Value() == 1) {
        // One masters form per screen: a second change to "on" keeps the existing form.
        if (screen.AuxToMastersForm) return;
        if (S == 0)
            if (tController* fader = ModuleRefs().AuxSendsToMastersController; fader && fader->OutputValue != 0)
                fader->NonSurfaceInputToAll(0, 0.0f);
        // Belongs to this form's owner rather than to this form, so closing the sends form does
        // not by itself destroy it.
        auto* masters = CreateForm<TAuxToMastersForm>(Owner(), false, S);
        screen.AuxToMastersForm = masters;
        masters->MainChannelForm = MainChannelForm;
        masters->SetChannel(Channel);
        return;
    }
    if (auto* masters = dynamic_cast<TAuxToMastersForm*>(screen.AuxToMastersForm)) {
        // The screen forgets the form before it is emptied and closed, so that code reached from
        // those calls doesn't find a form on its way out.
        screen.AuxToMastersForm = nullptr;
        masters->SetChannel(nullptr);
        masters->Close();
    }
    for (int32_t strip = 1; strip <= CellsPerRow; ++strip) {
        TChannelForm* f = StripFormOn(S, strip);
        if (!f) continue;
        f->AssignChannelAuxSends(strip);
        // Blank strips count as having no frame: they skip the rebinding below but still get their
        // fader and LCD assigned.
        TFaderMuteFrame* frame = dynamic_cast<TBlankChannelForm*>(f) ? nullptr : f->MainFaderFrame;
        // Without sends on the faders the strip's fader and LCD key would stay unbound: they take
        // their own channel's controllers back.
        if (frame && frame->Fader) f->ReconnectControl(*frame->Fader, SectionHeader(NodeParFader, mtFader));
        if (frame && frame->LCDButton) f->ReconnectControl(*frame->LCDButton, SectionHeader(NodeParLCDKey, mtFader));
        f->AssignChannelFader(S, strip);
        f->AssignChannelLCD(S, strip);
        if (!frame || !frame->MuteButton1) continue;
        // Same pattern as for fader and LCD key: the control is bound to the channel's own
        // parameter first, then assigned to the strip.
        f->ReconnectControl(*frame->MuteButton1, SectionHeader(NodeParChannelMute, mtFader));
        f->AssignChannelMute(S, strip);
    }
    // The strips have new contents, so each bank's LCD on this surface is redrawn as well.
    for (int32_t bank = 1; bank <= BankLayoutPositions; ++bank) DisplayBankLCD(S, bank, true);
    ExternalCalls().MarkRemoteLayoutChanged("AuxSendsToFaders");
}

void TAuxSendsForm::AuxSendsToFaderUpdateChannel(TObject*) {
    // Keeps an open masters form on the same channel as this form; without one there is nothing to
    // follow.
    auto* masters = dynamic_cast<TAuxToMastersForm*>(ChannelFormGlobals().Screens[nWS % ChannelFormScreens].AuxToMastersForm);
    if (masters) masters->SetChannel(Channel);
}

} // namespace zx
