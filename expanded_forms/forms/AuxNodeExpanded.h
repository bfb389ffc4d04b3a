#pragma once
// One node on a screen: the send of one channel to one aux, with its level, on switch, pan,
// pick-off point, node solo and the state of its nodal processing. A node with processing
// also shows the processor's nodal EQ and dynamics forms beside it, on the same screen. On a
// surface screen the node takes strips 11 and 12 of the first two aux rows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tAuxSendModule;
class tHSlider32;
class tRotary32;
class TDynamicsForm;
class TEQNodalExpandedForm;

class TAuxNodeExpandedForm : public TChannelForm {
public:
    explicit TAuxNodeExpandedForm(TComponent* AOwner);
    // Its processor's forms (owned by its parent) close and forget it.
    ~TAuxNodeExpandedForm() override;

    static constexpr int32_t DesignedClientWidth = 167, DesignedClientHeight = 160;
    static constexpr int32_t NodeStrip = 11, DynamicsStrip = 2, EQStrip = 12;

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* Label1 = nullptr;   // "aux send"
    tPXLabel32* AuxSendChannelLabel = nullptr;
    tRotary32* AuxSendGain = nullptr;
    tPXLabel32* AuxSendReadout = nullptr;
    tPXLabel32* AuxReadoutdBLabel = nullptr;
    tPXLabel32* AuxReadoutGainLabel = nullptr;
    tPXButton32* AuxOnExpButton = nullptr;
    tPXLabel32* AuxOnLabel = nullptr;
    tIndicator32* AuxOnIndicator = nullptr;
    tPXLabel32* AuxSendLabel = nullptr;
    tHSlider32* AuxSendPan = nullptr;
    tPXLabel32* AuxPanLabel = nullptr;
    tPXLabel32* AuxPanReadout = nullptr;
    tPXButton32* AuxPrePostExpButton = nullptr;
    tPXButton32* AuxPrePostReadout = nullptr;
    tPXButton32* AuxNodeSoloButton = nullptr;
    tPXLabel32* AuxSoloLabel = nullptr;
    tPXLabel32* AuxNodeLabel = nullptr;
    tIndicator32* AuxNodalProcessingIndicator = nullptr;
    tPXLabel32* AuxNodalLabel = nullptr;
    tPXLabel32* AuxProcessingLabel = nullptr;
    tPXButton32* AuxNodalProcBypassButton = nullptr;
    tPXLabel32* AuxBypassLabel = nullptr;
    tPXButton32* AuxMixSafeTallyButton = nullptr;
    tPXButton32* AuxSafeTallyButton = nullptr;
    tPXButton32* AuxLinkPanTallyButton = nullptr;

    tAuxSendModule* AuxSendModule = nullptr;   // the node shown; not owned
    // The processor's forms while open (not owned: they belong to the form's parent).
    TEQNodalExpandedForm* EQNodalForm() const;
    TDynamicsForm* DynamicsNodalForm() const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // Shows the node on screen aWS (ignored while closing).
    void SetAuxNode(tAuxSendModule* anAuxSendModule, int32_t aWS);
    void SetAuxMessageHeaders();
    void AssignChannelStrip(int32_t aWS, int32_t aStrip) override;
    // Strips 11 and 12 of the first two aux rows (nothing on screen 0 or with the touch-turn).
    void AssignModuleControllers(int32_t SurfaceNumber) override;
    // With Restore the strips under the node take their rows back; else the rows let go.
    void UnassignModuleControllers(int32_t SurfaceNumber, bool Restore);
    // The processor's forms for NodalChannel (none: they close).
    void DisplayNodalEQ(tChannel* NodalChannel);
    void DisplayNodalDynamics(tChannel* NodalChannel);
    // The channel whose ID is the node's processor; none.
    tChannel* NodalChannel() const;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void DisplayDynamicsForm(int32_t Band) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void CloseButtonChange(TObject* Sender);
    void ControllerChange(TObject* Sender) override;
    void AuxSafeTallyButtonValueChange(TObject* Sender);
    void AuxLinkPanTallyButtonValueChange(TObject* Sender);
    void AuxNodalProcBypassButtonChange(TObject* Sender);
    void AuxNodalProcBypassButtonValueChange(TObject* Sender);
    void AuxNodalProcessingIndicatorValueChange(TObject* Sender);
    void AuxNodeSoloButtonChange(TObject* Sender);
    void AuxOnIndicatorValueChange(TObject* Sender);

private:
    TEQNodalExpandedForm* FEQNodalForm = nullptr;
    std::weak_ptr<bool> FEQAlive;
    TDynamicsForm* FDynamicsNodalForm = nullptr;
    std::weak_ptr<bool> FDynamicsAlive;
    // The processing state the indicator showed last (-1 none yet): only a change to 0 closes.
    int32_t FLastNodalValue = -1;
    // The node's processing state: 0 none, 1 bypassed, 2 active.
    int32_t NodalInsert() const;
    void CloseDynamicsNodalForm();
    int32_t ScreenWidth() const;
};

} // namespace zx
