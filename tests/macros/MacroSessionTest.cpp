// Macros, encoders and channel macros through real session loads, a conversion with deleted
// and renumbered channels, and a save, wired as the program is.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacroSessionTest {

namespace {

using mainunittest::MainFormFixture;

// Looks in the console of the moment, so call it again after a load or a conversion rather than
// keep the reference. A wrong ID throws with its number instead of giving a null pointer.
tChannel& Ch(uint16_t ID) {
    tChannel* ch = Console()->FindChannelID(ID);
    if (!ch) throw std::runtime_error("no channel " + std::to_string(ID));
    return *ch;
}

// A condition on the channel's mute (kind 60) or fader (20).
tMacroTriggerRec Condition(uint16_t ChannelID, uint8_t Kind) {
    tMacroTriggerRec t;
    // Any kind other than 60 gets the fader's parameter, so a new switch kind needs its own case
    // here.
    t.ControlID.Parameter = Kind == 60 ? 34 : 33;
    t.ControlID.Module = 12;
    // The ID holds the channel type in its high byte and a zero-based number in its low byte: 258
    // is 0x0102, type 1, number 2.
    t.ControlID.SetIDhi(ChannelID);
    t.AssignedType = Kind;
    t.ConditionalValue = 1.0f;
    return t;
}

// Keeps the order of the list, so the comparisons below also check that conditions stay in their
// order.
std::vector<uint16_t> TriggerChannels(const tMacroRec& m) {
    std::vector<uint16_t> v;
    for (const tMacroTriggerRec* t : *m.TriggerList) v.push_back(t->ChannelID());
    return v;
}

// Stores from the live lists into a fresh stream, so it has to run before the session is reset.
std::vector<uint8_t> Section(void (*Store)(tPXStream&)) {
    tPXStream S;
    Store(S);
    return S.Bytes();
}

// WriteMacroSession builds its state in the live globals, stores it to a file and clears the
// globals again. A test then loads the file itself, and whatever it finds came from there.
class MacroSession : public MainFormFixture {
protected:
    // Inputs 256..267. Macro 0 watches inputs 258 and 261, macro 1 input 259; encoder 2 sits
    // on input 261, encoder 3 on 259; channel macro 1 on input 261's slot 1, channel macro 0
    // on 262's slot 0 and 259's slot 3.
    std::string WriteMacroSession(const std::string& Name) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        tMacrosList& macros = MacrosList();
        tMacroRec* watch = macros.CreateItem(0);
        watch->AssignedType = 60;
        tMacroRec* deleted = macros.CreateItem(1);
        deleted->AssignedType = 20;
        const struct {
            tMacroRec* Macro;
            uint16_t ChannelID;
            uint8_t Kind;
        } conditions[] = {{watch, 258, 60}, {watch, 261, 60}, {deleted, 259, 20}};
        for (const auto& c : conditions) {
            const tMacroTriggerRec t = Condition(c.ChannelID, c.Kind);
            // The item the list made is registered, not the local t, which ends with each pass of
            // the loop.
            AddToMacroTriggerList(c.Macro, *c.Macro->TriggerList->CreateItem(c.Macro->TriggerList->Count(), &t));
        }
        watch->Colour = 0x0000C0;
        tEncodersList& encoders = EncodersList();
        // The last argument is the slot: encoder 2 is expected in EncoderMacros[0] of this channel
        // after the load.
        encoders.AssignToChannel(2, &Ch(261), 0);
        encoders.AssignToChannel(3, &Ch(259), 1);
        encoders.AssignInfinity(1);
        tChMacrosList& chMacros = ChMacrosList();
        chMacros.CreateItem(0, 0, false);
        chMacros.CreateItem(0, 0, false);
        Ch(261).DataRec.ButtonMacros[1].Item = chMacros.ChMacro(1);
        Ch(262).DataRec.ButtonMacros[0].Item = chMacros.ChMacro(0);
        // Channel macro 0 has two users so that deleting 259 removes one and leaves the other to
        // be renumbered.
        Ch(259).DataRec.ButtonMacros[3].Item = chMacros.ChMacro(0);

        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        b.Add(248, Section(StoreMacrosSection));
        b.Add(253, Section(StoreEncodersSection));
        b.Add(254, Section(StoreChMacrosSection));
        const std::string file = b.Write(Folder + "/" + Name);
        // Without this clearing, the checks after a load could pass on what was left in memory.
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
};

TEST_F(MacroSession, ReferencesFollowTheirChannelsThroughAConversion) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteMacroSession("macros.ses"));
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    ASSERT_EQ(MacrosList().Count(), 2);
    EXPECT_EQ(TriggerChannels(*MacrosList().Macro(0)), (std::vector<uint16_t>{258, 261}));
    EXPECT_EQ(Ch(261).DataRec.EncoderMacros[0].Item, EncodersList().Encoder(2));
    EXPECT_EQ(Ch(261).DataRec.ButtonMacros[1].Item, ChMacrosList().ChMacro(1));
    // The channels are expected in ascending order, although 262 was assigned before 259.
    EXPECT_EQ(ChMacroData().ChMacroChannelsIndex->at(ChMacrosList().ChMacro(0)).ChMacroChannelsArray,
              (std::vector<uint16_t>{259, 262}));

    // Input 259 goes; the inputs after it move down one.
    ChannelGridMarks().DeletionSets[0].set(3);
    // The deletion mark has to be set before the click, which runs the conversion. Bit 3 stands
    // for input 256 + 3 = 259.
    tPXButton32* dest = f.ConsoleButton(16, 0);
    ASSERT_NE(dest, nullptr);
    Click(*dest);
    const std::string saved = Folder + "/converted.ses";
    f.SaveSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // 258 lies before the deleted input and keeps its ID; 261 becomes 260.
    EXPECT_EQ(TriggerChannels(*MacrosList().Macro(0)), (std::vector<uint16_t>{258, 260}));
    // The macro itself stays in the list and loses only its condition, whose channel was deleted.
    EXPECT_TRUE(TriggerChannels(*MacrosList().Macro(1)).empty());
    EXPECT_EQ(ChMacroData().ChMacroChannelsIndex->at(ChMacrosList().ChMacro(0)).ChMacroChannelsArray,
              (std::vector<uint16_t>{261}));
    // The destination's rotaries start without encoders.
    EXPECT_EQ(EncodersList().DefaultAssignment[0][0], nullptr);
    EXPECT_EQ(EncodersList().InfinityAssignment, nullptr);

    // The saved session names the same channels.
    ResetSession();
    // Loading into a cleared session shows that the renumbered references reached the file, not
    // just memory.
    f.LoadSession(saved);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    EXPECT_EQ(TriggerChannels(*MacrosList().Macro(0)), (std::vector<uint16_t>{258, 260}));
    EXPECT_EQ(MacrosList().Macro(0)->Colour, 0x0000C0u);
    EXPECT_EQ(Ch(260).DataRec.EncoderMacros[0].Item, EncodersList().Encoder(2));
    EXPECT_EQ(Ch(260).DataRec.ButtonMacros[1].Item, ChMacrosList().ChMacro(1));
    EXPECT_EQ(Ch(261).DataRec.ButtonMacros[0].Item, ChMacrosList().ChMacro(0));
    // Encoder 3 was only on the deleted input 259, so encoder 2 is the one encoder a channel may
    // still refer to.
    for (const tGroup* g : *Console())
        for (const tChannel* ch : *g)
            for (const tItemRef& r : ch->DataRec.EncoderMacros)
                EXPECT_TRUE(r.IsNull() || r.Item == EncodersList().Encoder(2)) << ch->DataRec.ID;
    for (const auto& surface : EncodersList().DefaultAssignment)
        for (const tEncoderRec* r : surface) EXPECT_EQ(r, nullptr);
}

// Channel macros are saved while there are any: the directory has room for 38 sections only.
TEST_F(MacroSession, TheChannelMacroSectionIsSavedWhileThereAreChannelMacros) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteMacroSession("chmacros.ses"));
    ASSERT_NE(Console(), nullptr);
    // Saves, reads the header back from the file and tells whether its directory has the channel
    // macro section.
    auto saved = [&](const std::string& Name) {
        const std::string file = Folder + "/" + Name;
        EXPECT_EQ(SaveSessionFile(file, fkSession), 0);
        uint8_t kind = fkDetect, type = 0;
        tFileHeader h;
        std::string title;
        EXPECT_EQ(ReadSessionHeader(file, kind, type, h, title), frLoaded);
        return FindSection(ChMacrosListObjectID, h) > 0;
    };
    // This save comes before the deletions, which take item 0 until the list is empty, so both
    // cases use one session.
    EXPECT_TRUE(saved("with.ses"));
    while (ChMacrosList().Count() > 0) ChMacrosList().DeleteChMacro(0);
    EXPECT_FALSE(saved("without.ses"));
}

TEST_F(MacroSession, ADamagedMacroSectionLeavesThePreviousSessionLoaded) {
    TMainForm& f = MakeForm();
    const std::string good = WriteMacroSession("good.ses");
    f.LoadSession(good);
    ASSERT_NE(Console(), nullptr);
    // The address is kept to show later that the failed load left this very list in place, not an
    // equal copy.
    const tMacrosList* before = &MacrosList();

    // A macro whose one command says it has 4 bytes.
    sessiontest::tSessionBuilder b;
    const tConsoleRec rec = RecFor(14, 0, 1);
    {
        // Takes the loaded session out and holds it, so that building the damaged file's console
        // does not touch it.
        std::unique_ptr<tSessionState> running = SwapSession(nullptr);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        std::vector<uint8_t> bad = Hex("f8 00 01 00 00 00 01 00");
        bad.resize(bad.size() + 32 + 6, 0);
        // A count of one command and its size of 4, low byte first, with no command data after
        // them. The reader must refuse the size, being under 14, before it reads a command.
        for (uint8_t x : Hex("01 00 00 00 04 00 00 00")) bad.push_back(x);
        b.Add(248, bad);
        // Puts the loaded session back and destroys the temporary one. It must come before the
        // load below, which is to fail with the good session in place.
        SwapSession(std::move(running)).reset();
    }
    const std::string damaged = b.Write(Folder + "/damaged.ses");
    // Emptied so that the last message can only come from the load that follows.
    Messages.clear();
    EXPECT_NE(LoadSessionFile(damaged, fkSession, false), frLoaded);
    ASSERT_FALSE(Messages.empty());
    EXPECT_NE(Messages.back().find("Damaged file: macro command record of 4 bytes (fewer than 14)"), std::string::npos)
        << Messages.back();
    EXPECT_EQ(&MacrosList(), before);
    EXPECT_EQ(MacrosList().Count(), 2);
}

} // namespace

}  // namespace zx::test_MacroSessionTest
