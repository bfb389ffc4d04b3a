#pragma once
// The "Macro Buttons" panel: the first eight macro switches of the console, each with its
// number, a key that acts as the switch and a label naming the macro it carries. While the
// shown smart-key bank is reserved for the transport, keys 1..5 are the transport keys.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class TLabel;
class tControlTally;
class tController;
class tMacrosList;

inline constexpr int32_t MacroLabelsSwitchCount = 8;
inline constexpr int32_t TransportSwitchCount = 5;
inline constexpr uint16_t MacroLabelsCommandSection = 515;

// Whether macro switch Switch (0..9 of the first bank) counts as reserved for the transport:
// while the shown smart-key bank is reserved, every switch is (keys 0..4 are the transport
// keys, the others go blank), as on the surface's macro keys.
bool SwitchReservedForTransport(const tMacrosList& List, int32_t Switch);

class TMacroLabelsForm : public TTouchForm {
public:
    explicit TMacroLabelsForm(TComponent* AOwner);
    ~TMacroLabelsForm() override;
    void BeforeDestruction() override;

    tPXBevel32* MacroLabelsImage = nullptr;   // the picture under the keys, numbers and labels
    std::array<tPXButton32*, MacroLabelsSwitchCount> MacroButtons{};
    std::array<TLabel*, MacroLabelsSwitchCount> NumberLabels{};
    std::array<tPXLabel32*, MacroLabelsSwitchCount> MacroLabels{};

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Keys and labels from the macro list; transport keys keep theirs.
    void GetValues() override;
    // Ties the reserved keys 1..5 to the transport controllers and lets the others go; then
    // GetValues.
    void ConnectTransportButtons();
    // The transport controller a key is tied to; null when none.
    tController* TransportController(int32_t Switch) const;
    void MacroButtonTouch(TObject* Sender);
    void MacroButtonRelease(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    std::array<std::unique_ptr<tControlTally>, TransportSwitchCount> FTransport;
    int32_t SwitchOf(TObject* Key) const;
};

// The open panel, or null.
TMacroLabelsForm* MacroLabelsForm();

// Shows (1) or closes (0) the panel; -1 toggles, 2 counts as 0. Nothing happens when the panel
// already is as asked; any other value is refused with a log line. With Echo the value goes
// to the networked consoles (515/0). The panel's button on the macro list follows.
void MacroLabelsCommand(bool Echo, int32_t Value);
// The panel was shown (true) or closed by MacroLabelsCommand.
tListenerList<bool>& MacroLabelsShown();

} // namespace zx
