/*
 * Works out what the port menus may offer and turns a pick into commands of the audio I/O section.
 * The choice functions read the rack table, the console map and the Optocore state and return
 * codes with captions; the change functions take such a code back. ChooseCardType splits card
 * picks by port kind, and a box pick goes through ChangeKPXType slot by slot into ChangeCardType.
 * One pick can become several commands, and the rack table is read again between them, so their
 * order matters. ChangeVornaNetworkID is the exception: it writes the rack record itself.
 */
#include "io/CardSelection.h"

#include <bitset>
#include <stdexcept>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"

namespace zx {

namespace {

void Run(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
}

void SetCard(int32_t SocketID, uint8_t Type) { Run(aioAudioRackCard, SocketID, Type); }

std::vector<tIOChoice> Choices(std::initializer_list<int32_t> IDs) {
    std::vector<tIOChoice> v;
    for (int32_t id : IDs) v.push_back({id, SocketTypeShortName(static_cast<uint8_t>(id))});
    return v;
}

void Add(std::vector<tIOChoice>& v, std::initializer_list<int32_t> IDs) {
    for (int32_t id : IDs) v.push_back({id, SocketTypeShortName(static_cast<uint8_t>(id))});
}

// The rack of a rack socket, -1 for another socket.
int32_t RackOfSocket(uint16_t ID) {
    int32_t nRack = 0, nSlot = 0;
    return RackSlotOfSocket(ID, nRack, nSlot) ? nRack : -1;
}

uint16_t PairedSocket(uint16_t ID) {
    return static_cast<uint16_t>(IsOutputSocketID(ID) ? ID - PairedSocketDistance : ID + PairedSocketDistance);
}

} // namespace

bool OutputOnlyCardType(uint8_t Type) { return Type == 1 || Type == 3 || Type == 8; }

bool InputOnlyCardType(uint8_t Type) {
    return Type == 2 || Type == 4 || Type == 10 || Type == 21 || Type == 22;
}

// ChangeCardType puts a type named here on both the input and the output card of a pair and clears
// both when it leaves. Types 25, 26 and 27 depend on the kind, so the old and new type must be
// judged with the rack's own kind.
bool BidirectionalCardType(uint8_t Kind, uint8_t Type) {
    switch (Type) {
    case 5: case 6: case 7: case 9: case 11: case 12: case 14: case 28:
        return true;
    case 25:
        return Kind != 31 && Kind != 32 && Kind != 37 && Kind != 38;
    case 26: case 27:
        return Kind != 29 && Kind != 30;
    default:
        return false;
    }
}

std::vector<tIOChoice> CardTypeChoices(uint8_t Kind, uint16_t SocketID, bool At96k) {
    const bool input = !IsOutputSocketID(SocketID);
    const uint8_t low = static_cast<uint8_t>(SocketID & 0xFF);
    std::vector<tIOChoice> v;
    switch (Kind) {
    case 3: case 5: case 6:
        // The list is the same for both sides and mixes input-only with output-only types:
        // ChangeCardType moves a card that was picked on the wrong side to its paired slot.
        v = Choices({21, 22, 1, 4, 3, 7, 6});
        if (!At96k) Add(v, {8});
        if (Kind == 3) Add(v, {5, 9});
        else Add(v, {10, 12, 11});
        return v;
    case 4:
        if (input) return Choices({22, 4});
        v = Choices({1, 3});
        if (!At96k) Add(v, {8});
        return v;
    case 7:
        if (input) return low >= 24 && low <= 47 ? Choices({22, 4}) : v;
        if (low >= 16 && low <= 31) {
            v = Choices({1, 3});
            if (!At96k) Add(v, {8});
        }
        return v;
    // The codes offered here are not socket types. ChooseCardType hands them to ChangeKPXType,
    // which converts them before a card is set.
    case 8: case 9:
        // KPX card codes, named after the socket type 20 above them.
        for (int32_t code = 20; code <= 37; ++code)
            if (code != 24 && code != 28 && code != 32 && code != 33 && code != 35)
                v.push_back({code, SocketTypeShortName(static_cast<uint8_t>(code + 20))});
        return v;
    case 10:
        return input ? Choices({21, 22, 84, 4, 7, 80, 82, 85}) : Choices({1, 3, 7, 81, 83});
    case 13:
        return Choices({13});
    case 15:
        // The socket type table has no name for the local Dante card: the port kind's is shown.
        v.push_back({51, RackKindName(15)});
        if (input) Add(v, {85, 22});
        return v;
    case 51:
        v = Choices({51});
        if (input) Add(v, {85, 22});
        return v;
    case 20:
        return Choices({20});
    case 23: case 36:
        return input ? Choices({4}) : Choices({3});
    case 24: case 35:
        return input ? Choices({21, 22, 4}) : Choices({1, 3});
    case 26: case 29: case 30:
        return Choices({26, 27});
    case 31: case 32: case 37: case 38:
        return Choices({25});
    default:
        if (input) {
            v = Choices({21, 22, 4, 7, 6});
            if (Kind == 1 && !At96k) Add(v, {5});
            if (Kind == 2) Add(v, {10, 12, 11});
        } else {
            v = Choices({1, 3, 7, 6});
            if (!At96k) {
                Add(v, {8});
                if (Kind == 1) Add(v, {5, 9});
            }
            if (Kind == 2) Add(v, {12, 11});
        }
        return v;
    }
}

void ChangeCardType(uint16_t ChannelID, uint8_t NewType) {
    // Rounds down to the first socket of the card of eight, so any channel of a card changes the
    // whole card: 21 becomes 16.
    uint16_t id = static_cast<uint16_t>(ChannelID & ~7u);
    // A card that cannot sit on this side moves to the paired card.
    if (!IsOutputSocketID(id) && OutputOnlyCardType(NewType)) {
        SetCard(id, 0);
        id = PairedSocket(id);
    } else if (id >= RackOutputSocketBase && InputOnlyCardType(NewType)) {
        SetCard(id, 0);
        id = PairedSocket(id);
    }
    const int32_t nRack = RackOfSocket(id);
    if (nRack < 0) return;
    const tRackRec& R = Rack(nRack);
    const uint8_t old = SocketType(id);
    // An Aviom card fills two output slots, paired from slot 9: leaving it frees the second.
    if (old == 8 && NewType != 8 && IsOutputSocketID(id)) {
        const int32_t slot = CardSlotOfSocketID(id);
        int32_t below = 0;
        // An odd number of type 8 slots below makes this the second half of a pair. With type 8 in
        // slots 9 to 12, a pick in slot 12 finds three below, so id steps back eight sockets to
        // slot 11; slot 12 is cleared and slot 11 takes the new type. This counts on type 8 slots
        // coming in pairs.
        for (int32_t s = 9; s < slot; ++s)
            if (R.Card(s).CardType == 8) ++below;
        if (below % 2 == 1) id = static_cast<uint16_t>(id - 8);
        SetCard(id + 8, 0);
    }
    const uint16_t paired = PairedSocket(id);
    // A type that covered both sides leaves both. The other side is cleared only while it still
    // holds the old type, so a different card there stays.
    if (BidirectionalCardType(R.Kind, old) && !BidirectionalCardType(R.Kind, NewType) && SocketType(paired) == old)
        SetCard(paired, 0);
    SetCard(id, NewType);
    // On an Optocore loop the two sides of a kind 8 or 9 box are set apart from each other;
    // ChangeKPXType walks only one side there, and filling the paired slot would undo that.
    const bool boxOnLoop = (R.Kind == 8 || R.Kind == 9) && IsOptocorePort(R.PortCode);
    if (BidirectionalCardType(R.Kind, NewType) && !boxOnLoop) SetCard(paired, NewType);
}

void ChangeSocketType(uint16_t ChannelID, uint8_t NewType) {
    const int32_t nRack = RackOfSocket(ChannelID);
    if (nRack < 0) return;
    const int32_t slot = CardSlotOfSocketID(ChannelID);
    // Must be read before the command. Only a slot that turns from empty to filled or back marks
    // the rack as changed; swapping one type for another does not.
    const bool wasEmpty = RackCardEmpty(nRack, slot);
    Run(aioChangeSocketType, ChannelID, NewType);
    if (IsOptocorePort(Rack(nRack).PortCode) && RackCardEmpty(nRack, slot) != wasEmpty)
        IOOptocoreCalls().MarkRackOptocoreChanged(nRack);
}

void ChangeKPXType(int32_t nRack, int32_t nSlot, uint8_t KPXType) {
    if (nRack < 0 || nRack >= RackCount || nSlot < 1 || nSlot > 16) return;
    const tRackRec& R = Rack(nRack);
    int32_t first = 1, last = 16;
    if (IsOptocorePort(R.PortCode)) {
        // On a loop a pick fills from the side's first slot up to the one picked, and a clear
        // empties from there to the side's end. A type picked in slot 3 goes to slots 1 to 3;
        // clearing slot 11 empties 11 to 16. Elsewhere the pick covers all 16 slots.
        const bool outputs = nSlot > RackCardSlots;
        if (KPXType != 0) {
            first = outputs ? 9 : 1;
            last = nSlot;
        } else {
            first = nSlot;
            last = outputs ? 16 : 8;
        }
    }
    for (int32_t s = first; s <= last; ++s) {
        const uint8_t target = SocketTypeAllowed(s, KPXType) ? RackTypeToSocketType(KPXType) : 0;
        // Read afresh for each slot: an earlier pass may have filled this one as a paired card,
        // and then no command is sent.
        if (Rack(nRack).Card(s).CardType != target) ChangeCardType(RackCardSocketID(nRack, s, 0), target);
    }
    if (KPXType == 29) IOOptocoreCalls().KPXBoxTakesVorna(nRack);
}

void ChooseCardType(int32_t nRack, int32_t SocketID, uint8_t Type) {
    if (nRack < 0 || nRack >= RackCount) return;
    const uint8_t kind = Rack(nRack).Kind;
    // Without a socket, kinds 8 and 9 still take the pick, as if made in slot 1; for other kinds
    // it is dropped.
    if (kind == 8 || kind == 9)
        return ChangeKPXType(nRack, SocketID < 0 ? 1 : CardSlotOfSocketID(static_cast<uint16_t>(SocketID)), Type);
    if (SocketID < 0) return;
    const uint16_t id = static_cast<uint16_t>(SocketID);
    if (kind == 10 || kind == 51) ChangeSocketType(id, Type);
    else ChangeCardType(id, Type);
}

std::vector<tIOChoice> DeviceKindChoices(int32_t nRack, bool ExtendedOptocore) {
    std::vector<tIOChoice> v;
    if (nRack < 0 || nRack >= RackCount) return v;
    const tRackRec& R = Rack(nRack);
    const float rate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
    const bool at96k = rate >= 96000;
    const uint8_t type = Session().ConsoleType;
    const uint8_t port = R.PortCode;
    const bool madiOrKPX = (port >= 1 && port <= 8) || port == 32 || port == 33;
    auto add = [&v](std::initializer_list<int32_t> Kinds) {
        for (int32_t k : Kinds) v.push_back({k, RackKindName(static_cast<uint8_t>(k))});
    };
    if (!at96k && type != 23 && (type < 25 || type > 27) && (Globals().OptocoreVersion == 220 || madiOrKPX)) add({1, 3});
    add({2, 4});
    if (madiOrKPX) add({7});
    add({5});
    if (madiOrKPX) add({11});
    add({8});
    if (madiOrKPX) add({25, 33, 26});
    if (R.PortClassByte == 2 || R.PortClassByte == 6 || R.PortClassByte == 7) add({10, 20});
    if (port == 32 || port == 33) {
        // 49 goes at a lower rate than the other limits: at 88.2 kHz at96k is still false, yet 49
        // is no longer offered.
        for (int32_t k = 40; k <= 57; ++k)
            if (k != 40 && k != 44 && k != 48 && k != 52 && k != 55 && !(k == 49 && rate > 80000)) add({k});
    } else if (IsOptocorePort(port)) {
        add({9, 13, 6});
        if (ExtendedOptocore) {
            add({24, 23, 31});
            if (!at96k) add({32});
            add({35, 36, 37});
            if (!at96k) add({38});
        }
    }
    return v;
}

void ChangeDeviceKind(int32_t nRack, uint8_t Kind) {
    if (nRack >= 0 && nRack < RackCount) Run(aioAudioRackType, nRack, Kind);
}

void RemovePort(int32_t nRack) {
    if (nRack < 1 || nRack >= RackCount) return;
    // Kind and port are copied, and the partner is looked up, before the first removal, which may
    // change the record they come from.
    const uint8_t kind = Rack(nRack).Kind, port = Rack(nRack).PortCode;
    // At 48 kHz a Dante64 card is two ports: both go.
    const int32_t partner = (kind == 51 || kind == 79) && ConsoleMapGlobals().ConsoleRec.SampleFrequency < 96000
                                ? PartnerRackOf(kind, port)
                                : -1;
    Run(aioRemoveAudioPort, nRack, 0);
    if (partner >= 1) Run(aioRemoveAudioPort, partner, 0);
}

namespace {

bool CardSelectionKindIn(uint8_t Kind, std::initializer_list<tCodeSet::tRange> Ranges) { return tCodeSet(Ranges).Has(Kind); }

std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

std::vector<tIOChoice> ConnectionChoices(int32_t nRack) {
    std::vector<tIOChoice> v;
    if (nRack < 0 || nRack >= RackCount) return v;
    const tRackRec& R = Rack(nRack);
    const uint8_t kind = R.Kind, current = R.PortCode;
    const bool at96k = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000;
    const bool currentPaired = (R.State & rsDualPort) != 0;
    constexpr uint8_t RedundantLink = 0x40;
    std::bitset<256> used;
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& O = Rack(r);
        if (r == nRack || O.PortCode == 0 || O.PortCode == current) continue;
        const bool madi = O.PortCode >= 1 && O.PortCode <= 8;
        // At 96 kHz a paired link also covers the port after its own. With this rack paired on
        // port 3, another rack's code 4 is not counted as taken, so 3 can still be offered as a
        // pair.
        if (!(at96k && madi && O.PortCode == current + 1 && currentPaired)) used.set(O.PortCode);
        // The second port of another rack's pair is taken too: a dual rack on port 3 at 96 kHz
        // blocks 3 and 4. At 48 kHz only the redundant link does that.
        if (madi && O.PortCode % 2 == 1 && ((at96k && (O.State & rsDualPort)) || (O.State & RedundantLink)))
            used.set(O.PortCode + 1u);
    }
    auto offer = [&](int32_t Code, const std::string& Caption) {
        const int32_t port = Code & 0xFFFF;
        if (used.test(static_cast<size_t>(port))) return;
        // A pair or redundant link needs the next port as well: with port 2 taken, 1 is offered at
        // 48 kHz but its R form is not. The limit of 255 keeps the index inside the bitset, whose
        // test throws beyond it.
        if ((Code & (ConnectionPairFlag | ConnectionRedundantFlag)) && port < 255 && used.test(static_cast<size_t>(port + 1)))
            return;
        if (kind == 10 && (R.StreamCode == 64 ? port < 128 : port >= 128)) return;
        v.push_back({Code, Caption});
    };
    if (!CardSelectionKindIn(kind, {6, 13, 23, 24, {29, 32}, {35, 38}, {40, 58}, 79})) {
        if (at96k) {
            for (int32_t n = 1; n <= 7; n += 2) offer(n | ConnectionPairFlag, PortName(2, static_cast<uint8_t>(n - 1), true));
        } else {
            for (int32_t n = 1; n <= 8; ++n) {
                const std::string name = PortName(2, static_cast<uint8_t>(n - 1), false);
                offer(n, name);
                if (n % 2 == 1) offer(n | ConnectionRedundantFlag, name + "R");
            }
        }
    }
    if (!CardSelectionKindIn(kind, {6, 10, 13, 20, 23, 24, {29, 32}, {35, 38}})) {
        offer(32, "KPX 1");
        offer(33, "KPX 2");
    }
    const tIOServices& io = IOServices();
    if (!io.OptocoreLoop) return v;
    const auto device = [&](uint8_t Loop, int32_t Index) {
        // The loop picks the base and captions count from 1: index 12 gives 140, "Opto 1.13", or
        // 204, "Opto 2.13".
        offer((Loop == 0 ? 128 : 192) + Index, (Loop == 0 ? "Opto 1." : "Opto 2.") + TwoDigits(Index + 1));
    };
    if (Globals().OptocoreVersion == 220) {
        if (!CardSelectionKindIn(kind, {7, 11, 25, 26, 29, 30, 33, {40, 58}, 79}))
            for (uint8_t loop = 0; loop < 2; ++loop)
                for (int32_t n = 0; n < 4; ++n)
                    offer((loop == 0 ? 48 : 80) + n, (loop == 0 ? "Opto 1." : "Opto 2.") + std::to_string(30 + n));
        return v;
    }
    const bool both = io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2;
    const bool loop2Only = io.OptocoreUsesLoop2 && !io.OptocoreUsesLoop1;
    if (kind == 29) {
        if (both || !loop2Only) device(0, io.OptocoreOwnID[0]);
        if (both || io.OptocoreUsesLoop2) device(1, io.OptocoreOwnID[1]);
    } else if (kind == 30) {
        for (uint8_t loop = 0; loop < 2; ++loop)
            for (int32_t e = 0; e < 10; ++e) {
                const int32_t own = io.OptocoreOwnID[loop];
                // Even numbers are normally offered whether a device is present there or not, odd
                // ones only while none is. The console's own number is left out, and so is its
                // pair partner when present: own 1 drops 0 although it is even.
                const bool partner = e == (own ^ 1) && OptocoreDevicePresent(loop, e);
                if (e != own && !partner && (e % 2 == 0 || !OptocoreDevicePresent(loop, e))) device(loop, e);
            }
    }
    if (!CardSelectionKindIn(kind, {1, 3, 7, 11, 25, 26, 33, {40, 58}, 79}))
        for (uint8_t loop = 0; loop < 2; ++loop)
            for (int32_t n = 10; n <= 23; ++n) device(loop, n);
    return v;
}

std::vector<tIOChoice> AddPortChoices(bool ExtendedOptocore, bool USBOption) {
    std::vector<tIOChoice> v;
    const float rate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
    const bool at96k = rate >= 96000;
    const uint8_t type = Session().ConsoleType;
    auto count = [](uint8_t Kind) {
        int32_t n = 0;
        for (int32_t r = 0; r < RackCount; ++r) n += Rack(r).Kind == Kind;
        return n;
    };
    auto add = [&v](std::initializer_list<int32_t> Kinds) {
        // A kind is offered only while a port for it is free, so the list can shrink as racks are
        // added.
        for (int32_t k : Kinds)
            if (FindFreeEnginePort(static_cast<uint8_t>(k)) != 0) v.push_back({k, RackKindName(static_cast<uint8_t>(k))});
    };
    if (!at96k && type != 23 && (type < 25 || type > 27)) add({1, 3});
    add({2, 4, 7, 5, 6, 11, 25, 33});
    for (uint8_t once : {14, 28, 26})
        if (count(once) == 0) add({once});
    if (USBOption) add({39});
    add({8, 9, 13, 10, 20});
    for (int32_t k = 41; k <= 57; ++k)
        if (k != 44 && k != 48 && k != 52 && k != 55 && !(k == 49 && rate > 80000)) add({k});
    if (ExtendedOptocore) {
        add({24, 23, 31});
        if (!at96k) add({32});
        add({35, 36, 37});
        if (!at96k) add({38});
    }
    const tIOServices& io = IOServices();
    if (io.OptocoreLoop && Globals().OptocoreVersion > 220) {
        const int32_t sends = count(29);
        // One rack of kind 29 per used loop: a second is offered only while both loops are in use.
        if (sends == 0 || (sends == 1 && io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2)) add({29});
        add({30});
    }
    return v;
}

void AddPort(uint8_t Kind) { Run(aioAddAudioPort, Kind, 0); }

std::string ChangeConnection(int32_t nRack, int32_t Code) {
    if (nRack < 0 || nRack >= RackCount) return {};
    std::string warning;
    // Read before the command, which replaces it. The warning does not stop the change: it is
    // returned for the caller to show after the command has run.
    const uint8_t port = Rack(nRack).PortCode;
    if (nRack >= 1 && nRack <= 8 && port >= 1 && port <= 8 && IsOptocorePort(static_cast<uint8_t>(Code & 0xFF)) &&
        (Code & 0xFFFF) < 256)
        warning = "MADI Ports\r\nIt is recommended that ports 1 to " + std::to_string(8) +
                  " remain connected to MADI,\r\nparticularly if switching between 48k and 96k sample rates.";
    Run(aioChangeRackConnection, nRack, Code);
    return warning;
}

bool ChangeVornaNetworkID(int32_t nRack, const std::string& Text, uint8_t& ID) {
    if (nRack < 0 || nRack >= RackCount) return false;
    size_t used = 0;
    long long v = 0;
    try {
        // stoll throws on empty text, on text without a number and on one too large; each ends as
        // a refusal with ID untouched.
        v = std::stoll(Text, &used, 10);
    } catch (const std::exception&) {
        return false;
    }
    // Only blanks may follow the number.
    if (Text.find_first_not_of(' ', used) != std::string::npos) return false;
    // Only the low byte counts: 300 becomes 44, while 256 becomes 0 and is refused. By then ID has
    // already been overwritten.
    ID = static_cast<uint8_t>(v & 0xFF);
    if (ID == 0) return false;
    Rack(nRack).Reserved[0] = ID;
    return true;
}

std::vector<tIOChoice> CopyTargetChoices(int32_t nRack) {
    std::vector<tIOChoice> v;
    tConsole* console = Console();
    for (int32_t r = 1; r < RackCount; ++r) {
        if (r == nRack) continue;
        bool isTarget = false;
        // A rack takes copies from one source, so targets of other racks drop out; this rack's own
        // target is not excluded here.
        for (int32_t o = 0; o < RackCount && !isTarget; ++o)
            isTarget = o != nRack && Rack(o).Reserved[1] == r;
        if (isTarget) continue;
        const tRackRec& R = Rack(r);
        if (R.Kind == 0 || R.Kind == 4) continue;
        const uint8_t port = R.PortCode;
        const bool stageSet = ((port >= 1 && port <= 8) || port == 32 || port == 33) &&
                              ((R.Kind >= 1 && R.Kind <= 11) || R.Kind == 20 || R.Kind == 25 || R.Kind == 26 ||
                               R.Kind == 33 || R.Kind == 40 || R.Kind == 44);
        if (!stageSet && port != 15 && port != 20 && port != 34) continue;
        v.push_back({r, console ? console->GetRackNumberName(r) : RackName(r)});
    }
    return v;
}

} // namespace zx
