// HD-SDI records through the session file as the wired program loads and saves it: the list
// section read from hand-written bytes (short, exact and long records), found by its rack and
// slot afterwards, used by the commands, and written back whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/SharedState.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/HDSDI.h"
#include "platform/Version.h"
#include "session/Filing.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HDSDISessionTest {

namespace {

// Rack 1 card 0 stored whole: 5 frames video delay on, audio delay on with 260 ms on channel
// 2, routes of a new card.
const std::string kExact = "52 00 00 01 00 05 01 01 00 00 04 01" + ZeroHex(28) + ZeroHex(16) +
                           " 01 02 03 04 05 06 07 08 01 02 03 04 05 06 07 08" + ZeroHex(8) + " 00 00";
// Rack 2 card 3 of an older layout: size, key and six field bytes.
const std::string kShortStored = "0a 00 03 02 05 07 01 00 2c 01";
const std::string kShortHeld = "52 00 03 02 05 07 01 00 2c 01" + ZeroHex(72);
// Rack 3 card 1 of a longer layout: two bytes more than this program knows.
const std::string kLongHeld = "52 00 01 03 0f 02" + ZeroHex(76);
const std::string kLongStored = "54 00 01 03 0f 02" + ZeroHex(76) + " ee ee";

class HDSDISession : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // The program runs as a ZX7 of this build from its folder: the files it saves say so.
        SetConsoleFolder(14, Folder);
        Shared().ProgramBuild = ProgramVersion().Build;
    }
    // A small ZX7 console saved with the builder, its section 207 the given bytes.
    std::string WriteSession(const std::string& Section207) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        if (!Section207.empty()) b.Add(207, Hex(Section207));
        return b.Write(Folder + "/hd.ses");
    }
    static int32_t Load(const std::string& File) {
        ResetSession();
        tLoadContext context;
        context.ConsoleType = 14;
        return LoadSessionFile(File, fkDetect, false, context);
    }
    static std::string Held(int32_t nRack, int32_t Slot) {
        const std::optional<tHDSDIrec> r = FindHDSDIRecord(nRack, Slot);
        return r ? ToHex(r->ToBytes()) : "none";
    }
};

TEST_F(HDSDISession, ALoadedListIsFoundByRackAndSlotAndSavedWhole) {
    // Stored out of key order; the list is looked up by key.
    const std::string file = WriteSession("cf 00 03 00 00 00 " + kShortStored + " " + kExact + " " + kLongStored);
    ASSERT_EQ(Load(file), 0);
    EXPECT_EQ(Held(2, 3), kShortHeld);
    EXPECT_EQ(Held(1, 0), kExact);
    EXPECT_EQ(Held(3, 1), kLongHeld);
    EXPECT_EQ(Held(2, 2), "none");

    // The program's own save writes every record whole, in key order, and loads again.
    const std::string saved = Folder + "/saved.ses";
    ASSERT_EQ(SaveSessionFile(saved, fkSession), 0);
    const std::string bytes = ToHex(sessiontest::ReadBytes(saved));
    EXPECT_NE(bytes.find("cf 00 03 00 00 00 " + kExact + " " + kShortHeld + " " + kLongHeld), std::string::npos);
    ASSERT_EQ(Load(saved), 0);
    EXPECT_EQ(Held(1, 0), kExact);
    EXPECT_EQ(Held(2, 3), kShortHeld);
    EXPECT_EQ(Held(3, 1), kLongHeld);
}

TEST_F(HDSDISession, AShortLoadedRecordTakesCommandsOnTheFieldsItLacked) {
    ASSERT_EQ(Load(WriteSession("cf 00 01 00 00 00 " + kShortStored)), 0);
    Rack(2).PortCode = 5;
    Rack(2).ConnectMode = 2;
    std::vector<std::string> sent;
    testsupport::tLinkCallsDouble links;
    testsupport::tRackMessageEngineDouble engine;
    engine.OnRackMessage = [&](const tEngineHeader&, uint16_t Type, uint8_t, uint16_t, std::span<const uint8_t> Data) {
        const std::span<const uint8_t> b = testsupport::CardCommandBytes(Data);
        if (Type == 2955) sent.push_back(ToHex(std::vector<uint8_t>(b.begin(), b.end())));
    };
    // Output socket 8 feeds embedded channel 16.
    CommandList().Execute(HDSDICommandSection, hdEmbedRoute, 2 * 256 + 3 * 8 + 7, 16, false);
    EXPECT_EQ(FindHDSDIRecord(2, 3).value().EmbedRoutes[15], 8);
    // Parameter 63 := source 23 (output socket 8).
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "04 41 3f 17 43 58");
}

TEST_F(HDSDISession, ASessionWithoutTheSectionHoldsNoRecords) {
    NewHDSDIRecord(1, 0);
    const std::string file = WriteSession("");
    ASSERT_EQ(Load(file), 0);
    ASSERT_TRUE(SocketMapState().HDSDIList);
    EXPECT_EQ(SocketMapState().HDSDIList->Count(), 0);
}

} // namespace

} // namespace zx::test_HDSDISessionTest
