// What the user changed on the loaded session, and the session rebuilt from its file with it.
#include "session/forms/MainUnit_UserChanges.h"

#include <memory>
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

tChannelRuns ChannelRuns(const tConsole& C) {
    tChannelRuns r;
    size_t n = 0;
    for (const tGroup* g : C)
        for (const tChannel* ch : *g) {
            for (const tModule* m : *ch) n += size_t(m->Count());
            r.Channels.push_back(ch);
            r.Ends.push_back(n);
        }
    return r;
}

// Below this many controllers the values are taken on the main thread alone.
constexpr size_t UserValuesSplitMin = 200000;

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
void TakeControllerValues(const std::vector<float>& Values, tConsole& To) {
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

void TakeControllerValuesOf(const tConsole& C, std::vector<float>& Values, unsigned Parts) {
    // Sized once: grown by doubling, the values of a large show took twice their room at the peak.
    const tChannelRuns runs = ChannelRuns(C);
    const size_t n = runs.Ends.empty() ? 0 : runs.Ends.back();
    Values.assign(n, 0.0f);
    if (Parts == 0) Parts = TreePassParts(n, UserValuesSplitMin);
    KeepWindowsAlive();
    if (Parts <= 1) {
        // In place the windows get their passes between channels.
        for (size_t i = 0; i < runs.Channels.size(); ++i) {
            TakeValuesOf(runs, i, i + 1, Values.data() + (i == 0 ? 0 : runs.Ends[i - 1]));
            KeepWindowsAlive();
        }
        return;
    }
    // Side by side, no window has a pass until every part is done: what a timer would change
    // meanwhile is read on other threads.
    const std::vector<size_t> starts = CutByWeight(runs.Ends, Parts);
    RunTreeParts(Parts, [&](unsigned p) {
        const size_t from = starts[p];
        TakeValuesOf(runs, from, starts[p + 1], Values.data() + (from == 0 ? 0 : runs.Ends[from - 1]));
    });
    KeepWindowsAlive();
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
