#pragma once
// The "Keyboard Help" panel: the computer keys that stand in for console keys. Command 190/0
// opens, raises and closes it.
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class TLabel;

inline constexpr uint16_t KeyboardHelpCommandSection = 190;
inline constexpr uint16_t KeyboardHelpMacroGroup = 203;

class THelpForm : public TTouchForm {
public:
    explicit THelpForm(TComponent* AOwner);
    ~THelpForm() override;

    tPXBevel32* Box1Bevel = nullptr;   // behind the key names
    tPXBevel32* Box2Bevel = nullptr;   // behind the descriptions
    TLabel* SnapshotScrollLabel = nullptr;
    TLabel* F5Label = nullptr;
    TLabel* F5desc1Label = nullptr;
    TLabel* F5desc2Label = nullptr;

    void FormCreate(TObject* Sender) override;
    void CloseButtonChange(TObject* Sender);
};

// The open panel, or null.
THelpForm* HelpForm();

// Console settings the panel reads.
struct tHelpGlobals {
    // The first surface screen can switch between the master and the channel screen (F5).
    bool Surface1ShowsMaster = true;
};
tHelpGlobals& HelpGlobals();

// 190/0: -1 toggles, 1 opens, 2 closes the panel when it is on top and else brings it to the
// front, 0 closes. Any other value is refused with a log line and changes nothing.
void KeyboardHelpCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterKeyboardHelpCommand();

} // namespace zx
