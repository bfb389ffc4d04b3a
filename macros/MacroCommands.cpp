/*
 * Carries out the console's macro commands: changing the macro list, names, triggers and colours,
 * editing a macro's command rows and trigger conditions, and answering the bridge's questions.
 * RegisterMacroCommands enters handlers into the command list, and they hand Index, Value or
 * received data to the functions here. A typical change checks that its macro or row exists,
 * alters the list behind MacrosList, marks the session modified, tells listeners or the editor,
 * and broadcasts to the peers when ToNetwork is set. Row commands pack the macro into the upper 16
 * bits of Index and the row into the lower 16. A command function that calls another for part of
 * its work passes false for ToNetwork, so the peers get one command and not two.
 */
#include "macros/MacroCommands.h"

#include <algorithm>
#include <bitset>
#include <span>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/ViewsChanged.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// These types work through conditions on channels: MacroTriggerCommand clears the channel macros
// when a macro leaves one of them, and takes index 255 with them as "keep the stored index".
constexpr bool IsChannelCondition(uint8_t Type) { return Type == 20 || Type == 40 || Type == 60 || Type == 80; }
// Kinds of trigger that several macros may share.
constexpr bool IsSharedTrigger(uint8_t Type) {
    // A type missing here is exclusive: assigning it in MacroTriggerCommand takes it away from
    // whichever macro held the same type and index. A new trigger type that several macros may
    // share has to be added to this list.
    return Type == matGPIOn || Type == matGPIOff || Type == matOSCOn || Type == matOSCOff || IsChannelCondition(Type) ||
           Type == matSnapshots || (Type >= 128 && Type <= 154);
}

// Tells whether a change to this macro shows on the smart keys now displayed. The bank is the key
// index divided by the keys per bank, so the answer can change when either the assignment or the
// shown bank changes.
bool OnShownSmartKeyBank(const tMacroRec& M) {
    return IsSmartKey(M.AssignedType) && M.AssignedIndex / SmartKeysPerBank == MacrosList().SmartKeyBank;
}

// Banks run from 0 to 7; SmartKeyBankCommand refuses other values.
constexpr int32_t SmartKeyBanks = 8;

// Index -1 stands for a change not tied to one macro. This leaves the session's modified flag
// alone, so recalls and bank switches call it directly, while stored changes go through Changed.
void Announce(int32_t Index, bool SmartKeys) {
    if (!MacroListChanged().Empty()) MacroListChanged().Announce(tMacroListChange{Index, SmartKeys});
}

// The modified flag is set before the listeners run, so a listener that looks at it already sees
// the session as changed.
void Changed(int32_t Index, bool SmartKeys) {
    SetSessionModified(true);
    Announce(Index, SmartKeys);
}

// The bridge hears a change, while it is loaded and may report commands.
void SendMacroCommandToBridge(uint16_t SubID, int32_t Index, int32_t Value, const std::string& Text) {
    tBridgeCalls& bridge = BridgeCalls();
    if (!bridge.BridgeLoaded() || !bridge.BridgeEnabled()) return;
    bridge.WriteCommandFromConsole(BridgeControlRecord(MacroCommandSection, SubID), MacroCommandSection, Index, Value,
                                   Text);
}

// An answer's block: integers as four bytes, most significant first; names without their length,
// with zero bytes up to the next multiple of four (at least one).
void AppendInteger(std::string& Block, int32_t Value) {
    // The unsigned copy makes the shifts work on the plain bit pattern, negative values included.
    // 258 becomes the bytes 0, 0, 1, 2, and -1 becomes four bytes of 255.
    const auto u = static_cast<uint32_t>(Value);
    for (int shift = 24; shift >= 0; shift -= 8) Block += static_cast<char>((u >> shift) & 0xFF);
}
// "abc" takes four bytes with its zero and needs no more; "abcd" takes five and is filled up to
// eight. The padding looks at the size of the whole block, which works because the integers put in
// front are four bytes each.
void AppendName(std::string& Block, const std::string& Name) {
    Block += Name;
    Block += '\0';
    while (Block.size() % 4 != 0) Block += '\0';
}
// Makes no check of the bridge itself: callers test BridgeLoaded first. The block goes out with
// its explicit size, because it holds zero bytes that would end a C string early. TypeTags has to
// match the order in which the block was filled.
void Answer(uint16_t SubID, const char* TypeTags, const std::string& Block) {
    BridgeCalls().WriteConsoleOSCCommand(BridgeControlRecord(MacroCommandSection, SubID), MacroCommandSection, 0,
                                         TypeTags,
                                         {reinterpret_cast<const uint8_t*>(Block.data()), Block.size()});
}

// An index outside the list gets no answer at all, not an empty name.
void AnswerName(int32_t Index) {
    const tMacroRec* m = MacrosList().Macro(Index);
    if (!m || !BridgeCalls().BridgeLoaded()) return;
    std::string block;
    AppendInteger(block, Index);
    AppendName(block, m->Name.str());
    Answer(mcName, "is", block);
}

// Button B's state: the on-macro (type 9) while its state bit is set, the off-macro (10) while
// clear; either alone names itself.
void AnswerButtonState(int32_t B) {
    // When several macros share the button and type, the first in list order gives the name. With
    // both kinds present and the bit of button 5 set, the answer is 5, 1 and the on-macro's name.
    // The state sent is the stored bit even if just one kind exists.
    const tMacrosList& list = MacrosList();
    // The range check has to come before ExtButtonStates is indexed with B.
    if (B < 0 || B > 255 || !BridgeCalls().BridgeLoaded()) return;
    const tMacroRec *on = nullptr, *off = nullptr;
    for (const tMacroRec* m : list) {
        if (m->AssignedIndex != B) continue;
        if (m->AssignedType == matOSCOn && !on) on = m;
        if (m->AssignedType == matOSCOff && !off) off = m;
    }
    if (!on && !off) return;
    const bool state = list.ExtButtonStates[static_cast<size_t>(B)];
    const tMacroRec* named = on && off ? (state ? on : off) : on ? on : off;
    std::string block;
    AppendInteger(block, B);
    AppendInteger(block, state ? 1 : 0);
    AppendName(block, named->Name.str());
    Answer(mcButtonState, "iis", block);
}

} // namespace

tListenerList<const tMacroListChange&>& MacroListChanged() { return MacroData().ListChanged; }

// A negative Value toggles. It is replaced through the reference by 0 or 1, so the caller
// broadcasts the outcome and a peer whose panel is in the other state does not toggle the opposite
// way. False means an unknown value, on which the callers stop without broadcasting.
bool ApplyPanelCommand(int32_t& Value, bool IsOpen, const tPanelSteps& Steps) {
    if (Value < 0) Value = IsOpen ? 0 : 1;
    switch (Value) {
        case 0:
            if (IsOpen) Steps.Close();
            return true;
        // Runs even when the panel is already open, so a step that must not open twice has to
        // check for itself.
        case 1: Steps.Open(); return true;
        // Closes the panel if it is in front and raises it if it is behind another. A closed panel
        // stays closed, yet the command still counts as handled.
        case 2:
            if (IsOpen && Steps.OnTop()) Steps.Close();
            else if (IsOpen) Steps.BringToFront();
            return true;
        default: return false;
    }
}

void MacrosPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacroFormCalls& form = MacroFormCalls();
    const bool open = form.MacrosFormOpen();
    if (!ApplyPanelCommand(Value, open,
                           {[&] { return form.MacrosFormOnTop(); }, [&] { form.CloseMacrosForm(); },
                            [&] {
                                // ApplyPanelCommand calls this step for an open panel too, so the
                                // state read at the start keeps the form from being opened again.
                                if (!open) form.OpenMacrosForm();
                            },
                            [&] { form.BringMacrosFormToFront(); }}))
        return;
    // The peers show what this console shows.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroCommandSection, mcMacrosPanel, Index, false, Value);
    ViewsChanged() = true;
}

void ButtonPressCommand(int32_t Value) {
    // Checked before the narrowing cast, which would turn 256 into button 0.
    if (Value < 0 || Value > 255) return;
    MacrosList().FireButton(matOSCOn, static_cast<uint8_t>(Value));
}

// Covers the commands that act on the list as a whole. An unknown SubID returns before anything is
// announced, broadcast or reported.
void MacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    // Only a new macro may name a place outside the list (it then goes at the end).
    if (SubID != mcNewMacro && !list.Macro(Index)) return;
    // Taken before the switch, since creating or duplicating makes the list longer and the place
    // reported to the bridge depends on the old length.
    const int32_t countBefore = list.Count();
    switch (SubID) {
        case mcMoveMacro:
            // The editor is closed while Index still names this macro; after the move it can name
            // another one.
            MacroFormCalls().CloseMacroEditor(Index);
            list.MoveMacro(Index, Value);
            break;
        // Firing is the macro engine's; recalling changes nothing stored.
        case mcRecallMacro: MacroCalls().FireMacro(Index, !ToNetwork); break;
        case mcNewMacro: list.CreateItem(Index); break;
        case mcDuplicateMacro: list.DuplicateItem(Index); break;
        case mcDeleteMacro:
            // Closed before the deletion, while the macro that the editor may be showing still
            // exists.
            MacroFormCalls().CloseMacroEditor(Index);
            list.DeleteMacro(Index);
            break;
        default: return;
    }
    // A recall is announced without marking the session modified. The other commands can shift
    // macros to new indices, so they announce the whole list and the smart keys.
    if (SubID == mcRecallMacro) Announce(-1, false);
    else Changed(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, SubID, Index, Value);
    // The bridge hears a duplicate as a new macro, at the new macro's place: behind a macro that
    // was there before.
    uint16_t reported = SubID == mcDuplicateMacro ? mcNewMacro : SubID;
    // With five macros, duplicating macro 3 is reported as a new macro at 4, and so is a new macro
    // asked for at 3. A new macro asked for at 5 had no macro there before and is reported at 5.
    int32_t at = Index;
    if (reported == mcNewMacro && Index < countBefore) ++at;
    SendMacroCommandToBridge(reported, at, 0, "");
}

// The name is cut to MacroNameLength when stored, and the listeners, peers and bridge then work
// from the stored name, so none of them is sent the longer text.
void MacroNameCommand(int32_t Index, const std::string& Name, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index);
    if (!m) return;
    m->Name = Name.substr(0, MacroNameLength);
    Changed(Index, OnShownSmartKeyBank(*m));
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MacroCommandSection, mcRenameMacro, Index, m->Name.str());
    // A button's state answer carries the macro's name, so renaming a button macro sends that
    // answer again.
    if (IsOSCButton(m->AssignedType)) AnswerButtonState(m->AssignedIndex);
    SendMacroCommandToBridge(mcRenameMacro, Index, 0, m->Name.str());
}

// Value packs the index in its lowest byte, the type in the next and, for a channel condition, a
// channel ID in the upper 16 bits. 5125 is 20 * 256 + 5, so type 20 with index 5. The order
// matters: other holders are released first, then the macro's old type is cleaned up, and then the
// new one is stored.
void MacroTriggerCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    tMacroRec* m = list.Macro(Index);
    if (!m) return;
    // Asked before the assignment changes and again at the end: a macro that leaves the shown bank
    // has to refresh the smart keys just as one that enters it does.
    const bool wasKey = OnShownSmartKeyBank(*m);
    // Read before the loop below, which runs over this macro too and clears its type if it already
    // holds the requested trigger. The clean-up further down needs the type it had before.
    const uint8_t oldType = m->AssignedType;
    const auto t = static_cast<uint8_t>((Value / 256) % 256);
    const auto i = static_cast<uint8_t>(Value % 256);
    // Keys, F keys, banks, prev/next and the like belong to one macro at a time.
    if (!IsSharedTrigger(t))
        for (tMacroRec* other : list)
            if (other->AssignedType == t && other->AssignedIndex == i) {
                // The other macro stays in the list and keeps its commands; it just has no trigger
                // any more.
                other->AssignedType = matNone;
                other->AssignedIndex = 0;
            }
    // A slot must not go on pointing at a macro that gives up its prev/next trigger. If it merely
    // moves to another slot, the new one is filled further down.
    auto& prevNext = MacroData().PrevNextMacros;
    if (oldType == matPrevNext)
        for (pMacroRec& slot : prevNext)
            if (slot == m) slot = nullptr;
    // Links that belong to the old type are dropped only on a real change of type, so a new index
    // within the same type keeps the channel conditions and the snapshots' links.
    if (t != oldType) {
        if (IsChannelCondition(oldType)) list.ClearChannelMacros(Index);
        // Snapshots refer to their macro by index, so each one that names this macro is set to -1.
        // The false keeps these steps off the network, as the peers get the assignment itself.
        if (oldType == matSnapshots) {
            tSnapshotList& snapshots = SnapshotList();
            for (int32_t s = 0; s < snapshots.Count(); ++s)
                if (snapshots.Items(s)->MacroIndex == Index) SetSnapshotMacroIndex(s, -1, false);
        }
    }
    // A Value with a channel ID in its upper bits adds a condition and leaves the stored type as
    // it is.
    if (Value < 65536) m->AssignedType = t;
    // For a channel condition, 255 in the low byte means that no index is given, and the stored
    // one stays.
    if (!(IsChannelCondition(t) && i == 255)) m->AssignedIndex = i;
    if (Value >= 65536) {
        // A condition on the channel, appended; a channel the console lacks gets none.
        const auto channelID = static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16);
        // Without a console, or for a channel it does not have, no condition is added, but the
        // command is still announced and passed on.
        const tConsole* console = Console();
        if (console && console->FindChannelID(channelID)) {
            // The present count is the row after the last, so the condition is appended; a macro
            // without a trigger list starts at row 0, and the call below makes the list. Macro 2
            // with one condition gives 2 * 65536 + 1 = 131073. ToNetwork is false because the
            // peers add the condition themselves from the Value broadcast at the end.
            const int32_t row = m->TriggerList ? m->TriggerList->Count() : 0;
            MacroTriggerListCommand(mcInsertCondition, Index * 65536 + row, nullptr, false);
            // Looks again after the insertion, so nothing is written to a row that was not made.
            if (m->TriggerList && row < m->TriggerList->Count()) {
                tMacroTriggerRec& condition = *m->TriggerList->Items(row);
                // Starts from default values, so that apart from the channel nothing is preset in
                // the new condition.
                condition = tMacroTriggerRec{};
                // The low byte of the ID is the channel and the high byte its type: 0x0305 gives
                // channel 5 of type 3.
                condition.ControlID.Channel = static_cast<uint8_t>(channelID);
                condition.ControlID.ChannelType = static_cast<uint8_t>(channelID >> 8);
            }
        }
    }
    // The stored index can be as high as 255, so it is held against the number of slots before
    // use. Writing the slot also replaces a macro that held it until now.
    if (m->AssignedType == matPrevNext && m->AssignedIndex < prevNext.size()) prevNext[m->AssignedIndex] = m;
    // The snapshot prev and next keys fire their macros or step the snapshots.
    if (oldType == matPrevNext || m->AssignedType == matPrevNext) SnapshotsPanel().AssignSurfaceSwitches();
    // The smart keys are refreshed if the macro was on the shown bank before or is on it now.
    Changed(Index, wasKey || OnShownSmartKeyBank(*m));
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, mcAssignMacro, Index, Value);
}

void MacroColourCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index);
    if (!m) return;
    m->Colour = static_cast<TColor>(Value);
    Changed(Index, OnShownSmartKeyBank(*m));
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, mcMacroColour, Index, Value);
}

// The shown bank is a matter of display: the change is announced but does not mark the session
// modified.
void SmartKeyBankCommand(int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value >= SmartKeyBanks) return;
    MacrosList().SmartKeyBank = Value;
    // The bank keys' lamps and the smart keys follow on the surfaces.
    Announce(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroCommandSection, mcSmartKeyBank, 0, false, Value);
}

// Reserves one smart key bank for the transport, or none. ReservedForTransport is a 16-bit mask
// with one bit per bank, which is why Index must lie in 0..15.
void TransportMacrosCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    if (Index < 0 || Index >= 16) return;
    // A negative Value toggles: any reservation, whichever bank it is for, turns off, and
    // otherwise bank Index is reserved. Value is overwritten so that the peers get the resolved
    // state.
    if (Value < 0) Value = list.ReservedForTransport == 0 ? 1 : 0;
    // Assigns the mask instead of adding to it, so a new reservation replaces the earlier one.
    // Index 3 gives 1 << 3 = 8, and Value 0 clears every bank.
    list.ReservedForTransport = Value != 0 ? static_cast<uint16_t>(1u << Index) : 0;
    // A reserved bank's keys carry the transport: their macros lose the key.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const tMacroRec* m = list.Macro(i);
        // The key's bank number picks the bit to test. The trigger is removed by the ordinary
        // assignment with Value 0, which also refreshes the displays; it stays off the network
        // because the transport command sent at the end covers it.
        if (IsSmartKey(m->AssignedType) && ((list.ReservedForTransport >> (m->AssignedIndex / SmartKeysPerBank)) & 1))
            MacroTriggerCommand(i, 0, false);
    }
    Changed(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, mcTransportMacros, Index, Value);
}

// Answers in two ways. Counts and the refresh go out as commands, for which the bridge must be
// both loaded and enabled; names and button states go out as blocks and need it only loaded. The
// plain and the "?" form of a question share one branch.
void MacroBridgeQuery(uint16_t SubID, int32_t Value) {
    const tMacrosList& list = MacrosList();
    switch (SubID) {
        case mcCount:
        case mcCountQuery: SendMacroCommandToBridge(mcCount, 0, list.Count(), ""); break;
        case mcName:
        case mcNameQuery: AnswerName(Value); break;
        case mcNamesQuery:
            // AnswerName tests this as well; asking once here saves walking the whole list for
            // nothing.
            if (!BridgeCalls().BridgeLoaded()) break;
            for (int32_t i = 0; i < list.Count(); ++i) AnswerName(i);
            break;
        case mcButtonCount:
        case mcButtonCountQuery: {
            // This is the highest button index plus one, not the number of button macros: macros
            // on buttons 0 and 7 give 8. Without button macros it is 0.
            int32_t n = 0;
            for (const tMacroRec* m : list)
                if (IsOSCButton(m->AssignedType)) n = std::max<int32_t>(n, m->AssignedIndex + 1);
            SendMacroCommandToBridge(mcButtonCount, 0, n, "");
            break;
        }
        case mcButtonState:
        case mcButtonStateQuery: AnswerButtonState(Value); break;
        case mcButtonStatesQuery: {
            if (!BridgeCalls().BridgeLoaded()) break;
            // An on-macro and an off-macro can share one button, and AnswerButtonState covers both
            // in one answer, so the bits keep each button from being answered twice.
            std::bitset<256> answered;
            for (const tMacroRec* m : list)
                if (IsOSCButton(m->AssignedType) && !answered[m->AssignedIndex]) {
                    answered[m->AssignedIndex] = true;
                    AnswerButtonState(m->AssignedIndex);
                }
            break;
        }
        case mcButtonsRefresh: SendMacroCommandToBridge(mcButtonsRefresh, 0, 0, ""); break;
        default: break;
    }
}

// Index is (macro << 16) + row. A macro without a command list is left alone, since this function
// never makes one, unlike MacroTriggerListCommand.
void MacroCommandListCommand(uint16_t SubID, int32_t Index, const tMacroCommandRec* Record, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index >> 16);
    if (!m || !m->CommandList) return;
    tMacroCommandList& commands = *m->CommandList;
    const int32_t row = Index & 0xFFFF;
    switch (SubID) {
        case mcInsertCommand:
        case mcCaptureCommand:
            if (Record) commands.CreateItem(row, Record);
            break;
        case mcEditCommand:
            // A row not there is refused, not passed on.
            if (row >= commands.Count()) return;
            if (!Record) break;
            // Records differ in size. One of the same size is overwritten in place; one of another
            // size cannot be, so the old row is deleted and the new record inserted at the same
            // row.
            if (tMacroCommandRec* old = row < commands.Count() ? commands.Items(row) : nullptr;
                old && old->Size() == Record->Size()) {
                *old = *Record;
                // Writing through the row pointer goes past the list's own methods, so the list
                // has to be told of the change.
                commands.MarkChanged();
            } else {
                if (old) commands.Delete(row);
                commands.CreateItem(row, Record);
            }
            break;
        case mcRemoveCommand:
            // A row that is not there ends the command before the session is marked or the peers
            // are told.
            if (row >= commands.Count()) return;
            commands.Delete(row);
            break;
        default: return;
    }
    Changed(Index >> 16, false);
    if (!ToNetwork) return;
    // With a record, its bytes go out as data, the form that the registered data handler reads
    // back; without one a plain command is enough.
    if (Record)
        LinkCalls().NetBroadcastCommandData(MacroEditorCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Record->Bytes(), Record->Size()));
    else
        LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, SubID, Index, 0);
}

// Index is packed as for the command rows. An insertion without a record makes an empty condition,
// which MacroTriggerCommand relies on when it fills the row in afterwards.
void MacroTriggerListCommand(uint16_t SubID, int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index >> 16);
    if (!m) return;
    const int32_t row = Index & 0xFFFF;
    // Made on first need, so a macro can be without a trigger list and readers elsewhere have to
    // test for null.
    if (!m->TriggerList) m->TriggerList = std::make_unique<tTriggerList>();
    tTriggerList& conditions = *m->TriggerList;
    switch (SubID) {
        case mcInsertCondition: conditions.CreateItem(row, Record); break;
        case mcRemoveCondition: {
            if (row >= conditions.Count()) return;
            // The trigger index forgets the condition when it fires this macro.
            const tMacroTriggerRec& gone = *conditions.Items(row);
            // This has to happen before the deletion, because the key is worked out from a
            // reference into the row. An entry with the same key that belongs to another macro is
            // left in place.
            if (auto* index = MacroData().MacroTriggerIndex.get()) {
                auto it = index->find(tMacroTriggerKey::Of(gone));
                if (it != index->end() && it->second == m) index->erase(it);
            }
            conditions.Delete(row);
            break;
        }
        default: return;
    }
    Changed(Index >> 16, false);
    if (!ToNetwork) return;
    if (Record) {
        const auto bytes = Record->ToBytes();
        LinkCalls().NetBroadcastCommandData(MacroEditorCommandSection, SubID, Index, bytes);
    } else {
        LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, SubID, Index, 0);
    }
}

namespace {

// Held inside the function so that it is built on first use, whatever order the static objects of
// the program are initialised in.
tMacroCommandsGlobals& CommandsGlobals() {
    static tMacroCommandsGlobals g;
    return g;
}
// The constant exists for its initialiser, which registers the reset at program start. A unit
// reset then puts these globals back to their default values.
const bool CommandsResetRegistered =
    RegisterUnitReset("MacroCommandsGlobals", [] { CommandsGlobals() = tMacroCommandsGlobals{}; });

// A macro's condition addressed by (macro << 16) + row; null for either not there.
tMacroTriggerRec* ConditionAt(int32_t Index, tMacroRec*& Macro) {
    // Macro is filled in even when the row is missing, so callers go by the returned pointer. That
    // pointer leads into the list and must not be kept across an insertion or removal.
    Macro = MacrosList().Macro(Index >> 16);
    if (!Macro || !Macro->TriggerList) return nullptr;
    const int32_t row = Index & 0xFFFF;
    return row < Macro->TriggerList->Count() ? Macro->TriggerList->Items(row) : nullptr;
}

// Sends the record as it was received, not the row as stored. A peer therefore applies the same
// remapping or range check to its own row.
void BroadcastCondition(uint16_t SubID, int32_t Index, const tMacroTriggerRec* Record) {
    if (Record) {
        const auto bytes = Record->ToBytes();
        LinkCalls().NetBroadcastCommandData(MacroEditorCommandSection, SubID, Index, bytes);
    } else {
        LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, SubID, Index, 0);
    }
}

// The output side's level modules of busses and the solo channel, the control groups' fader.
void RemapConditionModule(tControlID& ID, uint8_t RowChannelType) {
    // Only input-module parameters 32 to 55 count as levels. On a ctBusses row, parameter 40 of
    // mtInput moves to mtBussTrim, while parameter 60 keeps its module.
    const bool level = ID.Module == mtInput && ID.Parameter >= 32 && ID.Parameter <= 55;
    switch (RowChannelType) {
        case ctAuxOutputs:
        case ctGroupOutputs:
        case ctBusses:
        case ctMatrixOutputs:
            if (level) ID.Module = mtBussTrim;
            break;
        case ctControlGroups:
        case ctMultis:
            if (ID.Module == mtFader) ID.Module = mtControlGroup;
            break;
        case ctSolo:
            if (level) ID.Module = mtSolo;
            break;
        default: break;
    }
}

const tController* ConditionController(const tControlID& ID) {
    const tConsole* console = Console();
    return console ? console->FindControllerID(ID) : nullptr;
}

// The meter standard's top offset and bottom position.
constexpr std::array<int32_t, 9> MeterTopOffsets = {0, -4, 4, 8, 4, 4, 14, -4, -4};
// Both tables are indexed by the meter standard and must stay the same length: the code tests the
// index against MeterTopOffsets alone before reading either.
constexpr std::array<int32_t, 9> MeterBottoms = {136, 140, 142, 140, 196, 196, 164, 211, 211};

// Parameters 32 and 48 count in every module, but 64 only in output routing.
bool IsMeterCondition(const tControlID& ID) {
    return ID.Parameter == 32 || ID.Parameter == 48 || (ID.Parameter == 64 && ID.Module == mtOutputRouting);
}

// A meter's value held inside its standard's range; any other value laid on its controller's
// value grid.
float CheckedConditionValue(const tMacroTriggerRec& Record) {
    // For standard 2 with a reference level of 18, top is 4 + 2 * (18 - 16) = 8. Values above 255
    // - 8 = 247 are held at 247, and values below 142 - 8 - 1 = 133 become 1.
    float v = Record.ConditionalValue;
    if (IsMeterCondition(Record.ControlID)) {
        const size_t standard = ConsoleMapGlobals().ConsoleRec.MeterStandard;
        // A standard without table entries leaves the value as it came.
        if (standard >= MeterTopOffsets.size()) return v;
        int32_t top = MeterTopOffsets[standard];
        // Standard 0 does not depend on the reference level; for the others, each step above 16
        // moves the top by 2.
        if (standard != 0) top += 2 * (CommandsGlobals().MeterReferenceLevel - 16);
        if (v > 255.0f - static_cast<float>(top)) v = 255.0f - static_cast<float>(top);
        if (v < static_cast<float>(MeterBottoms[standard] - top - 1)) v = 1.0f;
        return v;
    }
    const tController* c = ConditionController(Record.ControlID);
    // Without a controller or a response table there is no grid to lay the value on, so it stays
    // as given, as it does for data type 2.
    if (!c || !c->Lib || c->Lib->DataType == 2 || !c->Lib->ResponseLUT) return v;
    if (c->ID.Module == mtFader && c->ID.Parameter == 4) return v;
    return (*c->Lib->ResponseLUT)[static_cast<size_t>(c->ResponseLUTIndex(false, v))];
}

// Splits "address,tag,arguments": no comma, all is the address; one comma, no tag either.
struct tOSCParts {
    std::string Address, Tag, Arguments;
};
// "/a,i,5" splits into "/a", "i" and "5". Only the first two commas divide, so in "/a,s,x,y" the
// arguments are "x,y".
tOSCParts SplitOSCText(const std::string& Text) {
    tOSCParts p;
    const size_t first = Text.find(',');
    if (first == std::string::npos) {
        p.Address = Text;
        return p;
    }
    p.Address = Text.substr(0, first);
    const std::string rest = Text.substr(first + 1);
    const size_t second = rest.find(',');
    // With a single comma the text behind it is not used: "/a,5" gives the address "/a" and
    // nothing else.
    if (second == std::string::npos) return p;
    p.Tag = rest.substr(0, std::min<size_t>(second, 255));
    p.Arguments = rest.substr(second + 1);
    return p;
}

// Null means that the kind has no type tag, as with the address-only command; callers then leave
// the tag out of the text.
const char* OSCTagOf(uint16_t SubID) {
    switch (SubID) {
        case mcStringOSC: return "s";
        case mcIntegerOSC: return "i";
        case mcFloatOSC: return "f";
        default: return nullptr;
    }
}

constexpr size_t OSCTextLength = 255;

} // namespace

tMacroCommandsGlobals& MacroCommandsGlobals() { return CommandsGlobals(); }

// Follows the same rules as the macros panel, but the open step runs for an open editor too and
// passes Index on each time. Value is already resolved when it is broadcast, so a toggle reaches
// the peers as 0 or 1.
void MacroEditorPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacroFormCalls& form = MacroFormCalls();
    if (!ApplyPanelCommand(Value, form.MacroEditorOpen(),
                           {[&] { return form.MacroEditorOnTop(); }, [&] { form.CloseMacroEditorForm(); },
                            [&] { form.OpenMacroEditor(Index); }, [&] { form.BringMacroEditorToFront(); }}))
        return;
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroEditorCommandSection, mcMacroEditorPanel, Index, false, Value);
    ViewsChanged() = true;
}

// Points an existing condition at another control. The row keeps its own channel and channel type
// and takes only module, band and parameter from the record, so the record's channel has no effect
// here.
void ConditionControlCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork) {
    tMacroRec* m = nullptr;
    tMacroTriggerRec* row = ConditionAt(Index, m);
    if (!row) return;
    if (Record) {
        tControlID id = Record->ControlID;
        // Remapped by the row's channel type, since the control will be looked up on the row's
        // channel and not on the one in the record.
        RemapConditionModule(id, row->ControlID.ChannelType);
        row->ControlID.Module = id.Module;
        row->ControlID.Band = id.Band;
        row->ControlID.Parameter = id.Parameter;
        row->AssignedType = Record->AssignedType;
        row->ConditionalValue = Record->ConditionalValue;
    }
    // For a controller of data type 3 the value is fixed at 1. This comes after the record is
    // copied, so it overrides the value sent along, and it applies without a record too.
    if (const tController* c = ConditionController(row->ControlID); c && c->Lib && c->Lib->DataType == 3)
        row->ConditionalValue = 1.0f;
    tMacroFormCalls& form = MacroFormCalls();
    // The condition list shows condition n in its row n + 1.
    if (form.MacroEditorOpen()) form.ConditionsChanged((Index & 0xFFFF) + 1, false, true);
    SetSessionModified(true);
    if (ToNetwork) BroadcastCondition(mcConditionControl, Index, Record);
}

void ConditionTypeCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork) {
    tMacroRec* m = nullptr;
    tMacroTriggerRec* row = ConditionAt(Index, m);
    if (!row) return;
    if (Record) {
        row->AssignedType = Record->AssignedType;
        row->ConditionalValue = Record->ConditionalValue;
    }
    // Cleared because the flag was set under the old type or value.
    row->Condition = false;
    tMacroFormCalls& form = MacroFormCalls();
    if (form.MacroEditorOpen()) {
        // Comes after the new type is stored, as the row itself is handed over. The macro is added
        // only with the editor open, its conditional trigger enabled and one of the channel
        // condition types.
        if (form.ConditionalTriggerEnabled() && IsChannelCondition(row->AssignedType)) AddToMacroTriggerList(m, *row);
        form.ConditionsChanged(-1, true, true);
    }
    SetSessionModified(true);
    if (ToNetwork) BroadcastCondition(mcConditionType, Index, Record);
}

void ConditionValueCommand(int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork) {
    tMacroRec* m = nullptr;
    tMacroTriggerRec* row = ConditionAt(Index, m);
    if (!row) return;
    row->Condition = false;
    // The check goes by the control named in the record and not by the row's, so the sender has to
    // fill in ControlID for the limits to fit.
    if (Record) row->ConditionalValue = CheckedConditionValue(*Record);
    tMacroFormCalls& form = MacroFormCalls();
    if (form.MacroEditorOpen()) form.ConditionsChanged(-1, false, false);
    SetSessionModified(true);
    if (ToNetwork) BroadcastCondition(mcConditionValue, Index, Record);
}

// Looks the condition up first, so that a missing one neither refreshes the editor nor reaches the
// peers. The shared removal then clears the trigger index and marks the session, with its own
// broadcast off because this function sends one at the end.
void ConditionRemoveCommand(int32_t Index, bool ToNetwork) {
    tMacroRec* m = nullptr;
    if (!ConditionAt(Index, m)) return;
    MacroTriggerListCommand(mcRemoveCondition, Index, nullptr, false);
    tMacroFormCalls& form = MacroFormCalls();
    if (form.MacroEditorOpen()) form.ConditionsChanged(0, false, false);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, mcRemoveCondition, Index, 0);
}

void ConditionRowCommand(int32_t Index, bool ToNetwork) {
    if (Index < 0) return;
    tMacroFormCalls& form = MacroFormCalls();
    if (form.MacroEditorOpen()) {
        // Row 0 is the list's heading: rows 0..conditions of the edited macro.
        const tMacroRec* m = MacrosList().Macro(form.EditedMacro());
        // A macro with three conditions accepts rows 0 to 3. Row 4 is refused and not broadcast.
        // With no editor open there is nothing to check against, and the row is passed on as it
        // came.
        const int32_t conditions = m && m->TriggerList ? m->TriggerList->Count() : 0;
        if (Index > conditions) return;
        form.SelectConditionRow(Index);
    }
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, mcConditionRow, Index, 0);
}

void TriggerPageCommand(int32_t Index, bool ToNetwork) {
    if (Index < 0 || Index > 4) return;
    tMacroFormCalls& form = MacroFormCalls();
    if (form.MacroEditorOpen()) form.ShowTriggerPage(Index);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroEditorCommandSection, mcTriggerPage, Index, false, 0);
}

// DeviceID arrives as the command's Index. A text with no address, such as one that starts with a
// comma, is not written to the bridge. The peers get the whole text and not its parts.
void MacroOSCCommand(uint16_t SubID, int32_t DeviceID, const std::string& Text, bool ToNetwork) {
    const tOSCParts parts = SplitOSCText(Text);
    if (!parts.Address.empty()) BridgeCalls().WriteMacroOSCCommand(DeviceID, parts.Address, parts.Tag, parts.Arguments);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MacroOSCSection, SubID, DeviceID, Text);
}

// One below the lowest value that CheckedConditionValue keeps. Standard 2 at reference level 18
// gives 142 - 8 - 2 = 132, where 133 is the first value kept. An unknown standard gives 0.
int32_t MeterConditionFloor() {
    const size_t standard = ConsoleMapGlobals().ConsoleRec.MeterStandard;
    if (standard >= MeterTopOffsets.size()) return 0;
    int32_t top = MeterTopOffsets[standard];
    if (standard != 0) top += 2 * (CommandsGlobals().MeterReferenceLevel - 16);
    return MeterBottoms[standard] - top - 2;
}

int32_t MacroOSCDeviceID() { return BridgeCalls().MacroOSCDeviceID(); }

// Everything from the first comma on is kept, so "/a,i,5" with the address "/b" becomes "/b,i,5".
// A text without a comma gets the tag of its kind and an empty argument: "/b,i," for an integer,
// plain "/b" for an address-only command.
std::string ReplaceOSCAddress(const std::string& OldText, const std::string& NewAddress, uint16_t SubID) {
    if (const size_t comma = OldText.find(','); comma != std::string::npos) return NewAddress + OldText.substr(comma);
    const char* tag = OSCTagOf(SubID);
    return tag ? NewAddress + "," + tag + "," : NewAddress;
}

// Without a comma find returns the largest size, so the limit of 255 characters applies.
std::string OSCAddressPart(const std::string& Text) { return Text.substr(0, std::min(Text.find(','), OSCTextLength)); }

// The argument begins after the second comma: "/a,i,5" gives "5", and a text with fewer than two
// commas gives an empty string.
std::string OSCArgumentPart(const std::string& Text) {
    const size_t first = Text.find(',');
    if (first == std::string::npos) return {};
    const size_t second = Text.find(',', first + 1);
    return second == std::string::npos ? std::string() : Text.substr(second + 1);
}

// Only the address survives from the old text; the tag follows SubID. "/a,i,5" with mcFloatOSC and
// "1.5" becomes "/a,f,1.5". The result is cut at 255 characters, so an overlong text loses the end
// of its argument.
std::string ComposeOSCText(const std::string& OldText, uint16_t SubID, const std::string& Argument) {
    std::string text = OldText.substr(0, OldText.find(','));
    if (const char* tag = OSCTagOf(SubID)) text += std::string(",") + tag;
    text += "," + Argument;
    return text.substr(0, OSCTextLength);
}

// Orders snapshots by their place in the list, with the -1, 0 or 1 that a sort comparison expects.
int CompareSnapshotOrder(const tConsoleSnapshot* A, const tConsoleSnapshot* B) {
    const tSnapshotList& list = SnapshotList();
    const int a = list.IndexOf(A), b = list.IndexOf(B);
    return a < b ? -1 : a > b ? 1 : 0;
}

void RegisterMacroCommands() {
    // The list has to exist before CommandList is asked for it.
    EnsureCommandList();
    tCommandList& list = CommandList();
    // One handler serves all list commands, since MacroListCommand tells them apart by SubID.
    auto listCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        MacroListCommand(SubID, Index, Value, ToNetwork);
    };
    list.CreateItem(MacroCommandSection, mcMacrosPanel, "Macros panel", MacroCommandSection,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MacrosPanelCommand(Index, Value, ToNetwork);
                    }, 0, 1);
    list.CreateHiddenItem(MacroCommandSection, mcRecallMacro, "Recall Macro", MacroCommandSection, listCommand, 0, 0);
    list.CreateHiddenItem(MacroCommandSection, mcNewMacro, "New Macro", MacroCommandSection, listCommand, 0, 0);
    list.CreateItem(MacroCommandSection, mcDuplicateMacro, "Duplicate Macro", 0, listCommand, 0, 0);
    list.CreateHiddenTextItem(MacroCommandSection, mcRenameMacro, "Rename Macro", MacroCommandSection,
                              [](tCommandList*, uint16_t, int32_t Index, const std::string& Text, bool ToNetwork) {
                                  MacroNameCommand(Index, Text, ToNetwork);
                              });
    list.CreateHiddenItem(MacroCommandSection, mcDeleteMacro, "Delete Macro", MacroCommandSection, listCommand, 0, 0);
    list.CreateHiddenItem(MacroCommandSection, mcMoveMacro, "Move Macro", MacroCommandSection, listCommand, 0, 0);
    list.CreateItem(MacroCommandSection, mcAssignMacro, "Assign Macro", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MacroTriggerCommand(Index, Value, ToNetwork);
                    }, 0, 0);
    list.CreateItem(MacroCommandSection, mcMacroColour, "Macro Colour", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MacroColourCommand(Index, Value, ToNetwork);
                    }, 0, 0);
    list.CreateItem(MacroCommandSection, mcSmartKeyBank, "Smart Key Bank", 0,
                    [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                        SmartKeyBankCommand(Value, ToNetwork);
                    }, 0, 0);
    list.CreateItem(MacroCommandSection, mcTransportMacros, "Transport Macros", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        TransportMacrosCommand(Index, Value, ToNetwork);
                    }, 0, 0);
    // Index and ToNetwork are dropped: a question changes nothing, so the peers need not hear of
    // it.
    auto query = [](tCommandList*, uint16_t SubID, int32_t, int32_t Value, bool) { MacroBridgeQuery(SubID, Value); };
    // Max is the highest Value each question takes: an index for a name or a button, and 0 where
    // the question has no argument.
    const struct {
        uint16_t SubID;
        const char* Description;
        int32_t Max;
    } queries[] = {{mcCountQuery, "count/?", 0},          {mcCount, "count", 0},
                   {mcNamesQuery, "names/?", 0},          {mcNameQuery, "name/?", 9999},
                   {mcName, "name", 9999},                {mcButtonCountQuery, "Buttons/count/?", 0},
                   {mcButtonCount, "Buttons/count", 0},   {mcButtonStatesQuery, "Buttons/?", 0},
                   {mcButtonsRefresh, "Buttons/!", 0},    {mcButtonStateQuery, "Buttons/state/?", 255},
                   {mcButtonState, "Buttons/state", 255}};
    for (const auto& q : queries)
        list.CreateHiddenItem(MacroCommandSection, q.SubID, q.Description, MacroCommandSection, query, 0, q.Max);
    // A press is not passed to the peers from here, as the handler ignores ToNetwork.
    list.CreateHiddenItem(MacroCommandSection, mcButtonPress, "Buttons/press", MacroCommandSection,
                          [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { ButtonPressCommand(Value); }, 0,
                          255);
    RegisterMacroEditorCommands();
}

void RegisterMacroEditorCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    list.CreateItem(MacroEditorCommandSection, mcMacroEditorPanel, "Macro Editor panel", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MacroEditorPanelCommand(Index, Value, ToNetwork);
                    }, 0, 1);
    // A plain command (from a peer or a macro) brings no record: only a removal changes the
    // list then. A record arrives as the command's data and is taken within its stated size.
    auto rowCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        MacroCommandListCommand(SubID, Index, nullptr, ToNetwork);
    };
    auto rowData = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool ToNetwork) {
        // The received bytes are turned into a record first; if that fails, the command is dropped
        // without touching the macro.
        const auto record = tMacroCommandRec::FromReceived(
            {reinterpret_cast<const uint8_t*>(Data.data()), Data.size()});
        if (record) MacroCommandListCommand(SubID, Index, record.get(), ToNetwork);
    };
    for (const auto& [subID, name] : {std::pair{mcInsertCommand, "Insert Macro command"},
                                      std::pair{mcCaptureCommand, "Capture Macro command"},
                                      std::pair{mcEditCommand, "Edit Macro command"},
                                      std::pair{mcRemoveCommand, "Remove Macro command"}})
        list.CreateItem(MacroEditorCommandSection, subID, name, 0, rowCommand, 0, 0)->ProcessText = rowData;
    // Without a record a condition comes in empty.
    auto conditionCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        MacroTriggerListCommand(SubID, Index, nullptr, ToNetwork);
    };
    // Has two ways in: a plain command inserts an empty condition, while one with data inserts the
    // received record, or nothing if the data cannot be read.
    list.CreateItem(MacroEditorCommandSection, mcInsertCondition, "Insert Macro command", 0, conditionCommand, 0, 0)
        ->ProcessText = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool ToNetwork) {
        if (const auto record = tMacroTriggerRec::FromReceived({reinterpret_cast<const uint8_t*>(Data.data()), Data.size()}))
            MacroTriggerListCommand(SubID, Index, &*record, ToNetwork);
    };
    list.CreateItem(MacroEditorCommandSection, mcRemoveCondition, "Remove Macro command", 0, conditionCommand, 0, 0);
    auto osc = [](tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
        MacroOSCCommand(SubID, Index, Text, ToNetwork);
    };
    for (const auto& [subID, name] : {std::pair{mcStringOSC, "String OSC"}, std::pair{mcIntegerOSC, "Integer OSC"},
                                      std::pair{mcFloatOSC, "Float OSC"},
                                      std::pair{mcAddressOnlyOSC, "Address Only OSC"}})
        list.CreateTextItem(MacroOSCSection, subID, name, MacroOSCGroup, osc);
    // The condition commands: a record as the command's data, or none with a plain command.
    using tConditionHandler = void (*)(int32_t, const tMacroTriggerRec*, bool);
    // This helper uses the list by reference only while it registers. The handlers it stores
    // outlive this function, so they hold their own copy of the Handler pointer.
    auto condition = [&list](uint16_t SubID, const char* Name, tConditionHandler Handler) {
        tCommandRec* r = list.CreateHiddenItem(
            MacroEditorCommandSection, SubID, Name, MacroEditorCommandSection,
            [Handler](tCommandList*, uint16_t, int32_t Index, int32_t, bool ToNetwork) { Handler(Index, nullptr, ToNetwork); },
            0, 0);
        // Data that does not yield a record is dropped; it is not treated as a plain command
        // without a record.
        r->ProcessText = [Handler](tCommandList*, uint16_t, int32_t Index, const std::string& Data, bool ToNetwork) {
            if (const auto record =
                    tMacroTriggerRec::FromReceived({reinterpret_cast<const uint8_t*>(Data.data()), Data.size()}))
                Handler(Index, &*record, ToNetwork);
        };
    };
    // The three share one description and differ by sub ID and handler.
    condition(mcConditionControl, "Conditional Macro Trigger", &ConditionControlCommand);
    condition(mcConditionType, "Conditional Macro Trigger", &ConditionTypeCommand);
    condition(mcConditionValue, "Conditional Macro Trigger", &ConditionValueCommand);
    // Registered after the visible removal, so every look-up of 511/208 finds this one.
    list.CreateHiddenItem(MacroEditorCommandSection, mcRemoveCondition, "Conditional Macro Trigger",
                          MacroEditorCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t, bool ToNetwork) {
                              ConditionRemoveCommand(Index, ToNetwork);
                          }, 0, 0);
    list.CreateHiddenItem(MacroEditorCommandSection, mcConditionRow, "Set Condtional Row", MacroEditorCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t, bool ToNetwork) {
                              ConditionRowCommand(Index, ToNetwork);
                          }, 0, 0);
    list.CreateHiddenItem(MacroEditorCommandSection, mcTriggerPage, "Active Trigger Page", MacroEditorCommandSection,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t, bool ToNetwork) {
                              TriggerPageCommand(Index, ToNetwork);
                          }, 0, 0);
}

} // namespace zx
