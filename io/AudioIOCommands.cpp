#include "io/AudioIOCommands.h"

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SocketMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/IOServices.h"
#include "foundation/Upward.h"
#include "io/IOOptocoreCalls.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// Card types whose input card carries outputs of its own: the paired card shares its parameters.
bool IsSplitCardType(uint8_t Type) {
    switch (Type) {
    case 5: case 6: case 7: case 9: case 11: case 12: case 14: case 25: case 26: case 27: case 28: case 33:
        return true;
    default:
        return false;
    }
}

bool ValidRack(int32_t nRack) { return nRack >= 0 && nRack < RackCount; }

void Refused(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Audio I/O command %d refused: index %d, value %d", SubID, Index, Value), "AudioIOCommands");
}

void SendRackSetup(const tRackRec& R, uint16_t Channel, uint32_t Value) {
    tEngineHeader h;
    InitEngineHeaderAddress(RackSetupMessageType, R.PortCode, Channel, h, 0);
    SendEngineMessage(h, Value);
}

void Reinitialise(int32_t nRack) {
    if (tConsole* c = Console()) InitialiseRack(*c, nRack);
}

void PassOn(bool ToNetwork, uint16_t SubID, int32_t Index, int32_t Value) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
}

// 1 on, 0 off, negative toggles Current.
bool NewState(int32_t Value, bool Current) { return Value < 0 ? !Current : Value != 0; }

void RenameSocketGroup(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    const bool input = Index >= 0 && Index < InternalOutputPort * 256;
    tSocketGroupList& list = input ? InputSocketGroups() : OutputSocketGroups();
    const uint32_t group = static_cast<uint32_t>(Index) & 0xFFF8u;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if ((list.Objects(i) & 0xFFFFu) != group) continue;
        list.SetString(i, Text);
        if (ToNetwork) LinkCalls().NetBroadcastCommandText(AudioIOCommandSection, SubID, Index, Text);
        return;
    }
    WriteLogLine(FormatText("Audio I/O command %d refused: no socket group of %d", SubID, Index), "AudioIOCommands");
}

void RackCardParameters(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || Value < 0 || Value > 0xFFFF) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(nRack);
    auto set = [&](tRackCardSlot& s) {
        s.Setting = static_cast<uint8_t>(Value);
        s.Spare = static_cast<uint8_t>(Value >> 8);
    };
    tRackCardSlot& slot = r.Card(nSlot);
    set(slot);
    if (IsSplitCardType(slot.CardType)) set(r.Card(nSlot <= RackCardSlots ? nSlot + 8 : nSlot - 8));
    Reinitialise(nRack);
    PassOn(ToNetwork, SubID, Index, Value);
}

void MADIGainTracking(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index)) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(Index);
    const bool main = SubID == aioMADIMainGainTracking;
    const uint8_t bit = main ? rfMADIMainGainTracking : rfMADIAuxGainTracking;
    const bool on = NewState(Value, (r.State & bit) != 0);
    r.State = static_cast<uint8_t>(on ? r.State | bit : r.State & ~bit);
    SendRackSetup(r, main ? 56 : 57, on ? 2 : 1);
    PassOn(ToNetwork, SubID, Index, Value);
}

void MADIGainTrackReset(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
    if (!ValidRack(Index)) return Refused(SubID, Index, Value);
    SendRackSetup(Rack(Index), SubID == aioMADIMainGainTrackReset ? 56 : 57, 4);
}

void RackCardSplit(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || nSlot > RackCardSlots) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(nRack);
    tRackCardSlot& in = r.Card(nSlot);
    tRackCardSlot& out = r.Card(nSlot + 8);
    const uint16_t channel = static_cast<uint16_t>(Index & 0xF8);
    if (SubID == aioRackCardSplit) {
        const bool on = NewState(Value, (in.Flags & sfSplit) != 0);
        for (tRackCardSlot* s : {&in, &out})
            s->Flags = static_cast<uint8_t>(on ? s->Flags | sfSplit : s->Flags & ~(sfSplit | sfSplitGainTracking));
        SendRackSetup(r, channel, on ? 1 : 0);
    } else {
        const bool on = NewState(Value, (in.Flags & sfSplitGainTracking) != 0);
        in.Flags = static_cast<uint8_t>(on ? in.Flags | sfSplitGainTracking : in.Flags & ~sfSplitGainTracking);
        SendRackSetup(r, channel, on ? 2 : 1);
    }
    PassOn(ToNetwork, SubID, Index, Value);
}

bool IsMADITransmitPort(uint8_t Port) { return (Port >= 1 && Port <= 8) || Port == 32 || Port == 33; }

// The registered values 0, 1 and 2 are the three modes in the order they are named.
void MADITransmitMode(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index) || Value < mtm48kHz || Value > mtmHispeed) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(Index);
    if ((r.Kind != 25 && r.Kind != 33) || !IsMADITransmitPort(r.PortCode)) return Refused(SubID, Index, Value);
    r.State = static_cast<uint8_t>(r.State & ~(rfMADIHispeed | rfMADISmux));
    if (Value == mtmSmux) r.State |= rfMADISmux;
    if (Value == mtmHispeed) r.State |= rfMADIHispeed;
    Reinitialise(Index);
    PassOn(ToNetwork, SubID, Index, Value);
}

// The first socket's channel ID of card entry 1..16 of the rack.
int32_t CardSocketID(int32_t nRack, int32_t nSlot) {
    return nSlot <= RackCardSlots ? (nRack + LocalInputPort) * 256 + (nSlot - 1) * 8
                                  : (nRack + LocalOutputPort) * 256 + (nSlot - 9) * 8;
}

bool AllowedOutputEngine(bool Input, int32_t ID) {
    return ID == 255 || (Input ? ID == 0 : ID >= 0 && ID <= 23);
}

// A two-slot card (type 8) keeps both slots with one engine: the slot after it when an even
// number of type-8 slots lie between slot 9 and it, else the slot before.
int32_t TwoSlotPartner(const tRackRec& R, int32_t nSlot) {
    int32_t count = 0;
    for (int32_t s = 9; s < nSlot && s <= 15; ++s)
        if (R.Card(s).CardType == 8) ++count;
    return count % 2 == 0 ? nSlot + 1 : nSlot - 1;
}

void OutputEngineID(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    const int32_t id = Value & 0xFFFF;
    const bool fromEngine = (Value & FromOtherEngine) != 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || nRack < 1 || Value < 0 || (Value & ~0x1FFFF) != 0)
        return Refused(SubID, Index, Value);
    const bool input = nSlot <= RackCardSlots;
    if (!AllowedOutputEngine(input, id)) return Refused(SubID, Index, Value);
    if (tConsole* c = Console()) {
        const int32_t first = CardSocketID(nRack, nSlot);
        for (int32_t k = 0; k < 8; ++k)
            UnrouteAllUsing(*c, static_cast<uint16_t>(first + k), true, !input, false, false);
    }
    tRackRec& r = Rack(nRack);
    tRackCardSlot& slot = r.Card(nSlot);
    if (slot.Owner != id) {
        if (input) IOServices().OptocoreInputsRemapRequired = true;
        else IOOptocoreCalls().MarkRackOptocoreChanged(nRack);
        slot.Flags |= sfOptocoreChanged;
    }
    slot.Owner = static_cast<uint8_t>(id);
    if (slot.CardType == 8) {
        const int32_t partner = TwoSlotPartner(r, nSlot);
        if (partner >= 1 && partner <= 16) r.Card(partner).Owner = static_cast<uint8_t>(id);
    }
    if (!ToNetwork) return;
    if (input) {
        LinkCalls().NetBroadcastMirrorCommand(AudioIOCommandSection, SubID, Index, true, Value);
    } else {
        LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
        if (!fromEngine) IOOptocoreCalls().BroadcastAudioIOCommand(SubID, Index, Value);
    }
}

void SetAllOutputEngineIDs(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value > 255) return Refused(SubID, Index, Value);
    std::vector<int32_t> sockets;
    for (int32_t n = 1; n < RackCount; ++n) {
        const tRackRec& r = Rack(n);
        if (!IsOptocorePort(r.PortCode) || r.Kind == 29 || r.Kind == 30) continue;
        for (int32_t s = 9; s <= 16; ++s)
            if (r.Card(s).Owner != Value) sockets.push_back(CardSocketID(n, s));
    }
    if (sockets.empty()) return;
    // The batch form for all but the last, which refreshes the screens once.
    for (size_t i = 0; i < sockets.size(); ++i)
        OutputEngineID(Sender, i + 1 < sockets.size() ? aioRackCardsOutputEngineID : aioRackCardOutputEngineID,
                       sockets[i], Value, false);
    if (!ToNetwork) return;
    LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
    IOOptocoreCalls().BroadcastAudioIOCommand(SubID, Index, Value);
}

} // namespace

bool RackSlotOfSocket(int32_t SocketID, int32_t& nRack, int32_t& nSlot) {
    if (SocketID < 0 || SocketID > 0xFFFF) return false;
    const uint16_t id = static_cast<uint16_t>(SocketID);
    const uint8_t port = SocketPort(id);
    const int32_t card = SocketCard(id);
    if (card >= RackCardSlots) return false;
    if (port >= LocalInputPort && port < InternalOutputPort) {
        nRack = port - LocalInputPort;
        nSlot = card + 1;
    } else if (port >= LocalOutputPort && port < LocalOutputPort + RackCount) {
        nRack = port - LocalOutputPort;
        nSlot = card + 9;
    } else {
        return false;
    }
    return true;
}

void RegisterAudioIOCommands() {
    tCommandList& L = CommandList();
    const uint16_t S = AudioIOCommandSection;
    L.CreateTextItem(S, aioRenameSocketGroup, "Rename Socket Group", 0, RenameSocketGroup);
    L.CreateItem(S, aioRackCardParameters, "Rack Card Parameters", 0, RackCardParameters, 0, 0);
    L.CreateItem(S, aioMADIMainGainTracking, "MADI Main Gain Tracking", 0, MADIGainTracking, 0, 1);
    L.CreateItem(S, aioMADIAuxGainTracking, "MADI Aux Gain Tracking", 0, MADIGainTracking, 0, 1);
    L.CreateItem(S, aioMADIMainGainTrackReset, "MADI Main Gain Track Reset", 0, MADIGainTrackReset, 0, 0);
    L.CreateItem(S, aioMADIAuxGainTrackReset, "MADI Aux Gain Track Reset", 0, MADIGainTrackReset, 0, 0);
    L.CreateItem(S, aioRackCardSplit, "Rack Card Split", 0, RackCardSplit, 0, 1);
    L.CreateItem(S, aioRackCardSplitGainTracking, "Rack Card Split Gain Tracking", 0, RackCardSplit, 0, 1);
    L.CreateItem(S, aioRackCardOutputEngineID, "Rack Card Output Engine ID", 0, OutputEngineID, 0, 9);
    L.CreateItem(S, aioRackCardsOutputEngineID, "Rack Cards Output Engine ID", 0, OutputEngineID, 0, 9);
    L.CreateItem(S, aioSetAllOutputEngineIDs, "Set All Output Engine IDs", 0, SetAllOutputEngineIDs, 0, 255);
    L.CreateItem(S, aioMADITransmitMode, "MADI transmit mode", 0, MADITransmitMode, 0, 2,
                 {"48kHz", "smux", "hispeed"});
}

} // namespace zx
