// What the user changed on the loaded session, and the session rebuilt from its file with it.
#include "session/forms/MainUnit_UserChanges.h"

#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>

#include "foundation/Channel.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/TreeParts.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "session/Filing.h"
#include "session/forms/MainUnit_p.h"

namespace zx {

namespace {

template <class F> void ForEachController(tConsole& C, F Visit) {
    for (tGroup* g : C)
        for (tChannel* ch : *g) {
            for (tModule* m : *ch)
                for (tController* c : *m) {
                    AskAheadOfController(*c);
                    Visit(*c);
                }
            KeepWindowsAlive();
        }
}

// Counted by the modules' lists, without reading a controller.
size_t ControllerCount(const tConsole& C) {
    size_t n = 0;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g)
            for (const tModule* m : *ch) n += size_t(m->Count());
    return n;
}

// The running console's channels in the tree's order, with where each one's values end.
struct tChannelRuns {
    std::vector<const tChannel*> Channels;
    std::vector<size_t> Ends;
};

// Below this many channels their controllers are counted on the main thread alone, and below
// this many controllers their values are taken there alone.
constexpr size_t ChannelCountSplitMin = 512;
constexpr size_t UserValuesSplitMin = 200000;
// The pass reads one line of every controller and waits for memory, not for a processor: more
// parts than the tree passes' usual three still shorten it.
constexpr unsigned UserValuesMaxParts = 5;

// Parts 0: as many as the channels make worth it.
tChannelRuns ChannelRuns(const tConsole& C, unsigned Parts) {
    tChannelRuns r;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g) r.Channels.push_back(ch);
    const size_t channels = r.Channels.size();
    r.Ends.assign(channels, 0);
    if (Parts == 0) Parts = TreePassParts(channels, ChannelCountSplitMin, UsableProcessors(), UserValuesMaxParts);
    // The counts read a line of every module: side by side, each part its share of the channels.
    RunTreeParts(Parts, [&](unsigned p) {
        for (size_t i = channels * p / Parts, to = channels * (p + 1) / Parts; i < to; ++i) {
            size_t k = 0;
            for (const tModule* m : *r.Channels[i]) k += size_t(m->Count());
            r.Ends[i] = k;
        }
    });
    std::partial_sum(r.Ends.begin(), r.Ends.end(), r.Ends.begin());
    return r;
}

// The whole pages of the room [From, To) made at once, ahead of their first writes.
void MakePagesOf(float* From, float* To) {
    const auto page = static_cast<std::uintptr_t>(MemoryPageSize());
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(From) + page - 1) & ~(page - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(To) & ~(page - 1);
    if (last > first) PrepareMemory(reinterpret_cast<std::byte*>(first), last - first);
}

// The values of the channels [From, To) from position At on: they only read the tree. Only the
// value's cache line of the controller 16 places on in the store is asked for ahead: the rest
// of a controller is not read here, and asking for both lines took a quarter longer.
void TakeValuesOf(const tChannelRuns& Runs, size_t From, size_t To, float* At) {
    for (size_t i = From; i < To; ++i)
        for (const tModule* m : *Runs.Channels[i])
            for (const tController* c : *m) {
                __builtin_prefetch(reinterpret_cast<const char*>(&c->NextValue) + 16 * sizeof(tController));
                *At++ = c->NextValue;
            }
}

// The values that differ reach the rebuilt console the way the user's reached the loaded one.
// A tree of another shape is not the one the values came from: it takes none.
void TakeControllerValues(const tControllerValues& Values, tConsole& To) {
    if (ControllerCount(To) != Values.size()) return;
    size_t i = 0;
    ForEachController(To, [&](tController& c) {
        const float v = Values[i++];
        if (c.NextValue != v) c.NonSurfaceInputToAll(0, v);
    });
}

} // namespace

tUserChanges TakeUserChanges() {
    const tSessionState& s = Session();
    tUserChanges u;
    u.SessionFileName = s.SessionFileName;
    u.ConsoleType = s.ConsoleType;
    u.ConsoleVariant = s.ConsoleVariant;
    u.ConsoleVariantFlags = s.ConsoleVariantFlags;
    u.ConsoleRec = s.ConsoleMap.ConsoleRec;
    u.ConsoleOptions = s.ConsoleMap.ConsoleOptions;
    u.TheatreFlag = s.ConsoleMap.TheatreFlag;
    u.BroadcastFlag = s.ConsoleMap.BroadcastFlag;
    u.ModelExtensionFlag = s.ConsoleMap.ModelExtensionFlag;
    u.Marks = ChannelGridMarks();
    u.Destination = DestinationChoice();
    if (s.Console) TakeControllerValuesOf(*s.Console, u.Values, 0);
    return u;
}

void TakeControllerValuesOf(const tConsole& C, tControllerValues& Values, unsigned Parts, size_t RoundValues) {
    // Sized once: grown by doubling, the values of a large show took twice their room at the peak.
    // Left unfilled: every value is written below.
    const tChannelRuns runs = ChannelRuns(C, Parts);
    const size_t n = runs.Ends.empty() ? 0 : runs.Ends.back();
    Values = tControllerValues(n);
    if (Parts == 0) Parts = TreePassParts(n, UserValuesSplitMin, UsableProcessors(), UserValuesMaxParts);
    KeepWindowsAlive();
    if (Parts <= 1) {
        // In place the windows get their passes between channels.
        for (size_t i = 0; i < runs.Channels.size(); ++i) {
            TakeValuesOf(runs, i, i + 1, Values.data() + (i == 0 ? 0 : runs.Ends[i - 1]));
            KeepWindowsAlive();
        }
        return;
    }
    // Side by side, no window has a pass until every part of a round is done: what a timer would
    // change meanwhile is read on other threads. Between rounds the windows have theirs, as
    // between channels in place.
    const std::vector<size_t> rounds = RoundsByWeight(runs.Ends, RoundValues);
    for (size_t r = 0; r + 1 < rounds.size(); ++r) {
        const std::vector<size_t> starts = CutByWeight(runs.Ends, Parts, rounds[r], rounds[r + 1]);
        // Each part makes the pages of its own values: beside one another, not all first on this thread.
        RunTreeParts(Parts, [&](unsigned p) {
            const size_t from = starts[p], to = starts[p + 1];
            float* at = Values.data() + (from == 0 ? 0 : runs.Ends[from - 1]);
            MakePagesOf(at, Values.data() + (to == 0 ? 0 : runs.Ends[to - 1]));
            TakeValuesOf(runs, from, to, at);
        });
        KeepWindowsAlive();
    }
}

bool RebuildLoadedSession(tUserChanges& Changes) {
    // The running state: the one a conversion failed on, or the one a failed load over it left
    // without its tree.
    tSessionState& failed = Session();
    tSessionSourcePart* source = failed.FindPart<tSessionSourcePart>();
    std::vector<uint8_t> bytes;
    uint8_t kind = fkDetect;
    if (source && !source->Bytes.empty()) {
        bytes = std::move(source->Bytes);
        kind = source->FileKind;
    } else {
        try {
            bytes = ReadFileBytes(Changes.SessionFileName);
        } catch (const Exception&) {
            return false;
        }
    }

    // The reader takes over from the running state what the file lacks, its options and the
    // model it runs as: the failed state gets back the loaded session's before it goes.
    failed.ConsoleType = Changes.ConsoleType;
    failed.ConsoleVariant = Changes.ConsoleVariant;
    failed.ConsoleVariantFlags = Changes.ConsoleVariantFlags;
    failed.ConsoleMap.ConsoleOptions = Changes.ConsoleOptions;
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->ReleaseChannels();
    tPXStream S(bytes);
    S.Context.ConsoleType = Changes.ConsoleType;
    S.Context.ConsoleVariant = Changes.ConsoleVariant;
    if (LoadSessionStream(S, Changes.SessionFileName, kind, false) != frLoaded) {
        if (source) source->Bytes = std::move(bytes);
        return false;
    }

    // What the load of the session set after its read.
    tSessionState& rebuilt = Session();
    rebuilt.SessionFileName = Changes.SessionFileName;
    tConsoleMapGlobals& cg = rebuilt.ConsoleMap;
    cg.ConsoleRec = Changes.ConsoleRec;
    cg.ConsoleOptions = Changes.ConsoleOptions;
    cg.TheatreFlag = Changes.TheatreFlag;
    cg.BroadcastFlag = Changes.BroadcastFlag;
    cg.ModelExtensionFlag = Changes.ModelExtensionFlag;
    SetConsoleFolder(Changes.ConsoleType, "");
    // The converter writes no settings file.
    Globals().SettingsFile.clear();
    SetVantleChannelsAvailable(VantleChannelLimit(Changes.ConsoleType));
    tSessionSourcePart& kept = rebuilt.Part<tSessionSourcePart>();
    kept.Bytes = std::move(bytes);
    kept.FileKind = kind;
    ProcessOffLineLoadInputs();
    TakeSessionSnapshot();

    // Then what the user changed.
    ChannelGridMarks() = Changes.Marks;
    DestinationChoice() = Changes.Destination;
    if (rebuilt.Console) TakeControllerValues(Changes.Values, *rebuilt.Console);
    ProcessInputQueue();
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->GetValues();
    return true;
}

} // namespace zx
