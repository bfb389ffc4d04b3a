/*
 * Binds node channels of the console's nodal group to single aux sends and frees them again. A
 * binding has two sides that must agree: the node's DataRec.InputRoute holds the packed route of
 * the send, and the send's NodalProcessorID holds the node's ID. AllocateProcessor and
 * DeAllocateProcessor handle the node side and its engine run; their callers set the send side
 * through SetNodalProcessor. Single edits arrive as commands and go through AddProcessor and
 * RemoveProcessor, while a recall or a restructure brings a whole map and goes through
 * BindAllocation. An nAudioChannel below 0 marks a node without an engine run, an InputRoute of 0
 * one without a send.
 */
#include "modules/NodalProcessors.h"

#include <algorithm>
#include <functional>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "modules/SendModules.h"
#include "modules/SnapshotEditorCalls.h"

namespace zx {

namespace {

constexpr uint8_t AuxSafeBit = 242;   // bit 2 of the snapshot-safe word
const char* const NoNodalProcessing = "Unable to recall Nodal Processing\r\nMaximum Nodal Processors in use";

// The cast to unsigned makes the shift bring in zeros; a channel type of 128 or more would
// otherwise make the route a negative number.
uint16_t RouteSource(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }
uint8_t RouteAuxBand(int32_t Route) { return static_cast<uint8_t>((static_cast<uint32_t>(Route) >> 8) & 0xFF); }
uint8_t RouteModuleType(int32_t Route) { return static_cast<uint8_t>(Route & 0xFF); }

// Climbs the Parent links to the top of the tree, so that a module is looked up in the console it
// belongs to. When the top is no tConsole the global console serves, and that may be null.
tConsole* NodalProcessorsConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// Looks in the global console, unlike AuxBussOf, which starts from the tree of the send.
tChannel* ChannelByID(uint16_t ID) {
    const tConsole* c = Console();
    return c ? c->FindChannelID(ID) : nullptr;
}

// The band of an aux send is the number of its aux output, so type and band together make the
// channel ID. A null result stops the search for engine channels, the binding and the naming.
tChannel* AuxBussOf(const tAuxSendModule& Aux) {
    const tConsole* c = NodalProcessorsConsoleOf(Aux);
    return c ? c->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + Aux.ID.Band)) : nullptr;
}

// A send that reports no signals still asks for a run of one, so a run is not claimed or released
// with length 0.
int32_t SignalsOf(const tAuxSendModule& Aux) { return std::max<int32_t>(1, Aux.nSignals); }

tAuxSendModule* AuxSendOf(tChannel* Source, uint8_t Band) {
    return Source ? dynamic_cast<tAuxSendModule*>(Source->FindModule(mtAuxSend, Band)) : nullptr;
}

// The aux send a route names (module byte and band); null when it or its channel is missing.
tAuxSendModule* AuxSendOfRoute(int32_t Route) {
    tChannel* source = ChannelByID(RouteSource(Route));
    return source ? dynamic_cast<tAuxSendModule*>(source->FindModule(RouteModuleType(Route), RouteAuxBand(Route)))
                  : nullptr;
}

// A new node channel 5120 + Index at the end of the group.
tChannel& AppendNode(tNodalProcessors& Pool, int32_t Index, uint8_t StereoMode) {
    auto node = std::make_unique<tChannel>(&Pool, StereoMode, 0, static_cast<uint16_t>(FirstNodalProcessorID + Index));
    // Taken before the move, which leaves node empty and hands the channel to the pool.
    tChannel& ref = *node;
    Pool.Add(std::move(node));
    // gcc 12 at -O3 loses the length of the short texts the registry's inlined std::string joins for its unit
    // name and warns of a copy past the string; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    if (SnapshotEditorCalls().SnapshotEditorOpen()) SnapshotEditorCalls().AddChannelToSnapshots(ref);
#include "platform/GccFalseWarningsEnd.h"
    return ref;
}

// Goes by ID and not by position, so that Index means node 5120 + Index whatever the order of the
// pool.
tChannel* NodeAt(tNodalProcessors& Pool, int32_t Index) {
    const int32_t k = Pool.FindChannelIndex(static_cast<uint16_t>(FirstNodalProcessorID + Index));
    return k >= 0 ? Pool.Items(k) : nullptr;
}

// The high byte of the source ID picks the set, the low byte the bit: source 0x0105 tests bit 5 of
// Scope[0]. Type 0 and types past the end of the scope are outside it, so an empty scope covers
// nothing.
bool InScope(int32_t Route, const tChannelAuxSendScope& Scope) {
    const int32_t type = RouteSource(Route) >> 8;
    return type >= 1 && static_cast<size_t>(type - 1) < Scope.size() &&
           Scope[static_cast<size_t>(type - 1)].test(RouteSource(Route) & 0xFF);
}

// Whether the route's aux send is safe from a recall; a missing source is not safe.
bool SourceSafe(int32_t Route) {
    const tChannel* source = ChannelByID(RouteSource(Route));
    if (!source) return false;
    const uint16_t id = source->DataRec.ID;
    return ControllerSnapshotSafe(*source, MakeControlID(static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF),
                                                         RouteAuxBand(Route), RouteModuleType(Route), 0));
}

void UpdateTitle(tAuxSendModule& Aux) {
    if (Aux.NodalProcessorID == 0) return;
    if (tChannel* node = FindProcessor(Aux.NodalProcessorID)) node->DataRec.Title = GetProcessorName(Aux);
}

// The aux send a command names: Index + 1 is the aux channel number, Value the source.
tAuxSendModule* CommandAuxSend(int32_t anIndex, int32_t aValue, tChannel** AuxOut, tChannel** SourceOut) {
    const tConsole* c = Console();
    // Index + 1 becomes both the low byte of the aux channel ID and the band, so it has to fit a
    // byte: an index of 255 would give 256 and reach into the next channel type. The source must
    // be a nonzero 16-bit ID. AuxOut and SourceOut can be relied on when the result is not null.
    if (!c || anIndex + 1 < 0 || anIndex + 1 > 255 || aValue <= 0 || aValue > 0xFFFF) return nullptr;
    tChannel* aux = c->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + anIndex + 1));
    tChannel* source = c->FindChannelID(static_cast<uint16_t>(aValue));
    if (!aux || !source) return nullptr;
    *AuxOut = aux;
    *SourceOut = source;
    return AuxSendOf(source, static_cast<uint8_t>(anIndex + 1));
}

// Binds node i to the aux send of entry i wherever Bindable allows it; a node that cannot be
// had is logged and the user told once.
void BindAllocation(tNodalProcessors& Pool, const tNodalProcessorAllocation& AllocationMap,
                    const std::function<bool(int32_t)>& Bindable, const char* Caller) {
    bool failed = false;
    for (size_t i = 0; i < AllocationMap.size(); ++i) {
        // A map longer than the pool makes the missing nodes, even for entries that are 0, so that
        // the position in the map and the node ID stay in step. They start with one signal;
        // AllocateProcessor sets the real width.
        const int32_t index = static_cast<int32_t>(i);
        while (Pool.Count() <= index) AppendNode(Pool, Pool.Count(), 1);
        tChannel* node = NodeAt(Pool, index);
        const int32_t stored = AllocationMap[i];
        // An entry of 0 asks for nothing here; freeing nodes is the caller's work. A node that
        // already serves the stored send is passed over and keeps its engine run and settings.
        if (!node || stored == 0 || stored == node->DataRec.InputRoute || !Bindable(stored)) continue;
        tAuxSendModule* aux = AuxSendOfRoute(stored);
        // A send that has gone or has no insert control is passed over without counting as a
        // failure.
        if (!aux || !aux->NodalInsertControl) continue;
        const uint16_t nodeID = static_cast<uint16_t>(FirstNodalProcessorID + index);
        // A node still bound to a send the caller leaves alone is not taken from it.
        if (node->DataRec.InputRoute != 0 || !AllocateProcessor(*node, *aux)) {
            // The send is cleared when it names no node or this one. When it names another node,
            // that binding is left standing.
            if (aux->NodalProcessorID == 0 || aux->NodalProcessorID == nodeID) aux->SetNodalProcessor(0);
            WriteLogLine("Nodal processor " + std::to_string(nodeID) + " not recalled for channel " +
                             std::to_string(RouteSource(stored)) + " aux " + std::to_string(RouteAuxBand(stored)),
                         "NodalProcessors", "tNodalProcessors", Caller);
            failed = true;
            continue;
        }
        // The send learns its node after the node side has succeeded, so it does not name a node
        // without engine channels.
        aux->SetNodalProcessor(nodeID);
    }
    // One message stands for all failed entries; the log holds a line for each.
    if (failed) FormCalls().ShowInformation(NoNodalProcessing, 0);
}

} // namespace

tNodalProcessors* NodalProcessors() { return ConsoleMapGlobals().NodalProcessors; }

int32_t NodalRoute(const tAuxSendModule& Aux) {
    // Type 1, channel 5, band 3 gives 0x01050300 plus the module type in the low byte. The helpers
    // at the top take the same layout apart, so both have to change together.
    return static_cast<int32_t>((static_cast<uint32_t>(Aux.ID.ChannelType) << 24) |
                                (static_cast<uint32_t>(Aux.ID.Channel) << 16) |
                                (static_cast<uint32_t>(Aux.ID.Band) << 8) | Aux.ID.Module);
}

// Searches without claiming anything; AllocateProcessor does the claiming. A result is good until
// the next claim on the pool.
int32_t ObtainProcessing(const tAuxSendModule& ForAuxSendModule) {
    if (!AuxBussOf(ForAuxSendModule)) return -1;
    const tChannel* source = ForAuxSendModule.Channel();
    // A source on engine channel 256 or higher has its run searched from 256, another one from 0:
    // source channel 300 gives 256, source channel 40 gives 0.
    const int32_t start = (source && source->nAudioChannel >= 256) ? 256 : 0;
    return ResourcePools().FindFreeResourceRange(NodalResourcePool, SignalsOf(ForAuxSendModule), start);
}

tChannel* FindProcessor(uint16_t aNodalID) {
    tNodalProcessors* pool = NodalProcessors();
    if (!pool) return nullptr;
    const int32_t k = pool->FindChannelIndex(aNodalID);
    return k >= 0 ? pool->Items(k) : nullptr;
}

std::string GetProcessorName(const tAuxSendModule& anAuxSendModule) {
    const tChannel* aux = AuxBussOf(anAuxSendModule);
    const tChannel* source = anAuxSendModule.Channel();
    if (!aux || !source) return {};
    std::string name = source->DataRec.Title.str() + " > " + aux->DataRec.Title.str();
    // The titles "Vox" and "Reverb" give "Vox > Reverb". The cut falls on the end, so a source
    // title of 31 characters leaves nothing of the aux title.
    if (name.size() > 31) name.resize(31);
    return name;
}

// Expects a node without an engine run: nAudioChannel is overwritten, and a run it still held
// would stay claimed. The early return leaves the node untouched. After a true result the caller
// has to call SetNodalProcessor on the send.
bool AllocateProcessor(tChannel& NodeChannel, tAuxSendModule& anAuxSendModule) {
    if (!AuxBussOf(anAuxSendModule) || !anAuxSendModule.NodalInsertControl) return false;
    const int32_t start = ObtainProcessing(anAuxSendModule);
    // Stored before the test, so that a failed search leaves the negative value that marks the
    // node as free.
    NodeChannel.nAudioChannel = start;
    if (start < 0) {
        NodeChannel.DataRec.InputRoute = 0;
        return false;
    }
    const int32_t signals = SignalsOf(anAuxSendModule);
    ResourcePools().ClaimResourceRange(NodalResourcePool, start, signals);
    NodeChannel.DataRec.InputRoute = NodalRoute(anAuxSendModule);
    // This width is also the length of the claimed run, and DeAllocateProcessor releases by it.
    // Changing it while the node is bound would release the wrong number of engine channels.
    NodeChannel.DataRec.StereoMode = static_cast<uint8_t>(signals);
    SetModulesStereoMode(NodeChannel);
    NodeChannel.DataRec.Title = GetProcessorName(anAuxSendModule);
    return true;
}

// Clears the node side; the send keeps its NodalProcessorID until the caller resets it. The
// channel stays in the pool for reuse.
void DeAllocateProcessor(tChannel& NodeChannel) {
    if (NodeChannel.nAudioChannel >= 0) {
        std::bitset<256> all;
        all.set();
        // The modules go back to their defaults while the node still has its engine channels,
        // before nAudioChannel becomes -1. The next send to get this node then starts from
        // defaults.
        for (tModule* m : NodeChannel) m->FireDefaults(all);
        ResourcePools().ReleaseResourceRange(NodalResourcePool, NodeChannel.nAudioChannel,
                                             std::max<int32_t>(1, NodeChannel.DataRec.StereoMode));
    }
    NodeChannel.nAudioChannel = -1;
    NodeChannel.DataRec.InputRoute = 0;
    SetModulesStereoMode(NodeChannel);
    NodeChannel.DataRec.Title = std::string();
}

uint16_t CreateProcessor(tAuxSendModule& anAuxSendModule) {
    tNodalProcessors* pool = NodalProcessors();
    if (!anAuxSendModule.NodalInsertControl || !pool) return 0;
    // Asked before a node is chosen, so that a full pool brings the message and no node channel is
    // appended in vain.
    if (ObtainProcessing(anAuxSendModule) < 0) {
        FormCalls().ShowInformation(NoNodalProcessing, 0);
        return 0;
    }
    const int32_t route = NodalRoute(anAuxSendModule);
    int32_t index = -1;
    if (SnapshotEditorCalls().SnapshotEditorOpen()) {
        // The slot any snapshot gives this send, else one free in every snapshot, so that
        // the snapshots' references to node i stay valid.
        tNodalProcessorAllocation map = GetAllocation();
        SnapshotEditorCalls().ReserveNodalAllocation(map, anAuxSendModule);
        auto it = std::find(map.begin(), map.end(), route);
        if (it == map.end()) {
            if (SnapshotEditorCalls().SnapshotEditorRangeEdit()) SnapshotEditorCalls().StoreEditUndoSnapshots();
            SnapshotEditorCalls().MergeNodalAllocations(map);
            it = std::find(map.begin(), map.end(), 0);
        }
        // With no free entry the iterator is at the end and the index equals the size of the map:
        // two occupied entries give 2, and the loop below appends node 5122 if it is not there.
        index = static_cast<int32_t>(it - map.begin());
    } else {
        // Takes the first node without an engine run and otherwise the position after the last
        // one, which makes the loop below append a node.
        index = pool->Count();
        for (int32_t i = 0; i < pool->Count(); ++i)
            if (pool->Items(i)->nAudioChannel < 0) {
                index = static_cast<int32_t>(pool->Items(i)->DataRec.ID - FirstNodalProcessorID);
                break;
            }
    }
    while (pool->Count() <= index)
        AppendNode(*pool, pool->Count(), static_cast<uint8_t>(SignalsOf(anAuxSendModule)));
    tChannel* node = NodeAt(*pool, index);
    // Until the caller sets the send's NodalProcessorID, just the node knows of the binding.
    if (!node || !AllocateProcessor(*node, anAuxSendModule)) return 0;
    return node->DataRec.ID;
}

void AddProcessor(tAuxSendModule& anAuxSendModule) {
    // A send that already has a node keeps it, so a repeated request claims no second run.
    if (anAuxSendModule.NodalProcessorID != 0 || !anAuxSendModule.NodalInsertControl) return;
    const uint16_t id = CreateProcessor(anAuxSendModule);
    if (id == 0) return;
    anAuxSendModule.SetNodalProcessor(id);
    // The editor is told last, when node and send agree.
    if (SnapshotEditorCalls().SnapshotEditorOpen()) SnapshotEditorCalls().NodalProcessorAdded(id, anAuxSendModule);
}

void RemoveProcessor(tAuxSendModule& anAuxSendModule) {
    // Copied because SetNodalProcessor(0) clears it and the editor still needs to know which node
    // went.
    const uint16_t id = anAuxSendModule.NodalProcessorID;
    if (id == 0) return;
    // If the node channel cannot be found, the send is cleared all the same.
    if (tChannel* node = FindProcessor(id)) DeAllocateProcessor(*node);
    anAuxSendModule.SetNodalProcessor(0);
    if (SnapshotEditorCalls().SnapshotEditorOpen()) SnapshotEditorCalls().NodalProcessorRemoved(id, anAuxSendModule);
}

// Entries follow the order of the pool, while readers of the map take entry i as node 5120 + i.
// The two match because nodes are appended with the pool's count as their index.
tNodalProcessorAllocation GetAllocation() {
    tNodalProcessorAllocation map;
    if (tNodalProcessors* pool = NodalProcessors())
        for (tChannel* node : *pool) map.push_back(node->DataRec.InputRoute);
    return map;
}

// Works in two passes so that all engine runs to be given up are free before new ones are sought.
// If nodes 0 and 1 swap their sends, both are released first and then bound again; in a single
// pass each would find the other in the way.
void SetAllocation(const tNodalProcessorAllocation& AllocationMap, const tChannelAuxSendScope& ChannelAuxSendScope) {
    tNodalProcessors* pool = NodalProcessors();
    if (!pool) return;
    auto changeable = [&](int32_t Route) { return InScope(Route, ChannelAuxSendScope) && !SourceSafe(Route); };

    // Release: nodes whose binding the map takes away.
    for (int32_t i = 0; i < pool->Count(); ++i) {
        tChannel& node = *pool->Items(i);
        const int32_t index = node.DataRec.ID - FirstNodalProcessorID;
        // A node past the end of the map counts as stored 0, so a short map frees the nodes it
        // does not mention.
        const int32_t stored =
            (index >= 0 && static_cast<size_t>(index) < AllocationMap.size()) ? AllocationMap[static_cast<size_t>(index)] : 0;
        const bool mayChange = stored == 0 || changeable(stored);
        const int32_t current = node.DataRec.InputRoute;
        // The node keeps its send when the stored send may not be changed, when it is free or
        // already right, or when its present send is out of scope or safe from recall.
        if (!mayChange || current == 0 || current == stored || !changeable(current)) continue;
        DeAllocateProcessor(node);
        // Uses the copy in current, since DeAllocateProcessor has just zeroed InputRoute. The send
        // is cleared if it still names this node and left alone if it has moved to another.
        if (tAuxSendModule* aux = AuxSendOfRoute(current); aux && aux->NodalProcessorID == node.DataRec.ID)
            aux->SetNodalProcessor(0);
    }

    BindAllocation(*pool, AllocationMap, changeable, "SetAllocation");
}

void RestoreAllocation(const tNodalProcessorAllocation& AllocationMap) {
    // There is no release pass here: a node still bound to a different send is not taken over and
    // counts as a failure.
    if (tNodalProcessors* pool = NodalProcessors())
        BindAllocation(*pool, AllocationMap, [](int32_t) { return true; }, "RestoreAllocation");
}

// A node's title joins the names of source and aux, so renaming either one changes it. An aux
// output has to look through the input and group channels for sends with its band; another channel
// looks through its own aux sends.
void UpdateNameFromChannel(tChannel& aChannel) {
    const uint16_t id = aChannel.DataRec.ID;
    if ((id >> 8) == ctAuxOutputs) {
        const uint8_t band = static_cast<uint8_t>(id & 0xFF);
        const tConsole* c = Console();
        if (!c) return;
        for (uint8_t type : {ctInputs, ctGroupOutputs}) {
            const tGroup* group = c->FindGroup(type);
            if (!group) continue;
            for (tChannel* ch : *group)
                if (tAuxSendModule* aux = AuxSendOf(ch, band)) UpdateTitle(*aux);
        }
        return;
    }
    for (tModule* m : aChannel)
        if (m->ID.Module == mtAuxSend)
            if (auto* aux = dynamic_cast<tAuxSendModule*>(m)) UpdateTitle(*aux);
}

void RemoveAllProcessors(uint8_t aChannelType) {
    tNodalProcessors* pool = NodalProcessors();
    if (!pool) return;
    // The top byte of a route is the source's channel type, so type 1 frees the nodes that serve
    // channels 0x01xx.
    for (tChannel* node : *pool)
        if (node->DataRec.InputRoute != 0 && (static_cast<uint32_t>(node->DataRec.InputRoute) >> 24) == aChannelType) {
            // The send no longer names the node it lost.
            if (tAuxSendModule* aux = AuxSendOfRoute(node->DataRec.InputRoute); aux && aux->NodalProcessorID == node->DataRec.ID)
                aux->SetNodalProcessor(0);
            // Comes after the send is cleared, because it zeroes the InputRoute by which that send
            // is found.
            DeAllocateProcessor(*node);
        }
}

// ==== Commands ====

void AddNodalProcessor(tCommandList*, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    tChannel* aux = nullptr;
    tChannel* source = nullptr;
    tAuxSendModule* send = CommandAuxSend(anIndex, aValue, &aux, &source);
    if (!send) return;
    AddProcessor(*send);
    // When either end of the send has its aux bit set, the new processor is marked safe from
    // recall as well.
    if (aux->DataRec.SnapshotSafe.test(AuxSafeBit) || source->DataRec.SnapshotSafe.test(AuxSafeBit))
        send->SetNodalProcessorSafe(true);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(NodalCommandSection, anID, anIndex, aValue);
}

void RemoveNodalProcessor(tCommandList*, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    tChannel* aux = nullptr;
    tChannel* source = nullptr;
    tAuxSendModule* send = CommandAuxSend(anIndex, aValue, &aux, &source);
    if (!send) return;
    RemoveProcessor(*send);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(NodalCommandSection, anID, anIndex, aValue);
}

void RegisterNodalProcessorCommands() {
    tCommandList& list = CommandList();
    // Looking first lets the registration run again without making a second item.
    if (!list.Find(NodalCommandSection, AddNodalProcessorCommand))
        list.CreateItem(NodalCommandSection, AddNodalProcessorCommand, "Add Nodal Processor", 0, &AddNodalProcessor, 0, 0);
    if (!list.Find(NodalCommandSection, RemoveNodalProcessorCommand))
        list.CreateItem(NodalCommandSection, RemoveNodalProcessorCommand, "Remove Nodal Processor", 0,
                        &RemoveNodalProcessor, 0, 0);
}

} // namespace zx
