// The spill sets table: its stored block against bytes written out by hand, shorter and
// longer stored blocks, renaming, and the surface bank settings block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "surfaces/SpillSets.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpillSetsTest {

using namespace zx;

namespace {

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

class SpillSetsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllUnits(); }
    void TearDown() override { ResetAllUnits(); }

    static std::string Stored() {
        tPXStream S;
        StoreSpillSetsSection(S);
        return ToHex(S.Bytes());
    }
    static void Load(const std::string& HexText) {
        tPXStream S(Hex(HexText));
        LoadSpillSetsSection(S);
        EXPECT_TRUE(S.Finished());
    }
};

TEST_F(SpillSetsTest, TheTableIsStoredAsTwentyBytesPerSet) {
    // Before a session is loaded every name is empty and every colour 0.
    EXPECT_EQ(Stored(), ToHex(Hex("80 02" + Zeros(640))));

    const std::string block = "80 02" + Zeros(20) + " 03 4b 65 79" + Zeros(12) + " 40 80 c0 00" + Zeros(29 * 20) +
                              " 0f 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 01 02 03 04";
    Load(block);
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "");
    EXPECT_EQ(ChannelSetTable().Sets[1].Name.str(), "Key");
    EXPECT_EQ(ChannelSetTable().Sets[1].Colour, 0x00C08040u);
    EXPECT_EQ(ChannelSetTable().Sets[31].Name.str(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(ChannelSetTable().Sets[31].Colour, 0x04030201u);
    EXPECT_EQ(Stored(), ToHex(Hex(block)));
}

TEST_F(SpillSetsTest, ShorterBlocksLeaveTheRestZeroAndLongerOnesAreCut) {
    Load("14 00 02 41 42" + Zeros(13) + " ff 00 00 00");
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "AB");
    EXPECT_EQ(ChannelSetTable().Sets[0].Colour, 0xFFu);
    EXPECT_EQ(ChannelSetTable().Sets[1].Name.str(), "");

    Load("82 02" + Zeros(640) + " ee ee");
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.str(), "");
    EXPECT_EQ(Stored(), ToHex(Hex("80 02" + Zeros(640))));

    // A name length above 15 reads 15 characters, never past the record.
    Load("80 02 ff 41" + Zeros(18) + Zeros(620));
    EXPECT_EQ(ChannelSetTable().Sets[0].Name.size(), 15u);
}

TEST_F(SpillSetsTest, RenamingKeepsFifteenCharactersOfTheSetsInUse) {
    const struct {
        int32_t Index;
        const char* Text;
        const char* Name;   // of set Index, or of set 0 when outside
    } cases[] = {
        {0, "Brass and Woodwind", "Brass and Woodw"},
        {23, "Last", "Last"},
        {24, "Beyond", ""},
        {-1, "Before", ""},
    };
    for (const auto& c : cases) {
        ResetAllUnits();
        RenameSetCommand(c.Index, c.Text);
        const int32_t shown = c.Index >= 0 && c.Index < SpillSetCount ? c.Index : 0;
        EXPECT_EQ(ChannelSetTable().Sets[size_t(shown)].Name.str(), c.Name) << c.Index;
    }
}

TEST_F(SpillSetsTest, TheSurfaceBankSettingsBlockIsTheLayerBlock) {
    const std::string block = "80 01 01 02" + Zeros(380) + " 03 04";
    tPXStream in(Hex(block));
    LoadSurfaceBankSettingsSection(in);
    EXPECT_EQ(Session().SurfaceLayerBlock[1], 2);
    EXPECT_EQ(Session().SurfaceLayerBlock[383], 4);
    tPXStream out;
    StoreSurfaceBankSettingsSection(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(block)));
}

} // namespace

}  // namespace zx::test_SpillSetsTest
