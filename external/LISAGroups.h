#pragma once
// The L-ISA processor's 32 groups as the console knows them (presence, names, selection and
// ranges, filled by the processor through the command bridge), and the section-1070 commands
// through which the bridge exchanges them, the source selection and the relative group moves.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t LISASection = 1070;
inline constexpr uint16_t LISAMacroGroup = 206;
inline constexpr int32_t LISAGroupCount = 32;

// SubIDs of section 1070.
enum : uint16_t {
    lisaGroupFlag = 1,
    lisaGroupName = 2,
    lisaGroupSelected = 3,
    lisaSelectNone = 4,
    lisaSourceSelected = 5,
    lisaMixSelected = 6,
    lisaSourceRelative = 7,
    lisaMixRelative = 8,
    lisaGroupSpread = 9,
    lisaGroupPan = 10,
    lisaGroupDistance = 12,
    lisaGroupWidth = 14,
    lisaGroupElevation = 16,
    lisaGroupSubLevel = 18,
    lisaSelectMultiple = 22,
    lisaPanRange = 30,
    lisaDistanceRange = 32,
    lisaWidthRange = 34,
    lisaElevationRange = 36,
    lisaSubLevelRange = 38,
};

// The ranges, in SubID order (pan, distance, width, elevation, sub level).
inline constexpr int32_t LISARangeCount = 5;
// The range of a range SubID (30, 32 .. 38), -1 for any other.
int32_t LISARangeOf(uint16_t SubID);

struct tLISAGroupStore {
    std::array<std::string, LISAGroupCount> Names;
    uint32_t Presence = 0;       // bit n: group n + 1 exists
    int32_t SelectedGroup = -1;  // 0..31, -1 none
    // Index 0 minimum, 1 maximum.
    std::array<std::array<float, 2>, LISARangeCount> Ranges{};
    // The expanded joystick takes the knob under the finger (else it moves by the travel).
    bool AbsolutePosition = true;
    bool Initialized = false;   // the start-up state was set
    bool SourceFromProcessor = false;   // a source selection of the processor is being assigned

    bool GroupExists(int32_t Group) const {
        return Group >= 0 && Group < LISAGroupCount && (Presence >> Group & 1u) != 0;
    }
    float Range(uint16_t SubID, int32_t MinMax) const;
};
tLISAGroupStore& LISAGroups();

// What the windows hear: presence or names changed; the selection changed (the new group, -1
// none); a range arrived (SubID, 0 minimum or 1 maximum, value); the processor selected a
// source or mix (the channel's ID).
struct tLISANotices {
    tListenerList<> GroupsChanged{"L-ISA groups changed"};
    tListenerList<int32_t> SelectionChanged{"L-ISA group selection"};
    tListenerList<uint16_t, int32_t, float> RangeReceived{"L-ISA group range"};
    tListenerList<uint16_t> SourceSelected{"L-ISA source selected"};
};
tLISANotices& LISANotices();

// The handlers of the incoming commands (Index and Value as the command list gives them;
// ToNetwork when the command is local).
void LISAGroupFlagCommand(int32_t Index, int32_t Value, bool ToNetwork);
void LISAGroupNameCommand(int32_t Index, const std::string& Text, bool ToNetwork);
void LISAGroupSelectedCommand(int32_t Index);
void LISASelectNoneCommand();
void LISASourceSelectedCommand(uint16_t SubID, int32_t Index);
void LISARangeCommand(uint16_t SubID, int32_t Index, float Value);
// SubIDs 7-18: the command goes to the bridge as it came (Value: the float's bits).
void LISAForwardCommand(uint16_t SubID, int32_t Index, int32_t Value);

// The group chosen on the console (0..31, -1 none) to the processor, then to every groups list.
void SendLISAGroupSelection(int32_t Group);
// An input channel (SubID 5) or group bus (6) became the last assigned one: Index is its
// number from 0. The group selection is cleared.
void SendLISASelection(uint16_t SubID, int32_t Index);
// Runs a relative group or source move (SubIDs 7-18) with a float value, as the panels do.
void ExecuteLISACommand(uint16_t SubID, int32_t Index, float Value);

// The commands of section 1070; once (again changes nothing).
void RegisterLISAGroupCommands();
// Start-up: the expanded view's absolute mode, no group selected, 32 empty names, the commands.
void InitializeLISAGroups();

} // namespace zx
