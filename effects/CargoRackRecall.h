#pragma once
// The rack type change of an insert-rack channel: a new rack module of the type (mono or
// stereo), on the engine channel of that type, keeping the listen destination, input route,
// safe state and pairing of the old one. With it, the hooks through which the rest of the
// console consults the insert-rack host window.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// SubID 3: recalled from a snapshot, 4: changed with option-all (both steer only the renaming).
// Index: the rack channel number; Value: the rack type, plus 128 for a stereo rack. Local: the
// change was made on this console and goes on to the networked ones. FromSnapshot: a console
// snapshot makes the change, so the selected snapshots are not told of it again.
void RecallCargoRack(uint16_t SubID, int32_t Index, bool Local, int32_t Value, bool FromSnapshot = false);

// The rack's type-change commands (445/2 from presets, 3 from snapshots, 4 with option-all).
inline constexpr uint16_t CargoRackTypeCommandSection = 445;
void RegisterCargoRackTypeCommands();

// The insert-rack host window as the type change consults it. Nothing registered: no host
// window, and every step that needs it is skipped.
class tCargoRackHost {
public:
    virtual ~tCargoRackHost() = default;
    // The rack channel's list button joins (On) or leaves the tally lists of its rack module.
    virtual void BindListButtonTallies(int32_t RackChannel, bool On) = 0;
    // The channel whose rack form the host shows, or null.
    virtual tChannel* ShownChannel() const = 0;
    // The first band row of the shown rack form on the surface faders; -1 when its bands are
    // not on the faders (or no form is shown).
    virtual int32_t FadersRow() const = 0;
    // The rack form of the channel (null: none) in the host.
    virtual void ShowRackChannelForm(tChannel* Channel) = 0;
    // The shown rack form puts its bands on the faders again from Row.
    virtual void RestoreFaders(int32_t Row) = 0;
};
inline tCargoRackHost* CargoRackForm() { return tUpward<tCargoRackHost>::Current(); }

// True while the host window's rack form holds the surface faders.
bool CargoRackFadersAssigned();

// The snapshot-typed controllers of the channel's rack module go to the snapshots selected in
// the snapshots window (marked as option-all changes for SubID 4).
void ApplyCargoRackToSelectedSnapshots(tChannel& Channel, uint16_t SubID);

} // namespace zx
