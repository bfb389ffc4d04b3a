// The console's socket group lists and rack connection modes.
#include <initializer_list>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

struct tDefaultGroup {
    const char* Name;
    uint16_t SocketID;
};

// An ID is port × 256 + card × 8 + index, so the three Local groups are successive cards of one
// port: 7176 = 28 × 256 + 8 is port 28, card 1, socket 0.
constexpr tDefaultGroup DefaultInputGroups[] = {
    {"Misc", 6912},   {"Graphic EQs", 4352}, {"Effects", 3584},    {"Cargo Rack", 6144},
    {"Channels", 256}, {"Groups", 1536},     {"Auxes", 1280},      {"Matrix", 4096},
    {"Solos", 2816},  {"Local 1-8", 7168},   {"Local 9-16", 7176}, {"Local 17-24", 7184},
};

constexpr tDefaultGroup DefaultOutputGroups[] = {
    {"Misc", 19712},      {"Graphic EQs", 4352}, {"Effects", 3584},     {"Cargo Rack", 6144},
    {"Local 1-8", 19968}, {"Local 9-16", 19976}, {"Local 17-24", 19984},
};

constexpr int32_t DefaultRackGroups = 8;   // racks 1..8 get eight groups each

constexpr int32_t MaxSocketGroupPasses = 8;

// Writes the card type of each listed card entry (1..16).
void SetCards(tRackRec& R, std::initializer_list<int32_t> Entries, uint8_t Type) {
    for (int32_t e : Entries) R.Card(e).CardType = Type;
}

// Both ends are included. Entries 9..16 are the output slots, so 9..11 means output cards 1..3.
void SetCardRange(tRackRec& R, int32_t First, int32_t Last, uint8_t Type) {
    for (int32_t e = First; e <= Last; ++e) R.Card(e).CardType = Type;
}

// Bit 0 of every card entry: the rack may be shared by two consoles.
void FlagCards(tRackRec& R) {
    for (int32_t e = 1; e <= 2 * RackCardSlots; ++e) R.Card(e).Flags |= 1;
}

// Writes six head bytes and leaves State and the cards alone; callers set flags and card types
// themselves, before or after this call.
void SetRackHead(tRackRec& R, uint8_t Kind, uint8_t PortCode, uint8_t StreamCode, uint8_t Mode, uint8_t Class,
                 uint8_t Index) {
    R.Kind = Kind;
    R.PortCode = PortCode;
    R.StreamCode = StreamCode;
    R.ConnectMode = Mode;
    R.PortClassByte = Class;
    R.PortIndexByte = Index;
}

// The default rack table of a new console, by sample rate.
void DefineDefaultRacks() {
    const bool at48 = ConsoleMapGlobals().ConsoleRec.SampleFrequency < 96000;
    // Kind 1 needs both a sample rate below 96000 and an Optocore version of at most 220; every
    // other combination gives kind 2.
    const uint8_t rateKind = at48 && Globals().OptocoreVersion <= 220 ? 1 : 2;

    tRackRec& r0 = Rack(0);
    r0.Kind = 0;
    r0.PortCode = 11;
    r0.StreamCode = 24;
    r0.ConnectMode = 2;
    r0.PortClassByte = 1;
    SetCards(r0, {1, 3, 5}, 22);
    SetCards(r0, {2, 4, 6}, 4);
    SetCards(r0, {9, 11, 13}, 1);
    SetCards(r0, {10, 12, 14}, 3);

    tRackRec& r1 = Rack(1);
    SetRackHead(r1, rateKind, 1, AVBStreamCode, 2, 2, 0);
    FlagCards(r1);
    SetCardRange(r1, 1, 7, 22);
    SetCardRange(r1, 9, 11, 1);
    SetCardRange(r1, 12, 13, 3);
    SetCardRange(r1, 14, 15, 8);

    tRackRec& r2 = Rack(2);
    if (at48) {
        SetRackHead(r2, rateKind, 2, AVBStreamCode, 2, 2, 1);
    } else {
        // From 96000 up, racks 1 and 2 are marked dual-port, and a dual-port rack can also take
        // the next port code. Rack 1 sits on code 1, so rack 2 starts at 3 and leaves 2 free for
        // it.
        SetRackHead(r2, 2, 3, AVBStreamCode, 2, 2, 2);
        r1.State |= rsDualPort;
        r2.State |= rsDualPort;
    }
    FlagCards(r2);
    SetCardRange(r2, 1, 5, 21);
    SetCardRange(r2, 9, 13, 1);
    SetCards(r2, {6, 7, 14, 15}, 7);

    if (at48) {
        tRackRec& r3 = Rack(3);
        SetRackHead(r3, rateKind, 3, AVBStreamCode, 2, 2, 2);
        FlagCards(r3);
        SetCardRange(r3, 1, 7, 22);
        SetCardRange(r3, 9, 13, 1);
        SetCardRange(r3, 14, 15, 3);

        tRackRec& r4 = Rack(4);
        SetRackHead(r4, 26, 4, AVBStreamCode, 2, 2, 3);
        SetCardRange(r4, 1, 6, 26);
        SetCardRange(r4, 9, 14, 26);
        SetCards(r4, {7, 15}, 27);

        // Replaces the port values given above: racks 1..4 end on codes 1, 3, 5, 7 with port index
        // 0, 2, 4, 6. Only the dual-port bit and bit 0x40 of State change.
        for (int32_t r = 1; r <= 4; ++r) {
            tRackRec& R = Rack(r);
            R.PortCode = static_cast<uint8_t>(2 * r - 1);
            R.PortClassByte = 2;
            R.PortIndexByte = static_cast<uint8_t>(2 * r - 2);
            R.State = static_cast<uint8_t>((R.State & ~rsDualPort) | 0x40);
        }
    } else {
        // The table is not emptied beforehand, so cards and ports from an earlier definition are
        // removed here. State and ConnectMode are left as they were.
        for (int32_t r = 3; r <= 8; ++r) {
            tRackRec& R = Rack(r);
            R.PortCode = 0;
            R.PortClassByte = 0;
            R.PortIndexByte = 0;
            R.InputCards.fill({});
            R.OutputCards.fill({});
        }
        // The branch for lower rates sets bit 0x40 on racks 1..4, so a redefinition at a higher
        // rate has to take it off again.
        r1.State &= ~0x40;
        r2.State &= ~0x40;
        for (int32_t r = 3; r <= 4; ++r) {
            tRackRec& R = Rack(r);
            R.Kind = 33;
            R.StreamCode = 64;
            // Continues the spacing of two codes per dual-port rack: rack 3 gets code 5 and index
            // 4, rack 4 gets code 7 and index 6.
            R.PortCode = static_cast<uint8_t>(2 * r - 1);
            R.PortClassByte = 2;
            R.PortIndexByte = static_cast<uint8_t>(2 * r - 2);
            R.State = static_cast<uint8_t>((R.State | rsDualPort | 0x80) & ~0x40);
            SetCardRange(R, 1, 16, 33);
        }
        // Each rack's own ConnectMode is passed back in, so the head is zeroed without changing
        // the connection mode.
        for (int32_t r = 5; r <= 8; ++r) SetRackHead(Rack(r), 0, 0, 0, Rack(r).ConnectMode, 0, 0);
    }
    ClearIODeviceList();
}

} // namespace

void BuildSocketGroups(bool DefineRacks) {
    // A zero stream code marks a local rack that was never defined. The defaults set it to 24, so
    // a later call with DefineRacks false keeps the racks and rebuilds only the group lists.
    if (DefineRacks || Rack(0).StreamCode == 0) DefineDefaultRacks();

    tSocketGroupList& in = InputSocketGroups();
    tSocketGroupList& out = OutputSocketGroups();
    in.Clear();
    out.Clear();
    for (const auto& g : DefaultInputGroups) in.Add(g.Name, g.SocketID);
    for (const auto& g : DefaultOutputGroups) out.Add(g.Name, g.SocketID);
    for (int32_t r = 1; r <= DefaultRackGroups; ++r)
        for (int32_t j = 1; j <= 8; ++j) {
            // The low byte is the first socket of card j - 1: j = 3 gives 16, which is card 2,
            // index 0.
            const uint16_t inID = static_cast<uint16_t>(InputPortOfRack(r) * 256 + 8 * j - 8);
            const uint16_t outID = static_cast<uint16_t>(OutputPortOfRack(r) * 256 + 8 * j - 8);
            in.Add(SocketName(inID), inID);
            out.Add(SocketName(outID), outID);
        }
}

void SetAllSocketGroups(tConsole& Console) {
    // Again while a channel needed a new entry, which moves the entries behind it. New
    // entries only lengthen a port's own run, so the second pass inserts nothing; the
    // bound only guards against a fault.
    for (int32_t pass = 0; pass < MaxSocketGroupPasses; ++pass) {
        bool inserted = false;
        // The |= evaluates its right side even when inserted is already true, so each channel
        // files its group in every pass; a short-circuiting || would skip the rest after the first
        // insertion.
        for (tGroup* g : Console)
            for (tChannel* c : *g) inserted |= c->FileSocketGroup();
        if (!inserted) return;
    }
}

// Rack raises EListError outside 0..49, before anything is written.
void SetRackConnectState(int32_t nRack, uint8_t NewState) { Rack(nRack).ConnectMode = NewState; }

} // namespace zx
