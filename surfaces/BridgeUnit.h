#pragma once
// The meter bridge screens without their windows: the grid geometry of the strips, which
// form kind a strip gets, which bank rows are shown, and how an unfolded multi-channel is
// laid out.
#include <cstdint>

namespace zx {

class tChannel;

// Top of the form area on every bridge screen.
inline constexpr int32_t BridgeTop = 57;
inline constexpr int32_t BridgeLayers = 7;
inline constexpr int32_t BridgeBanks = 8;
inline constexpr int32_t BridgeStrips = 14;
inline constexpr int32_t FaderPanelBanks = 6;
inline constexpr int32_t FaderPanelStrips = 12;
inline constexpr int32_t UnfoldStrips = 12;
// Master screen forms of the master faders' bank set sit this much lower.
inline constexpr int32_t MasterLowerRowOffset = 167;
inline constexpr int32_t BridgeFullFormWidth = 103, BridgeFullFormHeight = 256;
inline constexpr int32_t BridgeSmallFormWidth = 120, BridgeSmallFormHeight = 42;

enum class tBridgeFormKind : uint8_t {
    Blank,     // full form, no channel
    Full5,     // full form, six or more meters
    Full1,     // full form, three to five meters, control groups and multi-channels
    FullDyn,   // full form, one or two meters with dynamics
    SmallC,    // small row of a control group
    Small5,    // small row, five or more meters
    Small,     // small row
    Master1,   // master-size floating meter, below six meters
    Master5,
};

// The meter count a strip shows: a multi-channel's members, 1 for an unfolded aux or group
// member, else the stereo mode.
int32_t BridgeDisplayCount(const tChannel* Channel, bool Unfolded);
tBridgeFormKind BridgeFullFormKind(const tChannel* Channel, bool Unfolded);
tBridgeFormKind BridgeSmallFormKind(const tChannel& Channel);

// 85 × (s − 1) plus one pixel after every fourth strip.
int32_t BridgeStripOffset(int32_t Strip);
int32_t BridgeFullFormLeft(int32_t Strip, float Scale);
int32_t BridgeSmallFormLeft(int32_t Strip, float Scale);
int32_t BridgeFormWidth(float Scale);
// The channel macro forms are 86 × scale wide, rounded rather than raised.
int32_t MacroButtonsFormWidth(float Scale);
// The top of bank row b (1..6) of small forms of height h on a screen of height H.
int32_t BridgeSmallFormTop(int32_t Bank, int32_t SmallHeight, int32_t ScreenHeight);
// The top of a full form on the master screen.
int32_t MasterBridgeFormTop(int32_t Layer, int32_t Bank);

// Is the row (layer, bank) of surface Surface the one its bridge shows? Surface 0 is the
// master section, whose banks 5..8 are the master faders' banks 1..4.
bool IsBridgeRowShown(int32_t Surface, int32_t Layer, int32_t Bank);
// The bank index the layout gives the row; -1 none.
int32_t BridgeRowBankIndex(int32_t Surface, int32_t Layer, int32_t Bank);

// The blank forms before the members of an unfolded multi-channel of n members; 0 when a
// single member does not unfold.
int32_t UnfoldLeadingBlanks(int32_t MemberCount);

} // namespace zx
