// The channel panels the channel list opens beside a row: forms of the channel windows' own
// libraries, which the list cannot name itself. Of these panels the program has the matrix
// outputs' setup panel; for any other it makes none.
#include "app/ChannelPanelOpener.h"

#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "io/forms/MatrixOutSetupForm.h"
#include "platform/Forms.h"
#include "surfaces/forms/ChannelPanelCalls.h"

namespace zx {

namespace {

class tChannelPanelOpener : public tChannelPanelCalls {
public:
    TTouchForm* CreateChannelPanel(TWinControl* Owner, tChannelPanel Kind, tChannel& Channel,
                                   const tChannelPanelEvents& /*Events*/) override {
        if (!Owner || Kind != tChannelPanel::Setup || Channel.MainChannelGroup() != ctMatrixOutputs) return nullptr;
        auto* panel = CreateForm<TMatrixOutSetupForm>(Owner);
        panel->SetParent(Owner);
        return panel;
    }
    void SetPanelChannel(TTouchForm& Panel, tChannel& Channel, bool CopyToFolded, int32_t /*RouteView*/) override {
        auto* form = dynamic_cast<TChannelForm*>(&Panel);
        if (!form) return;
        form->CopyToFolded = CopyToFolded;
        form->SetChannel(&Channel);
    }
};

} // namespace

void RegisterChannelPanelCalls() {
    static tChannelPanelOpener opener;
    tUpward<tChannelPanelCalls>::Register(&opener);
}

} // namespace zx
