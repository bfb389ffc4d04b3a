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
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"

namespace zx {

namespace {

constexpr bool IsChannelCondition(uint8_t Type) { return Type == 20 || Type == 40 || Type == 60 || Type == 80; }
// Kinds of trigger that several macros may share.
constexpr bool IsSharedTrigger(uint8_t Type) {
    return Type == matGPIOn || Type == matGPIOff || Type == matOSCOn || Type == matOSCOff || IsChannelCondition(Type) ||
           Type == matSnapshots || (Type >= 128 && Type <= 154);
}

bool OnShownSmartKeyBank(const tMacroRec& M) {
    return IsSmartKey(M.AssignedType) && M.AssignedIndex / SmartKeysPerBank == MacrosList().SmartKeyBank;
}

constexpr int32_t SmartKeyBanks = 8;

void Announce(int32_t Index, bool SmartKeys) {
    if (!MacroListChanged().Empty()) MacroListChanged().Announce(tMacroListChange{Index, SmartKeys});
}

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
    const auto u = static_cast<uint32_t>(Value);
    for (int shift = 24; shift >= 0; shift -= 8) Block += static_cast<char>((u >> shift) & 0xFF);
}
void AppendName(std::string& Block, const std::string& Name) {
    Block += Name;
    Block += '\0';
    while (Block.size() % 4 != 0) Block += '\0';
}
void Answer(uint16_t SubID, const char* TypeTags, const std::string& Block) {
    BridgeCalls().WriteConsoleOSCCommand(BridgeControlRecord(MacroCommandSection, SubID), MacroCommandSection, 0,
                                         TypeTags,
                                         {reinterpret_cast<const uint8_t*>(Block.data()), Block.size()});
}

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
    const tMacrosList& list = MacrosList();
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

void MacrosPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacroFormCalls& form = MacroFormCalls();
    const bool open = form.MacrosFormOpen();
    if (Value < 0) Value = open ? 0 : 1;
    switch (Value) {
        case 0:
            if (open) form.CloseMacrosForm();
            break;
        case 1:
            if (!open) form.OpenMacrosForm();
            break;
        case 2:
            if (open && form.MacrosFormOnTop()) form.CloseMacrosForm();
            else if (open) form.BringMacrosFormToFront();
            break;
        default: return;
    }
    // The peers show what this console shows.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroCommandSection, mcMacrosPanel, Index, false, Value);
}

void ButtonPressCommand(int32_t Value) {
    if (Value < 0 || Value > 255) return;
    MacrosList().FireButton(matOSCOn, static_cast<uint8_t>(Value));
}

void MacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    // Only a new macro may name a place outside the list (it then goes at the end).
    if (SubID != mcNewMacro && !list.Macro(Index)) return;
    const int32_t countBefore = list.Count();
    switch (SubID) {
        case mcMoveMacro:
            MacroFormCalls().CloseMacroEditor(Index);
            list.MoveMacro(Index, Value);
            break;
        // Firing is the macro engine's; recalling changes nothing stored.
        case mcRecallMacro: MacroCalls().FireMacro(Index, !ToNetwork); break;
        case mcNewMacro: list.CreateItem(Index); break;
        case mcDuplicateMacro: list.DuplicateItem(Index); break;
        case mcDeleteMacro:
            MacroFormCalls().CloseMacroEditor(Index);
            list.DeleteMacro(Index);
            break;
        default: return;
    }
    if (SubID == mcRecallMacro) Announce(-1, false);
    else Changed(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, SubID, Index, Value);
    // The bridge hears a duplicate as a new macro, at the new macro's place: behind a macro that
    // was there before.
    uint16_t reported = SubID == mcDuplicateMacro ? mcNewMacro : SubID;
    int32_t at = Index;
    if (reported == mcNewMacro && Index < countBefore) ++at;
    SendMacroCommandToBridge(reported, at, 0, "");
}

void MacroNameCommand(int32_t Index, const std::string& Name, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index);
    if (!m) return;
    m->Name = Name.substr(0, MacroNameLength);
    Changed(Index, OnShownSmartKeyBank(*m));
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MacroCommandSection, mcRenameMacro, Index, m->Name.str());
    if (IsOSCButton(m->AssignedType)) AnswerButtonState(m->AssignedIndex);
    SendMacroCommandToBridge(mcRenameMacro, Index, 0, m->Name.str());
}

void MacroTriggerCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    tMacroRec* m = list.Macro(Index);
    if (!m) return;
    const bool wasKey = OnShownSmartKeyBank(*m);
    const uint8_t oldType = m->AssignedType;
    const auto t = static_cast<uint8_t>((Value / 256) % 256);
    const auto i = static_cast<uint8_t>(Value % 256);
    // Keys, F keys, banks, prev/next and the like belong to one macro at a time.
    if (!IsSharedTrigger(t))
        for (tMacroRec* other : list)
            if (other->AssignedType == t && other->AssignedIndex == i) {
                other->AssignedType = matNone;
                other->AssignedIndex = 0;
            }
    auto& prevNext = MacroData().PrevNextMacros;
    if (oldType == matPrevNext)
        for (pMacroRec& slot : prevNext)
            if (slot == m) slot = nullptr;
    if (t != oldType) {
        if (IsChannelCondition(oldType)) list.ClearChannelMacros(Index);
        if (oldType == matSnapshots) {
            tSnapshotList& snapshots = SnapshotList();
            for (int32_t s = 0; s < snapshots.Count(); ++s)
                if (snapshots.Items(s)->MacroIndex == Index) SetSnapshotMacroIndex(s, -1, false);
        }
    }
    if (Value < 65536) m->AssignedType = t;
    if (!(IsChannelCondition(t) && i == 255)) m->AssignedIndex = i;
    if (Value >= 65536) {
        // A condition on the channel, appended; a channel the console lacks gets none.
        const auto channelID = static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16);
        const tConsole* console = Console();
        if (console && console->FindChannelID(channelID)) {
            const int32_t row = m->TriggerList ? m->TriggerList->Count() : 0;
            MacroTriggerListCommand(mcInsertCondition, Index * 65536 + row, nullptr, false);
            if (m->TriggerList && row < m->TriggerList->Count()) {
                tMacroTriggerRec& condition = *m->TriggerList->Items(row);
                condition = tMacroTriggerRec{};
                condition.ControlID.Channel = static_cast<uint8_t>(channelID);
                condition.ControlID.ChannelType = static_cast<uint8_t>(channelID >> 8);
            }
        }
    }
    if (m->AssignedType == matPrevNext && m->AssignedIndex < prevNext.size()) prevNext[m->AssignedIndex] = m;
    // The snapshot prev and next keys fire their macros or step the snapshots.
    if (oldType == matPrevNext || m->AssignedType == matPrevNext) SnapshotsPanel().AssignSurfaceSwitches();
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

void SmartKeyBankCommand(int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value >= SmartKeyBanks) return;
    MacrosList().SmartKeyBank = Value;
    // The bank keys' lamps and the smart keys follow on the surfaces.
    Announce(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MacroCommandSection, mcSmartKeyBank, 0, false, Value);
}

void TransportMacrosCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    if (Index < 0 || Index >= 16) return;
    if (Value < 0) Value = list.ReservedForTransport == 0 ? 1 : 0;
    list.ReservedForTransport = Value != 0 ? static_cast<uint16_t>(1u << Index) : 0;
    // A reserved bank's keys carry the transport: their macros lose the key.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const tMacroRec* m = list.Macro(i);
        if (IsSmartKey(m->AssignedType) && ((list.ReservedForTransport >> (m->AssignedIndex / SmartKeysPerBank)) & 1))
            MacroTriggerCommand(i, 0, false);
    }
    Changed(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, mcTransportMacros, Index, Value);
}

void MacroBridgeQuery(uint16_t SubID, int32_t Value) {
    const tMacrosList& list = MacrosList();
    switch (SubID) {
        case mcCount:
        case mcCountQuery: SendMacroCommandToBridge(mcCount, 0, list.Count(), ""); break;
        case mcName:
        case mcNameQuery: AnswerName(Value); break;
        case mcNamesQuery:
            if (!BridgeCalls().BridgeLoaded()) break;
            for (int32_t i = 0; i < list.Count(); ++i) AnswerName(i);
            break;
        case mcButtonCount:
        case mcButtonCountQuery: {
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
            if (!Record) break;
            if (tMacroCommandRec* old = row < commands.Count() ? commands.Items(row) : nullptr;
                old && old->Size() == Record->Size()) {
                *old = *Record;
                commands.MarkChanged();
            } else {
                if (old) commands.Delete(row);
                commands.CreateItem(row, Record);
            }
            break;
        case mcRemoveCommand:
            if (row < commands.Count()) commands.Delete(row);
            break;
        default: return;
    }
    Changed(Index >> 16, false);
    if (!ToNetwork) return;
    if (Record)
        LinkCalls().NetBroadcastCommandData(MacroEditorCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Record->Bytes(), Record->Size()));
    else
        LinkCalls().NetBroadcastCommand(MacroEditorCommandSection, SubID, Index, 0);
}

void MacroTriggerListCommand(uint16_t SubID, int32_t Index, const tMacroTriggerRec* Record, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index >> 16);
    if (!m) return;
    const int32_t row = Index & 0xFFFF;
    if (!m->TriggerList) m->TriggerList = std::make_unique<tTriggerList>();
    tTriggerList& conditions = *m->TriggerList;
    switch (SubID) {
        case mcInsertCondition: conditions.CreateItem(row, Record); break;
        case mcRemoveCondition: {
            if (row >= conditions.Count()) return;
            // The trigger index forgets the condition when it fires this macro.
            const tMacroTriggerRec& gone = *conditions.Items(row);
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

void RegisterMacroCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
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
    auto query = [](tCommandList*, uint16_t SubID, int32_t, int32_t Value, bool) { MacroBridgeQuery(SubID, Value); };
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
    list.CreateHiddenItem(MacroCommandSection, mcButtonPress, "Buttons/press", MacroCommandSection,
                          [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { ButtonPressCommand(Value); }, 0,
                          255);
    // Without a record (a plain command from a peer or a macro) only a removal changes the list.
    auto rowCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        MacroCommandListCommand(SubID, Index, nullptr, ToNetwork);
    };
    list.CreateItem(MacroEditorCommandSection, mcInsertCommand, "Insert Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcCaptureCommand, "Capture Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcEditCommand, "Edit Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcRemoveCommand, "Remove Macro command", 0, rowCommand, 0, 0);
    // Without a record a condition comes in empty.
    auto conditionCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        MacroTriggerListCommand(SubID, Index, nullptr, ToNetwork);
    };
    list.CreateItem(MacroEditorCommandSection, mcInsertCondition, "Insert Macro command", 0, conditionCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcRemoveCondition, "Remove Macro command", 0, conditionCommand, 0, 0);
}

} // namespace zx
