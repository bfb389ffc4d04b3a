// The conversions a snapshot list goes through right after a load has read it: by the file's
// version, the file's console model and the model it is loaded into.
#include <gtest/gtest.h>

#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "session/Filing.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotListConvertLoadTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

enum tEffect : uint32_t {
    eTheatre = 1,         // Fader module snapshots made from the Fader-Mute ones
    eAuxOnGroups = 2,     // aux sends on groups
    eSync = 4,            // channels in line with the console
    eSyncFX = 8,          // an effect channel the console lacks dropped
    eWaves = 16,          // plug-in rack titles from the console
    eExternalIn = 32,     // External module snapshots on the inputs
    eExternalGroup = 64,  // ... on the groups
    eTamblor = 128,       // branded-processing module snapshots and scopes
    eCargo = 256,         // the insert rack's channels in line with the console
};

class SnapshotListConvertLoadTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        // Inputs: Channel Input, Fader-Mute, External, Fader, branded pre-amp; groups: Buss
        // Trim, Fader-Mute, Aux Send, External.
        Factory.Types[1] = std::string("\x01\x0c\x13\x16\x1a", 5);
        Factory.Types[6] = std::string("\x0b\x0c\x02\x13", 4);
        for (uint8_t t : {19, 22, 26}) Defs.Module(t, 0, {&Defs.Controller(1)});
        Defs.Module(2, 0, {&Defs.Controller(1)});
        Defs.Module(2, 1, {&Defs.Controller(1)});
        Rack(1).Kind = IOServices().PluginRackKind;
        Rack(1).StreamCode = 8;
        MakeConsole();
        Console()->AddCargoRack(2);
    }

    // Two snapshots that lack what the conversions add: the converted module types, input
    // 0x0102, the branded scopes; that hold an effect channel the console lacks and stale
    // plug-in rack titles.
    void TakeOldSnapshots() {
        ReplaceSnapshotList(nullptr);
        tConsoleSnapshot* s1 = Take(nullptr, 100);
        Take(s1, 200);
        L().DeleteModules((1u << 22) | (1u << 19) | (1u << 26) | (1u << 2));
        for (tConsoleSnapshot* s : L()) {
            s->FreeItem(ChannelOf(*s, 0x0102));
            s->FreeItem(ChannelOf(*s, 0x1800));
            s->FreeItem(ChannelOf(*s, 0x1801));
            auto fx = tChannelSnapshot::CreateCopy(&L(), s, *ChannelOf(*s, 0x0500), true);
            fx->ChannelID = 0x0E07;
            s->Add(std::move(fx));
            s->ControllerScope[26 - 1] = tSet256{};
            ChannelOf(*s, static_cast<uint16_t>(InputPortOfRack(1) << 8))->ChannelTitle = "Old";
        }
        Console()->FindGroup(InputPortOfRack(1))->Items(0)->DataRec.Title = "New";
    }

    static bool HasModule(uint16_t ID, int32_t Type) {
        for (const tConsoleSnapshot* s : SnapshotList()) {
            const int i = s->FindChannelIndex(ID);
            if (i < 0) return false;
            bool found = false;
            for (const tModuleSnapshot* m : *s->Items(i)) found = found || m->TypeID == Type;
            if (!found) return false;
        }
        return true;
    }
    static uint32_t Effects() {
        const tConsoleSnapshot& s = *SnapshotList().Items(1);
        uint32_t e = 0;
        if (HasModule(0x0101, 22)) e |= eTheatre;
        if (HasModule(0x0600, 2)) e |= eAuxOnGroups;
        if (s.FindChannelIndex(0x0102) >= 0) e |= eSync;
        if (s.FindChannelIndex(0x0E07) < 0) e |= eSyncFX;
        if (s.Items(s.FindChannelIndex(static_cast<uint16_t>(InputPortOfRack(1) << 8)))->ChannelTitle.str() == "New")
            e |= eWaves;
        if (HasModule(0x0101, 19)) e |= eExternalIn;
        if (HasModule(0x0600, 19)) e |= eExternalGroup;
        if (HasModule(0x0101, 26) && s.ControllerScope[26 - 1] == FullSet256()) e |= eTamblor;
        if (s.FindChannelIndex(0x1800) >= 0 && s.FindChannelIndex(0x1801) >= 0) e |= eCargo;
        return e;
    }
};

TEST_F(SnapshotListConvertLoadTest, TheFilesVersionAndModelsChooseTheConversions) {
    constexpr uint32_t eOld = eAuxOnGroups | eSync | eCargo | eWaves | eExternalIn | eExternalGroup;
    struct tCase {
        uint16_t Version;
        uint8_t FileType, RunningType;
        bool Theatre;
        uint8_t FileExtensions;
        uint32_t Effects;
    } cases[] = {
        {664, 14, 14, true, extTheatre, eTheatre | eOld},
        {665, 14, 14, true, extTheatre, eOld},
        {665, 14, 14, true, 0, eTheatre | eOld},
        {665, 14, 14, false, 0, eOld},
        {669, 14, 14, false, 0, eOld},
        {670, 14, 14, false, 0, eOld & ~eAuxOnGroups},
        {704, 14, 14, false, 0, eSync | eCargo | eWaves | eExternalIn | eExternalGroup},
        {705, 14, 14, false, 0, eWaves | eExternalIn | eExternalGroup},
        {749, 14, 14, false, 0, eWaves | eExternalIn | eExternalGroup},
        {750, 14, 14, false, 0, eExternalIn | eExternalGroup},
        {963, 14, 14, false, 0, eExternalIn | eExternalGroup},
        {964, 14, 14, false, 0, eExternalGroup},
        {1123, 14, 14, false, 0, eExternalGroup},
        {1124, 14, 14, false, 0, 0},
        // Loaded into a model with branded processing from one without, or from an older file:
        // only the insert rack's channels are brought in line.
        {2219, 14, 26, false, 0, eTamblor | eCargo},
        {2219, 14, 21, false, 0, eTamblor | eCargo},
        {1099, 26, 23, false, 0, eTamblor | eCargo | eExternalGroup},
        {1100, 26, 23, false, 0, eExternalGroup},
        {2219, 27, 26, false, 0, 0},
        {2219, 26, 22, false, 0, 0},
        {2219, 26, 14, true, extTheatre, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.Version << " file " << int(c.FileType) << " into "
                                          << int(c.RunningType) << (c.Theatre ? " T" : ""));
        TakeOldSnapshots();
        Session().ConsoleType = c.RunningType;
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        ConvertLoadedSnapshotList(SnapshotList(), c.Version, c.FileType, c.FileExtensions);
        EXPECT_EQ(Effects(), c.Effects);
        EXPECT_EQ(UserCountMismatches(SnapshotList()), "");
        ConsoleMapGlobals().TheatreFlag = false;
    }
}

TEST_F(SnapshotListConvertLoadTest, AnEmptyListOnlyHasTheGroupsTakeTheFaderModuleScope) {
    ConsoleMapGlobals().TheatreFlag = true;
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    inputs.GlobalModuleRecallScope = 0;
    IncludeSet256(inputs.GlobalControllerRecallScope, 33);
    Session().ConsoleType = 26;
    ConvertLoadedSnapshotList(SnapshotList(), 600, 14, 0);
    EXPECT_EQ(inputs.GlobalModuleRecallScope, 1u << 22);
    EXPECT_EQ(SnapshotList().Count(), 0);
    EXPECT_EQ(SnapshotList().Pool->Count(), 0);
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotListConvertLoadTest
