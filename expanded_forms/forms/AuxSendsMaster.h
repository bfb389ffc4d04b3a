#pragma once
// The grid of send cells the aux nodes panel embeds: an aux sends form showing either every send
// of one source channel (per channel) or the sends of up to 128 sources into one aux (per aux
// buss). Its cells are the nodes the panel puts on the touch-turn encoder; the selected node's
// forms open on the surfaces. It is bound to no surface rows.
#include <cstdint>
#include <string>

#include "expanded_forms/forms/AuxSends.h"

namespace zx {

class tAuxSendModule;
class tModule;
struct tControlID;

enum class TSendDisplayMode : uint8_t { DisplayPerChannel, DisplayPerAuxBuss };
enum class TRangeDisplayMode : uint8_t { Display128, Display256, Display384, Display510, Display128Groups, Display256Groups };

// The aux nodes panel's current choice, shared by every master form made after it changes.
TSendDisplayMode& SendDisplayMode();
TRangeDisplayMode& RangeDisplayMode();

class TAuxSendsMasterForm : public TAuxSendsForm {
public:
    explicit TAuxSendsMasterForm(TComponent* AOwner);

    static constexpr int32_t MaxCells = 128, MaxRows = 11;

    tPXBevel32* Image_AuxSendExpGain_On = nullptr;
    tPXBevel32* Image_AuxSendExpGain_Off = nullptr;
    tPXButton32* LargeAuxOnButton = nullptr;
    tPXButton32* LargeNodalProcButton = nullptr;
    tPXButton32* SafeExpButtonSv8 = nullptr;
    // Fixed when the form is made.
    TSendDisplayMode ActiveDisplayMode = TSendDisplayMode::DisplayPerChannel;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormPaint(TObject* Sender);

    // ChannelOffset from the range: 0, 128, 256, 384 (inputs), 0, 128 (group busses).
    void SetRangeOffset();
    // The range's source group: inputs or group busses.
    uint8_t SourceGroup() const;
    // Source n (1-based) of the range's group; none.
    tChannel* Source(int32_t n) const;
    bool PerAuxBuss() const { return ActiveDisplayMode == TSendDisplayMode::DisplayPerAuxBuss; }

    void SetRowsAndHeight() override;
    void CreateSends() override;
    void DupComps(tChannel* aChannel, int32_t nFrom, int32_t nTo) override;
    void SetAuxMessageHeaders(int32_t nScreenAux, int32_t nConsoleAux) override;
    // Cell Cell shows the sends of aSource (absolute address in bytes 2 and 3); Present shows it.
    void SetSourceMessageHeaders(int32_t Cell, const tChannel* aSource, bool Present);
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    void SetAuxBussStereoMode(const tChannel* Aux);
    void ConfigurePanel(tChannel* aChannel) override;
    void SetChannel(tChannel* aChannel) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void SetAssignedSend(int32_t SendIndex) override;
    void HighlightNode(int32_t SendIndex, bool WithNP) override;
    void SwitchKlangAssignment(int32_t SendIndex, bool isAssigned) override;
    void HandleKlangTouched(tController* KlangModeControl) override;
    void ConfirmChangeProcessing(int32_t SendIndex) override;
    void ChangeProcessingConfirmed(tConfirmForm* Sender, bool Confirmed) override;

    tAuxSendModule* SelectedAuxModule() const;
    // The node's forms on every surface screen whose current bank shows the node's channel.
    void DisplayNodalExpanded(tModule& Module);
    void HideNodalExpanded(bool ForceClose);
    void SetSendHighlights(int32_t SendIndex);
    void RefreshSendHighlights();
    void AuxUpdateNodeState(TObject* Sender);
    void AuxNodeFormChanged(TObject* Sender);
    // "parameter: " P ", module: " M ", band: " B ", ch #" C ", type: " T, each right-aligned in 3.
    static std::string ControlIDToString(const tControlID& ControlID);

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void AuxSendGainTouch(TObject* Sender) override;
    void AllSafeValueChange(TObject* Sender);
    void AuxSendGainValueChange(TObject* Sender);
    void ControllerChange(TObject* Sender) override;
    void AuxSafeTallyButtonValueChange(TObject* Sender) override;
    void AuxOnButtonValueChange(TObject* Sender) override;

private:
    // The cell's aux send module (through its gain); none.
    tAuxSendModule* CellModule(int32_t SendIndex) const;
    bool AnySurfaceShift() const;
    // The source the open question is about (ChannelOffset + cell); -1 none.
    int32_t ConfirmSourceIndex = -1;
};

// The strip form among strips 1..12 of Surface that shows the module's channel (selected by hand
// when it is not the bank's selected strip); none.
TChannelForm* FindSurfaceStripForm(const tModule& Module, int32_t Surface);
// The send to AuxID of the channel on the selected strip of the surface's current bank (its
// on-top member for a multi) opens on that surface: its KLANG form with Klang, else its node.
void DisplayBankAuxNode(int32_t Surface, uint16_t AuxID, bool Klang);

} // namespace zx
