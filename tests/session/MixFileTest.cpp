// Mix files against bytes written out by hand, failed writes that keep the old file, and
// the automation's session sections saved and loaded with the program wired.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/Streams.h"
#include "session/Filing.h"
#include "session/MixFiles.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MixFileTest {

using namespace zx;
using namespace zx::sessiontest;
namespace fs = std::filesystem;

namespace {

// The build number is fixed so that the header bytes can be written out by hand: 2242 is 0x08C2,
// stored low byte first as c2 08.
constexpr uint16_t Build = 2242;

// Turns a run of bytes into hex text, so that a failed comparison prints both sides readably. The
// caller must keep from + count within b, as the iterators are not checked here.
std::string Slice(const std::vector<uint8_t>& b, size_t from, size_t count) {
    return ToHex(std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(from),
                                      b.begin() + static_cast<std::ptrdiff_t>(from + count)));
}

class MixFileTest : public treetest::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        WireProgram();
        Folder = TempFolder("mix");
        Shared().ProgramBuild = Build;
        SetConsoleFolder(14, Folder);
        BuildConsole(14, treetest::SmallRec());
        ConsoleMapGlobals().ConsoleRec.BussingMode = 1;
        Session().FileTitle = "Show";
        Session().SessionTitle = "Evening";
        RecreateChannelBanks().CreateBank(nullptr);
    }
    // Units are reset before the base fixture tears down, and the folder goes last, when nothing
    // of the test should still be using its files.
    void TearDown() override {
        ResetAllUnits();
        TreeFixture::TearDown();
        fs::remove_all(Folder);
    }
    // Looks the fader up in the current console at every call, so a test that loads a session gets
    // the control of the console in place then. The ID's parts are stored in reverse: for channel
    // 1 the file has 21 0c 00 01 01, which is 33, 12, 0, 1, 1.
    static tController& Fader(uint8_t Channel) {
        tController* c = Console()->FindControllerID(MakeControlID(1, Channel, 0, 12, 33));
        if (!c) throw std::logic_error("no fader");
        return *c;
    }
    std::string Name(const std::string& N) const { return Folder + "/" + N; }
    std::string Folder;
};

// Input 1's fader at 0 (-10 dB) and at 40 (-5 dB), input 2's at 0 (0 dB).
const std::string MixBody =
    "21 0c 00 01 01 00 82 00 00 00 00 00 "
    "21 0c 00 00 01 00 82 00 00 00 20 c1 "
    "28 00 00 00 00 00 00 00 00 00 00 00 "
    "21 0c 00 00 01 00 82 00 00 00 a0 c0 "
    "00 00 00 00 00 00 20 00 00 00 00 00";

// Three events are created, with input 2's last although it belongs to time 0, so the expected
// bytes also check that the store orders events by time and not by creation.
TEST_F(MixFileTest, AMixFileIsTheHeaderAndTheEventRecords) {
    tEventsList& L = EventsList();
    L.CreateEvent(0, &Fader(0), -10.0f, 0, false);
    L.CreateEvent(40, &Fader(0), -5.0f, 0, false);
    L.CreateEvent(0, &Fader(1), 0.0f, 0, false);
    const std::string file = Name("Show.MIX");
    ASSERT_EQ(SaveMixFile(file), 0);
    const std::vector<uint8_t> b = ReadBytes(file);
    ASSERT_EQ(b.size(), 456u + 60u);
    EXPECT_EQ(Slice(b, 0, 32),
              "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 4d 49 58 20 76 4f 20 20 20 0d 00 00 00 00 00 00");
    EXPECT_EQ(Slice(b, 32, 4), "c8 01 c2 08");   // header size 456, version 2242
    EXPECT_EQ(Slice(b, 36, 220), ToHex(std::vector<uint8_t>(220, 0)));
    // Three 32-bit addresses, low byte first: 456, 456 and 516. The second is where the event
    // section starts, and the third is its end, 456 + 60, from which its length follows.
    EXPECT_EQ(Slice(b, 256, 16), "c8 01 00 00 c8 01 00 00 04 02 00 00 00 00 00 00");
    // One ID byte for each address, 160 bytes after the first address, which leaves room for 40 of
    // them. Entry 0 stays 0 and entry 1 is 0xf1, section 241, the event records.
    EXPECT_EQ(Slice(b, 416, 4), "00 f1 00 00");
    // Five records of 12 bytes. An event holds the control's ID first and its level as a float in
    // the last four bytes, so 00 00 20 c1 is 0xC1200000, -10. The record starting with 28 moves
    // the time to 40 for what follows, and the one with 20 in its seventh byte closes the list.
    EXPECT_EQ(Slice(b, 456, 60), ToHex(Hex(MixBody)));

    // Read back into a cleared store and written again: the same bytes.
    L.ClearEvents();
    ASSERT_EQ(LoadMixFile(file, "Loading Mix"), 0);
    // Only the three events count; the time record and the closing record of the file are not
    // events.
    EXPECT_EQ(EventsList().EventsCount, 3);
    float level;
    // There is no event at 100, so the level is that of the last event before it, the one at 40.
    EventsList().GetControllerLevel(100, &Fader(0), level);
    EXPECT_EQ(level, -5.0f);
    ASSERT_EQ(SaveMixFile(Name("Again.MIX")), 0);
    EXPECT_EQ(ReadBytes(Name("Again.MIX")), b);
}

// A session file exists and can be read, so it must be refused for its content, and the store must
// stay empty. The missing file must also put up a message, which is why the messages are cleared
// just before it.
TEST_F(MixFileTest, WhatIsNotAMixFileIsRefusedAndAMissingOneReported) {
    const std::string session = Name("Show.ses");
    ASSERT_EQ(SaveSessionFile(session, fkSession), 0);
    EventsList().ClearEvents();
    EXPECT_NE(LoadMixFile(session, "Loading Mix"), 0);
    EXPECT_EQ(EventsList().EventsCount, 0);
    Messages.clear();
    EXPECT_NE(LoadMixFile(Name("none.001"), "Loading Mix"), 0);
    EXPECT_FALSE(Messages.empty());
}

TEST_F(MixFileTest, AFailedWriteLeavesWhatWasThere) {
    // The target is taken by a folder: the write fails, the folder and its file stay and no
    // temporary is left beside it.
    fs::create_directories(Name("Show.001"));
    WriteBytes(Name("Show.001/keep"), {1, 2, 3});
    EventsList().CreateEvent(0, &Fader(0), 1.0f, 0, false);
    Messages.clear();
    EXPECT_NE(SaveMixFile(Name("Show.001")), 0);
    EXPECT_FALSE(Messages.empty());
    EXPECT_EQ(ReadBytes(Name("Show.001/keep")), (std::vector<uint8_t>{1, 2, 3}));
    std::vector<std::string> names;
    // The listing does not go into subfolders, so the file kept inside Show.001 is not in it,
    // while a temporary left beside the target would appear as a second name. The log is skipped
    // because it is not part of the write.
    for (const auto& e : fs::directory_iterator(Folder))
        if (e.path().filename() != "Log.txt") names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"Show.001"}));
}

// Creating the first pass writes the store to a file named after the session, with the pass number
// as extension: Gig.ses gives Gig.001. Recalling it has to replace the store's events, not merge
// with them.
TEST_F(MixFileTest, APassFileLoadsIntoAClearedStore) {
    Session().SessionFileName = Name("Gig.ses");
    EventsList().CreateEvent(0, &Fader(0), -3.0f, 0, false);
    tMixPassList& passes = EnsureMixPassList();
    ASSERT_EQ(passes.CreateMixPass(), 0);
    EXPECT_TRUE(fs::exists(Name("Gig.001")));
    EventsList().ClearEvents();
    // An event that is not in the pass; if the recall did not clear the store first, it would
    // still be there afterwards.
    EventsList().CreateEvent(0, &Fader(1), 7.0f, 0, false);
    passes.RecallMixPass(0);
    EXPECT_EQ(LastMixLoadResult(), 0);
    EXPECT_EQ(EventsList().GetEventCount(&Fader(1)), 0);
    EXPECT_EQ(EventsList().GetEventCount(&Fader(0)), 1);
    EXPECT_EQ(Fader(0).NextDBValue, -3.0f);   // chased to the current time
    // The pass is recalled by its index, 0, but remembered by its number, 1, as in the extension
    // .001.
    EXPECT_EQ(passes.LastMixLoaded, 1);
}

// The wired program has the editor's transport commands and the two automation commands the
// channel copy panel executes.
TEST_F(MixFileTest, TheAutomationCommandsAreWired) {
    for (const auto& [section, item] : std::vector<std::pair<uint16_t, uint16_t>>{
             {TransportCommandSection, 0}, {TransportCommandSection, 5}, {AutomationCommandSection, AutomationUndoItem},
             {AutomationCommandSection, CopyChannelAutomationItem}})
        EXPECT_NE(CommandList().Find(section, item), nullptr) << section << "/" << item;
    EventsList().CreateEvent(0, &Fader(0), -4.0f, 0, false);
    // The destination comes first and the source second: input 1's event at 0 must turn up on
    // input 2.
    CommandList().Execute(AutomationCommandSection, CopyChannelAutomationItem, Fader(1).ID.IDhi(), Fader(0).ID.IDhi(),
                          true);
    float level;
    EventsList().GetControllerLevel(0, &Fader(1), level);
    EXPECT_EQ(level, -4.0f);
}

// Each byte ends in a space, so the result can be joined with other hex text on both sides.
std::string Zeros(size_t N) {
    std::string s;
    for (size_t i = 0; i < N; ++i) s += "00 ";
    return s;
}

// Sections 204 and 205: a 16-bit length 96 and the 24 module words of the channel types.
TEST_F(MixFileTest, TheScopeRecordsAreTheirNinetySixBytesBehindTheirLength) {
    const tSectionOwner* automation = FindSectionOwner(204);
    const tSectionOwner* safe = FindSectionOwner(205);
    ASSERT_NE(automation, nullptr);
    ASSERT_NE(safe, nullptr);
    // A new session's scopes hold 1 and 16 in their first two bytes.
    for (const tSectionOwner* owner : {automation, safe}) {
        tPXStream S;
        owner->Store(S);
        // The word of type 1 is 01 10 00 00, or 0x1001, and the other 23 words are zero: 4 + 92
        // bytes make the 96.
        EXPECT_EQ(ToHex(S.Bytes()), ToHex(Hex("60 00 01 10 00 00 " + Zeros(92))));
    }

    // Inputs 0x00001001, aux outputs (type 5) 0x00401000, the last type (24) 0x80000001.
    const std::string stored = "60 00 01 10 00 00 " + Zeros(12) + "00 10 40 00 " + Zeros(72) + "01 00 00 80";
    // The word of type n starts 2 + 4 * (n - 1) bytes into the record. Type 5 is therefore at 18,
    // after the length, the first word and 12 zeros, and type 24 at 94, after 72 more zeros for
    // types 6 to 23.
    tPXStream In(Hex(stored));
    automation->Load(In);
    EXPECT_EQ(ModuleRefs().AutomationScope.Get(1), 0x1001u);
    EXPECT_EQ(ModuleRefs().AutomationScope.Get(5), 0x00401000u);
    EXPECT_EQ(ModuleRefs().AutomationScope.Get(24), 0x80000001u);
    tPXStream Out;
    automation->Store(Out);
    EXPECT_EQ(ToHex(Out.Bytes()), ToHex(Hex(stored)));

    // A shorter record leaves the rest zero; a longer one is read to its end.
    tPXStream Short(Hex("08 00 00 10 00 00 ff 00 00 00"));
    // The length 8 covers two words. Type 1 goes from the new session's 0x1001 to 0x1000, so
    // loading replaces the words and does not add bits to them.
    safe->Load(Short);
    EXPECT_EQ(SafeScope().Get(1), 0x1000u);
    EXPECT_EQ(SafeScope().Get(2), 0xFFu);
    EXPECT_EQ(SafeScope().Get(3), 0u);
    tPXStream Long(Hex("62 00 " + Zeros(20) + "07 00 00 00 " + Zeros(72) + "aa bb cc"));
    // The length is 0x62, or 98: the 24 words and two bytes more, aa bb. These must be skipped
    // with the record, so that only cc is left for whatever reads the stream next.
    safe->Load(Long);
    EXPECT_EQ(SafeScope().Get(6), 7u);
    EXPECT_EQ(Long.Remaining(), 1u);
}

// The same state is saved twice, first with automation off and then on. Only the second file may
// have the six automation sections, and loading it must restore the state and allow it to be saved
// again unchanged.
TEST_F(MixFileTest, ASessionCarriesItsAutomationOnlyWhileAutomationIsOn) {
    EventsList().CreateEvent(0, &Fader(0), -10.0f, 0, false);
    EventsList().CreateEvent(40, &Fader(0), -5.0f, 0, false);
    Fader(1).AutoMode = amPlay;
    MixEditorView().Zoom = 16;
    SafeScope().Set(5, 0x1000);
    ModuleRefs().AutomationScope.Set(1, 4097);
    auto pass = std::make_unique<tMixPassRec>();
    pass->Number = 4;
    pass->Name = "Verse";
    EnsureMixPassList().Add(std::move(pass));
    EnsureMixPassList().LastMixNumber = 4;

    const std::string file = Name("Auto.ses");
    Shared().NoAutomation = true;
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    tFileHeader h;
    {
        // The block ends the stream's life before the same file is written again below.
        tPXStream S(file, fmOpenRead);
        uint8_t kind = fkDetect, type = 0;
        ASSERT_EQ(CheckSessionHeader(S, kind, type, h), 0);
    }
    // FindSection gives an index into the header's tables, and 0 means that the section is not
    // there.
    for (uint8_t id : {240, 204, 205, 214, 242, 241}) EXPECT_EQ(FindSection(id, h), 0) << int(id);

    Shared().NoAutomation = false;
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    const std::vector<uint8_t> saved = ReadBytes(file);
    {
        tPXStream S(file, fmOpenRead);
        uint8_t kind = fkDetect, type = 0;
        ASSERT_EQ(CheckSessionHeader(S, kind, type, h), 0);
    }
    for (uint8_t id : {240, 204, 205, 214, 242, 241}) EXPECT_NE(FindSection(id, h), 0) << int(id);
    EXPECT_EQ(SectionLength(240, h), 2 + 2 + 36);
    EXPECT_EQ(SectionLength(204, h), 2 + 96);
    // Four records: the event at 0, the step to time 40, the event there and the closing record.
    EXPECT_EQ(SectionLength(241, h), 4 * 12);

    // Loaded into a fresh state: everything comes back, and saves the same bytes.
    ASSERT_EQ(LoadSessionFile(file, fkSession, false), 0);
    EXPECT_EQ(EventsList().EventsCount, 2);
    float level;
    EventsList().GetControllerLevel(50, &Fader(0), level);
    EXPECT_EQ(level, -5.0f);
    // The input queue is run before the mode is read, so that a change waiting there has reached
    // the control.
    ProcessInputQueue();
    EXPECT_EQ(Fader(1).AutoMode, amPlay);
    EXPECT_EQ(MixEditorView().Zoom, 16);
    EXPECT_EQ(SafeScope().Get(5), 0x1000u);
    ASSERT_NE(MixPassList(), nullptr);
    EXPECT_EQ(MixPassList()->MixPass(0)->Name, "Verse");
    Session().SessionFileName = file;
    ASSERT_EQ(SaveSessionFile(file, fkSession), 0);
    // The automation's sections come back byte for byte.
    tFileHeader h2;
    {
        tPXStream S(file, fmOpenRead);
        uint8_t kind = fkDetect, type = 0;
        ASSERT_EQ(CheckSessionHeader(S, kind, type, h2), 0);
    }
    const std::vector<uint8_t> again = ReadBytes(file);
    // Cuts a section out by its ID, using the address in the header that belongs to those bytes.
    // Comparing section by section keeps the test independent of where each one lies in its file.
    auto section = [](const std::vector<uint8_t>& b, const tFileHeader& H, uint8_t ID) {
        const int32_t i = FindSection(ID, H);
        return Slice(b, static_cast<size_t>(H.ObjectAddresses[static_cast<size_t>(i)]),
                     static_cast<size_t>(SectionLength(ID, H)));
    };
    for (uint8_t id : {240, 204, 205, 214, 242, 241}) EXPECT_EQ(section(again, h2, id), section(saved, h, id)) << int(id);
    EXPECT_EQ(section(saved, h, 241), ToHex(Hex("21 0c 00 00 01 00 82 00 00 00 20 c1 "
                                                "28 00 00 00 00 00 00 00 00 00 00 00 "
                                                "21 0c 00 00 01 00 82 00 00 00 a0 c0 "
                                                "00 00 00 00 00 00 20 00 00 00 00 00")));
    // The first word is the section's ID, 0xd6 or 214, followed by a count of 1: only input 2 had
    // its mode set. The word 08 00 equals the number of bytes from itself to the end, and 21 0c 00
    // 01 01 is the ID of input 2's fader.
    EXPECT_EQ(section(saved, h, 214), "d6 00 01 00 00 00 08 00 21 0c 00 01 01 02");
}

} // namespace

}  // namespace zx::test_MixFileTest
