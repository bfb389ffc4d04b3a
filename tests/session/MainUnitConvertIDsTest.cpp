// The converter's renumbering: channel numbers close their gaps in list order, default titles
// follow, and every reference to a channel still names the same channel afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/MonitorSources.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/ConvertTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitConvertIDsTest {

using namespace zx;
using namespace zx::converttest;

namespace {

// A route word naming a channel (type in the top byte, number in the next) with the low bits.
int32_t RouteTo(uint16_t ChannelID, uint16_t Low = 0) { return static_cast<int32_t>((uint32_t(ChannelID) << 16) | Low); }
// The cast to unsigned comes before the shift, so a route with its top bit set does not drag sign
// bits down. RouteTo(259, 0x0102) is 0x01030102, and the shift gives back 0x0103, which is 259.
uint16_t RouteChannel(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }

// Each test builds a console, names the destination, marks the channels that go, converts, and
// then looks at the tree. A channel that moved must be looked up under its new ID after the
// conversion, so the expected numbers below are counted from the marks.
class ConvertIDs : public ConvertFixture {
protected:
    // The controller with the parameter in the channel's module of the type and band, else
    // the one of that band and parameter in any module of the type.
    tController* Control(uint16_t ChannelID, uint8_t ModuleType, uint8_t Band, uint8_t Parameter) {
        // An ID with no channel gives a null pointer, as does a parameter that neither search
        // below finds.
        const tChannel* ch = Ch(ChannelID);
        if (!ch) return nullptr;
        // In a module found by its band the parameter alone decides; the controller's own band is
        // not compared and may differ from Band.
        if (const tModule* m = ch->FindModule(ModuleType, Band))
            for (tController* c : *m)
                if (c->ID.Parameter == Parameter) return c;
        // Reached when no module of the type has the band, or when that module lacks the
        // parameter. Here the band is matched against the controllers inside each module of the
        // type.
        for (const tModule* m : *ch)
            if (m->ID.Module == ModuleType)
                if (tController* c = m->FindController(Band, Parameter)) return c;
        return nullptr;
    }
    // Routes and bit sets are kept in the float output value as a raw bit pattern, not as a
    // number. Converting 0x01030102 to a float by value would round away its low bits, and the
    // channel and the low word could not be read back.
    static void SetBits(tController* C, uint32_t Bits) { C->SetOutputValue(true, true, BitsSingle(int32_t(Bits))); }
    static uint32_t BitsOf(const tController* C) { return static_cast<uint32_t>(SingleBits(C->OutputValue)); }
    // Every channel of the type gets the title it has by default: the short name and its number.
    void DefaultTitles(uint8_t acType) {
        // The title is made from the channel's logical number, not from its ID: input 256 is
        // number 1 and becomes "Ch 1". Tests that give a title of their own must do so after this
        // call, since it overwrites all titles of the type.
        for (tChannel* ch : *C().FindGroup(acType))
            ch->DataRec.Title = std::string(ChannelTypeConsts(acType).DefaultPrefix) + " " +
                                std::to_string(ch->DataRec.nLogicalChannel);
    }
    std::vector<std::string> Titles(uint8_t acType) {
        std::vector<std::string> v;
        for (const tChannel* ch : *C().FindGroup(acType)) v.push_back(ch->DataRec.Title.str());
        return v;
    }
    // Deleting first is what opens the gaps that the renumbering then closes. The steps that add
    // channels and update snapshots are left out here; tests that need them call the form's
    // methods one by one.
    void Convert() {
        Form->DeleteChannels();
        Form->ConvertIDs();
    }
};

// ==== Numbers and titles ====

TEST_F(ConvertIDs, InputsCloseTheirGapsAndDefaultTitlesFollow) {
    // Ten inputs have the IDs 256 to 265 and the numbers 1 to 10.
    BuildModelConsole(14, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; });
    Destination(14);
    DefaultTitles(ctInputs);
    // Two titles that must survive: one unlike the default, and one that begins like the default
    // of its channel, number 9, but goes on. A match on the beginning alone would wrongly rewrite
    // the second.
    Ch(258)->DataRec.Title = "Kick";
    Ch(264)->DataRec.Title = "Ch 9 spare";
    Mark({259, 263});
    Convert();
    // Without 259 and 263, input 260 moves to 259, 264 to 262 and 265 to 263. The last one was "Ch
    // 10" and becomes "Ch 8", while "Ch 9 spare" moves to 262 unchanged.
    EXPECT_EQ(IDs(ctInputs), (std::vector<uint16_t>{256, 257, 258, 259, 260, 261, 262, 263}));
    EXPECT_EQ(Titles(ctInputs),
              (std::vector<std::string>{"Ch 1", "Ch 2", "Kick", "Ch 4", "Ch 5", "Ch 6", "Ch 9 spare", "Ch 8"}));
    // The low byte of an input's ID counts from 0 and the logical number from 1, so 263 (0x0107)
    // must be number 8. This holds while all inputs fit in the first input type.
    for (const tChannel* ch : *C().FindGroup(ctInputs))
        EXPECT_EQ(ch->DataRec.nLogicalChannel, (ch->DataRec.ID & 0xFF) + 1);
}

TEST_F(ConvertIDs, DefaultTitlesInEverySnapshotFollowTheirChannelsNumberOfTheirOwnType) {
    BuildModelConsole(14, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; });
    Destination(14);
    DefaultTitles(ctInputs);
    DefaultTitles(ctAuxOutputs);
    Ch(258)->DataRec.Title = "Kick";
    // The snapshots are taken after the titles are set, so each holds the old titles and the
    // conversion has to change them there too.
    for (int32_t n = 0; n < 3; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100 * (n + 1), false, false, false, false));
    // Input 260 and aux 1283 both become number 3 of their type, "Ch 3" and "Aux 3".
    Mark({257, 1282});
    Convert();
    // The channels are listed under their new IDs. With 257 gone, "Kick" moves from 258 to 257,
    // and 259 moves to 258 as "Ch 3". Auxes keep their IDs, so 1283 stays 1283 and just its number
    // drops from 4 to 3.
    struct tCase {
        uint16_t Channel;
        const char* Title;
    } cases[] = {{256, "Ch 1"}, {257, "Kick"}, {258, "Ch 3"}, {264, "Ch 9"},
                 {1280, "Aux 1"}, {1281, "Aux 2"}, {1283, "Aux 3"}, {1285, "Aux 5"}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Channel);
        ASSERT_NE(Ch(c.Channel), nullptr);
        EXPECT_EQ(Ch(c.Channel)->DataRec.Title.str(), c.Title);
        // The live title and the stored one are separate copies, so every snapshot is checked as
        // well as the console.
        for (const tConsoleSnapshot* s : SnapshotList()) {
            const int i = s->FindChannelIndex(c.Channel);
            ASSERT_GE(i, 0);
            EXPECT_EQ(s->Items(i)->ChannelTitle.str(), c.Title);
        }
    }
}

// A list of many snapshots is renumbered in runs side by side: each snapshot comes out as the
// console does, also those that were out of line with it (a channel snapshot missing), wherever
// they lie in the list.
TEST_F(ConvertIDs, EverySnapshotOfALongListIsRenumberedAndBroughtInLine) {
    BuildModelConsole(14, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; });
    Destination(14);
    DefaultTitles(ctInputs);
    Ch(258)->DataRec.Title = "Kick";
    // Every fifth snapshot, from 0 to 45, is damaged below, which makes ten of the 48 and spreads
    // them from the start of the list to near its end.
    constexpr int32_t Snapshots = 48;
    for (int32_t n = 0; n < Snapshots; ++n)
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100 * (n + 1), false, false, false, false));
    // Input 262 (kept, renumbered to 261) is missing from every fifth snapshot.
    for (int32_t n = 0; n < Snapshots; n += 5) {
        tConsoleSnapshot& s = *SnapshotList().Items(n);
        // A negative index means the channel is not in the snapshot; the check keeps such an index
        // from reaching Delete.
        ASSERT_GE(s.FindChannelIndex(262), 0);
        s.Delete(s.FindChannelIndex(262));
    }
    Mark({257});
    Convert();
    // The channels of a snapshot that was whole: the console's, renumbered.
    std::vector<uint16_t> expected;
    // Snapshot 1 serves as the model because 1 is not a multiple of 5, so nothing was taken out of
    // it.
    for (const tChannelSnapshot* cs : *SnapshotList().Items(1)) expected.push_back(cs->ChannelID);
    // Input 262 must appear once under its new ID 261. Nine inputs remain, ending at 264, so the
    // old last ID 265 must be gone.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), uint16_t{261}), 1);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), uint16_t{265}), 0);
    const struct {
        uint16_t Channel;
        const char* Title;
    } titles[] = {{256, "Ch 1"}, {257, "Kick"}, {258, "Ch 3"}, {261, "Ch 6"}, {264, "Ch 9"}};
    for (int32_t n = 0; n < Snapshots; ++n) {
        SCOPED_TRACE(n);
        const tConsoleSnapshot& s = *SnapshotList().Items(n);
        std::vector<uint16_t> ids;
        for (const tChannelSnapshot* cs : s) ids.push_back(cs->ChannelID);
        // Comparing the lists whole also checks their order: a channel snapshot put back into a
        // damaged snapshot must stand at the same place as in a whole one.
        EXPECT_EQ(ids, expected);
        for (const auto& t : titles) {
            const int i = s.FindChannelIndex(t.Channel);
            ASSERT_GE(i, 0) << t.Channel;
            // In the damaged snapshots the entry for 261 had been removed, so its title "Ch 6"
            // shows that the entry put back carries the right name too.
            EXPECT_EQ(s.Items(i)->ChannelTitle.str(), t.Title) << t.Channel;
        }
    }
}

TEST_F(ConvertIDs, InputsPastTheFirst255TakeTheNextInputType) {
    BuildModelConsole(26, false, [](tConsoleRec& r) { r.nInputs = {300, 0}; });
    Destination(26);
    Convert();
    const std::vector<uint16_t> ids = IDs(ctInputs);
    ASSERT_EQ(ids.size(), 300u);
    // The first input type holds 255 channels, 256 to 510, so 511 is skipped and index 255 starts
    // the next type at 512. The last, index 299, is 299 - 255 = 44 places further, at 556.
    const struct {
        size_t Index;
        uint16_t ID;
    } cases[] = {{0, 256}, {254, 256 + 254}, {255, 512}, {256, 513}, {299, 512 + 44}};
    for (const auto& c : cases) EXPECT_EQ(ids[c.Index], c.ID) << c.Index;
    // The logical number runs on across the two types: ID 512 is the 256th input, although its low
    // byte is 0.
    EXPECT_EQ(Ch(512)->DataRec.nLogicalChannel, 256);
}

TEST_F(ConvertIDs, AnAuxAfterADeletedOneKeepsItsIDButTakesTheNumberAndName) {
    BuildModelConsole(14, false);
    Destination(14);
    DefaultTitles(ctAuxOutputs);
    Mark({1282});
    Convert();
    // Unlike the inputs, the auxes leave the gap at 1282 open. Number and default title still
    // close up: 1285 was the sixth aux and is now number 5, "Aux 5".
    EXPECT_EQ(IDs(ctAuxOutputs), (std::vector<uint16_t>{1280, 1281, 1283, 1284, 1285}));
    EXPECT_EQ(Ch(1283)->DataRec.nLogicalChannel, 3);
    EXPECT_EQ(Ch(1283)->DataRec.Title.str(), "Aux 3");
    EXPECT_EQ(Ch(1285)->DataRec.Title.str(), "Aux 5");
}

TEST_F(ConvertIDs, OnlyTheSolvane8KeepsMoreThanThreeVideoChannels) {
    // The source is the same type 26 console each time, so the destination alone decides how many
    // video channels stay: five for type 26, three for types 21 and 14.
    const struct {
        uint8_t Dest;
        std::vector<uint16_t> Expected;
    } cases[] = {{26, {4864, 4865, 4866, 4867, 4868}}, {21, {4864, 4865, 4866}}, {14, {4864, 4865, 4866}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Dest));
        BuildModelConsole(26, false);
        tGroup* video = C().FindGroup(ctVideoLink);
        while (video->Count() > 5) video->Delete(video->Count() - 1);
        Destination(c.Dest);
        Convert();
        EXPECT_EQ(IDs(ctVideoLink), c.Expected);
        // The console is freed at the end of each round because the next one builds its own.
        FreeConsole();
    }
}

// ==== References inside the console tree ====

TEST_F(ConvertIDs, GateKeyRoutesFollowTheirInputOrAreClearedWithTheKey) {
    BuildModelConsole(14, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; });
    Destination(14);
    // Inputs 256 and 257 lie before the deleted 259, so they keep their IDs and can be looked up
    // by the same numbers after the conversion.
    tController* deletedKey = Control(256, mtDynamics, 1, 22);
    tController* movedKey = Control(257, mtDynamics, 1, 22);
    ASSERT_NE(deletedKey, nullptr);
    SetBits(deletedKey, RouteTo(259, 0x0102));
    Control(256, mtDynamics, 1, 55)->SetOutputValue(true, true, 1.0f);
    SetBits(movedKey, RouteTo(262, 0x0102));
    Mark({259});
    Convert();
    // The source of this key was deleted, so the whole route word goes to zero, low bits included,
    // and parameter 55, set to 1 above, is switched to 0 with it.
    EXPECT_EQ(BitsOf(Control(256, mtDynamics, 1, 22)), 0u);
    EXPECT_EQ(Control(256, mtDynamics, 1, 55)->OutputValue, 0.0f);
    // Input 262 moved to 261, so the route goes from 0x01060102 to 0x01050102; the low word must
    // come through untouched.
    EXPECT_EQ(BitsOf(Control(257, mtDynamics, 1, 22)), uint32_t(RouteTo(261, 0x0102)));
}

TEST_F(ConvertIDs, ControlGroupMembershipsMoveDownWithTheirGroups) {
    BuildModelConsole(14, false);
    Destination(14);
    tChannel* input = Ch(256);
    // Control groups 1, 3 and 30 (numbers 0, 2 and 29); groups 0 and 1 are deleted.
    input->DataRec.ControlGroups = std::bitset<48>((1ull << 0) | (1ull << 2) | (1ull << 29));
    // The fader holds the same memberships in parameter 4, split over two bands with 24 groups in
    // the first: number 29 is bit 5 of band 1, since 24 + 5 = 29.
    SetBits(Control(256, mtFader, 0, 4), (1u << 0) | (1u << 2));
    SetBits(Control(256, mtFader, 1, 4), 1u << 5);
    Mark({2560, 2561});
    Convert();
    // With two groups gone from the front, bit 0 is dropped, 2 moves to 0 and 29 to 27. In the
    // fader 27 is bit 3 of band 1. The record and the fader must agree.
    EXPECT_EQ(input->DataRec.ControlGroups, std::bitset<48>((1ull << 0) | (1ull << 27)));
    EXPECT_EQ(BitsOf(Control(256, mtFader, 0, 4)), (1u << 0));
    EXPECT_EQ(BitsOf(Control(256, mtFader, 1, 4)), (1u << 3));
}

TEST_F(ConvertIDs, MultiMembershipFollowsItsMultiOrEndsWithIt) {
    BuildModelConsole(14, false, [](tConsoleRec& r) { r.nMultiGroups = 3; });
    Destination(14);
    // Input 257 joins a multi that is deleted and must end with no membership, 0. Input 258 joins
    // 4610, which becomes 4608 once the two before it are gone.
    JoinMultiChannel(*Ch(257), 4609, 0);
    JoinMultiChannel(*Ch(258), 4610, 0);
    Mark({4608, 4609});
    Convert();
    EXPECT_EQ(Ch(257)->DataRec.MultiChannelID, 0);
    EXPECT_EQ(Ch(258)->DataRec.MultiChannelID, 4608);
    // The multi's ID is also held in the low 16 bits of fader parameter 231, so the mask compares
    // that part alone.
    EXPECT_EQ(BitsOf(Control(258, mtFader, 0, 231)) & 0xFFFF, 4608u);
    EXPECT_EQ(IDs(ctMultis), (std::vector<uint16_t>{4608}));
}

TEST_F(ConvertIDs, MatrixInputSendsFollowTheirMatrixOutputs) {
    BuildModelConsole(18, false);   // 8 matrix inputs and outputs
    Destination(18);
    Mark({4097});
    Convert();
    // A send module's band is the place of its matrix output, counted from 0. Deleting 4097 takes
    // band 1 out, and the bands after it must move down, giving 0 to 6 rather than 0, 2 to 7. Each
    // controller must carry the same band as its module.
    std::vector<int> bands;
    for (const tModule* m : *Ch(3840))
        if (m->ID.Module == mtMatrixSend) {
            bands.push_back(m->ID.Band);
            for (const tController* c : *m) EXPECT_EQ(c->ID.Band, m->ID.Band);
        }
    EXPECT_EQ(bands, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ConvertIDs, ChannelSetsBeyondTheSourcesCountAreDropped) {
    const struct {
        uint8_t Source, DestExtension;
        uint32_t Expected;
    } cases[] = {
        {15, 0, 0x000000FF},    // 8 sets
        {23, 0, 0x00000FFF},    // 12, 24 for a theatre destination
        {23, 2, 0x00FFFFFF},
        {26, 0, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Source));
        BuildModelConsole(c.Source, false);
        Destination(c.Source, c.DestExtension, 0);
        Ch(256)->DataRec.ChannelSets = 0xFFFFFFFF;
        Convert();
        EXPECT_EQ(Ch(256)->DataRec.ChannelSets, c.Expected);
        if (c.Expected != 0xFFFFFFFF) {
            // Parameter 239 of the fader mirrors the sets in two parts, the low 24 bits in band 0
            // and the top 8 in band 1. For 0x00FFFFFF that is 0xFFFFFF and 0.
            EXPECT_EQ(BitsOf(Control(256, mtFader, 0, 239)), c.Expected & 0xFFFFFF);
            EXPECT_EQ(BitsOf(Control(256, mtFader, 1, 239)), c.Expected >> 24);
        }
        FreeConsole();
    }
}

// ==== The whole road: every reference followed by channel name ====

TEST_F(ConvertIDs, EveryReferenceStillNamesTheSameChannelAfterTheConversion) {
    // The double's two hooks work on a plain list of channel IDs in place of real macros: a
    // deleted channel is erased from it, and a renumbering is applied to each entry left.
    testsupport::tMacroCallsDouble macros;
    std::vector<uint16_t> triggers = {262, 4099, 1283, 257};
    macros.OnDeleteMacroTriggersOfChannel = [&](uint16_t id) { std::erase(triggers, id); };
    macros.OnRemapMacroTriggers = [&](const std::function<uint16_t(uint16_t)>& to) {
        for (uint16_t& t : triggers) t = to(t);
    };

    // A ZX10 session converted for a ZX7.
    BuildModelConsole(17, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; r.nMultiGroups = 3; });
    Destination(14);
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctControlGroups, ctMatrixOutputs, ctMultis})
        for (tChannel* ch : *C().FindGroup(t))
            ch->DataRec.Title = "Name " + std::to_string(ch->DataRec.ID);
    // Each title holds the channel's old ID, so after the renumbering a channel is recognised by
    // name. The word "Name" is not a default prefix, so the conversion leaves these titles alone.
    auto name = [](uint16_t id) { return "Name " + std::to_string(id); };

    // Routes: gate keys from other inputs.
    SetBits(Control(256, mtDynamics, 1, 22), RouteTo(262, 0x0100));
    SetBits(Control(258, mtDynamics, 1, 22), RouteTo(265));
    // Memberships: control group 3 and the third multi.
    Ch(262)->DataRec.ControlGroups.set(3);
    // The membership is set in the channel's record and in its fader parameter, as the conversion
    // has to move both.
    SetBits(Control(262, mtFader, 0, 4), 1u << 3);
    JoinMultiChannel(*Ch(261), 4610, 0);
    // A bank, a monitor source and a speaker set.
    if (!Session().ChannelBanks) Session().ChannelBanks = std::make_unique<tChannelBanks>();
    tChannelBankRec* bank = Session().ChannelBanks->CreateBank(nullptr);
    // Slot 4 holds input 257, which is deleted below; the other four channels stay and must keep
    // their slots.
    bank->ChannelIDs = {262, 4099, 2563, 1283, 257, 0, 0, 0, 0, 0, 0, 0};
    auto source = std::make_unique<tAudioSource>(2);
    source->Items(0)->SignalID = RouteTo(262, 0x0001);
    source->Items(1)->SignalID = RouteTo(263, 0x0001);
    MonitorSources().Add(std::move(source));
    auto speakers = std::make_unique<tSpeakers>(1);
    speakers->SpeakerData[0] = {RouteTo(4099), RouteTo(4098), RouteTo(3843), 0, 0, 0};
    SpeakerSets().Add(std::move(speakers));
    // A snapshot of everything as it was.
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, false, false));

    Grid();
    // Expected moves: input 262 to 260 and 265 to 263, matrix output 4099 to 4097, control group
    // 2563 to 2561, multi 4610 to 4609, matrix input 3843 to 3842.
    Mark({257, 259, 4096, 4097, 2560, 2561, 4608, 3841});
    Form->DeleteChannels();
    Form->AddChannels();
    Form->AddFilterModules();
    Form->UpdateFourierData();
    Form->UpdateSnapshots(false);
    // Renumbering comes last, so the steps before it still find channels and snapshots under the
    // old IDs.
    Form->ConvertIDs();

    auto nameOf = [&](uint16_t id) {
        const tChannel* ch = Ch(id);
        return ch ? ch->DataRec.Title.str() : std::string("none");
    };
    EXPECT_EQ(nameOf(RouteChannel(int32_t(BitsOf(Control(256, mtDynamics, 1, 22))))), name(262));
    EXPECT_EQ(BitsOf(Control(256, mtDynamics, 1, 22)) & 0xFFFF, 0x0100u);
    // Input 258 has itself moved to 257, so the channel that owns this route is found by name
    // before the route is read.
    EXPECT_EQ(nameOf(RouteChannel(int32_t(BitsOf(Control(Named(name(258))->DataRec.ID, mtDynamics, 1, 22))))),
              name(265));
    const tChannel* kept = Named(name(262));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->DataRec.ControlGroups, std::bitset<48>(1ull << 1));
    // Bit 1 in the set above stands for control group 2561, and this shows that 2561 is now the
    // group that was 2563.
    EXPECT_EQ(nameOf(uint16_t(2560 + 1)), name(2563));
    EXPECT_EQ(nameOf(Named(name(261))->DataRec.MultiChannelID), name(4610));

    std::vector<std::string> strips;
    for (int i = 0; i < 5; ++i) strips.push_back(nameOf(bank->ChannelIDs[size_t(i)]));
    EXPECT_EQ(strips, (std::vector<std::string>{name(262), name(4099), name(2563), name(1283), "none"}));
    // The name "none" would also come from an ID that no channel has, so the slot is checked to be
    // really 0.
    EXPECT_EQ(bank->ChannelIDs[4], 0);

    const tAudioSource& src = *MonitorSources().Items(0);
    EXPECT_EQ(nameOf(RouteChannel(src.Items(0)->SignalID)), name(262));
    EXPECT_EQ(nameOf(RouteChannel(src.Items(1)->SignalID)), name(263));
    EXPECT_EQ(src.Items(0)->SignalID & 0xFFFF, 1);
    const tSpeakerRec& leg = SpeakerSets().Items(0)->SpeakerData[0];
    EXPECT_EQ(nameOf(RouteChannel(leg.OutputRoute)), name(4099));
    EXPECT_EQ(nameOf(RouteChannel(leg.SendRoute)), name(4098));
    // Matrix inputs were given no names above, so the ID is compared instead: one channel before
    // it, 3841, was deleted.
    EXPECT_EQ(RouteChannel(leg.ReturnRoute), 3843 - 1);

    std::vector<std::string> triggerNames;
    for (uint16_t t : triggers) triggerNames.push_back(nameOf(t));
    EXPECT_EQ(triggerNames, (std::vector<std::string>{name(262), name(4099), name(1283)}));

    // The snapshot holds one channel snapshot per channel, under its new ID.
    const tConsoleSnapshot& snapshot = *SnapshotList().Items(0);
    for (uint8_t t : {ctInputs, ctControlGroups, ctMatrixOutputs})
        for (const tChannel* ch : *C().FindGroup(t)) {
            const int i = snapshot.FindChannelIndex(ch->DataRec.ID);
            ASSERT_GE(i, 0) << ch->DataRec.ID;
            EXPECT_EQ(snapshot.Items(i)->ChannelTitle.str(), ch->DataRec.Title.str()) << ch->DataRec.ID;
        }
    // Ten inputs less two leave 256 to 263, so no entry may remain under 264.
    EXPECT_EQ(snapshot.FindChannelIndex(256 + 8), -1);

    // Inside the shared module snapshots: the gate key, the control groups, the matrix sends.
    auto stored = [&](uint16_t ChannelID, uint8_t Module, uint8_t Parameter, uint8_t Band) -> const tControllerSnapshot* {
        // Returns the first record that matches module, parameter and band among all module
        // snapshots of the channel, or null when there is none.
        const tChannelSnapshot& cs = *snapshot.Items(snapshot.FindChannelIndex(ChannelID));
        for (int m = 0; m < cs.Count(); ++m)
            for (const tControllerSnapshot& r : cs.Items(m)->Data)
                if (r.ModuleID == Module && r.ParameterID == Parameter && r.BandID == Band) return &r;
        return nullptr;
    };
    // The record is asked for under band 0, although the live controller is reached through band 1
    // of the dynamics.
    const tControllerSnapshot* key = stored(Named(name(256))->DataRec.ID, mtDynamics, 22, 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(nameOf(RouteChannel(int32_t(key->ValueBits()))), name(262));
    const tControllerSnapshot* groups = stored(kept->DataRec.ID, mtFader, 4, 0);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->ValueBits(), 1u << 1);
    std::vector<int> liveBands, storedBands;
    for (const tModule* m : *Ch(3840))
        if (m->ID.Module == mtMatrixSend) liveBands.push_back(m->ID.Band);
    const tChannelSnapshot& matrixIn = *snapshot.Items(snapshot.FindChannelIndex(3840));
    for (int m = 0; m < matrixIn.Count(); ++m)
        if (matrixIn.Items(m)->TypeID == mtMatrixSend)
            for (const tControllerSnapshot& r : matrixIn.Items(m)->Data) storedBands.push_back(r.BandID);
    // Several records can share a band, so the stored bands are sorted and reduced to one each
    // before they are compared with the live modules.
    std::sort(storedBands.begin(), storedBands.end());
    storedBands.erase(std::unique(storedBands.begin(), storedBands.end()), storedBands.end());
    EXPECT_EQ(storedBands, liveBands);
}

TEST_F(ConvertIDs, NodalProcessorsFollowTheirSourceChannels) {
    BuildModelConsole(21, false, [](tConsoleRec& r) { r.nInputs = {10, 0}; });
    Destination(21);
    tGroup* nodal = C().FindGroup(ctNodal);
    ASSERT_NE(nodal, nullptr);
    // Three processors are added by hand. The first and third get an input as their source; the
    // middle one gets no route and is deleted below.
    for (uint16_t id : {5120, 5121, 5122}) nodal->Add(std::make_unique<tChannel>(nodal, 1, 0, id));
    Ch(5120)->DataRec.InputRoute = RouteTo(260, 0x0102);
    Ch(5122)->DataRec.InputRoute = RouteTo(262, 0x0203);
    tConsoleSnapshot& snapshot = *SnapshotList().Items(
        SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 100, false, false, false, false)));
    // The snapshot has one entry per processor, in their order, so deleting 5121 must take out the
    // middle entry and not merely renumber it.
    snapshot.NodalProcessorAllocation = {RouteTo(260, 0x0102), RouteTo(258, 0x0102), RouteTo(262, 0x0203)};
    Mark({257, 5121});
    Form->DeleteChannels();
    Form->UpdateSnapshots(true);
    Form->ConvertIDs();
    EXPECT_EQ(IDs(ctNodal), (std::vector<uint16_t>{5120, 5121}));
    // Input 257 is gone, so 260 becomes 259 and 262 becomes 261. Processor 5122 has moved to 5121
    // and brought its route along, with the low word 0x0203 unchanged.
    EXPECT_EQ(Ch(5120)->DataRec.InputRoute, RouteTo(259, 0x0102));
    EXPECT_EQ(Ch(5121)->DataRec.InputRoute, RouteTo(261, 0x0203));
    EXPECT_EQ(snapshot.NodalProcessorAllocation, (std::vector<int32_t>{RouteTo(259, 0x0102), RouteTo(261, 0x0203)}));
}

} // namespace

}  // namespace zx::test_MainUnitConvertIDsTest
