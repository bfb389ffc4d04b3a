// The partial reload: chosen channel ranges and sections of a second session taken into the
// running console through the load command, wired as the program is; everything not chosen,
// and everything when the second session is damaged, stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/RTControls.h"
#include "foundation/SharedState.h"
#include "modules/ModuleDefinitionRows.h"
#include "session/ConsoleSession.h"
#include "session/PartialLoad.h"
#include "session/SessionLoad.h"
#include "snapshots/SnapshotData.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/PartialLoadForm.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotForms.h"
#include "tests/MessageLines.h"
#include "tests/TestHex.h"
#include "tests/session/LoadCommandsTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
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

// The two sessions every test starts from, and what whole loads of them give: the same for
// every test, so they are made once per process and written out again for the next test,
// which then loads only the running one.
struct tMadeSessions {
    std::vector<uint8_t> RunningBytes, OtherBytes;
    uint16_t Build = 0;
    std::map<uint16_t, float> Running, Other;
    std::map<uint16_t, tChannelFields> RunningFields, OtherFields;
    tRackTableBytes FileRacks{};
};
std::optional<tMadeSessions>& MadeSessions() {
    static std::optional<tMadeSessions> made;
    return made;
}

class PartialLoad : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tUpward<tFormCalls>::Register(&Forms);
        loadtest::UseDrives(Folder);
        fs::create_directories(Folder + "/drives/D/Projects/Show");
        if (!MadeSessions()) {
            ASSERT_NO_FATAL_FAILURE(MakeSessions());
        } else {
            const tMadeSessions& made = *MadeSessions();
            sessiontest::WriteBytes(Drive("running.ses"), made.RunningBytes);
            sessiontest::WriteBytes(Drive("other.ses"), made.OtherBytes);
            NameTheProgram(made.Build);
            Session().ConsoleType = 21;
            Load("running.ses");
        }
        const tMadeSessions& made = *MadeSessions();
        Running = made.Running;
        Other = made.Other;
        RunningFields = made.RunningFields;
        OtherFields = made.OtherFields;
        FileRacks = made.FileRacks;
        ASSERT_EQ(ProbeValues(), Running);
        ASSERT_EQ(SnapshotList().Count(), 0);
        SetSessionModified(false);
    }
    // The running session, a type 21 console, and a second one saved from it with every probe
    // moved, snapshots and racks of its own; each loaded whole for what it gives.
    void MakeSessions() {
        tMadeSessions made;
        WriteSession("drives/D/Projects/Show/running.ses", 21);
        Session().ConsoleType = 21;
        Load("running.ses");
        made.Running = ProbeValues();
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                if (tController* c = Probe(*ch)) {
                    c->SetFromSnapshot(true, c->NextValue < 0.5f ? 1.0f : 0.0f);
                    SetChannelName(*ch, std::string("B").append(std::to_string(ch->DataRec.ID & 0xFF)));
                }
        snaptest::TakeSharedSnapshots(SnapshotList(), 3, 2);
        for (tConsoleSnapshot* s : SnapshotList()) s->MacroIndex = 0;
        Rack(5).Kind = 7;
        Rack(5).PortIndexByte = 3;
        made.Build = Session().SessionFileVersion;
        NameTheProgram(made.Build);
        ASSERT_EQ(SaveSessionFile(Drive("other.ses"), fkSession), 0);
        Load("other.ses");
        made.Other = ProbeValues();
        made.OtherFields = ChannelFields();
        made.FileRacks = RackTable().ToBytes();
        Load("running.ses");
        ASSERT_EQ(ProbeValues(), made.Running);
        made.RunningFields = ChannelFields();
        made.RunningBytes = sessiontest::ReadBytes(Drive("running.ses"));
        made.OtherBytes = sessiontest::ReadBytes(Drive("other.ses"));
        MadeSessions() = std::move(made);
    }
    // The program's header names the build and the console model it runs as.
    static void NameTheProgram(uint16_t Build) {
        Shared().ProgramBuild = Build;
        for (tHeaderTemplate& h : Globals().HeaderTemplates)
            std::memcpy(h.data() + HeaderCodeOffset, ConsoleModel(21).Code.data(), HeaderCodeLength);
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
    // "damaged.ses": the second session with a sound header and a wrong object ID opening
    // its last section.
    void WriteDamagedCopy() {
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
    const double date = LoadedSessionFile().SessionFileDate;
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
        EXPECT_EQ(LoadedSessionFile().SessionFileDate, date);
        EXPECT_TRUE(SessionFlags().SessionModified);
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
        if (t >= 27 && t <= 126) {
            EXPECT_TRUE(fields == OtherFields.at(id)) << std::hex << id;
        } else if (t <= 4 || (t >= 15 && t <= 17)) {
            EXPECT_TRUE(fields == RunningFields.at(id)) << std::hex << id;
        }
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
    ASSERT_NO_FATAL_FAILURE(WriteDamagedCopy());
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
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_EQ(ProbeValues(), Running);
}

// ---- Adding snapshots of a second session ----

// The touch helpers of the form tests.
struct Touch : zx::testing::TouchFixture {
    using TouchFixture::Flush;
    using TouchFixture::Tap;
    using TouchFixture::TapControl;
};

// The fader-module value a snapshot stores for a channel (the hand-built snapshots' module 12).
float FaderValue(const tConsoleSnapshot& S, uint16_t ChannelID) {
    const int32_t i = S.FindChannelIndex(ChannelID);
    if (i < 0) return -1;
    const tChannelSnapshot& c = *S.Items(i);
    const int32_t m = c.FindModuleIndex(12);
    return m < 0 ? -1 : c.Items(m)->Data.at(0).Value;
}

std::vector<std::string> NamesAndNumbers(const tSnapshotList& L) {
    std::vector<std::string> v;
    for (const tConsoleSnapshot* s : L) v.push_back(s->Name.str() + " " + SnapshotNumberToStr(s->Number));
    return v;
}

class AddSnapshots : public PartialLoad {
protected:
    void SetUp() override {
        PartialLoad::SetUp();
        // The running session's own: Cue 1 (1.00) and Cue 2 (2.00), the second current.
        snaptest::TakeSharedSnapshots(SnapshotList(), 2, 2);
        SnapshotList().CurrentSnapshotIndex = 1;
        SnapshotGlobals().SnapshotsModified = false;
    }
    // The second session's snapshots; Cue 1 renumbered 1.5 and Cue 3 2.00, Cue 3 in a group
    // the running session does not have; Cue 3's second channel moved to an input the console
    // lacks and given an FX channel.
    std::unique_ptr<tSnapshotList> ReadOther() {
        std::unique_ptr<tSnapshotList> file;
        EXPECT_EQ(ReadFileSnapshots(Drive("other.ses"), file), 0);
        if (!file || file->Count() != 3) {
            ADD_FAILURE() << "the second session's snapshots";
            return file;
        }
        file->Items(0)->Number = 150;
        tConsoleSnapshot& third = *file->Items(2);
        third.Number = 200;
        third.GroupNumber = 3;
        EXPECT_EQ(Console()->FindChannelID(Missing), nullptr);
        third.Items(third.FindChannelIndex(0x0102))->ChannelID = Missing;
        auto fx = std::make_unique<tChannelSnapshot>(file.get(), &third, false, 0);
        fx->ChannelID = FXChannel;
        third.AppendChannelSnapshot(std::move(fx));
        third.SortChannelSnapshots();
        return file;
    }
    static constexpr uint16_t Missing = 0x01F0;
    static constexpr uint16_t FXChannel = uint16_t(ctFX << 8 | 5);
};

// The chosen snapshots join the running list by number (an equal number after the running
// one), keep their values and names, share their module snapshots through the running pool,
// lose the channels the console lacks (FX channels stay), and fire no macro unless macros
// are chosen too; the running current snapshot stays current.
TEST_F(AddSnapshots, ChosenSnapshotsJoinTheRunningListFieldByField) {
    for (const bool keepMacros : {false, true}) {
        SCOPED_TRACE(keepMacros ? "with macros" : "without macros");
        ReplaceSnapshotList(nullptr);
        snaptest::TakeSharedSnapshots(SnapshotList(), 2, 2);
        SnapshotList().CurrentSnapshotIndex = 1;
        tConsoleSnapshot* runningSecond = SnapshotList().Items(1);
        std::unique_ptr<tSnapshotList> file = ReadOther();
        ASSERT_TRUE(file && file->Count() == 3);
        const std::vector<const tConsoleSnapshot*> chosen = {file->Items(2), file->Items(0)};
        const tConsoleSnapshot* first = file->Items(0);
        const tConsoleSnapshot* third = file->Items(2);

        EXPECT_EQ(CopySelectedSnapshots(std::move(file), chosen, keepMacros), 2);
        tSnapshotList& L = SnapshotList();
        EXPECT_EQ(NamesAndNumbers(L),
                  (std::vector<std::string>{"Cue 1 1.00", "Cue 1 1.50", "Cue 2 2.00", "Cue 3 2.00"}));
        ASSERT_EQ(L.Items(1), first);
        ASSERT_EQ(L.Items(3), third);
        EXPECT_EQ(L.CurrentSnapshotIndex, 2);
        EXPECT_EQ(L.Items(2), runningSecond);
        // The stored timing block: number 2.00, group 0, the macro link as chosen.
        EXPECT_EQ(ToHex(third->TimingBlock()),
                  "c8 00 00 00 00 00 00 00 00 00" + ZeroHex(20 + 8 + 3 + 32 + 4) +
                      (keepMacros ? " 00 00 00 00" : " ff ff ff ff"));
        EXPECT_EQ(first->MacroIndex, keepMacros ? 0 : -1);
        // Values as the second session stored them (Cue n, channel c: 10 (n - 1) + c).
        EXPECT_EQ(FaderValue(*first, 0x0101), 0.0f);
        EXPECT_EQ(FaderValue(*first, 0x0102), 1.0f);
        EXPECT_EQ(FaderValue(*third, 0x0101), 20.0f);
        EXPECT_EQ(third->FindChannelIndex(Missing), -1);
        EXPECT_GE(third->FindChannelIndex(FXChannel), 0);
        // Every console channel has its snapshot again; all of them live in the running store.
        int32_t channels = 0;
        for (tGroup* g : *Console())
            if (g->ID != ctFX) channels += g->Count();
        for (const tConsoleSnapshot* s : {first, third}) {
            EXPECT_EQ(s->Count(), channels + (s == third ? 1 : 0));
            EXPECT_EQ(s->List, &L);
            for (const tChannelSnapshot* c : *s) {
                EXPECT_EQ(c->List, &L);
                for (tModuleSnapshot* m : *c) {
                    EXPECT_EQ(m->Pool, L.Pool.get());
                    EXPECT_GE(L.Pool->IndexOf(m), 0);
                }
            }
        }
        // The second session's shared input values stay shared by the two added snapshots.
        const int32_t in1 = first->Items(first->FindChannelIndex(0x0101))->FindModuleIndex(1);
        const int32_t in3 = third->Items(third->FindChannelIndex(0x0101))->FindModuleIndex(1);
        ASSERT_GE(in1, 0);
        ASSERT_GE(in3, 0);
        EXPECT_EQ(first->Items(first->FindChannelIndex(0x0101))->Items(in1),
                  third->Items(third->FindChannelIndex(0x0101))->Items(in3));
        EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
    }
}

// A second session that fails a check gives nothing to choose from and changes nothing.
TEST_F(AddSnapshots, ADamagedSecondSessionGivesNoSnapshotsAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(WriteDamagedCopy());
    RTControls().TallyQueue.Clear();
    const std::string before = ProgramStateDump();
    testsupport::tMessageLines shown;
    std::unique_ptr<tSnapshotList> file;
    EXPECT_NE(ReadFileSnapshots(Drive("damaged.ses"), file), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(shown.Lines.empty());
    EXPECT_NE(ReadFileSnapshots(Drive("absent.ses"), file), 0);
    RTControls().TallyQueue.Clear();
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
    EXPECT_EQ(NamesAndNumbers(SnapshotList()), (std::vector<std::string>{"Cue 1 1.00", "Cue 2 2.00"}));
}

// From the session browser, wired: "add snapshots" lists the second session's snapshots,
// touched rows are chosen and counted on the button, and Load adds them after asking about
// unsaved changes, without loading any section.
class AddSnapshotsForm : public AddSnapshots {
protected:
    void SetUp() override {
        AddSnapshots::SetUp();
        Owner = CreateForm<TForm>(nullptr);
        Owner->SetBounds(0, 0, 1536, 2048);
        Owner->Show();
        Path = Drive("running.ses");
        Browser = OpenLoadSessionForm(Owner, Path, "*.ses", ".ses", cmLoadSessionFile,
                                      {Folder + "/drives/D/Projects"});
        ASSERT_NE(Browser, nullptr);
        Forms.OnConfirm = [this](const std::string& Q) {
            Questions.push_back(Q);
            return Answer;
        };
    }
    void TearDown() override {
        if (PartialLoadForm()) PartialLoadForm()->Free();
        if (LoadSessionForm()) LoadSessionForm()->Free();
        Touch::Flush();
        Owner->Free();
        Touch::Flush();
        AddSnapshots::TearDown();
    }
    // A file's row of the browser touched.
    void TapFile(const std::string& Name) {
        TStringGrid& g = *Browser->Grid;
        int32_t row = 0;
        for (int32_t r = 1; r < g.RowCount() && row == 0; ++r)
            if (const tFileDisplayRec* rec = Browser->RowRec(r); rec && rec->FileName == Name) row = r;
        EXPECT_NE(row, 0) << Name;
        const TRect c = g.CellRect(0, row);
        Touch::Tap(*Browser, g.Left() + g.BorderWidth() + c.Left + 4, g.Top() + g.BorderWidth() + c.Top + 4);
    }
    // The second session's row touched and the partial load mode chosen.
    TPartialLoadForm& Open() {
        TapFile("other.ses");
        Touch::TapControl(*Browser, *Browser->PartialLoadButton);
        EXPECT_NE(PartialLoadForm(), nullptr);
        return *PartialLoadForm();
    }
    // A row of the import list touched.
    static void TapRow(TImportSnapshotsForm& L, int32_t Row) {
        TStringGrid& g = *L.Grid;
        const TRect c = g.CellRect(1, Row);
        Touch::Tap(L, g.Left() + g.BorderWidth() + c.Left + 4, g.Top() + g.BorderWidth() + c.Top + 4);
    }
    static std::vector<std::string> Rows(TImportSnapshotsForm& L) {
        std::vector<std::string> v;
        for (int32_t r = 1; r <= L.List.Count(); ++r) v.push_back(L.Grid->Cells(0, r) + " " + L.Grid->Cells(1, r));
        return v;
    }

    TForm* Owner = nullptr;
    std::string Path;
    TLoadSessionForm* Browser = nullptr;
    std::vector<std::string> Questions;
    bool Answer = false;
};

TEST_F(AddSnapshotsForm, TouchedRowsAreAddedOnLoad) {
    TPartialLoadForm& f = Open();
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add snapshots");
    EXPECT_TRUE(f.AddSnapshotsButton->Enabled());
    Touch::TapControl(f, *f.AddSnapshotsButton);
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    TImportSnapshotsForm& list = *f.ImportSnapshotsForm;
    EXPECT_EQ(list.TitleLabel1->Caption(), "Select Snapshots to Add");
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1.00 Cue 1", "2.00 Cue 2", "3.00 Cue 3"}));
    EXPECT_TRUE(PartialLoadChoice().Has(211));
    // No setlist is current: no row is grey.
    for (int32_t r = 1; r <= 3; ++r) EXPECT_FALSE(list.RowOutsideSetlist(r));

    TapRow(list, 1);
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add 1 snapshot");
    TapRow(list, 3);
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add 2 snapshots");
    TapRow(list, 3);
    TapRow(list, 3);
    ASSERT_EQ(f.SelectedSnapshots.size(), 2u);
    EXPECT_EQ(f.SelectedSnapshots[0]->Name.str(), "Cue 1");
    EXPECT_EQ(f.SelectedSnapshots[1]->Name.str(), "Cue 3");

    // Unsaved changes and the user declines: nothing added, Load released, the choice kept.
    SetSessionModified(true);
    Touch::TapControl(f, *f.LoadButton);
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_EQ(SnapshotList().Count(), 2);
    EXPECT_EQ(f.LoadButton->Value(), 0);
    EXPECT_EQ(f.SelectedSnapshots.size(), 2u);

    Answer = true;
    Touch::TapControl(f, *f.LoadButton);
    Touch::Flush();
    EXPECT_EQ(NamesAndNumbers(SnapshotList()),
              (std::vector<std::string>{"Cue 1 1.00", "Cue 1 1.00", "Cue 2 2.00", "Cue 3 3.00"}));
    // Macros were not chosen: the added snapshots (linked in the file) fire none.
    EXPECT_EQ(SnapshotList().Items(1)->MacroIndex, -1);
    EXPECT_EQ(SnapshotList().Items(3)->MacroIndex, -1);
    EXPECT_FALSE(SessionLoadGlobals().PartialLoad);
    EXPECT_EQ(ProbeValues(), Running);
    EXPECT_EQ(PartialLoadForm(), nullptr);
    EXPECT_EQ(LoadSessionForm(), nullptr);
}

// Another file's row touched while the list is open shows that file's snapshots; a damaged
// one drops the choice and closes the list, and nothing of the running session changes.
TEST_F(AddSnapshotsForm, AnotherRowChosenWhileTheListIsOpen) {
    ASSERT_NO_FATAL_FAILURE(WriteDamagedCopy());
    // The running session saved with its two snapshots, under another name.
    ASSERT_EQ(SaveSessionFile(Drive("two.ses"), fkSession), 0);
    SetSessionModified(false);
    Browser->Refresh();
    TPartialLoadForm& f = Open();
    // Shown, closed and shown again: the list's column widths are remembered from here on.
    for (int32_t i = 0; i < 3; ++i) {
        Touch::TapControl(f, *f.AddSnapshotsButton);
        Touch::Flush();
    }
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    TapRow(*f.ImportSnapshotsForm, 2);
    EXPECT_EQ(f.SelectedSnapshots.size(), 1u);

    TapFile("two.ses");
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    EXPECT_EQ(Rows(*f.ImportSnapshotsForm), (std::vector<std::string>{"1.00 Cue 1", "2.00 Cue 2"}));
    EXPECT_TRUE(f.SelectedSnapshots.empty());
    EXPECT_TRUE(PartialLoadChoice().Has(211));
    EXPECT_EQ(f.AddSnapshotsButton->Value(), 1);

    RTControls().TallyQueue.Clear();
    const std::string before = ProgramStateDump();
    testsupport::tMessageLines shown;
    TapFile("damaged.ses");
    Touch::Flush();
    EXPECT_FALSE(shown.Lines.empty());
    EXPECT_EQ(f.ImportSnapshotsForm, nullptr);
    EXPECT_EQ(f.FileSnapshots, nullptr);
    EXPECT_FALSE(PartialLoadChoice().Has(211));
    EXPECT_EQ(f.AddSnapshotsButton->Value(), 0);
    RTControls().TallyQueue.Clear();
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
}

// A grouped snapshot's number shows "+"; with a setlist current, rows whose console snapshot
// is not in it are grey.
TEST_F(AddSnapshotsForm, RowsShowGroupsAndTheCurrentSetlist) {
    TPartialLoadForm& f = Open();
    Touch::TapControl(f, *f.AddSnapshotsButton);
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    TImportSnapshotsForm& list = *f.ImportSnapshotsForm;
    f.FileSnapshots->Items(1)->GroupNumber = 1;
    list.FillGrid();
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1.00 Cue 1", "+2.00 Cue 2", "3.00 Cue 3"}));

    tSnapshotSetList& setlists = SnapshotSetList();
    tSetlistRec* setlist = setlists.CreateItem(-1);
    setlist->snapshotIndexList->AppendEntry(0, SnapshotList().Items(0));
    setlists.CurrentSetlistIndex = 0;
    // Row 3 has no console snapshot at its position.
    EXPECT_EQ((std::vector<bool>{list.RowOutsideSetlist(1), list.RowOutsideSetlist(2), list.RowOutsideSetlist(3)}),
              (std::vector<bool>{false, true, true}));
    setlists.CurrentSetlistIndex = -1;
    EXPECT_FALSE(list.RowOutsideSetlist(2));
}

// "select all" chooses every row; the add button up drops the choice and closes the list;
// "replace snapshots" takes the add button out.
TEST_F(AddSnapshotsForm, SelectAllAndTheButtonsKeepTheChoiceInStep) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> mirrored;
    links.OnNetBroadcastMirrorCommand = [&mirrored](uint16_t Section, uint16_t Sub, int32_t Index, bool, int32_t Value) {
        mirrored.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
    };
    const tUpwardOverride<tLinkCalls> linked(&links);
    TPartialLoadForm& f = Open();
    Touch::TapControl(f, *f.AddSnapshotsButton);
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    TImportSnapshotsForm& list = *f.ImportSnapshotsForm;
    Touch::TapControl(list, *list.AllSnapshotsButton);
    EXPECT_EQ(f.SelectedSnapshots.size(), 3u);
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add 3 snapshots");
    EXPECT_EQ(list.AllSnapshotsButton->Value(), 1);
    TapRow(list, 2);
    EXPECT_EQ(list.AllSnapshotsButton->Value(), 0);
    // "select all" is passed on to the mirrored consoles; a touched row is not.
    EXPECT_EQ(mirrored, (std::vector<std::string>{"1801/201 0 2"}));
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add 2 snapshots");

    Touch::TapControl(f, *f.AddSnapshotsButton);
    Touch::Flush();
    EXPECT_EQ(f.ImportSnapshotsForm, nullptr);
    EXPECT_TRUE(f.SelectedSnapshots.empty());
    EXPECT_FALSE(PartialLoadChoice().Has(211));
    EXPECT_EQ(f.AddSnapshotsButton->Value(), 0);
    EXPECT_EQ(f.AddSnapshotsButton->Caption(), "add snapshots");

    Touch::TapControl(f, *f.AddSnapshotsButton);
    ASSERT_NE(f.ImportSnapshotsForm, nullptr);
    Touch::TapControl(f, *f.LoadSnapshotsButton);
    Touch::Flush();
    EXPECT_TRUE(PartialLoadChoice().Has(210));
    EXPECT_FALSE(PartialLoadChoice().Has(211));
    EXPECT_EQ(f.AddSnapshotsButton->Value(), 0);
    EXPECT_EQ(f.ImportSnapshotsForm, nullptr);
    // Nothing but the replaced snapshots chosen: Load is a partial load of the file.
    EXPECT_EQ(SnapshotList().Count(), 2);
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
