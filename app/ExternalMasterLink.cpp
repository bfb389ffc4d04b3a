// The strips' reports to the external master, and the windows that follow KLANG's switches:
// the aux node and KLANG panels, the strips' KLANG rows, the surfaces' fader binding, the
// aux-to-masters view and the global scope.
#include "app/ExternalMasterLink.h"

#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/AuxSetup.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "external/ExternalKlang.h"
#include "external/ExternalMaster.h"
#include "external/RemoteDLLHub.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "snapshots/forms/GlobalScopeForm.h"

namespace zx {

namespace {

class tStripMasterCalls : public tChannelFormCalls {
public:
    void ExternalFaderTouched(uint16_t ChannelID) override {
        if (tExternalMasterControl* m = ExternalMaster()) m->FaderTouched(ChannelID);
    }
    void ExternalMuteTouched(uint16_t ChannelID) override {
        if (tExternalMasterControl* m = ExternalMaster()) m->MuteTouched(ChannelID);
    }
    void SendRemoteConsoleOvers() override { zx::SendRemoteConsoleOvers(); }
    // The band of a changed EQ or dynamics controller goes to the remote library (2800 / 4).
    void NotifyRemoteEQChange(tController& Controller, int32_t Screen) override {
        if (Controller.Changes & chValue) RemoteSendBandChange(Controller, Screen);
    }
};

class tKlangForms : public tKlangFormCalls {
public:
    void KlangSwitched() override {
        AuxNodesPanelCommand(0, 0, false);
        for (tChannelFormScreen& screen : ChannelFormGlobals().Screens) {
            if (TTouchForm* f = screen.KlangForm) f->Close();
            if (TTouchForm* f = screen.AuxSendsForm) f->Close();
            if (auto* f = dynamic_cast<TAuxSetupForm*>(screen.SetupForm)) f->Close();
        }
        if (tConsole* console = Console()) {
            // The strips are gathered first: a strip's switch may change the channels' form lists.
            std::vector<TInputChannelForm*> strips;
            for (tGroup* g : *console)
                for (tChannel* ch : *g)
                    if (ch->ChannelForms)
                        for (int32_t i = 0; i < ch->ChannelForms->Count(); ++i)
                            if (auto* f = dynamic_cast<TInputChannelForm*>(ch->ChannelForms->Items(i))) strips.push_back(f);
            for (TInputChannelForm* f : strips) f->SwitchKlangBypassed();
        }
        RefreshFaderAssignment();
        if (TAuxToMastersForm* f = AuxToMastersForm()) f->KlangSwitched();
        if (TGlobalScopeForm* f = GlobalScopeForm()) f->GetValues();
    }
};

} // namespace

void RegisterExternalMasterLink() {
    static tStripMasterCalls strips;
    tUpward<tChannelFormCalls>::Register(&strips);
    static tKlangForms klang;
    tUpward<tKlangFormCalls>::Register(&klang);
}

} // namespace zx
