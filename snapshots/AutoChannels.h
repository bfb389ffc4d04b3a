#pragma once
// The automation channels: the rows of automation (the snapshot lane, a heading per channel
// group, a row per automated fader or panner item) with their Rec, Play and Safe states;
// and the automation-wide edits of a channel's events: copy, shift and their undo. Also the
// two scope records of sections 204 and 205.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

class tGroup;
class tModule;
class tRTControl;

// Kinds of rows.
inline constexpr uint8_t avHeading = 0;
inline constexpr uint8_t avFader = 1;
inline constexpr uint8_t avPanner = 6;
inline constexpr uint8_t avMember = 7;
inline constexpr uint8_t avSnapshots = 8;

// Buttons of a row.
inline constexpr int32_t btRec = 1;
inline constexpr int32_t btPlay = 2;

struct tAutoChannelRec {
    tControlID ID;
    uint8_t AutoViewType = 0;
    tGroup* Group = nullptr;     // a heading's group
    tModule* Module = nullptr;   // the row's module; null for headings and the snapshot lane
    int32_t PaintT1 = 0, PaintT2 = 0, LastRT = 0;
    bool Erase = false, ThickLine = false;
    uint8_t Indent = 0;
    std::string Name;            // at most 31 characters
    std::array<tRTControl*, 2> Controls{};   // not owned
    // The buttons' values: lamps (0 off, 1 on, 3 flashing) and the Safe button (0..5).
    uint8_t RecLamp = 0, PlayLamp = 0, SafeValue = 0;
    uint8_t Flash = 0;           // 1 Rec flashes, 2 Play flashes
};

class tAutoChannels : public tPXList<tAutoChannelRec> {
public:
    // The rows of the running console.
    tAutoChannels();

    tAutoChannelRec* AutoChannel(int32_t Index) const;
    // A row in key order; an existing row's position when the key is taken.
    int32_t AddItem(const tControlID& ID, tModule* Module, uint8_t Indent, bool ThickLine, uint8_t DisplayStyle2,
                    uint8_t DisplayStyle1, tRTControl* Controller2, tRTControl* Controller1, const std::string& Name,
                    uint8_t AutoViewType);
    int32_t AddSectionHeading(tGroup& Group);
    void Index_Controllers();
    static int32_t ControllerIndex(const tAutoChannelRec& Rec, const tRTControl* Controller);
    static int32_t FirstControllerIndex(const tAutoChannelRec& Rec);

    void SwitchMode(int32_t Index, int32_t Button);
    // The row's Safe button pressed: toggles the safety of what the row stands for.
    void SafeButtonTouch(int32_t Index);
    // The Safe buttons of a group's heading and channel rows and of the console.
    void RefreshGroupSafe(const tGroup& Group);
    void RefreshConsoleSafe();
    // The console's Safe button (0..5), the union over the headings in the safe scope.
    uint8_t ConsoleSafeValue = 0;
    void IndicateMode(int32_t Index, uint8_t Mode);
    // The mode a row starts in: a heading's group mode, a fader row's channel mode, the
    // snapshot lane's mode, else the higher mode of the row's controllers.
    uint8_t RowMode(int32_t Index) const;
    // The row's Safe button from its controllers (a heading: its group's summaries).
    void RefreshRowSafe(int32_t Index);
    void Flash(bool On);
    // The row's back references go (before the rows or the console go).
    void ReleaseReferences();
    // Row 0 takes the store's present snapshot lane control.
    void FollowSnapshotLane();

    std::string ClassName() const override { return "tAutoChannels"; }
};

// Row order: channel type, channel word, module-and-parameter word; band not part of it.
int CompareAutoChannelKeys(const tControlID& A, const tControlID& B);

// The next mode when a row's Rec (1) or Play (2) button is pressed; the lamps of a mode.
uint8_t NextAutoMode(int32_t Button, uint8_t Mode);
std::array<uint8_t, 2> AutoModeLamps(uint8_t Mode);
// The Safe button's value (0..5) from a three-bit summary.
uint8_t SafeButtonValue(uint8_t Flags, bool ScopeOnly);

void SwitchControllerMode(tRTControl* Controller, int32_t Button);
void AutoChannelModeChange(tRTControl* Controller, uint8_t NewMode, uint8_t IndicatedMode);
void SetControllerSafe(tRTControl* Controller, bool Safe, bool ScopeOnly, bool Broadcast);
// The safe summary of a row's controllers (bit 0 in scope and not safe, bit 1 in scope and
// safe, bit 2 outside the scope and safe).
uint8_t RowSafeSummary(const tAutoChannelRec& Rec);
// The summary of every automated controller of the channel's modules (a fader row's).
uint8_t ChannelSafeSummary(const class tChannel& Channel);
// The members of a multi-channel aux or group (legs 2 and up); empty for other channels.
std::vector<class tChannel*> MemberChannels(const class tChannel& Channel);

// The automation's console commands.
inline constexpr uint16_t AutomationCommandSection = 1100;
inline constexpr uint16_t AutomationUndoItem = 219;
inline constexpr uint16_t CopyChannelAutomationItem = 902;

// Console command 1100/902: replaces the destination channel's automation with the source's;
// Broadcast passes the command on to the networked consoles.
void CopyChannelAutomation(uint16_t SourceChannelID, bool Broadcast, uint16_t DestChannelID);
// Registers command 1100/902 (value: the source channel; index: the destination).
void RegisterAutoChannelCommands();
// Moves events from FromTime on by Offset (Flags bit 0: only the channel's; bit 1: not the
// safe ones; bit 2: only those in play).
void ShiftEvents(int32_t FromTime, int32_t Offset, uint8_t Flags, uint16_t Channel);

// One event kept aside by a copy or an edit.
struct tCopyRec {
    int32_t Timecode = 0;
    tRTControl* Controller = nullptr;   // not owned
    tControlID ID;                      // while converted
    uint8_t ControllerIndex = 0;        // 1 or 2 in its row, 0 none
    int32_t Row = -1;
    float Value = 0.0f;
};
using tCopyList = std::vector<tCopyRec>;

struct tShiftRec {
    int32_t Time = 0;
    int32_t Offset = 0;
    uint8_t Flags = 0;
    uint16_t Channel = 0;
};

// What the last automation edit can be undone from; a session part (its events name the
// session's controllers).
struct tAutomationUndo : tSessionPart {
    tCopyList Inserted;      // events the edit made
    tCopyList AfterFirst;    // re-created after the first shift is undone
    tCopyList AfterSecond;   // re-created after the second shift is undone
    tShiftRec FirstShift, SecondShift;
    bool WholeMix = false;   // the undo is the undo mix file
    bool Pending() const {
        return WholeMix || !Inserted.empty() || !AfterFirst.empty() || !AfterSecond.empty() ||
               FirstShift.Offset != 0 || SecondShift.Offset != 0;
    }
};
tAutomationUndo& AutomationUndo();
void UndoAutomationEdit();
void ClearAutomationUndo();
// Every event of the channel's controllers over the whole timeline (the level in force at
// the start first).
tCopyList CollectChannelEvents(uint16_t ChannelID);

// The session's rows (built on first use) and their rebuild.
tAutoChannels& AutoChannels();
void RebuildAutoChannels();
// Fold buttons: a heading shows or hides its group's channels, a multi-channel aux or group
// its members (their automation view flags); the rows are rebuilt.
bool AutoRowHasFold(const tAutoChannelRec& Rec);
bool AutoRowFolded(const tAutoChannelRec& Rec);
void FoldAutoRow(int32_t Index);

// The safe scope (section 205); the automation scope (section 204) is the module references'.
tControllerScope& SafeScope();
tControllerScope InitialAutomationScope();

} // namespace zx
