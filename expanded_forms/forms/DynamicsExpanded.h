#pragma once
// The expanded view of a channel's two dynamics sections: the first (compressor or de-esser)
// and the second (gate or side-chain compressor) each shown by a row frame the form makes for
// the section's mode, with the channel's input meters, the threshold marks and the two rows
// of a surface's aux rotaries and switches the rows go to.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tEQGraph;
class tMeterScale;
class tVMeter32;
class tVSlider32;
class TExpCompressorFrame;
class TExpDesserFrame;
class TExpGateFrame;
class TExpSCCompressorFrame;
class TDynamicsGraphForm;

class TDynamicsForm : public TChannelForm {
public:
    explicit TDynamicsForm(TComponent* AOwner);
    ~TDynamicsForm() override;

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* Label1 = nullptr;
    tPXLabel32* ZXLabel = nullptr;
    tPXLabel32* EQChannelLabel = nullptr;
    tPXButton32* CloseButton = nullptr;
    tPXButton32* DynUndoButton = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    tPXButton32* ExpCopyToButton = nullptr;
    tPXButton32* ViewGraphButton = nullptr;
    tVMeter32* DynamicsInMeter51 = nullptr;
    tVMeter32* LeftDynamicsInMeter51 = nullptr;
    tVMeter32* RightDynamicsInMeter51 = nullptr;
    tVMeter32* SurroundDynamicsInMeter = nullptr;
    tPXLabel32* InputLabel = nullptr;
    tVSlider32* CompExpIndicator = nullptr;
    tVSlider32* DesserExpIndicator = nullptr;
    tVSlider32* GateExpIndicator = nullptr;
    tVSlider32* CompSCExpIndicator = nullptr;
    tPXButton32* CompTypeButton = nullptr;
    tPXLabel32* CompTypeReadout = nullptr;
    tPXLabel32* MultiTypeReadout = nullptr;
    tPXLabel32* DesserTypeReadout = nullptr;
    tIndicator32* CompTypeIndicator = nullptr;
    tPXButton32* CompTypeTallyButton = nullptr;
    tPXButton32* GateModeButton = nullptr;
    tPXLabel32* GateModeReadout = nullptr;
    tPXLabel32* DuckModeReadout = nullptr;
    tPXLabel32* CompModeReadout = nullptr;
    tPXLabel32* ExpModeReadout = nullptr;
    tIndicator32* GateModeIndicator = nullptr;
    tPXButton32* GateModeTallyButton = nullptr;
    tPXLabel32* LinkRouteLabel = nullptr;
    tPXButton32* CompLinkButton = nullptr;
    tPXLabel32* CompLinkButtonLabel = nullptr;

    // The strip form that opened the view; none.
    TChannelForm* MainChannelForm = nullptr;
    // The graph window while it is open (cleared when it closes).
    TDynamicsGraphForm* DynamicsGraphForm = nullptr;
    tVMeter32* MonoInputMeter = nullptr;
    tVMeter32* LeftInputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    std::array<tVMeter32*, 6> SurroundInputMeters{};
    // Gain-reduction meters by row (0 the first section, 1 and 2 the multiband's further bands,
    // 3 the second section's compressor) and leg: index row * 6 + leg.
    std::array<tVMeter32*, 24> SurroundGRMeters{};
    std::array<tVMeter32*, 4> MonoGRMeters{};
    tMeterScale* MeterScale = nullptr;
    // The multiband view's pair of surface rows; else 1 after band 3 on a one-row surface.
    int32_t RowAssigned = 0;
    // The first surface strip of the form's rows.
    int32_t StartStrip = 4;
    // The row frames in use; none.
    TExpCompressorFrame* CompFrame = nullptr;
    TExpDesserFrame* DesserFrame = nullptr;
    TExpGateFrame* GateFrame = nullptr;
    TExpSCCompressorFrame* CompSCFrame = nullptr;
    // The second section's key filter curve and the de-esser's band curve, in their rows'
    // filter indicators; none.
    tEQGraph* GateEQGraph = nullptr;
    tEQGraph* DesserEQGraph = nullptr;
    bool IsMultiBand = false;
    bool AssignedToRotaries = false;
    // Releasing the rows gives them back to the strips (not while the view rebinds).
    bool ReassignToChannels = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // A new copy panel in copy-to mode for the dynamics scope, the open one closed first.
    void CopyToButtonChange(TObject* Sender);
    // Makes the row frames the channel's modes ask for, binds every control and assigns the
    // surface rows; a channel whose first section is (or stops being) multiband closes the view
    // and has the strip open the other one.
    void SetChannel(tChannel* aChannel) override;
    // Places the surround input and gain-reduction legs for L legs and the scale captions.
    void PositionMeters(int32_t L);
    // The scale captions of the gain-reduction meters: "0" and "6" at X, "12" and "18" at X - 1.
    virtual void SetGRMeterLabels(int32_t X);
    void SetMeterStandard(int32_t aStandard) override;
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void AssignModuleControllers(int32_t aWS) override;
    // Rows 1 to 3 of strips StartStrip to StartStrip + 8 go back to their strips, or are cleared.
    virtual void UnassignModuleControllers(int32_t aWS);
    void DisplayDynamicsForm(int32_t Band) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // Parameter 12 with a band 0..3 in bits 8-15 names a gain-reduction meter: of the channel
    // in bits 16-31 when the top byte is set, else of the form's channel.
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    // A dynamics control moved while the strip's pop-up runs: the auto-close countdown starts again.
    void CheckAutoExpandFunctions(int32_t Module, int32_t Band) override;
    // A touch on the view cancels the strip's auto-close countdown.
    void umTouchScreen(TMessage& Message);
    void CloseButtonChange(TObject* Sender);
    void DynUndoButtonChange(TObject* Sender);
    void PresetsButtonChange(TObject* Sender);
    // The graph window opens or closes with the key; the screen's wish follows, also on mirrored
    // consoles.
    void ViewGraphButtonChange(TObject* Sender);

    // The mode selectors step the section's mode; the readouts follow the mode controllers.
    void CompTypeButtonChange(TObject* Sender);
    void GateModeButtonChange(TObject* Sender);
    void SetCompTypeReadouts();
    void CompTypeReadoutValueChange(TObject* Sender);
    void GateModeReadoutValueChange(TObject* Sender);

    // The link key and the second section's route label: a routing form for the link or the key
    // source, opened and closed by the same control; a stereo pair's legs link directly.
    void RoutingButtonChange(TObject* Sender);
    // The key switch works only with a key source routed; else it opens the key routing form.
    void KeyButtonChange(TObject* Sender);
    void RouteLabelValueChange(TObject* Sender);
    // A route made on a routing form of the view reaches the linked channels and arms the undo.
    void RouteChange();
    // The link key and its lamp on every surface follow the link route.
    void CheckLinkButton();

protected:
    // The first section's frame for mode Mode (0 compressor, 2 de-esser; others keep it).
    void SetDynamics1Frame(int32_t Mode);
    // The second section's frame for mode Mode (above 1 a side-chain compressor, else a gate).
    void SetDynamics2Frame(int32_t Mode, bool Multiband, bool Nodal);
    // Input and gain-reduction meters for L legs: where the scale stands.
    int32_t SetInputMeters(const tChannel& C, int32_t L, bool Multiband);
    // The surround gain-reduction legs of every row for L (3 to 6) legs of C.
    void SetGRLegs(const tChannel& C, int32_t L, bool Multiband);
    // The routing form open on the view edits the controller of the same address on the channel.
    void PointRoutingFormAt(tChannel& C);
    void CloseRoutingForm();
    void CloseGraphWindow();

private:
    // The second section's key switch and route label work through the form.
    void WireKeyControls(tPXButton32& KeyButton, tPXLabel32& RouteLabel);
    template <class TFrameKind> TFrameKind* MakeFrame(int32_t Top, const char* Name);
};

} // namespace zx
