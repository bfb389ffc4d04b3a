#pragma once
// The custom fader banks editor: every bank slot of the master section and the three fader
// panels with its names and colour. A touched slot is selected, swapped, moved, copied,
// cleared, locked or shown on the overview; names of banks and layers are edited in place;
// in bank switch mode a touch puts the bank on its surface. Every change is a command of the
// fader bank section, so a macro or a networked console changes the layout the same way.
#include <array>
#include <memory>
#include <cstdint>
#include <functional>
#include <string>

#include "surfaces/FaderBanks.h"
#include "ui/Indicators32.h"
#include "ui/TouchFram.h"
#include "ui/TouchForms.h"

namespace zx {

class TColourPickForm;

class tChannel;
class tCommandList;
class tConfirmForm;

// The editor's own sub-IDs of section 1700; the bank edits' are the fader banks'.
inline constexpr uint16_t fbFaderBanksPanel = 0;
inline constexpr uint16_t fbEnableBankSwitching = 22;

// The column of one layer of one surface: the layer's number, name and exclude key over its six
// bank rows (two name lines on the bank's colour).
class TLayerBanksFrame : public TTouchFrame {
public:
    static constexpr int32_t FrameWidth = 82;
    static constexpr int32_t RowPitch = 48;
    static constexpr int32_t FirstRowTop = 76;

    TLayerBanksFrame(TComponent* AOwner, int32_t ALayer, int32_t ASurface);

    int32_t Surface = 0;
    int32_t Layer = 0;
    tPXLabel32* LayerNameLabel = nullptr;
    tPXLabel32* LayerNumberLabel = nullptr;
    tPXButton32* OmitLayerButton = nullptr;
    tPXBevel32* SelectedBankBevel = nullptr;
    tPXBevel32* VLineBevel = nullptr;
    // Row 0..5: the two name lines and the colour bevel under them.
    std::array<std::array<tPXLabel32*, 2>, 6> BankLabels{};
    std::array<tPXBevel32*, 6> BankColourBevels{};

    std::function<void(int32_t Surface, int32_t Layer, int32_t Row)> fOnBankTouch;
    std::function<void(int32_t Surface, int32_t Layer, const std::string& Name, int32_t Line, int32_t Row)>
        fOnBankNameChange;
    std::function<void(int32_t Surface, int32_t Layer, const std::string& Name)> fOnLayerNameChange;
    std::function<void(int32_t Surface, int32_t Layer, bool Excluded)> fOnOmitLayerChange;

    // Row 0..5; rows from 6 up are ignored.
    void UpdateBank(int32_t Row, const std::string& Name, TColor Colour, const std::string& Name2);
    // Row 1..6 highlighted; any other row: none.
    void HighlightBank(int32_t Row);
    int32_t HighlightedBank() const { return fHighlighted; }
    void EnableBankEditing(bool Editable);

    void LayerNameChange(TObject* Sender);
    void OmitLayerButtonChange(TObject* Sender);
    void SelectBankTouch(TObject* Sender);
    void BankLabelChange(TObject* Sender);

private:
    int32_t fHighlighted = 0;
};

class TFaderBanksCustomForm : public TTouchForm {
public:
    explicit TFaderBanksCustomForm(TComponent* AOwner);
    ~TFaderBanksCustomForm() override;

    // [surface 0..3][layer 0..5]; surface 0 has only layer 0. Owned by the form.
    std::array<std::array<TLayerBanksFrame*, 6>, 4> LayerBanksFrames{};
    int32_t SelectedSurface = 0, SelectedLayer = 0, SelectedBank = 0;
    int32_t RepeatCount = 0;
    uint16_t SelectingBankCommand = 0;
    tConfirmForm* ConfirmForm = nullptr;

    TLayerBanksFrame* UpperBanksFrame = nullptr;
    TLayerBanksFrame* Layer1BanksFrame = nullptr;
    tPXLabel32* LeftFaderBanksLabel = nullptr;
    tPXLabel32* RightFaderBanksLabel = nullptr;
    tPXLabel32* CentreFaderBanksLabel = nullptr;
    tPXBevel32* VLine1Bevel = nullptr;
    tPXBevel32* VLine2Bevel = nullptr;
    tPXButton32* EditNamesButton = nullptr;
    tPXButton32* SelectBanksButton = nullptr;
    tPXButton32* BankSwitchButton = nullptr;
    tPXButton32* SwopBankButton = nullptr;
    tPXButton32* MoveBankButton = nullptr;
    tPXButton32* CopyBankButton = nullptr;
    tPXButton32* CopyColourButton = nullptr;
    tPXButton32* ClearBankButton = nullptr;
    tPXButton32* LockBankButton = nullptr;
    tPXButton32* LCDColourButton = nullptr;
    tPXButton32* OverviewButton = nullptr;
    tPXButton32* MasterViewButton = nullptr;
    tPXButton32* LargeOverviewButton = nullptr;
    tPXButton32* LargeMasterViewButton = nullptr;
    tPXButton32* LockAllButton = nullptr;
    tPXButton32* OverviewAllButton = nullptr;
    tPXButton32* LargeOverviewAllButton = nullptr;
    tPXLabel32* LockToBridgeLabel = nullptr;
    tPXButton32* LockUpperMetersButton = nullptr;
    tPXButton32* LockLowerMetersButton = nullptr;
    // L1, L2, R1, R2.
    std::array<tPXButton32*, 4> AssignMasterButtons{};
    std::array<tPXButton32*, 4> UnassignMasterButtons{};
    tPXLabel32* CommandMessageLabel = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    void UpdateBanks();
    void UpdateAllButtons();
    void UpdateLayerDetails();
    void UpdateBankLabels(int32_t Surface, int32_t Layer, int32_t Row);
    void HighlightCurrentBank(bool On);
    void HighlightActiveBanks();
    void SetCurrentBank(int32_t Surface, int32_t Layer, int32_t Row);
    void SetBankValues();
    void DisplayCommandMessage();
    static int32_t SurfaceLayerRow(int32_t Surface, int32_t Layer, int32_t Row);
    int32_t SurfaceLayerRowSelected() const;
    // The bank index in a slot; -1 when none.
    static int32_t SlotBank(int32_t Surface, int32_t Layer, int32_t Row);
    bool CheckBankUnlocked(int32_t Surface, int32_t Layer, int32_t Row);
    void MasterChannelSelected(tChannel* Channel);
    bool AssigningMasterFader() const;
    void EnableBankEditing(bool Editing);
    void EnableBankSwitching(bool Switching);

    // Handlers.
    void ModeButtonChange(TObject* Sender);
    void SelectBankChange(int32_t Surface, int32_t Layer, int32_t Row);
    void BankNameChange(int32_t Surface, int32_t Layer, const std::string& Name, int32_t Line, int32_t Row);
    void LayerNameChange(int32_t Surface, int32_t Layer, const std::string& Name);
    void OmitLayerChange(int32_t Surface, int32_t Layer, bool Excluded);
    void MovingBankButtonChange(TObject* Sender);
    void ClearBankButtonChange(TObject* Sender);
    void LockBankButtonChange(TObject* Sender);
    void OverviewButtonChange(TObject* Sender);
    void LockAllButtonChange(TObject* Sender);
    void OverviewAllButtonChange(TObject* Sender);
    void LockMetersButtonChange(TObject* Sender);
    void AssignMasterButtonChange(TObject* Sender);
    void UnassignMasterButtonChange(TObject* Sender);
    void FormCloseButtonChange(TObject* Sender);
    // "select colour": opens the colour picker on the selected bank's colour, or closes it; each
    // colour picked is the bank's "Bank Button Colour".
    void LCDColourButtonChange(TObject* Sender);
    // The colour picker this editor opened, while it is open.
    TColourPickForm* ColourPicker() const { return FColourPickerAlive.expired() ? nullptr : FColourPicker; }
    void CloseColourPicker();
    void ConfirmClearBank(tConfirmForm* Sender, bool Confirmed);
    void ConfirmOverviewAll(int32_t Value, bool Confirmed);

private:
    TColourPickForm* FColourPicker = nullptr;
    std::weak_ptr<bool> FColourPickerAlive;
    void CloseConfirm();
    // Issues a command of the fader bank section as a change made on this console.
    void Issue(uint16_t SubID, int32_t Index, int32_t Value);
    void IssueText(uint16_t SubID, int32_t Index, const std::string& Text);
};

// The open editor, or null.
TFaderBanksCustomForm* FaderBanksCustomForm();

// 1700/0: -1 toggles, 0 closes, 1 opens, 2 closes when on top, else brings to the front.
void FaderBanksPanelCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
// 1700/22: 1 bank switch mode, 0 select mode, -1 toggles.
void EnableBankSwitchingCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);
void RegisterFaderBanksEditorCommands();

} // namespace zx
