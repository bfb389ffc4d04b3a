// The panels the channel strips open on their screens, of the libraries above the strips. Of
// them the program has the presets list, the dynamics and multiband dynamics views, the aux
// sends form, the aux node form, the KLANG form, the aux nodes form's grid, the effect panels,
// the channel outputs panel, the solo channel's no-solo panel, the d&b channel panel, the Meyer
// object panel, the expanded EQ form, the Tamblor pre-amp views and the Tamblor dynamics view;
// for the others the opener's own bodies run (nothing opens and the log says so once).
#include "app/ExpandedFormOpener.h"
#include "effects/forms/GraphicEQ.h"
#include "effects/CargoRackRecall.h"
#include "effects/forms/CargoRack.h"

#include <algorithm>
#include <string>

#include "channel_forms/forms/ChannelFeeds.h"
#include "channel_forms/forms/ChannelOutputs.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/FXPresets.h"
#include "expanded_forms/Players.h"
#include "expanded_forms/forms/AuxNodeExpanded.h"
#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/AuxNodesFormCalls.h"
#include "expanded_forms/forms/AuxNodesPanelCalls.h"
#include "expanded_forms/forms/AuxPanelCalls.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/AuxSendsMaster.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "expanded_forms/forms/ChannelExternalDnB.h"
#include "external/forms/ChannelExternalLISA.h"
#include "external/forms/ChannelExternalAFM.h"
#include "external/forms/ChannelExternalAFMstereo.h"
#include "expanded_forms/forms/ChannelExternalMeyer.h"
#include "external/forms/ChannelExternal.h"
#include "external/forms/SoftChannel.h"
#include "expanded_forms/forms/DynamicsExpanded.h"
#include "expanded_forms/forms/DynamicsMultiband.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "expanded_forms/forms/MatrixInputChannel.h"
#include "expanded_forms/forms/MultiChannel.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "expanded_forms/forms/UnfoldChannel.h"
#include "expanded_forms/forms/NoSoloSetup.h"
#include "expanded_forms/forms/VantleDynamicsExpanded.h"
#include "expanded_forms/forms/VantlePreAmpExpanded.h"
#include "expanded_forms/forms/VantleTubesExpanded.h"
#include "foundation/Channel.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "modules/SendModules.h"
#include "modules/FaderModule.h"
#include "platform/widgets/Forms.h"
#include "snapshots/forms/PresetsForm.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/Indicators32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The designed screen's width, across which the presets list is centred.
constexpr int32_t PresetsScreenWidth = 1536;

// The aux sends form opened at Aux (1-based; -1 the first): the aux's row of twelve takes the
// form's first surface row, or its last when the form shows fewer rows, scrolled as far as the
// auxes allow.
void AuxSendsOpened(TAuxSendsForm& Form, TChannelForm& Strip, int32_t Aux) {
    // Aux rows count from 0 here. Integer division drops the fraction toward zero, so -1 gives -2
    // / 12 = 0, the first row, just as aux 1 does.
    Form.MainChannelForm = &Strip;
    int32_t row = (Aux - 1) / TAuxSendsForm::CellsPerRow;
    // Aux 30 lies on row 29 / 12 = 2. A form with four rows scrolls by 2, which brings that row to
    // the top. With three rows AssignedScreenRow becomes 1 and the scroll is 2 - 1 = 1, so the
    // aux's row lands on screen row 1, unless MaxTopRow stops the scroll sooner.
    if (Form.Rows < row + 2) {
        Form.AssignedScreenRow = Form.Rows - 2;
        row = std::min(row - (Form.Rows - 2), Form.MaxTopRow);
    }
    // With nothing to scroll, the modules are assigned directly.
    if (row != 0) Form.ScrollRow(row);
    else Form.AssignModules();
}

// A pre-amp view learns its strip and takes its wide-screen layout: widened without centring,
// its controls centred without widening, the top bar's bevels and the stereo meters after them.
void VantlePreAmpOpened(TVantleExpandedForm& Form, TChannelForm& Strip) {
    // Serves the pre-amp and the tubes view alike. The form is rescaled before its controls, and
    // the bevels and meters come last because they are fitted to the result. The cast lets a view
    // without tVantlePreAmpParts go without the meter step.
    Form.MainChannelForm = &Strip;
    RescaleForm(&Form, false, true, WideScreenFactor);
    RescaleChildControls(Form, true, false, WideScreenFactor);
    Form.RescaleBevels();
    if (auto* parts = dynamic_cast<tVantlePreAmpParts*>(&Form)) parts->AdjustStereoMeters();
}

// The dynamics view learns its strip and takes its wide-screen layout like a pre-amp view, with
// its middle bevel after the top bar's.
void VantleDynamicsOpened(TVantleDynamicsForm& Form, TChannelForm& Strip) {
    Form.MainChannelForm = &Strip;
    RescaleForm(&Form, false, true, WideScreenFactor);
    RescaleChildControls(Form, true, false, WideScreenFactor);
    // The qualified call runs the base class's version, for the top bar; the plain call after it
    // runs the form's own. Both are needed, and in this order.
    Form.TVantleExpandedForm::RescaleBevels();
    Form.RescaleBevels();
}

// The dynamic EQ pop-ups give their rows back to the aux sends form of their screen.
class tAuxPanels : public tAuxPanelCalls {
public:
    // The row and the range go through unchanged; a form of another class is ignored.
    void ReassignAuxSendsControllers(TTouchForm& AuxSendsForm, int32_t Row, int32_t First, int32_t Last) override {
        if (auto* f = dynamic_cast<TAuxSendsForm*>(&AuxSendsForm)) f->ReassignControllers(Row, First, Last);
    }
    // The node's dynamics take the surface's rows again, unless its rows hold the rotaries.
    void ReassignNodalDynamics(TTouchForm& AuxNodeForm) override {
        // A form of another class and a node without nodal dynamics both leave the pointer null,
        // which the next test catches.
        auto* node = dynamic_cast<TAuxNodeExpandedForm*>(&AuxNodeForm);
        TDynamicsForm* dynamics = node ? node->DynamicsNodalForm() : nullptr;
        if (!dynamics || dynamics->AssignedToRotaries) return;
        // Cleared first, so that it is already false when the controllers are assigned. The form's
        // own nWS is passed, which keeps the dynamics on the surface they had.
        dynamics->ReassignToChannels = false;
        dynamics->AssignModuleControllers(dynamics->nWS);
    }
    void AssignModules(TTouchForm& AuxNodeForm) override {
        if (auto* node = dynamic_cast<TAuxNodeExpandedForm*>(&AuxNodeForm)) node->AssignModules();
    }
};

// Sends on a surface's faders end when another holder takes them: the aux sends form's
// "sends to faders" of the screen and, on surface 0, a fader module's aux-to-masters switch.
class tFaderHolders : public tFaderHolderCalls {
public:
    // Except is the holder that is taking the faders and keeps what it has. Two separate releases
    // follow: the aux-to-masters switch, for surface 0 alone, and the aux sends form's key, for
    // the screen S.
    void ReleaseAuxSendsOnFaders(int32_t S, const TForm* Except) override {
        // The test for there being no aux-to-masters form is needed because Except may be null as
        // well: two nulls would compare equal and the switch would stay on. A switch already at 0
        // is not set again.
        if (S == 0)
            if (tController* fader = ModuleRefs().AuxSendsToMastersController;
                fader && fader->OutputValue != 0 && (!AuxToMastersForm() || Except != AuxToMastersForm()))
                fader->NonSurfaceInputToAll(0, 0.0f);
        // Guards the index into Screens.
        if (S < 0 || S >= ChannelFormScreens) return;
        const tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(S)];
        auto* sends = dynamic_cast<TAuxSendsForm*>(screen.AuxSendsForm);
        // The key is reset only if the screen has an aux-to-masters form other than Except, and an
        // aux sends form to carry the key.
        if (screen.AuxToMastersForm && Except != screen.AuxToMastersForm && sends) sends->AuxNodesToFaders->SetValue(0);
    }
    // Both releases run before their answers are joined. Put straight into one || expression, the
    // rack would keep its faders whenever the graphic EQ had just given up its own. The nWS test
    // keeps an EQ on another surface out of it.
    bool ReleaseBandsOnFaders(int32_t S, const TComponent* Except) override {
        const TGraphicEQForm* geq = GraphicEQForm();
        const bool eq = geq && geq->nWS == S && ReleaseGraphicEQFaders(Except);
        const bool rack = ReleaseCargoRackFaders(S, Except);
        return eq || rack;
    }
    // Only asks and releases nothing, so here it does no harm that the rack is not asked once the
    // EQ has answered yes.
    bool BandsOnFaders(int32_t S) override {
        const TGraphicEQForm* geq = GraphicEQForm();
        return (geq && geq->nWS == S && GraphicEQFadersAssigned()) || CargoRackBandsOnFaders(S);
    }
    bool RackBandsOnFaders() override { return CargoRackFadersAssigned(); }
};

// Screens run from 0 to 7. A number outside them gives null just like an empty entry, so callers
// need a single test, and a result that is not null also proves the number good as an index.
TFXPresetsForm* FXPresetsFormOf(int32_t Screen) {
    return Screen >= 0 && Screen < 8 ? FXPresetsForms()[static_cast<size_t>(Screen)] : nullptr;
}

// The aux nodes form's grid: the aux sends master form, made for the mode and range now chosen.
class tAuxNodesPanels : public tAuxNodesPanelCalls {
public:
    // The aux nodes form becomes the owner of the panel. The other calls of this class act on
    // whichever panel they are handed.
    TAuxSendsMasterForm* CreateAuxSendsPanel(TAuxNodesForm& Form) override {
        return CreateForm<TAuxSendsMasterForm>(&Form);
    }
    void RefreshSendHighlights(TAuxSendsMasterForm& Panel) override { Panel.RefreshSendHighlights(); }
    tModule* SelectedAuxModule(TAuxSendsMasterForm& Panel) override { return Panel.SelectedAuxModule(); }
    void DisplayNodalExpanded(TAuxSendsMasterForm& Panel, tModule& AuxSendModule) override {
        Panel.DisplayNodalExpanded(AuxSendModule);
    }
    void AuxNodeFormChanged(TAuxSendsMasterForm& Panel, TObject* Sender) override { Panel.AuxNodeFormChanged(Sender); }
};

// What the grid and the node forms ask of the aux nodes form: its state lives in its unit and
// outlives it; what acts on its keys and the encoder needs it open.
class tAuxNodesFormSide : public tAuxNodesFormCalls {
public:
    bool AuxNodesFormOpen() override { return AuxNodesForm() != nullptr; }
    // The range is checked before the cast, since a negative cell would turn into a huge index. A
    // cell out of range reads as not assigned, and SetNodeAssigned ignores it.
    bool NodeAssigned(int32_t Cell) override {
        return Cell >= 0 && Cell < AuxNodesCells && AuxNodesSession().AssignedNodes.test(static_cast<size_t>(Cell));
    }
    void SetNodeAssigned(int32_t Cell, bool Assigned) override {
        if (Cell >= 0 && Cell < AuxNodesCells) AuxNodesSession().AssignedNodes.set(static_cast<size_t>(Cell), Assigned);
    }
    bool AnyNodeAssigned() override { return AuxNodesSession().AssignedNodes.any(); }
    // An open form is asked to clear the assignments itself; with none open the session's bits are
    // reset directly, so the call works in both cases.
    void ClearNodeAssignments() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->ClearNodeAssignments();
        else AuxNodesSession().AssignedNodes.reset();
    }
    // Needs the open form. While it is closed the call does nothing and is not made up for later;
    // the same holds for the other calls here that go through AuxNodesForm() without a second
    // branch.
    void AssignTouchTurn() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->AssignTouchTurn();
    }
    // The rotary is tested for null first, so that a missing rotary cannot match a touch turner
    // that has no value control.
    bool TouchTurnOnPanel() override {
        const tRotary32* rotary = AuxNodesGlobals().AuxNodesTouchTurnRotary;
        return rotary && TouchTurner().ValueControl() == rotary;
    }
    void DisplayTouchTurn() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->DisplayTouchTurn();
    }
    void CheckAssignClear() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->CheckAssignClear();
    }
    bool FollowSelection() override { return AuxNodesSession().AuxNodesFollowSelection; }
    // This and the next call write to the session, so the channel is kept even while the form is
    // closed.
    void SetLastSourceChannel(tChannel* Channel) override { AuxNodesSession().LastSourceChannel = Channel; }
    void SetLastAuxBussChannel(tChannel* Channel) override { AuxNodesSession().LastAuxBussChannel = Channel; }
    void EnableBringToSurface(bool Enabled) override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->BringToSurfaceButton->SetEnabled(Enabled);
    }
    // Null stands for the sender, because the call does not come from one of the form's own
    // controls.
    void NodalProcessingFormsChanged() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->NodalProcessingFormsChanged(nullptr);
    }
};

// Makes the panels and links them to the strip that shows them: CreateExpandedForm builds the
// form, PanelOpened ties it to the strip, and the later calls receive it as a plain TTouchForm.
// Each of those casts it to the class it needs, so a panel of another class is passed over,
// answered with null, false or 0, or handed to the base class.
class tExpandedFormOpener : public tExpandedFormCalls {
public:
    TTouchForm* MultiSetupForm() override { return ActiveMultiSetupForm(); }
    bool MultiSetupCanSelectChannel(TTouchForm& Panel, tChannel& Channel) override {
        auto* p = dynamic_cast<TMultiSetupForm*>(&Panel);
        return p && p->CanSelectChannel(Channel);
    }
    void MultiSetupSelectChannelForm(TTouchForm& Panel, TChannelForm& Strip) override {
        if (auto* p = dynamic_cast<TMultiSetupForm*>(&Panel)) p->SelectChannelForm(Strip);
    }
    TTouchForm* OpenMultiSetupForm(TChannelForm& Strip) override { return OpenMultiSetup(Strip); }
    TChannelForm* CreateMultiStripForm(TComponent* Owner) override { return CreateForm<TMultiChannelForm>(Owner); }
    TChannelForm* CreateSoftStripForm(TComponent* Owner) override { return CreateForm<TSoftChannelForm>(Owner); }
    TChannelForm* CreateUnfoldStripForm(TComponent* Owner) override { return CreateForm<TUnfoldChannelForm>(Owner); }
    TChannelForm* CreateMatrixInputStripForm(TComponent* Owner) override {
        return CreateForm<TMatrixInputChannelForm>(Owner);
    }
    void SwitchMatrixInputStripPage(TChannelForm& Strip, bool Delays) override {
        if (auto* s = dynamic_cast<TMatrixInputChannelForm*>(&Strip)) s->SwitchPage(Delays);
    }
    // A negative Send sets the highlights and stops there; from 0 up, the open and delayed states
    // of that one send are checked.
    void RefreshMatrixInputStripSends(TChannelForm& Strip, int32_t Send) override {
        auto* s = dynamic_cast<TMatrixInputChannelForm*>(&Strip);
        if (!s) return;
        if (Send < 0) {
            s->SetSendHighlights();
            return;
        }
        s->CheckOpen(Send);
        s->CheckDelayed(Send);
    }
    bool AuxNodesOpenedByHand() override {
        const TAuxNodesForm* f = AuxNodesForm();
        return f && f->OpenedManually;
    }
    // Null if the aux nodes form is closed or has no sends panel, and also if the panel has no
    // channel.
    tChannel* AuxNodesSendsChannel() override {
        const TAuxNodesForm* f = AuxNodesForm();
        return f && f->AuxSendsForm ? f->AuxSendsForm->Channel : nullptr;
    }
    // One form class for each kind; linking to the strip waits for PanelOpened. Each kind listed
    // here has its branch there too, so a new kind needs both: without them the base class's
    // bodies run for it.
    TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent* Owner) override {
        if (Kind == tExpandedPanel::DynamicsMultiband) return CreateForm<TDynamicsMultibandForm>(Owner);
        if (Kind == tExpandedPanel::Dynamics) return CreateForm<TDynamicsForm>(Owner);
        if (Kind == tExpandedPanel::AuxSends) return CreateForm<TAuxSendsForm>(Owner);
        if (Kind == tExpandedPanel::ChannelOutputs) return CreateForm<TChannelOutputsForm>(Owner);
        if (Kind == tExpandedPanel::ChannelFeeds) return CreateForm<TChannelFeedsForm>(Owner);
        if (Kind == tExpandedPanel::NoSoloSetup) return CreateForm<TNoSoloSetupForm>(Owner);
        if (Kind == tExpandedPanel::AuxNodeExpanded) return CreateForm<TAuxNodeExpandedForm>(Owner);
        if (Kind == tExpandedPanel::External) return CreateForm<TChannelExternalForm>(Owner);
        if (Kind == tExpandedPanel::ExternalDnB) return CreateForm<TChannelExternalDnBForm>(Owner);
        if (Kind == tExpandedPanel::ExternalLISA) return CreateForm<TChannelExternalLISAForm>(Owner);
        if (Kind == tExpandedPanel::ExternalLISAstereo) return CreateForm<TChannelExternalLISAstereoForm>(Owner);
        if (Kind == tExpandedPanel::ExternalMeyer) return CreateForm<TChannelExternalMeyerForm>(Owner);
        if (Kind == tExpandedPanel::ExternalAFM) return CreateForm<TChannelExternalAFMForm>(Owner);
        if (Kind == tExpandedPanel::ExternalAFMstereo) return CreateForm<TChannelExternalAFMstereoForm>(Owner);
        if (Kind == tExpandedPanel::VantlePreAmp) return CreateForm<TVantlePreAmpForm>(Owner);
        if (Kind == tExpandedPanel::VantleTubes) return CreateForm<TVantleTubesForm>(Owner);
        if (Kind == tExpandedPanel::VantleDynamics) return CreateForm<TVantleDynamicsForm>(Owner);
        if (Kind == tExpandedPanel::EQExpanded) return CreateForm<TEQExpandedForm>(Owner);
        if (Kind == tExpandedPanel::KlangExpanded) return CreateForm<TKlangExpandedForm>(Owner);
        return tExpandedFormCalls::CreateExpandedForm(Kind, Owner);
    }
    // Value has a meaning of its own for each kind: the aux to open at for the aux sends, the
    // route view for outputs and feeds, the row for the multiband dynamics. The other branches
    // ignore it. Every branch returns, so that only kinds without one reach the base class.
    void PanelOpened(TTouchForm& Panel, tExpandedPanel Kind, TChannelForm& Strip, int32_t Value) override {
        if (Kind == tExpandedPanel::AuxSends) {
            if (auto* f = dynamic_cast<TAuxSendsForm*>(&Panel)) AuxSendsOpened(*f, Strip, Value);
            return;
        }
        // The aux node form learns its node and screen when it is shown; the d&b and Meyer panels
        // their channel when the strip hands it over.
        if (Kind == tExpandedPanel::ExternalAFM) return;
        // The external kinds have nothing to set up here but must still return, or they would fall
        // through to the base class at the end.
        if (Kind == tExpandedPanel::ExternalAFMstereo) return;
        if (Kind == tExpandedPanel::AuxNodeExpanded || Kind == tExpandedPanel::ExternalDnB ||
            Kind == tExpandedPanel::ExternalMeyer || Kind == tExpandedPanel::External)
            return;
        if (Kind == tExpandedPanel::ExternalLISA || Kind == tExpandedPanel::ExternalLISAstereo) return;
        // The no-solo panel keeps its own view.
        if (Kind == tExpandedPanel::NoSoloSetup) {
            // The owner link is a member of TChannelOutputsForm, hence the cast to that class.
            // Value is not put into RouteView, unlike in the outputs branch below.
            if (auto* f = dynamic_cast<TChannelOutputsForm*>(&Panel)) f->OwnerChannelForm = &Strip;
            return;
        }
        if (Kind == tExpandedPanel::VantlePreAmp || Kind == tExpandedPanel::VantleTubes) {
            if (auto* f = dynamic_cast<TVantleExpandedForm*>(&Panel)) VantlePreAmpOpened(*f, Strip);
            return;
        }
        if (Kind == tExpandedPanel::VantleDynamics) {
            if (auto* f = dynamic_cast<TVantleDynamicsForm*>(&Panel)) VantleDynamicsOpened(*f, Strip);
            return;
        }
        // The screen's EQ form works for the strip that shows it, on the strip's screen.
        if (Kind == tExpandedPanel::EQExpanded) {
            if (auto* f = dynamic_cast<TEQExpandedForm*>(&Panel)) {
                f->MainChannelForm = &Strip;
                f->CopyToFolded = Strip.CopyToFolded;
                // On screen 0 touch turn is on whatever the strip says; elsewhere the strip's own
                // setting counts.
                f->UsesTouchTurn = Strip.UsesTouchTurn || Strip.nWS == 0;
                // Comes last, so that the strip link and both flags are in place when the form is
                // assigned.
                f->AssignChannelStrip(Strip.nWS, Strip.nStrip);
            }
            return;
        }
        // The KLANG form stands on the strip's screen, at its bottom.
        if (Kind == tExpandedPanel::KlangExpanded) {
            if (auto* f = dynamic_cast<TKlangExpandedForm*>(&Panel)) {
                // The parent is set before the position, so that SetTopPosition runs with the form
                // already on the strip's screen.
                f->SetParent(Strip.Parent());
                f->SetTopPosition();
            }
            return;
        }
        if (Kind == tExpandedPanel::ChannelOutputs || Kind == tExpandedPanel::ChannelFeeds) {
            if (auto* f = dynamic_cast<TChannelOutputsForm*>(&Panel)) {
                // Limited at both ends, so -1 becomes 0 and 5 becomes 2. SetPanelChannel of the
                // channel list's opener differs: there a negative view leaves the panel's own.
                f->RouteView = static_cast<uint8_t>(std::clamp(Value, 0, 2));
                f->OwnerChannelForm = &Strip;
            }
            return;
        }
        // The dynamics view works for the strip that opened it.
        if (Kind == tExpandedPanel::Dynamics) {
            if (auto* f = dynamic_cast<TDynamicsForm*>(&Panel)) f->MainChannelForm = &Strip;
            return;
        }
        // The remaining kinds arrive here. All but the multiband dynamics have no branch above and
        // go to the base class.
        if (Kind != tExpandedPanel::DynamicsMultiband) {
            tExpandedFormCalls::PanelOpened(Panel, Kind, Strip, Value);
            return;
        }
        // The band the strip asked for chooses the view's pair of surface rows.
        if (auto* f = dynamic_cast<TDynamicsMultibandForm*>(&Panel)) {
            f->MainChannelForm = &Strip;
            f->RowAssigned = Value;
        }
    }
    // Applies to outputs forms and the classes derived from them; null takes the link to the
    // button away.
    void SetPanelCallingButton(TTouchForm& Panel, tIndicator32* Button) override {
        if (auto* f = dynamic_cast<TChannelOutputsForm*>(&Panel)) f->CallingButton = Button;
    }
    // The KLANG form needs the send alone, the node form the screen as well, and other panels go
    // to the base class. A module that is not a tAuxSendModule turns into null in the cast, and
    // the form is handed that null.
    void ShowAuxSend(TTouchForm& Panel, tModule& AuxSend, int32_t Screen) override {
        if (auto* klang = dynamic_cast<TKlangExpandedForm*>(&Panel)) {
            klang->SetAuxSend(dynamic_cast<tAuxSendModule*>(&AuxSend));
            return;
        }
        auto* node = dynamic_cast<TAuxNodeExpandedForm*>(&Panel);
        if (!node) {
            tExpandedFormCalls::ShowAuxSend(Panel, AuxSend, Screen);
            return;
        }
        node->SetAuxNode(dynamic_cast<tAuxSendModule*>(&AuxSend), Screen);
    }
    // A null Strip unlinks the panel. The TVantleExpandedForm branch covers the pre-amp, tubes and
    // dynamics views, which share that base class.
    void SetPanelMainChannelForm(TTouchForm& Panel, TChannelForm* Strip) override {
        if (auto* f = dynamic_cast<TEQExpandedForm*>(&Panel)) f->MainChannelForm = Strip;
        else if (auto* f = dynamic_cast<TDynamicsForm*>(&Panel)) f->MainChannelForm = Strip;
        else if (auto* f = dynamic_cast<TVantleExpandedForm*>(&Panel)) f->MainChannelForm = Strip;
        else if (auto* f = dynamic_cast<TAuxSendsForm*>(&Panel)) f->MainChannelForm = Strip;
    }
    // Returns which bands have a dynamic EQ form, bit b standing for band b: forms on bands 0 and
    // 2 give 1 + 4 = 5. ReopenDynamicEQForms takes such a mask. The forms are not closed here;
    // only the two assign flags are cleared.
    uint8_t ReleaseEQFormAssignments(TTouchForm& Panel) override {
        auto* f = dynamic_cast<TEQExpandedForm*>(&Panel);
        if (!f) return 0;
        uint8_t bands = 0;
        for (size_t b = 0; b < f->DynamicEQForms.size(); ++b)
            if (f->DynamicEQForms[b]) bands |= static_cast<uint8_t>(1u << b);
        f->AssignFilters = false;
        f->AssignEQ = false;
        return bands;
    }
    void ReopenDynamicEQForms(TTouchForm& Panel, uint8_t Bands) override {
        auto* f = dynamic_cast<TEQExpandedForm*>(&Panel);
        // While the pre-insert bands are assigned, no dynamic EQ form is opened, whatever the mask
        // holds.
        if (!f || f->PreInsertBandsAssigned) return;
        // The shift binds tighter than the &, so the test reads Bands & (1u << b). A mask of 5
        // opens bands 0 and 2; bits above 3 are not looked at.
        for (int32_t b = 0; b < 4; ++b)
            if (Bands & 1u << b) f->CreateDynamicEQForm(b, true);
    }
    // Only the aux node and KLANG forms show a send; other panels give null.
    tModule* PanelAuxSend(TTouchForm& Panel) override {
        if (auto* f = dynamic_cast<TAuxNodeExpandedForm*>(&Panel)) return f->AuxSendModule;
        if (auto* f = dynamic_cast<TKlangExpandedForm*>(&Panel)) return f->AuxSendModule;
        return nullptr;
    }
    // PresetsFormOpen checks both the range and the entry, so the index and the pointer behind it
    // can be used without more tests.
    tChannel* PresetsFormChannel(int32_t Screen) override {
        return PresetsFormOpen(Screen) ? PresetsForms()[static_cast<size_t>(Screen)]->Channel() : nullptr;
    }
    void SetPresetsFormChannel(int32_t Screen, tChannel& Channel, bool CopyToFolded) override {
        if (PresetsFormOpen(Screen)) PresetsForms()[static_cast<size_t>(Screen)]->SetChannel(Channel, CopyToFolded);
    }
    // Does nothing on a screen without an effect presets form. A module ID of 0 closes the form;
    // any other has it shown again for the given strip.
    void ReshowFXPresetsForm(int32_t Screen, TChannelForm& Strip) override {
        const TFXPresetsForm* f = FXPresetsFormOf(Screen);
        if (!f) return;
        if (f->ModuleID.ID32() != 0) ShowFXPresetsForm(Screen, nullptr, &Strip);
        else CloseFXPresetsForm(Screen);
    }
    // The current item is asked whether it is a player. If there is none, or it is of another
    // class, the name is the empty string.
    std::string CurrentPlayerName(const tChannel& Channel) override {
        const auto* player = dynamic_cast<const tPlayerRec*>(Channel.DataRec.CurrentPlayer.Item);
        return player ? player->Name.str() : std::string{};
    }
    void UpdateMeyerControls(TTouchForm& Panel, int32_t Index) override {
        if (auto* f = dynamic_cast<TChannelExternalMeyerForm*>(&Panel)) f->UpdateMeyerControls(Index);
    }
    void ScrollAuxSendsRow(TTouchForm& Panel, int32_t Direction) override {
        if (auto* f = dynamic_cast<TAuxSendsForm*>(&Panel)) f->ScrollRow(Direction);
    }
    TChannelForm* AuxSendsMainChannelForm(TTouchForm& Panel) override {
        auto* f = dynamic_cast<TAuxSendsForm*>(&Panel);
        return f ? f->MainChannelForm : nullptr;
    }
    // The ID crosses the interface as a plain 32-bit number and is turned back into a tControlID
    // here. The zx:: picks the free function, as the bare name would find this method.
    TTouchForm* CreateFXChannelForm(TWinControl* Container, tChannel& FXChannel, uint32_t ModuleID) override {
        tControlID id;
        id.SetID32(ModuleID);
        return zx::CreateFXChannelForm(Container, FXChannel, id);
    }
    tChannel* FXFormChannel(TTouchForm& Panel) override {
        auto* f = dynamic_cast<TFXChannelForm*>(&Panel);
        return f ? f->Channel : nullptr;
    }
    TChannelForm* FXPresetsFormOwner(int32_t Screen) override {
        const TFXPresetsForm* f = FXPresetsFormOf(Screen);
        return f ? f->OwnerChannelForm : nullptr;
    }
    void CloseFXPresetsForm(int32_t Screen) override {
        if (!FXPresetsFormOf(Screen)) return;
        // The reference reaches the list's own entry, which is emptied before Close, so that
        // whatever runs during the closing finds no form on this screen and cannot close it a
        // second time. The copy in f keeps the form reachable for that last call.
        TFXPresetsForm*& entry = FXPresetsForms()[static_cast<size_t>(Screen)];
        TFXPresetsForm* f = entry;
        entry = nullptr;
        f->Close();
    }
    tChannel* FXPresetsFormChannel(int32_t Screen) override {
        const TFXPresetsForm* f = FXPresetsFormOf(Screen);
        return f ? f->FXChannel : nullptr;
    }
    void ToggleFXPresetsForm(TChannelForm* OwnerForm, uint32_t ModuleID, tIndicator32* CallingButton) override {
        tControlID id;
        id.SetID32(ModuleID);
        zx::ToggleFXPresetsForm(OwnerForm, id, CallingButton);
    }
    void SetFXPresetsFormChannel(int32_t Screen, tChannel& Channel) override {
        if (TFXPresetsForm* f = FXPresetsFormOf(Screen)) f->SetChannel(&Channel);
    }
    // False for a screen outside 0 to 7 as well as for an empty entry. The other presets methods
    // call it before they index the list.
    bool PresetsFormOpen(int32_t Screen) override {
        return Screen >= 0 && Screen < 8 && PresetsForms()[static_cast<size_t>(Screen)] != nullptr;
    }
    void ClosePresetsForm(int32_t Screen) override {
        if (!PresetsFormOpen(Screen)) return;
        // Emptied before closing, in the same order and for the same reason as in
        // CloseFXPresetsForm.
        TPresetsForm*& f = PresetsForms()[static_cast<size_t>(Screen)];
        TPresetsForm* form = f;
        f = nullptr;
        form->Close();
    }
    void PresetsFormFollowChannel(int32_t Screen, uint8_t ChannelType, tChannel& Channel) override {
        if (!PresetsFormOpen(Screen)) return;
        TPresetsForm* f = PresetsForms()[static_cast<size_t>(Screen)];
        const tChannel* shown = f->Channel();
        // The shift drops the low eight bits of the ID and leaves the channel type: 0x0503 gives
        // 5, so that form follows channels of type 5 only. A form that shows no channel is left
        // alone.
        if (shown && (shown->DataRec.ID >> 8) == ChannelType) f->SetChannel(Channel, false);
    }
    // Opens the list and then places it. If no form comes back, nothing is moved and the calling
    // button keeps its value.
    void OpenPresetsForm(TComponent* Owner, int32_t Screen, tChannel& Channel, uint8_t ModuleType, bool CopyToFolded,
                         int32_t Bottom, tIndicator32* CallingButton) override {
        TPresetsForm* f = zx::OpenPresetsForm(Owner, static_cast<int16_t>(Screen), Channel, ModuleType, CopyToFolded);
        if (!f) return;
        // Above the calling control's bottom edge, centred on the screen, kept on it.
        const int32_t top = std::max(0, Bottom - f->Height() - 1);
        // A list 1000 wide starts at (1536 - 1000) / 2 = 268. One wider than the screen starts at
        // 0 instead of to the left of it.
        const int32_t left = std::max(0, (PresetsScreenWidth - f->Width()) / 2);
        // With Bottom at 700 and a height of 400 the top is 299, so the list ends at 699, just
        // above the control's edge. With Bottom at 300 the top would be -101 and is raised to 0,
        // and the list then reaches below that edge.
        f->SetBounds(left, top, f->Width(), f->Height());
        if (CallingButton) CallingButton->SetValue(0);
    }
};

} // namespace

// Like the other registration functions here, this one registers function statics, which last
// until the program ends, so the pointers stay good. A second call registers the same objects
// again.
void RegisterExpandedFormCalls() {
    static tExpandedFormOpener opener;
    tUpward<tExpandedFormCalls>::Register(&opener);
    static tAuxPanels panels;
    tUpward<tAuxPanelCalls>::Register(&panels);
    static tAuxNodesPanels nodesPanels;
    tUpward<tAuxNodesPanelCalls>::Register(&nodesPanels);
    static tAuxNodesFormSide nodesForm;
    tUpward<tAuxNodesFormCalls>::Register(&nodesForm);
    static tFaderHolders holders;
    tUpward<tFaderHolderCalls>::Register(&holders);
    // A fader module's aux-to-masters switch shows its channel's sends on surface 0's faders.
    static tSubscription auxToMasters;
    // The subscription is kept in a static so that it outlasts this call. Being assigned apart
    // from its declaration, it is replaced by a new one if the function runs again.
    auxToMasters = SubscribeSession(AuxSendsToMastersChanged, [](tController* Controller) { ShowAuxToMasters(Controller); });
}

} // namespace zx
