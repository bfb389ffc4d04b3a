#pragma once
// The group busses listed by stereo mode (mono, stereo, LCR, LCRS, 5.1), which group busses
// take part when aux sends are on the faders, and the commands of section 601.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t GroupsSelectionCommandSection = 601;
inline constexpr uint16_t GroupsSelectionPanelSubID = 0, SetGroupAuxSendSubID = 1;
inline constexpr uint16_t GroupsSelectionMacroGroup = 202;

// The stereo modes that have a list, in display order, and their headings.
inline constexpr std::array<uint8_t, 5> GroupStereoModes = {1, 2, 3, 4, 6};
inline constexpr std::array<const char*, 5> GroupStereoModeNames = {"Mono", "Stereo", "LCR", "LCRS", "5.1"};

class TGroupByStereoModeMap {
public:
    // Lists the group busses of the console in group order, with the capacities of the
    // console record's group counts.
    TGroupByStereoModeMap();

    // An item is a group buss's channel ID unless the caller stores something else in it.
    std::vector<int32_t> MonoGroups, StereoGroups, LCRGroups, LCRSGroups, St51Groups;

    // -1 for a mode without a list, or when no item shifted right by IDShift equals ChannelID.
    int32_t FindChannelIndex(uint8_t StereoMode, int32_t ChannelID, int32_t IDShift) const;
    // -1 for a mode without a list or an index outside it.
    int32_t GetChannelID(uint8_t StereoMode, int32_t Index) const;
    // Nothing for a mode without a list or an index outside it.
    void SetChannelID(uint8_t StereoMode, int32_t Index, int32_t ID);
    // The largest group count of the listed modes.
    static int32_t MaxGroupsPerMode();

private:
    std::vector<int32_t>* ModeList(uint8_t StereoMode);
    const std::vector<int32_t>* ModeList(uint8_t StereoMode) const;
};

// The console record's group-buss count of a stereo mode (0 outside 1..8).
int32_t GroupCountOfMode(uint8_t StereoMode);

// The aux-to-faders switch value that says which group busses take part.
int32_t GroupAuxSendMode();
// The aux on the faders (if any) is told the group busses' part again.
void ResendGroupAuxSendMode();
// Value = channel ID × 2 + flag: the group buss's flag is set; Index = column × 256 + row names
// the form's cell to repaint. A value that names no group buss is refused.
void SetGroupAuxSendCommand(int32_t Index, int32_t Value, bool ToNetwork);
// A group buss's flag changed: the cell (column, row) of the open form repaints. The running
// session's list.
tListenerList<int32_t, int32_t>& GroupAuxSendChanged();
// 601/1; the panel command belongs to the form.
void RegisterGroupAuxSendCommand();

} // namespace zx
