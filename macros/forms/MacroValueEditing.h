#pragma once
// The value rules of the macro editors' command rows: a text typed into a cell read into the
// row, one step up or down of a cell, and the schedule of a held step button. The macro,
// channel-macro and encoder editors share them. What they need of the console comes in a
// context, so the rules know no form and change nothing but the record they are given.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "macros/MacroData.h"

namespace zx {

class tController;

// What the rules need to know of the console.
struct tValueEditContext {
    // Channels of a channel type, the input types 1..4 counted together.
    std::function<int32_t(uint8_t ChannelType)> ChannelCount;
    // The controller that stands for a controller row; null when there is none.
    std::function<tController*(const tControlID& ID)> ExampleController;
    int32_t GPORelays = 0;
    int32_t SpillSets = 0;
    int32_t ControlGroups = 0;
    int32_t CopyAudioPresets = 0;
    int32_t MIDIPorts = 0;
    // The highest layer a bank switch may name.
    int32_t HighestLayer = 0;
    // The macro OSC device next above (Step 1) or below (Step -1) DeviceID, -1 when none.
    // Empty when the bridge library is not there: the device column does not step then.
    std::function<int32_t(int32_t DeviceID, int32_t Step)> AdjacentOSCDevice;
    // A user's value of an external module's controller as the console's; empty: unchanged.
    std::function<float(const tController& Controller, float Value)> ExternalUserValue;
};

// The rules' view of this console: channel counts, relays, control groups, MIDI ports,
// copy-audio presets, the bridge's macro OSC devices and the external modules' user values;
// the editor adds the example controllers of its rows.
tValueEditContext ConsoleValueEditContext(int32_t SpillSets, int32_t HighestLayer);

// What the editor does with the row after a rule ran.
struct tValueEdit {
    enum tAction : uint8_t {
        veSend,     // the record is sent (511/203) and the row refilled
        veString,   // the row's value string becomes Text (sent and refilled)
        veRefill,   // nothing is sent; the row is only refilled
        veNone      // nothing at all
    };
    tAction Action = veSend;
    std::string Text;
    // A system-exclusive text that is no valid MIDI message (stored anyway, after a warning).
    bool InvalidMIDI = false;
};

// The bank switch's screens, by screen index from LowestBankScreen.
inline constexpr int32_t LowestBankScreen = 0;
const std::vector<std::string>& BankScreenNames();

// V below Lo becomes Hi, then V above Hi becomes Lo.
int32_t WrapValue(int32_t V, int32_t Lo, int32_t Hi);
// The packed Index of a bank switch: screen x 65536 + layer x 256 + bank, each wrapped into
// its range (screen 0, the master section, has layer 0 and banks 1..4 only).
int32_t CombineBankTarget(int8_t Screen, int8_t Layer, int8_t Bank, int32_t HighestLayer);

// Text typed into column Column of the row: a value a rule accepts changes the record, any
// other leaves it.
tValueEdit EnterCommandValue(tMacroCommandRec& Command, int32_t Column, const std::string& Text,
                             const tValueEditContext& Context);
// One step (+1 or -1) of column Column of the row; every step wraps.
tValueEdit StepCommandValue(tMacroCommandRec& Command, int32_t Column, int32_t Step, const tValueEditContext& Context);

// A typed value of a controller: an enumerated controller's value text, else a number in the
// user's units; Stored when the text is neither.
float GetMatchedStringValue(const tController& Controller, const std::string& Text, float Stored,
                            const tValueEditContext& Context);
// The next valid value of an enumerated controller (a switch cycles toggle, off, on).
void SetNextControllerValue(const tController& Controller, float& Value, int32_t Step);
// A registry command's integer value from text, or stepped within its range (a 0..1 command
// also has toggle, -1). Nothing for other data types or commands not registered.
void SetCommandValue(tMacroCommandRec& Command, const std::string& Text);
void ChangeCommandValue(tMacroCommandRec& Command, int32_t Step);

// A held step button: the count a touch starts with, and one 50 ms tick, which counts down
// and answers whether the held button is served on it (after 300 ms, then faster, then on
// every tick).
inline constexpr int32_t RepeatStartCount = 30;
bool RepeatTick(int32_t& RepeatCount);

} // namespace zx
