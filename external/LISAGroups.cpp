/*
 * Keeps the console's picture of the LISA groups: which exist, their names, the one selected and
 * the control ranges. Registered commands change this store and announce each change to listeners,
 * while the send functions and the forwarded commands write to the bridge's peers. Store and
 * notices are created on first use. InitializeLISAGroups sets the starting values and registers
 * the commands, once until a reset drops the store. Command indices count groups from 1, the store
 * from 0, with -1 for no selection.
 */
#include "external/LISAGroups.h"

#include <bit>
#include <cstring>
#include <memory>

#include "external/CueRelayCalls.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "platform/UnitState.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

std::unique_ptr<tLISAGroupStore>& StorePointer() {
    static std::unique_ptr<tLISAGroupStore> s;
    return s;
}

std::unique_ptr<tLISANotices>& NoticesPointer() {
    static std::unique_ptr<tLISANotices> n;
    return n;
}

// The store is freed, so references from LISAGroups() end here and its Initialized flag goes with
// it. The notices object stays and only loses its listeners, so references to it remain valid.
void ResetLISAGroups() {
    StorePointer().reset();
    if (NoticesPointer()) {
        NoticesPointer()->GroupsChanged.Clear();
        NoticesPointer()->SelectionChanged.Clear();
        NoticesPointer()->RangeReceived.Clear();
        NoticesPointer()->SourceSelected.Clear();
    }
}

[[maybe_unused]] const bool LISAGroupsResetRegistered = RegisterUnitReset("LISAGroups", &ResetLISAGroups);

bool IsGroupIndex(int32_t Index) { return Index >= 1 && Index <= LISAGroupCount; }

// Stores before announcing, so a listener that reads the store finds the new selection. Group
// counts from 0, or is -1 for none.
void Select(int32_t Group) {
    LISAGroups().SelectedGroup = Group;
    LISANotices().SelectionChanged.Announce(Group);
}

// The command to the bridge's peers: the command address, group 206, the index, the value's
// four bytes, no text, not from outside.
void WriteToBridge(uint16_t SubID, int32_t Index, int32_t Value) {
    // Without a relay the command is dropped, not kept for later.
    if (!CueRelayPresent()) return;
    std::array<uint8_t, 4> bytes{};
    // Copies the bits as they lie in memory, so a float passed as its bit pattern arrives whole:
    // 1.0 is 0x3F800000, bytes 00 00 80 3F on a little-endian machine.
    std::memcpy(bytes.data(), &Value, 4);
    WriteCommandFromConsole(BridgeControlRecord(LISASection, SubID), LISAMacroGroup, Index, bytes, "");
}

} // namespace

// The row of a range command in the store's Ranges, or -1 for other commands; callers must check
// for -1 before indexing.
int32_t LISARangeOf(uint16_t SubID) {
    switch (SubID) {
        case lisaPanRange: return 0;
        case lisaDistanceRange: return 1;
        case lisaWidthRange: return 2;
        case lisaElevationRange: return 3;
        case lisaSubLevelRange: return 4;
        default: return -1;
    }
}

// An unknown command or a MinMax other than 0 and 1 reads as 0 instead of reaching outside the
// table.
float tLISAGroupStore::Range(uint16_t SubID, int32_t MinMax) const {
    const int32_t r = LISARangeOf(SubID);
    if (r < 0 || (MinMax != 0 && MinMax != 1)) return 0;
    return Ranges[size_t(r)][size_t(MinMax)];
}

tLISAGroupStore& LISAGroups() {
    if (!StorePointer()) StorePointer() = std::make_unique<tLISAGroupStore>();
    return *StorePointer();
}

tLISANotices& LISANotices() {
    if (!NoticesPointer()) NoticesPointer() = std::make_unique<tLISANotices>();
    return *NoticesPointer();
}

// A negative Value toggles, 0 removes and a positive one adds. Index 3 is bit 2, mask 4: with
// Presence 5, a Value of -1 finds the bit set and leaves 1.
void LISAGroupFlagCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (!IsGroupIndex(Index)) return;
    tLISAGroupStore& s = LISAGroups();
    const int32_t g = Index - 1;
    const uint32_t bit = 1u << g;
    const bool on = Value < 0 ? (s.Presence & bit) == 0 : Value != 0;
    if (on) {
        s.Presence |= bit;
    } else {
        s.Presence &= ~bit;
        // A removed group loses its name and, if selected, its selection, so a group added later
        // under the same index starts without them.
        s.Names[size_t(g)].clear();
        if (s.SelectedGroup == g) Select(-1);
    }
    LISANotices().GroupsChanged.Announce();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(LISASection, lisaGroupFlag, Index, Value);
}

void LISAGroupNameCommand(int32_t Index, const std::string& Text, bool ToNetwork) {
    if (!IsGroupIndex(Index)) return;
    LISAGroups().Names[size_t(Index - 1)] = Text;
    LISANotices().GroupsChanged.Announce();
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(LISASection, lisaGroupName, Index, Text);
}

void LISAGroupSelectedCommand(int32_t Index) {
    // An index naming no group clears the selection rather than naming a group past the 32.
    Select(IsGroupIndex(Index) ? Index - 1 : -1);
}

void LISASelectNoneCommand() { Select(-1); }

// Clears the group selection first, even if no channel is found: a source and a group are not
// selected together.
void LISASourceSelectedCommand(uint16_t SubID, int32_t Index) {
    Select(-1);
    const tConsole* console = Console();
    // The upper bound matters because of the cast below: 65536 would become channel 0.
    if (!console || Index < 0 || Index > 0xFFFF) return;
    const uint8_t type = SubID == lisaSourceSelected ? ctInputs : ctGroupOutputs;
    if (const tChannel* ch = console->FindChannel(type, uint16_t(Index))) {
        // The strips assigned now make the channel the last assigned one: the processor chose it,
        // so it is not told again.
        tLISAGroupStore& s = LISAGroups();
        // Raised just around the announcement. SendLISASelection, when called by a listener
        // meanwhile, skips the bridge but still clears the group selection.
        s.SourceFromProcessor = true;
        LISANotices().SourceSelected.Announce(ch->DataRec.ID);
        s.SourceFromProcessor = false;
    }
}

// Index picks one of the two values of a range. It is stored before listeners hear of it, so they
// may read either the arguments or the store.
void LISARangeCommand(uint16_t SubID, int32_t Index, float Value) {
    const int32_t r = LISARangeOf(SubID);
    if (r < 0 || (Index != 0 && Index != 1)) return;
    LISAGroups().Ranges[size_t(r)][size_t(Index)] = Value;
    LISANotices().RangeReceived.Announce(SubID, Index, Value);
}

void LISAForwardCommand(uint16_t SubID, int32_t Index, int32_t Value) { WriteToBridge(SubID, Index, Value); }

// The bridge gets Group as it stands, even out of range; the console's own selection then becomes
// none.
void SendLISAGroupSelection(int32_t Group) {
    WriteToBridge(lisaGroupSelected, Group, 0);
    Select(Group >= 0 && Group < LISAGroupCount ? Group : -1);
}

void SendLISASelection(uint16_t SubID, int32_t Index) {
    if (!LISAGroups().SourceFromProcessor) WriteToBridge(SubID, Index, 0);
    Select(-1);
}

// The command list carries integers, so the float travels as its bit pattern: 0.5 goes as
// 1056964608, and the range handler casts it back.
void ExecuteLISACommand(uint16_t SubID, int32_t Index, float Value) {
    CommandList().Execute(LISASection, SubID, Index, std::bit_cast<int32_t>(Value), false);
}

// The flag command stands for the whole set: if the list has it, nothing is registered. This
// guards a second initialisation after a reset has dropped the store but the list still holds the
// commands.
void RegisterLISAGroupCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(LISASection, lisaGroupFlag)) return;
    const uint16_t S = LISASection, G = LISAMacroGroup;
    list.CreateHiddenItem(S, lisaGroupFlag, "lisa/flag/grp/*", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) { LISAGroupFlagCommand(I, V, N); },
                          0, 1);
    list.CreateHiddenTextItem(S, lisaGroupName, "lisa/name/grp/*", G,
                              [](tCommandList*, uint16_t, int32_t I, const std::string& T, bool N) {
                                  LISAGroupNameCommand(I, T, N);
                              });
    list.CreateHiddenItem(S, lisaGroupSelected, "lisa/sel/grp/*", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t, bool) { LISAGroupSelectedCommand(I); }, 0, 0);
    // Serves both commands below: the store holds a single selected group, so a multiple selection
    // also shows as none.
    const auto none = [](tCommandList*, uint16_t, int32_t, int32_t, bool) { LISASelectNoneCommand(); };
    list.CreateHiddenItem(S, lisaSelectNone, "lisa/sel/none", G, none, 0, 0);
    list.CreateHiddenItem(S, lisaSelectMultiple, "lisa/sel/multiple", G, none, 0, 0);
    // One handler for inputs and mixes; the command's own number tells it which kind of channel to
    // look up.
    const auto source = [](tCommandList*, uint16_t Sub, int32_t I, int32_t, bool) { LISASourceSelectedCommand(Sub, I); };
    list.CreateHiddenItem(S, lisaSourceSelected, "lisa/sel/src/*", G, source, 0, 0);
    list.CreateHiddenItem(S, lisaMixSelected, "lisa/sel/mix/*", G, source, 0, 0);
    // These values only pass through to the bridge; the store keeps nothing of them.
    const auto forward = [](tCommandList*, uint16_t Sub, int32_t I, int32_t V, bool) { LISAForwardCommand(Sub, I, V); };
    const auto range = [](tCommandList*, uint16_t Sub, int32_t I, int32_t V, bool) {
        LISARangeCommand(Sub, I, std::bit_cast<float>(V));
    };
    // Range true stores the value through LISARangeCommand, false forwards it to the bridge. A new
    // range command also needs a row in LISARangeOf, or its handler ignores it.
    const struct {
        uint16_t Sub;
        const char* Pattern;
        bool Range;
    } floats[] = {{lisaSourceRelative, "lisa/src/*/rv", false}, {lisaMixRelative, "lisa/mix/*/rv", false},
                  {lisaGroupSpread, "lisa/sgrp/rv", false},     {lisaGroupPan, "lisa/sgrp/rp", false},
                  {lisaGroupDistance, "lisa/sgrp/rd", false},   {lisaGroupWidth, "lisa/sgrp/rw", false},
                  {lisaGroupElevation, "lisa/sgrp/re", false},  {lisaGroupSubLevel, "lisa/sgrp/rs", false},
                  {lisaPanRange, "lisa/sgrp/pmm", true},        {lisaDistanceRange, "lisa/sgrp/dmm", true},
                  {lisaWidthRange, "lisa/sgrp/wmm", true},      {lisaElevationRange, "lisa/sgrp/emm", true},
                  {lisaSubLevelRange, "lisa/sgrp/smm", true}};
    for (const auto& f : floats) {
        tCommandRec* c = f.Range ? list.CreateHiddenItem(S, f.Sub, f.Pattern, G, range, -1, 1)
                                 : list.CreateHiddenItem(S, f.Sub, f.Pattern, G, forward, -1, 1);
        c->DataType = 1;
    }
}

void InitializeLISAGroups() {
    tLISAGroupStore& s = LISAGroups();
    // Once: wiring again keeps what the processor sent.
    if (s.Initialized) return;
    s.Initialized = true;
    s.AbsolutePosition = true;
    s.SelectedGroup = -1;
    s.Names.fill("");
    RegisterLISAGroupCommands();
}

} // namespace zx
