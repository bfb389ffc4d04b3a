#pragma once
// The console commands that change the macro list (section 510) and a macro's command list
// (section 511): every change a user, a mirrored console or a macro makes goes through them,
// marks the session modified, is announced to the open views and is passed on to the network
// when it started here.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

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

// Registers the commands above; runs once at start-up (WireProgram).
void RegisterMacroCommands();

} // namespace zx
