#pragma once
// A console with a stereo aux and a stereo group (each with a buss leg), device channels and a
// control group, for the scope command tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/RecallScope.h"
#include "snapshots/SnapshotCommands.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::scopetest {

using namespace ::zx::snaptest;

// Inputs 0x0100, 0x0101 (mono), 0x0102 (stereo); aux 0x0500 (mono), 0x0501 (stereo, leg
// 0x0708); group 0x0600 (stereo, leg 0x0700); control group 0x0A00; input device types 27 and
// 28, output device types 77 and 78.
class ScopeFixture : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        Factory.Types[7] = std::string("\x0b\x0c", 2);
        Session().ConsoleType = 14;
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {2, 1}, .Auxes = {1, 1}, .Groups = {0, 1}, .ControlGroups = 1}));
        GiveDistinctValues();
        ReplaceSnapshotList(nullptr);
        EnsureCommandList();
        RegisterSnapshotCommands();
        RegisterRecallScopeCommands();
        RegisterUpdateScopeCommands();
        RegisterGlobalScopeCommands();
        Links.RecordPassedOn(PassedOn);
    }

    static tSnapshotList& L() { return SnapshotList(); }
    // The running list written and read back as the running program's version.
    static std::unique_ptr<tSnapshotList> SavedAndLoaded(std::vector<uint8_t>* Bytes = nullptr) {
        tPXStream saved;
        saved.Context.FileVersion = ProgramVersion().Build;
        L().Store(saved);
        if (Bytes) *Bytes = saved.Bytes();
        tPXStream in(saved.Bytes());
        in.Context.FileVersion = ProgramVersion().Build;
        return tSnapshotList::Load(in);
    }
    tConsoleSnapshot* Take(int32_t Number) {
        auto s = tConsoleSnapshot::Create(&L(), nullptr, Number, false, false, false, false);
        tConsoleSnapshot* p = s.get();
        L().Add(std::move(s));
        return p;
    }
    static tModuleSnapshot* ModuleOf(const tConsoleSnapshot& S, uint16_t Channel, uint8_t Type) {
        const int c = S.FindChannelIndex(Channel);
        if (c < 0) return nullptr;
        const int i = S.Items(c)->FindModuleIndex(Type);
        return i < 0 ? nullptr : S.Items(c)->Items(i);
    }
    static tControllerSnapshot* RecordOf(const tConsoleSnapshot& S, uint16_t Channel, uint8_t Type, uint8_t Param) {
        tModuleSnapshot* m = ModuleOf(S, Channel, Type);
        const int i = m ? m->FindControllerIndex(0, Type, Param) : -1;
        return i < 0 ? nullptr : &m->Data[static_cast<size_t>(i)];
    }
    // The channels whose module of the type carries the flag bit (Param 0), or whose record of
    // the parameter does.
    static std::vector<uint16_t> Flagged(const tConsoleSnapshot& S, uint8_t Type, uint8_t Param, uint8_t Bit) {
        std::vector<uint16_t> out;
        for (const tChannelSnapshot* c : S) {
            const tModuleSnapshot* m = ModuleOf(S, c->ChannelID, Type);
            if (!m) continue;
            const tControllerSnapshot* r = Param ? RecordOf(S, c->ChannelID, Type, Param) : nullptr;
            const uint8_t flags = Param ? (r ? r->Flags : 0) : m->ScopeFlags;
            if (flags & (1u << Bit)) out.push_back(c->ChannelID);
        }
        return out;
    }

    ::testsupport::tLinkCallsDouble Links;
    std::vector<std::string> PassedOn;
};

} // namespace zx::scopetest
