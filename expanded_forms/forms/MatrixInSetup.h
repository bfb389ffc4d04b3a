#pragma once
// The setup panel of a matrix input: its name and presets, its route with the switches of the
// routed socket, its safe, in Theatre sessions its cue aliases, and a list of the other matrix
// inputs whose matrix sends (levels, on switches, delays and delay switches to every matrix
// output) it copies in one step, or resets with "off".
#include <array>
#include <cstdint>

#include "channel_forms/forms/ChannelSetup.h"

namespace zx {

class tVScroller32;

// The copy list's "off": the sends are reset.
inline constexpr int32_t MatrixCopyOff = 256;

class TMatrixInSetupForm : public TChannelSetupForm {
public:
    static constexpr int32_t MaxCopyButtons = 8;
    static constexpr int32_t CopyButtonPitch = 24;

    explicit TMatrixInSetupForm(TComponent* AOwner);
    ~TMatrixInSetupForm() override;

    tPXBevel32* InputRouteBevel = nullptr;
    tPXButton32* MainRoutingButton = nullptr;    // "matrix input"
    tPXLabel32* InputRouteLabel = nullptr;       // "source route"
    tPXButton32* LineMicButton1 = nullptr;
    tPXButton32* InputPadButton1 = nullptr;
    tPXButton32* PhantomButton1 = nullptr;
    tPXButton32* SRCButton1 = nullptr;
    tPXButton32* SafeExpButton = nullptr;        // "full safe"
    tPXButton32* AliasesButton = nullptr;        // Theatre only
    tPXBevel32* CopyBevel = nullptr;
    tPXLabel32* CopyLabel = nullptr;             // "copy settings from"
    tPXButton32* CopySettingsButton = nullptr;   // the first of the copy buttons
    tVScroller32* Scroller = nullptr;

    int32_t nCopyButtons = 0;
    std::array<tPXButton32*, MaxCopyButtons> CopyButtons{};
    // The open aliases list; none when closed.
    TTouchForm* AliasesForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    // The panel takes no surface rows.
    void UnassignRow() override;

    // One button per matrix input, at most 8; with more the scroller pages through them.
    void CreateCopySettingsButtons();
    // "off", then the other matrix inputs in group order, from the scroller's place.
    void AssignCopySettingsButtons();
    // The sends of this input take those of matrix input Source, or with 256 are reset
    // (-150 dB, off, no delay, delay off). Controllers missing or refused by the console lock
    // are left as they are.
    void SetSendSettingss(int32_t Source);

    void RoutingButtonChange(TObject* Sender);
    // The socket switches follow the route the routing form is about to patch.
    void RouteChange(TObject* Sender);
    void InputRouteLabelValueChange(TObject* Sender);
    void LineMicButton1Change(TObject* Sender);
    void LineMicButton1ValueChange(TObject* Sender);
    void PresetsButton1Change(TObject* Sender) override;
    void CopySettingsButtonChange(TObject* Sender);
    void SafeExpButtonValueChange(TObject* Sender);
    void ScrollerChange(TObject* Sender);
    void AliasesButtonChange(TObject* Sender);

private:
    void HideChannelSetupParts();
    void FollowRoute(uint32_t Route);
};

} // namespace zx
