// Scopes set by command survive a save, a load and the conversion into a model with branded
// processing, whose modules take the scope of the standard modules they stand in for.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "session/Filing.h"
#include "snapshots/RecallScope.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::test_ScopeConvertTest {

namespace {
using namespace ::zx::snaptest;

class ScopeConvertTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        // Inputs: Channel Input, EQ, Fader-Mute and the branded EQ.
        Factory.Types[1] = std::string("\x01\x04\x0c\x1c", 4);
        Defs.Module(28, 0, {&Defs.Controller(3)});
        MakeConsole();
        EnsureCommandList();
        RegisterRecallScopeCommands();
        RegisterUpdateScopeCommands();
    }
    static uint8_t Flags(const tConsoleSnapshot& S, uint16_t Channel, uint8_t Type) {
        const tChannelSnapshot* c = S.Items(S.FindChannelIndex(Channel));
        const int i = c->FindModuleIndex(Type);
        return i < 0 ? 0xFF : c->Items(i)->ScopeFlags;
    }
};

TEST_F(ScopeConvertTest, TheBrandedEQFollowsTheEQsScopeThroughSaveLoadAndConversion) {
    Take(nullptr, 100);
    Take(L().Items(0), 200);
    // As written by a model without branded processing.
    L().DeleteModules(1u << 28);
    CommandList().Execute(RecallScopeCommandSection, rsModuleRecallScope, 0, (1 << 16) | (4 << 8), false);
    CommandList().Execute(UpdateScopeCommandSection, usModuleUpdateScope, 1, (0x0101 << 16) | (4 << 8), false);

    const uint16_t version = 2219;
    std::vector<uint8_t> bytes = Stored(L(), version);
    tPXStream in(bytes);
    in.Context.FileVersion = version;
    ReplaceSnapshotList(tSnapshotList::Load(in));
    Session().ConsoleType = 26;
    ConvertLoadedSnapshotList(SnapshotList(), version, 14, 0);

    const tConsoleSnapshot& first = *L().Items(0);
    const tConsoleSnapshot& second = *L().Items(1);
    for (uint16_t ch : {0x0101, 0x0102}) {
        EXPECT_EQ(Flags(first, ch, 4), 1u << scRecall) << ch;
        EXPECT_EQ(Flags(first, ch, 28), 1u << scRecall) << ch;
    }
    EXPECT_EQ(Flags(second, 0x0101, 4), 1u << scAutoUpdate);
    EXPECT_EQ(Flags(second, 0x0101, 28), 1u << scAutoUpdate);
    EXPECT_EQ(Flags(second, 0x0102, 28), 0u);
    EXPECT_EQ(UserCountMismatches(SnapshotList()), "");
}

} // namespace

} // namespace zx::test_ScopeConvertTest
