/*
 * Turns the choices for a rack's cards (slots on or off, splits, gain tracking, TDIF settings)
 * into audio I/O commands, and clears or tests the copies and routes on its outputs. The functions
 * here mostly read the rack's card records to decide which slots are concerned, then send a
 * command for each and leave the record's change to the command. Slots 1 to 8 are handled as
 * inputs and 9 to 16 as outputs. A card's Owner of 255 means switched off.
 */
#include "io/OptocoreCards.h"

#include <vector>

#include <cmath>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "io/CopyAudio.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOKinds.h"

namespace zx {

namespace {

void OptocoreCardsRun(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
}

// Rack 0 is not accepted here, although CardOutputSockets below does take it.
bool OptocoreCardsValidRack(int32_t nRack) { return nRack >= 1 && nRack < RackCount; }

constexpr const char* SplitIntro = "This changes the audio outputs for this rack\r\n";

// Command 22 for every slot but the last, whose command 21 completes the update.
void OwnSlots(int32_t nRack, const std::vector<int32_t>& Slots, int32_t Value) {
    // Slots 9, 11 and 12 send two aioRackCardsOutputEngineID commands and then one
    // aioRackCardOutputEngineID for slot 12. A single slot sends just the completing command, and
    // an empty list sends nothing.
    for (size_t i = 0; i < Slots.size(); ++i)
        OptocoreCardsRun(i + 1 == Slots.size() ? aioRackCardOutputEngineID : aioRackCardsOutputEngineID,
            RackCardSocketID(nRack, Slots[i], 0), Value);
}

bool CardSocket(uint16_t SocketID, int32_t& nRack, int32_t& nSlot) {
    return RackSlotOfSocket(SocketID, nRack, nSlot);
}

// The output socket channels of the rack on slots that hold a card.
std::vector<tChannel*> CardOutputSockets(int32_t nRack) {
    // The channels are gathered into a list of their own, so callers run their commands after the
    // walk through the group has ended. Without a console, a rack in range or a group the list is
    // empty.
    std::vector<tChannel*> v;
    tConsole* console = Console();
    tGroup* g = console && nRack >= 0 && nRack < RackCount ? console->FindGroup(OutputPortOfRack(nRack)) : nullptr;
    if (!g) return v;
    for (tChannel* ch : *g)
        if (!RackCardEmpty(nRack, CardSlotOfSocketID(ch->DataRec.ID))) v.push_back(ch);
    return v;
}

// The output socket module's controller (its first module) has a route or copy set.
bool SocketControlSet(const tChannel& Socket, uint8_t Parameter) {
    const tModule* m = Socket.Count() > 0 ? Socket.Items(0) : nullptr;
    const tController* c = m ? m->FindController(m->ID.Band, Parameter) : nullptr;
    // A NaN counts as set. It needs its own test, because comparing it with 0 is false.
    return c && (c->OutputValue > 0 || std::isnan(c->OutputValue));
}

constexpr uint8_t CopyControl = 226, RouteControl = 0;

} // namespace

bool RackOutputsCopied(int32_t nRack) {
    for (const tChannel* ch : CardOutputSockets(nRack))
        if (SocketControlSet(*ch, CopyControl)) return true;
    return false;
}

bool RackOutputsRouted(int32_t nRack) {
    for (const tChannel* ch : CardOutputSockets(nRack))
        if (SocketControlSet(*ch, RouteControl)) return true;
    return false;
}

void ClearAllCopies(int32_t nRack) {
    // Copies are cleared from both sides: first those on this rack's own output sockets, then,
    // below, those of racks whose Reserved[1] names this rack.
    for (const tChannel* ch : CardOutputSockets(nRack)) CopyChannelAudio(caCopy, ch->DataRec.ID, 0, true);
    for (int32_t r = 1; r < RackCount; ++r)
        if (Rack(r).Reserved[1] == nRack && nRack != 0)
            CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, r, 0, false);
}

void UnrouteAllOutputs(int32_t nRack) {
    tConsole* console = Console();
    if (!console) return;
    for (const tChannel* ch : CardOutputSockets(nRack)) UnrouteAllUsing(*console, ch->DataRec.ID, true, true, false, false);
}

uint8_t OwnOptocoreEngineID() { return OptocoreEngineBaseID(0); }

void SetSlotEnabled(int32_t nRack, int32_t Tag, bool Down) {
    if (!OptocoreCardsValidRack(nRack) || Tag < 0 || Tag > 15) return;
    const bool input = Tag < 8;
    // Tags 0..7 are input slots 1..8 and tags 8..15 output slots 9..16. An input is switched on
    // with owner 0, an output with this engine's ID, and both are switched off with 255. Tag 9
    // pressed down therefore gives slot 10 this engine's ID.
    const int32_t value = !Down ? 255 : input ? 0 : OwnOptocoreEngineID();
    OptocoreCardsRun(aioRackCardOutputEngineID, RackCardSocketID(nRack, Tag + 1, 0), value);
}

void EnableAllInputs(int32_t nRack, bool Down) {
    if (!OptocoreCardsValidRack(nRack)) return;
    const int32_t v = Down ? 0 : 255;
    std::vector<int32_t> slots;
    // Slots that already have the wanted owner are left out, so the completing command falls on
    // the last slot that really changes.
    for (int32_t s = 1; s <= 8; ++s)
        if (!RackCardEmpty(nRack, s) && Rack(nRack).Card(s).Owner != v) slots.push_back(s);
    OwnSlots(nRack, slots, v);
}

void EnableAllOutputs(int32_t nRack, bool Down) {
    if (!OptocoreCardsValidRack(nRack)) return;
    const uint8_t own = OwnOptocoreEngineID();
    const int32_t v = Down ? own : 255;
    std::vector<int32_t> slots;
    for (int32_t s = 9; s <= 16; ++s) {
        // Together these tests mean that switching on takes only cards at 255, and switching off
        // releases only cards this engine owns.
        const tRackCardSlot& c = Rack(nRack).Card(s);
        // Cards another engine owns, and split cards, are left alone.
        if (RackCardEmpty(nRack, s) || (c.Owner != 255 && c.Owner != own) || c.Owner == v || (c.Flags & sfSplit))
            continue;
        slots.push_back(s);
    }
    OwnSlots(nRack, slots, v);
}

std::string SlotSplitConfirmText(int32_t nRack, bool On) {
    // The rack number is checked first, so an invalid one gets the off-loop wording without the
    // rack being looked up.
    const bool onLoop = OptocoreCardsValidRack(nRack) && IsOptocorePort(Rack(nRack).PortCode);
    if (!On)
        return std::string(SplitIntro) + "and clears all gain offsets on the split outputs,\r\n" +
               "so restoring the split may be at different audio levels.\r\nContinue?";
    return std::string(SplitIntro) + (onLoop ? "and will prevent this output card from being used by any console.\r\nContinue?"
                                             : "and will unroute anything already routed to this output card.\r\nContinue?");
}

std::string AllSlotsSplitConfirmText(int32_t nRack, bool On) {
    const bool onLoop = OptocoreCardsValidRack(nRack) && IsOptocorePort(Rack(nRack).PortCode);
    if (!On)
        return std::string(SplitIntro) + "and clears the gain offsets on all the card split outputs,\r\n" +
               "so restoring the splits may be at different audio levels.\r\nContinue?";
    return std::string(SplitIntro) +
           (onLoop ? "and will prevent any unused output cards from being used by any console.\r\nContinue?"
                   : "and will unroute anything already routed to this rack.\r\nContinue?");
}

void SetSlotSplit(uint16_t SocketID, bool On) {
    int32_t nRack = 0, nSlot = 0;
    // A socket that belongs to no rack slot sends nothing. The rack and slot found are not needed
    // further, as the command takes the socket ID.
    if (CardSocket(SocketID, nRack, nSlot)) OptocoreCardsRun(aioRackCardSplit, SocketID, On ? 1 : 0);
}

void AllSlotsSplit(int32_t nRack, bool Split) {
    if (!OptocoreCardsValidRack(nRack)) return;
    // Input slot s is paired with output slot s + 8, so slot 3 is split to slot 11. Slot 8 is not
    // part of the loop.
    for (int32_t s = 1; s <= 7; ++s) {
        const uint8_t type = Rack(nRack).Card(s).CardType;
        if (type == 0 || type == 11 || type == 12 || RackCardEmpty(nRack, s + 8)) continue;
        // Outside a stage rack, a pair whose output card has an owner is passed over, both when
        // splitting and when ending splits.
        if (!IsStageRack(nRack) && Rack(nRack).Card(s + 8).Owner != 255) continue;
        OptocoreCardsRun(aioRackCardSplit, RackCardSocketID(nRack, s, 0), Split ? 1 : 0);
    }
}

void AllSlotsGainTrack(int32_t nRack, bool GainTracking) {
    if (!OptocoreCardsValidRack(nRack)) return;
    // Goes by the split flag stored at this moment, so a slot has to be split already for its
    // tracking to be set.
    for (int32_t s = 1; s <= 7; ++s)
        if (Rack(nRack).Card(s).Flags & sfSplit)
            OptocoreCardsRun(aioRackCardSplitGainTracking, RackCardSocketID(nRack, s, 0), GainTracking ? 1 : 0);
}

void AllSlotsGainTrackReset(int32_t nRack) {
    if (!OptocoreCardsValidRack(nRack)) return;
    for (int32_t s = 1; s <= 7; ++s)
        if (Rack(nRack).Card(s).Flags & sfSplitGainTracking) RackCardSplitGainTrackReset(RackCardSocketID(nRack, s, 0));
}

// One byte holds two settings: the word length in the upper four bits and the skew in the lower
// four. Word 0x03 with Number 2 gives 0x23; the skew of 3 is kept.
uint8_t TDIFWordParameter(uint8_t Word, int32_t Number) {
    return static_cast<uint8_t>(((Number & 15) << 4) + (Word & 15));
}

// The counterpart for the lower four bits: Word 0x23 with Number 1 gives 0x21.
uint8_t TDIFSkewParameter(uint8_t Word, int32_t Number) { return static_cast<uint8_t>((Word & 0xF0) + (Number & 15)); }

void SetTDIFWordLength(uint16_t SocketID, int32_t Number) {
    int32_t nRack = 0, nSlot = 0;
    if (Number < 0 || Number > 2 || !CardSocket(SocketID, nRack, nSlot)) return;
    // The card's stored setting supplies the half that is not being changed, so a skew set just
    // before is kept only once it has reached the record.
    OptocoreCardsRun(aioRackCardParameters, SocketID, TDIFWordParameter(Rack(nRack).Card(nSlot).Setting, Number));
}

void SetTDIFSkew(uint16_t SocketID, int32_t Number) {
    int32_t nRack = 0, nSlot = 0;
    // The range is tested before packing, because the mask there would quietly turn 16 into 0.
    if (Number < 0 || Number > 3 || !CardSocket(SocketID, nRack, nSlot)) return;
    OptocoreCardsRun(aioRackCardParameters, SocketID, TDIFSkewParameter(Rack(nRack).Card(nSlot).Setting, Number));
}

} // namespace zx
