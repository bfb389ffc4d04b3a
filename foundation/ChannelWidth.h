#pragma once
// Channel operations that change several modules at once: switching a channel between mono,
// stereo and surround widths (its engine channels move and its routes are made again), the
// order of the processing stages sent to the engine as the path word, the removal of every
// route of a channel and the resend of the modes that depend on the fader.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

class tChannel;
class tModule;

// ---- Width ----

// The pop-ups after a width change that could not make every route again.
inline constexpr const char* StereoRoutingInUseText =
    "Stereo Output Routing Conflict\r\nNot all output routes or insert sends were re-instated.\r\n"
    "Some outputs were in use by other channels.";
inline constexpr const char* StereoRoutingRackTypeText =
    "Stereo Output Routing Conflict\r\nNot all output routes or insert sends were re-instated.\r\n"
    "Stereo pairs can only be between identical CargoRack types.";

// Moves the channel to NewMode legs (1..8): its routes are taken away, its engine channels
// move to a run of NewMode, and the routes whose destinations are still free for the new
// width are made again. Without a free run the channel is left without engine channel.
void SwitchStereoMode(tChannel& Channel, uint8_t NewMode);
// Tells every module of the channel its width: dynamics stereo links, resends while the
// channel has an engine channel, and the engine addresses of the meters.
void SetModulesStereoMode(tChannel& Channel);
// The nodal processors on the channel's aux sends take the channel's width.
void SetNodalProcStereoMode(tChannel& Channel);
// Removes every input, insert and output route of the channel.
void ClearRoutes(tChannel& Channel);
// Whether a route to a destination may be made again for a channel of Legs legs: every
// further leg's destination must be free.
bool StereoRouteFree(int32_t Route, uint8_t Legs);

// ---- Processing path ----

// What the path is built from: the three insert slots (insert A, insert B, and the third
// slot shared by insert C and the branded processing), their positions, the EQ/dynamics
// order and the output tap.
struct tChannelPathInputs {
    std::array<bool, 3> In{};
    std::array<int32_t, 3> Pos{};   // a slot no module sets stays at 0
    bool DynFirst = false;
    bool PrePost = false;           // the output module's tap is not post-fader
    bool SoloInsertHeader = false;  // a solo channel whose insert header has address word 3000 hex
};

// The stage order (codes 1..9; 5, 6, 7 the insert slots), the 16 path table entries and the
// path word (entry k in bits 4k..4k+3).
struct tChannelPath {
    std::vector<uint8_t> Order;
    std::array<uint8_t, 16> Table{};
    uint64_t Word = 0;
};

// The path word of a hard-muted channel.
inline constexpr uint64_t BypassedPathWord = 0xFFFFFFFF0FFFFFF8ull;

tChannelPath BuildChannelPath(const tChannelPathInputs& Inputs);
// Computes the channel's path and sends it to the engine once for each signal of the
// channel's first insert; FromModuleType names the module type whose change asks for it.
// Only channel types 1..8, 11, 12 and 16 have a path.
void SetChannelPath(tChannel& Channel, int32_t FromModuleType);

// ---- Post-fade modes ----

// Resends the solo coefficients of AFL solos, the post-fader aux sends, the group send and
// the output module's post-fade outputs, bracketed by engine message 25.
void ResendPostFadeModes(tChannel& Channel);

struct tChannelWidthSettings {
    // Added to the channel word of a solo channel's path header when the path is rebuilt for
    // the EQ or the branded processing.
    int32_t SoloInsertOffset = 0;
};
tChannelWidthSettings& ChannelWidthSettings();

// Settings back to their start values (used by tests).
void ResetChannelWidthServices();

} // namespace zx
