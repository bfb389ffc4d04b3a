// The conversion steps for the destination's audio interfaces: the local input and output
// sockets and the local rack record, the racks, and the sync sources.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"

namespace zx {

namespace {

bool MainUnitLocalIOIsIn(uint8_t Type, std::initializer_list<uint8_t> Types) {
    return std::find(Types.begin(), Types.end(), Type) != Types.end();
}

// Local socket counts (inputs, outputs) of the destination models 14..27.
struct tLocalCounts {
    int32_t Inputs, Outputs;
};
// Indexed by model number minus 14, so the order matters: model 18 is entry 4, with 18 inputs and
// 10 outputs.
constexpr std::array<tLocalCounts, 14> LocalSocketCounts = {{
    {24, 24}, {16, 16}, {12, 12}, {16, 16}, {18, 10}, {16, 16}, {16, 16},   // 14..20
    {24, 24}, {16, 16}, {16, 16}, {16, 16}, {12, 12}, {24, 24}, {18, 10},   // 21..27
}};

// A model outside the table gets zero counts, with which ConvertLocalSide removes all of the
// port's sockets.
tLocalCounts LocalCountsOf(uint8_t ConsoleType) {
    if (ConsoleType < 14 || ConsoleType > 27) return {0, 0};
    return LocalSocketCounts[static_cast<size_t>(ConsoleType - 14)];
}

// The rack record's bytes; the card slot codes sit at 2 + 6k (inputs) and 50 + 6k (outputs).
constexpr size_t RackPortByte = 1;
constexpr size_t RackInputSlot0 = 2;
constexpr size_t RackOutputSlot0 = 50;
// Input slot 7 is at 2 + 42 = 44, still below the outputs; output slot 6 is at 50 + 36 = 86.
constexpr size_t RackSlotStep = 6;
constexpr size_t RackPortClassByte = 208;
constexpr size_t RackPortIndexByte = 209;

constexpr uint8_t WavesRackKind = 28;
constexpr uint8_t WavesLinkRackKind = 29;
constexpr uint8_t USBRackKind = 39;
constexpr uint8_t KPXWavesRackKind = 45;

// Edits a rack record through a byte copy that is written back only by the destructor. Until the
// scope ends Rack() still shows the old record, so the scope must close before anything reads the
// result.
class tRackBytes {
public:
    explicit tRackBytes(int32_t nRack) : FRack(Rack(nRack)), FBytes(FRack.ToBytes()) {}
    ~tRackBytes() { FRack = tRackRec::FromBytes(FBytes.data()); }
    // A copy would write its own bytes back as well, and the one destroyed last would win.
    tRackBytes(const tRackBytes&) = delete;
    tRackBytes& operator=(const tRackBytes&) = delete;

    uint8_t& operator[](size_t Offset) { return FBytes[Offset]; }
    uint8_t& InputSlot(size_t k) { return FBytes[RackInputSlot0 + RackSlotStep * k]; }
    uint8_t& OutputSlot(size_t k) { return FBytes[RackOutputSlot0 + RackSlotStep * k]; }

private:
    // FBytes is filled from FRack in the constructor, and members are initialised in the order
    // they are declared, so FRack has to stay first.
    tRackRec& FRack;
    std::array<uint8_t, RackRecSize> FBytes;
};

bool ValidIndex(const tSocketGroupList& L, int32_t i) { return i >= 0 && i < L.Count(); }

// The channel joins its group before its modules are created; the plain pointer is kept because
// Add takes over the ownership.
void AddSocket(tGroup& G, uint16_t ID) {
    auto ch = std::make_unique<tChannel>(&G, 1, 0, ID);
    tChannel* added = ch.get();
    G.Add(std::move(ch));
    added->CreateModules();
}

struct tLocalSide {
    uint8_t Port;
    tSocketGroupList& Groups;
    std::string FirstName, NinthName;
    int32_t Count;
    std::string Name17;   // inserted before socket 16; empty: none
};

// Renames the socket groups first, then cuts or grows the port from its end, and last brings the
// socket titles, those of new sockets included, to the destination's names.
void ConvertLocalSide(tConsole& Console, const tLocalSide& Side) {
    tGroup* g = Console.FindGroup(Side.Port);
    if (!g) return;
    tSocketGroupList& L = Side.Groups;
    // An empty port gives -1, which ValidIndex turns down, so no group is renamed.
    int32_t gi = g->Count() > 0 ? g->Items(0)->DataRec.SocketGroupIndex : -1;
    if (ValidIndex(L, gi)) L.SetString(gi, Side.FirstName);
    if (g->Count() > 7) {
        gi = g->Items(8)->DataRec.SocketGroupIndex;
        if (ValidIndex(L, gi)) L.SetString(gi, Side.NinthName);
    }
    while (g->Count() > Side.Count) RemoveSocket(g->Items(g->Count() - 1));
    while (g->Count() < Side.Count) {
        const int32_t i = g->Count();
        const uint16_t id = static_cast<uint16_t>(Side.Port * 256 + i);
        // When socket 16 is added, its group goes in right after the one last looked up, with that
        // socket's ID as its object. The ID is the port times 256 plus the position.
        if (i == 16 && !Side.Name17.empty() && ValidIndex(L, gi)) L.Insert(gi + 1, Side.Name17, id);
        AddSocket(*g, id);
    }
    RenameLocalSockets(*g);
}

} // namespace

// The order counts: the ID and group index are read first, the routes that use the socket are
// undone next, and the channel is freed last, after which aSocket must not be used.
void RemoveSocket(tChannel* aSocket) {
    tGroup* g = aSocket ? aSocket->Group() : nullptr;
    tConsole* console = Console();
    if (!g || !console) return;
    const uint16_t id = aSocket->DataRec.ID;
    const bool inputs = g->ID < InternalOutputPort;
    tSocketGroupList& L = inputs ? InputSocketGroups() : OutputSocketGroups();
    const int32_t gi = aSocket->DataRec.SocketGroupIndex;
    // A group's object is the ID of a socket, and the group goes only with that socket; removing
    // another one leaves it in the list.
    if (ValidIndex(L, gi) && L.Objects(gi) == id) L.Delete(gi);
    UnrouteAllUsing(*console, id, inputs, !inputs, false, false);
    g->FreeItem(aSocket);
}

// A title is changed only if it equals the source model's default name for that socket, so titles
// typed by the user survive.
void RenameLocalSockets(tGroup& aGroup) {
    const uint8_t source = Session().ConsoleType;
    const uint8_t dest = DestinationChoice().DestConsoleType;
    for (tChannel* ch : aGroup) {
        const uint16_t id = ch->DataRec.ID;
        // The low byte of the ID splits into blocks of eight, both parts counted from 1: number 10
        // gives c = 2 and n = 3.
        const int32_t c = ((id >> 3) & 0x1F) + 1;
        const int32_t n = (id & 7) + 1;
        if (ch->DataRec.Title.str() == LocalSocketName(aGroup.ID, c, n, source))
            ch->DataRec.Title = LocalSocketName(aGroup.ID, c, n, dest);
    }
}

void ConvertLocalIO() {
    tConsole* console = Console();
    if (!console) return;
    const uint8_t dest = DestinationChoice().DestConsoleType;
    const tLocalCounts counts = LocalCountsOf(dest);
    const bool large = MainUnitLocalIOIsIn(dest, {14, 21, 26});

    // Model 18 has its first two groups both named as mic, and its inputs 16 and 17 come under the
    // aes group inserted at socket 16.
    ConvertLocalSide(*console, {LocalInputPort, InputSocketGroups(),
                                MainUnitLocalIOIsIn(dest, {14, 21}) ? "Local 1-8" : "Local mic",
                                large ? "Local 9-16" : (dest == 18 ? "Local mic" : "Local aes"), counts.Inputs,
                                large ? "Local 17-24" : (dest == 18 ? "Local aes" : "")});
    ConvertLocalSide(*console, {LocalOutputPort, OutputSocketGroups(), large ? "Local 1-8" : "Local line",
                                large ? "Local 9-16" : "Local aes", counts.Outputs, large ? "Local 17-24" : ""});

    // Rack 0 is the local rack; its record is written back when the function returns.
    tRackBytes local(0);
    // Clearing first keeps codes of the old model out of slots not set below. Input slot 0 is left
    // out because both branches set it.
    for (size_t k = 1; k <= 7; ++k) local.InputSlot(k) = 0;
    for (size_t k = 0; k <= 6; ++k) local.OutputSlot(k) = 0;
    if (large) {
        constexpr uint8_t inputs[] = {24, 2, 4, 2, 4, 2, 4};
        constexpr uint8_t outputs[] = {1, 3, 1, 3, 1, 3};
        for (size_t k = 0; k < std::size(inputs); ++k) local.InputSlot(k) = inputs[k];
        for (size_t k = 0; k < std::size(outputs); ++k) local.OutputSlot(k) = outputs[k];
    } else {
        local.InputSlot(0) = 16;
        local.InputSlot(1) = 22;
        if (dest == 18) {
            local.InputSlot(2) = 22;
            local.InputSlot(3) = 4;
        } else {
            local.InputSlot(2) = 4;
        }
        local.OutputSlot(0) = 1;
        local.OutputSlot(1) = 3;
    }
}

// Reads the live records from rack 1 on, so a rack that ConvertRacks has already turned into this
// kind counts too.
bool RackTableHasWaves() {
    for (int32_t r = 1; r <= MaxRackNumber; ++r)
        if (Rack(r).Kind == WavesRackKind) return true;
    return false;
}

namespace {

// Frees the port's sockets from the last while more than Count remain.
void TrimSockets(tConsole& Console, uint8_t Port, int32_t Count) {
    tGroup* g = Console.FindGroup(Port);
    while (g && g->Count() > Count) g->FreeItem(g->Items(g->Count() - 1));
}

// The next ID comes from the count, so the port's sockets must be numbered from 0 without gaps.
void GrowSockets(tConsole& Console, uint8_t Port, int32_t Count) {
    tGroup* g = Console.FindGroup(Port);
    while (g && g->Count() < Count) AddSocket(*g, static_cast<uint16_t>(Port * 256 + g->Count()));
}

// Apart from slot 0, each slot in use stands for eight sockets: clearing slots 4 to 6 leaves three
// for 24, clearing 5 and 6 leaves four for 32, and six give 48.
void ConvertUSBRack(tConsole& Console, int32_t r, uint8_t dest) {
    int32_t sockets;
    {
        tRackBytes b(r);
        if (dest == 22 && ConsoleMapGlobals().ConsoleRec.SampleFrequency == 96000.0f) {
            for (size_t k = 4; k <= 6; ++k) b.InputSlot(k) = b.OutputSlot(k) = 0;
            sockets = 24;
        } else if (dest == 27) {
            for (size_t k = 5; k <= 6; ++k) b.InputSlot(k) = b.OutputSlot(k) = 0;
            sockets = 32;
        } else {
            for (size_t k = 4; k <= 6; ++k) b.InputSlot(k) = b.OutputSlot(k) = USBRackKind;
            sockets = 48;
        }
    }
    for (uint8_t port : {InputPortOfRack(r), OutputPortOfRack(r)}) {
        // Only the full count of 48 adds sockets; 24 and 32 are upper limits, and a port with
        // fewer keeps what it has.
        if (sockets == 48) GrowSockets(Console, port, sockets);
        else TrimSockets(Console, port, sockets);
    }
    SetUSBSocketGroups(Console, r, sockets);
}

} // namespace

void ConvertRacks() {
    const uint8_t dest = DestinationChoice().DestConsoleType;
    tConsole* console = Console();
    if (!console) return;
    for (int32_t r = 1; r <= MaxRackNumber; ++r) {
        // The kind is taken before any edit, and the tests below go by it, so a rack changed in
        // one branch is not treated again as its new kind.
        const uint8_t kind = Rack(r).Kind;
        {
            // This scope closes before another tRackBytes is opened on the same rack; otherwise
            // the outer one, destroyed last, would overwrite the inner one's changes.
            tRackBytes b(r);
            if (kind != WavesRackKind && kind != WavesLinkRackKind) b[RackPortByte] = 0;
            if (dest == 18 && b[RackPortIndexByte] == 1) b[RackPortIndexByte] = 2;
        }
        if (dest == 22) {
            if (kind == WavesRackKind) {
                tRackBytes b(r);
                b[0] = KPXWavesRackKind;
                b[RackPortByte] = b[RackPortClassByte] = b[RackPortIndexByte] = 0;
            }
        } else if (kind == KPXWavesRackKind && !RackTableHasWaves()) {
            // Since each change is written back before the next rack is looked at, at most one
            // rack is turned back into the Waves kind.
            tRackBytes b(r);
            b[0] = WavesRackKind;
            b[RackPortByte] = 15;
            b[RackPortClassByte] = 3;
        }
        if (kind == USBRackKind) ConvertUSBRack(*console, r, dest);
    }
}

void ConvertSyncSources() {
    const uint8_t dest = DestinationChoice().DestConsoleType;
    const uint8_t source = Session().ConsoleType;
    // The sources are remapped only when the two models differ in this respect; otherwise both
    // stay as set.
    if (HasVantleProcessing(dest) == HasVantleProcessing(source)) return;
    tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    RemapSyncSources(o.PrimarySyncSource, o.BackupSyncSource, HasVantleProcessing(dest));
}

} // namespace zx
