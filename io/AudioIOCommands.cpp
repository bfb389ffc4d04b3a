/*
 * Carries out the audio I/O commands: racks, their ports, cards and sockets, and the Optocore
 * locks. RegisterAudioIOCommands binds each command number to a handler, which checks its
 * arguments, changes the shared rack table and the console's sockets, informs the engine,
 * refreshes the panel and finally passes the command on when ToNetwork is set. Larger handlers run
 * smaller ones with ToNetwork false, so that one user action is broadcast once. Rack table fields,
 * socket groups and socket routes describe the same hardware, so the order of steps inside a
 * handler matters.
 */
#include "io/AudioIOCommands.h"

#include <algorithm>
#include <array>
#include <bitset>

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
#include "io/AudioIOPanelCalls.h"
#include "io/HDSDI.h"
#include "io/HDSDIFormCalls.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"
#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/ViewsChanged.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "modules/SoloModule.h"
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

// Handlers use this as their return expression, so a refused command leaves a log line and ends
// before it is broadcast.
void Refused(uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Audio I/O command %d refused: index %d, value %d", SubID, Index, Value), "AudioIOCommands");
}

// Channel selects what the setup value applies to: 56 or 57 for main or aux gain tracking, or the
// first socket number of a card for its split.
void SendRackSetup(const tRackRec& R, uint16_t Channel, uint32_t Value) {
    tEngineHeader h;
    InitEngineHeaderAddress(RackSetupMessageType, R.PortCode, Channel, h, 0);
    SendEngineMessage(h, Value);
}

void Reinitialise(int32_t nRack) {
    if (tConsole* c = Console()) InitialiseRack(*c, nRack);
}

// Value goes out as it was received, so a toggle is passed on as a toggle. Handlers that must send
// the resulting state instead do their own broadcast, as LockOptocoreEngine does.
void PassOn(bool ToNetwork, uint16_t SubID, int32_t Index, int32_t Value) {
    if (ToNetwork) LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
}

// 1 on, 0 off, negative toggles Current.
bool NewState(int32_t Value, bool Current) { return Value < 0 ? !Current : Value != 0; }

void RefreshPanel(uint32_t What) {
    if (AudioIOFormCalls().PanelExists()) AudioIOFormCalls().RefreshPanel(What);
}

void RenameSocketGroup(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    const bool input = Index >= 0 && Index < InternalOutputPort * 256;
    tSocketGroupList& list = input ? InputSocketGroups() : OutputSocketGroups();
    // Rounds the socket down to the first of its group of eight: 0x3C0D becomes 0x3C08. The list
    // entries are compared by their low 16 bits only.
    const uint32_t group = static_cast<uint32_t>(Index) & 0xFFF8u;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if ((list.Objects(i) & 0xFFFFu) != group) continue;
        const std::string was = list.Strings(i);
        list.SetString(i, Text);
        // The stored text is compared before and after, so renaming a group to the name it already
        // has does not mark the session modified.
        if (list.Strings(i) != was) SetSessionModified(true);
        RefreshPanel(prCardValues);
        AudioIOFormCalls().RefreshGroupButtons();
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
        // The value packs two bytes: 0x0203 gives Setting 3 and Spare 2.
        s.Setting = static_cast<uint8_t>(Value);
        s.Spare = static_cast<uint8_t>(Value >> 8);
    };
    tRackCardSlot& slot = r.Card(nSlot);
    set(slot);
    // The same position in the other half of the rack is eight slots away: slot 3 pairs with 11,
    // and slot 9 with 1. Both halves must hold the same parameters before the rack is initialised
    // again.
    if (IsSplitCardType(slot.CardType)) set(r.Card(nSlot <= RackCardSlots ? nSlot + 8 : nSlot - 8));
    Reinitialise(nRack);
    RefreshPanel(prCardValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

void MADIGainTracking(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index)) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(Index);
    const bool main = SubID == aioMADIMainGainTracking;
    const uint8_t bit = main ? rfMADIMainGainTracking : rfMADIAuxGainTracking;
    const bool on = NewState(Value, (r.State & bit) != 0);
    const auto state = static_cast<uint8_t>(on ? r.State | bit : r.State & ~bit);
    // The tracking bits are stored with the rack table.
    if (state != r.State) SetSessionModified(true);
    r.State = state;
    // Sent even when the state did not change, so repeating the command brings the engine in line
    // with the table.
    SendRackSetup(r, main ? 56 : 57, on ? 2 : 1);
    RefreshPanel(prValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

// A momentary command: it changes no stored state, marks nothing modified and is not passed on to
// the network.
void MADIGainTrackReset(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
    if (!ValidRack(Index)) return Refused(SubID, Index, Value);
    SendRackSetup(Rack(Index), SubID == aioMADIMainGainTrackReset ? 56 : 57, 4);
}

// Serves both the split and the split gain tracking command, told apart by SubID. Only input slots
// 1 to 8 are accepted; the output half is reached by adding 8.
void RackCardSplit(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || nSlot > RackCardSlots) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(nRack);
    tRackCardSlot& in = r.Card(nSlot);
    tRackCardSlot& out = r.Card(nSlot + 8);
    // The card's first socket number within the rack: socket 21 belongs to the card starting at
    // 16.
    const uint16_t channel = static_cast<uint16_t>(Index & 0xF8);
    if (SubID == aioRackCardSplit) {
        const bool on = NewState(Value, (in.Flags & sfSplit) != 0);
        // Both halves carry the split flag. Switching the split off also clears gain tracking,
        // which has no meaning without it, while switching it on leaves tracking as it was.
        for (tRackCardSlot* s : {&in, &out})
            s->Flags = static_cast<uint8_t>(on ? s->Flags | sfSplit : s->Flags & ~(sfSplit | sfSplitGainTracking));
        SendRackSetup(r, channel, on ? 1 : 0);
    } else {
        const bool on = NewState(Value, (in.Flags & sfSplitGainTracking) != 0);
        in.Flags = static_cast<uint8_t>(on ? in.Flags | sfSplitGainTracking : in.Flags & ~sfSplitGainTracking);
        // Tracking off sends 1, the same value as a plain split, so the card remains split.
        SendRackSetup(r, channel, on ? 2 : 1);
    }
    RefreshPanel(prCardValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

bool IsMADITransmitPort(uint8_t Port) { return (Port >= 1 && Port <= 8) || Port == 32 || Port == 33; }

// The registered values 0, 1 and 2 are the three modes in the order they are named.
void MADITransmitMode(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index) || Value < mtm48kHz || Value > mtmHispeed) return Refused(SubID, Index, Value);
    tRackRec& r = Rack(Index);
    if ((r.Kind != 25 && r.Kind != 33) || !IsMADITransmitPort(r.PortCode)) return Refused(SubID, Index, Value);
    // Both mode bits are cleared first, which keeps the modes exclusive; 48 kHz is the state with
    // neither bit set.
    r.State = static_cast<uint8_t>(r.State & ~(rfMADIHispeed | rfMADISmux));
    if (Value == mtmSmux) r.State |= rfMADISmux;
    if (Value == mtmHispeed) r.State |= rfMADIHispeed;
    Reinitialise(Index);
    RefreshPanel(prValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

// The first socket's channel ID of card entry 1..16 of the rack.
int32_t CardSocketID(int32_t nRack, int32_t nSlot) {
    // Slot 3 starts at socket 16 of the rack's input group, slot 11 at socket 16 of its output
    // group.
    return nSlot <= RackCardSlots ? (nRack + LocalInputPort) * 256 + (nSlot - 1) * 8
                                  : (nRack + LocalOutputPort) * 256 + (nSlot - 9) * 8;
}

// 255 is accepted for either direction. Apart from that an input card can only have 0, an output
// card an engine from 0 to 23.
bool AllowedOutputEngine(bool Input, int32_t ID) {
    return ID == 255 || (Input ? ID == 0 : ID >= 0 && ID <= 23);
}

// A two-slot card (type 8) keeps both slots with one engine: the slot after it when an even
// number of type-8 slots lie between slot 9 and it, else the slot before.
int32_t TwoSlotPartner(const tRackRec& R, int32_t nSlot) {
    // With type 8 in slots 9 to 12, slot 11 has two such slots before it and pairs with 12; slot
    // 12 has three before it and pairs with 11.
    int32_t count = 0;
    for (int32_t s = 9; s < nSlot && s <= 15; ++s)
        if (R.Card(s).CardType == 8) ++count;
    return count % 2 == 0 ? nSlot + 1 : nSlot - 1;
}

// Gives one card to an engine. Value holds the engine in its low 16 bits, with FromOtherEngine as
// a flag beside it. Rack 0 is refused. The single and the batch command share this code and differ
// only in the screen refresh.
void OutputEngineID(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    const int32_t id = Value & 0xFFFF;
    const bool fromEngine = (Value & FromOtherEngine) != 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || nRack < 1 || Value < 0 || (Value & ~0x1FFFF) != 0)
        return Refused(SubID, Index, Value);
    const bool input = nSlot <= RackCardSlots;
    if (!AllowedOutputEngine(input, id)) return Refused(SubID, Index, Value);
    // The card's eight sockets lose their routes before the owner changes, and they lose them even
    // when the engine given is the present owner.
    if (tConsole* c = Console()) {
        const int32_t first = CardSocketID(nRack, nSlot);
        for (int32_t k = 0; k < 8; ++k)
            UnrouteAllUsing(*c, static_cast<uint16_t>(first + k), true, !input, false, false);
    }
    tRackRec& r = Rack(nRack);
    tRackCardSlot& slot = r.Card(nSlot);
    const bool changed = slot.Owner != id;
    if (changed) {
        // Input changes ask for one remap of all inputs, output changes mark just this rack. The
        // slot flag is set in both cases.
        if (input) IOServices().OptocoreInputsRemapRequired = true;
        else IOOptocoreCalls().MarkRackOptocoreChanged(nRack);
        slot.Flags |= sfOptocoreChanged;
    }
    slot.Owner = static_cast<uint8_t>(id);
    if (slot.CardType == 8) {
        const int32_t partner = TwoSlotPartner(r, nSlot);
        if (partner >= 1 && partner <= 16) r.Card(partner).Owner = static_cast<uint8_t>(id);
    }
    // The single form refreshes the screens; the batch form leaves that to its last command.
    if (SubID == aioRackCardOutputEngineID) {
        AudioIOFormCalls().RefreshRoutingForms();
        RefreshPanel(prValues | prCardValues | (changed ? uint32_t(prRemapButtons) : 0u));
        AudioIOFormCalls().RefreshOptocoreDetails();
    }
    HDSDIFormCalls().HDSDIRackChanged(nRack);
    if (!ToNetwork) return;
    if (input) {
        LinkCalls().NetBroadcastMirrorCommand(AudioIOCommandSection, SubID, Index, true, Value);
    } else {
        LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
        // A command that arrived from another engine is not sent back over Optocore, which would
        // otherwise echo it around the loop.
        if (!fromEngine) IOOptocoreCalls().BroadcastAudioIOCommand(SubID, Index, Value);
    }
}

// Gives every output card on Optocore ports to one engine, leaving out racks of kinds 29 and 30
// and cards that already have that owner.
void SetAllOutputEngineIDs(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < 0 || Value > 255) return Refused(SubID, Index, Value);
    // The sockets are collected before any is changed, because the loop below must know which one
    // is last.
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
    // The single cards were changed with ToNetwork false; the peers get this one command and work
    // out their own cards from it.
    if (!ToNetwork) return;
    LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, Index, Value);
    IOOptocoreCalls().BroadcastAudioIOCommand(SubID, Index, Value);
}

// ---- Optocore remap and lock ----

void RemapOptocoreCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // A remap that fails opens the Optocore details and is not passed on. Of the two commands
    // sharing this handler only the input remap goes to the network.
    const bool inputs = SubID == aioRemapOptocoreInputs;
    if (!IOOptocoreCalls().RemapOptocore(inputs)) {
        AudioIOFormCalls().ShowOptocoreDetails();
        if (inputs) RefreshPanel(prValues);
        return;
    }
    if (inputs && ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AudioIOCommandSection, SubID, Index, false, Value);
}

void LockOptocoreEngine(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // Index holds the engine in its low byte and the loop in the next: 0x0103 is engine 3 on loop
    // 1. Bits 16 and 17 may also be set to tell where the command came from; anything higher is
    // refused.
    const int32_t loop = (Index >> 8) & 0xFF, engine = Index & 0xFF;
    if (Index < 0 || (Index & ~0x3FFFF) != 0 || loop > 1 || Value > 1) return Refused(SubID, Index, Value);
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, 9, 0)) return;
    tIOOptocoreCalls& opto = IOOptocoreCalls();
    const uint8_t l = static_cast<uint8_t>(loop);
    uint16_t word = opto.OptocoreLockWord(l);
    bool locked = false;
    // Engines above 15 have no bit.
    if (engine <= 15) {
        // One bit for each engine in the loop's lock word: engine 3 is 0x0008. A negative Value
        // toggles from the bit held now.
        const uint16_t bit = static_cast<uint16_t>(1u << engine);
        locked = NewState(Value, (word & bit) != 0);
        word = static_cast<uint16_t>(locked ? word | bit : word & ~bit);
        opto.SetOptocoreLockWord(l, word);
    } else {
        // With no stored bit there is nothing to toggle from, so a negative Value counts as
        // unlocked here.
        locked = Value > 0;
    }
    RefreshPanel(prValues | prCardValues | prRemapButtons);
    AudioIOFormCalls().RefreshOptocoreDetails();
    if (ToNetwork || (Index & LockFromEngine)) opto.SendOptocoreLockState();
    if (!ToNetwork) return;
    // The peers take the state this gave, not a toggle of their own.
    const int32_t state = locked ? 1 : 0;
    // The origin flags are stripped before the index is sent on; network peers get LockFromNetwork
    // added instead.
    const int32_t index = Index & 0xFFFF;
    if (opto.NetworkCommandsGo())
        LinkCalls().NetBroadcastCommand(AudioIOCommandSection, SubID, index + LockFromNetwork, state);
    opto.BroadcastAudioIOCommand(SubID, index, state);
}

// Locks this console's own engine on each loop in use. ToNetwork is passed as true whatever the
// caller gave, because each engine's command does its own broadcasting.
void LockOptocore(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool) {
    if (Value > 1) return Refused(SubID, Index, Value);
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, 9, 0)) return;
    const tIOServices& io = IOServices();
    tIOOptocoreCalls& opto = IOOptocoreCalls();
    for (uint8_t loop : {uint8_t{0}, uint8_t{1}}) {
        if (!(loop == 0 ? io.OptocoreUsesLoop1 : io.OptocoreUsesLoop2)) continue;
        const int32_t own = io.OptocoreOwnID[loop];
        LockOptocoreEngine(Sender, aioLockOptocoreEngine, loop * 256 + own, Value, true);
        // The partner engine has the ID that differs in the lowest bit, so 4 and 5 belong
        // together.
        if (opto.NetworkCommandsGo() && opto.OptocorePartnerPresent(loop))
            LockOptocoreEngine(Sender, aioLockOptocoreEngine, loop * 256 + (own ^ 1), Value, true);
    }
}

// ---- Ports, racks and cards ----

tGroup* SocketGroupOfPort(uint8_t Port) {
    tConsole* c = Console();
    return c ? c->FindGroup(Port) : nullptr;
}

tChannel* FindSocket(uint16_t ID) {
    tConsole* c = Console();
    // ID 0 means no socket and gives null without a search.
    return c && ID != 0 ? c->FindChannelID(ID) : nullptr;
}

// A socket's own module is its first item. A null channel, an empty one or one whose first module
// is of another type gives null, so callers can test the direction and the existence of a socket
// in one step.
template <class M>
M* SocketModuleOf(const tChannel* Channel) {
    return Channel && Channel->Count() > 0 ? dynamic_cast<M*>(Channel->Items(0)) : nullptr;
}

// Bits is a route as an integer, the channel ID in its upper half, handed to the controller as a
// float with the same bit pattern; 0 removes the route. A null controller is ignored.
void SetDirect(tController* C, uint32_t Bits) {
    if (C) C->DirectInput(TransportState().Timecode.load(), BitsSingle(static_cast<int32_t>(Bits)));
}

// The port type and number a port code belongs to.
void SetPortOfRack(tRackRec& R, uint8_t Port) {
    // Class and index are derived from the code and stored beside it. Device lookups go by class
    // and index, so the three are written together.
    R.PortCode = Port;
    R.PortClassByte = PortClass(Port);
    R.PortIndexByte = PortClassIndex(Port);
}

double SampleRate() { return ConsoleMapGlobals().ConsoleRec.SampleFrequency; }

// Kinds whose socket count comes from RackSocketGroupSize when the rack's type changes. For the
// other kinds AudioRackType derives the count from the link width.
constexpr tCodeSet SixtyFourSocketKinds{8, 9, 14, 20, 23, 24, 28, 31, 32, 33, {35, 38}, 45, 47, 53, 56, 57};

// The link's channel count for a rack of the kind.
uint8_t LinkChannelsOfKind(const tRackRec& R, uint8_t Kind) {
    // Not the same set as SixtyFourSocketKinds: 13, 51 and 79 are only here, while 8, 9, 14 and 28
    // are only there. A link's width and a rack's socket count are separate questions, so a new
    // kind has to be considered for both.
    static constexpr tCodeSet SixtyFour{13, 20, 23, 24, 31, 32, 33, {35, 38}, 45, 47, 51, 53, 56, 57, 79};
    // A width of 0 also marks a rack as free, which is what AddAudioPort looks for.
    if (Kind == 0) return 0;
    if (Kind == 10) return R.PortClassByte == 2 || R.PortClassByte == 5 ? 57 : 64;
    if (SixtyFour.Has(Kind)) return 64;
    if (Kind == 14 || Kind == 28) return IOServices().IntegrationSocketCount;
    if (Kind == 25) return 56;
    return 57;
}

// The card type command 1 gives the 8-socket group at Socket of the rack when all its cards
// are set to Type.
uint8_t GroupCardType(const tRackRec& R, int32_t nRack, bool Outputs, int32_t Socket, uint8_t Type) {
    // The rules run in order and a later one overrides an earlier one. For kind 11 the given type
    // is ignored: input sockets 0 to 47 get type 22, output sockets 0 to 23 type 1, 24 to 31 type
    // 3, and the rest stay empty.
    const uint8_t k = R.Kind;
    const int32_t group = Socket / 8;
    const int32_t count = IOServices().IntegrationSocketCount;
    uint8_t t = Type;
    if (!Outputs) {
        if (k == 26 && Type == 26 && group == 6) t = 27;
        else if (k == 4) t = Socket < 32 ? 22 : 0;
        else if (k == 7 || k == 11) t = Socket < 48 ? 22 : 0;
    } else {
        if (k == 26 && (Type == 26 || Type == 27)) t = group == 6 ? 27 : 26;
        else if (k == 11) t = Socket < 24 ? 1 : Socket < 32 ? 3 : 0;
        else if (k == 7) t = Socket < 16 ? 1 : 0;
        else if (k == 4) t = Socket < 8 ? 1 : 0;
    }
    // Kinds 28 and 14 fill only as many sockets as the integration link has. With a count of 32,
    // the groups at 0, 8, 16 and 24 are fitted and the one at 32 is empty.
    if (k == 28) t = Socket < count ? 28 : 0;
    if (k == 14) t = Socket < count ? 14 : 0;
    if (Socket >= RackSocketGroupSize(nRack)) t = 0;
    const int32_t slot = group + (Outputs ? 9 : 1);
    // Checked last, with the type decided above, since availability depends on the card that would
    // go into the slot.
    if ((k == 8 || k == 9 || (k >= 40 && k <= 58)) && slot <= 16 && !RackSocketAvailable(R, slot, t)) t = 0;
    return t;
}

void AudioRackCardAt(int32_t nRack, int32_t nSlot, uint8_t Type, bool Removing);

// "Input 12" becomes "Input " with its space kept; a text of digits alone becomes empty.
std::string WithoutTrailingDigits(std::string s) {
    while (!s.empty() && s.back() >= '0' && s.back() <= '9') s.pop_back();
    return s;
}

// A socket still carries its default name when it differs from it in its number only.
bool DefaultNamed(const tChannel& Socket) {
    return WithoutTrailingDigits(Socket.DataRec.Title.str()) == WithoutTrailingDigits(SocketName(Socket.DataRec.ID));
}

// Every card of the rack set from one card type (commands 2, 9 and 10; 10 empties them all).
void SetRackCards(uint16_t SubID, int32_t nRack, uint8_t Type) {
    tRackRec& R = Rack(nRack);
    for (const bool outputs : {false, true}) {
        tGroup* g = SocketGroupOfPort(outputs ? OutputPortOfRack(nRack) : InputPortOfRack(nRack));
        if (!g) {
            // Without a socket group there are no sockets, names or routes to look after, so the
            // slots are cleared directly instead of through AudioRackCardAt.
            for (int32_t s = 1; s <= RackCardSlots; ++s) R.Card(s + (outputs ? 8 : 0)) = {};
            continue;
        }
        // One step for each card of eight sockets, at most eight cards in each direction even when
        // the group is longer.
        for (int32_t socket = 0; socket < g->Count() && socket / 8 < RackCardSlots; socket += 8) {
            const uint8_t t = SubID == aioRemoveAudioPort ? 0 : GroupCardType(R, nRack, outputs, socket, Type);
            AudioRackCardAt(nRack, socket / 8 + (outputs ? 9 : 1), t, SubID == aioRemoveAudioPort);
        }
    }
}

// Puts the same mark on all slots that AudioRackCardAt puts on a single slot when its card is
// fitted or removed.
void SetAllSlotStates(tRackRec& R) {
    R.InputOptoStart.fill(0xFFFF);
    R.OutputOptoStart.fill(0xFFFF);
}

// The slots a card of the type fills: a type-8 card takes two below the rack's limit.
int32_t CardSlots(const tRackRec& R, int32_t nSlot, uint8_t Type) {
    if (Type != 8 || R.PortClassByte == 5) return 1;
    int32_t limit = 16;
    if (R.Kind == 1 || R.Kind == 2 || R.Kind == 25) limit = 15;
    else if (R.Kind == 3 || R.Kind == 5 || R.Kind == 7) limit = 12;
    else if (R.Kind == 4 || R.Kind == 6) limit = 10;
    const int32_t local = nSlot <= 8 ? nSlot : nSlot - 8;
    // Slot 11 is the third of its half and takes 11 and 12. Slot 16 is the eighth and takes one,
    // as a second would run past the end of the half.
    return local < limit && local < 8 ? 2 : 1;
}

// Sets one card slot and brings everything that depends on it into line: routes, phantom power,
// Optocore owner, HD-SDI record, gain ranges, split flags, group texts and socket names. The
// slot's old type is read first, because most steps depend on what was fitted before. Type 0
// empties the slot; Removing says that the whole port is going, so no new names are given.
void AudioRackCardAt(int32_t nRack, int32_t nSlot, uint8_t Type, bool Removing) {
    tRackRec& R = Rack(nRack);
    tConsole* console = Console();
    const bool outputs = nSlot > RackCardSlots;
    const int32_t slots = CardSlots(R, nSlot, Type);
    tRackCardSlot& slot = R.Card(nSlot);
    const uint8_t old = slot.CardType;
    const uint16_t first = RackCardSocketID(nRack, nSlot, 0);
    // The sockets to rename are chosen while the old card is still in the slot, because
    // DefaultNamed compares with the current default name. Titles typed by a user are left alone
    // unless the card is removed.
    std::vector<tChannel*> rename;
    for (int32_t k = 0; k < 8 * slots; ++k)
        if (tChannel* ch = FindSocket(static_cast<uint16_t>(first + k)))
            if (ch->DataRec.Title.str().empty() || Type == 0 || DefaultNamed(*ch)) rename.push_back(ch);
    // The sockets lose their routes when the card goes, and a mic card's phantom power.
    for (int32_t k = 0; k < 8 * slots; ++k) {
        const uint16_t id = static_cast<uint16_t>(first + k);
        if (Type == 0 && console) UnrouteAllUsing(*console, id, true, true, false, false);
        // Phantom power is switched off only when a type 22 card gives way to another type;
        // replacing it with the same type leaves it on.
        if (old == 22 && Type != 22)
            if (auto* in = SocketModuleOf<tInputSocketModule>(FindSocket(id))) SetDirect(in->PhantomControl, 0);
    }
    // Applies when a card is fitted in an empty slot or taken out. Exchanging one type for another
    // keeps the owner and the Optocore state.
    if (old == 0 || Type == 0) {
        IOOptocoreCalls().MarkRackOptocoreChanged(nRack);
        slot.Flags |= sfOptocoreChanged;
        (outputs ? R.OutputOptoStart : R.InputOptoStart)[static_cast<size_t>((nSlot - 1) % 8)] = 0xFFFF;
        // A newly fitted output card on an Optocore port starts with this console's engine on that
        // loop. For kind 29 this holds for both directions and for removal as well.
        if (IsOptocorePort(R.PortCode) && ((outputs && old == 0) || R.Kind == 29))
            slot.Owner = IOServices().OptocoreOwnID[OptocoreIDLoop(R.PortCode)];
        // Under the newer Optocore numbering an input card is transmitted only above a row of
        // fitted, transmitted cards.
        if (!outputs && R.Kind != 29 && IsOptocorePort(R.PortCode) && Globals().OptocoreVersion > 220) {
            bool gap = false;
            // With cards in slots 1 and 2 and slot 3 empty, a card in slot 4 gets 255. A card
            // below which every slot is fitted and transmitted gets 0, and so does slot 1, which
            // has none below it.
            for (int32_t s = nSlot - 1; s >= 1 && !gap; --s) gap = RackCardEmpty(nRack, s) || R.Card(s).Owner == 255;
            slot.Owner = gap ? 255 : 0;
        }
    }
    // An HD-SDI card in input slots 1 to 7 has a settings record while it is fitted.
    if (old == HDSDICardType && nSlot <= 7) {
        // The form is closed before the record it may be showing is deleted. Fitting the same type
        // again deletes the old record and makes a fresh one.
        HDSDIFormCalls().CloseHDSDIForm();
        DeleteHDSDIRecord(nRack, nSlot - 1);
    }
    if (Type == HDSDICardType && nSlot <= 7) NewHDSDIRecord(nRack, nSlot - 1);
    // Type, first socket and parameters start afresh, while Owner and Flags keep what the steps
    // above gave them. The bound of 16 keeps a two-slot card inside the table.
    for (int32_t n = 0; n < slots && nSlot + n <= 16; ++n) {
        tRackCardSlot& s = R.Card(nSlot + n);
        s.CardType = Type;
        s.FirstSocket = 0;
        s.Setting = 0;
        s.Spare = 0;
    }
    // Comes after the loop above, so the slot already holds its new type when the tallies are
    // exchanged.
    if ((Type == 10 || (Type == HDSDICardType && nSlot <= 7)) && console) ExchangeCardTallys(*console, nRack, nSlot);
    // A mic card's sockets take their gain range; an HV-Rack's AES outputs their default state.
    for (int32_t k = 0; k < 8 * slots; ++k) {
        tChannel* ch = FindSocket(static_cast<uint16_t>(first + k));
        if (Type == 22)
            if (auto* in = SocketModuleOf<tInputSocketModule>(ch)) in->CheckGainRange();
        if (Type == 3 && R.Kind == 11)
            if (auto* out = SocketModuleOf<tOutputSocketModule>(ch)) out->SetDefaultMQSocketDisabled();
    }
    // Cards that carry video or network audio have no split.
    if (Type == 11 || Type == 12)
        for (tRackCardSlot* s : {&R.Card(outputs ? nSlot - 8 : nSlot), &R.Card(outputs ? nSlot : nSlot + 8)})
            s->Flags = static_cast<uint8_t>(s->Flags & ~(sfSplit | sfSplitGainTracking));
    // A TealCrate half's link width follows the card in its first slot.
    if ((R.Kind == 8 || R.Kind == 9) && nSlot == 1) {
        static constexpr tCodeSet WideCards{12, 14, 28, 33, 51, 53, 56, 57, 79};
        const bool wide = WideCards.Has(Type);
        // A StreamCode of 64 stands for the wide link. The rack is initialised again only when the
        // width really changes, not for every card put into slot 1.
        if (wide != (R.StreamCode == 64)) {
            R.StreamCode = wide ? 64 : 57;
            if (wide && !IsOptocorePort(R.PortCode)) R.State = static_cast<uint8_t>(R.State & ~rsPresent);
            if (console) InitialiseRack(*console, nRack);
        }
    }
    // The group texts: cleared while the port goes, else the type's name for default-named groups.
    tSocketGroupList& list = outputs ? OutputSocketGroups() : InputSocketGroups();
    for (int32_t n = 0; n < slots; ++n) {
        const uint16_t id = static_cast<uint16_t>(first + 8 * n);
        // Kind 28 racks get an empty group text too, not just ports that are being removed.
        for (int32_t i = 0; i < list.Count(); ++i)
            if ((list.Objects(i) & 0xFFFFu) == id) list.SetString(i, Removing || R.Kind == 28 ? std::string() : SocketTypeName(id));
    }
    // The second half of the renaming begun above: SocketName is asked again now that the new type
    // is in the table.
    if (!Removing)
        for (tChannel* ch : rename) ch->DataRec.Title = SocketName(ch->DataRec.ID);
}

// A rack's socket group brought to Count channels.
void ResizeSocketGroup(tGroup& G, int32_t nRack, bool Outputs, int32_t Count, bool Rename) {
    if (Rename) G.BuildGroupName();
    const uint8_t port = G.ID;
    tConsole* console = Console();
    // Sockets go from the end, so the ID's low byte and the position in the group stay equal for
    // those that remain.
    while (G.Count() > Count && G.Count() > 0) {
        const int32_t last = G.Count() - 1;
        // Going from 64 to 56 sockets, 63 down to 57 are deleted first; at 56, the first socket of
        // slot 8, the card is emptied before that socket goes too.
        if (last % 8 == 0 && last / 8 < RackCardSlots) AudioRackCardAt(nRack, last / 8 + (Outputs ? 9 : 1), 0, false);
        if (console) UnrouteAllUsing(*console, static_cast<uint16_t>(port * 256 + last), true, true, true, false);
        G.Delete(last);
    }
    tSocketGroupList& list = Outputs ? OutputSocketGroups() : InputSocketGroups();
    while (G.Count() < Count) {
        const uint16_t id = static_cast<uint16_t>(port * 256 + G.Count());
        // The new ID is built from the present count, which is the position the channel will take
        // in the group.
        G.Add(std::make_unique<tChannel>(&G, 1, 0, id));
        if (id % 8 != 0) continue;
        // The port's lines stay together in socket order.
        int32_t at = FindSocketGroupOfPort(list, port);
        while (at < list.Count() && SocketPort(static_cast<uint16_t>(list.Objects(at))) == port &&
               (list.Objects(at) & 0xFFFFu) < id)
            ++at;
        if (at < list.Count() && (list.Objects(at) & 0xFFFFu) == id) {
            if (list.Strings(at).empty()) list.SetString(at, SocketName(id));
        } else {
            list.Insert(at, SocketName(id), id);
        }
    }
}

// Kinds whose device on the port is the one the engine discovers.
// The rack table is stored with the session: a command that changed it marks the session
// modified, one that left it as it was marks nothing.
void MarkIfRacksChanged(const std::array<tRackRec, RackCount>& Before) {
    if (RackTable().Racks != Before) SetSessionModified(true);
}

// For these kinds the session's own device on the port is removed when the rack takes the kind,
// and the discovered device's online state is updated when the rack changes its kind, port or
// goes.
bool DiscoveredDeviceKind(uint8_t Kind) { return Kind == 10 || Kind == 51 || Kind == 79; }

// Looks the device up by the rack's port class and index, so these must already describe the
// intended port when this is called.
void RemoveSessionDevice(const tRackRec& R) {
    tIODeviceList* list = Session().IODevices.get();
    if (tIODevice* d = list ? list->IODeviceOnPort(R.PortClassByte, R.PortIndexByte) : nullptr) list->FreeItem(d);
}

void AudioRackCard(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(Index, nRack, nSlot) || Value < 0 || Value >= SocketTypeCount ||
        !SocketGroupOfPort(SocketPort(static_cast<uint16_t>(Index))))
        return Refused(SubID, Index, Value);
    AudioIOFormCalls().CloseChannelSetupForms();
    // A copy of the whole table, so that fitting the card that is already there can be told from a
    // real change.
    const auto before = RackTable().Racks;
    AudioRackCardAt(nRack, nSlot, static_cast<uint8_t>(Value), false);
    MarkIfRacksChanged(before);
    RefreshPanel(prValues | prCardValues);
    AudioIOFormCalls().RefreshVideoLinkLists();
    PassOn(ToNetwork, SubID, Index, Value);
}

void ChangeRackConnection(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork);

// Changes the kind of an existing rack and rebuilds what follows from it: routes, link width,
// connection, socket count and cards. Rack 0 is refused, and giving the present kind does nothing
// at all. Old values are read before R.Kind is written, and the cards are set only after the
// socket groups have their new size.
void AudioRackType(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Index < 1 || Index >= RackCount || Value < 0 || Value > 255) return Refused(SubID, Index, Value);
    tRackRec& R = Rack(Index);
    const uint8_t kind = static_cast<uint8_t>(Value), old = R.Kind;
    if (kind == old) return;
    tConsole* console = Console();
    if (kind == 45 || old == 45) {
        // Kind 45 is entered or left by removing the port and adding it again. The port code is
        // read first, because removal sets it to 0. AddAudioPort takes the first free rack from 4
        // up, so the new rack may have another index.
        const uint8_t port = R.PortCode;
        CommandList().Execute(AudioIOCommandSection, aioRemoveAudioPort, Index, 0, false);
        CommandList().Execute(AudioIOCommandSection, aioAddAudioPort, kind, port, false);
        return;
    }
    AudioIOFormCalls().CloseDeviceForms(Index);
    // The kind is stored with the rack table.
    SetSessionModified(true);
    if (console && (old == 24 || old == 35)) SwitchRackTallying(*console, Index, false);
    // State, name and size are taken while the rack still has its old kind; they are needed
    // further down to restore bits, to recognise a default group name and to find surplus sockets.
    const uint8_t oldFlags = R.State;
    const std::string oldName = RackName(Index);
    const int32_t oldSize = RackSocketGroupSize(Index);
    R.Kind = kind;
    // Looked up for the new kind, but used only when the rack leaves kind 28 or 14 and has to give
    // up the integration port.
    const int32_t free = FindFreeEnginePort(kind);
    // A device the engine discovers on the port stands for these kinds: the port follows it
    // again when the rack leaves the kind, and the session's own device gives way to it.
    if (DiscoveredDeviceKind(old)) IOOptocoreCalls().UpdateDiscoveredDeviceOnline(R.PortClassByte, R.PortIndexByte);
    if (DiscoveredDeviceKind(kind)) RemoveSessionDevice(R);
    // Sockets the new kind does not have lose their routes. Kind 10 has 64 sockets except on
    // a port of type 2 or 5, where its link carries 57 channels.
    const bool narrower = kind == 10 ? R.PortClassByte == 2 || R.PortClassByte == 5 : !SixtyFourSocketKinds.Has(kind);
    // Takes the routes off the same range of sockets in both the input and the output group.
    auto unroute = [&](int32_t From, int32_t To) {
        if (!console) return;
        for (int32_t k = From; k <= To; ++k)
            for (const uint8_t port : {InputPortOfRack(Index), OutputPortOfRack(Index)})
                UnrouteAllUsing(*console, static_cast<uint16_t>(port * 256 + k), true, true, false, false);
    };
    if (oldSize == 64 && narrower) {
        // Below 50 kHz, with a dual port or on ports 32 and 33, the sockets lost are the last
        // eight, 56 to 63. Otherwise the link carries half as many, and 28 to 31 are lost.
        if (SampleRate() < 50000 || (R.State & rsDualPort) || R.PortCode == 32 || R.PortCode == 33) unroute(56, 63);
        else unroute(28, 31);
    }
    // Into or out of kind 53 no socket keeps its meaning, so all 64 lose their routes.
    if (old == 53 || kind == 53) unroute(0, 63);
    R.StreamCode = LinkChannelsOfKind(R, kind);
    // Kinds 28 and 14 live on port 15. A rack leaving them moves to the free port found above, or
    // to no port when that is 0.
    if (kind == 28 || kind == 14) ChangeRackConnection(Sender, aioChangeRackConnection, Index, 15, false);
    else if (old == 28 || old == 14) ChangeRackConnection(Sender, aioChangeRackConnection, Index, free, false);
    uint8_t type = 0;
    if (kind == 8 || kind == 9) type = OptocoreSlotCardType(Index, 2);
    else if (kind == 14 || kind == 25 || kind == 26 || kind == 28 || kind == 33) {
        type = kind;
        // Bit 0 of the first card's flags is the rack's shared mark. The kinds in this branch are
        // not shared, so sharing is ended through its own command, which also changes the connect
        // state.
        if (R.Card(1).Flags & 1) CommandList().Execute(AudioIOCommandSection, aioShareRack, Index, 0, false);
    } else if (kind == 31 || kind == 32 || kind == 37 || kind == 38) type = 33;
    else if (kind == 39) type = 39;
    else if (kind >= 40 && kind <= 58) type = RackTypeToSocketType(static_cast<uint8_t>(kind - 20));
    else if (kind == 79) type = RackTypeToSocketType(31);
    // Clears the state bits outside 0x6C; for kinds 25 and 33 two of these are brought back below
    // from oldFlags.
    R.State = static_cast<uint8_t>(R.State & 0x6C);
    // The sockets follow the new kind's count: missing channels are made, surplus ones go
    // from the end, their cards emptied first.
    const int32_t count = SixtyFourSocketKinds.Has(kind) ? RackSocketGroupSize(Index) : (R.StreamCode & 0xFE);
    for (const bool outputs : {false, true})
        if (tGroup* g = SocketGroupOfPort(outputs ? OutputPortOfRack(Index) : InputPortOfRack(Index)))
            ResizeSocketGroup(*g, Index, outputs, count, g->Name.str() == oldName || old == 28 || kind == 28);
    // Runs after the resize, because it goes through the sockets that the groups now have.
    SetRackCards(SubID, Index, type);
    if (kind == 25 || kind == 33) {
        // Between kinds 25 and 33 the bits in 0x90 carry over. Coming from another kind the smux
        // bit is set from 80 kHz up.
        if (old == 25 || old == 33) R.State = static_cast<uint8_t>((R.State & ~0x90) | (oldFlags & 0x90));
        else if (SampleRate() >= 80000) R.State |= rfMADISmux;
    }
    if (kind != 0 && console) InitialiseRack(*console, Index);
    AudioIOFormCalls().RefreshPortLists();
    PassOn(ToNetwork, SubID, Index, Value);
}

// Moves a rack to another engine port, or off its port with 0. Value holds the port in its low 16
// bits; 0x10000 asks for a dual port and 0x20000 sets state bit 0x40. The sockets are disconnected
// on the old port first, then the rack is changed and initialised, and after that they are
// connected on the new one.
void ChangeRackConnection(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    const int32_t port = Value & 0xFFFF;
    if (Index < 0 || Index >= RackCount || Value < 0 || (Value & ~0x3FFFF) != 0 || port > 255)
        return Refused(SubID, Index, Value);
    tRackRec& R = Rack(Index);
    const uint8_t oldPort = R.PortCode;
    const auto before = RackTable().Racks;
    auto eachSocket = [Index](bool Outputs, auto&& Do) {
        if (tGroup* g = SocketGroupOfPort(Outputs ? OutputPortOfRack(Index) : InputPortOfRack(Index)))
            for (tChannel* ch : *g) Do(ch);
    };
    // Must come before SetPortOfRack, while the outputs still belong to the old port.
    if (oldPort != 0)
        eachSocket(true, [](tChannel* ch) {
            if (auto* m = SocketModuleOf<tOutputSocketModule>(ch)) m->DisconnectPort();
        });
    AudioIOFormCalls().CloseDeviceForms(Index);
    // The rack's I/O device goes with it.
    if (Session().IODevices && oldPort != port) Session().IODevices->ChangeEnginePort(oldPort, static_cast<uint8_t>(port));
    // The name is kept to compare with further down: a group still named after the rack follows
    // the rack's new name, one renamed by the user keeps its own.
    const std::string oldName = RackName(Index);
    SetPortOfRack(R, static_cast<uint8_t>(port));
    // A KPX box on the new port serves this rack; a stage rack gets the box's defaults.
    if (port == 32 || port == 33) {
        static constexpr tCodeSet StageKinds{{1, 7}, 11};
        IOOptocoreCalls().AttachKPXBox(R.PortIndexByte, StageKinds.Has(R.Kind));
    }
    // The link, presence and dual port bits described the old port. The last two bits of the mask
    // are set again only if this command asks for them.
    R.State = static_cast<uint8_t>(R.State & ~(rsLinked | rsPresent | rsDualPort | 0x40));
    if (Value & 0x10000) R.State |= rsDualPort;
    if (Value & 0x20000) R.State |= 0x40;
    // A rack that moves to a port above 128 stops copying its audio to another rack; Reserved[1]
    // holds that rack's number.
    if (port > 128 && R.Reserved[1] != 0) CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, Index, 0, false);
    SetAllSlotStates(R);
    IOOptocoreCalls().MarkRackOptocoreChanged(Index);
    for (const uint8_t p : {InputPortOfRack(Index), OutputPortOfRack(Index)})
        if (tGroup* g = SocketGroupOfPort(p))
            if (g->Name.str() == oldName) g->Name = RackName(Index);
    if (tConsole* c = Console()) InitialiseRack(*c, Index);
    if (DiscoveredDeviceKind(R.Kind)) IOOptocoreCalls().UpdateDiscoveredDeviceOnline(R.PortClassByte, R.PortIndexByte);
    if (port != 0) {
        for (const bool outputs : {false, true})
            eachSocket(outputs, [](tChannel* ch) {
                if (auto* in = SocketModuleOf<tInputSocketModule>(ch)) in->ReconnectPort();
                if (auto* out = SocketModuleOf<tOutputSocketModule>(ch)) out->ReconnectPort();
            });
    } else {
        // The outputs were disconnected at the top, so with port 0 only the inputs are left to do.
        eachSocket(false, [](tChannel* ch) {
            if (auto* in = SocketModuleOf<tInputSocketModule>(ch)) in->DisconnectPort();
        });
    }
    MarkIfRacksChanged(before);
    RefreshPanel(prValues | prPortValues | prRemapButtons);
    AudioIOFormCalls().RefreshChatConsoleButtons();
    AudioIOFormCalls().RefreshVideoLinkLists();
    AudioIOFormCalls().RefreshOptocoreDetails();
    PassOn(ToNetwork, SubID, Index, Value);
}

void RenameAudioPort(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool ToNetwork) {
    tGroup* in = Index >= 0 && Index < RackCount ? SocketGroupOfPort(InputPortOfRack(Index)) : nullptr;
    tGroup* out = Index >= 0 && Index < RackCount ? SocketGroupOfPort(OutputPortOfRack(Index)) : nullptr;
    if (!in && !out) return Refused(SubID, Index, 0);
    // The input and the output group share one name. A rack may have just one of them; the command
    // is refused only when it has neither.
    for (tGroup* g : {in, out})
        if (g) {
            const std::string was = g->Name.str();
            g->Name = Text;
            if (g->Name.str() != was) SetSessionModified(true);
        }
    AudioIOFormCalls().RefreshPortLists();
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(AudioIOCommandSection, SubID, Index, Text);
}

void SwitchConnectState(int32_t nRack, uint8_t State) {
    // Without a console the state is only written to the table.
    if (tConsole* c = Console()) SwitchRackConnectState(*c, nRack, State);
    else SetRackConnectState(nRack, State);
}

void ShareRack(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index)) return Refused(SubID, Index, Value);
    const auto before = RackTable().Racks;
    tRackRec& R = Rack(Index);
    const bool shared = NewState(Value, (R.Card(1).Flags & 1) != 0);
    // The shared mark is held in all 16 cards, and the first card's flag is the one read back.
    // Sharing sets the rack to isolate (0), and ending it gives full control (2).
    for (int32_t s = 1; s <= 16; ++s)
        R.Card(s).Flags = static_cast<uint8_t>(shared ? R.Card(s).Flags | 1 : R.Card(s).Flags & ~1);
    SwitchConnectState(Index, shared ? 0 : 2);
    MarkIfRacksChanged(before);
    RefreshPanel(prValues | prPortValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

void SharedRackConnectState(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index) || Value < 0 || Value > 2) return Refused(SubID, Index, Value);
    const uint8_t before = Rack(Index).ConnectMode;
    SwitchConnectState(Index, static_cast<uint8_t>(Value));
    // The state is stored with the rack table.
    if (Rack(Index).ConnectMode != before) SetSessionModified(true);
    RefreshPanel(prValues | prPortValues | prCardValues);
    HDSDIFormCalls().HDSDIRackChanged(Index);
    PassOn(ToNetwork, SubID, Index, Value);
}

// The port of a rack of the partner kind (8/9, 31/32, 37/38, 51/79) that carries no rack of
// the kind yet; 0 when none.
int32_t PartnerPort(uint8_t Kind) {
    static constexpr uint8_t Pairs[][2] = {{8, 9}, {31, 32}, {37, 38}, {51, 79}};
    int32_t partner = -1;
    for (const auto& p : Pairs) {
        if (Kind == p[0]) partner = p[1];
        if (Kind == p[1]) partner = p[0];
    }
    if (partner < 0) return 0;
    const bool kpx = Kind == 51 || Kind == 79;
    for (int32_t r = 1; r < RackCount; ++r) {
        const uint8_t port = Rack(r).PortCode;
        // Kinds 51 and 79 look for their partner on ports 32 and 33, the others on 128 to 241. If
        // kind 9 is added while a kind 8 rack is on port 140 and no kind 9 is there, the result is
        // 140.
        if (Rack(r).Kind != partner || port < (kpx ? 32 : 128) || port > (kpx ? 33 : 241)) continue;
        bool taken = false;
        for (int32_t o = 1; o < RackCount && !taken; ++o) taken = Rack(o).Kind == Kind && Rack(o).PortCode == port;
        if (!taken) return port;
    }
    return 0;
}

// Index is the kind and Value the port; 0 in either lets the program choose. The rack's fields and
// default cards are filled in first, then the sockets are made from them, and the engine is set up
// last.
void AddAudioPort(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Index < 0 || Index > 255 || Value < 0 || Value > 255) return Refused(SubID, Index, Value);
    int32_t n = -1;
    // Only racks 4 to 48 are taken, and only when both the link width and the port are 0.
    for (int32_t r = 4; r <= 48 && n < 0; ++r)
        if (Rack(r).StreamCode == 0 && Rack(r).PortCode == 0) n = r;
    if (n < 0) return Refused(SubID, Index, Value);
    const auto before = RackTable().Racks;
    tRackRec& R = Rack(n);
    const tIOServices& io = IOServices();
    R.ConnectMode = 2;
    uint8_t kind = static_cast<uint8_t>(Index);
    if (kind == 0) {
        // The kind comes from the rack's status when that holds a known Optocore loop kind.
        // Failing that it is 1 below 96 kHz without a loop or with Optocore version 220, and 2
        // otherwise.
        const uint16_t hw = R.StatusWord(108);
        if (OptocoreLoopKinds.Has(hw) && hw <= 255) kind = static_cast<uint8_t>(hw);
        else kind = SampleRate() < 96000 && (!io.OptocoreLoop || Globals().OptocoreVersion == 220) ? 1 : 2;
    }
    R.Kind = kind;
    R.StreamCode = kind == 39 ? 48 : LinkChannelsOfKind(R, kind);
    int32_t port = Value;
    // Looked for in this order: the port of a partner rack, the engine's own port for kind 29,
    // then the lowest free port.
    if (port == 0) {
        port = PartnerPort(kind);
        if (kind == 29) {
            const uint8_t loop = io.OptocoreUsesLoop2 && !io.OptocoreUsesLoop1 ? 1 : 0;
            port = 128 + 64 * loop + OptocoreEngineBaseID(0);
            // With both loops in use, another rack already on the chosen port moves to the same
            // place on the other loop: 130 becomes 194.
            if (io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2)
                for (int32_t r = 0; r <= 48; ++r)
                    if (r != n && Rack(r).PortCode == port)
                        Rack(r).PortCode = static_cast<uint8_t>(port > 192 ? port - 64 : port + 64);
        }
        if (port == 0) port = FindFreeEnginePort(kind);
        // No port was found, so the fields set so far are put back to 0 and the rack reads as free
        // again.
        if (port == 0) {
            R.Kind = R.StreamCode = R.ConnectMode = 0;
            R.Reserved[0] = 0;
            return Refused(SubID, Index, Value);
        }
        // Kinds 26 and 30 are settled by the port that was found: 26 on ports 1 to 8, 32 and 33,
        // and 30 elsewhere.
        if (kind == 26 || kind == 30) kind = (port >= 1 && port <= 8) || port == 32 || port == 33 ? 26 : 30;
        else if (port >= 1 && port <= 8 && SampleRate() > 80000) R.State |= rsDualPort;
        else R.State = static_cast<uint8_t>(R.State & ~rsDualPort);
        R.Kind = kind;
    }
    // The default cards.
    auto fill = [&R](int32_t From, int32_t To, uint8_t Type) {
        // Writes the types straight into the table. The rack's sockets are not made until
        // AddSocketPort below, so there is nothing yet for AudioRackCardAt to rename or unroute.
        for (int32_t s = From; s <= To; ++s) R.Card(s).CardType = Type;
    };
    static constexpr tCodeSet OwnKindCards{25, 26, 33, 45, 47, 51, 53, 79};
    static constexpr tCodeSet FullKinds{8, 9, 13, 20, 33, 45, 47, 51, 53, 79};
    if (kind == 29) {
        R.Card(9).CardType = 27;
        R.Card(10).CardType = 26;
        R.Card(9).Owner = R.Card(10).Owner = io.OptocoreOwnID[0];
    }
    if (OwnKindCards.Has(kind)) fill(1, 16, kind == 51 || kind == 79 ? 47 : kind);
    // Kinds outside the full set have seven cards in each direction, so the eighth slot of both
    // halves is cleared. Kind 47 loses it only from 96 kHz up.
    if (!FullKinds.Has(kind) || (kind == 47 && SampleRate() >= 96000)) R.Card(8) = R.Card(16) = {};
    if (kind == 26) R.Card(7).CardType = R.Card(15).CardType = 27;
    if (kind == 31 || kind == 32 || kind == 37 || kind == 38) {
        fill(1, 16, 33);
        for (int32_t s = 9; s <= 16; ++s) R.Card(s).Owner = io.OptocoreOwnID[0];
    }
    // Port 15 decides the kind: anything but 14 placed there becomes 28, and kind 28 goes to port
    // 15 whatever port was given.
    if (kind == 28 || (port == 15 && kind != 14)) {
        R.Kind = kind = 28;
        port = 15;
        R.StreamCode = io.IntegrationSocketCount;
        fill(1, 16, 28);
    } else if (kind == 14 || kind == 15) {
        port = kind == 14 ? 15 : 34;
        R.StreamCode = io.IntegrationSocketCount;
        fill(1, 16, kind);
    } else if (kind == 4) {
        // The same layout that GroupCardType gives kind 4: 32 input sockets in slots 1 to 4 and
        // eight outputs in slot 9.
        fill(1, 4, 22);
        R.Card(9).CardType = 1;
    } else if (kind == 7) {
        fill(1, 6, 22);
        fill(9, 10, 1);
    } else if (kind == 39) {
        fill(1, 6, 39);
        fill(9, 14, 39);
    }
    SetPortOfRack(R, static_cast<uint8_t>(port));
    tConsole* console = Console();
    if (DiscoveredDeviceKind(kind)) {
        // Worked out again because the width set at the top was found before the port was known,
        // and for kind 10 it depends on the port's class.
        R.StreamCode = kind == 10 && (R.PortClassByte == 2 || R.PortClassByte == 5) ? 57 : 64;
        RemoveSessionDevice(R);
        if (R.PortClassByte == 2 && console) InitialiseRack(*console, n);
    }
    // The cards and the port must be in the table by now, since the sockets are made for them.
    if (console) AddSocketPort(*console, n);
    if (port == 32 || port == 33) {
        IOOptocoreCalls().AttachKPXBox(static_cast<uint8_t>(port - 32), false);
        LinkCalls().RackNotify(n);
    }
    if ((port >= 1 && port <= 8) || port == 32 || port == 33) {
        if (kind == 25 || kind == 33) {
            R.State = static_cast<uint8_t>(R.State & 0x6F);
            if (SampleRate() >= 80000) R.State |= rfMADISmux;
        }
        if (kind >= 40 && kind <= 58) SetRackCards(SubID, n, RackTypeToSocketType(static_cast<uint8_t>(kind - 20)));
        else if (kind == 51 || kind == 79) SetRackCards(SubID, n, RackTypeToSocketType(27));
        else {
            // The type 0 does not empty the rack here: GroupCardType has its own layout for kind
            // 11 and ignores the type given.
            if (kind == 11) SetRackCards(SubID, n, 0);
            if (console) InitialiseRack(*console, n);
        }
    }
    if (IsOptocorePort(R.PortCode)) IOOptocoreCalls().MarkRackOptocoreChanged(n);
    MarkIfRacksChanged(before);
    if (AudioIOFormCalls().PanelExists()) AudioIOFormCalls().ShowRack(n);
    AudioIOFormCalls().RefreshPortLists();
    PassOn(ToNetwork, SubID, Index, Value);
}

// Takes a rack off its port. Copying is stopped and the cards are emptied while the sockets still
// exist, then the table entry is cleared, and only after that the socket groups go. Rack 0 is
// refused.
void RemoveAudioPort(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Index < 1 || Index >= RackCount) return Refused(SubID, Index, Value);
    const auto before = RackTable().Racks;
    tRackRec& R = Rack(Index);
    if (R.Reserved[1] != 0) CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, Index, 0, false);
    AudioIOFormCalls().CloseDeviceForms(Index);
    SetRackCards(SubID, Index, 0);
    // Needs the kind and port that are cleared a few lines below.
    if (DiscoveredDeviceKind(R.Kind)) IOOptocoreCalls().UpdateDiscoveredDeviceOnline(R.PortClassByte, R.PortIndexByte);
    R.InputCards = {};
    R.OutputCards = {};
    R.Status = {};
    R.Kind = 0;
    R.StreamCode = 0;
    R.State = static_cast<uint8_t>(R.State & 0x6C);
    SetPortOfRack(R, 0);
    if (tConsole* c = Console()) RemoveSocketPort(*c, Index);
    MarkIfRacksChanged(before);
    if (AudioIOFormCalls().PanelExists() && AudioIOFormCalls().ShownRack() == Index) {
        // If the panel shows this rack, it moves to the next lower rack that still has an input
        // group, ending at rack 0.
        int32_t lower = Index - 1;
        while (lower > 0 && !SocketGroupOfPort(InputPortOfRack(lower))) --lower;
        AudioIOFormCalls().ShowRack(lower);
    }
    AudioIOFormCalls().RefreshPortLists();
    PassOn(ToNetwork, SubID, Index, Value);
}

// At most 32 sockets of a rack of kinds 3 to 5 are copied, 16 of kind 6 and 48 of kind 7.
int32_t CopyLimit(uint8_t Kind) {
    if (Kind >= 3 && Kind <= 5) return 32;
    if (Kind == 6) return 16;
    if (Kind == 7) return 48;
    return 256;
}

// Copies the inputs of rack Index to the outputs of rack Value, socket by socket at the same
// position; Value 0 ends the copying. Which rack is copied to is remembered in Reserved[1], where
// the commands that move or remove a rack look for it.
void CopyAudioToPort(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ValidRack(Index) || Value < 0 || Value >= RackCount) return Refused(SubID, Index, Value);
    tGroup* in = SocketGroupOfPort(InputPortOfRack(Index));
    tGroup* out = Value ? SocketGroupOfPort(OutputPortOfRack(Value)) : nullptr;
    if (!in || (Value && !out)) return Refused(SubID, Index, Value);
    tRackRec& R = Rack(Index);
    if (Value == 0) {
        for (tChannel* ch : *in)
            if (auto* m = SocketModuleOf<tInputSocketModule>(ch)) SetDirect(m->CopyToRouteControl, 0);
    } else {
        // The smallest of the three counts: 56 inputs of a kind 7 rack and 64 outputs give 48
        // copied sockets.
        const int32_t count = std::min({in->Count(), out->Count(), CopyLimit(R.Kind)});
        for (int32_t k = 0; k < count; ++k) {
            auto* src = SocketModuleOf<tInputSocketModule>(in->Items(k));
            tChannel* dest = out->Items(k);
            auto* dm = SocketModuleOf<tOutputSocketModule>(dest);
            if (!src) continue;
            const uint16_t destID = dest->DataRec.ID;
            // An output that already has a source of its own, or cannot be used, is not taken
            // over. The input's copy route is cleared instead, so that it does not keep pointing
            // at an earlier target.
            if (!dm || ControllerRoute(dm->SourceRouteControl) != 0 || !SocketUsable(destID)) {
                SetDirect(src->CopyToRouteControl, 0);
                continue;
            }
            // Another input may be copying to this output already. Its route is cleared first, but
            // only if it still names this output, because it may have moved on since.
            if (dm->CopiedToBy != 0 && dm->CopiedToBy != in->Items(k)->DataRec.ID)
                if (auto* other = SocketModuleOf<tInputSocketModule>(FindSocket(dm->CopiedToBy)))
                    if ((static_cast<uint32_t>(ControllerRoute(other->CopyToRouteControl)) >> 16) == destID)
                        SetDirect(other->CopyToRouteControl, 0);
            SetDirect(src->CopyToRouteControl, static_cast<uint32_t>(destID) << 16);
        }
    }
    if (R.Reserved[1] != Value) SetSessionModified(true);
    R.Reserved[1] = static_cast<uint8_t>(Value);
    RefreshPanel(prPortValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

void ListenToCopiedAudio(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, 9, 0)) return;
    bool& on = IOServices().CopyAudioListen;
    on = NewState(Value, on);
    // Applies only to inputs that are being copied somewhere; the listen switch of the other
    // inputs stays as it is.
    for (int32_t r = 0; r <= 48; ++r)
        if (tGroup* g = SocketGroupOfPort(InputPortOfRack(r)))
            for (tChannel* ch : *g)
                if (auto* m = SocketModuleOf<tInputSocketModule>(ch))
                    if (m->ListenToCopyControl && ControllerRoute(m->CopyToRouteControl) != 0)
                        m->ListenToCopyControl->NonSurfaceInput(TransportState().Timecode.load(), on ? 1.0f : 0.0f);
    RefreshPanel(prValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

void AudioIOPanel(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tAudioIOFormCalls& forms = AudioIOFormCalls();
    // A negative Value closes the panel when it exists and opens it when it does not. With 2, a
    // panel on top is closed, and otherwise it is brought to the front.
    const int32_t value = Value < 0 ? (forms.PanelExists() ? 0 : 1) : Value;
    if (value == 0) forms.ClosePanel();
    else if (value == 1) {
        if (!forms.PanelExists()) forms.CreatePanel();
    } else if (value == 2) {
        if (forms.PanelOnTop()) forms.ClosePanel();
        else forms.BringPanelToFront();
    } else {
        return Refused(SubID, Index, Value);
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AudioIOCommandSection, SubID, Index, false, Value);
    ViewsChanged() = true;
}

void SelectListenSocket(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tChannel* socket = nullptr;
    // Index 0 clears the listen socket. Any other value must be an existing socket below the
    // output sockets.
    if (Index != 0) {
        if (Index < 0 || Index >= OutputSocketBase) return Refused(SubID, Index, Value);
        socket = FindSocket(static_cast<uint16_t>(Index));
        if (!socket) return Refused(SubID, Index, Value);
    }
    if (tSoloModule* solo = SoloModuleAt(0)) solo->SetListenSocket(socket);
    PassOn(ToNetwork, SubID, Index, Value);
}

void LineCheckMode(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tAudioIOFormCalls& forms = AudioIOFormCalls();
    // Without the panel, or with line check disabled, the command ends with no log line and is not
    // passed on.
    if (!forms.PanelExists() || !forms.LineCheckEnabled()) return;
    forms.SetLineCheck(NewState(Value, forms.LineCheckOn()));
    PassOn(ToNetwork, SubID, Index, Value);
}

void KPXSRC(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    RefreshPanel(prValues);
    PassOn(ToNetwork, SubID, Index, Value);
}

// Sets the type of a single socket in the rack's I/O device, not in its card slot. The batch
// command runs the same code but leaves the screens alone, so a run of them does not redraw for
// each socket.
void ChangeSocketType(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Index < 0 || Index > 0xFFFF || Value > 255) return Refused(SubID, Index, Value);
    const uint16_t id = static_cast<uint16_t>(Index);
    const uint8_t port = SocketPort(id);
    const bool outputs = port >= LocalOutputPort;
    const int32_t nRack = outputs ? port - LocalOutputPort : port - LocalInputPort;
    tChannel* socket = FindSocket(id);
    if (!socket || port < LocalInputPort || nRack < 0 || nRack >= RackCount) return Refused(SubID, Index, Value);
    tRackRec& R = Rack(nRack);
    AudioIOFormCalls().CloseChannelSetupForms();
    const uint8_t type = static_cast<uint8_t>(std::max(Value, 0));
    // Type 0 and negative values both mean no type, and the socket loses its routes.
    if (Value < 1) UnrouteAllUsing(*Console(), id, true, true, false, false);
    // Tested before the device learns the new type. Once it has, the title is set to the new
    // default name if the old one was a default too.
    const bool defaultNamed = DefaultNamed(*socket);
    const int32_t index = id & 0xFF;
    if (tIODevice* device = IODeviceOnPort(R.PortClassByte, R.PortIndexByte)) {
        if (outputs) device->SetOutputSocketType(index, type);
        else device->SetInputSocketType(index, type);
    }
    if (!outputs) {
        if (auto* in = SocketModuleOf<tInputSocketModule>(socket)) in->CheckGainRange();
        // A KPX Dante box heard only keeps the type in its own slot record too.
        if (R.ConnectMode == 1 && (R.Kind == 51 || R.Kind == 79) && (R.PortCode == 32 || R.PortCode == 33))
            IOOptocoreCalls().SetKPXSocketType(static_cast<uint8_t>(R.PortCode - 32), static_cast<uint16_t>(index), type);
    }
    // The socket's settings are sent out only under full control (2); an isolated or receive only
    // rack is left as it is.
    if (R.ConnectMode == 2) {
        if (outputs) SendOutputSocketTallys(*Console(), *socket, R.Kind);
        else SendInputSocketTallys(*Console(), *socket);
    }
    if (defaultNamed) socket->DataRec.Title = SocketName(id);
    if (SubID == aioChangeSocketType) {
        RefreshPanel(prValues | prCardValues);
        AudioIOFormCalls().RefreshOptocoreDetails();
    }
    PassOn(ToNetwork, SubID, Index, Value);
}

} // namespace

// Finds the rack and the card slot from any socket of the card. The fourth card of rack 2 gives
// slot 4 for an input socket and slot 12 for an output socket. When it returns false, nRack and
// nSlot are not written.
bool RackSlotOfSocket(int32_t SocketID, int32_t& nRack, int32_t& nSlot) {
    if (SocketID < 0 || SocketID > 0xFFFF) return false;
    const uint16_t id = static_cast<uint16_t>(SocketID);
    const uint8_t port = SocketPort(id);
    const int32_t card = SocketCard(id);
    // A group can be addressed with up to 256 sockets, but only the first eight cards have slots.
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

// Collects the ports that the kind may use, takes out those held by racks, and returns the lowest
// one left, or 0 when there is none. Kinds 14 and 28 also need the matching integration mode.
int32_t FindFreeEnginePort(uint8_t Kind) {
    const tIOServices& io = IOServices();
    if (Kind == 14 && io.IntegrationMode != 2) return 0;
    if (Kind == 28 && io.IntegrationMode != 1) return 0;
    static constexpr tCodeSet NoRackPorts{6, 14, 23, 24, {28, 32}, {35, 58}, 79};
    static constexpr tCodeSet KPXPortKinds{{1, 7}, 11, 25, 26, 33, {40, 47}, {49, 58}, 79};
    static constexpr tCodeSet NoOptocorePorts{1, 3, 7, 11, 14, 28, {39, 58}, 79};
    std::bitset<256> free;
    auto add = [&free](int32_t From, int32_t To, int32_t Step = 1) {
        for (int32_t p = From; p <= To; p += Step) free.set(static_cast<size_t>(p));
    };
    if (!NoRackPorts.Has(Kind)) add(1, 8);
    if (Kind == 14 || Kind == 28) add(15, 15);
    if (Kind == 39) add(20, 20);
    if (KPXPortKinds.Has(Kind)) add(32, 33);
    if (io.OptocoreLoop) {
        // Version 220 has ports 48 to 51 and 80 to 83 for whatever kind is asked. Other versions
        // use the ranges from 128 up, where kinds 29 and 30 have their own parts.
        if (Globals().OptocoreVersion == 220) {
            add(48, 51);
            add(80, 83);
        } else if (!NoOptocorePorts.Has(Kind)) {
            if (Kind == 29) {
                add(128, 137);
                add(192, 201);
            } else if (Kind == 30) {
                add(128, 136, 2);
                add(192, 200, 2);
            } else {
                add(138, 151);
                add(202, 215);
            }
        }
        // With only the second loop in use, the first loop's ports, 128 to 191, are taken out
        // again.
        if (io.OptocoreUsesLoop2 && !io.OptocoreUsesLoop1)
            for (size_t p = 128; p <= 191; ++p) free.reset(p);
    }
    const bool paired = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000;
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& R = Rack(r);
        free.reset(R.PortCode);
        // A rack on an odd MADI port also takes the next one at 96 kHz or with a redundant link.
        if (R.PortCode >= 1 && R.PortCode <= 7 && (R.PortCode & 1) && (paired || (R.State & 0x40)))
            free.reset(R.PortCode + 1u);
    }
    for (size_t p = 1; p < free.size(); ++p)
        if (free.test(p)) return static_cast<int32_t>(p);
    return 0;
}

// A momentary reset for an input card, sent to the engine alone; sockets in the output half are
// ignored.
void RackCardSplitGainTrackReset(int32_t SocketID) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(SocketID, nRack, nSlot) || nSlot > RackCardSlots) return;
    SendRackSetup(Rack(nRack), static_cast<uint16_t>(SocketID & 0xF8), 4);
}

// Several commands share one handler, which tells them apart by its SubID, so a command moved to
// another handler must keep its number. The pairs for gain tracking, splits, output engines,
// remapping and socket types work in this way.
void RegisterAudioIOCommands() {
    tCommandList& L = CommandList();
    const uint16_t S = AudioIOCommandSection;
    L.CreateItem(S, aioAudioIOPanel, "Audio I/O panel", 2000, AudioIOPanel, 0, 1);
    L.CreateItem(S, aioAudioRackCard, "Audio Rack Card", 0, AudioRackCard, 0, 0);
    L.CreateItem(S, aioAudioRackType, "Audio Rack Type", 0, AudioRackType, 0, 0);
    L.CreateTextItem(S, aioRenameAudioPort, "Rename Audio Port", 0, RenameAudioPort);
    L.CreateTextItem(S, aioRenameSocketGroup, "Rename Socket Group", 0, RenameSocketGroup);
    L.CreateItem(S, aioRackCardParameters, "Rack Card Parameters", 0, RackCardParameters, 0, 0);
    L.CreateItem(S, aioShareRack, "Share Rack", 0, ShareRack, 0, 0);
    L.CreateItem(S, aioSharedRackConnectState, "Shared Rack Connect State", 0, SharedRackConnectState, 0, 2,
                 {"isolate", "receive only", "full control"});
    L.CreateItem(S, aioChangeRackConnection, "Change Rack Connection", 0, ChangeRackConnection, 0, 0);
    L.CreateItem(S, aioAddAudioPort, "Add Audio Port", 0, AddAudioPort, 0, 0);
    L.CreateItem(S, aioRemoveAudioPort, "Remove Audio Port", 0, RemoveAudioPort, 0, 0);
    L.CreateItem(S, aioCopyAudioToPort, "Copy Audio to Port", 0, CopyAudioToPort, 0, 0);
    L.CreateItem(S, aioListenToCopiedAudio, "Listen to Copied Audio", 2000, ListenToCopiedAudio, 0, 1);
    L.CreateItem(S, aioMADIMainGainTracking, "MADI Main Gain Tracking", 0, MADIGainTracking, 0, 1);
    L.CreateItem(S, aioMADIAuxGainTracking, "MADI Aux Gain Tracking", 0, MADIGainTracking, 0, 1);
    L.CreateItem(S, aioMADIMainGainTrackReset, "MADI Main Gain Track Reset", 0, MADIGainTrackReset, 0, 0);
    L.CreateItem(S, aioMADIAuxGainTrackReset, "MADI Aux Gain Track Reset", 0, MADIGainTrackReset, 0, 0);
    L.CreateItem(S, aioRackCardSplit, "Rack Card Split", 0, RackCardSplit, 0, 1);
    L.CreateItem(S, aioRackCardSplitGainTracking, "Rack Card Split Gain Tracking", 0, RackCardSplit, 0, 1);
    L.CreateItem(S, aioRackCardOutputEngineID, "Rack Card Output Engine ID", 0, OutputEngineID, 0, 9);
    L.CreateItem(S, aioRackCardsOutputEngineID, "Rack Cards Output Engine ID", 0, OutputEngineID, 0, 9);
    L.CreateItem(S, aioSetAllOutputEngineIDs, "Set All Output Engine IDs", 0, SetAllOutputEngineIDs, 0, 255);
    L.CreateItem(S, aioRemapOptocore, "Remap Optocore", 0, RemapOptocoreCommand, 0, 0);
    L.CreateItem(S, aioLockOptocoreEngine, "Lock Optocore engine", 0, LockOptocoreEngine, 0, 1);
    L.CreateItem(S, aioLockOptocore, "Lock Optocore", 2000, LockOptocore, 0, 1);
    L.CreateItem(S, aioRemapOptocoreInputs, "Remap Optocore Inputs", 2000, RemapOptocoreCommand, 0, 1);
    L.CreateItem(S, aioMADITransmitMode, "MADI transmit mode", 0, MADITransmitMode, 0, 2,
                 {"48kHz", "smux", "hispeed"});
    L.CreateItem(S, aioSelectListenSocket, "Select Listen socket", 0, SelectListenSocket, 0, 1);
    L.CreateItem(S, aioLineCheckMode, "Line Check mode", 0, LineCheckMode, 0, 1);
    L.CreateItem(S, aioKPXSRC, "KPX SRC", 0, KPXSRC, 0, 1);
    L.CreateItem(S, aioChangeSocketType, "Change Socket Type", 0, ChangeSocketType, 0, 0);
    L.CreateItem(S, aioChangeSocketTypes, "Change Socket Types", 0, ChangeSocketType, 0, 0);
}

} // namespace zx
