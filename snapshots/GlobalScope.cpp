/*
 * Writes new module or parameter sets into the channel groups that a command's channel type
 * covers. Both kinds of command take the same path: check the sub-ID, change the groups through
 * ForEachGroup, mark the session modified, announce the change, and broadcast it if asked.
 * Refusals are logged and end the command before any of these effects.
 */
#include "snapshots/GlobalScope.h"

#include <span>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/RecallScope.h"

namespace zx {

namespace {

void GlobalScopeRefused(uint16_t SubID, int32_t Index, const char* Why) {
    WriteLogLine(FormatText("Global scope command %d/%d refused (channel type %d): %s", GlobalScopeCommandSection,
                            SubID, Index, Why));
}

// The channel types one command covers: the device types go together.
bool TypeRange(int32_t Index, int32_t& First, int32_t& Last) {
    // Group lookups take the type as a byte, so larger values would wrap to another type.
    if (Index < 0 || Index > 255) return false;
    First = Last = Index;
    // Type 27 stands for the input devices but is not itself in the range: 27 gives 28 to 76. 77
    // gives 77 to 126, and a type outside both blocks, such as 5, gives only itself.
    if (Index >= 27 && Index <= 76) {
        First = Index == 27 ? 28 : Index;
        Last = 76;
    } else if (Index >= 77 && Index <= 126) {
        Last = 126;
    }
    return true;
}

// Runs Change on every group of the range; false when the first type has no group.
template <typename F>
bool ForEachGroup(int32_t Index, F&& Change) {
    int32_t first = 0, last = 0;
    tConsole* console = Console();
    if (!console || !TypeRange(Index, first, last)) return false;
    // Tested before any change, so a refused command leaves every group as it was. Gaps later in
    // the range are just skipped.
    if (!console->FindGroup(static_cast<uint8_t>(first))) return false;
    for (int32_t t = first; t <= last; ++t)
        if (tGroup* g = console->FindGroup(static_cast<uint8_t>(t))) Change(*g, static_cast<uint8_t>(t));
    return true;
}

} // namespace

// Overwrites the mtTamblor bits with values derived from the standard ones, whatever they held
// before. With only mtDynamics set, mtTamblorDyn1 and mtTamblorDyn2 come out set and the other
// three clear. Applying it twice gives the same set.
uint32_t SyncTamblorModuleBits(uint32_t ModuleTypes) {
    const auto has = [&](int Type) { return ((ModuleTypes >> Type) & 1u) != 0; };
    const auto put = [&](int Type, bool On) {
        ModuleTypes = On ? ModuleTypes | (1u << Type) : ModuleTypes & ~(1u << Type);
    };
    put(mtTamblorPreAmp, has(mtInput) || has(mtBussTrim));
    put(mtTamblorFilters, has(mtInputFilters));
    put(mtTamblorEQ, has(mtEQ));
    put(mtTamblorDyn1, has(mtDynamics));
    put(mtTamblorDyn2, has(mtDynamics));
    return ModuleTypes;
}

void GlobalScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    if (SubID != gsRecallModuleScope && SubID != gsUpdateModuleScope) return GlobalScopeRefused(SubID, Index, "not a module set");
    // The value is a bit set and not a number, so a negative one is valid and simply has bit 31
    // on.
    const uint32_t set = SyncTamblorModuleBits(static_cast<uint32_t>(Value));
    if (!ForEachGroup(Index, [&](tGroup& g, uint8_t) {
            (SubID == gsRecallModuleScope ? g.GlobalModuleRecallScope : g.GlobalModuleUpdateScope) = set;
        }))
        return GlobalScopeRefused(SubID, Index, "no such channel group");
    SetSessionModified(true);
    if (!ScopeChanges().Empty()) ScopeChanges().Announce(-1);
    // Value goes out as it came in. Passing it through this command again derives the same set.
    if (Notify) LinkCalls().NetBroadcastCommand(GlobalScopeCommandSection, SubID, Index, Value);
}

// Replaces the whole parameter set of each group covered; nothing is merged with the old one.
void GlobalControllerScopeCommand(uint16_t SubID, int32_t Index, const tByteSet256& Parameters, bool Notify) {
    if (SubID != gsRecallControllerScope && SubID != gsUpdateControllerScope)
        return GlobalScopeRefused(SubID, Index, "not a parameter set");
    const bool recall = SubID == gsRecallControllerScope;
    if (!ForEachGroup(Index, [&](tGroup& g, uint8_t Type) {
            (recall ? g.GlobalControllerRecallScope : g.GlobalControllerUpdateScope) = Parameters;
            // Control groups and multis are scoped by their control group module alone.
            if (Type == ctControlGroups || Type == ctMultis)
                (recall ? g.GlobalModuleRecallScope : g.GlobalModuleUpdateScope) = 1u << mtControlGroup;
        }))
        return GlobalScopeRefused(SubID, Index, "no such channel group");
    SetSessionModified(true);
    if (!ScopeChanges().Empty()) ScopeChanges().Announce(-1);
    // The set is sent as its raw bytes, the form GlobalScopeDataCommand takes.
    if (Notify)
        LinkCalls().NetBroadcastCommandData(GlobalScopeCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Parameters.data(), Parameters.size()));
}

void GlobalScopeDataCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool Notify) {
    tByteSet256 set{};
    // The copy below reads exactly as many bytes as the set holds, so shorter data would be read
    // past its end. Sub-ID and channel type are checked later, in GlobalControllerScopeCommand.
    if (Data.size() != set.size()) return GlobalScopeRefused(SubID, Index, "a parameter set is 32 bytes");
    for (size_t i = 0; i < set.size(); ++i) set[i] = static_cast<uint8_t>(Data[i]);
    GlobalControllerScopeCommand(SubID, Index, set, Notify);
}

void RegisterGlobalScopeCommands() {
    tCommandList& list = CommandList();
    // The first item stands for all four, which are created together.
    if (list.Find(GlobalScopeCommandSection, gsRecallModuleScope)) return;
    list.CreateHiddenItem(GlobalScopeCommandSection, gsRecallModuleScope, "Global Recall Module Scope", 0,
                          &GlobalScopeCommand, 0, 0);
    list.CreateHiddenItem(GlobalScopeCommandSection, gsUpdateModuleScope, "Global Update Module Scope", 0,
                          &GlobalScopeCommand, 0, 0);
    // A parameter set does not fit the integer value of a plain command, so these two are text
    // items that carry it as data.
    list.CreateHiddenTextItem(GlobalScopeCommandSection, gsRecallControllerScope, "Global Recall Controller Scope", 0,
                              &GlobalScopeDataCommand);
    list.CreateHiddenTextItem(GlobalScopeCommandSection, gsUpdateControllerScope, "Global Update Controller Scope", 0,
                              &GlobalScopeDataCommand);
}

} // namespace zx
