// The partial reload: chosen channel ranges and sections of a second session taken into the
// running console through the load command, wired as the program is; everything not chosen,
// and everything when the second session is damaged, stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "foundation/ChannelQueries.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/RTControls.h"
#include "foundation/SharedState.h"
#include "modules/ModuleDefinitionRows.h"
#include "session/ConsoleDrives.h"
#include "session/ConsoleSession.h"
#include "session/PartialLoad.h"
#include "session/SessionLoad.h"
#include "snapshots/SnapshotData.h"
#include "tests/MessageLines.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SessionNetCallsDouble.h"

namespace zx::test_PartialLoadTest {

namespace {

namespace fs = std::filesystem;
using mainunittest::MainFormFixture;
using statedump::ProgramStateDump;
using statedump::SameState;

// A controller whose value a channel snapshot keeps (never the one a reload leaves alone).
// The fader module's first where the channel has one.
tController* Probe(tChannel& Ch) {
    tController* first = nullptr;
    for (tModule* m : Ch)
        for (tController* c : *m) {
            if (!c->Lib || (c->Lib->SnapshotType != 1 && c->Lib->SnapshotType != 3)) continue;
            if (m->ID.Module == mtFader && c->ID.Parameter == 231) continue;
            if (m->ID.Module == mtFader) return c;
            if (!first) first = c;
        }
    return first;
}

// Every channel's probe value by channel ID.
std::map<uint16_t, float> ProbeValues() {
    std::map<uint16_t, float> v;
    for (tGroup* g : *Console())
        for (tChannel* ch : *g)
            if (tController* c = Probe(*ch)) v[ch->DataRec.ID] = c->NextValue;
    return v;
}

// Every channel's name and the values of all its controllers that a snapshot keeps (the name
// label's own value announces a rename), by channel ID.
bool Stored(const tChannel& Ch, const tController& C) {
    return C.Lib && (C.Lib->SnapshotType == 1 || C.Lib->SnapshotType == 3) && &C != Ch.LabelControl;
}
struct tChannelFields {
    std::string Name;
    std::vector<float> Values;
    bool operator==(const tChannelFields&) const = default;
};
std::map<uint16_t, tChannelFields> ChannelFields() {
    std::map<uint16_t, tChannelFields> v;
    for (tGroup* g : *Console())
        for (tChannel* ch : *g) {
            tChannelFields& f = v[ch->DataRec.ID];
            f.Name = ch->DataRec.Title.str();
            for (tModule* m : *ch)
                for (tController* c : *m)
                    if (Stored(*ch, *c)) f.Values.push_back(c->NextValue);
        }
    return v;
}

class PartialLoad : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tUpward<tFormCalls>::Register(&Forms);
        Globals().ProgramFolder = Folder;
        Globals().SessionFile = Folder + "/_session.ses";
        ConsoleDrives().DataDirectory = Folder + "/drives";
        ConsoleDrives().InternalDrive = 'D';
        fs::create_directories(Folder + "/drives/D/Projects/Show");
        // The running session: a type 21 console.
        WriteSession("drives/D/Projects/Show/running.ses", 21);
        Session().ConsoleType = 21;
        Load("running.ses");
        Running = ProbeValues();
        // The second session: every probe moved, snapshots, racks of its own.
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (tController* c = Probe(*ch)) {
                    c->SetFromSnapshot(true, c->NextValue < 0.5f ? 1.0f : 0.0f);
                    SetChannelName(*ch, "B" + std::to_string(ch->DataRec.ID & 0xFF));
                }
        snaptest::TakeSharedSnapshots(SnapshotList(), 3, 2);
        for (tConsoleSnapshot* s : SnapshotList()) s->MacroIndex = 0;
        Rack(5).Kind = 7;
        Rack(5).PortIndexByte = 3;
        // The program's header names the build and the console model it runs as.
        Shared().ProgramBuild = Session().SessionFileVersion;
        for (tHeaderTemplate& h : Globals().HeaderTemplates)
            std::memcpy(h.data() + HeaderCodeOffset, ConsoleModel(21).Code.data(), HeaderCodeLength);
        ASSERT_EQ(SaveSessionFile(Drive("other.ses"), fkSession), 0);
        // What a whole load of the second session gives.
        Load("other.ses");
        Other = ProbeValues();
        OtherFields = ChannelFields();
        FileRacks = RackTable().ToBytes();
        Load("running.ses");
        ASSERT_EQ(ProbeValues(), Running);
        RunningFields = ChannelFields();
        ASSERT_EQ(SnapshotList().Count(), 0);
        SetSessionModified(false);
    }
    void TearDown() override {
        Shared().ProgramBuild = OldBuild;
        MainFormFixture::TearDown();
    }
    std::string Drive(const std::string& Name) const { return Folder + "/drives/D/Projects/Show/" + Name; }
    void Load(const std::string& Name) {
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\" + Name, false);
        ASSERT_EQ(SessionLoadGlobals().LastLoadResult, 0) << Name;
        ASSERT_EQ(Session().SessionFileName, Drive(Name));
    }
    void Choose(std::initializer_list<uint16_t> Elements) {
        for (uint16_t e : Elements) PartialLoadChoice().Include(e, true);
        SessionLoadGlobals().PartialLoad = true;
    }
    void SetRange(uint8_t Type, uint16_t First, uint16_t Last) { PartialLoadChoice().Range(Type) = {First, Last}; }

    testsupport::tFormCallsDouble Forms;
    const uint16_t OldBuild = Shared().ProgramBuild;
    std::map<uint16_t, float> Running, Other;
    std::map<uint16_t, tChannelFields> RunningFields, OtherFields;
    tRackTableBytes FileRacks{};
};

// Each range kind takes the channels of its type within its range, counted from 1, from the
// second session; every other channel keeps its value, the running session its name and date.
TEST_F(PartialLoad, EachRangeKindTakesItsChannelsWithinTheRange) {
    struct tCase {
        const char* Name;
        uint16_t Element;
        uint8_t Type;
        uint16_t First, Last;
    };
    const tCase cases[] = {
        {"inputs 1..8", 177, ctInputs, 1, 8},
        {"inputs 3..3", 177, ctInputs, 3, 3},
        {"matrix inputs 2..3", 191, ctMatrixInputs, 2, 3},
        {"matrix outputs 1..4", 192, ctMatrixOutputs, 1, 4},
        {"graphic eqs 2..2", 193, ctGraphicEQs, 2, 2},
    };
    const std::string name = Session().SessionFileName;
    const double date = SessionLoadGlobals().SessionFileDate;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load("running.ses");
        ResetPartialLoad();
        SetSessionModified(false);
        Choose({c.Element});
        SetRange(c.Type, c.First, c.Last);
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\other.ses", false);
        EXPECT_EQ(SessionLoadGlobals().LastLoadResult, 0);
        int32_t taken = 0, moved = 0;
        for (const auto& [id, value] : ProbeValues()) {
            const bool inRange = (id >> 8) == c.Type && (id & 0xFF) + 1 >= c.First && (id & 0xFF) + 1 <= c.Last;
            if (inRange) ++taken;
            if (inRange && Other.at(id) != Running.at(id)) ++moved;
            EXPECT_EQ(value, inRange ? Other.at(id) : Running.at(id)) << "channel " << std::hex << id;
        }
        // Field by field: a taken channel is as a whole load of the file leaves it, every other
        // one as it was.
        for (const auto& [id, fields] : ChannelFields()) {
            const bool inRange = (id >> 8) == c.Type && (id & 0xFF) + 1 >= c.First && (id & 0xFF) + 1 <= c.Last;
            const tChannelFields& want = inRange ? OtherFields.at(id) : RunningFields.at(id);
            EXPECT_TRUE(fields == want) << "channel " << std::hex << id << " " << fields.Name;
        }
        EXPECT_EQ(taken, c.Last - c.First + 1);
        EXPECT_GT(moved, 0);
        EXPECT_EQ(Session().SessionFileName, name);
        EXPECT_EQ(SessionLoadGlobals().SessionFileDate, date);
        EXPECT_TRUE(GlobalTables().SessionModified);
        EXPECT_EQ(SnapshotList().Count(), 0);
        EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Running);
        // The choice is used once: the next load is whole again.
        EXPECT_FALSE(SessionLoadGlobals().PartialLoad);
    }
}

// Replacing the snapshots takes the file's list and leaves every channel; without macros the
// snapshots fire none, with them they keep their macros.
TEST_F(PartialLoad, ReplacingSnapshotsTakesTheFilesListAlone) {
    const struct {
        std::initializer_list<uint16_t> Elements;
        int32_t MacroIndex;
    } cases[] = {{{210}, -1}, {{210, 248}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MacroIndex);
        Load("running.ses");
        ResetPartialLoad();
        Choose(c.Elements);
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\other.ses", false);
        ASSERT_EQ(SnapshotList().Count(), 3);
        EXPECT_EQ(SnapshotList().Items(2)->Name.str(), "Cue 3");
        for (const tConsoleSnapshot* s : SnapshotList()) EXPECT_EQ(s->MacroIndex, c.MacroIndex);
        EXPECT_EQ(ChannelFields(), RunningFields);
        EXPECT_NE(RackTable().ToBytes(), FileRacks);
    }
}

// The audio I/O devices bring the rack table and the port channels, and no section.
TEST_F(PartialLoad, AudioIODevicesBringTheRackTableAndNoSection) {
    Choose({246});
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\other.ses", false);
    EXPECT_EQ(RackTable().ToBytes(), FileRacks);
    EXPECT_EQ(SnapshotList().Count(), 0);
    int32_t moved = 0;
    for (const auto& [id, value] : ProbeValues()) {
        const uint8_t t = static_cast<uint8_t>(id >> 8);
        const bool port = t >= 27 && t <= 126;
        EXPECT_EQ(value, port ? Other.at(id) : Running.at(id)) << std::hex << id;
        if (port && Other.at(id) != Running.at(id)) ++moved;
    }
    EXPECT_GT(moved, 0);
    // Field by field: the port channels as the file has them, the ranged kinds as they were
    // (a socket's gain follows its rack, so channels fed by sockets may change with the table).
    for (const auto& [id, fields] : ChannelFields()) {
        const uint8_t t = static_cast<uint8_t>(id >> 8);
        if (t >= 27 && t <= 126) EXPECT_TRUE(fields == OtherFields.at(id)) << std::hex << id;
        else if (t <= 4 || (t >= 15 && t <= 17)) EXPECT_TRUE(fields == RunningFields.at(id)) << std::hex << id;
    }
}

// A partial load cancels mirroring and tells the networked consoles nothing.
TEST_F(PartialLoad, MirroringIsCancelledAndThePeersHearNothing) {
    std::vector<std::string> journal;
    testsupport::tSessionNetCallsDouble net{journal};
    testsupport::tLinkCallsDouble links;
    links.OnNetBroadcastCommandText = [&journal](uint16_t id, uint16_t, int32_t, const std::string& t) {
        journal.push_back("net " + std::to_string(id) + " " + t);
    };
    net.Connected = net.Mirrored = true;
    Choose({177});
    SetRange(ctInputs, 1, 2);
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\other.ses", true);
    EXPECT_EQ(SessionLoadGlobals().LastLoadResult, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"cancel mirroring"});
}

// A second session that fails a check anywhere changes nothing, whatever was chosen.
TEST_F(PartialLoad, ADamagedSecondSessionChangesNothing) {
    std::vector<uint8_t> bytes = sessiontest::ReadBytes(Drive("other.ses"));
    // The header stays sound; the object ID opening the last section is wrong.
    int32_t last = 1;
    while (last + 1 < DirectoryEntries && bytes[hoObjectIDs + size_t(last) + 1] != 0) ++last;
    const size_t entry = hoObjectAddresses + 4 * size_t(last);
    const uint32_t at = bytes[entry] | bytes[entry + 1] << 8 | bytes[entry + 2] << 16 | uint32_t(bytes[entry + 3]) << 24;
    ASSERT_LT(at + 1, bytes.size());
    bytes[at] ^= 0xFF;
    bytes[at + 1] ^= 0xFF;
    sessiontest::WriteBytes(Drive("damaged.ses"), bytes);
    Choose({177, 194, 191, 192, 193, 210, 219, 235, 246, 248, 212, 228, 243});
    SetRange(ctInputs, 1, 8);
    RTControls().TallyQueue.Clear();
    const std::string before = ProgramStateDump();
    testsupport::tMessageLines shown;
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\Show\\damaged.ses", false);
    EXPECT_NE(SessionLoadGlobals().LastLoadResult, 0);
    EXPECT_FALSE(shown.Lines.empty());
    EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Running);
    RTControls().TallyQueue.Clear();
    const std::string after = ProgramStateDump();
    EXPECT_TRUE(SameState(before, after));
    EXPECT_FALSE(GlobalTables().SessionModified);
    EXPECT_EQ(ProbeValues(), Running);
}

// The set's stored form: byte k holds elements 176 + 8k up, lowest bit first.
TEST(PartialLoadChoice, TheSetIsTenBytesLowestElementFirst) {
    tPartialLoadChoice c;
    for (uint16_t e : {176, 177, 194, 210, 255, 175, 256}) c.Include(e, true);
    const std::array<uint8_t, 10> expected = {0x03, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(c.SetBytes(), expected);
    EXPECT_TRUE(c.Meets(200, 210));
    EXPECT_FALSE(c.Meets(195, 209));
    EXPECT_FALSE(c.Has(175));
}

} // namespace

} // namespace zx::test_PartialLoadTest
