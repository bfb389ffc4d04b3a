// The channel panels the channel list opens beside a row: forms of the channel windows' own
// libraries, which the list cannot name itself: the setup panel of the channel's kind, the
// outputs panel and the no-solo panel. Kinds whose setup panel the program does not have get none.
// The routing buttons of the channel forms open the Audio I/O windows' routing pop-up through
// here too.
#include "app/ChannelPanelOpener.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/ChannelFeeds.h"
#include "channel_forms/forms/ChannelOutputs.h"
#include "channel_forms/forms/ChannelSetup.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/GroupToGroupCalls.h"
#include "channel_forms/forms/OutputFrame.h"
#include "expanded_forms/forms/AuxSetup.h"
#include "expanded_forms/forms/MatrixAliases.h"
#include "expanded_forms/forms/MatrixInSetup.h"
#include "expanded_forms/forms/NoSoloSetup.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "io/FeedNodeCommands.h"
#include "io/forms/GroupToGroupForm.h"
#include "io/forms/MatrixOutSetupForm.h"
#include "io/forms/RoutingForm.h"
#include "io/forms/TalkbackForm.h"
#include "platform/widgets/Forms.h"
#include "snapshots/forms/AliasesForm.h"
#include "surfaces/forms/ChannelPanelCalls.h"

namespace zx {

namespace {

// Makes the panels and ties their keys back to the list through the callbacks in
// tChannelPanelEvents. CreateChannelPanel builds and wires a panel but gives it no channel;
// SetPanelChannel does that, and can be called again as the list steps to another row.
class tChannelPanelOpener : public tChannelPanelCalls {
    // The list's outputs panel: on strip 0, stepping through the list's channels with its up and
    // down keys instead of the surface's left and right, without the effect presets key.
    // Inputs and groups get the feeds panel, the outputs panel with their feeds to busses.
    static TTouchForm* CreateOutputsPanel(TWinControl& Owner, const tChannel& Channel, const tChannelPanelEvents& Events) {
        // TChannelFeedsForm derives from TChannelOutputsForm, so one pointer and one set of wiring
        // serve both kinds. Groups outside ctInputs to 4 and other than ctGroupOutputs take the
        // plain form.
        const uint8_t type = Channel.ChannelGroup();
        TChannelOutputsForm* panel = (type >= ctInputs && type <= 4) || type == ctGroupOutputs
                                         ? CreateForm<TChannelFeedsForm>(&Owner)
                                         : CreateForm<TChannelOutputsForm>(&Owner);
        panel->SetParent(&Owner);
        panel->AssignChannelStrip(0, 0);
        // The frame is used without a test, so the form must already have its OutputFrame when
        // CreateForm returns.
        TOutputFrame& f = *panel->OutputFrame;
        for (tPXButton32* b : {f.FXPresetsButton, f.ChannelLeftButton33, f.ChannelRightButton33}) b->SetVisible(false);
        f.ChannelUpButton33->SetVisible(true);
        f.ChannelDownButton33->SetVisible(true);
        // Each handler keeps its own copy of the callback, because the Events reference ends with
        // this call while the keys live on with the panel. Up reports -1 and down 1; an empty
        // callback makes the key do nothing.
        f.ChannelUpButton33->OnChange = [Step = Events.OnStep](TObject*) {
            if (Step) Step(-1);
        };
        f.ChannelDownButton33->OnChange = [Step = Events.OnStep](TObject*) {
            if (Step) Step(1);
        };
        // A form may come without a close key. Where there is one, it only tells the list: nothing
        // here closes the panel itself.
        if (panel->CloseButton)
            panel->CloseButton->OnChange = [Close = Events.OnClose](TObject*) {
                if (Close) Close();
            };
        // RouteView is read from the panel when the selection changes, not when the handler is
        // made. The captured pointer stays good because the handler is held by that same panel.
        panel->fOnOutputFrameSelectionChange = [panel, View = Events.OnRouteView](TObject*) {
            if (View) View(panel->RouteView);
        };
        return panel;
    }

    // The list's no-solo column: the solo channel's no-solo source panel, closed by its close key.
    static TTouchForm* CreateNoSoloPanel(TWinControl& Owner, const tChannelPanelEvents& Events) {
        // Of Events only OnClose is used: this panel gets neither step keys nor a route view
        // handler.
        auto* panel = CreateForm<TNoSoloSetupForm>(&Owner);
        panel->SetParent(&Owner);
        panel->AssignChannelStrip(0, 0);
        if (panel->CloseButton)
            panel->CloseButton->OnChange = [Close = Events.OnClose](TObject*) {
                if (Close) Close();
            };
        return panel;
    }

public:
    // The result is null for a missing owner, for a kind other than the three tested here and for
    // a channel group without a setup panel, so the caller has to test it. The owner also becomes
    // the parent of the panel.
    TTouchForm* CreateChannelPanel(TWinControl* Owner, tChannelPanel Kind, tChannel& Channel,
                                   const tChannelPanelEvents& Events) override {
        if (!Owner) return nullptr;
        if (Kind == tChannelPanel::Outputs) return CreateOutputsPanel(*Owner, Channel, Events);
        if (Kind == tChannelPanel::NoSoloSetup) return CreateNoSoloPanel(*Owner, Events);
        if (Kind != tChannelPanel::Setup) return nullptr;
        TTouchForm* panel = CreateSetupForm(Owner, Channel.ChannelGroup());
        if (!panel) return nullptr;
        panel->SetParent(Owner);
        // The step and close keys belong to TChannelSetupForm. A setup form of another class is
        // still returned with its parent set, but with its keys left as they were made.
        if (auto* setup = dynamic_cast<TChannelSetupForm*>(panel)) {
            // The list steps through its own channels: the panel's channel keys are its up and down.
            setup->ChannelLeftButton->OnChange = [Step = Events.OnStep](TObject*) {
                if (Step) Step(-1);
            };
            setup->ChannelRightButton->OnChange = [Step = Events.OnStep](TObject*) {
                if (Step) Step(1);
            };
            if (setup->CloseButton)
                setup->CloseButton->OnChange = [Close = Events.OnClose](TObject*) {
                    if (Close) Close();
                };
        }
        return panel;
    }
    // Picks the form class from the channel group and does no more: parent and keys are left to
    // CreateChannelPanel. Groups 2, 3 and 4 share the input form with ctInputs. A group not listed
    // gets the general TChannelSetupForm, so one that should have no panel needs its own case
    // returning null.
    TTouchForm* CreateSetupForm(TComponent* Owner, uint8_t GroupKind) override {
        // Talk busses and multis have no setup panel.
        switch (GroupKind) {
            case ctInputs:
            case 2:
            case 3:
            case 4: return CreateForm<TInputSetupForm>(Owner);
            case ctAuxOutputs: return CreateForm<TAuxSetupForm>(Owner);
            case ctGroupOutputs: return CreateForm<TGroupSetupForm>(Owner);
            case ctBusses: return CreateForm<TBussLegSetupForm>(Owner);
            case ctMatrixOutputs: return CreateForm<TMatrixOutSetupForm>(Owner);
            case ctMatrixInputs: return CreateForm<TMatrixInSetupForm>(Owner);
            case ctTalkbackInput: return CreateForm<TTalkbackSetupForm>(Owner);
            case ctTalkbackOutputs:
            case ctMultis: return nullptr;
            default: return CreateForm<TChannelSetupForm>(Owner);
        }
    }
    // The aliases window is found through the setup form that holds it. For other setup forms the
    // pointer stays null, and casting null gives null, so nothing is refreshed. A null Channel
    // refreshes the window whatever it shows; otherwise it must be showing that very channel.
    void RefreshSetupAliases(TTouchForm& Setup, tChannel* Channel) override {
        TTouchForm* open = nullptr;
        if (auto* input = dynamic_cast<TInputSetupForm*>(&Setup)) open = input->AliasesForm;
        else if (auto* matrix = dynamic_cast<TMatrixInSetupForm*>(&Setup)) open = matrix->AliasesForm;
        auto* aliases = dynamic_cast<TAliasesForm*>(open);
        if (aliases && (!Channel || aliases->Channel == Channel)) aliases->GetValues();
    }
    // A negative RouteView leaves the panel's view as it is, and one above 2 becomes 2, so 5 is
    // stored as 2. The no-solo form is ruled out by its own cast and keeps its view.
    void SetPanelChannel(TTouchForm& Panel, tChannel& Channel, bool CopyToFolded, int32_t RouteView) override {
        auto* form = dynamic_cast<TChannelForm*>(&Panel);
        if (!form) return;
        if (auto* outputs = dynamic_cast<TChannelOutputsForm*>(form);
            outputs && RouteView >= 0 && !dynamic_cast<TNoSoloSetupForm*>(form))
            outputs->RouteView = static_cast<uint8_t>(std::min(RouteView, 2));
        // The view and this flag are set before SetChannel, so that they are already in place when
        // it runs.
        form->CopyToFolded = CopyToFolded;
        form->SetChannel(&Channel);
    }
};

// The routing pop-up of the channel forms' routing buttons.
class tChannelRoutingOpener : public tChannelRoutingCalls {
public:
    // The pop-up takes its owner as parent too, so the owner must be a TWinControl. Any other
    // owner, or null, gives null and no form is made.
    TTouchForm* CreateRoutingForm(TComponent* Owner) override {
        auto* host = dynamic_cast<TWinControl*>(Owner);
        if (!host) return nullptr;
        auto* form = CreateForm<TRoutingForm>(host);
        form->SetParent(host);
        return form;
    }
    // A null Caller keeps the calling button of the time before. FixedTop goes back to true on
    // each call, so a caller that wants it false must call SetRoutingFormFixedTop after this.
    void SetRoutingFormController(TTouchForm& Form, tController& Route, bool ForceMono, tPXButton32* Caller) override {
        auto* form = dynamic_cast<TRoutingForm*>(&Form);
        if (!form) return;
        if (Caller) form->CallingButton = Caller;
        form->FixedTop = true;
        form->SetRouteController(&Route, ForceMono);
    }
    void SetRoutingFormFixedTop(TTouchForm& Form, bool FixedTop) override {
        if (auto* form = dynamic_cast<TRoutingForm*>(&Form)) form->FixedTop = FixedTop;
    }
    void SetRoutingFormRoute(TTouchForm& Form, int32_t Route) override {
        if (auto* form = dynamic_cast<TRoutingForm*>(&Form)) form->SetRoute(Route);
    }
    // Follows the owner rule of CreateRoutingForm; only the form class differs.
    TTouchForm* CreateLinkRoutingForm(TComponent* Owner) override {
        auto* host = dynamic_cast<TWinControl*>(Owner);
        if (!host) return nullptr;
        auto* form = CreateForm<TLinkRoutingForm>(host);
        form->SetParent(host);
        return form;
    }
    // The screen is cut to eight bits: 0 to 255 pass unchanged, while -1 would arrive as 255.
    void SetRoutingFormSurface(TTouchForm& Form, int32_t Screen) override {
        if (auto* form = dynamic_cast<TRoutingForm*>(&Form)) form->Routing.nSurface = static_cast<uint8_t>(Screen);
    }
    // Takes the place of the earlier handler instead of adding to it.
    void SetRoutingFormOnRouteChange(TTouchForm& Form, std::function<void()> OnRouteChange) override {
        if (auto* form = dynamic_cast<TRoutingForm*>(&Form)) form->Routing.fOnRouteChange = std::move(OnRouteChange);
    }
    // Null can mean that the form is no routing pop-up or that its route controller is not set.
    tController* RoutingFormRouteController(TTouchForm& Form) override {
        auto* form = dynamic_cast<TRoutingForm*>(&Form);
        return form ? form->Routing.RouteController : nullptr;
    }
    // The zx:: is needed: the bare name would find this method and call it again without end.
    void RefreshRoutingForms() override { zx::RefreshRoutingForms(); }
};

// The feeds panel's up/down mix panel.
class tGroupToGroupOpener : public tGroupToGroupCalls {
public:
    TTouchForm* CreateGroupToGroupForm(TComponent* Owner) override { return CreateForm<TGroupToGroupForm>(Owner); }
    // Screen and strip are stored first, so that SetChannel runs with them in place. The caller's
    // button is not used.
    void SetGroupToGroupChannel(TTouchForm& Form, int32_t Screen, int32_t Strip, tChannel& Channel,
                                tIndicator32* /*Caller*/) override {
        auto* form = dynamic_cast<TGroupToGroupForm*>(&Form);
        if (!form) return;
        form->nWS = Screen;
        form->nStrip = Strip;
        form->SetChannel(&Channel);
    }
    // Acts only while the form's adjust levels key is on; a form without that key counts as off.
    void AssignGroupToGroupAdjustGain(TTouchForm& Form, int32_t Surface) override {
        auto* form = dynamic_cast<TGroupToGroupForm*>(&Form);
        if (form && form->AdjustLevelsButton && form->AdjustLevelsButton->Value() != 0) form->AssignAdjustGain(Surface, true);
    }
    // The zx:: picks the free function over this method, and its last argument is fixed at true
    // for commands that come this way.
    void GroupToGroupCommand(int32_t Index, int32_t Data, int32_t Value) override {
        zx::GroupToGroupCommand(Index, Data, Value, true);
    }
};

} // namespace

// The three objects are function statics: made on the first call and kept until the program ends,
// so the registered pointers stay good.
void RegisterChannelPanelCalls() {
    static tChannelPanelOpener opener;
    tUpward<tChannelPanelCalls>::Register(&opener);
    static tChannelRoutingOpener routing;
    tUpward<tChannelRoutingCalls>::Register(&routing);
    static tGroupToGroupOpener groupToGroup;
    tUpward<tGroupToGroupCalls>::Register(&groupToGroup);
}

} // namespace zx
