/*
 * Works out which fibre channels the cards of the Optocore racks take, sends that plan to the
 * devices and checks what they report against it. OptocoreBuildInputMap counts channel units per
 * device and writes a fibre word for each card it places; the senders turn those words into
 * frames, and the reply handlers compare the frames that come back with the same words and maps. A
 * mismatch goes through OptocoreCheckDeviceConfig, which remembers it per loop and warns the
 * operator. Loop 1 reads the map of loop 0, so loop 0 must be built first, and a build must come
 * before the sends.
 */
#include "links/OptocoreMaps.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "links/EngineDispatch.h"
#include "links/EngineMessages.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "links/OptocoreCalls.h"
#include "links/OptocoreLoop.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Marks a position with no source, both in the channel words sent to a device and in the engine
// word of an output slot without an engine channel.
constexpr uint16_t NoChannel = 0xFFFF;
// The Owner value of a card nobody uses. It lies above the device indexes, so the tests for a
// source below OptocoreLoopDevices reject it as well.
constexpr uint8_t Unassigned = 255;
// The input socket controllers that the analogue settings carry.
constexpr uint8_t SocketPhantomParameter = 131;
constexpr uint8_t OptocoreMapsSocketGainParameter = 134;

tIOServices& OptocoreMapsIO() { return IOServices(); }

float SampleFrequency() { return ConsoleMapGlobals().ConsoleRec.SampleFrequency; }

void LogLine(const std::string& Text) {
    if (OptocoreState().LogOptocore) CallMessageProc(Text);
}

bool OnLoop(uint8_t Port, uint8_t Loop) {
    return Loop == 0 ? (Port >= 128 && Port <= 151) : (Port >= 192 && Port <= 215);
}

// Wider than the two ranges of OnLoop: ports 152..191 and 216..241 pass here too.
bool IsOptocorePort(uint8_t Port) { return Port >= 128 && Port <= 241; }

// The index a message names: 255 (and any other index off the loop) is the own one.
uint8_t TargetIndex(uint8_t Loop, uint8_t Index) {
    return Index < OptocoreLoopDevices ? Index : OptocoreMapsIO().OptocoreOwnID[Loop];
}

bool HasCard(int32_t nRack, int32_t Slot) { return !RackCardEmpty(nRack, Slot); }
uint8_t Assignment(int32_t nRack, int32_t Slot) { return Rack(nRack).Card(Slot).Owner; }
// An input card that goes onto the fibre.
bool InputOnFibre(int32_t nRack, int32_t Slot) {
    // The unit count and the channel assignment in OptocoreBuildInputMap both ask this, so their
    // totals agree. An unassigned card keeps its fibre channels unless the omit option is set.
    return HasCard(nRack, Slot) && !(OptocoreMapState().OptocoreOmitUnassignedInputs && Assignment(nRack, Slot) == Unassigned);
}
bool IsAnalogueInput(uint8_t SocketType) {
    return SocketType == 2 || SocketType == 4 || SocketType == 10 || SocketType == 21 || SocketType == 22;
}
bool IsFirstPartKind(uint8_t Kind) { return Kind == 8 || Kind == 31 || Kind == 37; }
// The kinds come as first part and second part with the next number: 8 and 9, 31 and 32, 37 and
// 38.
bool IsPairedKind(uint8_t Kind) {
    return Kind == 8 || Kind == 9 || Kind == 31 || Kind == 32 || Kind == 37 || Kind == 38;
}

// Present on the loop (flags bit 0).
bool DevicePresent(uint8_t Loop, uint8_t Index) {
    return Index < OptocoreLoopDevices && (OptocoreMapsIO().OptocoreDevices[Loop][Index].Flags & 1);
}

// The targets of a send: the own index and then the present devices 10..23 for 255, else
// the index; only those present or own.
std::vector<uint8_t> Targets(uint8_t Loop, uint8_t Index) {
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[Loop];
    std::vector<uint8_t> list;
    if (Index == OptocoreOwnIndex) {
        list.push_back(own);
        for (uint8_t i = 10; i < OptocoreLoopDevices; ++i)
            if (i != own) list.push_back(i);
    } else {
        list.push_back(Index);
    }
    // The own index stays even when its present flag is clear. An absent device named directly
    // leaves the list empty, and the callers then send nothing.
    std::erase_if(list, [&](uint8_t t) { return t != own && !DevicePresent(Loop, t); });
    return list;
}

// High byte first, the order in which CheckFibreChannels reads the words back.
void Put16(std::vector<uint8_t>& m, uint16_t Value) {
    m.push_back(static_cast<uint8_t>(Value >> 8));
    m.push_back(static_cast<uint8_t>(Value & 0xFF));
}

// Completes L and the checksum place and sends.
void OptocoreMapsSend(std::vector<uint8_t> m) {
    // L counts the bytes before the checksum, so callers put a 0 in its place. The six-byte body
    // of message 36 gets L = 6 and goes out as seven bytes.
    m[0] = static_cast<uint8_t>(m.size());
    m.push_back(0);
    Optocore_SendMessage(m);
}

// The racks on Optocore ports, by port and kind.
std::vector<int32_t> OptocoreRackOrder() {
    // OptocoreSendOutputMap and WalkOutputEntries both walk the racks in this order. Channel
    // positions are running sums over that walk, so a different order in one of them would make
    // the checks compare the wrong cards.
    tOptocoreRackList list(RackTable());
    std::vector<int32_t> racks;
    for (int32_t n = 0; n < list.Count(); ++n) racks.push_back(list.RackIndex(n));
    return racks;
}

// The output slots of the rack a device plays: 16, fewer on a TealCrate above 80 kHz.
int32_t OutputSlotCount(int32_t nRack) {
    // Returns the last slot number, not a number of cards: 16 means slots 9..16 and 12 means slots
    // 9..12.
    const tRackRec& r = Rack(nRack);
    if (r.Kind != 8 && r.Kind != 9) return 16;
    int32_t n = (SampleFrequency() <= 80000 || r.StatusWord(118) == 0) ? 16 : 12;
    // Empty slots at the end are dropped, down to 8 for no outputs at all. A kind 8 rack with a
    // partner keeps them, so entries that follow it in the same walk do not move down.
    if (r.Kind == 9 || FindPairedRack(nRack) < 0)
        while (n > 8 && !HasCard(nRack, n)) --n;
    return n;
}

uint8_t DeviceIndexOfRack(int32_t nRack) { return static_cast<uint8_t>(OptocoreIDIndex(Rack(nRack).PortCode)); }

// The loop value of a rack's route: 1 on the second loop unless the console is remapped.
uint16_t RouteLoop(int32_t nRack) {
    return Rack(nRack).PortCode >= 192 && !EngineMessageState().OptocoreIDRemap ? 1 : 0;
}

// First is the position in the target's own list. Each word carries the loop in its upper four
// bits and the fibre channel in the lower twelve: loop 1 with fibre channel 100 gives 4196, then
// 4197 and so on. An unassigned entry fills the words with NoChannel.
void SendOutputEntry(uint8_t Loop, uint8_t Index, uint16_t First, int32_t Channels, uint16_t LoopValue, uint16_t Fibre,
                     bool Unassigned) {
    std::vector<uint8_t> m = {0, 32, Loop, Index};
    Put16(m, First);
    for (int32_t k = 0; k < Channels; ++k)
        Put16(m, Unassigned ? NoChannel : static_cast<uint16_t>(LoopValue * 4096 + Fibre + k));
    OptocoreMapsSend(m);
}

// The caller must have checked that the frame holds four header bytes and the whole of Expected.
// Rack and slot 0 make the warning name the device rather than a card.
void CompareBody(std::span<const uint8_t> m, std::span<const uint8_t> Expected, const char* Failure) {
    if (std::equal(Expected.begin(), Expected.end(), m.begin() + 4)) return;
    OptocoreCheckDeviceConfig(m[2], m[3], 0, 0);
    LogLine(Failure);
}

// Status begins at byte 104, hence the subtraction. Input card 3 goes to the word at 114, output
// card 3 to the word at 128.
void SetCardWord(tRackRec& r, bool Input, int32_t Number, uint8_t Type) {
    // Cards 1..7 in the words at 110 / 124 (type in the high byte), card 8 in byte 138 / 139.
    if (Number <= 7) r.SetStatusWord((Input ? 110 : 124) + 2 * static_cast<size_t>(Number - 1), static_cast<uint16_t>(Type << 8));
    else r.Status[(Input ? 138 : 139) - 104] = Type;
}

// A low byte of 0xFF means no blocks; otherwise the high byte holds the number less one. 0x0300
// gives 4, 0x03FF gives 0, and the result stops at 8.
int32_t Blocks(uint16_t SlotWord) {
    return (SlotWord & 0xFF) != 0xFF ? std::min(8, (SlotWord >> 8) + 1) : 0;
}

// Free is the negative remainder in channels, rounded up to whole cards of eight: -8 gives 1 card,
// -9 gives 2 cards.
std::string OptocoreMapsCards(int32_t Free, const std::string& Noun) {
    const int32_t n = (std::abs(Free) + 7) / 8;
    return std::to_string(n) + " " + Noun + (n == 1 ? "" : "s");
}

} // namespace

tOptocoreMapState& OptocoreMapState() {
    static tOptocoreMapState s;
    return s;
}

void ResetOptocoreMaps() { OptocoreMapState() = tOptocoreMapState{}; }

// The fibre channels of a card in units of eight: 48 kHz gives 1 unit, 96 kHz gives 2 and 192 kHz
// gives 4. The builder, the senders and the checks share this factor, so plan and sent maps must
// be made at the same sample rate.
int32_t OptocoreCardUnits() {
    const float f = SampleFrequency();
    return f <= 80000 ? 1 : f <= 160000 ? 2 : 4;
}

// Slots count from 1: 1..8 are inputs and 9..16 outputs, each half in its own array.
uint16_t RackEngineWord(int32_t nRack, int32_t Slot) {
    const tRackRec& r = Rack(nRack);
    return Slot <= 8 ? r.InputOptoStart[static_cast<size_t>(Slot - 1)] : r.OutputOptoStart[static_cast<size_t>(Slot - 9)];
}

void SetRackEngineWord(int32_t nRack, int32_t Slot, uint16_t Value) {
    tRackRec& r = Rack(nRack);
    (Slot <= 8 ? r.InputOptoStart[static_cast<size_t>(Slot - 1)] : r.OutputOptoStart[static_cast<size_t>(Slot - 9)]) = Value;
}

// Unlike the engine words, inputs and outputs share one table here, indexed by slot less one.
uint16_t RackFibreWord(int32_t nRack, int32_t Slot) { return Rack(nRack).MoreTables[static_cast<size_t>(Slot - 1)]; }

void SetRackFibreWord(int32_t nRack, int32_t Slot, uint16_t Value) {
    Rack(nRack).MoreTables[static_cast<size_t>(Slot - 1)] = Value;
}

// ---- The plan ----

void OptocoreBuildInputMap(uint8_t Loop) {
    // Works in two passes. The first counts the units each device puts on the fibre; the second
    // hands out channels from the start positions those counts give. Both must select the same
    // cards, or the ranges of neighbouring devices would overlap.
    if (Loop > 1) return;
    const int32_t u = OptocoreCardUnits();
    auto& map = OptocoreMapState().OptocoreInputMap[Loop];
    map = {};
    std::array<int32_t, OptocoreLoopDevices> rackOf;
    rackOf.fill(-1);
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& rec = Rack(r);
        if (rec.Kind == 0 || !OnLoop(rec.PortCode, Loop)) continue;
        const int32_t d = OptocoreIDIndex(rec.PortCode);
        // A later rack with the same device index replaces an earlier one. For a paired kind it
        // does not matter which half is kept, since the second pass looks up the partner.
        rackOf[static_cast<size_t>(d)] = r;
        for (int32_t s = 1; s <= 8; ++s)
            if (InputOnFibre(r, s)) map[static_cast<size_t>(d)] = static_cast<uint8_t>(map[static_cast<size_t>(d)] + u);
        for (int32_t s = 9; s <= 16; ++s) {
            // The owner of an output card is the index of the device that feeds it, so its units
            // count for that source and not for the rack the card sits in.
            const uint8_t source = Assignment(r, s);
            if (HasCard(r, s) && source < OptocoreLoopDevices) map[source] = static_cast<uint8_t>(map[source] + u);
        }
    }
    std::array<int32_t, OptocoreLoopDevices> start{};
    // Each device starts where the one before it ends. With 2 units for device 0 and 1 for device
    // 1, the starts are 0, 16 and 24.
    for (size_t i = 1; i < start.size(); ++i) start[i] = start[i - 1] + 8 * map[i - 1];
    const auto& map0 = OptocoreMapState().OptocoreInputMap[0];
    const uint8_t base1 = OptocoreEngineBaseID(1);
    // Loop 1 continues the engine outputs behind those of loop 0: 3 units there make it begin at
    // 24. This reads the loop 0 map as it stands, so build loop 0 first.
    int32_t engine = Loop == 0 ? 0 : 8 * (base1 < OptocoreLoopDevices ? map0[base1] : 0);
    const uint8_t base0 = OptocoreEngineBaseID(0);

    // The entries of start act as running cursors. A device's input cards and the output cards it
    // feeds in other racks draw from the same cursor, so the order of the calls below settles the
    // channel numbers.
    auto assign = [&](int32_t r) {
        const size_t d = DeviceIndexOfRack(r);
        for (int32_t s = 1; s <= 8; ++s) {
            if (!InputOnFibre(r, s)) continue;
            SetRackFibreWord(r, s, static_cast<uint16_t>(start[d]));
            start[d] += 8 * u;
        }
        for (int32_t s = 9; s <= 16; ++s) {
            const uint8_t source = Assignment(r, s);
            if (!HasCard(r, s) || source >= OptocoreLoopDevices) {
                // Only the engine word is cleared; the fibre word keeps its old value.
                SetRackEngineWord(r, s, NoChannel);
                continue;
            }
            SetRackFibreWord(r, s, static_cast<uint16_t>(start[source]));
            start[source] += 8 * u;
            // Just the outputs fed by the loop 0 engine base take engine channels, one block after
            // another. This holds for both loops.
            if (source == base0) {
                SetRackEngineWord(r, s, static_cast<uint16_t>(engine));
                engine += 8 * u;
            } else {
                SetRackEngineWord(r, s, NoChannel);
            }
        }
    };
    for (size_t d = 0; d < rackOf.size(); ++d) {
        const int32_t r = rackOf[d];
        if (r < 0) continue;
        // The first part takes its channels before the second, whichever half the rack table
        // delivered. A rack without a partner is handled alone.
        const int32_t partner = IsPairedKind(Rack(r).Kind) ? FindPairedRack(r) : -1;
        if (partner < 0) {
            assign(r);
        } else if (IsFirstPartKind(Rack(r).Kind)) {
            assign(r);
            assign(partner);
        } else {
            assign(partner);
            assign(r);
        }
    }
}

// Each target receives the map of the whole loop, not only its own entry, since a device's start
// follows from the counts before it.
void OptocoreSendInputMap(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    for (uint8_t t : Targets(Loop, Index)) {
        std::vector<uint8_t> m = {0, 100, Loop, t};
        const auto& map = OptocoreMapState().OptocoreInputMap[Loop];
        m.insert(m.end(), map.begin(), map.end());
        OptocoreMapsSend(m);
    }
}

void OptocoreSendInputDistribution(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[Loop];
    // Only indexes 0..9 get this message, and apart from the own one they must be present.
    const uint8_t t = Index == OptocoreOwnIndex ? own : Index;
    if (t > 9 || (t != own && !DevicePresent(Loop, t))) return;
    uint8_t distribution = 0;
    if (Loop == 1) {
        // On loop 1 the value is the loop 0 unit count, so the loop 0 map must be current. When
        // OptocoreDevicePresent holds, the even index of the pair is used: 3 reads the entry of 2.
        const uint8_t source = OptocoreDevicePresent(1, t) ? static_cast<uint8_t>(t & 0xFE) : t;
        distribution = OptocoreMapState().OptocoreInputMap[0][source];
    }
    OptocoreMapsSend({0, 36, Loop, t, distribution, 0});
}

void OptocoreSendOutputMaps(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    // A single index goes straight through without a presence test, unlike the senders that use
    // Targets.
    if (Index != OptocoreOwnIndex) {
        OptocoreSendOutputMap(Loop, Index);
        return;
    }
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[Loop];
    OptocoreSendOutputMap(Loop, own);
    for (uint8_t i = 10; i < OptocoreLoopDevices; ++i)
        if (i != own && DevicePresent(Loop, i)) OptocoreSendOutputMap(Loop, i);
}

// Indexes 0..9 receive the assigned input cards of the other devices' racks on both loops; higher
// indexes receive the output cards of their own rack. The fibre words must already be set by
// OptocoreBuildInputMap.
void OptocoreSendOutputMap(uint8_t Loop, uint8_t Index) {
    if (Loop > 1 || Index >= OptocoreLoopDevices) return;
    const int32_t c = 8 * OptocoreCardUnits();
    // Stays -1 for indexes 0..9, which matches no rack, so the output part below is skipped for
    // them.
    int32_t port = -1;
    if (Index > 9) {
        const int32_t rack = OptocoreDeviceRack(Loop, Index);
        if (rack < 0) return;
        port = Rack(rack).PortCode;
    }
    uint16_t sum = 0;
    for (int32_t r : OptocoreRackOrder()) {
        if (Index <= 9) {
            for (int32_t s = 1; s <= 8; ++s) {
                // Skipped cards take no position, so the list closes up: at 48 kHz the second card
                // sent starts at 8 wherever its slot is.
                if (!HasCard(r, s) || Assignment(r, s) == Unassigned || DeviceIndexOfRack(r) == Index) continue;
                SendOutputEntry(Loop, Index, sum, c, RouteLoop(r), RackFibreWord(r, s), false);
                // The position in the list becomes the card's engine input channel. A send to any
                // index 0..9 rewrites these words, so the last such send decides them.
                SetRackEngineWord(r, s, sum);
                sum = static_cast<uint16_t>(sum + c);
            }
        }
        if (Rack(r).PortCode == port) {
            const int32_t n = OutputSlotCount(r);
            for (int32_t s = 9; s <= n; ++s) {
                // Here an unused slot still gets an entry, filled with NoChannel, and keeps its
                // position. At 48 kHz slot 11 of the first rack is at 16 even if slots 9 and 10
                // are empty.
                const bool none = !HasCard(r, s) || Assignment(r, s) == Unassigned;
                SendOutputEntry(Loop, Index, sum, c, 0, none ? 0 : RackFibreWord(r, s), none);
                sum = static_cast<uint16_t>(sum + c);
            }
        }
    }
}

void OptocoreSendSystemSetup(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    tOptocoreSetup& setup = OptocoreMapsIO().OptocoreSystemSetup[Loop];
    const float f = SampleFrequency();
    // 48 kHz gives 0, 96 kHz gives 1 and 192 kHz gives 2. The derived bytes are written into the
    // shared table, which OptocoreHandleSystemSetup later compares with the reply.
    setup[1] = static_cast<uint8_t>((f >= 96000 ? 1 : 0) + (f == 192000 ? 1 : 0));
    // 63 when the first byte is 0, 126 when it is 1.
    setup[8] = static_cast<uint8_t>(63 * (setup[0] + 1));
    setup[15] = setup[0];
    for (uint8_t t : Targets(Loop, Index)) {
        std::vector<uint8_t> m = {0, 96, Loop, t};
        m.insert(m.end(), setup.begin(), setup.end());
        OptocoreMapsSend(m);
    }
}

namespace {

// The cards whose channels a computer or rack target plays, in the order of its output
// entries; Visit(rack, slot, sum) returns true to stop the walk.
template <class F> void WalkOutputEntries(uint8_t Loop, uint8_t Target, bool Requesting, F Visit) {
    const int32_t c = 8 * OptocoreCardUnits();
    const uint8_t own0 = OptocoreMapsIO().OptocoreOwnID[0];
    int32_t port = -1;
    if (Target > 9) {
        // Without a rack there are no entries and Visit is not called.
        const int32_t rack = OptocoreDeviceRack(Loop, Target);
        if (rack < 0) return;
        port = Rack(rack).PortCode;
    }
    int32_t sum = 0;
    for (int32_t r : OptocoreRackOrder()) {
        if (Target <= 9) {
            for (int32_t s = 1; s <= 8; ++s) {
                if (!HasCard(r, s) || DeviceIndexOfRack(r) == Target) continue;
                // The two uses leave out different cards. A request skips unassigned cards only
                // for the own index on loop 0. A check skips them for any computer, and also the
                // racks of its neighbour (index 2 and 3 belong together) when
                // OptocoreDevicePresent holds.
                if (Requesting ? (Assignment(r, s) == Unassigned && Target == own0)
                               : (Assignment(r, s) == Unassigned ||
                                  (OptocoreDevicePresent(Loop, Target) && DeviceIndexOfRack(r) == (Target ^ 1))))
                    continue;
                if (Visit(r, s, sum)) return;
                sum += c;
            }
            // Assigned output cards of a kind 29 rack also take positions in the list of another
            // computer that has no mirror.
            if (Rack(r).Kind == 29 && Target != own0 && !OptocoreMirrorPresent(Loop, Target))
                for (int32_t s = 9; s <= 16; ++s) {
                    if (!HasCard(r, s) || Assignment(r, s) == Unassigned) continue;
                    if (Visit(r, s, sum)) return;
                    sum += c;
                }
        }
        if (Rack(r).PortCode == port) {
            const int32_t n = OutputSlotCount(r);
            for (int32_t s = 9; s <= n; ++s) {
                if (HasCard(r, s) && Assignment(r, s) != Unassigned && Visit(r, s, sum)) return;
                // Slots that are not visited still advance the position, as in
                // OptocoreSendOutputMap.
                sum += c;
            }
        }
    }
}

} // namespace

// Sends one request per entry of the target's list. The walk uses the resolved index, while the
// frame keeps the index as given, so 255 goes out as 255.
void OptocoreRequestOutputMap(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    const uint8_t t = TargetIndex(Loop, Index);
    if (t >= OptocoreLoopDevices) return;
    const uint8_t c = static_cast<uint8_t>(8 * OptocoreCardUnits());
    WalkOutputEntries(Loop, t, true, [&](int32_t, int32_t, int32_t Sum) {
        std::vector<uint8_t> m = {0, 160, Loop, Index};
        Put16(m, static_cast<uint16_t>(Sum));
        m.push_back(c);
        OptocoreMapsSend(m);
        return false;
    });
}

// One request covers everything from the first to the last analogue card. With such cards in slots
// 2 and 5 it asks for 32 channels from channel 8; the cards between are included and the reply
// handler passes over them.
void OptocoreRequestAnalogSettings(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    const int32_t rack = OptocoreDeviceRack(Loop, TargetIndex(Loop, Index));
    if (rack < 1 || rack >= RackCount) return;
    int32_t first = 0, last = 0;
    for (int32_t s = 1; s <= 8; ++s) {
        if (!IsAnalogueInput(Rack(rack).Card(s).CardType)) continue;
        if (!first) first = s;
        last = s;
    }
    if (!first) return;
    OptocoreMapsSend({0, 144, Loop, Index, 128, static_cast<uint8_t>(8 * (first - 1)), static_cast<uint8_t>(8 * last - 8 * (first - 1))});
}

void OptocoreRequestMaps(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    auto& loop = OptocoreLoopState();
    LogLine("Requesting Maps from " + std::to_string(Loop) + "." + std::to_string(Index) +
            " polling state = " + std::to_string(loop.OptocorePollState));
    OptocoreRequest(240, Loop, Index);
    OptocoreRequest(228, Loop, Index);
    if (Index < 10) OptocoreRequest(164, Loop, Index);
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[Loop];
    // Another computer on the loop, an index below 10 that is not the own one, is not asked for
    // its output map.
    if (Index == OptocoreOwnIndex || Index == own || Index > 9) OptocoreRequestOutputMap(Loop, Index);
    if (Index >= 10 && Index < OptocoreLoopDevices) {
        const uint8_t code = OptocoreMapsIO().OptocoreDevices[Loop][Index].DeviceCode;
        if (code != 0 && !(code >= 48 && code <= 67) && code != 255) {
            OptocoreRequest(133, Loop, Index);
            const int32_t rack = OptocoreDeviceRack(Loop, Index);
            if (rack >= 1 && (Rack(rack).Kind == 24 || Rack(rack).Kind == 35)) {
                tRackRec& r = Rack(rack);
                // As audio master with connect mode 2 the settings are not read from the rack; its
                // type 22 cards are flagged instead. Other nonzero modes, and mode 2 without the
                // audio master, do ask.
                if (r.ConnectMode == 2 && OptocoreMapsIO().AudioMaster) {
                    for (int32_t s = 1; s <= 8; ++s)
                        if (r.Card(s).CardType == 22) r.Card(s).Flags |= 0x40;
                } else if (r.ConnectMode != 0) {
                    OptocoreRequestAnalogSettings(Loop, Index);
                }
            }
        }
    }
    OptocoreRequest(224, Loop, Index);
    const uint8_t t = TargetIndex(Loop, Index);
    if (t < 32) {
        // The bit stays set until the system setup reply for this device arrives in
        // OptocoreHandleSystemSetup. The update mark is dropped because the request it asked for
        // has now gone out.
        loop.OptocorePendingRequests[Loop] |= 1u << t;
        loop.OptocoreUpdateMarks[Loop] &= ~(1u << t);
    }
    loop.OptocoreRequestRounds = 0;
}

// ---- Replies ----

void OptocoreHandleSystemSetup(std::span<const uint8_t> Message) {
    const uint8_t loop = Message[2], index = Message[3];
    if (loop > 1 || Message.size() < 20) return;
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[loop];
    // Only the own device's reply becomes the loop status; replies of other devices are just
    // compared.
    if (index == own || index == OptocoreOwnIndex)
        std::copy(Message.begin() + 4, Message.begin() + 20, OptocoreState().OptocoreLoopStatus[loop].begin());
    // The first valid setup reply after a remap, from either loop, ends the wait, forgets the
    // mismatches noted for its loop and has the Audio I/O values read again.
    if (OptocoreState().OptocoreRemapPending) {
        OptocoreState().OptocoreRemapPending = false;
        OptocoreMapsIO().OptocoreChangedDevices[loop] = 0;
        OptocoreCalls().AudioIOGetValues();
        OptocoreCalls().ConformOptocoreGetValues();
    }
    const uint8_t t = TargetIndex(loop, index);
    if (t < 32) OptocoreLoopState().OptocorePendingRequests[loop] &= ~(1u << t);
    const tOptocoreSetup& setup = OptocoreMapsIO().OptocoreSystemSetup[loop];
    // Compares 15 of the 16 bytes; the last one, a copy of the first, is left out.
    CompareBody(Message, std::span(setup).first(15), "Check SystemSetup failed");
}

void OptocoreCheckInputMap(std::span<const uint8_t> Message) {
    if (Message[2] > 1 || Message.size() < 28) return;
    CompareBody(Message, OptocoreMapState().OptocoreInputMap[Message[2]], "Check AudioInputMap failed");
}

// Checks one output map entry against the plan. The frame gives the entry's position, which is
// traced back to a rack and slot by the rules used when the map was sent.
void CheckFibreChannels(std::span<const uint8_t> Message) {
    const uint8_t loop = Message[2], index = Message[3];
    const uint8_t l = Message[0];
    if (loop > 1 || l < 6 || Message.size() < static_cast<size_t>(l) + 1) return;
    const uint8_t t = TargetIndex(loop, index);
    if (t >= OptocoreLoopDevices) return;
    const int32_t c = 8 * OptocoreCardUnits();
    const int32_t e = (Message[4] << 8) | Message[5];
    const size_t words = (l - 6) / 2;
    auto word = [&](size_t k) { return static_cast<uint16_t>((Message[6 + 2 * k] << 8) | Message[7 + 2 * k]); };
    // A card's channels lie side by side, so once the words are known to count up by one,
    // comparing the first is enough. A frame with fewer words than a card has channels fails here
    // too.
    bool consecutive = words >= static_cast<size_t>(c);
    for (size_t k = 1; consecutive && k < static_cast<size_t>(c); ++k)
        consecutive = word(k) == static_cast<uint16_t>(word(0) + k);
    if (!consecutive) {
        OptocoreCheckDeviceConfig(loop, t, 0, 0);
        LogLine("CheckFibreChannels failed");
        return;
    }
    const uint16_t readLoop = word(0) >> 12, readFibre = word(0) & 0x0FFF;
    auto report = [&](const char* Test, const char* ReadSep, int32_t r, int32_t s) {
        OptocoreCheckDeviceConfig(loop, index, r, s);
        LogLine(std::string(Test) + " failed: port " + std::to_string(r) + " slot " + std::to_string(s) + " type " +
                std::to_string(Rack(r).Kind) + ", fibre channel: calculated = " + std::to_string(RackFibreWord(r, s)) +
                ReadSep + std::to_string(readLoop) + "/" + std::to_string(readFibre));
    };
    if (t <= 9) {
        // The walk stops at the entry whose position matches. If no entry starts there, nothing is
        // reported.
        WalkOutputEntries(loop, t, false, [&](int32_t r, int32_t s, int32_t Sum) {
            if (Sum != e) return false;
            if (RouteLoop(r) != readLoop || RackFibreWord(r, s) != readFibre) report("TestEngineMap", " read = ", r, s);
            return true;
        });
        return;
    }
    int32_t rack = OptocoreDeviceRack(loop, t);
    if (rack < 1) return;
    int32_t entry = e;
    if (IsPairedKind(Rack(rack).Kind)) {
        const int32_t partner = FindPairedRack(rack);
        const bool firstPart = IsFirstPartKind(Rack(rack).Kind);
        const int32_t first = firstPart || partner < 0 ? rack : partner;
        const int32_t second = firstPart ? partner : rack;
        // The first rack of a pair holds positions 0..63 and the second those from 64. At 96 kHz
        // position 80 becomes 16 on the second rack, which is slot 10.
        if (e >= 64) {
            if (second < 0) return;
            rack = second;
            entry = e - 64;
        } else {
            rack = first;
        }
    }
    // Each slot spans c channels: position 24 at 48 kHz and position 48 at 96 kHz both give slot
    // 12.
    const int32_t slot = 9 + (entry % (8 * c)) / c;
    if (!HasCard(rack, slot) || Assignment(rack, slot) == Unassigned) return;
    // Racks are sent loop value 0 in OptocoreSendOutputMap, so any other loop read back is a
    // mismatch.
    if (readLoop != 0 || RackFibreWord(rack, slot) != readFibre) report("TestRackMap", ", read = ", rack, slot);
}

void OptocoreHandlePortSettings(std::span<const uint8_t> Message) {
    tOptocoreDeviceRec* r = OptocoreDevice(Message[2], Message[3]);
    if (!r) return;
    const size_t n = std::min<size_t>(16, Message[0] - 4u);
    // The bytes arrive low byte first, two to a slot word. A frame with fewer than 16 of them
    // leaves the remaining words as they were.
    for (size_t i = 0; i < n; ++i) {
        uint16_t& w = r->SlotWords[i / 2];
        w = (i & 1) ? static_cast<uint16_t>((w & 0x00FF) | (Message[4 + i] << 8))
                    : static_cast<uint16_t>((w & 0xFF00) | Message[4 + i]);
    }
    // The index comes from the record's place in the table, not from the message.
    OptocoreUpdateRackFromDevice(r->Loop, static_cast<uint8_t>(r - OptocoreMapsIO().OptocoreDevices[r->Loop].data()));
}

// Returns false only for a frame that names channels beyond the input cards. Frames that do not
// apply, such as one for a device without a rack, are ignored and return true.
bool OptocoreHandleAnalogSettings(std::span<const uint8_t> Message) {
    const uint8_t l = Message[0], loop = Message[2];
    if (loop > 1 || l < 6) return true;
    const int32_t rack = OptocoreDeviceRack(loop, TargetIndex(loop, Message[3]));
    if (rack < 1 || rack >= RackCount) return true;
    // Only the input cards (slots 1..8) have analogue settings; a frame from another console
    // may name any channel, and one beyond them is refused whole.
    const int32_t first = Message[5], count = l - 6;
    if (first + count > 8 * RackCardSlots) {
        WriteLogLine(FormatText("Optocore analogue settings refused: channels %d..%d of rack %d", first,
                                first + count - 1, rack));
        return false;
    }
    tControlID id;
    id.ChannelType = InputPortOfRack(rack);
    id.Module = mtInputSocket;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t channel = first + k;
        // Channels on other kinds of card inside the range are passed over, as the request may
        // span them.
        if (!IsAnalogueInput(Rack(rack).Card(channel / 8 + 1).CardType)) continue;
        const uint8_t value = Message[6 + static_cast<size_t>(k)];
        id.Channel = static_cast<uint8_t>(channel);
        id.Parameter = OptocoreMapsSocketGainParameter;
        // The low seven bits hold the gain plus 6 and the top bit the phantom state: 0x86 gives
        // gain 0 with phantom on. The gain is handed over as the bit pattern of a float.
        SetControllerFromEngine(id, std::bit_cast<uint32_t>(static_cast<float>((value & 0x7F) - 6)));
        id.Parameter = SocketPhantomParameter;
        SetControllerFromEngine(id, value >> 7);
    }
    return true;
}

// Fills the rack's status words from the device record: the kind at 108 and the card types from
// 110. Device codes 34..37 stand for a pair of racks, so their cards can spill over into the
// second.
void OptocoreUpdateRackFromDevice(uint8_t Loop, uint8_t Index) {
    const tOptocoreDeviceRec* dev = OptocoreDevice(Loop, Index);
    if (!dev) return;
    const uint8_t index = static_cast<uint8_t>(dev - OptocoreMapsIO().OptocoreDevices[dev->Loop].data());
    int32_t rack = OptocoreDeviceRack(dev->Loop, index);
    int32_t second = -1;
    const uint8_t code = dev->DeviceCode;
    if (code >= 34 && code <= 37 && rack >= 1) {
        const int32_t partner = FindPairedRack(rack);
        // The device lookup may give the second part of the pair. The two are swapped so that rack
        // is the first part and takes cards 1..8.
        if ((Rack(rack).Kind == 32 || Rack(rack).Kind == 38) && partner >= 1) {
            second = rack;
            rack = partner;
        } else {
            second = partner;
        }
    }
    if (rack < 1 || rack >= RackCount) return;
    tRackRec& r = Rack(rack);
    tRackRec* s = second >= 1 && second < RackCount ? &Rack(second) : nullptr;
    uint16_t kind;
    if (code == 34 || code == 36) kind = 31;
    else if (code == 35 || code == 37) kind = 37;
    else if (code >= 144) kind = (code == 146 || code == 149) ? 35 : 24;
    else kind = code == 33 ? 36 : 23;
    r.SetStatusWord(108, kind);
    if (s && (kind == 31 || kind == 37)) {
        s->SetStatusWord(108, static_cast<uint16_t>(kind + 1));
        s->State = static_cast<uint8_t>(r.State | 3);
    }
    r.State |= 3;
    // Clears bytes 110..139, the card words, so that a card no longer in the device does not
    // linger in the status.
    std::fill(r.Status.begin() + (110 - 104), r.Status.begin() + (140 - 104), 0);
    if (kind != 31 && kind != 37) {
        int32_t inputs = 0, outputs = 0;
        for (int32_t k = 0; k < 8; ++k) {
            // A slot word can yield two cards, one per byte, with 0 for none. Inputs and outputs
            // are numbered separately in the order found, and a ninth of either kind is written to
            // card 8.
            const uint16_t types = OptocoreSlotWordSocketTypes(dev->SlotWords[static_cast<size_t>(k)], code);
            for (uint8_t type : {static_cast<uint8_t>(types & 0xFF), static_cast<uint8_t>(types >> 8)}) {
                if (type == 0) continue;
                const bool input = IsAnalogueInput(type) || type == 24 || type == 35;
                SetCardWord(r, input, std::min(8, ++(input ? inputs : outputs)), type);
            }
        }
        return;
    }
    int32_t inputs = Blocks(dev->SlotWords[0]) + Blocks(dev->SlotWords[2]);
    int32_t outputs = Blocks(dev->SlotWords[1]) + Blocks(dev->SlotWords[3]);
    // Above 80 kHz a card takes two blocks, so 16 blocks are 8 cards.
    if (SampleFrequency() > 80000) {
        inputs /= 2;
        outputs /= 2;
    }
    // Eight or more cards in either direction select type 33, fewer select 25, for both racks of
    // the pair.
    const uint8_t type = (inputs > 7 || outputs > 7) ? 33 : 25;
    for (int32_t k = 1; k <= std::min(8, inputs); ++k) SetCardWord(r, true, k, type);
    for (int32_t k = 1; k <= std::min(8, outputs); ++k) SetCardWord(r, false, k, type);
    // Cards past the eighth continue on the second rack: 12 inputs put 8 on the first and 4 here.
    if (s && (inputs > 8 || outputs >= 9)) {
        for (int32_t k = 1; k <= std::min(8, inputs - 8); ++k) SetCardWord(*s, true, k, type);
        for (int32_t k = 1; k <= std::min(8, outputs - 8); ++k) SetCardWord(*s, false, k, type);
    }
}

void OptocoreCheckDeviceConfig(uint8_t Loop, uint8_t Index, int32_t nRack, int32_t Slot) {
    if (OptocoreProtocol() <= OptocoreFirstProtocol || Loop > 1) return;
    const uint8_t own = OptocoreMapsIO().OptocoreOwnID[Loop];
    const uint8_t t = Index == OptocoreOwnIndex ? own : Index;
    const bool ownDevice = t == own;
    uint32_t& changed = OptocoreMapsIO().OptocoreChangedDevices[Loop];
    // Read before the bit is set below. The warning therefore appears for the first mismatch on a
    // loop and stays quiet until the mask is cleared, for instance by OptocoreRefreshLoop.
    bool show = changed == 0;
    // A mismatch of the own device that names a card does not enter the mask. It has its own flag,
    // shared by both loops, and is shown at most once until a refresh clears that flag.
    if (ownDevice && Slot > 0) {
        auto& shown = OptocoreMapState().OwnDeviceMessageShown;
        show = show && !shown;
        shown = true;
    } else if (t < 32) {
        changed |= 1u << t;
    }
    if (!show) return;
    bool anyOnLoop = false;
    for (int32_t r = 1; r < RackCount; ++r) anyOnLoop = anyOnLoop || IsOptocorePort(Rack(r).PortCode);
    if (!anyOnLoop) return;
    const bool withRack = nRack >= 1 && nRack < RackCount;
    // A fault in the own input map concerns a card in some other device's rack, so the message
    // names that device.
    const int32_t named = ownDevice && withRack ? OptocoreIDIndex(Rack(nRack).PortCode) : t;
    std::string text = "Remap Optocore Required\r\nOptocore configuration ";
    // Loop and index are shown counting from 1: loop 0, index 10 reads as 1.11.
    if (named != own) text += FormatText("for device ID %d.%.2d ", Loop + 1, named + 1);
    if (withRack) text += "(" + (Console() ? Console()->GetRackNumberName(nRack) : std::to_string(nRack)) + ") ";
    if (Slot > 8) text += "output card " + std::to_string(Slot - 8) + "\r\n";
    else if (Slot >= 1) text += "input card " + std::to_string(Slot) + "\r\n";
    text += "does not match the Audio I/O for this session.\r\n";
    text += ownDevice && Slot > 0
                ? "Please press Remap Inputs on the Audio I/O panel to reconfigure this console's optical inputs."
                : "Please press Remap All Optocore on the Audio I/O panel to reconfigure all optically connected devices.";
    FormCalls().ShowWarning(0, text);
}

// Counts in audio channels, 8 per card at any sample rate; the higher rates lower the capacities
// instead. A negative remainder in Limits means too many cards.
bool OptocoreCheckEngineIOLimits(tOptocoreIOLimits& Limits, size_t MaxLength) {
    Limits = tOptocoreIOLimits{};
    int32_t usedInputs = 0;
    std::array<int32_t, OptocoreLoopDevices> sourceOutputs{};
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& rec = Rack(r);
        if (rec.StreamCode == 0 || !IsOptocorePort(rec.PortCode)) continue;
        const size_t loop = static_cast<size_t>(OptocoreIDLoop(rec.PortCode));
        for (int32_t s = 1; s <= 8; ++s) {
            if (!HasCard(r, s)) continue;
            Limits.Inputs[loop] += 8;
            // An unassigned input card still fills its loop but does not use up an engine input.
            if (Assignment(r, s) != Unassigned) usedInputs += 8;
        }
        for (int32_t s = 9; s <= 16; ++s) {
            const uint8_t source = Assignment(r, s);
            if (!HasCard(r, s) || source >= OptocoreLoopDevices) continue;
            Limits.Outputs[loop] += 8;
            sourceOutputs[source] += 8;
        }
    }
    const float f = SampleFrequency();
    const int32_t band = f <= 80000 ? 0 : f <= 160000 ? 1 : 2;
    // The cap of 496 applies to the lowest band, so rates up to 160 kHz share 496 and higher ones
    // get 252.
    const int32_t capacity = std::min(band == 0 ? 1008 : band == 1 ? 496 : 252, 496);
    const uint8_t base = OptocoreEngineBaseID(0);
    Limits.EngineFreeInputs = capacity - usedInputs;
    Limits.EngineFreeOutputs = capacity - (base < OptocoreLoopDevices ? sourceOutputs[base] : 0);
    const bool oneGb = OptocoreMapsIO().OptocoreSystemSetup[0][0] != 1;
    // At 1Gb this gives 504, 248 and 120 channels for the three bands; at 2Gb 504, 504 and 248.
    // The speed setting of loop 0 is used for both loops.
    const int32_t loopCapacity = std::min((512 >> band) * (oneGb ? 1 : 2) - 8, 504);
    for (size_t l = 0; l < 2; ++l) Limits.Free[l] = loopCapacity - Limits.Inputs[l] - Limits.Outputs[l];
    std::string& m = Limits.Message;
    if (Limits.EngineFreeInputs < 0) {
        if (Limits.EngineFreeOutputs < 0)
            m = "Engine inputs and outputs exceeded. You need to remove " + OptocoreMapsCards(Limits.EngineFreeInputs, "input card") +
                " and " + OptocoreMapsCards(Limits.EngineFreeOutputs, "output card");
        else
            m = "Engine inputs exceeded. You need to remove " + OptocoreMapsCards(Limits.EngineFreeInputs, "card");
    } else if (Limits.EngineFreeOutputs < 0) {
        m = "Engine outputs exceeded. You need to remove " + OptocoreMapsCards(Limits.EngineFreeOutputs, "card");
    } else {
        // The loops are examined only when the engine has room, and just the first overfilled loop
        // is reported.
        for (size_t l = 0; l < 2 && m.empty(); ++l)
            if (Limits.Free[l] < 0) {
                m = "Maximum inputs and outputs exceeded on Loop " + std::to_string(l + 1) + ". You need to remove " +
                    OptocoreMapsCards(Limits.Free[l], "card");
                if (oneGb) m += " or switch to 2Gb";
            }
    }
    if (m.size() > MaxLength) m.resize(MaxLength);
    return m.empty();
}

void OptocoreRefreshLoop(uint8_t Loop, uint8_t Index) {
    if (Loop > 1) return;
    // Must come first: the sends below read the unit counts and fibre words it writes.
    OptocoreBuildInputMap(Loop);
    OptocoreSendInputMap(Loop, Index);
    OptocoreSendInputDistribution(Loop, Index);
    OptocoreSendOutputMaps(Loop, Index);
    OptocoreSendSystemSetup(Loop, Index);
    // With a new plan sent, the old mismatches no longer count, and clearing them lets the next
    // one raise a warning again.
    OptocoreMapsIO().OptocoreChangedDevices[Loop] = 0;
    OptocoreMapState().OwnDeviceMessageShown = false;
}

// Resends the output maps of the own indexes from the existing plan. Nothing is rebuilt, and the
// noted mismatches of the loops stay.
void OptocoreRefreshOwnDevices() {
    OptocoreSendOutputMaps(0, OptocoreMapsIO().OptocoreOwnID[0]);
    OptocoreSendOutputMaps(1, OptocoreMapsIO().OptocoreOwnID[1]);
    OptocoreMapState().OwnDeviceMessageShown = false;
}

// Registers the reset during static initialisation; the constant exists only so that the call is
// made.
[[maybe_unused]] const bool OptocoreMapsResetRegistered = RegisterUnitReset("OptocoreMaps", &ResetOptocoreMaps);

} // namespace zx
