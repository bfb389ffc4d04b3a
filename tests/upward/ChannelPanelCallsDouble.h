#pragma once
// A double of the channel list's setup and routing panels: plain touch forms of a fixed size,
// made inside the list, recording what they are asked to show (see tests/UpwardDoubles.h).
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/UpwardDoubles.h"
#include "ui/TouchForms.h"

namespace testsupport {

struct tChannelPanelCallsDouble : zx::tChannelPanelCalls {
    tUpwardOverride<zx::tChannelPanelCalls> Registered{this};
    int32_t PanelWidth = 300, PanelHeight = 200;
    // "Kind Channel" per panel made, "Channel folded view" per channel shown.
    std::vector<std::string> Calls;
    zx::tChannelPanelEvents Events;

    zx::TTouchForm* CreateChannelPanel(zx::TWinControl* Owner, zx::tChannelPanel Kind, zx::tChannel& Channel,
                                       const zx::tChannelPanelEvents& E) override {
        auto* panel = zx::CreateForm<zx::TTouchForm>(Owner);
        panel->SetParent(Owner);
        panel->SetBounds(0, 0, PanelWidth, PanelHeight);
        Events = E;
        Calls.push_back("Create " + std::to_string(static_cast<int>(Kind)) + " " + std::to_string(Channel.DataRec.ID));
        return panel;
    }
    // The setup panels asked to read their aliases list again, with the channel named.
    std::vector<std::pair<zx::TTouchForm*, zx::tChannel*>> AliasesRefreshed;
    void RefreshSetupAliases(zx::TTouchForm& Setup, zx::tChannel* Channel) override {
        AliasesRefreshed.emplace_back(&Setup, Channel);
    }
    void SetPanelChannel(zx::TTouchForm&, zx::tChannel& Channel, bool Folded, int32_t RouteView) override {
        Calls.push_back("Show " + std::to_string(Channel.DataRec.ID) + " " + (Folded ? "folded " : "") +
                        std::to_string(RouteView));
    }
};

} // namespace testsupport
