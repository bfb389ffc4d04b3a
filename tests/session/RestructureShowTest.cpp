// The restructure of a loaded show, wired as the program is: each change of the structure
// keeps every kept channel's name, width, values, routes, preset, slots, the snapshots'
// entries and the bank strips, compared by name as the conversion matrix compares them.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/CopyAudio.h"
#include "io/SoloMatrix.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "modules/SendModules.h"
#include "modules/InputSocketModule.h"
#include "modules/NodalProcessors.h"
#include "modules/OutputSocketModule.h"
#include "session/ConsoleSession.h"
#include "surfaces/SpillSets.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/Locates.h"
#include "session/Restructure.h"
#include "foundation/RTControls.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/ShowContentsTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LoadProgressDouble.h"
#include "tests/upward/SessionBrowserCallsDouble.h"
#include "tests/upward/SessionExternalCallsDouble.h"
#include "tests/upward/SessionFormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RestructureShowTest {

namespace {

using namespace zx;
using namespace zx::mainunittest;
using namespace zx::showtest;

// Tests share one path: LoadShow loads a show and opens S on it, the test alters S, NewSession
// rebuilds the console from S, and the result is compared with what was read beforehand. Channels
// and controllers are looked up again by ID after NewSession, because pointers taken earlier
// belong to the console that was replaced.
class RestructureShow : public MainFormFixture {
protected:
    // The builder's show of a type 14 console at 48 kHz: inputs 1, 2 mono and 3 stereo, a mono
    // and a stereo aux and group, loaded as the console loads a session.
    void LoadShow(uint8_t Extension = 0) {
        // The folder is the fixture's, so loading again in a loop overwrites the same show.ses.
        // Extension goes into the written show; a value of 2 gives a theatre console, as the
        // theatre tests rely on.
        const std::string file = WriteShow({14, Extension, false}, Folder + "/show.ses");
        Session().ConsoleType = 14;
        // A failing ASSERT leaves only this helper, not the test that called it. That is why
        // callers in a loop test HasFatalFailure() straight after LoadShow; without it they would
        // go on with a console that did not load.
        ASSERT_EQ(LoadConsoleSession(file), 0) << (Messages.empty() ? "" : Messages.front());
        ASSERT_NE(Console(), nullptr);
        // Open comes after the load so that S starts from the console just loaded. It also drops
        // what an earlier pass of a loop set: the tests set their clear bits after LoadShow and
        // expect the bits of the previous case to be gone.
        S.Open();
    }

    // An ID holds the channel type in its high byte and the number in its low byte, so 0x102 is
    // number 2 of type 1. The order is that of the group, and a type without a group gives an
    // empty list instead of a failure.
    std::vector<uint16_t> IDsOf(uint8_t acType) {
        std::vector<uint16_t> ids;
        if (const tGroup* g = Console()->FindGroup(acType))
            for (const tChannel* ch : *g) ids.push_back(ch->DataRec.ID);
        return ids;
    }

    tSessionStructure S;
};

// One row of the table: how S is altered and what the new console must then hold. An empty Inputs
// stands for the list filled to the model's limit, not for a console without inputs.
struct tChange {
    const char* Name;
    std::function<void(tSessionStructure&)> Change;
    // The channels the change takes away, and the kept channel whose width it changes.
    std::set<uint16_t> Going;
    // 0 means that no width changes. Only the comparison of StereoMode is skipped for this ID; its
    // values, routes, preset and slots must still come through unchanged.
    uint16_t Widened = 0;
    // The input, aux and group IDs of the new console.
    std::vector<uint16_t> Inputs, Auxes, Groups;
};

// For each change the kept channels, triggers, snapshots, setlists, presets and banks are read
// before and after NewSession and matched by name. What is due to go is taken out of the earlier
// reading first, so that the two can be compared for equality.
TEST_F(RestructureShow, EveryChangeKeepsWhatIsKeptByName) {
    // Type 14 processes 253 channels, the stereo input taking two.
    std::vector<uint16_t> inputsToTheLimit;
    // 251 mono inputs and the stereo one make 252 inputs and use 251 + 2 = 253 channels. The IDs
    // therefore run from 0x100 to 0x1FB.
    for (uint16_t n = 0; n < 252; ++n) inputsToTheLimit.push_back(static_cast<uint16_t>(0x100 + n));
    const tChange changes[] = {
        {"nothing changed", [](tSessionStructure&) {}, {}, 0, {0x100, 0x101, 0x102}, {0x500, 0x501}, {0x600, 0x601}},
        {"two inputs more",
         [](tSessionStructure& s) {
             // Slot 0 is given the number of inputs in all and slot 1 is set to 0, so 5 yields
             // 0x100 to 0x104. Input 0x102 is still expected to be stereo, since its StereoMode is
             // compared with the earlier one.
             s.NewConsoleRec.nInputs[0] = 5;
             s.NewConsoleRec.nInputs[1] = 0;
             s.AddDeleteChannels(coInputs);
         },
         {}, 0, {0x100, 0x101, 0x102, 0x103, 0x104}, {0x500, 0x501}, {0x600, 0x601}},
        {"an input fewer",
         [](tSessionStructure& s) {
             // The count alone would not say which input goes; DeleteChannels takes out one input
             // from index 1, which is 0x101. The others are not renumbered, so 0x102 keeps its ID
             // and a gap is left at 0x101.
             s.NewConsoleRec.nInputs[0] = 2;
             s.NewConsoleRec.nInputs[1] = 0;
             s.DeleteChannels(ctInputs, s.Inputs, 1, 1);
         },
         {0x101}, 0, {0x100, 0x102}, {0x500, 0x501}, {0x600, 0x601}},
        // More inputs than the model processes are held to its limit.
        {"inputs over the limit",
         [](tSessionStructure& s) {
             // The count arrives as text, the way the editor passes it on, and 999 has to come out
             // as the 252 inputs listed above. A count entered this way also asks for the banks to
             // be rebuilt, which decides below whether they are compared.
             s.NewConsoleRec.nInputs[1] = 0;
             s.ChangeCount(tStructureCount::Inputs, 1, "999");
         },
         {}, 0, {}, {0x500, 0x501}, {0x600, 0x601}},
        {"a mono aux more", [](tSessionStructure& s) { s.NewConsoleRec.nAuxes[0] = 2; }, {}, 0, {0x100, 0x101, 0x102},
         {0x500, 0x501, 0x502}, {0x600, 0x601}},
        {"the stereo aux gone", [](tSessionStructure& s) { s.NewConsoleRec.nAuxes[1] = 0; }, {0x501}, 0,
         {0x100, 0x101, 0x102}, {0x500}, {0x600, 0x601}},
        {"the mono group gone", [](tSessionStructure& s) { s.NewConsoleRec.nGroups[0] = 0; }, {0x600}, 0,
         {0x100, 0x101, 0x102}, {0x500, 0x501}, {0x601}},
        {"a 5.1 group more", [](tSessionStructure& s) { s.NewConsoleRec.nGroups[5] = 1; }, {}, 0,
         {0x100, 0x101, 0x102}, {0x500, 0x501}, {0x600, 0x601, 0x602}},
        {"the mono input made stereo",
         [](tSessionStructure& s) {
             // Index 1 is input 0x101 and 2 is the stereo width. The same ID is given as Widened,
             // so its changed width is not reported as a loss.
             s.Inputs.StereoModes[1] = 2;
             s.CheckInputStereoModes();
         },
         {}, 0x101, {0x100, 0x101, 0x102}, {0x500, 0x501}, {0x600, 0x601}},
        {"96 kHz", [](tSessionStructure& s) { s.SetSampleRate(8); }, {}, 0, {0x100, 0x101, 0x102}, {0x500, 0x501},
         {0x600, 0x601}},
    };
    for (const tChange& c : changes) {
        SCOPED_TRACE(c.Name);
        // The show is loaded again for each row, because the row before left a restructured
        // console behind and the IDs expected here count from the original three inputs.
        LoadShow();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IDsOf(ctInputs), (std::vector<uint16_t>{0x100, 0x101, 0x102}));

        // A buss leg goes with its aux or group.
        const tGoing going = [&c](const tChannel& Ch) {
            // A leg has an ID of its own and is tied to its owner only through BussID. When 0x501
            // goes, the channel of type ctBusses whose BussID is 0x501 must count as going too, or
            // it would be reported as lost.
            return c.Going.contains(Ch.DataRec.ID) || (Ch.DataRec.ID >> 8 == ctBusses && c.Going.contains(Ch.DataRec.BussID));
        };
        // Input 1's compressor keyed by input 2.
        tController* key = Console()->FindChannelID(0x100)->FindController(mtDynamics, 0, 22);
        ASSERT_NE(key, nullptr);
        // A route is the source's channel ID in the upper 16 bits of the controller's value:
        // 0x0101 is input 2, or 257 in decimal. The bits are carried in a float because
        // controllers hold floats. It has to be set before KeptChannels reads the routes, where it
        // appears as "mx257" under module 5, band 0, parameter 22.
        key->SetFromSurfaceNow(false, std::bit_cast<float>(0x01010000u));
        std::map<std::string, tKept> kept = KeptChannels(*Console(), going);
        ASSERT_EQ(kept.at("mx256").Routes.at("5/0/22"), "mx257");
        // A route to a channel that goes is not made again.
        for (auto& [name, k] : kept)
            for (auto& [at, to] : k.Routes)
                for (uint16_t id : c.Going)
                    if (to == "mx" + std::to_string(id)) to.clear();
        // Guards the loop further down, which would pass without checking anything if the map came
        // back nearly empty.
        ASSERT_GT(kept.size(), 20u);
        // The triggers of a channel that goes go with it.
        std::vector<std::string> triggers = MacroTriggers(*Console());
        // The triggers are lines of text that end in the channel's name. With 0x101 going, those
        // that end in " mx257" are removed from the expected list.
        std::erase_if(triggers, [&c](const std::string& T) {
            for (uint16_t id : c.Going)
                if (T.ends_with(" mx" + std::to_string(id))) return true;
            return false;
        });
        const std::vector<std::string> snapshots = SnapshotNames();
        const std::map<std::string, float> snapshotEQ = SnapshotEQValues(kept);
        const std::vector<std::string> setlists = Setlists();
        const std::vector<std::string> presets = Presets();
        const std::vector<std::string> banks = showtest::BankStrips(*Console(), going);
        const std::vector<std::string> listNames = ListNames();

        c.Change(S);
        // Read between the change and NewSession, since NewSession can itself add bits to the
        // clear set, as it does when the audio I/O is cleared.
        const bool rebuildBanks = S.ClearSettings.test(csRebuildBanks);
        ASSERT_TRUE(NewSession(S, false));

        EXPECT_EQ(IDsOf(ctInputs), c.Inputs.empty() ? inputsToTheLimit : c.Inputs);
        EXPECT_EQ(IDsOf(ctAuxOutputs), c.Auxes);
        EXPECT_EQ(IDsOf(ctGroupOutputs), c.Groups);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, S.NewConsoleRec.SampleFrequency);

        const std::map<std::string, tKept> now = KeptChannels(*Console());
        for (const auto& [name, k] : kept) {
            SCOPED_TRACE(name);
            const auto it = now.find(name);
            // A lost channel is reported and skipped, so the end iterator is not dereferenced and
            // the remaining channels are still checked.
            if (it == now.end()) {
                ADD_FAILURE() << "lost";
                continue;
            }
            EXPECT_EQ(it->second.ID, k.ID);
            if (k.ID != c.Widened) {
                EXPECT_EQ(it->second.StereoMode, k.StereoMode);
            }
            // New channels bring new sends; every value there was stays.
            for (const auto& [key, value] : k.Values) {
                // The talkback input's sends follow the auxes' talk levels, which the
                // builder's show does not keep in step; the new console does.
                if (k.ChannelType == ctTalkbackInput && key.starts_with("2/")) continue;
                const auto v = it->second.Values.find(key);
                if (v == it->second.Values.end()) {
                    ADD_FAILURE() << key << " lost";
                } else {
                    EXPECT_EQ(v->second, value) << key;
                }
            }
            EXPECT_EQ(it->second.Routes, k.Routes);
            EXPECT_EQ(it->second.Preset, k.Preset);
            EXPECT_EQ(it->second.Slots, k.Slots);
        }
        // Even with two inputs more the sizes must agree, so the map is expected to leave out the
        // channels a change adds. A larger map would mean that a channel due to go is still there.
        EXPECT_EQ(now.size(), kept.size());
        EXPECT_EQ(MacroTriggers(*Console()), triggers);
        EXPECT_EQ(SnapshotNames(), snapshots);
        EXPECT_EQ(MisnamedSnapshotChannels(*Console()), std::vector<std::string>{});
        EXPECT_EQ(SnapshotEQValues(kept), snapshotEQ);
        EXPECT_EQ(Setlists(), setlists);
        EXPECT_EQ(Presets(), presets);
        EXPECT_EQ(ListNames(), listNames);
        // A count typed into the editor rebuilds the banks; otherwise the user's banks stay.
        if (!rebuildBanks) {
            EXPECT_EQ(showtest::BankStrips(*Console()), banks);
        }
        if (const tChannelBanks* b = ChannelBanks())
            for (const tChannelBankRec* bank : *b)
                for (uint16_t id : bank->ChannelIDs)
                    if (id != 0) {
                        // This also runs when the banks were rebuilt. An ID of 0 is an empty
                        // strip; any other must belong to a channel of the new console, so a
                        // deleted input may not linger in a bank.
                        EXPECT_NE(Console()->FindChannelID(id), nullptr) << bank->Name.str() << " " << id;
                    }
    }
}

// A copy is noted at both ends: the input names a destination and each output names its source.
// Three copies are set up so that the two ends no longer match one to one, and clearing must then
// reset them all.
TEST_F(RestructureShow, ClearingCopiedAudioStopsEveryCopy) {
    const std::string file = WriteSession("copy.ses", 14);
    Session().ConsoleType = 14;
    ASSERT_EQ(LoadConsoleSession(file), 0);
    // The socket module is expected as the channel's first module, Items(0). The casts are not
    // checked, so an ID that is no input or output socket would end in a null pointer.
    auto in = [](uint16_t ID) { return dynamic_cast<tInputSocketModule*>(Console()->FindChannelID(ID)->Items(0)); };
    auto out = [](uint16_t ID) { return dynamic_cast<tOutputSocketModule*>(Console()->FindChannelID(ID)->Items(0)); };
    auto routed = [](const tController* C) { return static_cast<uint32_t>(ControllerRoute(C)) >> 16; };
    // Local input 1 copied to two local outputs, and local input 2 copied to rack 1's outputs
    // by the rack copy (local I/O inputs to rack 1's outputs).
    CopyChannelAudio(caCopy, 0x4E00, 0x1C00, false);
    // The same input is copied a second time. Its CopyToRouteControl holds just one destination,
    // and after the rack copy that is 0x4F00, while 0x4E01 still names 0x1C00 as its source.
    // Clearing only what the input points to would leave the earlier outputs copied, hence the
    // check on each output below.
    CopyChannelAudio(caCopy, 0x4E01, 0x1C00, false);
    CommandList().Execute(AudioIOCommandSection, aioCopyAudioToPort, 0, 1, false);
    ASSERT_EQ(routed(in(0x1C00)->CopyToRouteControl), 0x4F00u);
    ASSERT_EQ(routed(out(0x4E01)->CopiedToByControl), 0x1C00u);
    // The rack copy is also remembered in the source rack's record: Reserved[1] of rack 0 is 1 for
    // rack 1 and has to return to 0, besides the routes of the single sockets.
    ASSERT_EQ(Rack(0).Reserved[1], 1);

    S.Open();
    // No NewSession follows. ClearCopiedAudio acts on the running console at once, so the routes
    // are read back directly.
    S.ClearCopiedAudio();
    for (uint16_t id : {0x1C00, 0x1C01, 0x1C02}) EXPECT_EQ(routed(in(id)->CopyToRouteControl), 0u) << id;
    for (uint16_t id : {0x4E00, 0x4E01, 0x4F00, 0x4F01}) EXPECT_EQ(routed(out(id)->CopiedToByControl), 0u) << id;
    EXPECT_EQ(Rack(0).Reserved[1], 0);
}

// Clearing a kind and routing it automatically are separate choices, so the same bits are set in
// both sets. The routes expected below are those of an otherwise unrouted console, handed out
// socket by socket from the start of rack 1.
TEST_F(RestructureShow, ClearedKindsAreRoutedAfreshToTheFirstRack) {
    LoadShow();
    for (size_t bit : {csInputs, csAuxes, csGroups, csMatrixInputs}) {
        S.ClearSettings.set(bit);
        S.AutoRouting.set(bit);
    }
    S.DirectSendPrePost = 2;
    S.AuxSendPrePost = 1;
    // Two mono inputs and a stereo one, numbered afresh.
    S.NewConsoleRec.nInputs = {2, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(NewSession(S, false));

    // 0xDEAD marks a missing channel or controller. Without it a missing controller would look the
    // same as an unrouted one, whose value is 0, and the check on matrix input 0xF01 would prove
    // nothing.
    auto value = [](uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) -> uint32_t {
        const tChannel* ch = Console()->FindChannelID(ID);
        const tController* c = ch ? ch->FindController(Module, Band, Parameter) : nullptr;
        return c ? std::bit_cast<uint32_t>(c->NextValue) : 0xDEADu;
    };
    // Each input on the next socket of rack 1's inputs; the stereo one takes two.
    EXPECT_EQ(value(0x100, mtInput, 0, 0), 0x1D000000u);
    EXPECT_EQ(value(0x101, mtInput, 0, 0), 0x1D010000u);
    EXPECT_EQ(value(0x102, mtInput, 0, 0), 0x1D020000u);
    // Auxes, then groups, on rack 1's outputs: a stereo output feeds two sockets, and its
    // buss leg takes the next free one.
    const struct {
        // Sockets are counted from 0x4F00. Mono aux 0x500 takes 00, stereo aux 0x501 takes 01 and
        // 02, and its leg 0x708 takes 03. The groups follow: 0x600 takes 04, 0x601 takes 05 and
        // 06, and its leg 0x700 takes 07.
        uint16_t ID;
        uint32_t Route;
    } outputs[] = {{0x500, 0x4F000000}, {0x501, 0x4F010000}, {0x708, 0x4F030000},
                   {0x600, 0x4F040000}, {0x601, 0x4F050000}, {0x700, 0x4F070000}};
    for (const auto& o : outputs) {
        EXPECT_EQ(value(o.ID, mtOutputRouting, 0, 254), o.Route) << o.ID;
        EXPECT_EQ(std::bit_cast<float>(value(o.ID, mtOutputRouting, 0, 61)), 1.0f) << o.ID;
    }
    // The mono group feeds the first matrix input; the stereo one would need two.
    EXPECT_EQ(value(0xF00, mtInput, 0, 0), 0x06000000u);
    EXPECT_EQ(value(0xF01, mtInput, 0, 0), 0u);
    // The cleared inputs' send points.
    for (uint16_t id : {0x100, 0x101, 0x102}) {
        // Parameter 62 carries DirectSendPrePost and parameter 4 of each aux send carries
        // AuxSendPrePost. The two were given different values, 2 and 1, so that mixing them up
        // would show.
        EXPECT_EQ(std::bit_cast<float>(value(id, mtOutputRouting, 0, 62)), 2.0f) << id;
        for (uint8_t aux : {0, 1}) EXPECT_EQ(std::bit_cast<float>(value(id, mtAuxSend, aux, 4)), 1.0f) << id;
    }
    // NewSession recalls settings while it builds the console and must have lowered this flag by
    // the time it returns.
    EXPECT_FALSE(RecallState().RecallInProgress);
}

TEST_F(RestructureShow, TheRestructureBeginsAndEndsAsTheConsoleSeesIt) {
    LoadShow();
    // One journal is shared by all the doubles and by the warning hook, so it records the order of
    // calls across them and not just within each one.
    testsupport::tJournal j;
    testsupport::tSessionExternalCallsDouble external{j};
    external.Active = false;
    testsupport::tSessionFormCallsDouble forms{j};
    testsupport::tSessionBrowserCallsDouble browser{j};
    testsupport::tFormCallsDouble warnings;
    warnings.OnShowWarning = [&j](int32_t, const std::string& Text) {
        j.push_back("warning " + Text);
        return true;
    };
    Session().SessionFileName = Folder + "/show.ses";
    S.Title = "Second half";
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(Session().SessionTitle, "Second half");
    // Saved as a new session in the old one's folder.
    EXPECT_EQ(Session().SessionFileName, Folder + "/");
    // Guards the index and the iterator arithmetic below, which would run outside a shorter
    // journal.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j.front(), "remote new session starts");
    EXPECT_EQ(j[1], "wait cursor 1");
    // The save panel offers a new name in the old session's folder.
    const std::vector<std::string> end(j.end() - 3, j.end());
    EXPECT_EQ(end, (std::vector<std::string>{"open save " + Folder + "/session001.ses *.ses .ses 421",
                                             "warning Session Restructured\r\nPlease save your new session",
                                             "wait cursor 0"}));
    EXPECT_EQ(RTControls().NewSessionFlag, 0);
}

// Each row clears one kind and runs its own check on the new console. The checks also look at
// neighbouring lists, because clearing too much would be as wrong as clearing too little.
TEST_F(RestructureShow, ClearedListsGoWithWhatNamesThem) {
    const struct {
        const char* Name;
        size_t Bit;
        std::function<void()> Check;
    } cases[] = {
        // The setlists name snapshots: they go with them, and no entry is left naming a
        // freed snapshot.
        {"snapshots", csSnapshots,
         [] {
             EXPECT_EQ(SnapshotNames(), std::vector<std::string>{});
             EXPECT_EQ(Setlists(), std::vector<std::string>{});
         }},
        // The user's presets go, the channels' with them; the new console makes its factory
        // effect presets again.
        {"presets", csPresets,
         [] {
             // The show's own names begin with "mx", which tells the user's presets from factory
             // ones. An empty Preset on input 1 shows that the channel no longer refers to a
             // preset that was removed.
             for (const std::string& p : Presets()) EXPECT_FALSE(p.starts_with("mx")) << p;
             EXPECT_EQ(KeptChannels(*Console()).at("mx256").Preset, "");
             EXPECT_EQ(SnapshotNames(), (std::vector<std::string>{"cue 1", "cue 2"}));
             EXPECT_EQ(LocatesList().Count(), 1);
         }},
        {"automation", csAutomation, [] { EXPECT_EQ(LocatesList().Count(), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadShow();
        if (HasFatalFailure()) return;
        // The starting state is asserted first. The setlist names both cues and input 1 has a
        // preset, so the empty results after clearing can only come from the restructure.
        ASSERT_EQ(Setlists(), std::vector<std::string>{"act 1: cue 2 cue 1"});
        ASSERT_EQ(KeptChannels(*Console()).at("mx256").Preset, "mx preset");
        S.ClearSettings.set(c.Bit);
        ASSERT_TRUE(NewSession(S, false));
        c.Check();
    }
}

TEST_F(RestructureShow, ClearedMacroListsStartAfreshAndKeptOnesStayByChannel) {
    const struct {
        const char* Name;
        size_t Bit;
    } cases[] = {{"nothing cleared", 0}, {"macros", csMacros}, {"encoders", csEncoders}, {"channel macros", csChannelMacros}};
    // A newly constructed list holds the default encoders. Their names are taken from it instead
    // of being written out, so the test follows the defaults when they change.
    const std::vector<std::string> defaultEncoders = [] {
        std::vector<std::string> names;
        for (const tEncoderRec* e : tEncodersList()) names.push_back(e->Name.str());
        return names;
    }();
    auto encoders = [] {
        std::vector<std::string> names;
        for (const tEncoderRec* e : EncodersList()) names.push_back(e->Name.str());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadShow();
        if (HasFatalFailure()) return;
        const std::vector<std::string> triggers = MacroTriggers(*Console());
        ASSERT_FALSE(triggers.empty());
        const std::vector<std::string> encodersBefore = encoders();
        // The show's encoders must differ from the defaults, or a cleared list could not be told
        // from a kept one.
        ASSERT_NE(encodersBefore, defaultEncoders);
        ASSERT_GT(ChMacrosList().Count(), 0);
        // Input 1 carries the channel macro, input 2 the encoder.
        ASSERT_NE(KeptChannels(*Console()).at("mx256").Slots.find("mx channel macro"), std::string::npos);
        ASSERT_NE(KeptChannels(*Console()).at("mx257").Slots.find("mx encoder"), std::string::npos);
        // An input more: the kept slots go back by channel ID, not by position.
        S.NewConsoleRec.nInputs[0] = 3;
        S.AddDeleteChannels(coInputs);
        // 0 in the table means that nothing is cleared, so a row cannot ask for the bit numbered
        // 0.
        if (c.Bit != 0) S.ClearSettings.set(c.Bit);
        ASSERT_TRUE(NewSession(S, false));

        const std::map<std::string, tKept> now = KeptChannels(*Console());
        if (c.Bit == csMacros) {
            EXPECT_EQ(MacrosList().Count(), 0);
            // The index must exist but be empty, and both PrevNextMacros must be null. They refer
            // to macros by pointer, so an entry left in either would point at a macro that went
            // with the list.
            ASSERT_NE(MacroData().MacroTriggerIndex, nullptr);
            EXPECT_TRUE(MacroData().MacroTriggerIndex->empty());
            EXPECT_EQ(MacroData().PrevNextMacros, (std::array<pMacroRec, 2>{}));
        } else {
            EXPECT_EQ(MacroTriggers(*Console()), triggers);
        }
        if (c.Bit == csEncoders) {
            EXPECT_EQ(encoders(), defaultEncoders);
            EXPECT_EQ(now.at("mx257").Slots.find("mx encoder"), std::string::npos) << now.at("mx257").Slots;
        } else {
            EXPECT_EQ(encoders(), encodersBefore);
            EXPECT_NE(now.at("mx257").Slots.find("mx encoder"), std::string::npos) << now.at("mx257").Slots;
        }
        if (c.Bit == csChannelMacros) {
            EXPECT_EQ(ChMacrosList().Count(), 0);
            EXPECT_EQ(now.at("mx256").Slots.find("mx channel macro"), std::string::npos) << now.at("mx256").Slots;
            ASSERT_NE(ChMacroData().ChMacroChannelsIndex, nullptr);
            EXPECT_TRUE(ChMacroData().ChMacroChannelsIndex->empty());
        } else {
            EXPECT_GT(ChMacrosList().Count(), 0);
            EXPECT_NE(now.at("mx256").Slots.find("mx channel macro"), std::string::npos) << now.at("mx256").Slots;
        }
    }
}

TEST_F(RestructureShow, DefaultAllRenewsTheSoloMixMatrixAndTheChannelMacroEditorsChannel) {
    for (const bool defaultAll : {false, true}) {
        SCOPED_TRACE(defaultAll ? "DEFAULT ALL" : "kept");
        LoadShow();
        if (HasFatalFailure()) return;
        // The channel-macro editor's command, as its editor registers it.
        std::vector<int32_t> channelIDs;
        CommandList().CreateHiddenItem(513, 202, "Set Channel ID", 513,
                                       [&channelIDs](tCommandList*, uint16_t, int32_t, int32_t Value, bool) {
                                           channelIDs.push_back(Value);
                                       },
                                       0, 0);
        // The builder's show stores an empty matrix: the user's gains on one of every format.
        ReplaceSoloMixMatrix(std::make_unique<tSoloMixMatrix>());
        // The default gain is read from the new matrix before it is overwritten with 0.25. It is
        // the value expected back when everything is set to defaults, and it must differ from 0.25
        // for the two passes to be told apart.
        const float defaultGain = SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[2];
        SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[2] = 0.25f;
        ASSERT_NE(defaultGain, 0.25f);
        // DEFAULT ALL is the second argument of NewSession; nothing in S is changed for it. With
        // it the gain returns to its default and the editor is sent channel ID -1 exactly once;
        // without it the gain stays 0.25 and no command is sent.
        ASSERT_TRUE(NewSession(S, defaultAll));
        ASSERT_NE(SoloMixMatrix().GetMatrix(2), nullptr);
        EXPECT_EQ(SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[2], defaultAll ? defaultGain : 0.25f);
        EXPECT_EQ(channelIDs, defaultAll ? std::vector<int32_t>{-1} : std::vector<int32_t>{});
    }
}

TEST_F(RestructureShow, NodalProcessorsOfClearedInputsAndGroupsGo) {
    const struct {
        const char* Name;
        std::set<size_t> Cleared;
        // The sources whose processors remain.
        std::set<uint16_t> Remaining;
    } cases[] = {
        {"nothing cleared", {}, {0x100, 0x600}},
        {"inputs cleared", {csInputs}, {0x600}},
        {"groups cleared", {csGroups}, {0x100}},
        // Both at once, by the nodal bit.
        {"inputs and groups cleared", {csInputs, csGroups}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A model with nodal processing.
        const std::string file = WriteShow({21, 0, false}, Folder + "/nodal.ses");
        Session().ConsoleType = 21;
        ASSERT_EQ(LoadConsoleSession(file), 0) << (Messages.empty() ? "" : Messages.front());
        ASSERT_NE(NodalProcessors(), nullptr);
        S.Open();
        // Each processed source with its node, and the node its send names.
        auto processed = [] {
            std::map<uint16_t, std::string> sources;
            for (const tChannel* node : *NodalProcessors())
                if (node->DataRec.InputRoute != 0) {
                    const auto source = static_cast<uint16_t>(uint32_t(node->DataRec.InputRoute) >> 16);
                    const auto* send =
                        dynamic_cast<tAuxSendModule*>(Console()->FindChannelID(source)->FindModule(mtAuxSend, 0));
                    sources[source] = std::to_string(node->DataRec.ID) + " " + std::to_string(send->NodalProcessorID);
                }
            return sources;
        };
        // The group takes the first node, the input the second.
        for (uint16_t source : {0x600, 0x100}) {
            auto* send = dynamic_cast<tAuxSendModule*>(Console()->FindChannelID(source)->FindModule(mtAuxSend, 0));
            ASSERT_NE(send, nullptr) << source;
            AddProcessor(*send);
        }
        const std::map<uint16_t, std::string> before = processed();
        ASSERT_EQ(before, (std::map<uint16_t, std::string>{{0x100, "5121 5121"}, {0x600, "5120 5120"}}));
        for (size_t bit : c.Cleared) S.ClearSettings.set(bit);
        ASSERT_TRUE(NewSession(S, false));
        ASSERT_NE(NodalProcessors(), nullptr);
        std::map<uint16_t, std::string> remaining;
        // A remaining source must keep the node it had. With the groups cleared, input 0x100 stays
        // on 5121 and does not move down to the freed 5120.
        for (uint16_t source : c.Remaining) remaining[source] = before.at(source);
        EXPECT_EQ(processed(), remaining);
        // A cleared source's send names no node.
        for (uint16_t source : {0x100, 0x600})
            if (!c.Remaining.contains(source)) {
                EXPECT_EQ(dynamic_cast<tAuxSendModule*>(Console()->FindChannelID(source)->FindModule(mtAuxSend, 0))
                              ->NodalProcessorID,
                          0)
                    << source;
            }
    }
}

TEST_F(RestructureShow, AChannelTakingTheNumberOfOneThatWentTakesNoneOfItsRoutes) {
    LoadShow();
    // Looked up on each use, because either NewSession replaces the console and a stored pointer
    // would refer to the old one.
    auto key = [] { return Console()->FindChannelID(0x100)->FindController(mtDynamics, 0, 22); };
    key()->SetFromSurfaceNow(false, std::bit_cast<float>(0x01010000u));
    // Input 2 goes; the next restructure adds an input, which takes its number again.
    S.NewConsoleRec.nInputs[0] = 2;
    // The first restructure removes 0x101 while input 1 is still keyed by it. If that route were
    // merely left unconnected, its stored number would match again once the second restructure
    // creates a new 0x101, and input 1 would be keyed by a channel the user never chose.
    S.DeleteChannels(ctInputs, S.Inputs, 1, 1);
    ASSERT_TRUE(NewSession(S, false));
    S.Open();
    S.NewConsoleRec.nInputs[0] = 3;
    S.AddDeleteChannels(coInputs);
    ASSERT_TRUE(NewSession(S, false));
    ASSERT_NE(Console()->FindChannelID(0x101), nullptr);
    EXPECT_EQ(std::bit_cast<uint32_t>(key()->OutputValue), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(key()->NextValue), 0u);
    // Nor do the kept snapshots key input 1 by it.
    for (const tConsoleSnapshot* snap : SnapshotList())
        EXPECT_NE(std::bit_cast<uint32_t>(snap->GetControllerValue(key()->ID)), 0x01010000u) << snap->Name.str();
}

TEST_F(RestructureShow, ClearedChannelSetsLeaveEveryChannelOutOfEverySet) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "kept");
        LoadShow();
        // Input 1 in sets 1 and 3, the stereo group in set 26 (band 1 holds sets 25..48).
        const struct {
            uint16_t ID;
            uint8_t Band;
            uint32_t Sets;
        } members[] = {{0x100, 0, 0x5}, {0x601, 1, 0x2}};
        for (const auto& m : members) {
            tController* c = Console()->FindChannelID(m.ID)->FindController(mtFader, m.Band, 239);
            ASSERT_NE(c, nullptr);
            // Membership is a mask held in the bits of the float, one bit per set: 0x5 has bits 0
            // and 2, for sets 1 and 3, and 0x2 in band 1 has bit 1, for set 25 + 1 = 26.
            // Comparisons therefore use the bits, not the float's value.
            c->SetFromSurfaceNow(false, std::bit_cast<float>(m.Sets));
        }
        // Set 3 renamed; the sets' colours are the user's either way.
        RenameSetCommand(2, "Drums");
        ChannelSetTable().Sets[2].Colour = 0x00123456;
        S.ClearSettings.set(csChannelSets, cleared);
        ASSERT_TRUE(NewSession(S, false));
        for (const auto& m : members) {
            const tController* c = Console()->FindChannelID(m.ID)->FindController(mtFader, m.Band, 239);
            EXPECT_EQ(std::bit_cast<uint32_t>(c->NextValue), cleared ? 0u : m.Sets) << m.ID;
        }
        const std::array<tSpillSetRec, SpillSetCount>& sets = ChannelSetTable().Sets;
        EXPECT_EQ(sets[2].Name.str(), cleared ? "Set 3" : "Drums");
        EXPECT_EQ(sets[2].Colour, 0x00123456u);
        if (cleared) {
            EXPECT_EQ(sets[0].Name.str(), "Set 1");
            EXPECT_EQ(sets[31].Name.str(), "Set 32");
        }
    }
}

TEST_F(RestructureShow, ATheatreShowKeepsItsPlayersAndSections) {
    LoadShow(2);
    ASSERT_TRUE(ConsoleMapGlobals().TheatreFlag);
    const std::vector<std::string> players = showtest::Players(*Console());
    ASSERT_GT(players.size(), 2u);
    const std::map<std::string, tKept> kept = KeptChannels(*Console());
    ASSERT_EQ(kept.at("mx257").Player, "mx player A");
    // The section is set on the stereo aux and then a mono aux is added, which takes the free
    // number 0x502. Section 3 must still be found on 0x501.
    Console()->FindChannelID(0x501)->DataRec.Section = 3;
    S.NewConsoleRec.nAuxes[0] = 2;
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(showtest::Players(*Console()), players);
    const std::map<std::string, tKept> now = KeptChannels(*Console());
    for (const auto& [name, k] : kept) EXPECT_EQ(now.at(name).Player, k.Player) << name;
    EXPECT_EQ(Console()->FindChannelID(0x501)->DataRec.Section, 3);
}

// When the widest group width changes, the master is rebuilt, and its old routes must go in three
// places: its own output sockets, the inputs fed by it, and the snapshots that stored either. The
// other rows show when the routes stay or when nothing needs cutting.
TEST_F(RestructureShow, AMasterChangingWidthLetsGoOfItsRoutesEverywhere) {
    const struct {
        const char* Name;
        std::function<void(tSessionStructure&)> Change;
        bool Cut;
    } cases[] = {
        // No group was 5.1 before: the widest width changes.
        {"a 5.1 group more", [](tSessionStructure& s) { s.NewConsoleRec.nGroups[5] = 1; }, true},
        {"a mono aux more", [](tSessionStructure& s) { s.NewConsoleRec.nAuxes[0] = 2; }, false},
        // The groups start afresh anyway.
        {"a 5.1 group more, groups cleared",
         [](tSessionStructure& s) {
             s.NewConsoleRec.nGroups[5] = 1;
             s.ClearSettings.set(csGroups);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadShow();
        if (HasFatalFailure()) return;
        // The stereo group is the master.
        ConsoleMapGlobals().ConsoleRec.MasterGroupID = 1;
        // S was opened before the master was chosen, so the number goes into both the running
        // console and the new record. MasterGroupID counts within the groups: 1 is 0x601.
        S.NewConsoleRec.MasterGroupID = 1;
        const uint16_t master = 0x601;
        const uint16_t leg = Console()->FindChannelID(master)->DataRec.BussID;
        auto controller = [](uint16_t ID, uint8_t Module, uint8_t Band, uint8_t Parameter) {
            tChannel* ch = Console()->FindChannelID(ID);
            return ch ? ch->FindController(Module, Band, Parameter) : nullptr;
        };
        auto bits = [](const tController* C) { return C ? std::bit_cast<uint32_t>(C->NextValue) : 0xDEADu; };
        // The master on local output 3, feeding matrix input 1; its leg on local output 4.
        controller(master, mtOutputRouting, 0, 254)->SetFromSurfaceNow(false, std::bit_cast<float>(0x4E030000u));
        controller(leg, mtOutputRouting, 0, 254)->SetFromSurfaceNow(false, std::bit_cast<float>(0x4E040000u));
        controller(0xF00, mtInput, 0, 0)->SetFromSurfaceNow(false, std::bit_cast<float>(uint32_t(master) << 16));
        ASSERT_EQ(Console()->FindChannelID(master)->OutputSockets->Count(), 1);
        ASSERT_EQ(bits(controller(0xF00, mtInput, 0, 0)), 0x06010000u);
        // Created after the routes are set, so that the snapshot stores them. The list then takes
        // ownership, and the plain pointer cue3 stays usable because the snapshots are kept
        // through the restructure.
        auto snap = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 300, false, false, false, false);
        snap->Name = "cue 3";
        const tConsoleSnapshot* cue3 = snap.get();
        SnapshotList().Add(std::move(snap));
        auto stored = [&](uint16_t ID, uint8_t Module, uint8_t Parameter) {
            // The control ID is put together by hand, with band 0 and the channel ID split into
            // its low and high bytes: 0x601 becomes 0x01 and 0x06.
            return std::bit_cast<uint32_t>(cue3->GetControllerValue(
                tControlID{Parameter, Module, 0, static_cast<uint8_t>(ID & 0xFF), static_cast<uint8_t>(ID >> 8)}));
        };
        ASSERT_EQ(stored(master, mtOutputRouting, 254), 0x4E030000u);
        ASSERT_EQ(stored(0xF00, mtInput, 0), 0x06010000u);
        // A master rebuilt at its new width hands its settings on, its name among them.
        auto title = [](uint16_t ID) { return Console()->FindChannelID(ID)->DataRec.Title.str(); };
        const std::string legTitle = title(leg);
        ASSERT_EQ(legTitle, "mx" + std::to_string(leg));

        c.Change(S);
        ASSERT_TRUE(NewSession(S, false));

        const tChannel* m = Console()->FindChannelID(master);
        ASSERT_NE(m, nullptr);
        if (c.Cut) {
            EXPECT_TRUE(!m->OutputSockets || m->OutputSockets->Count() == 0);
            EXPECT_EQ(bits(controller(0xF00, mtInput, 0, 0)), 0u);
            EXPECT_EQ(stored(master, mtOutputRouting, 254), 0u);
            EXPECT_EQ(stored(0xF00, mtInput, 0), 0u);
            // A leg rebuilt with its master is named after it, so a master "mx1537" gives "mx1537
            // R". Where nothing is cut, the leg keeps the title of its own that it had before.
            EXPECT_EQ(title(leg), title(master) + " R");
        } else if (!S.ClearSettings.test(csGroups)) {
            ASSERT_TRUE(m->OutputSockets);
            EXPECT_EQ(m->OutputSockets->Count(), 1);
            EXPECT_EQ(bits(controller(0xF00, mtInput, 0, 0)), 0x06010000u);
            EXPECT_EQ(stored(master, mtOutputRouting, 254), 0x4E030000u);
            EXPECT_EQ(stored(0xF00, mtInput, 0), 0x06010000u);
            EXPECT_EQ(title(leg), legTitle);
        }
    }
}

TEST_F(RestructureShow, AutomationFollowsItsControllersOrGoesWhenCleared) {
    const struct {
        const char* Name;
        std::set<size_t> Cleared;
        // Whether the events stay, and the mix passes.
        bool Kept;
        bool MixPasses;
    } cases[] = {
        {"kept", {}, true, true},
        {"cleared", {csAutomation}, false, true},
        {"cleared with the mix passes", {csAutomation, csMixPasses}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadShow();
        if (HasFatalFailure()) return;
        auto fader = [](uint16_t ID) { return Console()->FindChannelID(ID)->FindController(mtFader, 0, 34); };
        // Input 2 goes; input 1 stays.
        EventsList().CreateEvent(100, fader(0x100), 1.0f, 0, false);
        EventsList().CreateEvent(200, fader(0x101), 2.0f, 0, false);
        // The list is made to exist beforehand, so that a null list at the end shows that it was
        // cleared and not that it was missing from the start.
        EnsureMixPassList();
        S.NewConsoleRec.nInputs[0] = 2;
        S.NewConsoleRec.nInputs[1] = 0;
        S.DeleteChannels(ctInputs, S.Inputs, 1, 1);
        for (size_t bit : c.Cleared) S.ClearSettings.set(bit);
        ASSERT_TRUE(NewSession(S, false));

        std::vector<std::string> events;
        // FirstEvent and LastEvent are end markers, not events, so the walk starts after the one
        // and stops at the other. An event that lost its controller is printed with ID 0, so a
        // leftover of input 2 would show up as "0@200" instead of going unnoticed.
        for (const tEvent* e = EventsList().FirstEvent->next; e != EventsList().LastEvent; e = e->next)
            if (IsControllerEvent(*e))
                events.push_back(std::to_string(e->EventData.Controller ? e->EventData.Controller->ID.IDhi() : 0) + "@" +
                                 std::to_string(e->Timecode));
        // 256 is 0x100, input 1. Besides the event created at 100, one at timecode 0 is expected
        // for the same fader.
        if (c.Kept) {
            // Input 1's events on the new console's fader; input 2's gone.
            EXPECT_EQ(events, (std::vector<std::string>{"256@0", "256@100"}));
            EXPECT_EQ(fader(0x100)->EventIndex > 1, true);
        } else {
            EXPECT_EQ(events, std::vector<std::string>{});
        }
        EXPECT_FALSE(EventsList().Renumbering);
        EXPECT_EQ(MixPassList() != nullptr, c.MixPasses);
    }
}

TEST_F(RestructureShow, DefaultOptionsMakeTheSoloSingle) {
    for (const bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "default options" : "the show's options");
        LoadShow();
        if (HasFatalFailure()) return;
        // Channels without the controller are left out, so comparing whole vectors checks the
        // number of solo channels as well as their values.
        auto singles = [] {
            std::vector<float> out;
            if (const tGroup* g = Console()->FindGroup(ctSolo))
                for (const tChannel* ch : *g)
                    if (const tController* c = ch->FindController(mtSolo, 0, 5)) out.push_back(c->OutputValue);
            return out;
        };
        ASSERT_EQ(singles(), (std::vector<float>{0.0f, 0.0f}));
        S.DefaultOptions = defaults;
        ASSERT_TRUE(NewSession(S, false));
        // The parentheses choose the constructor with a count and a value: two elements, both 1 or
        // both 0.
        EXPECT_EQ(singles(), (std::vector<float>(2, defaults ? 1.0f : 0.0f)));
    }
}

TEST_F(RestructureShow, TheProgressFormCountsSnapshotsOrChannels) {
    const struct {
        const char* Name;
        bool ClearSnapshots;
        // With the snapshots cleared the range counts channels: 3 inputs, 2 auxes, 2 groups, 2
        // matrix outputs and 2 control groups make 11. With them kept it is the 2 cues, and the
        // position steps through 1 and 2.
        int64_t Range;
        std::vector<int64_t> Positions;
    } cases[] = {
        // The two cues are synchronised one by one.
        {"snapshots kept", false, 2, {1, 2}},
        // The three inputs, an aux and a group of each width, two matrix outputs and two
        // control groups.
        {"snapshots cleared", true, 11, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadShow();
        if (HasFatalFailure()) return;
        testsupport::tLoadProgressDouble progress;
        tLoadProgress* const before = tUpward<tLoadProgress>::Register(&progress);
        S.ClearSettings.set(csSnapshots, c.ClearSnapshots);
        const bool done = NewSession(S, false);
        // The earlier form is registered again before the result is asserted. A failing ASSERT
        // returns at once, which would leave the registry pointing at the local double after it is
        // destroyed.
        tUpward<tLoadProgress>::Register(before);
        ASSERT_TRUE(done);
        EXPECT_EQ(progress.Shown, std::vector<std::string>{"Console is being restructured"});
        EXPECT_EQ(progress.Ranges, std::vector<int64_t>{c.Range});
        EXPECT_EQ(progress.Positions, c.Positions);
        EXPECT_EQ(progress.Closed, 1);
    }
}

TEST_F(RestructureShow, ATheatreShowLosesItsPlayersWithItsInputsOrSnapshots) {
    for (const size_t bit : {csInputs, csSnapshots}) {
        SCOPED_TRACE(bit);
        LoadShow(2);
        if (HasFatalFailure()) return;
        ASSERT_GT(showtest::Players(*Console()).size(), 2u);
        S.ClearSettings.set(bit);
        ASSERT_TRUE(NewSession(S, false));
        // Clearing either the inputs or the snapshots is enough to empty the player list. The
        // channels that remain must then show "-", so none still names a player that is gone.
        EXPECT_EQ(RefListCount(tRefList::Players), 0);
        for (const auto& [name, k] : KeptChannels(*Console())) EXPECT_EQ(k.Player, "-") << name;
    }
}

}  // namespace

} // namespace zx::test_RestructureShowTest
