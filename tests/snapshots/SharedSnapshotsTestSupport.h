#pragma once
// A small snapshot store built by hand, without a console or module definitions, whose
// snapshots share pool members: for the session-file tests and the fuzz seeds.
#include <cstdint>
#include <memory>
#include <string>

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

} // namespace zx::snaptest
