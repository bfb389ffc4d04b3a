// Global recall and update scopes, snapshot lookups by position and number, MIDI control
// numbers, number texts and the pool statistics.
#include <gtest/gtest.h>

#include "foundation/Upward.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/LogCaptureSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotLookupsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// The tests fill a snapshot list with known entries and compare its lookups, scopes, texts and
// totals against tables of expected answers. SetUp leaves an empty list, so positions 0, 1, 2 are
// those of a test's own Add calls. L() asks for the list on each call, because SetUp replaces it.
// Tests that need channels or groups call MakeConsole themselves.
class SnapshotLookupsTest : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        ReplaceSnapshotList(nullptr);
    }
    tSnapshotList& L() { return SnapshotList(); }
    // Appends, so the position equals the number of snapshots added before. The list takes
    // ownership, and the returned pointer is good only while the list keeps the snapshot. It is
    // taken before the move because the unique_ptr is null afterwards.
    tConsoleSnapshot* Add(int32_t Number, const std::string& Name = "", uint16_t MIDI = 0) {
        auto s = std::make_unique<tConsoleSnapshot>(&L());
        s->Number = Number;
        s->Name = Name;
        s->MIDIcontrolNumber = MIDI;
        tConsoleSnapshot* p = s.get();
        L().Add(std::move(s));
        return p;
    }
};

// Parameter 0 needs only the module's bit, while another parameter must also be in the controller
// set: 4/3 passes the recall scope and 4/4 does not. Recall and update scopes are read separately,
// so module 12 may be updated but not recalled.
TEST_F(SnapshotLookupsTest, TheGroupScopeDecidesOffTheatreConsolesWhateverTheSection) {
    MakeConsole();
    tChannel& ch = *Console()->FindChannelID(0x0101);
    ch.DataRec.Section = 2;
    tGroup& g = *ch.Group();
    // The shift binds tighter than the or, giving bits 4 and 31. The operand has to be unsigned
    // because bit 31 is the sign bit of a 32-bit int.
    g.GlobalModuleRecallScope = 1u << 4 | 1u << 31;
    g.GlobalControllerRecallScope = {};
    IncludeSet256(g.GlobalControllerRecallScope, 3);
    g.GlobalModuleUpdateScope = 1u << 12 | 1u << 31;
    g.GlobalControllerUpdateScope = FullSet256();
    // Section 2 uses record 1, as the records count from 0. With the theatre flag off this emptied
    // record has to go unread, or the recall cases expected true would fail.
    L().SectionScope[1] = tSectionScopeRec{};   // would exclude everything
    struct tCase {
        uint8_t Module, Parameter;
        bool Recall, Update;
    } cases[] = {
        {4, 0, true, false},   // the module as a whole
        {4, 3, true, false},
        {4, 4, false, false},
        {12, 33, false, true},
        {31, 0, true, true},
        {32, 0, false, false},   // module types above 31 are never in scope
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Module) << "/" << int(c.Parameter));
        EXPECT_EQ(L().InGlobalRecallScope(&ch, c.Module, c.Parameter, nullptr), c.Recall);
        EXPECT_EQ(L().InGlobalUpdateScope(&ch, c.Module, c.Parameter, nullptr), c.Update);
    }
    // 4/0 was in recall scope for the channel above, so the missing channel alone makes this
    // false.
    EXPECT_FALSE(L().InGlobalRecallScope(nullptr, 4, 0, nullptr));
    // A buss channel follows the group of its buss.
    auto buss = std::make_unique<tChannel>(nullptr, 1, 0x0501, 0x0701);
    // High byte 5 of 0x0501 matches this group's number. The two groups admit different modules:
    // 11 only here and 4 only in the input group, so the last two checks show which group was
    // asked.
    tGroup& auxes = *Console()->FindGroup(5);
    auxes.GlobalModuleRecallScope = 1u << 11;
    auxes.GlobalControllerRecallScope = FullSet256();
    EXPECT_TRUE(L().InGlobalRecallScope(buss.get(), 11, 1, nullptr));
    EXPECT_FALSE(L().InGlobalRecallScope(buss.get(), 4, 3, nullptr));
}

TEST_F(SnapshotLookupsTest, OnTheatreConsolesTheSectionScopeOfTheSnapshotsGroupApplies) {
    MakeConsole();
    ConsoleMapGlobals().TheatreFlag = true;
    tChannel& ch = *Console()->FindChannelID(0x0101);
    tGroup& g = *ch.Group();
    // The group scope is wide open, so in the table below the section records alone decide.
    g.GlobalModuleRecallScope = ~0u;
    g.GlobalControllerRecallScope = FullSet256();
    for (int i = 0; i < 3; ++i) L().Groups->AddGroup("G", 0);
    // Group 3, section 2: EQ without parameter 4. The list's section 2: Fader-Mute only.
    tSectionScopeRec& group3 = (*L().Groups->GroupSectionScope(3))[1];
    // Only the module mask is narrowed. The controller set keeps its defaults less parameter 4, so
    // 4/3 passes, 4/4 fails and module 12 fails as a whole.
    group3.ModuleRecallScope = 1u << 4;
    IncludeSet256(group3.ControllerRecallScope, 4, false);
    L().SectionScope[1].ModuleRecallScope = 1u << 12;
    tConsoleSnapshot* inGroup = Add(100);
    inGroup->GroupNumber = 3;
    tConsoleSnapshot* plain = Add(200);
    tConsoleSnapshot* lostGroup = Add(300);
    lostGroup->GroupNumber = 9;   // no such group: the list's scope
    struct tCase {
        uint8_t Section;
        const tConsoleSnapshot* Snapshot;
        uint8_t Module, Parameter;
        bool Expected;
    } cases[] = {
        {2, inGroup, 4, 3, true},   {2, inGroup, 4, 4, false},  {2, inGroup, 12, 0, false},
        {2, plain, 12, 33, true},   {2, plain, 4, 0, false},    {2, nullptr, 12, 0, true},
        {2, lostGroup, 12, 0, true}, {0, inGroup, 12, 0, true},  // no section: the group scope only
        {5, plain, 4, 0, true},      {1, inGroup, 12, 0, true},  // group 3's section 1 has the defaults
    };
    // The channel's section is set anew for each case. It picks the record at section minus one,
    // and section 0 picks none, which leaves the open group scope as the answer.
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Section) << "/" << int(c.Module) << "/" << int(c.Parameter));
        ch.DataRec.Section = c.Section;
        EXPECT_EQ(L().InGlobalRecallScope(&ch, c.Module, c.Parameter, c.Snapshot), c.Expected);
    }
    // The group scope is tested first.
    ch.DataRec.Section = 2;
    // Section 2 of the list still admits module 12, so the false result can only come from the
    // emptied group mask.
    g.GlobalModuleRecallScope = 0;
    EXPECT_FALSE(L().InGlobalRecallScope(&ch, 12, 0, plain));
}

// Numbers are stored in hundredths and the second argument of FindSnapshotIndex acts as a divisor:
// 1150 / 100 gives 11. Both 1200 and 1250 give 12, and the first position wins. A divisor of 0
// finds nothing instead of dividing.
TEST_F(SnapshotLookupsTest, SnapshotsAreFoundByPositionAndByNumber) {
    Add(1150, "Intro");
    Add(1200);
    Add(1250, "Scene \xE9");
    EXPECT_EQ(L().Snapshot(1), L().Items(1));
    EXPECT_EQ(L().Snapshot(3), nullptr);
    EXPECT_EQ(L().Snapshot(-1), nullptr);
    EXPECT_EQ(L().FindSnapshotIndex(12, 100), 1);
    EXPECT_EQ(L().FindSnapshotIndex(11, 100), 0);
    EXPECT_EQ(L().FindSnapshotIndex(1250, 1), 2);
    EXPECT_EQ(L().FindSnapshotIndex(1249, 1), -1);
    EXPECT_EQ(L().FindSnapshotIndex(13, 100), -1);
    EXPECT_EQ(L().FindSnapshotIndex(12, 0), -1);

    EXPECT_EQ(L().SnapshotNumber(0), "11.50");
    EXPECT_EQ(L().SnapshotName(0), "11.50 Intro");
    EXPECT_EQ(L().SnapshotName(1), "12.00");
    EXPECT_EQ(L().SnapshotNameOnly(2), "Scene \xE9");
    // One position before the list and one past its end: the text lookups answer with empty text.
    for (int32_t i : {-1, 3}) {
        EXPECT_EQ(L().SnapshotNumber(i), "");
        EXPECT_EQ(L().SnapshotName(i), "");
        EXPECT_EQ(L().SnapshotNameOnly(i), "");
    }
    // The last two digits are the decimals and are padded with zeros, so 7 becomes 0.07. The sign
    // goes in front of the whole text and thousands are not grouped.
    struct tCase {
        int32_t Number;
        const char* Text;
    } texts[] = {{150, "1.50"}, {1200, "12.00"}, {0, "0.00"}, {7, "0.07"}, {-250, "-2.50"}, {123456789, "1234567.89"}};
    for (const tCase& c : texts) EXPECT_EQ(SnapshotNumberToStr(c.Number), c.Text);
}

TEST_F(SnapshotLookupsTest, ASelectedSetlistAnswersPositionLookups) {
    Add(100);
    tConsoleSnapshot* second = Add(200);
    L().CurrentSnapshotIndex = 0;
    L().SurfaceSnapshotIndex = 1;
    {
        // No setlist unit: the list itself (the log says so once).
        ::testsupport::tLogCapture log;
        EXPECT_EQ(L().GetSnapshot(1), second);
        EXPECT_EQ(L().GetCurrentSnapshotIndex(), 0);
        EXPECT_EQ(L().GetSurfaceSnapshotIndex(), 1);
        // Three lookups asked for the missing unit, yet a single note is expected.
        EXPECT_EQ(log.UnregisteredNotes("SnapshotServices.SetlistSelected"), 1u);
    }

    // A selected setlist answers instead.
    struct tSetlist : tSnapshotServiceCalls {
        // Registers this object as the service while it exists. The capture above had to close
        // first, since it counts the notes made without a service.
        tUpwardOverride<tSnapshotServiceCalls> Registered{this};
        bool Selected = true;
        tConsoleSnapshot* First = nullptr;
        bool SetlistSelected() override { return Selected; }
        tConsoleSnapshot* SetlistSnapshot(int32_t Position) override { return Position == 0 ? First : nullptr; }
        // Neither 5 nor -1 is a position in the list of two, so these answers can only have come
        // from the setlist, and they are passed on unchanged.
        int32_t SetlistCurrentIndex() override { return 5; }
        int32_t SetlistSelectedIndex() override { return -1; }
    } setlist;
    setlist.First = second;
    bool& selected = setlist.Selected;
    EXPECT_EQ(L().GetSnapshot(0), second);
    EXPECT_EQ(L().GetSnapshot(1), nullptr);
    EXPECT_EQ(L().GetCurrentSnapshotIndex(), 5);
    EXPECT_EQ(L().GetSurfaceSnapshotIndex(), -1);
    // Selection is asked for on each call, so the same object stays registered and the list
    // answers again at once.
    selected = false;
    EXPECT_EQ(L().GetSnapshot(0), L().Items(0));
    EXPECT_EQ(L().GetSurfaceSnapshotIndex(), 1);
}

TEST_F(SnapshotLookupsTest, MIDIControlNumbersAreHandedOutInControllerThenValueOrder) {
    // The value sits in the high byte and the controller in the low byte: controller 16 with value
    // 5 is 0x0510.
    const auto cc = [](uint16_t Controller, uint16_t Value) { return static_cast<uint16_t>(Value << 8 | Controller); };
    EXPECT_EQ(L().GetNextMIDIcontrolNumber(), cc(16, 1));   // empty list
    // The highest pair is found and counted on by one, with value 127 running over to value 0 of
    // the next controller. Comparing the raw words would go wrong: 0x6410 (16, 100) is larger than
    // 0x0211 (17, 2), yet the answer follows controller 17.
    struct tCase {
        std::vector<uint16_t> Numbers;
        uint16_t Expected;
    } cases[] = {
        {{0}, cc(16, 0)},                       // the only snapshot
        {{0, 0}, cc(16, 1)},
        {{cc(16, 5), cc(16, 3)}, cc(16, 6)},
        {{cc(16, 127), 0}, cc(17, 0)},
        {{cc(17, 2), cc(16, 100)}, cc(17, 3)},  // the controller counts first
        {{cc(18, 127), cc(17, 0)}, cc(19, 0)},
        {{cc(19, 124), 0}, cc(19, 125)},
        {{cc(19, 125), 0}, 0},                  // controller 19 stops at 125
        {{cc(19, 127), 0}, 0},
        {{cc(20, 3), 0}, cc(20, 4)},            // beyond the range: counted on as found
    };
    for (const tCase& c : cases) {
        // Add appends, so without this the numbers of earlier cases would count too.
        L().Clear();
        for (uint16_t n : c.Numbers) Add(100, "", n);
        EXPECT_EQ(L().GetNextMIDIcontrolNumber(), c.Expected) << c.Numbers[0];
    }
}

TEST_F(SnapshotLookupsTest, PoolStatisticsCountMembersByModuleType) {
    tModuleSnapshotList& pool = *L().Pool;
    pool.ShowStatistics();
    EXPECT_EQ(Shown, std::vector<std::string>{"no module snapshots stored"});
    Shown.clear();
    // Nine members in mixed order: the totals come out in rising type order, types without a name
    // appear by number, and type 200 is not listed.
    for (int32_t type : {12, 4, 12, 31, 32, 33, 127, 200, 0}) {
        auto m = std::make_unique<tModuleSnapshot>();
        m->TypeID = type;
        pool.AddMember(std::move(m));
    }
    pool.ShowStatistics();
    EXPECT_EQ(Shown, (std::vector<std::string>{"module snapshot totals", "1 type 0", "1 EQ", "2 Fader-Mute",
                                               "1 Cargo rack", "1 type 32", "1 Talkback Trim", "1 type 127"}));
}

TEST_F(SnapshotLookupsTest, AChannelTitleIsUniqueWhileFewerThanTwoSnapshotsUseIt) {
    MakeConsole();
    for (int i = 0; i < 3; ++i) L().Add(tConsoleSnapshot::Create(&L(), nullptr, 100 * (i + 1), false, false, false, false));
    // Looks the channel up by its ID in each snapshot and returns a reference, so the tests can
    // write the stored title. The channel must be in the snapshot.
    const auto title = [&](int s) -> tChannelTitle& {
        return L().Items(s)->Items(L().Items(s)->FindChannelIndex(0x0102))->ChannelTitle;
    };
    title(0) = "Vox";
    title(1) = "Bass";
    title(2) = "Gtr";
    EXPECT_TRUE(L().UniqueChannelName(0x0102, tShortString<31>("Vox")));
    EXPECT_TRUE(L().UniqueChannelName(0x0102, tShortString<31>("Keys")));
    EXPECT_TRUE(L().UniqueChannelName(0x0101, tShortString<31>("Vox")));
    title(2) = "Vox";
    EXPECT_FALSE(L().UniqueChannelName(0x0102, tShortString<31>("Vox")));
    // The comparison is case-sensitive: two snapshots hold "Vox" and none holds "vox".
    EXPECT_TRUE(L().UniqueChannelName(0x0102, tShortString<31>("vox")));
}

TEST_F(SnapshotLookupsTest, TheListsHashTotalAddsItsOptionWordsAndEverySnapshot) {
    L().MIDIsafe = true;
    L().RelaySafe = L().MIDIcontrol = false;
    L().MIDIoutput = true;
    // Cleared first, so that only the two words set below add to the sum. Index 32 checks that the
    // sum reaches that far into the array.
    L().AutoUpdateExclusions.fill(0);
    L().AutoUpdateOptions = 4;
    L().GroupOptions = 8;
    L().AutoUpdateExclusions[0] = 0x100;
    L().AutoUpdateExclusions[32] = 0xFFFF;
    EXPECT_EQ(L().GetHashTotal(), 1 + 1 + 4 + 8 + 0x100 + 0xFFFF);
    tConsoleSnapshot* a = Add(100, "A");
    tConsoleSnapshot* b = Add(200, "B");
    EXPECT_EQ(L().GetHashTotal(), 1 + 1 + 4 + 8 + 0x100 + 0xFFFF + a->GetHashTotal() + b->GetHashTotal());
}

TEST_F(SnapshotLookupsTest, ASnapshotsHashTotalAddsEveryFieldTheConsolesCompare) {
    tConsoleSnapshot* s = Add(150, "Ab");
    s->MiscScope = 0x0300;
    // The sum is taken modulo 2^32: these two words add up to 2^32 + 1 and so contribute 1.
    s->RelaySnapshot = {0x80000001u, 0x80000000u};   // the sum passes 2^32
    s->CrossFadeTime = 7;
    s->GroupNumber = 2;
    s->SkipPrevNext = true;
    s->RecallAt = 11;
    s->Duration = 13;
    s->PlayFrom = 17;
    s->PlayTo = 19;
    // Counts as 0xFFFFFFFF, which in the wrapping sum is the same as taking 1 away.
    s->LocateTo = -1;
    s->NotesFontColour = 0x010000;
    s->NotesColour = 0x20;
    s->NotesFontSize = 9;
    s->NotesFontStyle = 3;
    s->Notes = "x\xFF";
    // Fields outside the comparison.
    s->RowHeight = 99;
    s->MacroIndex = 5;
    // The leading 2 matches the length of the name "Ab", while the notes add only their bytes. The
    // 0xFF in the notes counts as 255 and not as -1. Unsigned constants keep the wrapping well
    // defined.
    const uint32_t expected = 2u + 'A' + 'b' + 0x0300u + 0x80000001u + 0x80000000u + 150u + 7u + 2u + 1u + 11u + 13u +
                              17u + 19u + 0xFFFFFFFFu + 0x010000u + 0x20u + 9u + 3u + 'x' + 0xFFu;
    EXPECT_EQ(s->GetHashTotal(), static_cast<int32_t>(expected));
    auto cs = std::make_unique<tChannelSnapshot>(&L(), s, true, 0);
    cs->ChannelID = 0x0101;
    s->Add(std::move(cs));
    EXPECT_EQ(s->GetHashTotal(), static_cast<int32_t>(expected + 0x0101u));
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotLookupsTest
