#pragma once
// "GPIO Relays": the panel that shows and switches the local I/O board's relays, shows its GPI
// inputs, and sets the GPO action (toggle or pulse) and the GPI macro mode. One panel at a time.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TTimer;

class TRelaysForm : public TTouchForm {
public:
    explicit TRelaysForm(TComponent* AOwner);
    ~TRelaysForm() override;

    tPXButton32* GPOToggleButton = nullptr;   // "toggle"
    tPXButton32* GPOPulseButton = nullptr;    // "pulse"
    tPXLabel32* OutLabel = nullptr;           // "out:"
    tPXButton32* GPO1Button = nullptr;        // "1", tag 1
    tPXButton32* GPO2Button = nullptr;        // "2", tag 2
    tPXLabel32* InLabel = nullptr;            // "in:"
    tPXButton32* GPI1Indicator = nullptr;
    tPXButton32* GPI2Indicator = nullptr;
    tPXBevel32* GPIBevel = nullptr;
    tPXLabel32* GPIEventLabel = nullptr;      // "GPI event:"
    tPXButton32* GPIReceiveIndicator = nullptr;
    tPXLabel32* GPOActionLabel = nullptr;     // "GPO action:"
    tPXLabel32* GPIMacroLabel = nullptr;      // "GPI macro mode:"
    tPXButton32* GPIOnAndOffButton = nullptr; // "ON and OFF"
    tPXButton32* GPIOnOnlyButton = nullptr;   // "ON only"
    tPXButton32* GPIReceiveIndicatorLarge = nullptr;   // hidden: lends its look to the event indicator
    TTimer* RefreshTimer = nullptr;           // 200 ms

    // Relay n at index n - 1; null beyond the board's relays.
    std::array<tPXButton32*, 48> GPOButtons{};
    std::array<tPXButton32*, 48> GPIIndicators{};
    std::array<tPXBevel32*, 3> GPIBevels{};   // one per row
    int32_t RelayCount = 0;
    int32_t ReceiveGPICounter = 0;
    uint64_t PrevGPIMap = 0;

    void FormCreate(TObject* Sender) override;
    void GetValues() override;
    void RefreshTimerTimer(TObject* Sender);
    // A GPO button held (1) or let go (0).
    void GPOButtonTouch(TObject* Sender);
    void GPOButtonRelease(TObject* Sender);
    void GPOModeButtonChange(TObject* Sender);
    void GPIMacroModeButtonChange(TObject* Sender);
    void RelaysCloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    void AddRelay(int32_t Relay, int32_t Left, int32_t Top);
    tSubscription FSettingsChanged;
    bool FSettingValues = false;   // the buttons' change events while the panel sets them
};

// The open panel (null when closed).
TRelaysForm* RelaysForm();
// Command 520/0: 0 closes, 1 opens (made on the main form when absent), 2 closes the panel on top
// and brings it to the front otherwise; a negative value opens it when absent, else closes it.
// ToNetwork passes the command on to the mirrored consoles.
void RelaysPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterRelaysPanelCommand();

} // namespace zx
