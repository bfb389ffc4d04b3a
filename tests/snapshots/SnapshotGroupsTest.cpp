// Snapshot groups (with their stored records) and snapshot MIDI lists.
#include <gtest/gtest.h>

#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotGroupsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

std::string Bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

class SnapshotGroupsTest : public SnapshotFixture {};

TEST_F(SnapshotGroupsTest, GroupsAreNumberedFromOneAndOutOfRangeNumbersGiveNothing) {
    tSnapshotGroupsList groups;
    groups.AddGroup("Act one", 0);
    groups.AddGroup(std::string(40, 'x'), 0);
    groups.AddGroup("Act three", 0);
    EXPECT_EQ(groups.GroupName(1), "Act one");
    EXPECT_EQ(groups.GroupName(2), std::string(31, 'x'));
    for (int32_t n : {0, 4, -1}) {
        EXPECT_EQ(groups.GroupName(n), "");
        EXPECT_EQ(groups.GroupSectionScope(n), nullptr);
        EXPECT_FALSE(groups.RelativeChangesInGroup(n));
        groups.SetGroupRelativeChanges(n, 1, 0xFF);
        EXPECT_EQ(groups.GetGroupRelativeChanges(n, 1), 0u);
    }
    EXPECT_EQ(groups.GroupSectionScope(3), &groups.Items(2)->SectionScope);

    // Section numbers 1..4 and module types 0..31.
    EXPECT_FALSE(groups.RelativeChangesInGroup(2));
    groups.SetGroupRelativeChanges(2, 4, 1u << 31 | 1u << 5);
    groups.SetGroupRelativeChanges(2, 5, 0xFF);
    groups.SetGroupRelativeChanges(2, 0, 0xFF);
    EXPECT_EQ(groups.Items(1)->RelativeChanges, (std::array<uint32_t, 4>{0, 0, 0, 1u << 31 | 1u << 5}));
    EXPECT_EQ(groups.GetGroupRelativeChanges(2, 4), 1u << 31 | 1u << 5);
    EXPECT_EQ(groups.GetGroupRelativeChanges(2, 5), 0u);
    EXPECT_TRUE(groups.RelativeChangesInGroup(2));
    EXPECT_TRUE(groups.ModuleMaintainsRelativeChanges(2, 4, 5));
    EXPECT_TRUE(groups.ModuleMaintainsRelativeChanges(2, 4, 31));
    EXPECT_FALSE(groups.ModuleMaintainsRelativeChanges(2, 4, 4));
    EXPECT_FALSE(groups.ModuleMaintainsRelativeChanges(2, 3, 5));
    EXPECT_FALSE(groups.ModuleMaintainsRelativeChanges(2, 4, 37));   // 37 mod 32 = 5
    EXPECT_FALSE(groups.ModuleMaintainsRelativeChanges(2, 4, -27));
    EXPECT_FALSE(groups.ModuleMaintainsRelativeChanges(4, 4, 5));

    // A new group copies an existing group's scopes and relative changes, else has defaults.
    (*groups.GroupSectionScope(2))[0].ModuleRecallScope = 0x12;
    groups.AddGroup("Copy", 2);
    groups.AddGroup("Fresh", 9);
    EXPECT_EQ(groups.Count(), 5);
    EXPECT_EQ((*groups.GroupSectionScope(4))[0].ModuleRecallScope, 0x12u);
    EXPECT_EQ(groups.GetGroupRelativeChanges(4, 4), 1u << 31 | 1u << 5);
    EXPECT_EQ((*groups.GroupSectionScope(5))[0].ModuleRecallScope, DefaultSectionModuleScope);
    EXPECT_EQ((*groups.GroupSectionScope(5))[3].ControllerUpdateScope, FullSet256());
    EXPECT_FALSE(groups.RelativeChangesInGroup(5));

    groups.FreeItem(groups.Items(0));
    EXPECT_EQ(groups.GroupName(1), std::string(31, 'x'));
}

// A group record as stored: name, four section scopes, four relative-change sets.
const std::string kGroupRecord =
    "50 01 "                                                // 336 bytes
    "03 41 63 74 " + Rep("00", 28) +                        // "Act"
    "12 00 00 00 be 73 48 7c " + Rep("ff", 64) +            // section 1: own module recall scope
    Rep("be 73 48 7c be 73 48 7c " + Rep("ff", 64), 3) +    // sections 2..4: defaults
    "00 00 00 00 00 00 00 00 00 00 00 00 20 00 00 80 ";     // section 4: module types 5 and 31

TEST_F(SnapshotGroupsTest, AGroupRecordMatchesItsBytesAndOldRecordsHoldOnlyTheName) {
    tSnapshotGroupsList groups;
    groups.AddGroup("Act", 0);
    (*groups.GroupSectionScope(1))[0].ModuleRecallScope = 0x12;
    groups.SetGroupRelativeChanges(1, 4, 1u << 31 | 1u << 5);
    tPXStream out;
    groups.StoreItem(out, *groups.Items(0));
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(kGroupRecord)));

    tPXStream in(Hex(kGroupRecord));
    in.Context.FileVersion = 1503;
    auto read = groups.LoadItem(in);
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(read->Name.str(), "Act");
    EXPECT_EQ(read->SectionScope[0].ModuleRecallScope, 0x12u);
    EXPECT_EQ(read->RelativeChanges[3], 1u << 31 | 1u << 5);

    // Before version 1503: the 32 name bytes, raw; the rest as a new group has it.
    tPXStream old(Hex("05 41 63 74 20 32 " + Rep("00", 26)));
    old.Context.FileVersion = 1500;
    auto oldRead = groups.LoadItem(old);
    EXPECT_TRUE(old.Finished());
    EXPECT_EQ(oldRead->Name.str(), "Act 2");
    for (const tSectionScopeRec& r : oldRead->SectionScope) {
        EXPECT_EQ(r.ModuleRecallScope, DefaultSectionModuleScope);
        EXPECT_EQ(r.ModuleUpdateScope, DefaultSectionModuleScope);
        EXPECT_EQ(r.ControllerRecallScope, FullSet256());
    }
    EXPECT_EQ(oldRead->RelativeChanges, (std::array<uint32_t, 4>{}));
}

TEST_F(SnapshotGroupsTest, MIDIDataByteCountsFollowTheStatusByte) {
    struct tCase {
        uint8_t Status;
        int32_t Count;
    } cases[] = {{0x80, 3}, {0x9F, 3}, {0xBF, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF0, 0}, {0xF1, 2},
                 {0xF2, 3}, {0xF3, 2}, {0xF5, 3}, {0xF6, 1}, {0xFF, 1}, {0x05, 3}};
    for (const tCase& c : cases) EXPECT_EQ(MIDIDataByteCount(c.Status), c.Count) << int(c.Status);
}

TEST_F(SnapshotGroupsTest, MessagesAreFoundByWalkingTheLengthBytes) {
    struct tCase {
        std::string Strings;
        int32_t Count;
        std::vector<int32_t> Positions;   // of messages 0, 1, ...
    } cases[] = {
        {"", 0, {}},
        {Bytes({3, 65, 0xC0, 5}), 1, {1}},
        {Bytes({3, 65, 0xC0, 5, 2, 66, 0xF8}), 2, {1, 5}},
        {Bytes({3, 65, 0xC0, 5, 4}), 1, {1}},            // a final length byte is no message
        {Bytes({0, 2, 65, 0xF8}), 2, {1, 2}},            // an empty message
        {Bytes({3, 65, 0xC0, 5, 9, 65, 0x90}), 2, {1, 5}},   // the last one cut short
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(ToHex(std::vector<uint8_t>(c.Strings.begin(), c.Strings.end())));
        const tMIDIlist m(c.Strings);
        EXPECT_EQ(m.Count(), c.Count);
        for (size_t i = 0; i < c.Positions.size(); ++i) EXPECT_EQ(m.GetMessagePos(static_cast<int32_t>(i)), c.Positions[i]);
        EXPECT_EQ(m.GetMessagePos(c.Count), -1);
        EXPECT_EQ(m.GetMessage(c.Count), "");
    }
    const tMIDIlist cut(Bytes({3, 65, 0xC0, 5, 9, 0xC1, 0x90}));
    EXPECT_EQ(cut.GetMessage(1), Bytes({65, 0x90}));   // only the bytes that are there
    EXPECT_EQ(cut.GetMessage(-1), Bytes({65, 0xC0, 5}));
}

TEST_F(SnapshotGroupsTest, MessagesMatchByPortAndByWhatTheirStatusImplies) {
    tMIDIlist m;
    m.Insert(0, Bytes({65, 0xC0, 5}));            // 0: program change 5, port 1
    m.Insert(9, Bytes({65, 0x90, 60, 100}));      // 1: note on 60
    m.Insert(9, Bytes({66, 0x90, 62, 100}));      // 2: port 2, note on 62
    m.Insert(9, Bytes({65, 0xF0, 1, 2, 0xF7}));   // 3: SysEx
    m.Insert(9, Bytes({65, 0xFA}));               // 4: start
    m.Disable(1, true);                           // a disabled message still matches
    struct tCase {
        std::string Msg;
        int32_t Expected;
    } cases[] = {
        {Bytes({65, 0xC0, 9}), 0},          // program changes match on the status alone
        {Bytes({66, 0xC0, 5}), -1},         // another port
        {Bytes({65, 0x90, 60, 7}), 1},      // same note, another velocity
        {Bytes({65, 0x90, 61, 100}), -1},   // another note
        {Bytes({66, 0x90, 62, 0}), 2},
        {Bytes({65, 0xF0, 1, 2, 0xF7}), 3},
        {Bytes({65, 0xF0, 1, 3, 0xF7}), -1},
        {Bytes({65, 0xF0, 1, 2}), -1},      // length included
        {Bytes({65, 0xFA}), 4},
        {Bytes({65, 0xFC}), -1},
        {Bytes({65}), -1},
        {"", -1},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(m.FindMessageIndex(c.Msg), c.Expected) << ToHex(std::vector<uint8_t>(c.Msg.begin(), c.Msg.end()));
}

TEST_F(SnapshotGroupsTest, EditingKeepsLengthBytesAndDisabledStates) {
    tMIDIlist m;
    m.Insert(0, Bytes({65, 0xC0, 5}));
    m.Insert(0, Bytes({66, 0xFA}));              // before message 0
    m.Insert(5, Bytes({67, 0xB0, 7, 100}));      // none: appended
    EXPECT_EQ(m.MIDIstrings, Bytes({2, 66, 0xFA, 3, 65, 0xC0, 5, 4, 67, 0xB0, 7, 100}));

    m.Disable(0, true);
    EXPECT_TRUE(m.Disabled(0));
    EXPECT_FALSE(m.Disabled(1));
    EXPECT_EQ(m.GetMessage(0), Bytes({66, 0xFA}));
    m.Replace(0, Bytes({68, 0xFB}));             // same length: in place, still disabled
    EXPECT_EQ(m.MIDIstrings.substr(0, 3), Bytes({2, 68 | 0x80, 0xFB}));
    m.Replace(0, Bytes({65, 0xC0, 9}));          // another length: still disabled
    EXPECT_EQ(m.MIDIstrings.substr(0, 4), Bytes({3, 65 | 0x80, 0xC0, 9}));
    EXPECT_EQ(m.Count(), 3);
    m.Replace(7, Bytes({65, 0xF8}));             // none: appended
    EXPECT_EQ(m.Count(), 4);
    EXPECT_FALSE(m.Disabled(3));

    // Moving takes the disabled state along; moving the last one on appends it again.
    const std::string before = m.MIDIstrings;
    m.MoveMessage(3, 1);
    EXPECT_EQ(m.MIDIstrings, before);
    m.MoveMessage(0, 1);
    EXPECT_EQ(m.GetMessage(1), Bytes({65, 0xC0, 9}));
    EXPECT_TRUE(m.Disabled(1));
    EXPECT_FALSE(m.Disabled(0));
    m.MoveMessage(1, -1);
    EXPECT_EQ(m.MIDIstrings.substr(0, 4), Bytes({3, 65 | 0x80, 0xC0, 9}));
    m.MoveMessage(9, -1);
    EXPECT_EQ(m.Count(), 4);

    m.Disable(0, false);
    EXPECT_FALSE(m.Disabled(0));
    m.Delete(1);
    m.Delete(9);
    EXPECT_EQ(m.MIDIstrings, Bytes({3, 65, 0xC0, 9, 4, 67, 0xB0, 7, 100, 2, 65, 0xF8}));

    // An empty message is never disabled; a message cut short moves with its true length.
    tMIDIlist odd(Bytes({0, 9, 65, 0x90}));
    odd.Disable(0, true);
    EXPECT_FALSE(odd.Disabled(0));
    odd.MoveMessage(1, -1);
    EXPECT_EQ(odd.MIDIstrings, Bytes({2, 65, 0x90, 0}));
    // Messages are at most 255 bytes.
    tMIDIlist big;
    big.Insert(0, std::string(300, 'A'));
    EXPECT_EQ(big.MIDIstrings.size(), 256u);
    EXPECT_EQ(big.Count(), 1);
}

TEST_F(SnapshotGroupsTest, EnabledMessagesAreSentToTheirPortAndTheHashLeavesTheLastByteOut) {
    std::vector<std::pair<int32_t, std::string>> sent;
    tMIDIlist m(Bytes({3, 65, 0xC0, 5, 4, 66 | 0x80, 0x90, 60, 1, 3, 67, 0xB0, 7, 0}));
    m.SendMessage(0);   // no board: nothing
    ::testsupport::tLinkCallsDouble board;
    board.OnLocalIOMIDIPortCount = [] { return 3; };
    board.OnLocalIOSendMIDI = [&](int32_t Port, const std::string& b) { sent.push_back({Port, b}); };
    for (int32_t i : {0, 1, 2, 3, -1}) m.SendMessage(i);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::make_pair(1, Bytes({0xC0, 5})));
    EXPECT_EQ(sent[1], std::make_pair(3, Bytes({0xB0, 7})));
    EXPECT_EQ(sent[2], sent[0]);

    EXPECT_EQ(m.GetHashTotal(), 3 + 65 + 0xC0 + 5 + 4 + 66 + 0x80 + 0x90 + 60 + 1 + 3 + 67 + 0xB0 + 7);
    EXPECT_EQ(tMIDIlist().GetHashTotal(), 0);
    EXPECT_EQ(tMIDIlist(Bytes({200})).GetHashTotal(), 0);
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotGroupsTest
