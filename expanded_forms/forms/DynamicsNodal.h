#pragma once
// The expanded dynamics of a nodal processor (a node channel that processes one aux send),
// hosted by the aux node form: the nodal EQ's copy panel (remember this node, copy the
// remembered node's dynamics here, or copy the feeding channel's) and the surface's own
// dynamics section (its LCD, on keys, threshold and gain rotaries) for the node.
#include <cstdint>

#include "expanded_forms/forms/DynamicsExpanded.h"

namespace zx {

class TButtonListFrame;
class tModule;

// The input route of the node whose dynamics were last marked with "copy to" (0 none), shared
// by both nodal dynamics forms; it outlives them and goes with the running session.
uint32_t& DynamicsCopySource();

class TDynamicsNodalForm : public TDynamicsForm {
public:
    explicit TDynamicsNodalForm(TComponent* AOwner);

    TButtonListFrame* CopyFrame = nullptr;   // the copy panel, hidden until "copy"
    tPXButton32* CopyToButton = nullptr;
    tPXButton32* CopyFromNodeButton = nullptr;
    tPXButton32* CopyFromChannelButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // The rows, then the surface's dynamics section: the LCD, the on keys, the threshold and
    // gain rotaries and the meters' feeds.
    void AssignModuleControllers(int32_t aWS) override;
    // The rows; unless they go back to the strips, the dynamics section's keys and rotaries too.
    void UnassignModuleControllers(int32_t aWS) override;
    // The rows, and the aux node form of the screen takes its strips again.
    void DisplayDynamicsForm(int32_t BandID) override;

    void SetCopyFromButton();
    // The dynamics of the channel anID names (a route with a module byte: the node processing
    // that channel's aux send) become this node's, both sections.
    void CopyDynamicsFrom(uint32_t anID);
    // Every setting of From that To has too, but for meters, link, key route, key solo, listen,
    // the all-band gain and threshold and the safe; a copied section mode is marked as a copy.
    static void CopyDynamicsModule(const tModule& FromModule, tModule& ToModule);
    void HideCopyFrame();

    void ExpCopyToButtonChange(TObject* Sender);
    void CopyToButtonChange(TObject* Sender);
    void CopyFromNodeButtonChange(TObject* Sender);
    void CopyFromChannelButtonChange(TObject* Sender);
    // The gate lamps of the screen's surface follow the gate row's; off without a gate.
    void GateRedIndValueChange(TObject* Sender);
    // A gain-reduction meter's raw value to the surface's dynamics meter (1 the side-chain row's).
    void CompressorGRMeterValueChange(TObject* Sender);
    // An input meter's level and peak to its leg of the surface's dynamics LCD.
    void DynamicsInMeter51ValueChange(TObject* Sender);
};

// What both nodal dynamics forms do alike, each with its own controls.

// The nodal design of a dynamics form: "nodal" title, no link or undo, "copy" opening the copy
// panel made at 491,34.
TButtonListFrame* MakeNodalDynamicsDesign(TDynamicsForm& Form);
// The copy panel shown below "copy" (left 37 pixels further), or hidden again.
void ToggleNodalCopyFrame(TButtonListFrame& CopyFrame, tPXButton32& CopyButton);
void HideNodalCopyFrame(TButtonListFrame& CopyFrame, tPXButton32& CopyButton);
// Both sections of the channel anID names copied onto Node's; a copied section mode
// (gate-duck-comp, comp-multiband-desser) is marked as a module copy, so that the mode change
// keeps the copied settings.
void CopyNodalDynamics(tChannel* Node, uint32_t anID);
void CopyNodalDynamicsModule(const tModule& FromModule, tModule& ToModule);
// The left and right input meters, when shown, feed the surface as the mono one does.
void ShareNodalInputMeterHandler(TDynamicsForm& Form);
// The controls the surface's dynamics section takes (none: freed).
struct tNodalDynamicsControls {
    TControl* On0 = nullptr;
    TControl* Threshold0 = nullptr;
    TControl* Gain = nullptr;
    TControl* On1 = nullptr;
    TControl* Threshold1 = nullptr;
};
// Surface aWS's dynamics section: the LCD names the node and shows its input meters through
// InputMeterChange, the display key is freed, the keys and rotaries take Controls.
void AssignNodalDynamicsSection(TDynamicsForm& Form, int32_t aWS, const tNodalDynamicsControls& Controls,
                                const TNotifyEvent& InputMeterChange);
// GRMeter and the side-chain row's meter feed GRChange, the gate's red lamp GateChange; each
// runs once at once (the gate's with no sender when the second section is a compressor).
void HookNodalMeters(TDynamicsForm& Form, tVMeter32* GRMeter, const TNotifyEvent& GRChange,
                     const TNotifyEvent& GateChange);
// The gate row's lamps (after its own handler), or all off, to the screen's surface.
void SendNodalGateLEDs(TDynamicsForm& Form, TObject* Sender);
// An input meter's level and peak to its leg of the screen's dynamics LCD.
void ShowNodalInputMeter(TDynamicsForm& Form, TObject* Sender);
// The aux node form of the form's screen takes its strips again (none off a strip screen).
void ReassignNodalStrips(TDynamicsForm& Form);

// The copy panel's steps of both nodal forms, over the fields they name alike (defined for
// TDynamicsNodalForm and TDynamicsMultibandNodalForm).
template <class TNodalForm> struct tNodalCopyPanel {
    // "copy" and the panel's three keys run the form's handlers.
    static void Bind(TNodalForm& Form);
    // No screen until the aux node form places it, at the right edge of its area; the panel's keys.
    static void Place(TNodalForm& Form);
    // "from node" shows the node remembered by "copy to".
    static void ShowSource(TNodalForm& Form);
    // "copy to" remembers this node; "from node" copies the remembered one's dynamics here, "from
    // channel" the feeding channel's. Each key then goes off and the panel hides.
    static void CopyToChange(TNodalForm& Form);
    static void FromNodeChange(TNodalForm& Form);
    static void FromChannelChange(TNodalForm& Form);
};

} // namespace zx
