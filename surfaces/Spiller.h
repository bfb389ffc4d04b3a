#pragma once
// The spill: a channel set or the members of a control group put onto the surfaces' faders for
// the time being, twelve to a bank on the spill layer, without touching the user's own banks.
// Clearing it returns every surface to the layer it showed before. The spiller hangs off the
// session state, so a loaded session starts with nothing spilled.
#include <cstdint>
#include <vector>

#include "foundation/SessionState.h"
#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tGroup;
struct tChannelBankRec;

inline constexpr int32_t SpillControlGroups = 36;

// The console setting "SpillDirection": 0 horizontal (bank 1 of every surface, then bank 2),
// 1 vertical starting left, 2 vertical starting right (every bank of a surface, then the next).
struct tSpillSettings {
    int32_t SpillDirection = 0;
};
tSpillSettings& SpillSettings();

class tSpiller : public tSessionPart {
public:
    // Lets go of the channels when a restructure replaces the console.
    tSpiller();

    int32_t SpilledSet = -1;   // 0..31; -1 none
    int32_t SpilledCG = -1;    // 0..35; -1 none
    // The channels being spilled, in placing order; not owned.
    std::vector<tChannel*> SpilledChannelList;
    // The console's input group while inputs are among the spilled channels.
    tGroup* InputGroup = nullptr;

    // Clears another spill first, then collects and places; an empty collection leaves nothing
    // spilled. The spilled set or group once more is placed again over its own spill banks.
    void SpillSet(int32_t nSet);
    void SpillCG(int32_t nCG);
    // Nothing spilled; every surface on the spill layer goes back to the layer it showed before.
    // The spill banks stay for the next spill.
    void ClearSpill();
    bool SpillActive() const { return SpilledSet >= 0 || SpilledCG >= 0; }
    int32_t SetSpilled() const { return SpilledSet; }
    int32_t CGSpilled() const { return SpilledCG; }

    // The set's members by channel type (inputs, auxes, groups, matrix, control groups, multis,
    // soft channels, master), each type in group order.
    void CollectSetChannels();
    // The group's member channels without busses, by main channel type, then logical number.
    void CollectGroupChannels();
    // Lays the list out on the spill banks of the surfaces in spill order and puts the spill
    // layer on every surface that received a channel.
    void PlaceSpill();
    // The spill bank of (surface, bank): created and named when Create, else an existing one
    // blanked; null when none exists and none is to be made.
    tChannelBankRec* PrepareSpillBank(int32_t Surface, int32_t Bank, bool Create);
    // Strip 1..12 of the bank shows the channel (null: nothing), in the view its home strip has.
    static void SetSpillStrip(tChannelBankRec& Rec, int32_t Strip, const tChannel* Channel);
    // The surfaces a spill fills, in order; empty for a console type without a spill order.
    static std::vector<int32_t> SpillOrder(uint8_t ConsoleType, int32_t Direction);

private:
    tSubscription FReplaced;
};
tSpiller& Spiller();

// Command 1920/0 "Spill Control Group": Index the control group from 1 (0: none), Value 1
// spills it, 0 clears the control-group spill, -1 toggles. A group that is not 1..36 or does
// not exist refuses a spill, and nothing is sent.
void SpillControlGroupCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The spill keys of the control group's strips follow (group 0..35, whether it is spilled).
tListenerList<int32_t, bool>& CGSpillButtonsChanged();
// Whichever spill is active is cleared and the clearing passed on to mirrored consoles.
void ClearActiveSpill();
// The control group (0..35) of a control-group channel; -1 for any other channel ID.
int32_t ControlGroupOfChannel(uint16_t ChannelID);
// The channel ID of the control group's channel; -1 when the group does not exist.
int32_t ControlGroupChannelID(int32_t ControlGroup);
void RegisterSpillControlGroupCommand();

} // namespace zx
