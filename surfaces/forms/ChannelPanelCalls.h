#pragma once
// The channel list's call for a channel's input setup and routing panels, which belong to the
// channel processing windows: the program makes them inside the list, beside the row that asked.
#include <cstdint>
#include <functional>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class TTouchForm;
class TWinControl;
class TComponent;

// The panels: the input setup of the channel's kind, the feeds (inputs and group outputs), the
// outputs, and the solo's main input.
enum class tChannelPanel : uint8_t { Setup, Feeds, Outputs, NoSoloSetup };

struct tChannelPanelEvents {
    std::function<void(int32_t)> OnStep;       // the panel's up (-1) and down (+1) keys
    std::function<void()> OnClose;             // its close key
    std::function<void(int32_t)> OnRouteView;  // the route view its outputs frame chose
};

class tChannelPanelCalls {
public:
    virtual ~tChannelPanelCalls() = default;

    // A panel of the kind made a child of Owner (not null) at its own size, on strip 0, its left and right
    // channel keys hidden and its up, down and close keys reporting through Events; null when
    // the program has no such panel.
    virtual TTouchForm* CreateChannelPanel(TWinControl* /*Owner*/, tChannelPanel /*Kind*/, tChannel& /*Channel*/,
                                           const tChannelPanelEvents& /*Events*/) {
        NoteUnregisteredCall("ChannelPanels.CreateChannelPanel");
        return nullptr;
    }
    // A channel setup panel of the group kind's class, owned by Owner (the channel strips' setup
    // panels); null when the program has no panel of that class.
    virtual TTouchForm* CreateSetupForm(TComponent* /*Owner*/, uint8_t /*GroupKind*/) {
        NoteUnregisteredCall("ChannelPanels.CreateSetupForm");
        return nullptr;
    }
    // An open aliases list of the setup panel reads its values again when it lists Channel (any
    // channel for null).
    virtual void RefreshSetupAliases(TTouchForm& /*Setup*/, tChannel* /*Channel*/) {
        NoteUnregisteredCall("ChannelPanels.RefreshSetupAliases");
    }
    // The panel shows the channel (with CopyToFolded for a wide aux or group) in the route view
    // (routing panels only; -1 for the setup panel).
    virtual void SetPanelChannel(TTouchForm& /*Panel*/, tChannel& /*Channel*/, bool /*CopyToFolded*/,
                                 int32_t /*RouteView*/) {
        NoteUnregisteredCall("ChannelPanels.SetPanelChannel");
    }
};

inline tChannelPanelCalls& ChannelPanelCalls() { return tUpward<tChannelPanelCalls>::Get(); }

} // namespace zx
