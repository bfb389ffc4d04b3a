/*
 * Sorts the console's group busses into one list per stereo mode and handles the per-buss flag
 * that decides which of them take part while an aux is on the faders. The lists show the console
 * as it was when the map was built; later changes to the groups are not picked up. A flag change
 * arrives as a command, which writes the channel record, announces the cell to repaint, resends
 * the switch value worked out from all the flags and, if asked, passes the command to the network.
 */
#include "surfaces/GroupByStereoMode.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/BankNotices.h"

namespace zx {

// Modes count from 1 and the array from 0, so mode 6 reads n[5].
int32_t GroupCountOfMode(uint8_t StereoMode) {
    const auto& n = ConsoleMapGlobals().ConsoleRec.nGroups;
    return StereoMode >= 1 && StereoMode <= n.size() ? n[StereoMode - 1u] : 0;
}

TGroupByStereoModeMap::TGroupByStereoModeMap() {
    // The pointer is used unchecked because every mode in GroupStereoModes has a case in ModeList;
    // a mode added to that array needs one there too.
    for (uint8_t mode : GroupStereoModes) ModeList(mode)->reserve(size_t(GroupCountOfMode(mode)));
    const tConsole* console = Console();
    const tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    // A buss whose mode has no list, such as 5, is left out.
    for (int32_t i = 0; groups && i < groups->Count(); ++i)
        if (const tChannel* ch = groups->Items(i))
            if (std::vector<int32_t>* l = ModeList(ch->DataRec.StereoMode)) l->push_back(ch->DataRec.ID);
}

std::vector<int32_t>* TGroupByStereoModeMap::ModeList(uint8_t StereoMode) {
    // The cast only takes back the const added here, as this overload runs on a non-const map; the
    // mode switch then exists once.
    return const_cast<std::vector<int32_t>*>(std::as_const(*this).ModeList(StereoMode));
}

const std::vector<int32_t>* TGroupByStereoModeMap::ModeList(uint8_t StereoMode) const {
    switch (StereoMode) {
        case 1: return &MonoGroups;
        case 2: return &StereoGroups;
        case 3: return &LCRGroups;
        case 4: return &LCRSGroups;
        case 6: return &St51Groups;
        default: return nullptr;
    }
}

int32_t TGroupByStereoModeMap::FindChannelIndex(uint8_t StereoMode, int32_t ChannelID, int32_t IDShift) const {
    const std::vector<int32_t>* l = ModeList(StereoMode);
    // Shifting a 32-bit value by a negative count or by more than 31 is undefined, so such shifts
    // are refused first.
    if (!l || IDShift < 0 || IDShift > 31) return -1;
    // The first match wins. With IDShift 8 an item 0x050300 matches channel ID 0x0503, which
    // leaves the low bits free for the caller's own data.
    for (size_t i = 0; i < l->size(); ++i)
        if (((*l)[i] >> IDShift) == ChannelID) return int32_t(i);
    return -1;
}

int32_t TGroupByStereoModeMap::GetChannelID(uint8_t StereoMode, int32_t Index) const {
    const std::vector<int32_t>* l = ModeList(StereoMode);
    return l && Index >= 0 && size_t(Index) < l->size() ? (*l)[size_t(Index)] : -1;
}

void TGroupByStereoModeMap::SetChannelID(uint8_t StereoMode, int32_t Index, int32_t ID) {
    std::vector<int32_t>* l = ModeList(StereoMode);
    if (l && Index >= 0 && size_t(Index) < l->size()) (*l)[size_t(Index)] = ID;
}

int32_t TGroupByStereoModeMap::MaxGroupsPerMode() {
    int32_t m = 0;
    for (uint8_t mode : GroupStereoModes) m = std::max(m, GroupCountOfMode(mode));
    return m;
}

int32_t GroupAuxSendMode() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    int32_t mode = 0;
    if (rec.MoreMiscOptions & 0x02) {
        int32_t enabled = 0;
        const tConsole* console = Console();
        const tGroup* groups = console ? console->FindGroup(ctGroupOutputs) : nullptr;
        for (int32_t i = 0; groups && i < groups->Count(); ++i)
            if (const tChannel* ch = groups->Items(i); ch && ch->DataRec.GroupAuxSendEnabled) ++enabled;
        // Bit 1 marks the option as on and the count starts at bit 2: three enabled busses give 2
        // + 12 = 14, or 15 with the input assignment bit added below.
        mode = 2 + 4 * enabled;
    }
    return mode + ((rec.InputAssignment & 0x04) ? 1 : 0);
}

void ResendGroupAuxSendMode() {
    if (ActiveAuxToFadersControl()) SetAuxMasterSwitch(float(GroupAuxSendMode()));
}

void SetGroupAuxSendCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    const tConsole* console = Console();
    // For ID 1283 with the flag on, Value is 2567: halving gives 1283 and the remainder 1. The
    // range checks keep the cast from wrapping onto another channel, and keep -1, which halves to
    // 0, from naming channel 0.
    tChannel* ch = console && Value >= 0 && Value / 2 <= 0xFFFF ? console->FindChannelID(uint16_t(Value / 2)) : nullptr;
    if (!ch || ch->ChannelGroup() != ctGroupOutputs) {
        WriteLogLine("group aux send refused: value " + std::to_string(Value) + " names no group buss");
        return;
    }
    ch->DataRec.GroupAuxSendEnabled = (Value % 2) != 0;
    // Index 517 is column 2, row 5.
    GroupAuxSendChanged().Announce(Index / 256, Index % 256);
    // Must follow the write to the record, since the value is counted from the flags.
    ResendGroupAuxSendMode();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(GroupsSelectionCommandSection, SetGroupAuxSendSubID, Index, Value);
}

tListenerList<int32_t, int32_t>& GroupAuxSendChanged() { return BankNotices().GroupAuxSendChanged; }

void RegisterGroupAuxSendCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(GroupsSelectionCommandSection, SetGroupAuxSendSubID)) return;
    list.CreateHiddenItem(GroupsSelectionCommandSection, SetGroupAuxSendSubID, "Set group aux send enabled",
                          GroupsSelectionMacroGroup,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              SetGroupAuxSendCommand(Index, Value, ToNetwork);
                          },
                          0, 1);
}

} // namespace zx
