#pragma once
// A small snapshot store built by hand, without a console or module definitions, whose
// snapshots share pool members, and the record boundaries of its sections: for the
// session-file tests and the fuzz seeds.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "snapshots/SnapshotData.h"

namespace zx::snaptest {

// A module snapshot of the type with Records records (parameters 1.., band 0) whose values
// start at First.
inline std::unique_ptr<tModuleSnapshot> MadeModuleSnapshot(int32_t Type, int32_t Records, float First) {
    auto m = std::make_unique<tModuleSnapshot>();
    m->TypeID = Type;
    m->Name = "Ch";
    for (int32_t i = 0; i < Records; ++i)
        m->AddController(0, static_cast<uint8_t>(Type), First + static_cast<float>(i), 0, static_cast<uint8_t>(i + 1));
    return m;
}

// Adds Count snapshots of Channels input channels (IDs 0x0101 up) to the store. Every channel
// has an input module snapshot that all the snapshots share and a fader-mute module snapshot
// of each snapshot's own; the first channel has an alias that shares its input.
inline void TakeSharedSnapshots(tSnapshotList& L, int32_t Count, int32_t Channels) {
    const int32_t first = L.Count();
    for (int32_t s = 0; s < Count; ++s) {
        auto snap = std::make_unique<tConsoleSnapshot>(&L, Channels);
        snap->Name = "Cue " + std::to_string(first + s + 1);
        snap->Number = 100 * (first + s + 1);
        snap->ControllerScope = DefaultSnapshotControllerScope();
        for (int32_t c = 0; c < Channels; ++c) {
            auto cs = std::make_unique<tChannelSnapshot>(&L, snap.get(), false, 2);
            cs->ChannelID = static_cast<uint16_t>(0x0101 + c);
            cs->ChannelTitle = "Ch " + std::to_string(c + 1);
            cs->StereoMode = 1;
            if (s == 0) cs->AppendNew(MadeModuleSnapshot(1, 2, static_cast<float>(c)));
            else cs->AppendShared(L.Items(first)->Items(c)->Items(0));
            cs->AppendNew(MadeModuleSnapshot(12, 2, static_cast<float>(10 * s + c)));
            snap->AppendChannelSnapshot(std::move(cs));
        }
        L.Add(std::move(snap));
    }
    if (Count > 0 && Channels > 0)
        L.Aliases->Add(tChannelSnapshot::CreateCopy(&L, nullptr, *L.Items(first)->Items(0), true));
}

// A session snapshot made of the store's last snapshot: with values of its own, as the
// session writer makes it (Own), or with channel snapshots that use the pool members, as a
// damaged or foreign file may hold.
inline std::unique_ptr<tConsoleSnapshot> SessionSnapshotOf(tSnapshotList& L, bool Own) {
    auto s = std::make_unique<tConsoleSnapshot>(&L, 0);
    s->ControllerScope = DefaultSnapshotControllerScope();
    if (L.Count() == 0) return s;
    for (const tChannelSnapshot* source : *L.Last()) {
        auto cs = std::make_unique<tChannelSnapshot>(&L, s.get(), Own, source->Count());
        cs->ChannelID = source->ChannelID;
        cs->ChannelTitle = source->ChannelTitle;
        cs->StereoMode = source->StereoMode;
        for (tModuleSnapshot* m : *source) {
            if (!Own) {
                cs->AppendShared(m);
                continue;
            }
            auto copy = std::make_unique<tModuleSnapshot>();
            copy->TypeID = m->TypeID;
            copy->Name = m->Name;
            copy->IgnoreScope = true;
            copy->Data = m->Data;
            cs->AppendNew(std::move(copy));
        }
        s->AppendChannelSnapshot(std::move(cs));
    }
    return s;
}

// The pool members whose user count differs from the channel snapshots (snapshots and
// aliases) that use them, as "type T: C users, R uses" lines; empty when every count is right.
inline std::string UserCountMismatches(const tSnapshotList& L) {
    std::map<const tModuleSnapshot*, int32_t> uses;
    for (const tConsoleSnapshot* s : L)
        for (const tChannelSnapshot* cs : *s)
            for (const tModuleSnapshot* m : *cs) ++uses[m];
    for (const tChannelSnapshot* cs : *L.Aliases)
        for (const tModuleSnapshot* m : *cs) ++uses[m];
    std::string out;
    for (const tModuleSnapshot* m : *L.Pool)
        if (m->UserCount() != uses[m])
            out += "type " + std::to_string(m->TypeID) + ": " + std::to_string(m->UserCount()) + " users, " +
                   std::to_string(uses[m]) + " uses\n";
    return out;
}

// Where the records of the snapshot sections start and end: before and after each object ID
// and before the list count ahead of it, between the pool indexes of a channel snapshot that
// uses pool members, and before the three blocks that end section 210 (SectionEnd; the
// blocks of the current version). Data
// bytes that look like an ID only add cuts.
inline std::set<size_t> RecordBoundaries(const std::vector<uint8_t>& b, size_t SectionEnd) {
    std::set<size_t> cuts{0, SectionEnd - 2 - 264, SectionEnd - 2 - 264 - 2 - 288,
                          SectionEnd - 2 - 264 - 2 - 288 - 2 - 237};
    for (size_t p = 0; p + 1 < b.size(); ++p) {
        const uint16_t id = tPXStream::FromLE<uint16_t>(b.data() + p);
        if (id != SnapshotListObjectID && id != ConsoleSnapshotObjectID && id != ChannelSnapshotObjectID &&
            id != ModuleSnapshotObjectID)
            continue;
        if (p >= 4) cuts.insert(p - 4);
        for (size_t c : {p, p + 1, p + 2}) cuts.insert(c);
        if (id == ChannelSnapshotObjectID && p + 9 <= b.size() && b[p + 4] == 0) {
            const uint32_t n = tPXStream::FromLE<uint32_t>(b.data() + p + 5);
            for (uint32_t k = 0; k <= std::min<uint32_t>(n, 64); ++k) cuts.insert(p + 9 + 4 * k);
        }
    }
    std::erase_if(cuts, [&](size_t c) { return c >= b.size(); });
    return cuts;
}

} // namespace zx::snaptest
