#include "macros/MacroCommands.h"

#include <algorithm>
#include <span>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "macros/MacroData.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The macro keys of one smart-key bank.
constexpr int32_t SmartKeysPerBank = 10;

constexpr bool IsSmartKey(uint8_t Type) { return Type == matSmartKeyOn || Type == matSmartKeyOff; }
constexpr bool IsChannelCondition(uint8_t Type) { return Type == 20 || Type == 40 || Type == 60 || Type == 80; }
// Kinds of trigger that several macros may share.
constexpr bool IsSharedTrigger(uint8_t Type) {
    return Type == matGPIOn || Type == matGPIOff || Type == matOSCOn || Type == matOSCOff || IsChannelCondition(Type) ||
           Type == matSnapshots || (Type >= 128 && Type <= 154);
}

bool OnShownSmartKeyBank(const tMacroRec& M) {
    return IsSmartKey(M.AssignedType) && M.AssignedIndex / SmartKeysPerBank == MacrosList().SmartKeyBank;
}

void Changed(int32_t Index, bool SmartKeys) {
    SetSessionModified(true);
    MacroListChanged().Announce(tMacroListChange{Index, SmartKeys});
}

} // namespace

tListenerList<const tMacroListChange&>& MacroListChanged() {
    static tListenerList<const tMacroListChange&> list("Macros.MacroListChanged");
    return list;
}

void MacroListCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tMacrosList& list = MacrosList();
    // Only a new macro may name a place outside the list (it then goes at the end).
    if (SubID != mcNewMacro && !list.Macro(Index)) return;
    switch (SubID) {
        case mcMoveMacro: list.MoveMacro(Index, Value); break;
        case mcNewMacro: list.CreateItem(Index); break;
        case mcDuplicateMacro: list.DuplicateItem(Index); break;
        case mcDeleteMacro: list.DeleteMacro(Index); break;
        default: return;
    }
    Changed(-1, true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MacroCommandSection, SubID, Index, Value);
}

void MacroNameCommand(int32_t Index, const std::string& Name, bool ToNetwork) {
    tMacroRec* m = MacrosList().Macro(Index);
    if (!m) return;
    m->Name = Name.substr(0, MacroNameLength);
    Changed(Index, OnShownSmartKeyBank(*m));
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MacroCommandSection, mcRenameMacro, Index, m->Name.str());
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
    if (m->AssignedType == matPrevNext && m->AssignedIndex < prevNext.size()) prevNext[m->AssignedIndex] = m;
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

void RegisterMacroCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    auto listCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        MacroListCommand(SubID, Index, Value, ToNetwork);
    };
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
    // Without a record (a plain command from a peer or a macro) only a removal changes the list.
    auto rowCommand = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t, bool ToNetwork) {
        MacroCommandListCommand(SubID, Index, nullptr, ToNetwork);
    };
    list.CreateItem(MacroEditorCommandSection, mcInsertCommand, "Insert Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcCaptureCommand, "Capture Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcEditCommand, "Edit Macro command", 0, rowCommand, 0, 0);
    list.CreateItem(MacroEditorCommandSection, mcRemoveCommand, "Remove Macro command", 0, rowCommand, 0, 0);
}

} // namespace zx
