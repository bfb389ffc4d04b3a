#pragma once
// The Tamblor dynamics view: the compressor (upper half) and the dynamics-2 module (gate, ducker
// or MSE, lower half) of a channel, each through the frame of its current model; the model
// lists of both, the input and gain-reduction meters for one to six legs, the threshold marks,
// the filter curves, the key source shared by both modules, surface rows 1 and 2 of strips 4 to
// 12, the touch-turn texts and the strip's auto-close countdown.
#include <array>
#include <cstdint>
#include <string>

#include "expanded_forms/forms/VantleExpanded.h"

namespace zx {

class TLabel;
class TVantleExpCompressorFrame;
class TVantleExpDyn2Frame;
class tEQGraph;
class tMeterScale;
class tVMeter32;
class tVSlider32;

class TVantleDynamicsForm : public TVantleExpandedForm {
public:
    explicit TVantleDynamicsForm(TComponent* AOwner);
    ~TVantleDynamicsForm() override;

    tPXBevel32* MidBevel = nullptr;
    TLabel* Label1 = nullptr;
    tPXButton32* GateTypeButton = nullptr;

    TVantleExpCompressorFrame* CompFrame = nullptr;
    TVantleExpDyn2Frame* GateFrame = nullptr;
    tVMeter32* MonoInputMeter = nullptr;
    tVMeter32* LeftInputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    std::array<tVMeter32*, 6> SurroundInputMeters{};
    std::array<tVMeter32*, 6> SurroundGRMeters{};
    tVMeter32* MonoGRMeter = nullptr;
    tVMeter32* MonoInputGateMeter = nullptr;
    tVMeter32* LeftInputGateMeter = nullptr;
    tVMeter32* RightInputGateMeter = nullptr;
    std::array<tVMeter32*, 6> SurroundInputGateMeters{};
    tVMeter32* MonoGRExpMeter = nullptr;
    std::array<tVMeter32*, 6> SurroundGRExpMeters{};
    tMeterScale* MeterScale = nullptr;
    tMeterScale* GateMeterScale = nullptr;
    int32_t StartStrip = 4;
    tEQGraph* CompEQGraph = nullptr;
    tEQGraph* GateEQGraph = nullptr;
    tVSlider32* CompIndicator = nullptr;
    tVSlider32* GateIndicator = nullptr;
    tVSlider32* ExpIndicator = nullptr;
    // A key switch pressed while no key source was routed; none.
    tPXButton32* KeyButtonPressed = nullptr;

    void FormCreate(TObject* Sender) override;
    void BeforeDestruction() override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void AssignModuleControllers(int32_t aWS) override;
    void UnassignModuleControllers(int32_t aWS) override;
    void SetMeterStandard(int32_t aStandard) override;
    void CheckAutoExpandFunctions(int32_t Module, int32_t Band) override;
    void umTouchScreen(TMessage& Message);
    // MidBevel spans the widened form.
    void RescaleBevels();

    void VantleTypeButtonChange(TObject* Sender);
    void GateTypeButtonChange(TObject* Sender);
    void VantleTypesFormCloseButtonChange(TObject* Sender) override;
    void KeyButtonChange(TObject* Sender);
    void RoutingButtonChange(TObject* Sender);
    void RouteLabelValueChange(TObject* Sender);
    void RouteChange();
    // The compressor and dynamics-2 threshold marks for the strip's meter standard.
    void SetDynamicsIndicators();

    // The legs' meters of one module for L legs, and their places.
    void SetupMeters(const tChannel& C, int32_t L);
    void SetupGateMeters(const tChannel& C, int32_t L);
    void PositionMeters(int32_t L);
    void PositionGateMeters(int32_t L);

private:
    void FreeCompFrame();
    void FreeGateFrame();
    void CloseRoutingForm();
    // The key source route controller of the channel; none.
    tController* RouteController() const;
};

} // namespace zx
