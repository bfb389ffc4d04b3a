#pragma once
// The Tamblor tubes' touch-screen view: tube drive, six tube modes and the output level, with
// the pre-amp's meters as the modeller's view shows them.
#include <array>
#include <cstdint>
#include <string>

#include "expanded_forms/forms/VantlePreAmpExpanded.h"

namespace zx {

class TVantleTubesForm : public TVantleExpandedForm, public tVantlePreAmpParts {
public:
    explicit TVantleTubesForm(TComponent* AOwner);
    ~TVantleTubesForm() override;

    tPXButton32* VantleGateTypeButton = nullptr;
    tRotary32* PreAmpTubeDrive = nullptr;
    tPXLabel32* TubeDriveReadout = nullptr;
    // Help contexts 0..5: the mode each button picks.
    tPXButton32* Mode1Button = nullptr;
    tPXButton32* Mode2Button = nullptr;
    tPXButton32* Mode3Button = nullptr;
    tPXButton32* Mode4Button = nullptr;
    tPXButton32* Mode5Button = nullptr;
    tPXButton32* Mode6Button = nullptr;
    // Hidden: carries the tube mode (0..5).
    tPXButton32* TubeModeButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Rebinds the view; bound to a channel whose pre-amp is the modeller, it has the strip open
    // the modeller's view instead.
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t aWS) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void VantleUndoButtonChange(TObject* Sender) override;
    // Either type button: the list of pre-amp models opens when the shown one is on.
    void VantleTypeButtonChange(TObject* Sender);
    void ModeButtonChange(TObject* Sender);
    // The mode buttons, and the surface's row-1 lamps while the view holds the row, show the mode.
    void ModeButtonValueChange(TObject* Sender);
    std::array<tPXButton32*, 6> ModeButtons() const;
};

} // namespace zx
