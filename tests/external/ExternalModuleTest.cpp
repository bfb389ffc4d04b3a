// The external control module of input channels, group busses and soft channels, and the map
// of external numbers to console channels that it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/ExternalModules.h"
#include "external/SoftCommands.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/ModuleTypes.h"
#include "tests/TestConsole.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalModuleTest {

namespace {

// Drives the external module's controllers on a small built console and checks what follows:
// corrected controller values, entries in the map of external numbers, readouts and forwarded
// commands. A test usually writes the option bits with Options, moves controllers with Change, and
// then reads the controllers or lists the map with Entries. Incoming commands go to
// ExternalChannels, and what it passes on reaches the macro double, which writes it as text into
// Executed; the form double does the same for Frames. Options, console and map are global, so the
// order of steps within a test matters: a kind has to be switched on before it can be chosen.
constexpr uint16_t optGenericOSC = 1 << 1, optLISA = 1 << 2, optDnB = 1 << 4, optAFM = 1 << 5, optSpacemap = 1 << 6;

// Carries no data; the macro test tells its four instances apart by address alone.
struct tMacro : tListItem {};

// SetUp builds the console and keeps one channel of each sort the tests need. The doubles turn
// outgoing calls into strings, so a test can compare a whole sequence at once. The pointers to
// channels belong to the session's console and are dead once TearDown has reset it.
class ExternalModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterModuleTypeDefinitions();
        // Hex 13 and 14 are module types 19 and 20, the same two numbers Ext looks up: 19 for
        // inputs and group outputs, 20 for soft channels. The two places have to change together.
        Factory.Types = {{ctInputs, "\x13"}, {ctGroupOutputs, "\x13"}, {ctSoftChannels, "\x14"}};
        // The factory registered before is kept so that TearDown can put it back. The new one has
        // to be in place before the console is built, since the modules come from it.
        Before = tUpward<tModuleFactory>::Register(&Factory);
        ::testsupport::tRecCounts counts;
        // The counts have to yield at least one input with StereoMode 1, one with StereoMode 2, a
        // group output and a soft channel; otherwise an assertion below ends the setup.
        counts.Inputs = {2, 1};
        counts.Groups = {1};
        counts.SoftChannels = 1;
        const tConsoleRec rec = ::testsupport::ConsoleRecOf(counts);
        ConsoleMapGlobals().ConsoleRec = rec;
        Session().Console = ::testsupport::NewConsole(rec);
        for (tGroup* g : *Console())
            for (tChannel* ch : *g) {
                // The null checks keep the first match of each sort, so later channels of the same
                // sort do not replace it.
                if (g->ID == ctInputs && ch->DataRec.StereoMode == 1 && !Mono) Mono = ch;
                if (g->ID == ctInputs && ch->DataRec.StereoMode == 2 && !Stereo) Stereo = ch;
                if (g->ID == ctGroupOutputs && !Group) Group = ch;
                if (g->ID == ctSoftChannels && !Soft) Soft = ch;
            }
        ASSERT_NE(Mono, nullptr);
        ASSERT_NE(Stereo, nullptr);
        ASSERT_NE(Group, nullptr);
        ASSERT_NE(Soft, nullptr);
        // Writes parameter, band, channel, channel ID in hex, index and source. The ID is the type
        // byte followed by the channel byte, so type 1 and channel 9 give "12 0 9 0109 0 3" for
        // parameter 12 with index 0 and source 3. The index is read as four little-endian bytes
        // from offset 9.
        Macros.OnExecuteMacroCommand = [this](std::span<const uint8_t> b, int32_t source) {
            char t[64];
            std::snprintf(t, sizeof t, "%u %u %u %02x%02x %d %d", b[4], b[6], b[7], b[8], b[7],
                          int(tPXStream::FromLE<int32_t>(b.data() + 9)), int(source));
            Executed.push_back(t);
        };
        Forms.OnShowExternalFrames = [this](tChannel& ch, bool on) {
            Frames.push_back(std::to_string(ch.DataRec.ID) + (on ? " shown" : " hidden"));
        };
    }
    void TearDown() override {
        // The console goes first, while the factory and module types it was built with are still
        // registered. Restoring the old factory then matters because Factory is a member of the
        // fixture, and the global registration would otherwise point to a destroyed object.
        Session().Console.reset();
        tUpward<tModuleFactory>::Register(Before);
        ResetModuleTypes();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    }

    // Replaces the whole set of option bits instead of adding to it, so a second call switches off
    // the kinds of the first, and 0 switches off all of them.
    static void Options(uint16_t Bits) { ConsoleMapGlobals().ConsoleRec.ExternalOptions = Bits; }
    // The high byte of a channel ID is its type, which decides between module 20 and 19. A missing
    // module throws, so callers can use the reference without a check.
    static tExternalModule& Ext(tChannel& Channel) {
        auto* m = dynamic_cast<tExternalModule*>(Channel.FindFirstModule(Channel.DataRec.ID >> 8 == ctSoftChannels ? 20 : 19));
        if (!m) throw std::runtime_error("no external module");
        return *m;
    }
    // Acts as a move from the surface and takes effect at once, so the tests read the results on
    // the next line without running a queue. A failed assertion here leaves only this function,
    // not the calling test.
    static void Change(tController* C, float Value) {
        ASSERT_NE(C, nullptr);
        C->SetFromSurfaceNow(false, Value);
    }
    // The entries as "key area type/number[R]".
    static std::vector<std::string> Entries() {
        // Strings follow the order of the list, so comparing with a vector checks the order too.
        // "8 2 1/3R" would be external number 8 in area 2, held by the right leg of input 3.
        std::vector<std::string> out;
        for (const tDataItem* e : ExternalChannels())
            out.push_back(std::to_string(e->Key()) + " " + std::to_string(tExternalChannelList::Area(*e)) + " " +
                          std::to_string(tExternalChannelList::ChannelType(*e)) + "/" +
                          std::to_string(tExternalChannelList::ChannelNumber(*e)) +
                          (tExternalChannelList::RightLeg(*e) ? "R" : ""));
        return out;
    }
    // The type is fixed at 1, so this fits input channels only.
    std::string Of(const tChannel* Ch) const { return "1/" + std::to_string(Ch->DataRec.nLogicalChannel); }

    ::testsupport::tTypesFactory<tExternalModule> Factory;
    tModuleFactory* Before = nullptr;
    ::testsupport::tMacroCallsDouble Macros;
    ::testsupport::tFormCallsDouble Forms;
    std::vector<std::string> Executed, Frames;
    tChannel *Mono = nullptr, *Stereo = nullptr, *Group = nullptr, *Soft = nullptr;
};

TEST_F(ExternalModuleTest, TakesItsControllersByParameter) {
    tExternalModule& in = Ext(*Mono);
    EXPECT_EQ(in.Count(), 26);
    const std::pair<tController*, uint8_t> fields[] = {
        {in.ChannelNumberControl, 5}, {in.LISAStereoControl, 6},   {in.LISAEnabledControl, 7},
        {in.ExternalViewControl, 8},  {in.ExternalTypeControl, 9}, {in.LISAPanControl, 10},
        {in.DnBMappingControl, 11},   {in.AFMMappingControl, 17},  {in.AFMPrevChannelNumber, 27},
        {in.AFMWidthRControl, 29},
    };
    for (const auto& [c, p] : fields) {
        ASSERT_NE(c, nullptr) << int(p);
        EXPECT_EQ(c->ID.Parameter, p);
    }
    // Fields without a controller in the module stay null. Which ones do depends on the module:
    // the soft channel below has fader, mute and solo but no channel number, the reverse of an
    // input. Code serving both has to check before use.
    EXPECT_EQ(in.AFMOffsetControl, nullptr);
    EXPECT_EQ(in.AFMDelayControl, nullptr);
    EXPECT_EQ(in.AFMMappingRControl, nullptr);
    EXPECT_EQ(in.FaderControl, nullptr);
    tExternalModule& soft = Ext(*Soft);
    EXPECT_NE(soft.FaderControl, nullptr);
    EXPECT_NE(soft.MuteControl, nullptr);
    EXPECT_NE(soft.SoloControl, nullptr);
    EXPECT_EQ(soft.ChannelNumberControl, nullptr);
}

TEST_F(ExternalModuleTest, TheChannelNumberMovesTheChannelsEntry) {
    tExternalModule& in = Ext(*Mono);
    Change(in.ChannelNumberControl, 7);
    EXPECT_EQ(Entries(), std::vector<std::string>{"7 0 " + Of(Mono)});
    // Going from 7 to 9 must drop the entry for 7; if it stayed, the channel would still answer to
    // its old number.
    Change(in.ChannelNumberControl, 9);
    EXPECT_EQ(Entries(), std::vector<std::string>{"9 0 " + Of(Mono)});
    // Two channels share a number; the later is the one a look-up gives.
    Change(Ext(*Stereo).ChannelNumberControl, 9);
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_TRUE(in.CheckIfExtChannelNumberInList(9));
    // The expected label is built from the channel that ReturnChannelOfExtChannel gives, so label
    // and look-up have to agree on which of the two sharers counts.
    EXPECT_EQ(in.ReturnRealChannelString(9), ChannelTypeConsts(1).DefaultPrefix + std::string(" ") +
                                                 std::to_string(ExternalChannels().ReturnChannelOfExtChannel(9)->DataRec.nLogicalChannel));
    EXPECT_EQ(in.ReturnRealChannelString(4), "");
    // Zero means unmapped. It takes away this channel's entry and leaves the other holder of 9
    // alone.
    Change(in.ChannelNumberControl, 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"9 0 " + Of(Stereo)});
}

TEST_F(ExternalModuleTest, AnAFMStereoChannelMapsBothObjects) {
    Options(optAFM);
    tExternalModule& st = Ext(*Stereo);
    // Layer 9 and value 1 differ from the defaults on purpose, so that the change to 4 and 0 shows
    // that choosing AFM wrote them.
    ConsoleMapGlobals().ConsoleOptions.AFMLayerID = 9;
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 1;
    Change(st.ExternalTypeControl, ekAFM);
    EXPECT_EQ(st.ExternalTypeControl->OutputValue, ekAFM);
    EXPECT_TRUE(Stereo->DataRec.ExternalControllers & (1 << ekAFM));
    // Choosing AFM set its defaults.
    EXPECT_EQ(st.AFMRevControl->OutputValue, 0.875f);
    EXPECT_EQ(st.LISAPanControl->OutputValue, 0.5f);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMLayerID, 4);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue, 0);
    Change(st.AFMMappingControl, 2);
    Change(st.ChannelNumberControl, 7);
    // A stereo channel takes two consecutive numbers: 7 for the left object and 8 for the right,
    // both in area 2 from the mapping control. Moving to 9 has to shift the pair to 9 and 10, with
    // neither old entry left behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"7 2 " + Of(Stereo), "8 2 " + Of(Stereo) + "R"}));
    Change(st.ChannelNumberControl, 9);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"9 2 " + Of(Stereo), "10 2 " + Of(Stereo) + "R"}));
    // Choosing AFM again clears the number with both objects.
    Change(st.ExternalTypeControl, 0);
    Change(st.ExternalTypeControl, ekAFM);
    EXPECT_EQ(st.ChannelNumberControl->OutputValue, 0);
    EXPECT_TRUE(Entries().empty());
}

// With AFM or Spacemap switched on, a channel that has chosen no kind has its number put back to 0
// and gets no entry. With no option on, the same 5 is accepted and mapped.
TEST_F(ExternalModuleTest, WithoutAKindTheNumberStaysZeroForAFMAndSpacemap) {
    for (uint16_t opt : {optAFM, optSpacemap}) {
        Options(opt);
        tExternalModule& in = Ext(*Mono);
        Change(in.ChannelNumberControl, 5);
        EXPECT_EQ(in.ChannelNumberControl->OutputValue, 0) << opt;
        EXPECT_TRUE(Entries().empty());
    }
    Options(0);
    Change(Ext(*Mono).ChannelNumberControl, 5);
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(ExternalModuleTest, AKindNotSwitchedOnFallsBackToNone) {
    Options(optLISA);
    tExternalModule& in = Ext(*Mono);
    // d&b is not among the options, so the choice is put back to 0 and no bit is set in the
    // channel record.
    Change(in.ExternalTypeControl, ekDnB);
    EXPECT_EQ(in.ExternalTypeControl->OutputValue, 0);
    EXPECT_EQ(Mono->DataRec.ExternalControllers, 0);
    Change(in.ExternalTypeControl, ekLISA);
    EXPECT_EQ(in.ExternalTypeControl->OutputValue, ekLISA);
    EXPECT_EQ(in.LISAEnabledControl->OutputValue, 1);
    EXPECT_EQ(Mono->DataRec.ExternalControllers, 1 << ekLISA);
    // The view is shown only while a kind is chosen.
    Change(in.ExternalViewControl, 1);
    // Bit 0 of the channel's record stands for the open view, and the bit at the kind's own number
    // for the chosen kind. Dropping the kind clears both.
    EXPECT_EQ(Mono->DataRec.ExternalControllers, 1 | 1 << ekLISA);
    Change(in.ExternalTypeControl, 0);
    EXPECT_EQ(Mono->DataRec.ExternalControllers, 0);
    EXPECT_EQ(in.ExternalViewControl->OutputValue, 0);
    EXPECT_EQ(in.LISAEnabledControl->OutputValue, 0);
    Change(in.ExternalViewControl, 1);
    EXPECT_EQ(in.ExternalViewControl->OutputValue, 0);
    const std::string id = std::to_string(Mono->DataRec.ID);
    // One show for the view opened under L-ISA, then two hides. The request made with no kind
    // chosen adds no second show.
    EXPECT_EQ(Frames, (std::vector<std::string>{id + " shown", id + " hidden", id + " hidden"}));
}

TEST_F(ExternalModuleTest, AGroupBussViewFollowsItsKind) {
    Options(optGenericOSC);
    tExternalModule& g = Ext(*Group);
    Change(g.ExternalTypeControl, ekGenericOSC);
    // On a group buss the view takes the number of the kind as soon as the kind is chosen, whereas
    // the input in the L-ISA test gets 1.
    EXPECT_EQ(g.ExternalViewControl->OutputValue, ekGenericOSC);
}

TEST_F(ExternalModuleTest, TheLISAControlSwitchesTheKind) {
    Options(optLISA);
    tExternalModule& in = Ext(*Mono);
    Change(in.LISAEnabledControl, 1);
    EXPECT_EQ(in.ExternalTypeControl->OutputValue, 2);
    EXPECT_EQ(in.ExternalViewControl->OutputValue, 1);
    // The stereo link follows the channel's width.
    Change(in.LISAStereoControl, 2);
    // On a mono channel the requested 2 becomes 0. On the stereo channel below 2 becomes 3, while
    // 1 is kept.
    EXPECT_EQ(in.LISAStereoControl->OutputValue, 0);
    tExternalModule& st = Ext(*Stereo);
    Change(st.LISAStereoControl, 2);
    EXPECT_EQ(st.LISAStereoControl->OutputValue, 3);
    Change(st.LISAStereoControl, 1);
    EXPECT_EQ(st.LISAStereoControl->OutputValue, 1);
    // A resend puts a stereo channel's unset link to 3 and a mono channel's link to 0.
    st.LISAStereoControl->SetOutputValue(true, false, 0);
    // Both links are given values that do not fit their channel's width, so that the resend has
    // something to correct.
    in.LISAStereoControl->SetOutputValue(true, false, 1);
    st.ResendControllers();
    in.ResendControllers();
    EXPECT_EQ(st.LISAStereoControl->OutputValue, 3);
    EXPECT_EQ(in.LISAStereoControl->OutputValue, 0);
}

TEST_F(ExternalModuleTest, TheDnBMappingAreaGoesWithTheEntry) {
    Options(optDnB);
    tExternalModule& in = Ext(*Mono);
    Change(in.ExternalTypeControl, ekDnB);
    EXPECT_EQ(in.AFMRevControl->OutputValue, 1.0f);   // rotary D
    EXPECT_EQ(in.AFMWidthControl->OutputValue, 0.5f); // rotary C
    Change(in.ChannelNumberControl, 12);
    // The area is changed after the number was mapped, so the existing entry has to be updated in
    // place of waiting for the next number change.
    Change(in.DnBMappingControl, 3);
    EXPECT_EQ(Entries(), std::vector<std::string>{"12 3 " + Of(Mono)});
}

TEST_F(ExternalModuleTest, AFMStereoPartnersTakeTheValue) {
    Options(optAFM);
    tExternalModule& st = Ext(*Stereo);
    Change(st.ExternalTypeControl, ekAFM);
    const std::pair<uint8_t, uint8_t> pairs[] = {{13, 23}, {23, 13}, {15, 25}, {25, 15}, {16, 26}, {26, 16},
                                                 {18, 28}, {28, 18}, {21, 11}, {14, 29}, {17, 27}, {27, 17}};
    // Each pair gets a fresh value, from 0.3125 for the first to 1.0 for the twelfth, so a value
    // left by an earlier pair cannot pass. Steps of 0.0625 are exact in binary, which makes the
    // plain equality check valid.
    float v = 0.25f;
    for (const auto& [from, to] : pairs) {
        v += 0.0625f;
        Change(st.FindController(0, from), v);
        EXPECT_EQ(st.FindController(0, to)->OutputValue, v) << int(from) << " -> " << int(to);
    }
    // One way only, and not on a mono channel.
    Change(st.FindController(0, 29), 0.125f);
    // Parameter 14 was last set to 0.875 in the loop, and moving its partner 29 must not carry
    // back to it.
    EXPECT_NE(st.FindController(0, 14)->OutputValue, 0.125f);
    tExternalModule& in = Ext(*Mono);
    Change(in.FindController(0, 13), 1);
    EXPECT_EQ(in.FindController(0, 23)->OutputValue, 0);
}

TEST_F(ExternalModuleTest, ReadoutsByKind) {
    tExternalModule& in = Ext(*Mono);
    tController& a = *in.LISAPanControl;
    tController& e = *in.AFMSubControl;   // rotary E, 18
    const std::string plain = in.ExternalControllerString(a, 0.75f);
    Options(optLISA);
    // Pan has its centre at 0.5, so 0.75 is half way to one end and reads the same as a width of
    // 0.5, which is half way up from 0.
    EXPECT_EQ(in.ExternalControllerString(a, 0.75f), in.ExternalControllerString(*in.AFMWidthControl, 0.5f));
    EXPECT_EQ(in.ExternalControllerString(e, 0), "OFF");
    // 0.1 reads as 20 times its base 10 logarithm, -20.0. Zero has no logarithm and reads as OFF.
    EXPECT_EQ(in.ExternalControllerString(e, 0.1f), "-20.0");
    Options(optSpacemap);
    MeyerExternalControlRec(Mono->DataRec.ID).SpaceMapAName = "Hall A";
    EXPECT_EQ(in.ExternalControllerString(*in.AFMRDistanceControl, 0.3f), "Hall A");
    EXPECT_EQ(in.ExternalControllerString(a, 0.75f), plain);
    Options(optGenericOSC);
    tControlID id = a.ID;
    // The binding is stored under channel 0, not the module's own channel, and the readouts below
    // still find it, so one binding serves more than a single channel.
    id.Channel = 0;
    SoftCommandList().UpdateCommand(id, "pan", 0, 1, "/pan", "", 0, 20000, 0, false, false);
    // The position is scaled into the bound range: 0.5 of 0..20000 is 10000, and back again 5000 /
    // 20000 is 0.25. With -1..1 below, 0.75 gives -1 + 0.75 * 2 = 0.50, this time with two
    // decimals.
    EXPECT_EQ(in.ExternalControllerString(a, 0.5f), "10000");
    EXPECT_EQ(in.UserToConsoleValue(a, 5000), 0.25f);
    SoftCommandList().UpdateCommand(id, "pan", 0, 1, "/pan", "", -1, 1, 0, false, false);
    EXPECT_EQ(in.ExternalControllerString(a, 0.75f), "0.50");
    // A 0..1 binding reads as the library does.
    SoftCommandList().UpdateCommand(id, "pan", 0, 1, "/pan", "", 0, 1, 0, false, false);
    EXPECT_EQ(in.ExternalControllerString(a, 0.75f), plain);
    // Without a scaled binding the typed value counts as a percentage, so 50 becomes 0.5.
    EXPECT_EQ(in.UserToConsoleValue(a, 50), 0.5f);
    Options(optLISA);
    EXPECT_EQ(in.UserToConsoleValue(a, 0), 0.5f);
    EXPECT_EQ(in.UserToConsoleValue(e, -40), 0.5f);
    EXPECT_EQ(in.UserToConsoleValue(*in.AFMWidthControl, 30), 0.3f);
}

TEST_F(ExternalModuleTest, GenericDefaultsComeFromTheSoftCommands) {
    Options(optGenericOSC);
    tExternalModule& in = Ext(*Mono);
    tControlID id = in.AFMWidthControl->ID;   // rotary C
    id.Channel = 0;
    SoftCommandList().UpdateCommand(id, "width", 0, 1, "/w", "", 10, 30, 15, false, false);
    // Moves the control away from its default first. The default 15 in the range 10..30 is (15 -
    // 10) / 20 = 0.25, which choosing the kind then has to write.
    Change(in.AFMWidthControl, 0.9f);
    Change(in.ExternalTypeControl, ekGenericOSC);
    EXPECT_EQ(in.AFMWidthControl->OutputValue, 0.25f);
}

TEST_F(ExternalModuleTest, AModuleThatGoesTakesItsEntry) {
    Change(Ext(*Mono).ChannelNumberControl, 3);
    Change(Ext(*Stereo).ChannelNumberControl, 4);
    // Freeing the module has to remove its own entry from the map, or a later look-up of 3 would
    // lead to a module that no longer exists. The other channel's entry stays.
    Mono->FreeItem(&Ext(*Mono));
    EXPECT_EQ(Entries(), std::vector<std::string>{"4 0 " + Of(Stereo)});
}

TEST_F(ExternalModuleTest, FaderAndMuteMacros) {
    tMacro up, down, on, off;
    Soft->DataRec.FaderUpMacro.Item = &up;
    Soft->DataRec.FaderDownMacro.Item = &down;
    Soft->DataRec.MuteOnMacro.Item = &on;
    Soft->DataRec.MuteOffMacro.Item = &off;
    std::vector<const tListItem*> fired;
    Macros.OnFaderMacroTriggered = [&](tListItem& m, int32_t, int32_t) { fired.push_back(&m); };
    Macros.OnMuteMacroTriggered = [&](tListItem& m) { fired.push_back(&m); };
    tExternalModule& soft = Ext(*Soft);
    // Moving from 5 to 12 passes both 7 and 9 and fires the up macro, and the way back fires the
    // down macro. From 5 to 8 passes 7 but not 9 and fires nothing. Parameter 34 is the mute,
    // where 0 to 1 fires on and 1 to 0 fires off.
    soft.CheckFaderStarts(33, 5, 12, 7, 9);
    soft.CheckFaderStarts(33, 12, 5, 7, 9);
    soft.CheckFaderStarts(33, 5, 8, 7, 9);
    soft.CheckFaderStarts(34, 0, 1, 7, 9);
    soft.CheckFaderStarts(34, 1, 0, 7, 9);
    EXPECT_EQ(fired, (std::vector<const tListItem*>{&up, &down, &on, &off}));
}

TEST_F(ExternalModuleTest, IncomingCommandsReachTheMappedChannels) {
    Change(Ext(*Mono).ChannelNumberControl, 7);
    Change(Ext(*Stereo).ChannelNumberControl, 7);
    tMacroCommandRec cmd;
    tControlID id;
    id.Parameter = 12;
    id.Module = 19;
    id.Channel = 7;
    id.ChannelType = 1;
    cmd.SetControlID(id);
    ExternalChannels().ProcessMessage(cmd);
    const auto hex = [](const tChannel* c) {
        char t[8];
        std::snprintf(t, sizeof t, "%04x", c->DataRec.ID);
        return std::string(t);
    };
    ASSERT_EQ(Executed.size(), 2u);
    // "Parameter Band Channel ChannelID Index Source", once for each entry of the number.
    const std::string both = Executed[0] + "|" + Executed[1];
    EXPECT_NE(both.find(" " + hex(Mono) + " "), std::string::npos) << both;
    EXPECT_NE(both.find(" " + hex(Stereo) + " "), std::string::npos) << both;
    EXPECT_EQ(Executed[0].substr(0, 2), "12");
    EXPECT_EQ(Executed[0].back(), '3');
    // A number nobody holds: the command as it came, unless its own channel is mapped.
    Executed.clear();
    id.Channel = 9;
    cmd.SetControlID(id);
    ExternalChannels().ProcessMessage(cmd);
    EXPECT_EQ(Executed, std::vector<std::string>{"12 0 9 0109 0 3"});
    Executed.clear();
    // This is the channel's own console number, while the map holds it under 7. A mapped channel
    // is reached through its external number, so the command is dropped instead of passing through
    // as 9 did.
    id.Channel = static_cast<uint8_t>(Mono->DataRec.ID);
    cmd.SetControlID(id);
    ExternalChannels().ProcessMessage(cmd);
    EXPECT_TRUE(Executed.empty());
    // With d&b on, an unknown number is dropped.
    id.Channel = 200;
    cmd.SetControlID(id);
    Options(optDnB);
    ExternalChannels().ProcessMessage(cmd);
    EXPECT_TRUE(Executed.empty());
}

TEST_F(ExternalModuleTest, DnBAreasAndAFMObjects) {
    Options(optDnB);
    tExternalModule& in = Ext(*Mono);
    Change(in.ChannelNumberControl, 7);
    Change(in.DnBMappingControl, 2);
    tMacroCommandRec cmd;
    tControlID id;
    id.Parameter = 10;
    id.Module = 19;
    id.ChannelType = 1;
    id.Band = 7;      // the object
    // Here the channel field carries the mapping area and the band the object number. Area 0
    // matches the entry although it lies in area 2.
    for (uint8_t area : {0, 2, 3}) {
        id.Channel = area;
        cmd.SetControlID(id);
        ExternalChannels().ProcessMessage(cmd);
    }
    ASSERT_EQ(Executed.size(), 2u);   // areas 0 and 2, not 3
    // The forwarded command is rewritten for the console: the band goes back to 0 and the channel
    // becomes the low byte of the input's ID.
    EXPECT_EQ(Executed[0].rfind("10 0 " + std::to_string(Mono->DataRec.ID & 0xFF) + " ", 0), 0u) << Executed[0];

    // AFM: the right object of a stereo channel takes its parameters 10 higher.
    Executed.clear();
    Options(optAFM);
    // Removes the mono channel's entry from the d&b part, so that the AFM part starts with an
    // empty map.
    RemoveAllExternalChannels();
    tExternalModule& st = Ext(*Stereo);
    Change(st.ExternalTypeControl, ekAFM);
    Change(st.ChannelNumberControl, 20);
    id.Parameter = 14;
    id.Band = 0;
    // The stereo channel holds 20 and 21, so 21 addresses its right object.
    id.Channel = 21;
    cmd.SetControlID(id);
    ExternalChannels().ProcessMessage(cmd);
    id.Parameter = 12;
    cmd.SetControlID(id);
    ExternalChannels().ProcessMessage(cmd);
    ASSERT_EQ(Executed.size(), 2u);
    // Parameter 14 passes unchanged even for the right object, while 12 is raised to 22.
    EXPECT_EQ(Executed[0].substr(0, 3), "14 ");
    EXPECT_EQ(Executed[1].substr(0, 3), "22 ");
}

TEST_F(ExternalModuleTest, SpacemapCommandsByObject) {
    Change(Ext(*Mono).ChannelNumberControl, 4);
    tMacroCommandRec cmd;
    // The low 16 bits of the index hold 4, which finds the entry although the upper part is not
    // zero. The command goes on with the input's logical number as its index; 5 has no entry and
    // runs nothing.
    cmd.SetIndex(0x10004);
    ExternalChannels().ProcessMeyerMessage(cmd);
    ASSERT_EQ(Executed.size(), 1u);
    EXPECT_NE(Executed[0].find(" " + std::to_string(Mono->DataRec.nLogicalChannel) + " 3"), std::string::npos);
    cmd.SetIndex(5);
    ExternalChannels().ProcessMeyerMessage(cmd);
    EXPECT_EQ(Executed.size(), 1u);
}

} // namespace

}  // namespace zx::test_ExternalModuleTest
