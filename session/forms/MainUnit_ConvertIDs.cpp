// The converter's renumbering: after the deletions and additions the channels of each type
// are numbered 0, 1, 2, ... in list order again, and every place of the console model that
// names a channel (routes, module bands, memberships, nodal routes, snapshots, macro
// triggers, banks, monitor sources and speakers) is pointed at the channel's new number.
#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "foundation/TreeParts.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"
#include "session/PlayerCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

constexpr uint16_t FirstMappedID = 256;
constexpr uint16_t MappedIDs = 6400;          // channel types 1..24
constexpr uint16_t ControlGroupBase = ctControlGroups * 256;
constexpr uint16_t MatrixOutputBase = ctMatrixOutputs * 256;
constexpr uint16_t MultiBase = ctMultis * 256;
constexpr int32_t KeptVideoChannels = 3;

// Fader module parameters that hold memberships as raw 32-bit patterns.
constexpr uint8_t pControlGroups = 4;
constexpr uint8_t pChannelSets = 239;
constexpr uint8_t pMultiChannel = 231;
// Routing parameters.
constexpr uint8_t pRoute = 0;
constexpr uint8_t pOutputRoute = 254;
constexpr uint8_t pKeyRoute = 22;
constexpr uint8_t pKeyRouteAlt = 20;
constexpr uint8_t pKeyOn = 55;

// Channel sets a source model has, standard and theatre destination.
struct tChannelSetCount {
    uint8_t ConsoleType;
    uint8_t Count[2];
};
constexpr tChannelSetCount ChannelSetCounts[] = {
    {14, {24, 32}}, {15, {8, 8}},   {16, {8, 8}},   {17, {24, 24}}, {18, {8, 8}},  {19, {24, 24}}, {20, {24, 24}},
    {21, {24, 32}}, {22, {8, 8}},   {23, {12, 24}}, {24, {24, 24}}, {25, {8, 16}}, {26, {32, 32}}, {27, {8, 16}},
};

int32_t ChannelSetCount(uint8_t SourceType, bool TheatreDestination) {
    for (const tChannelSetCount& r : ChannelSetCounts)
        if (r.ConsoleType == SourceType) return r.Count[TheatreDestination ? 1 : 0];
    return 32;
}

uint32_t Bits(const tController& C) { return static_cast<uint32_t>(SingleBits(C.OutputValue)); }
float Pattern(uint32_t Bits) { return BitsSingle(static_cast<int32_t>(Bits)); }

// The controller of the module with the parameter in the band, else in any band.
tController* ModuleController(const tModule* M, uint8_t Band, uint8_t Parameter) {
    if (!M) return nullptr;
    if (tController* c = M->FindController(Band, Parameter)) return c;
    for (tController* c : *M)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

std::string DefaultTitle(uint8_t acType, int32_t Number) {
    return std::string(ChannelTypeConsts(acType).DefaultPrefix) + " " + std::to_string(Number);
}

// Whether Title is DefaultTitle(acType, Number); asked for every channel snapshot of every
// snapshot, it makes no text.
bool IsDefaultTitle(std::string_view Title, uint8_t acType, int32_t Number) {
    const std::string_view prefix = ChannelTypeConsts(acType).DefaultPrefix;
    if (Title.size() <= prefix.size() || !Title.starts_with(prefix) || Title[prefix.size()] != ' ') return false;
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, Number).ptr;
    return Title.substr(prefix.size() + 1) == std::string_view(digits, static_cast<size_t>(end - digits));
}

// One renumbering: the map from every old channel ID to its new one and the types whose
// IDs change.
class tIDConversion {
public:
    tIDConversion() {
        const tDestinationChoice& mu = DestinationChoice();
        const tChannelGridMarks& grid = ChannelGridMarks();
        FDest = mu.DestConsoleType;
        for (uint8_t t : {1, 2, 3, 4, 10, 15, 16, 17, 18}) S.set(t);
        if (FDest != 26) S.set(ctVideoLink);
        if (grid.DeletionSets[size_t(ctNodal - 1)].any()) S.set(ctNodal);
        if (grid.DeletionSets[size_t(ctCargoRack - 1)].any()) S.set(ctCargoRack);
        T = S;
        T.set(ctAuxOutputs);
        T.set(ctGroupOutputs);
    }

    void Run();

private:
    // The new ID of a channel; 0 for one that no channel has any more.
    uint16_t Mapped(uint16_t aChannelID) const {
        return aChannelID >= FirstMappedID && aChannelID < MappedIDs ? M[aChannelID] : 0;
    }
    bool Renumbered(uint8_t acType) const { return S.test(acType); }

    void TrimVideoChannels(tGroup& Group);
    void NumberGroup(tGroup& Group);
    void RemapControllerChannel(tController* Controller) const;
    bool RemapChannelByte(uint8_t& Number, uint8_t& Type) const;
    bool RemapRoutingWord(uint32_t& Word) const;
    bool RemapRoutingWord(int32_t& Word) const;
    std::bitset<48> RemapControlGroupBits(const std::bitset<48>& Set) const;
    void RemapSnapshotControlGroups(tModuleSnapshot& Snapshot) const;
    void RemapNodalInputRoutes(tConsole& Console) const;
    void RemapChannelReferences(tChannel& Channel) const;
    void RemapMatrixSends(tChannel& Channel) const;
    void RemapMemberships(tChannel& Channel) const;
    void RemapMultiMemberships(tConsole& Console) const;
    // Returns which snapshots are in line with the console after it (tChannelLine).
    std::vector<bool> RemapChannelSnapshots() const;
    void RemapModuleSnapshotPool() const;
    void RemapMacroTriggers() const;
    void RemapBanks() const;
    void RemapPlayers() const;
    void RemapSourcesList() const;
    void RemapSpeakersList() const;
    // A matrix output band of a send (stored or live) moved to its output's new number.
    bool RemapMatrixBand(uint8_t& Band) const;

    uint8_t FDest = 0;
    std::array<uint16_t, MappedIDs> M{};
    std::bitset<256> S, T;
};

// ==== Mapping rules ====

void tIDConversion::RemapControllerChannel(tController* Controller) const {
    if (!Controller) return;
    const uint32_t v = Bits(*Controller);
    const uint8_t type = static_cast<uint8_t>(v >> 24);
    if (!Renumbered(type)) return;
    const uint16_t id = static_cast<uint16_t>(v >> 16);
    if (MarkedForDeletion(id)) {
        Controller->SetFromSurfaceNow(false, 0);
        return;
    }
    // A channel that no longer exists keeps the reference as it was.
    const uint16_t to = Mapped(id);
    if (to != 0 && to != id) Controller->SetFromSurfaceNow(false, Pattern((uint32_t(to) << 16) | (v & 0xFFFF)));
}

bool tIDConversion::RemapChannelByte(uint8_t& Number, uint8_t& Type) const {
    if (!Renumbered(Type)) return false;
    const uint16_t id = static_cast<uint16_t>(Type * 256 + Number);
    if (MarkedForDeletion(id)) return false;
    const uint16_t to = Mapped(id);
    if (to == 0 || to == id) return false;
    Number = static_cast<uint8_t>(to & 0xFF);
    Type = static_cast<uint8_t>(to >> 8);
    return true;
}

bool tIDConversion::RemapRoutingWord(uint32_t& Word) const {
    uint8_t number = static_cast<uint8_t>(Word >> 16);
    uint8_t type = static_cast<uint8_t>(Word >> 24);
    if (!RemapChannelByte(number, type)) return false;
    Word = (uint32_t(type) << 24) | (uint32_t(number) << 16) | (Word & 0xFFFF);
    return true;
}

bool tIDConversion::RemapRoutingWord(int32_t& Word) const {
    uint32_t w = static_cast<uint32_t>(Word);
    if (!RemapRoutingWord(w)) return false;
    Word = static_cast<int32_t>(w);
    return true;
}

std::bitset<48> tIDConversion::RemapControlGroupBits(const std::bitset<48>& Set) const {
    const auto& marked = ChannelGridMarks().DeletionSets[size_t(ctControlGroups - 1)];
    std::bitset<48> fresh;
    for (size_t i = 0; i < 36; ++i) {
        if (!Set.test(i) || marked.test(i)) continue;
        // A membership of a control group that no channel stands for is dropped.
        const uint16_t to = Mapped(static_cast<uint16_t>(ControlGroupBase + i));
        if (to == 0) continue;
        const uint8_t n = static_cast<uint8_t>(to & 0xFF);
        if (n <= 47) fresh.set(n);
    }
    return fresh;
}

bool tIDConversion::RemapMatrixBand(uint8_t& Band) const {
    if (ChannelGridMarks().DeletionSets[size_t(ctMatrixOutputs - 1)].test(Band)) return false;
    const uint16_t to = Mapped(static_cast<uint16_t>(MatrixOutputBase + Band));
    if (to == 0 || static_cast<uint8_t>(to & 0xFF) == Band) return false;
    Band = static_cast<uint8_t>(to & 0xFF);
    return true;
}

// ==== The console ====

void tIDConversion::TrimVideoChannels(tGroup& Group) {
    if (FDest == 26) return;
    if (Group.ID == ctVideoLink)
        while (Group.Count() > KeptVideoChannels) Group.Delete(Group.Count() - 1);
    S.set(ctVideoLink);
    T.set(ctVideoLink);
}

void tIDConversion::NumberGroup(tGroup& Group) {
    for (int32_t i = 0; i < Group.Count(); ++i) {
        tChannel& ch = *Group.Items(i);
        const uint16_t old = ch.DataRec.ID;
        const uint8_t main = MainChannelType(old);
        // The first type takes list indexes 0..254; each further type 256 more.
        const int32_t k = (i + 1) / 256;
        const uint16_t fresh = k == 0 ? static_cast<uint16_t>(main * 256 + i)
                                      : static_cast<uint16_t>((main + k) * 256 + (i + 1 - 256 * k));
        if (old >= FirstMappedID && old < MappedIDs) M[old] = fresh;
        const uint8_t type = static_cast<uint8_t>(old >> 8);
        if (IsDefaultTitle(ch.DataRec.Title.view(), type, ch.DataRec.nLogicalChannel))
            ch.DataRec.Title = DefaultTitle(type, i + 1);
        ch.DataRec.nLogicalChannel = static_cast<uint16_t>(i + 1);
        if (Renumbered(Group.ID)) ch.DataRec.ID = fresh;
    }
}

void tIDConversion::RemapNodalInputRoutes(tConsole& Console) const {
    for (tGroup* g : Console) {
        if (MainChannelType(static_cast<uint16_t>(g->ID * 256)) != ctNodal) continue;
        for (tChannel* node : *g) {
            int32_t& route = node->DataRec.InputRoute;
            const uint8_t type = static_cast<uint8_t>(static_cast<uint32_t>(route) >> 24);
            if (!Renumbered(type)) continue;
            const uint16_t to = Mapped(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16));
            if (to != 0) route = static_cast<int32_t>((uint32_t(to) << 16) | (static_cast<uint32_t>(route) & 0xFFFF));
        }
    }
}

void tIDConversion::RemapChannelReferences(tChannel& Channel) const {
    if (Channel.Count() > 0) {
        const tModule* first = Channel.Items(0);
        RemapControllerChannel(first->FindController(0, pRoute));
        RemapControllerChannel(first->FindController(1, pRoute));
    }
    // Without a key route the key switch goes off.
    auto keyOff = [&](const tModule* m) {
        const tController* key = ModuleController(m, m->ID.Band, pKeyRoute);
        if (key && key->OutputValue == 0)
            if (tController* on = ModuleController(m, m->ID.Band, pKeyOn)) on->SetFromSurfaceNow(false, 0);
    };
    for (uint8_t band : {1, 0})
        if (const tModule* gate = Channel.FindModule(mtDynamics, band)) {
            RemapControllerChannel(ModuleController(gate, band, pKeyRoute));
            RemapControllerChannel(ModuleController(gate, band, pKeyRouteAlt));
            keyOff(gate);
        }
    for (uint8_t type : {mtTamblorDyn1, mtTamblorDyn2})
        if (const tModule* m = Channel.FindModule(type, 0)) {
            RemapControllerChannel(ModuleController(m, 0, pKeyRoute));
            keyOff(m);
        }
    if (const tModule* m = Channel.FindModule(mtCargoRack, 0)) RemapControllerChannel(ModuleController(m, 0, pKeyRoute));
    for (uint8_t band : {0, 1})
        if (const tModule* insert = Channel.FindModule(mtInsert, band)) {
            RemapControllerChannel(insert->FindController(band, pRoute));
            RemapControllerChannel(insert->FindController(band, pOutputRoute));
        }
}

void tIDConversion::RemapMatrixSends(tChannel& Channel) const {
    if ((Channel.DataRec.ID >> 8) != ctMatrixInputs) return;
    for (tModule* m : Channel) {
        if (m->ID.Module != mtMatrixSend) continue;
        uint8_t band = m->ID.Band;
        if (!RemapMatrixBand(band)) continue;
        m->ID.Band = band;
        for (tController* c : *m) c->ID.Band = band;
        // The band is what look-ups find them by.
        m->MarkChanged();
        Channel.MarkChanged();
    }
}

void tIDConversion::RemapMemberships(tChannel& Channel) const {
    tChannelRec& rec = Channel.DataRec;
    tModule* fader = Channel.FaderModule;
    if (rec.ControlGroups.any()) {
        // The record first, so that the fader module sees no group joined or left.
        rec.ControlGroups = RemapControlGroupBits(rec.ControlGroups);
        const uint64_t bits = rec.ControlGroups.to_ullong();
        for (uint8_t band : {0, 1})
            if (tController* c = fader ? fader->FindController(band, pControlGroups) : nullptr)
                c->SetOutputValue(true, true, Pattern(static_cast<uint32_t>((bits >> (24 * band)) & 0xFFFFFF)));
    }
    if (rec.ChannelSets != 0) {
        const int32_t count = ChannelSetCount(Session().ConsoleType, DestinationChoice().DestExtension == 2);
        const uint32_t kept = count >= 32 ? rec.ChannelSets : rec.ChannelSets & ((1u << count) - 1);
        if (kept != rec.ChannelSets && fader) {
            for (uint8_t band : {0, 1})
                if (tController* c = fader->FindController(band, pChannelSets))
                    c->SetOutputValue(true, true, Pattern(band == 0 ? (kept & 0xFFFFFF) : (kept >> 24)));
            rec.ChannelSets = kept;
        }
    }
}

void tIDConversion::RemapMultiMemberships(tConsole& Console) const {
    tGroup* inputs = Console.FindGroup(ctInputs);
    if (!inputs) return;
    const auto& marked = ChannelGridMarks().DeletionSets[size_t(ctMultis - 1)];
    for (tChannel* ch : *inputs) {
        const uint16_t multi = ch->DataRec.MultiChannelID;
        if (multi == 0) continue;
        const uint8_t number = static_cast<uint8_t>(multi & 0xFF);
        const uint16_t to = Mapped(static_cast<uint16_t>(MultiBase + number));
        if (!marked.test(number) && to == 0) continue;
        const uint16_t fresh = marked.test(number) ? 0 : static_cast<uint16_t>(MultiBase + (to & 0xFF));
        if (fresh == multi) continue;
        ch->DataRec.MultiChannelID = fresh;
        if (tController* c = ch->FaderModule ? ch->FaderModule->FindController(0, pMultiChannel) : nullptr)
            c->SetOutputValue(true, true, Pattern((Bits(*c) & 0xFFFF0000u) | fresh));
    }
}

// ==== Snapshots ====

std::vector<bool> tIDConversion::RemapChannelSnapshots() const {
    tSnapshotList& list = SnapshotList();
    const size_t count = static_cast<size_t>(list.Count());
    std::optional<tChannelLine> line;
    if (const tConsole* console = Console()) line.emplace(*console);
    // The snapshots are renumbered in runs side by side, each run only its own snapshots (the
    // title table takes its lock); no window has a pass meanwhile.
    constexpr size_t SnapshotsPerPartMin = 8;
    constexpr unsigned MostParts = 5;
    const unsigned parts = TreePassParts(count, 2 * SnapshotsPerPartMin, UsableProcessors(), MostParts);
    std::vector<uint8_t> inLine(count, 0);
    // Each part's room, made here: the parts' threads take nothing from the heap for it.
    struct tPartRoom {
        std::vector<uint16_t> IDs;
        // Whether a channel's title is its default one, by its old ID: the snapshots hold the
        // same few hundred titles, each kept once (tChannelTitle), so the title's place answers
        // again.
        std::vector<const tShortString<31>*> AskedTitle = std::vector<const tShortString<31>*>(65536, nullptr);
        std::vector<uint8_t> WasDefault = std::vector<uint8_t>(65536, 0);
        // A renumbered default title depends on the channel type and the new number alone, and
        // the same few hundred come back in every snapshot: each is made and looked up in the
        // title table once, by type and number.
        std::vector<tChannelTitle> Titles = std::vector<tChannelTitle>(65536);
        std::bitset<65536> Made;
    };
    std::vector<std::unique_ptr<tPartRoom>> rooms;
    size_t most = 0;
    for (int32_t s = 0; s < list.Count(); ++s) most = std::max(most, static_cast<size_t>(list.Items(s)->Count()));
    for (unsigned p = 0; p < parts; ++p) {
        rooms.push_back(std::make_unique<tPartRoom>());
        rooms.back()->IDs.reserve(most);
    }
    RunTreeParts(parts, [&](unsigned p) {
        tPartRoom& room = *rooms[p];
        std::vector<uint16_t>& ids = room.IDs;
        std::vector<const tShortString<31>*>& askedTitle = room.AskedTitle;
        std::vector<uint8_t>& wasDefault = room.WasDefault;
        const auto renumberedTitle = [&room](uint8_t Type, uint16_t To) -> const tChannelTitle& {
            const size_t key = size_t(Type) * 256 + (To & 0xFF);
            if (!room.Made.test(key)) {
                room.Titles[key] = DefaultTitle(Type, (To & 0xFF) + 1);
                room.Made.set(key);
            }
            return room.Titles[key];
        };
        for (size_t s = count * p / parts, end = count * (p + 1) / parts; s < end; ++s) {
            tConsoleSnapshot& snapshot = *list.Items(static_cast<int32_t>(s));
            bool moved = false;
            ids.clear();
            // Each channel snapshot lies elsewhere on the heap, its ID and title in two lines of
            // it: asked for ahead, they are there when the walk comes to them.
            constexpr int32_t Ahead = 16;
            for (int32_t c = 0; c < snapshot.Count(); ++c) {
                if (c + Ahead < snapshot.Count()) {
                    const tChannelSnapshot* next = snapshot.Items(c + Ahead);
                    __builtin_prefetch(&next->ChannelID);
                    __builtin_prefetch(&next->ChannelTitle);
                }
                tChannelSnapshot& cs = *snapshot.Items(c);
                const uint16_t old = cs.ChannelID;
                const uint8_t type = static_cast<uint8_t>(old >> 8);
                if (!T.test(type)) {
                    ids.push_back(old);
                    continue;
                }
                const uint16_t to = Mapped(old);
                const tShortString<31>* title = &cs.ChannelTitle.Title();
                if (askedTitle[old] != title) {
                    askedTitle[old] = title;
                    wasDefault[old] = IsDefaultTitle(title->view(), type, (old & 0xFF) + 1);
                }
                if (wasDefault[old]) cs.ChannelTitle = renumberedTitle(type, to);
                if (Renumbered(type) && old != to) {
                    cs.ChannelID = to;
                    moved = true;
                }
                ids.push_back(cs.ChannelID);
            }
            // The list is searched by channel ID. The renumbering mostly keeps the order: IDs in
            // order need no sort, and equal IDs look alike, so any sort gives what a stable one
            // would.
            if (moved) {
                snapshot.SortChannelSnapshots();
                if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
            }
            inLine[s] = line && line->InLine(ids);
            // The nodal processors a snapshot binds carry their source channel too.
            for (int32_t& route : snapshot.NodalProcessorAllocation) RemapRoutingWord(route);
        }
    });
    KeepWindowsAlive();
    return std::vector<bool>(inLine.begin(), inLine.end());
}

void tIDConversion::RemapSnapshotControlGroups(tModuleSnapshot& Snapshot) const {
    const int32_t a = Snapshot.FindControllerIndex(0, mtFader, pControlGroups);
    const int32_t b = Snapshot.FindControllerIndex(1, mtFader, pControlGroups);
    if (a < 0 && b < 0) return;
    uint64_t bits = 0;
    if (a >= 0) bits |= Snapshot.Data[size_t(a)].ValueBits() & 0xFFFFFF;
    if (b >= 0) bits |= uint64_t(Snapshot.Data[size_t(b)].ValueBits() & 0xFFFFFF) << 24;
    const uint64_t fresh = RemapControlGroupBits(std::bitset<48>(bits)).to_ullong();
    if (a >= 0) Snapshot.Data[size_t(a)].SetValueBits(static_cast<uint32_t>(fresh & 0xFFFFFF));
    if (b >= 0) Snapshot.Data[size_t(b)].SetValueBits(static_cast<uint32_t>(fresh >> 24));
}

void tIDConversion::RemapModuleSnapshotPool() const {
    tSnapshotList& list = SnapshotList();
    if (!list.Pool) return;
    for (int32_t i = 0; i < list.Pool->Count(); ++i) {
        tModuleSnapshot& ms = *list.Pool->Items(i);
        const uint8_t module = static_cast<uint8_t>(ms.TypeID);
        // The first record of each route, found in one pass: band 0 and 1 of the route and of
        // the output route, band 0 of the key route (FindControllerIndex of each).
        enum { Route0, Route1, Output0, Output1, Key0, Routes };
        std::array<int32_t, Routes> first;
        first.fill(-1);
        for (size_t k = 0; k < ms.Data.size(); ++k) {
            const tControllerSnapshot& e = ms.Data[k];
            if (e.ModuleID != module || e.BandID > 1) continue;
            int slot = -1;
            if (e.ParameterID == pRoute) slot = e.BandID == 0 ? Route0 : Route1;
            else if (e.ParameterID == pOutputRoute) slot = e.BandID == 0 ? Output0 : Output1;
            else if (e.ParameterID == pKeyRoute && e.BandID == 0) slot = Key0;
            if (slot >= 0 && first[size_t(slot)] < 0) first[size_t(slot)] = static_cast<int32_t>(k);
        }
        auto remap = [&](int Slot) {
            const int32_t k = first[size_t(Slot)];
            if (k < 0) return false;
            uint32_t w = ms.Data[size_t(k)].ValueBits();
            if (RemapRoutingWord(w)) ms.Data[size_t(k)].SetValueBits(w);
            return true;
        };
        if (remap(Route0)) remap(Route1);
        if (remap(Output0)) remap(Output1);
        if (module == mtDynamics) remap(Key0);
        if (module == mtMatrixSend)
            for (tControllerSnapshot& c : ms.Data) RemapMatrixBand(c.BandID);
        if (module == mtFader) RemapSnapshotControlGroups(ms);
        KeepWindowsAlive();
    }
}

// ==== Outside the console tree ====

void tIDConversion::RemapMacroTriggers() const {
    // The triggers of deleted channels went with them; the others follow their channel.
    MacroCalls().RemapMacroTriggers([this](uint16_t aChannelID) {
        const uint16_t to = Renumbered(static_cast<uint8_t>(aChannelID >> 8)) ? Mapped(aChannelID) : 0;
        return to != 0 ? to : aChannelID;
    });
}

void tIDConversion::RemapPlayers() const {
    // The players of deleted inputs went with them; the others follow their input.
    if (!RefListExists(tRefList::Players)) return;
    PlayerCalls().RemapPlayerChannels([this](uint16_t aChannelID) {
        const uint16_t to = Renumbered(static_cast<uint8_t>(aChannelID >> 8)) ? Mapped(aChannelID) : 0;
        return to != 0 ? to : aChannelID;
    });
}

void tIDConversion::RemapBanks() const {
    tChannelBanks* banks = Session().ChannelBanks.get();
    if (!banks) return;
    for (int32_t b = 0; b < banks->Count(); ++b)
        for (uint16_t& id : banks->Items(b)->ChannelIDs)
            if (Renumbered(MainChannelType(id))) id = Mapped(id);
}

void tIDConversion::RemapSourcesList() const {
    tSourcesList& sources = MonitorSources();
    for (int32_t i = 0; i < sources.Count(); ++i)
        for (tFeedMatrix* feed : *sources.Items(i))
            if (feed->SignalID != 0) RemapRoutingWord(feed->SignalID);
}

void tIDConversion::RemapSpeakersList() const {
    tSpeakersList& sets = SpeakerSets();
    for (int32_t i = 0; i < sets.Count(); ++i)
        for (tSpeakerRec& leg : sets.Items(i)->SpeakerData) {
            RemapRoutingWord(leg.OutputRoute);
            RemapRoutingWord(leg.SendRoute);
            RemapRoutingWord(leg.ReturnRoute);
        }
}

// ==== The steps ====

void tIDConversion::Run() {
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console) {
        TrimVideoChannels(*g);
        if (T.test(g->ID)) NumberGroup(*g);
    }
    RemapNodalInputRoutes(*console);
    for (tGroup* g : *console)
        for (tChannel* ch : *g) {
            RemapChannelReferences(*ch);
            RemapMatrixSends(*ch);
            RemapMemberships(*ch);
            KeepWindowsAlive();
        }
    RemapMultiMemberships(*console);
    const std::vector<bool> inLine = RemapChannelSnapshots();
    if (tGroup* talkback = console->FindGroup(ctTalkbackInput))
        for (tChannel* ch : *talkback)
            if (tController* c = ch->FindController(mtInput, 0, pRoute)) c->SetFromSurfaceNow(false, 0);
    tSnapshotList& list = SnapshotList();
    // The renumbering keeps most snapshots in line with the console; the others are brought in line.
    list.SynchroniseChannels(inLine);
    RemapModuleSnapshotPool();
    RemapMacroTriggers();
    RemapPlayers();
    RemapBanks();
    RemapSourcesList();
    RemapSpeakersList();
}

} // namespace

void TMainForm::ConvertIDs() {
    tIDConversion conversion;
    conversion.Run();
}

} // namespace zx
