#pragma once
// The console commands that change the macro list (section 510) and a macro's command list
// (section 511): every change a user, a mirrored console or a macro makes goes through them,
// marks the session modified, is announced to the open views and is passed on to the network
// when it started here.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

class tConsoleSnapshot;
class tMacroCommandRec;
struct tMacroTriggerRec;

inline constexpr uint16_t MacroCommandSection = 510;
inline constexpr uint16_t MacroEditorCommandSection = 511;
// Section 510.
inline constexpr uint16_t mcMacrosPanel = 0, mcButtonPress = 250;
inline constexpr uint16_t mcMoveMacro = 100, mcRecallMacro = 200, mcNewMacro = 201, mcDuplicateMacro = 202,
                          mcDeleteMacro = 204, mcRenameMacro = 205, mcAssignMacro = 206, mcMacroColour = 207,
                          mcSmartKeyBank = 208, mcTransportMacros = 209;
// Section 510: the bridge's questions and the answers they get.
inline constexpr uint16_t mcCount = 11, mcCountQuery = 12, mcNamesQuery = 15, mcName = 21, mcNameQuery = 22,
                          mcButtonCount = 211, mcButtonCountQuery = 212, mcButtonStatesQuery = 217,
                          mcButtonsRefresh = 218, mcButtonState = 221, mcButtonStateQuery = 222;
// Section 511: a macro's command rows.
inline constexpr uint16_t mcInsertCommand = 201, mcCaptureCommand = 202, mcEditCommand = 203,
                          mcRemoveCommand = 204;
// Section 511: a macro's conditions.
inline constexpr uint16_t mcInsertCondition = 205, mcRemoveCondition = 208;
// Section 511: the editor panel and the hidden commands that edit conditions and steer the
// editor's trigger pages.
inline constexpr uint16_t mcMacroEditorPanel = 0, mcConditionValue = 206, mcConditionControl = 207,
                          mcConditionType = 209, mcConditionRow = 212, mcTriggerPage = 213;
// Section 1090: a macro's OSC message to an outside device (Index: the device ID).
inline constexpr uint16_t MacroOSCSection = 1090;
inline constexpr uint16_t mcIntegerOSC = 0, mcFloatOSC = 1, mcStringOSC = 4, mcAddressOnlyOSC = 5;
// The editor's catalogue group of the OSC commands.
inline constexpr uint16_t MacroOSCGroup = 209;

// A macro name is cut to this many characters.
inline constexpr size_t MacroNameLength = 31;
// Trigger values of 510/206: type x 256 + index.
inline constexpr int32_t MacroTriggerValue(uint8_t Type, uint8_t Index) { return Type * 256 + Index; }

// What changed in the macro list. SmartKeys: a macro key of the shown smart-key bank was or is
// concerned, so the smart keys are tallied again.
struct tMacroListChange {
    int32_t Index = -1;   // the macro, -1 for the whole list
    bool SmartKeys = false;
};
// The running session's macro list's (a member of its macro state).
tListenerList<const tMacroListChange&>& MacroListChanged();

// What a macro panel command does on the panel it names.
struct tPanelSteps {
    std::function<bool()> OnTop;
    std::function<void()> Close, Open, BringToFront;
};
// The panel commands' values: 0 closes an open panel, 1 opens it, 2 closes it when it is on top
// and brings an open one forward otherwise; below 0 toggles it (Value becomes 0 or 1). False,
// with nothing done, for any other value.
bool ApplyPanelCommand(int32_t& Value, bool IsOpen, const tPanelSteps& Steps);

// 510/0: the macro list form opened (1), closed (0), toggled (-1), or brought to the front and
// closed when it already is (2). Mirrored to the peers when it started here.
void MacrosPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 510/250: OSC button Value (0..255) pressed: its macros fire.
void ButtonPressCommand(int32_t Value);
// 510/200 fires the macro (FromNetwork when it came from a peer); 100, 201, 202, 204 change the
// list (the value of 100 is the target index). The bridge hears each.
void MacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);
// 510/205: nothing for an index outside the list.
void MacroNameCommand(int32_t Index, const std::string& Name, bool ToNetwork);
// 510/206: Value = type x 256 + trigger index; from 65536 on, Value div 65536 names a channel
// for which a condition is added to the macro (the type then stays).
void MacroTriggerCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 510/207: Value = the colour.
void MacroColourCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 510/208: the smart-key bank shown on the surface (0..7; others refused).
void SmartKeyBankCommand(int32_t Value, bool ToNetwork);
// 510/209: bank Index reserved for the transport keys (1), released (0) or toggled (-1); the
// macros on a reserved bank's keys lose their key.
void TransportMacrosCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The bridge's questions: the macro count (11, 12), a name (21, 22; Value the macro), every name
// (15), the OSC button count (211, 212), a button's state (221, 222; Value the button), every
// button's state (217), and "refresh the buttons" (218). Nothing without the bridge.
void MacroBridgeQuery(uint16_t SubID, int32_t Value);
// 511/201..204 on macro (Index >> 16), row (Index & $FFFF), with the record to insert or put
// over the row (none for 204; none elsewhere does nothing to the list).
void MacroCommandListCommand(uint16_t SubID, int32_t Index, const tMacroCommandRec* Record, bool ToNetwork);

// 511/205 inserts a copy of Record (an empty condition without one) at row (Index & $FFFF) of
// macro (Index >> 16); 511/208 removes that row. A macro or row not there changes nothing.
void MacroTriggerListCommand(uint16_t SubID, int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork);

// 511/0: the macro editor on macro Index opened (1), closed (0), toggled (-1), or closed when it
// is the front window and else brought to the front (2). Mirrored to the peers.
void MacroEditorPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The hidden condition commands on macro (Index >> 16), condition (Index & $FFFF); without a
// record the condition stays as it is. A macro or condition not there: nothing, nothing sent.
// 207: the condition takes the record's controller (remapped by the row's channel type), kind
// and value; a meter's value becomes 1.0.
void ConditionControlCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork);
// 209: the condition takes the record's kind and value and is armed again.
void ConditionTypeCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork);
// 206: the condition takes the record's value, held to the meter range or laid on its
// controller's value grid, and is armed again.
void ConditionValueCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork);
// 208 (as received or run by a macro): the condition and its trigger key go.
void ConditionRemoveCommand(int32_t Index, bool ToNetwork);
// 212: the editor's condition list selects row Index (0 is its heading; 0..conditions).
void ConditionRowCommand(int32_t Index, bool ToNetwork);
// 213: the editor shows trigger page Index (0..4).
void TriggerPageCommand(int32_t Index, bool ToNetwork);
// 1090/0, 1, 4, 5: the text "address,tag,arguments" (or a bare address) to the bridge's device
// DeviceID; nothing goes to the bridge without an address.
void MacroOSCCommand(uint16_t SubID, int32_t DeviceID, const std::string& Text, bool ToNetwork);
// The device a new macro OSC command is sent to: the bridge's last macro OSC device, or -1.
int32_t MacroOSCDeviceID();

// A macro OSC command's text, in its three parts: "address,tag,arguments".
// The new address with the old tag and arguments; without them the tag of SubID (4 s, 0 i, 1 f).
std::string ReplaceOSCAddress(const std::string& OldText, const std::string& NewAddress, uint16_t SubID);
// What stands before the first comma (the whole text without one), at most 255 characters.
std::string OSCAddressPart(const std::string& Text);
// What stands after the second comma; empty without it.
std::string OSCArgumentPart(const std::string& Text);
// The old address, SubID's tag and the new argument, at most 255 characters.
std::string ComposeOSCText(const std::string& OldText, uint16_t SubID, const std::string& Argument);

// -1, 0 or 1 by the two snapshots' places in the session's snapshot list.
int CompareSnapshotOrder(const tConsoleSnapshot* A, const tConsoleSnapshot* B);

// The lowest meter position below which a stepped meter condition starts (the standard's
// bottom less its top offset, less 2).
int32_t MeterConditionFloor();

// The operating level the meters are read at (the option), for meter conditions.
struct tMacroCommandsGlobals {
    int32_t MeterReferenceLevel = 22;
};
tMacroCommandsGlobals& MacroCommandsGlobals();

// Registers the commands above; runs once at start-up (WireProgram).
void RegisterMacroCommands();
// The editor's commands (sections 511 and 1090), in their order; part of RegisterMacroCommands.
void RegisterMacroEditorCommands();

} // namespace zx
