#pragma once
// A small console with channels of several kinds, and helpers for the snapshot tests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "platform/Bytes.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"
#include "tests/TestHex.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/TestConsole.h"

namespace zx::snaptest {

// n copies of one hex byte ("ff" x 3 -> "ff ff ff").
inline std::string Rep(const std::string& Byte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Byte + " ";
    return s;
}

// A list service holding the presets and players of a test.
class tTestLists : public tListServices {
public:
    std::map<tRefList, std::vector<std::unique_ptr<tListItem>>> Lists;
    tListItem* Make(tRefList List) { return Lists[List].emplace_back(std::make_unique<tListItem>()).get(); }
    bool Exists(tRefList List) override { return Lists.count(List) != 0; }
    int32_t Count(tRefList List) override { return Exists(List) ? static_cast<int32_t>(Lists[List].size()) : 0; }
    tListItem* Item(tRefList List, int32_t Index) override {
        if (Index < 0 || Index >= Count(List)) return nullptr;
        return Lists[List][static_cast<size_t>(Index)].get();
    }
    int32_t IndexOf(tRefList List, const tListItem* Item) override {
        for (int32_t i = 0; i < Count(List); ++i)
            if (Lists[List][static_cast<size_t>(i)].get() == Item) return i;
        return -1;
    }
};

// ---- Stored records written field by field ----

// BlockDelta writes a record block that many bytes shorter (older files) or longer (newer
// files) than this version's.
inline void ResizeBlock(std::vector<uint8_t>& b, int BlockDelta) {
    if (BlockDelta < 0) b.resize(b.size() - static_cast<size_t>(-BlockDelta));
    else b.insert(b.end(), static_cast<size_t>(BlockDelta), 0xAA);
}

inline void PutChannel(tPXStream& S, uint16_t ID, const std::vector<int32_t>& PoolIndexes, int32_t Preset = -1,
                int BlockDelta = 0) {
    const uint8_t own = 0;
    S.WriteLen(&own, 1);
    S.WriteValue<int32_t>(static_cast<int32_t>(PoolIndexes.size()));
    for (int32_t i : PoolIndexes) S.WriteValue<int32_t>(i);
    std::vector<uint8_t> b;
    tByteWriter W(b);
    W.U16(ID);
    W.Zeros(32);
    W.I32(Preset);
    W.U8(1);
    ResizeBlock(b, BlockDelta);
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

inline void PutSnapshot(tPXStream& S, const std::function<void(tPXStream&)>& Channels, uint8_t GroupNumber = 0,
                 int32_t Number = 100, int TimingDelta = 0) {
    Channels(S);
    S.StrWrite("");
    S.WriteValue<double>(0);
    std::vector<uint8_t> scope(992, 0xFF);
    S.WriteLen(scope.data(), 992);
    const uint8_t misc[2] = {0, 0};
    S.WriteLen(misc, 2);
    S.WriteValue<int32_t>(0);
    const uint8_t relays[8] = {};
    S.WriteLen(relays, 8);
    std::vector<uint8_t> layout(807, 0);
    S.WriteLen(layout.data(), 807);
    tConsoleSnapshot t(nullptr);
    t.Number = Number;
    t.GroupNumber = GroupNumber;
    t.MacroIndex = 7;
    const auto timing = t.TimingBlock();
    std::vector<uint8_t> tb(timing.begin(), timing.end());
    ResizeBlock(tb, TimingDelta);
    S.WriteLen(tb.data(), static_cast<uint16_t>(tb.size()));
    S.WriteValue<uint16_t>(0);
    if (S.Context.FileVersion >= 900) S.WriteValue<uint16_t>(0);
}

// The snapshots of section 210 (their count first): Count console snapshots, each holding one
// channel snapshot of the channel that uses the pool members at PoolIndexes.
inline std::function<void(tPXStream&)> ConsoleSnapshotsOfOneChannel(uint16_t ChannelID, std::vector<int32_t> PoolIndexes,
                                                                     int32_t Count = 2) {
    return [=](tPXStream& S) {
        S.WriteValue<int32_t>(Count);
        for (int32_t i = 0; i < Count; ++i) {
            S.WriteObjectID(ConsoleSnapshotObjectID);
            PutSnapshot(S, [&](tPXStream& C) {
                C.WriteValue<int32_t>(1);
                C.WriteObjectID(ChannelSnapshotObjectID);
                PutChannel(C, ChannelID, PoolIndexes);
            });
        }
    };
}

class SnapshotFixture : public moduletest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        tUpward<tListServices>::Register(&Lists);
        // Input (1), EQ in two bands (4), fader-mute (12); the outputs a buss trim (11) and
        // a fader-mute; control groups a control-group module (16) and an automation module (10).
        Factory.Types[1] = std::string("\x01\x04\x04\x0c", 4);
        Factory.Types[5] = Factory.Types[6] = Factory.Types[16] = std::string("\x0b\x0c", 2);
        Factory.Types[10] = std::string("\x10\x0a", 2);
        auto& gain = Defs.Controller(1, 0, 1, 0);                  // snapshot
        auto& route = Defs.Controller(2, 0, 2, 0);                 // route
        auto& system = Defs.Controller(5, 0, 1, 0, "", 2);         // system only
        auto& preset = Defs.Controller(6, 0, 1, 0, "", 3);         // preset only
        Defs.Module(1, 2, {&gain, &route, &system, &preset});
        auto& eqGain = Defs.Controller(3);
        auto& eqFreq = Defs.Controller(4);
        Defs.Module(4, 0, {&eqGain, &eqFreq});
        Defs.Module(4, 1, {&eqGain, &eqFreq});
        auto& fader = Defs.Controller(33, 0, 1, -150);
        auto& mute = Defs.Controller(34);
        Defs.Module(12, 0, {&fader, &mute});
        auto& trim = Defs.Controller(1);
        Defs.Module(11, 0, {&trim});
        auto& member = Defs.Controller(7);
        Defs.Module(16, 0, {&member});
        auto& automation = Defs.Controller(2);
        Defs.Module(10, 0, {&automation});
    }
    void TearDown() override {
        ResetAllUnits();
        ModuleFixture::TearDown();
    }

    // Four mono and two stereo inputs, two auxes, two groups, two control groups, two matrix outputs.
    tConsole& MakeConsole() {
        Session().ConsoleType = 14;
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
            {.Inputs = {4, 2}, .Auxes = {2}, .Groups = {2}, .ControlGroups = 2, .MatrixOutputs = 2}));
        GiveDistinctValues();
        return *Console();
    }
    // Distinct values everywhere, so that sharing and copying show.
    static void GiveDistinctValues() {
        float v = 1.0f;
        Console()->ForEachModule([&](tModule& m) {
            for (tController* c : m) {
                c->Value = c->OutputValue = v;
                v += 1.0f;
            }
            m.ChangedSinceSnapshot = false;
        });
    }

    static void SetValue(tController& c, float v) {
        c.Value = c.OutputValue = v;
        c.Parent->ChangedSinceSnapshot = true;
    }

    // Written as the version given (the running program's build by default).
    static std::vector<uint8_t> Stored(const tSnapshotList& L, uint16_t Version = ProgramVersion().Build) {
        tPXStream S;
        S.Context.FileVersion = Version;
        L.Store(S);
        return S.Bytes();
    }
    static std::vector<uint8_t> Stored(const tConsoleSnapshot& C) {
        tPXStream S;
        C.Store(S);
        return S.Bytes();
    }

    tTestLists Lists;
};

// The bytes that differ between two writes of equal length, first to last difference, as hex;
// At gets the offset of the first. Empty when nothing differs.
inline std::string ChangedSpan(const std::vector<uint8_t>& Before, const std::vector<uint8_t>& After,
                               size_t* At = nullptr) {
    EXPECT_EQ(Before.size(), After.size());
    size_t first = 0, last = 0;
    bool any = false;
    for (size_t i = 0; i < Before.size() && i < After.size(); ++i)
        if (Before[i] != After[i]) {
            if (!any) first = i;
            last = i;
            any = true;
        }
    if (!any) return {};
    if (At) *At = first;
    return ToHex(std::vector<uint8_t>(After.begin() + static_cast<long>(first), After.begin() + static_cast<long>(last) + 1));
}

// Every group of the console recalls every module and controller.
inline void RecallEverything() {
    for (zx::tGroup* g : *zx::Console()) {
        g->GlobalModuleRecallScope = 0xFFFFFFFF;
        g->GlobalControllerRecallScope = zx::FullSet256();
    }
}

// A console and an empty snapshot list, with snapshots taken on demand.
class SnapshotListFixture : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        MakeConsole();
        ReplaceSnapshotList(nullptr);
    }
    tSnapshotList& L() { return SnapshotList(); }
    tConsoleSnapshot* Take(tConsoleSnapshot* Copy, int32_t Number) {
        auto s = tConsoleSnapshot::Create(&L(), Copy, Number, false, false, false, false);
        tConsoleSnapshot* p = s.get();
        L().Add(std::move(s));
        return p;
    }
    static tChannelSnapshot* ChannelOf(tConsoleSnapshot& s, uint16_t ID) {
        const int i = s.FindChannelIndex(ID);
        return i < 0 ? nullptr : s.Items(i);
    }
};

// Records the snapshot services a recall calls, one text per call ("locate 100"), and answers
// as if no setlist were selected.
class tSnapshotServicesDouble : public tSnapshotServiceCalls {
public:
    tUpwardOverride<tSnapshotServiceCalls> Registered{this};
    std::vector<std::string> Calls;

    // The displays' changes, heard on the store's listener list.
    const tSubscription Displays = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& c) {
        switch (c.Kind) {
        case tSnapshotDisplayChange::Repaint: Note("repaint", c.Index); break;
        case tSnapshotDisplayChange::Refresh: Note("refresh", c.Index); break;
        case tSnapshotDisplayChange::Scroll: Note("scroll", c.Index); break;
        case tSnapshotDisplayChange::RefreshAll: Calls.push_back("displays"); break;
        case tSnapshotDisplayChange::TimersOn: Calls.push_back("timers on"); break;
        case tSnapshotDisplayChange::TimersOff: Calls.push_back("timers off"); break;
        case tSnapshotDisplayChange::DurationMeters: Calls.push_back("meters"); break;
        }
    });
    const tSubscription Recalls = SubscribeSession(SnapshotRecalled, [this](int32_t Index) { Note("recalled", Index); });
    void UpdateSetlistIndexes() override { Calls.push_back("setlists"); }
    void TransportLocateTo(int32_t Time) override { Note("locate", Time); }
    void TransportSetAutomaticStopTime(int32_t Time, bool WaitForLocate) override {
        Calls.push_back("autostop " + std::to_string(Time) + (WaitForLocate ? " after locate" : ""));
    }
    void TransportSetAutoStopLocateTime(int32_t Time) override { Note("locate after stop", Time); }
    void TransportPlay() override { Calls.push_back("play"); }
    void TransportStop() override { Calls.push_back("stop"); }

    // The calls whose text starts with one of the words.
    std::vector<std::string> Only(std::initializer_list<std::string> Words) const {
        std::vector<std::string> out;
        for (const std::string& c : Calls)
            for (const std::string& w : Words)
                if (c.rfind(w, 0) == 0) {
                    out.push_back(c);
                    break;
                }
        return out;
    }

private:
    void Note(const std::string& What, int32_t Value) { Calls.push_back(What + " " + std::to_string(Value)); }
};

} // namespace zx::snaptest
