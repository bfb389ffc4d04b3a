#pragma once
// The local Dante information panel: a read-only view of the console's local Dante
// interface (name, redundant or switched, sample rate, and both network interfaces).
#include <array>
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

inline constexpr uint16_t LocalDanteCommandSection = 2031;
inline constexpr uint16_t LocalDantePanelSubID = 0;
inline constexpr uint8_t LocalDanteKind = 15;
inline constexpr TColor LocalDanteHighlight = RGB(92, 112, 186);

class TLocalDanteInformationForm : public TTouchForm {
public:
    TLocalDanteInformationForm(TComponent* AOwner, int32_t aRack);
    ~TLocalDanteInformationForm() override;

    int32_t nRack = 0;
    bool WasSkyLane = false;

    tPXLabel32* DeviceName = nullptr;
    tPXLabel32* RedundantLabel = nullptr;
    tPXLabel32* SwitchedLabel = nullptr;
    tPXLabel32* Rate48Label = nullptr;
    tPXLabel32* Rate96Label = nullptr;
    // Per interface (0 primary, 1 secondary): automatic and manual IP, and the four values
    // (IP address, subnet mask, DNS server, gateway).
    std::array<tPXLabel32*, 2> AutomaticIPLabels{};
    std::array<tPXLabel32*, 2> ManualIPLabels{};
    std::array<std::array<tPXLabel32*, 4>, 2> Values{};
    tPXButton32* DanteCloseButton = nullptr;
    // "Connected Transform Engine is in Skylane mode": hidden; nothing shows it.
    tPXLabel32* SkyLaneLabel = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void DanteCloseButtonChange(TObject* Sender);
};

// The open panel (null when closed).
TLocalDanteInformationForm*& LocalDanteInformationForm();
// The panel toggle (command 2031/0): an open panel closes; with the Audio I/O panel open, a
// value other than 0 and a local Dante rack, one opens. A local call is passed on.
void LocalDanteToggle(int32_t nRack, int32_t Value, bool Local);
// The Audio I/O panel's card values were shown: an open panel follows its rack while the
// panel's "Local Dante Information" button is visible, and closes otherwise.
void LocalDanteFollowRack(int32_t CurrentRack, bool ButtonVisible);
void RegisterLocalDanteInformationForm();

} // namespace zx
