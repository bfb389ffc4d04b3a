// The stored forms of the automation: the event records (the events section and a mix file's
// body) and the automation mode list.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

constexpr uint16_t EndRecordFlags = efEndRecord;
constexpr int32_t ProgressEvery = 100;

void PutRecord(tPXStream& S, const std::array<uint8_t, EventRecordSize>& b) { S.WriteBytes(b.data(), b.size()); }

// Packs the ID's bytes into one integer, byte 0 lowest, so that different IDs give different keys.
// This holds for up to eight bytes, as a longer ID would shift past the 64 bits.
uint64_t KeyOf(const tControlID& ID) {
    const auto b = ID.ToBytes();
    uint64_t k = 0;
    for (size_t i = 0; i < b.size(); ++i) k |= uint64_t(b[i]) << (8 * i);
    return k;
}

// Resolves control IDs of one load; the same answers as the console's own search, each
// asked once.
class tControllerLookup {
public:
    tRTControl* Find(const tControlID& ID) {
        const uint64_t k = KeyOf(ID);
        if (auto it = FFound.find(k); it != FFound.end()) return it->second;
        tRTControl* c = nullptr;
        if (const tConsole* con = Console()) c = con->FindControllerID(ID);
        // Controllers that cannot be automated count as missing.
        if (c && c->Lib && (c->Lib->AutoFlags & 0x01)) c = nullptr;
        // A null answer is stored too, so an ID the console lacks is searched once and not again
        // for each of its events.
        FFound.emplace(k, c);
        return c;
    }

private:
    std::unordered_map<uint64_t, tRTControl*> FFound;
};

} // namespace

// Writes the chain as fixed-size records, each holding either a time or an event. A time record
// comes only when the time changes, starting from 0: events at 0, 50, 50 and 80 give event, time
// 50, event, event, time 80, event, then the end record. Time records leave the flag word zero,
// which is how the loader tells them apart.
void StoreAutomationEvents(tPXStream& S) {
    const tEventsList& L = EventsList();
    int32_t last = 0;
    for (const tEvent* e = L.FirstEvent->next; e && e != L.LastEvent; e = e->next) {
        std::array<uint8_t, EventRecordSize> b{};
        if (e->Timecode != last) {
            tPXStream::ToLE<int32_t>(e->Timecode, b.data());
            PutRecord(S, b);
            // The buffer is used again for the event, and one without a controller would otherwise
            // carry the time in its ID bytes.
            b.fill(0);
            last = e->Timecode;
        }
        if (const tRTControl* c = e->EventData.Controller) {
            const auto id = c->ID.ToBytes();
            std::copy(id.begin(), id.end(), b.begin());
        }
        tPXStream::ToLE<uint16_t>(e->EventData.Flags, b.data() + 6);
        float v = e->EventData.Value;
        // A snapshot pointer means nothing in a file, so the snapshot's number travels in the
        // value field and the loader searches by it.
        if (IsFixedIndexEvent(*e) && e->Snapshot) v = static_cast<float>(e->Snapshot->Number);
        tPXStream::ToLE<float>(v, b.data() + 8);
        PutRecord(S, b);
    }
    std::array<uint8_t, EventRecordSize> end{};
    tPXStream::ToLE<uint16_t>(EndRecordFlags, end.data() + 6);
    PutRecord(S, end);
}

// Rebuilds the chain from the records, with each event taking the time of the last time record
// before it. Events whose controller is not found are dropped without failing the load; false
// means that LoadEvent refused one.
bool LoadAutomationEvents(tPXStream& S) {
    tEventsList& L = EventsList();
    const int32_t endOfDay = L.LastEvent->Timecode;
    const bool upgrade = S.Context.FileVersion < 900;
    tControllerLookup lookup;
    int32_t current = 0;
    bool failed = false;
    bool havePrevious = false;
    tControlID previousID;
    tRTControl* previous = nullptr;
    int32_t records = 0;
    // Records are read while whole ones are left; a missing end record ends at the data's end.
    while (S.Remaining() >= EventRecordSize) {
        std::array<uint8_t, EventRecordSize> b;
        S.ReadBytes(b.data(), b.size());
        const uint16_t flags = tPXStream::FromLE<uint16_t>(b.data() + 6);
        if (flags & EndRecordFlags) break;
        if (++records % ProgressEvery == 0) SnapshotLoadProgress().Announce(S.Position());
        if (!(flags & efEvent)) {
            // The chain stays in time order inside the day whatever the file says.
            current = std::clamp(tPXStream::FromLE<int32_t>(b.data()), current, endOfDay - 1);
            continue;
        }
        // After a refusal no more events are added, but reading goes on so that the stream still
        // ends up behind the end record.
        if (failed) continue;
        // Only the low byte of the stored flag word is kept, and efMade is set whatever the file
        // holds.
        const uint8_t eventFlags = static_cast<uint8_t>((flags & 0xFF) | efMade);
        const float value = tPXStream::FromLE<float>(b.data() + 8);
        tEventData data;
        data.Flags = eventFlags;
        data.Value = value;
        tConsoleSnapshot* snapshot = nullptr;
        if (eventFlags & efFixedIndex) {
            if (b[4] != SnapshotLaneChannelType) continue;
            data.Controller = L.SnapshotAutomationControl();
            // The limit keeps the rounded number inside 32 bits. With an unusable number the event
            // is still loaded, but with a null snapshot.
            if (std::isfinite(value) && std::fabs(value) < 2e9f) {
                const tSnapshotList& list = SnapshotList();
                snapshot = list.Snapshot(list.FindSnapshotIndex(static_cast<int32_t>(std::lround(value)), 1));
            }
        } else {
            tControlID id = tControlID::FromBytes(b.data());
            if (upgrade) id.ChannelType = UpgradeChannelType(id.ChannelType);
            // Runs of events for one controller skip the map. The separate flag is needed because
            // previous may be null for an ID already looked up.
            if (!havePrevious || !(id == previousID)) {
                previous = lookup.Find(id);
                previousID = id;
                havePrevious = true;
            }
            if (!previous) continue;
            data.Controller = previous;
        }
        if (!L.LoadEvent(data, current, snapshot)) failed = true;
    }
    return !failed;
}

// ---- Automation modes ----

namespace {
constexpr uint16_t AutoModeItemSize = 8;

bool AutoModeGroup(uint8_t ChannelType) { return (ChannelType >= 1 && ChannelType <= 7) || ChannelType == 16; }
} // namespace

void StoreAutoModeList(tPXStream& S) {
    tDataList list(1024, "AutoModeList");
    if (const tConsole* con = Console())
        for (const tGroup* g : *con) {
            if (!AutoModeGroup(g->ID)) continue;
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch)
                    for (const tController* c : *m) {
                        // Controllers at amOff or below get no item, and loading leaves a
                        // controller without an item as it is.
                        if (c->AutoMode <= amOff) continue;
                        const auto id = c->ID.ToBytes();
                        // The item's number is the first two ID bytes, low byte first: 0x34 and
                        // 0x12 give 0x1234. The ID itself starts at byte 2 of the block and the
                        // mode sits in byte 7.
                        tDataItem* item = list.CreateItem(AutoModeItemSize, static_cast<uint16_t>(id[0] | id[1] << 8));
                        std::copy(id.begin(), id.end(), item->Block() + 2);
                        item->Block()[7] = c->AutoMode;
                    }
        }
    list.Store(S);
}

void LoadAutoModeList(tPXStream& S) {
    tDataList list(S);
    const tConsole* con = Console();
    for (const tDataItem* item : list) {
        // A shorter item has no byte 7 to read the mode from.
        if (item->Size() < AutoModeItemSize) continue;
        const uint8_t mode = item->Block()[7];
        // Only the modes a controller can take.
        if (mode < amOff || mode > amNulling) continue;
        tController* c = con ? con->FindControllerID(tControlID::FromBytes(item->Block() + 2)) : nullptr;
        if (c) c->ModeInput(mode);
    }
}

} // namespace zx
