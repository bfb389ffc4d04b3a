#pragma once
// The meter bridge screens: one per surface, above it, showing for each fader strip a bridge
// channel form of the channel on that strip. A screen keeps its forms in a grid by layer, bank
// and strip; forms exist only for the layout's current state and are re-made as banks switch.
#include <array>
#include <cstdint>
#include <string>

#include "platform/widgets/Forms.h"
#include "surfaces/BridgeUnit.h"

namespace zx {

class tChannel;
class TPanel;
class TBridgeChannelForm;
class tChMacroButtonsForm;

class TBridgeForm : public TForm {
public:
    explicit TBridgeForm(TComponent* AOwner);
    ~TBridgeForm() override;

    TPanel* LightPanel = nullptr;
    uint8_t SurfaceIndex = 0;
    bool Refreshed = false;
    bool ShowMeters = true;
    std::array<uint8_t, BridgeLayers> RowState{};
    // [layer][bank - 1][strip - 1]; each form clears its cell when it closes.
    std::array<std::array<std::array<TBridgeChannelForm*, BridgeStrips>, BridgeBanks>, BridgeLayers> BridgeForms{};
    std::array<TBridgeChannelForm*, UnfoldStrips> UnfoldForms{};
    // The channel macro keys shown instead of the meters, [layer][bank - 1][strip - 1].
    std::array<std::array<std::array<tChMacroButtonsForm*, BridgeStrips>, BridgeBanks>, BridgeLayers> MacroForms{};
    // Multiplies the horizontal geometry.
    float Scale = 1.0f;

    TBridgeChannelForm*& Cell(int32_t Layer, int32_t Bank, int32_t Strip);
    tChMacroButtonsForm*& MacroCell(int32_t Layer, int32_t Bank, int32_t Strip);
    int32_t StripCount() const { return SurfaceIndex == 0 ? BridgeStrips : FaderPanelStrips; }
    int32_t BankCount() const { return SurfaceIndex == 0 ? BridgeBanks : FaderPanelBanks; }

    TBridgeChannelForm* CreateBridgeForm(tChannel* Channel, int32_t Layer, int32_t Strip, int32_t Bank);
    void PutBridgeForm(int32_t Layer, int32_t Bank, int32_t Strip);
    void PutSmallBridgeForm(int32_t Layer, int32_t Bank, int32_t Strip);
    void SetBridgeStrip(int32_t Layer, int32_t Bank, bool Show, int32_t Strip);
    void RebuildBridgeBank(int32_t Layer, int32_t Bank);
    void RebuildBridgeScreen();
    void BringBridgeStripToFront(int32_t Strip);
    void UpdateBridgeOverLabel(int32_t Strip);
    void ShowUnfoldedMulti(tChannel& Multi);
    void CloseUnfoldForms();
    void CloseBridgeForms();
    // Master screen only: the forms of layers 1 and 2 change places, and in layers 0..5 banks
    // 1..4 change places with banks 5..8; every form then takes its new row's top.
    void FlipMasterBridgeRows();
    // Channels of the input kinds (false) or the output kinds (true) are set again.
    void RefreshBridgeChannelForms(bool OutputKinds);
    // The form's cell made again, as after its stereo mode changed.
    void RefreshBridgeStrip(TBridgeChannelForm& Form);

    // The channel macro keys, while the screen shows no meters (fader panels only).
    tChMacroButtonsForm* CreateMacroButtonsForm(tChannel* Channel, int32_t Layer, int32_t Strip, int32_t Bank);
    void PutMacroButtonsForm(int32_t Layer, int32_t Bank, int32_t Strip);
    void RefreshMacroButtonsStrip(int32_t Layer, int32_t Bank, bool Show, int32_t Strip);
    void RebuildMacroButtons();
    // Every macro form of the current layer with a channel refreshes its keys for Macro (-1,
    // all, when Macro is the channel's ID) and Action.
    void UpdateMacroButtons(int32_t Surface, int32_t Macro, int32_t Action);

private:
    void CloseCell(TBridgeChannelForm*& Cell);
    void CloseMacroCell(tChMacroButtonsForm*& Cell);
    void FinishRebuild();
    tChannel* StripChannel(int32_t Layer, int32_t Bank, int32_t Strip) const;
};

// The bridge screen of a surface (0 the master section .. the last surface with a bank layout),
// made and shown on first use; null for any other.
TBridgeForm* OpenBridgeScreen(int32_t Surface);
// The open screen of a surface, or null.
TBridgeForm* BridgeScreen(int32_t Surface);

} // namespace zx
