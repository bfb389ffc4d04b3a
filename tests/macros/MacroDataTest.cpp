// The macro store: section 248 against bytes written out by hand, its older layouts, the
// list operations and the hash total.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "macros/MacroData.h"
#include "platform/Exceptions.h"
#include "snapshots/SnapshotData.h"
#include "foundation/CommandManager.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacroDataTest {

namespace {

using macrotest::MacroFixture;
using macrotest::NameHex;
using macrotest::tReading;
using macrotest::Written;

// One conditional macro "A" (ID 1, type 20, index 1, colour $808080) with one float command
// and one condition, then the reserved transport banks 0 and 1.
const std::string kOneMacro =
    "01 00 00 00"                                     // one macro
    "01 00"                                           // ID 1
    "01 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // "A"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "14 01"                                           // type 20, index 1
    "80 80 80 00"                                     // colour
    "01 00 00 00"                                     // one command
    "14 00 01 00 21 0c 00 03 01 03 00 00 00 01 00 00 80 3f 00 00"
    "01 00 00 00"                                     // one condition
    "0e 00 21 10 00 05 0a 00 00 00 3f 14 00 01"
    "02 00 03 00";                                    // reserved banks {0, 1}

TEST_F(MacroFixture, SectionLoadsFieldByFieldAndStoresTheSameBytes) {
    CreateMacroTriggerIndex();
    tReading S(kOneMacro);
    auto list = tMacrosList::Load(S);
    EXPECT_EQ(S.Position(), S.Size());
    ASSERT_EQ(list->Count(), 1);
    const tMacroRec& m = *list->Macro(0);
    EXPECT_EQ(m.ID, 1);
    EXPECT_EQ(m.Name.str(), "A");
    EXPECT_EQ(m.AssignedType, 20);
    EXPECT_EQ(m.AssignedIndex, 1);
    EXPECT_EQ(m.Colour, 0x808080u);
    ASSERT_EQ(m.CommandList->Count(), 1);
    const tMacroCommandRec& c = *m.CommandList->Items(0);
    EXPECT_EQ(c.CommandGroup(), 1);
    EXPECT_EQ(c.ControlID().Parameter, 33);
    EXPECT_EQ(c.ControlID().Module, 12);
    EXPECT_EQ(c.ControlID().Channel, 3);
    EXPECT_EQ(c.Index(), 3);
    EXPECT_EQ(c.DataType(), mdtFloat);
    EXPECT_FLOAT_EQ(c.FloatValue(), 1.0f);
    ASSERT_EQ(m.TriggerList->Count(), 1);
    const tMacroTriggerRec& t = *m.TriggerList->Items(0);
    EXPECT_EQ(t.ChannelID(), 0x0a05);
    EXPECT_FLOAT_EQ(t.ConditionalValue, 0.5f);
    EXPECT_EQ(t.AssignedType, 20);
    EXPECT_TRUE(t.Met);
    EXPECT_EQ(list->ReservedForTransport, 3);
    EXPECT_EQ(list->RecallIndex, -1);
    EXPECT_EQ(list->Description.str(), "MacrosList");
    EXPECT_EQ(m.CommandList->Description.str(), "MacroCommands");
    EXPECT_EQ(m.TriggerList->Description.str(), "MacroTriggers");
    // The condition is in the trigger index.
    EXPECT_EQ(MacroData().MacroTriggerIndex->size(), 1u);

    EXPECT_EQ(ToHex(Written([&](tPXStream& W) { list->Store(W); })), ToHex(Hex(kOneMacro)));
}

TEST_F(MacroFixture, AConditionIsAlwaysWrittenAsFourteenBytes) {
    // A condition stored with 16 bytes: its tail is skipped and it is written back as 14.
    const std::string in = "01 00 00 00 01 00" + NameHex("") + "00 00 00 00 00 00"
                           "00 00 00 00"
                           "01 00 00 00 10 00 01 02 03 04 05 00 00 80 3f 3c 00 00 ee ee"
                           "02 00 00 00";
    tReading S(in);
    auto list = tMacrosList::Load(S);
    EXPECT_EQ(S.Position(), S.Size());
    const std::string out = "01 00 00 00 01 00" + NameHex("") + "00 00 00 00 00 00"
                            "00 00 00 00"
                            "01 00 00 00 0e 00 01 02 03 04 05 00 00 80 3f 3c 00 00"
                            "02 00 00 00";
    EXPECT_EQ(ToHex(Written([&](tPXStream& W) { list->Store(W); })), ToHex(Hex(out)));
}

TEST_F(MacroFixture, OlderSessionsHaveNoTriggerListsAndNoReservedBanks) {
    const std::string macro = "01 00 00 00 07 00" + NameHex("Go") + "03 12 ff 00 00 00" + "00 00 00 00";
    struct tCase {
        uint16_t Version;
        std::string Trailer;
        uint16_t Reserved;
    } cases[] = {
        {600, "", 0},              // neither
        {601, "02 00 05 00", 5},   // the reserved banks
        {1900, "02 00 05 00", 5},  // still no trigger list
        {1000, "01 00 09", 9},     // a shorter stored set is zero-filled
        {1000, "04 00 05 00 ee ee", 5},   // a longer one has its tail skipped
    };
    for (const tCase& c : cases) {
        tReading S(macro + c.Trailer, c.Version);
        auto list = tMacrosList::Load(S);
        EXPECT_EQ(S.Position(), S.Size()) << c.Version;
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->Macro(0)->TriggerList->Count(), 0);
        // The description keeps 15 characters.
        EXPECT_EQ(list->Macro(0)->TriggerList->Description.str(), "Macro TriggerLi");
        EXPECT_EQ(list->ReservedForTransport, c.Reserved) << c.Version;
    }
    // From 1901 one trigger list per macro.
    tReading S(macro + "00 00 00 00" + "02 00 00 00", 1901);
    auto list = tMacrosList::Load(S);
    EXPECT_EQ(S.Position(), S.Size());
}

TEST_F(MacroFixture, ThePrevNextMacrosAreTakenFromTheLoad) {
    const std::string in = "02 00 00 00"
                           "01 00" + NameHex("p") + "07 01 00 00 00 00" + "00 00 00 00" + "00 00 00 00"
                           "02 00" + NameHex("q") + "07 00 00 00 00 00" + "00 00 00 00" + "00 00 00 00"
                           "02 00 00 00";
    tReading S(in);
    auto list = tMacrosList::Load(S);
    EXPECT_EQ(MacroData().PrevNextMacros[0], list->Macro(1));
    EXPECT_EQ(MacroData().PrevNextMacros[1], list->Macro(0));
}

TEST_F(MacroFixture, TheHashTotalIsWorkedOutByHand) {
    tMacrosList empty;
    EXPECT_EQ(empty.GetHashTotal(), 0);

    tMacrosList list;
    tMacroRec* a = list.CreateItem(0);
    a->Name = "A";
    a->Colour = 0;
    // Length 1 + "A" 65.
    EXPECT_EQ(list.GetHashTotal(), 66);

    tReading S(kOneMacro);
    auto loaded = tMacrosList::Load(S);
    // Type 20 + index 1 + colour 8421504 + name 66 + the command's bytes: 20 + 1 + 33 + 12 + 3
    // + 1 + 3 + 1 + 128 + 63 = 265. The condition and the ID do not count.
    EXPECT_EQ(loaded->GetHashTotal(), 20 + 1 + 8421504 + 66 + 265);
}

TEST_F(MacroFixture, NewMacrosTakeTheNextIDAndTheirDefaults) {
    tMacrosList list;
    tMacroRec* first = list.CreateItem(0);
    EXPECT_EQ(first->ID, 1);
    EXPECT_EQ(first->Name.str(), "macro 1");
    EXPECT_EQ(first->Colour, 0x808080u);
    EXPECT_EQ(first->CommandList->Description.str(), "Macro CommandLi");
    first->ID = 7;
    list.RecallIndex = 0;
    tMacroRec* front = list.CreateItem(-1);   // inserted at 0
    EXPECT_EQ(list.IndexOf(front), 0);
    EXPECT_EQ(front->ID, 8);
    EXPECT_EQ(list.RecallIndex, 1);
    tMacroRec* last = list.CreateItem(99);    // appended
    EXPECT_EQ(list.IndexOf(last), 2);
    EXPECT_EQ(list.Macro(3), nullptr);
    EXPECT_EQ(list.Macro(-1), nullptr);
}

TEST_F(MacroFixture, ADuplicateFlipsPairedTriggersUnlessTaken) {
    tMacrosList list;
    tMacroRec* gpi = list.CreateItem(0);
    gpi->AssignedType = matGPIOn;
    gpi->AssignedIndex = 2;
    tMacroCommandRec cmd;
    cmd.SetIndex(9);
    gpi->CommandList->CreateItem(0, &cmd);
    tMacroRec* copy = list.DuplicateItem(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list.IndexOf(copy), 1);
    EXPECT_EQ(copy->AssignedType, matGPIOff);
    EXPECT_EQ(copy->AssignedIndex, 2);
    ASSERT_EQ(copy->CommandList->Count(), 1);
    EXPECT_EQ(copy->CommandList->Items(0)->Index(), 9);
    EXPECT_NE(copy->CommandList->Items(0), gpi->CommandList->Items(0));
    // Both halves of the pair exist now.
    tMacroRec* again = list.DuplicateItem(0);
    EXPECT_EQ(again->AssignedType, matNone);
    EXPECT_EQ(again->AssignedIndex, 0);
    EXPECT_EQ(list.DuplicateItem(5), nullptr);
    EXPECT_EQ(list.Count(), 3);
}

// Snapshots that fire the macros of the given indexes.
void FireingSnapshots(std::initializer_list<int32_t> Indexes) {
    tSnapshotList& s = SnapshotList();
    for (int32_t i : Indexes) {
        s.Add(std::make_unique<tConsoleSnapshot>(&s));
        s.Last()->MacroIndex = i;
    }
}

std::vector<int32_t> FiredIndexes() {
    std::vector<int32_t> v;
    for (const tConsoleSnapshot* s : SnapshotList()) v.push_back(s->MacroIndex);
    return v;
}

TEST_F(MacroFixture, DeletingAMacroRenumbersTheSnapshotsThatFireLaterOnes) {
    tMacrosList& list = MacrosList();
    for (int i = 0; i < 6; ++i) list.CreateItem(i);
    list.Macro(5)->AssignedType = matSnapshots;
    FireingSnapshots({2, 5});
    list.DeleteMacro(2);
    EXPECT_EQ(FiredIndexes(), (std::vector<int32_t>{-1, 4}));
    EXPECT_EQ(list.Count(), 5);
    list.DeleteMacro(9);
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(MacroFixture, DuplicatingRenumbersTheSnapshotsOfTheMacrosAfterIt) {
    tMacrosList& list = MacrosList();
    for (int i = 0; i < 4; ++i) list.CreateItem(i);
    list.Macro(3)->AssignedType = matSnapshots;
    FireingSnapshots({1, 3});
    list.DuplicateItem(1);
    EXPECT_EQ(FiredIndexes(), (std::vector<int32_t>{1, 4}));
}

TEST_F(MacroFixture, MovingAMacroRenumbersTheSnapshotsBeyond256Macros) {
    tMacrosList& list = MacrosList();
    for (int i = 0; i < 300; ++i) list.CreateItem(i);
    const tMacroRec* moved = list.Macro(260);
    const tMacroRec* at280 = list.Macro(280);
    // Snapshots fire the moved macro, one in the shifted range, one past it, one before.
    FireingSnapshots({260, 280, 295, 10});
    list.MoveMacro(260, 290);
    EXPECT_EQ(list.Macro(290), moved);
    EXPECT_EQ(list.Macro(279), at280);
    EXPECT_EQ(FiredIndexes(), (std::vector<int32_t>{290, 279, 295, 10}));
    // And back down.
    list.MoveMacro(290, 5);
    EXPECT_EQ(list.Macro(5), moved);
    EXPECT_EQ(FiredIndexes(), (std::vector<int32_t>{5, 280, 295, 11}));
    list.MoveMacro(300, 0);
    EXPECT_EQ(list.Macro(5), moved);
}

TEST_F(MacroFixture, FreeingAMacroTakesItsKeysAndSlotsAndRecallIndex) {
    tMacrosList& list = MacrosList();
    for (int i = 0; i < 3; ++i) list.CreateItem(i);
    tMacroRec* m = list.Macro(1);
    m->AssignedType = 60;
    tMacroTriggerRec t;
    t.AssignedType = 60;
    t.ControlID.SetIDhi(0x0105);
    AddToMacroTriggerList(m, *m->TriggerList->CreateItem(0, &t));
    // A second macro claiming the same key does not take it.
    AddToMacroTriggerList(list.Macro(2), t);
    EXPECT_EQ(MacroData().MacroTriggerIndex->at(tMacroTriggerKey::Of(t)), m);
    MacroData().PrevNextMacros[1] = m;
    list.RecallIndex = 2;
    list.DeleteMacro(1);
    EXPECT_TRUE(MacroData().MacroTriggerIndex->empty());
    EXPECT_EQ(MacroData().PrevNextMacros[1], nullptr);
    EXPECT_EQ(list.RecallIndex, 1);
}

TEST_F(MacroFixture, CommandValuesAreTypedValues) {
    tMacroCommandRec c;
    c.SetIntValue(0x0a05);
    c.SetDataType(mdtChannelID);
    EXPECT_EQ(c.ChannelIDValue(), 0x0a05);
    c.SetStringValue("abcde");
    EXPECT_EQ(c.Size(), 20);
    EXPECT_EQ(c.StringValue(), "abcde");
    c.SetStringValue("a longer text");
    EXPECT_EQ(c.Size(), 14 + 1 + 13);
    EXPECT_EQ(c.StringValue(), "a longer text");
    // A stored length byte beyond the record reads only what the record holds.
    tReading S("14 00 e6 00 00 00 00 00 00 00 00 00 00 04 ff 41 42 43 44 45");
    auto r = tMacroCommandRec::Read(S);
    EXPECT_EQ(r->StringValue(), "ABCDE");
}

// A command a peer sends is taken only when its bytes hold the size word, the fixed fields
// and the size it states; it is held at full length, zero past the stated size.
TEST_F(MacroFixture, AReceivedCommandIsTakenOnlyWhenItsBytesHoldIt) {
    const std::string fixed = "01 00 21 0c 00 03 01 03 00 00 00 01";   // group to index, 12 bytes
    struct tCase {
        const char* What;
        std::string Bytes;
        int Size;   // -1: refused
    };
    const tCase cases[] = {
        {"no size word", "0e", -1},
        {"below the fixed fields", "0d 00 01 00 21 0c 00 03 01 03 00 00 00", -1},
        {"shorter than it states", "14 00 " + fixed + " 00 00", -1},
        {"just the fixed fields", "0e 00 " + fixed, 14},
        {"bytes past the stated size", "0e 00 " + fixed + " ff ff ff ff", 14},
        {"the full record", "14 00 " + fixed + " 00 00 80 3f 00 00", 20},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<uint8_t> bytes = Hex(c.Bytes);
        auto r = tMacroCommandRec::FromReceived(bytes);
        if (c.Size < 0) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Size(), c.Size);
        ASSERT_EQ(r->Capacity(), 20u);
        const std::vector<uint8_t> held(r->Bytes(), r->Bytes() + r->Capacity());
        std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + c.Size);
        expected.resize(20, 0);
        EXPECT_EQ(held, expected);
    }
}

using macrotest::MacroFixture;
using macrotest::tReading;

// Sessions 501..1899 kept a channel's fader and mute macros as indexes in its record: they
// become conditions of those macros.
TEST_F(MacroFixture, OldChannelMacroIndexesBecomeConditions) {
    tConsole& c = Create(14, treetest::SmallRec());
    tChannel& in3 = *c.FindChannelID(258);
    tChannel& matrixIn = *c.FindGroup(ctMatrixInputs)->Items(0);
    in3.DataRec.FaderUpMacro.Stored = 1;
    in3.DataRec.MuteOnMacro.Stored = 0;
    in3.DataRec.MuteOffMacro.Stored = 7;          // no such macro
    matrixIn.DataRec.MuteOnMacro.Stored = 0;      // a channel type without these macros
    const std::string two = "02 00 00 00"
                            "01 00" + macrotest::NameHex("a") + "00 00 00 00 00 00" + "00 00 00 00"
                            "02 00" + macrotest::NameHex("b") + "00 00 00 00 00 00" + "00 00 00 00"
                            "02 00 00 00";
    tReading S(two, 1000);
    auto list = tMacrosList::Load(S);
    const tMacroRec& a = *list->Macro(0);
    const tMacroRec& b = *list->Macro(1);
    ASSERT_EQ(a.TriggerList->Count(), 1);
    const tMacroTriggerRec& mute = *a.TriggerList->Items(0);
    EXPECT_EQ(mute.ChannelID(), 258);
    EXPECT_EQ(mute.ControlID.Parameter, 34);
    EXPECT_EQ(mute.ControlID.Module, 12);
    EXPECT_EQ(mute.AssignedType, 60);
    EXPECT_FLOAT_EQ(mute.ConditionalValue, 1.0f);
    ASSERT_EQ(b.TriggerList->Count(), 1);
    EXPECT_EQ(b.TriggerList->Items(0)->ControlID.Parameter, 33);
    EXPECT_EQ(b.TriggerList->Items(0)->AssignedType, 20);
    EXPECT_EQ(in3.DataRec.FaderUpMacro.Item, &b);
    EXPECT_EQ(in3.DataRec.MuteOnMacro.Item, &a);
    EXPECT_TRUE(in3.DataRec.MuteOffMacro.IsNull());
    EXPECT_TRUE(matrixIn.DataRec.MuteOnMacro.IsNull());
    EXPECT_EQ(MacroData().MacroTriggerIndex->size(), 2u);
}

TEST_F(MacroFixture, TheAssignedStringNamesTheTrigger) {
    tChannelBanks& banks = RecreateChannelBanks();
    banks.CreateBank(nullptr)->Name = "Drums";
    tMacroRec* m = MacrosList().CreateItem(0);
    const struct {
        uint8_t Type, Index;
        bool Conditions;
        const char* Text;
    } cases[] = {
        {0, 0, false, ""},
        {1, 0, false, "GPI 1 on"},
        {2, 4, false, "GPI 5 off"},
        {3, 23, false, "M3-4 on"},
        {4, 9, false, "M1-10 off"},
        {5, 11, false, "F12 key"},
        {6, 0, false, "Bank Drums"},
        {6, 7, false, ""},   // no such bank
        {7, 0, false, "prev"},
        {7, 1, false, "next"},
        {8, 1, false, "audio mast B"},
        {9, 2, false, "OSC 3 on"},
        {10, 255, false, "OSC 256 off"},
        {20, 1, false, "advanced"},
        {40, 5, false, ""},
        {80, 5, true, "advanced"},
        {81, 0, false, "snapshot(s)"},
        {128, 0, false, "MIDI 1 PC 1"},
        {143, 127, false, "MIDI 16 PC 128"},
        {144, 2, false, "Zurozu ID 1 Cmd 3"},
        {154, 0, false, "Zurozu ID 11 Cmd 1"},
        {155, 0, false, ""},
        {11, 0, false, ""},
    };
    for (const auto& c : cases) {
        m->AssignedType = c.Type;
        m->AssignedIndex = c.Index;
        m->TriggerList->Clear();
        if (c.Conditions) m->TriggerList->CreateItem(0, nullptr);
        EXPECT_EQ(MacrosList().GetAssignedString(m), c.Text) << int(c.Type) << " " << int(c.Index);
    }
    EXPECT_EQ(MacrosList().GetAssignedString(nullptr), "");
}

// The macros that hold a console command, per command index: the last in list order wins;
// other commands, sub-IDs and indexes outside the count are passed over.
TEST_F(MacroFixture, TheWiredLookUpFindsTheMacrosOfACommand) {
    WireProgram();
    auto add = [](uint16_t Group, uint16_t Command, uint16_t SubID, int32_t Index) {
        tMacroRec* m = MacrosList().CreateItem(MacrosList().Count());
        tMacroCommandRec* c = m->CommandList->CreateItem(0, nullptr);
        c->SetCommandGroup(Group);
        tControlID id;
        id.Parameter = uint8_t(SubID & 0xFF);
        id.Module = uint8_t(SubID >> 8);
        id.SetIDhi(Command);
        c->SetControlID(id);
        c->SetIndex(Index);
    };
    add(202, 1910, 220, 3);   // 0
    add(202, 1910, 220, 1);   // 1
    add(202, 1910, 200, 2);   // 2: another sub-ID
    add(202, 1920, 220, 2);   // 3: another command
    add(202, 1910, 220, 3);   // 4: replaces macro 0
    add(202, 1910, 220, 5);   // 5: beyond the count
    add(201, 1910, 220, 2);   // 6: another group
    EXPECT_EQ(MacroCalls().MacrosOfCommand(202, 1910, 220, 4), (std::vector<int32_t>{1, -1, 4, -1}));
    MacrosList().Macro(4)->AssignedType = 3;
    MacrosList().Macro(4)->AssignedIndex = 23;
    EXPECT_EQ(MacroCalls().MacroAssignedString(4), "M3-4 on");
    EXPECT_EQ(MacroCalls().MacroAssignedString(40), "");
}

// The conversion's palette step maps the colours of the session's macros.
TEST_F(MacroFixture, TheWiredColourMappingReachesTheMacros) {
    WireProgram();
    MacrosList().CreateItem(0)->Colour = 0xB4A100;
    MacrosList().CreateItem(1)->Colour = 0x123456;
    MacroCalls().MapMacroColours([](uint32_t c) { return c == 0xB4A100 ? TColor(0xFFE81A) : TColor(0x808080); });
    EXPECT_EQ(MacrosList().Macro(0)->Colour, 0xFFE81Au);
    EXPECT_EQ(MacrosList().Macro(1)->Colour, 0x808080u);
}

// The GPI macro mode is the console's, set by the relays command 520/2 as the program wires it;
// a toggle passes on the mode it set, so the other consoles end in step.
TEST_F(MacroFixture, TheWiredGPIMacroModeCommandSetsTheMode) {
    WireProgram();
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                       std::to_string(Value));
    };
    const pCommandRec c = CommandList().Find(520, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Description.str(), "GPI Macro Mode");
    EXPECT_EQ(c->MacroGroup, 0);
    EXPECT_FALSE(MacroGlobals().IgnoreGPIoff);   // "ON and OFF" at start

    struct Step { int32_t Value; bool ToNetwork; bool OnOnly; const char* Sent; };
    const Step steps[] = {
        {1, true, true, "520/2 0 1"},
        {-1, false, false, nullptr},
        {-1, true, true, "520/2 0 1"},
        {0, true, false, "520/2 0 0"},
        {0, false, false, nullptr},
    };
    for (const Step& s : steps) {
        sent.clear();
        CommandList().Execute(520, 2, 0, s.Value, s.ToNetwork);
        EXPECT_EQ(MacroGlobals().IgnoreGPIoff, s.OnOnly) << s.Value;
        EXPECT_EQ(MacroCalls().IgnoreGPIoff(), s.OnOnly);
        EXPECT_EQ(sent, s.Sent ? std::vector<std::string>{s.Sent} : std::vector<std::string>{}) << s.Value;
    }
}

}  // namespace

}  // namespace zx::test_MacroDataTest
