#pragma once
// The floating window above an expanded dynamics form that holds the graphics forms of the
// channel's two dynamics sections: the first section's form (compressor, multiband or de-esser)
// at the top, the second's (gate and ducker, or side-chain compressor) below. It hears the two
// mode controllers and swaps a form when its mode changes. The command "View Dynamics graph"
// keeps per screen whether the window is wanted, and follows mirrored consoles.
#include <array>
#include <cstdint>
#include <memory>

#include "channel_forms/forms/Channel.h"
#include "ui/TouchForms.h"

namespace zx {

class tCommandList;
class tControlTally;
class tModule;

class TDynamicsGraphForm : public TTouchForm {
public:
    // The dynamics form whose screen, place and channel the window takes, and the button that
    // opened it (reset when the window closes).
    TDynamicsGraphForm(TComponent* AOwner, TChannelForm* aDynamicsForm, tIndicator32* aCallingButton);
    ~TDynamicsGraphForm() override;
    // The mode tallies go before the tally buttons do.
    void BeforeDestruction() override;

    static constexpr int32_t DesignedClientWidth = 765, DesignedClientHeight = 494;

    tPXBevel32* BackgroundBevel = nullptr;
    tPXBevel32* SeparatorBevel = nullptr;
    tPXButton32* CompModeTallyButton = nullptr;   // hears "comp-multiband-desser"
    tPXButton32* GateModeTallyButton = nullptr;   // hears "gate-duck-comp"

    TChannelForm* DynamicsForm = nullptr;   // not owned
    tIndicator32* CallingButton = nullptr;  // not owned
    tModule* CompressorModule = nullptr;    // the channel's dynamics 1, not owned
    tModule* GateModule = nullptr;          // the channel's dynamics 2, not owned
    TChannelForm* CompressorGraphForm = nullptr;   // owned and parented by the window
    TChannelForm* GateGraphForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Shows the channel, or with none lets go of the modes and closes both graphics forms.
    void SetChannel(tChannel* aChannel);
    // The upper and lower graphics forms follow the mode controllers.
    void SetCompressorMode();
    void SetGateMode();
    // Fits the window to its two graphics forms.
    void CheckSize();

    void CompModeTallyButtonValueChange(TObject* Sender);
    void GateModeTallyButtonValueChange(TObject* Sender);

private:
    // Places a new graphics form in the window on the dynamics form's screen.
    void Adopt(TChannelForm& Form, int32_t Top);
    std::unique_ptr<tControlTally> FCompModeTally, FGateModeTally;
};

// Per screen 0..7: the dynamics graph window is wanted there.
std::array<bool, 8>& ViewDynamicsGraph();

// "View Dynamics graph": index the screen, value on or off; Send passes it on to mirrored
// consoles.
inline constexpr uint16_t ViewDynamicsGraphCommandID = 2950;
void ViewDynamicsGraphCommand(tCommandList* List, uint16_t SubID, int32_t Index, bool Send, int32_t Value);
void RegisterDynamicsGraphCommands();

} // namespace zx
