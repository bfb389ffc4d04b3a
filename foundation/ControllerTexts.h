#pragma once
// How a controller is shown: its value text, the text of a switch on a display, its name,
// the integer values it accepts and the colour of its knob or LED. Every text holds at
// most 31 characters; longer ones are cut.
#include <bitset>
#include <cstdint>
#include <string>

#include "foundation/Globals_Names.h"
#include "platform/ShortString.h"

namespace zx {

class tController;
class tModule;

// The mark glyph of the screen font shown on lit switches.
inline constexpr char MarkGlyph = static_cast<char>(131);

// The text of Value for this controller; WithUnits appends the unit where one is made here.
tShortString<31> GetStringValue(const tController& Controller, bool WithUnits, float Value);
// The display text of switch controllers; empty for all others.
tShortString<31> SwitchValueString(const tController& Controller);
// The controller's name for lists and displays.
tShortString<31> GetName(const tController& Controller, bool IncBussName, bool iPadFriendly);
// The integer values the controller accepts; empty for controllers that are not integers.
std::bitset<256> GetValidValues(const tController& Controller);
// The knob or LED colour.
TColor GetLEDColour(const tController& Controller);

// Console states read by the texts that other subsystems keep (they set them here).
struct tControllerTextSettings {
    // The console's group-send selection (group output numbers) and the name shown for it.
    std::bitset<256> GroupSendSelection;
    std::string GroupSendSelectionName;
    // The control group that the join-leave switch assigns: 0..35, 255 for none.
    uint8_t SelectedControlGroup = 255;
};
tControllerTextSettings& ControllerTextSettings();

// Settings to their start-up values (used by tests).
void ResetControllerTexts();

}  // namespace zx
