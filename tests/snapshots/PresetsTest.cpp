// Channel presets: the stored form against hand-written bytes, the upgrades of older files,
// compatibility, identity, creation and recall onto the channels of a small console.
#include <gtest/gtest.h>

#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotWiring.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PresetsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// ---- Hand-written bytes ----

// A module snapshot that owns one record: module Module, parameter Parameter, band 0, Value.
std::string ModuleRecord(const std::string& Module, const std::string& Parameter, const std::string& Value) {
    return "da 00 3a 00 " + Module + " 00 00 00 " +  // object 218, record length 58, TypeID
           "00 " + Rep("00", 31) +                   // Name ""
           Rep("00", 8) +                            // TimeStored 0
           "01 00 00 00 "                            // nControls 1
           "00 00 00 00 00 00 00 00 00 00 " +        // ScopeFlags, CrossfadeTime, IgnoreScope, UserCount
           Parameter + " " + Module + " 00 00 " + Value + " " +   // the record
           "ff ff ff ff ff ff ff ff 00 00 00 00 ";   // no parent, no original, no player
}

// A channel snapshot (object 213 first) owning the module snapshots given.
std::string ChannelRecord(const std::string& ChannelID, const std::string& StereoMode, int nModules,
                          const std::string& Modules) {
    return "d5 00 01 00 01 " + ToHex({static_cast<uint8_t>(nModules)}) + " 00 00 00 " + Modules +
           "27 00 " + ChannelID + " 00 " + Rep("00", 31) + "ff ff ff ff " + StereoMode + " ";
}

// Input 1 with an EQ gain of 1.0.
const std::string kInputChannel = ChannelRecord("00 01", "01", 1, ModuleRecord("04", "03", "00 00 80 3f"));

// A preset: object 215, its channel snapshots, "Kick", "Drums", no notes and the 14-byte record.
std::string PresetRecord(int nChannels, const std::string& Channels, const std::string& Record) {
    return "d7 00 " + ToHex({static_cast<uint8_t>(nChannels)}) + " 00 00 00 " + Channels +
           "04 00 4b 69 63 6b "          // Name "Kick"
           "05 00 44 72 75 6d 73 "       // GroupName "Drums"
           "00 00 " +                    // Notes ""
           Record;
}
// TimeStored 1.5, locked, no effect resource, ChannelCount 1, no mix.
const std::string kRecord = "0e 00 00 00 00 00 00 00 f8 3f 01 00 00 01 00 00 ";
const std::string kPreset = PresetRecord(1, kInputChannel, kRecord);
// The list: count 1 and the preset (the section's own object ID is the owner's).
const std::string kList = "01 00 00 00 " + kPreset;

class PresetsTest : public SnapshotFixture {
protected:
    static std::unique_ptr<tPresetsList> Read(const std::string& Bytes, uint16_t Version = 2211) {
        tPXStream S(Hex(Bytes));
        S.Context.FileVersion = Version;
        auto L = tPresetsList::Load(S);
        EXPECT_TRUE(S.Finished());
        return L;
    }
    static std::string Stored(const tPresetsList& L) {
        tPXStream S;
        L.Store(S);
        return ToHex(S.Bytes());
    }
    // A preset made in code with Count channel snapshots of the given IDs and stereo modes.
    static std::unique_ptr<tPreset> Make(std::initializer_list<std::pair<uint16_t, uint8_t>> Channels) {
        auto p = std::make_unique<tPreset>();
        for (auto [id, mode] : Channels) {
            auto cs = std::make_unique<tChannelSnapshot>(nullptr, nullptr, true, 0);
            cs->ChannelID = id;
            cs->StereoMode = mode;
            p->Add(std::move(cs));
        }
        return p;
    }
};

TEST_F(PresetsTest, TheListMatchesItsBytesBothWays) {
    auto L = Read(kList);
    ASSERT_EQ(L->Count(), 1);
    const tPreset& p = *L->Items(0);
    EXPECT_EQ(p.Name.str(), "Kick");
    EXPECT_EQ(p.GroupName.str(), "Drums");
    EXPECT_EQ(p.Notes.str(), "");
    EXPECT_EQ(p.TimeStored, 1.5);
    EXPECT_EQ(p.LockFlag, plLocked);
    EXPECT_EQ(p.FXResource, 0);
    EXPECT_EQ(p.ChannelCount, 1);
    EXPECT_FALSE(p.MixPreset);
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Items(0)->ChannelID, 0x0100);
    EXPECT_EQ(p.Items(0)->Items(0)->Data[0].Value, 1.0f);
    EXPECT_EQ(p.GetChannelType(), ctInputs);
    EXPECT_EQ(Stored(*L), ToHex(Hex(kList)));
}

TEST_F(PresetsTest, ShorterAndLongerRecordsAreReadAndStoredInTheCurrentLayout) {
    struct tCase {
        std::string Record;
        uint16_t ChannelCount;
        bool MixPreset;
    } cases[] = {
        // 11 bytes: ChannelCount and MixPreset are missing.
        {"0b 00 00 00 00 00 00 00 f8 3f 01 00 00 ", 0, false},
        // 16 bytes: the last two are skipped.
        {"10 00 00 00 00 00 00 00 f8 3f 01 00 00 02 00 01 aa bb ", 2, true},
    };
    for (const tCase& c : cases) {
        auto L = Read("01 00 00 00 " + PresetRecord(1, kInputChannel, c.Record));
        const tPreset& p = *L->Items(0);
        EXPECT_EQ(p.ChannelCount, c.ChannelCount) << c.Record;
        EXPECT_EQ(p.MixPreset, c.MixPreset) << c.Record;
        EXPECT_EQ(p.LockFlag, plLocked);
        const std::string expected = "01 00 00 00 " +
                                     PresetRecord(1, kInputChannel,
                                                  "0e 00 00 00 00 00 00 00 f8 3f 01 00 00 " +
                                                      ToHex({static_cast<uint8_t>(c.ChannelCount)}) + " 00 " +
                                                      (c.MixPreset ? "01" : "00"));
        EXPECT_EQ(Stored(*L), ToHex(Hex(expected))) << c.Record;
    }
}

TEST_F(PresetsTest, FilesBefore475DeriveTheChannelCount) {
    // The stored count (7) is no count in files before version 475.
    const std::string record = "0e 00 00 00 00 00 00 00 f8 3f 00 00 00 07 00 00 ";
    // Files of these versions number auxes 3 and busses 5 (upgraded to 5 and 7 when read).
    const std::string aux2 = ChannelRecord("00 03", "02", 0, "");
    const std::string buss = ChannelRecord("00 05", "01", 0, "");
    const std::string input2 = ChannelRecord("01 01", "01", 0, "");
    const std::string aux3 = ChannelRecord("00 03", "03", 0, "");
    struct tCase {
        uint16_t Version;
        int n;
        std::string Channels;
        uint16_t Expected;
    } cases[] = {
        {474, 2, aux2 + buss, 1},             // a stereo aux stored with its buss leg
        {475, 2, aux2 + buss, 7},             // the stored count from 475 on
        {474, 2, kInputChannel + input2, 2},  // two inputs
        {474, 2, aux3 + buss, 2},             // legs and snapshots disagree
        {474, 2, aux2 + input2, 2},           // no buss leg after the aux
        {474, 1, kInputChannel, 1},
        {474, 0, "", 1},
    };
    for (const tCase& c : cases) {
        auto L = Read("01 00 00 00 " + PresetRecord(c.n, c.Channels, record), c.Version);
        EXPECT_EQ(L->Items(0)->ChannelCount, c.Expected) << c.Version << " " << c.n;
    }
}

TEST_F(PresetsTest, AnEffectsPresetTakesItsResourceFromTheStoredEffect) {
    // Module 21 parameter 128 = 20005.0 on FX channel 0.
    const std::string fx = ChannelRecord("00 0e", "01", 1, ModuleRecord("15", "80", "00 4a 9c 46"));
    auto L = Read("01 00 00 00 " + PresetRecord(1, fx, "0e 00 " + Rep("00", 14)));
    EXPECT_EQ(L->Items(0)->FXResource, 20005);
    EXPECT_EQ(L->Items(0)->GetChannelType(), ctFX);
    // A resource already stored is kept; an input preset gets none.
    auto kept = Read("01 00 00 00 " + PresetRecord(1, fx, "0e 00 " + Rep("00", 9) + "03 00 01 00 00 "));
    EXPECT_EQ(kept->Items(0)->FXResource, 3);
    auto input = Read("01 00 00 00 " + PresetRecord(1, kInputChannel, "0e 00 " + Rep("00", 14)));
    EXPECT_EQ(input->Items(0)->FXResource, 0);
    // An empty preset with a resource is an effects preset.
    tPreset empty;
    EXPECT_EQ(empty.GetChannelType(), 0);
    empty.FXResource = 3;
    EXPECT_EQ(empty.GetChannelType(), ctFX);
}

TEST_F(PresetsTest, DamagedSectionsAreRefused) {
    struct tCase {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"01 00 00 00 d6 00", "Invalid PresetsList object: 214 read instead of 215"},
        {"01 00 00 00 d7 00 01 00 00 00 d4 00", "Invalid Preset object: 212 read instead of 213"},
        {"02 00 00 00 " + kPreset, "unexpected end of data"},         // a count beyond the data
        {"ff ff ff ff " + kPreset, "unexpected end of data"},         // a negative count
        {kList.substr(0, kList.size() - 12), "unexpected end of data"},   // a cut record
    };
    for (const tCase& c : cases) {
        tPXStream S(Hex(c.Bytes));
        try {
            tPresetsList::Load(S);
            ADD_FAILURE() << c.Bytes;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST_F(PresetsTest, ApplicableChannelTypes) {
    auto input = Make({{0x0100, 1}});
    auto aux = Make({{0x0500, 1}});
    auto mix = Make({{0x0100, 1}});
    mix->MixPreset = true;
    struct tCase {
        const tPreset* Preset;
        uint8_t Type;
        bool Mix;
        bool Expected;
    } cases[] = {
        {input.get(), 1, false, true},  {input.get(), 3, false, true},   {input.get(), 12, false, true},
        {input.get(), 5, false, false}, {aux.get(), 16, false, true},    {aux.get(), 7, false, true},
        {aux.get(), 1, false, false},   {aux.get(), 5, true, false},     {mix.get(), 5, true, true},
        {mix.get(), 6, true, false},    {mix.get(), 1, false, false},    {input.get(), 5, true, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(c.Preset->ApplicableChannelType(c.Type, c.Mix), c.Expected)
            << int(c.Preset->GetChannelType()) << " onto " << int(c.Type) << (c.Mix ? " mix" : "");
}

TEST_F(PresetsTest, SameAsComparesCountTimeAndTexts) {
    auto base = [] {
        auto p = Make({{0x0100, 1}});
        p->Name = "Kick";
        p->GroupName = "Drums";
        p->Notes = "n";
        p->TimeStored = 2.0;
        return p;
    };
    auto a = base();
    struct tCase {
        const char* What;
        std::function<void(tPreset&)> Change;
        bool Expected;
    } cases[] = {
        {"identical", [](tPreset&) {}, true},
        {"other time", [](tPreset& p) { p.TimeStored = 3.0; }, false},
        {"other name", [](tPreset& p) { p.Name = "kick"; }, false},
        {"other group", [](tPreset& p) { p.GroupName = "Drum"; }, false},
        {"other notes", [](tPreset& p) { p.Notes = ""; }, false},
        {"more channels", [](tPreset& p) { p.Add(std::make_unique<tChannelSnapshot>(nullptr, nullptr, true, 0)); }, false},
    };
    for (const tCase& c : cases) {
        auto b = base();
        c.Change(*b);
        EXPECT_EQ(a->SameAs(*b), c.Expected) << c.What;
    }
    // A protected preset is the same whatever its time.
    auto b = base();
    b->TimeStored = 9.0;
    a->LockFlag = plProtected;
    EXPECT_TRUE(a->SameAs(*b));
}

TEST_F(PresetsTest, MergingKeepsOnePresetOfEachAndNoFactoryPresets) {
    tPresetsList target;
    auto known = Make({{0x0100, 1}});
    known->Name = "Kick";
    known->TimeStored = 1.0;
    target.Add(std::move(known));
    tPresetsList loaded;
    const auto add = [&](const char* Name, double Time, uint8_t Lock, uint16_t FX) {
        auto p = Make({{0x0100, 1}});
        p->Name = Name;
        p->TimeStored = Time;
        p->LockFlag = Lock;
        p->FXResource = FX;
        loaded.Add(std::move(p));
    };
    add("Snare", 1.0, plUnlocked, 0);
    add("Kick", 1.0, plUnlocked, 0);         // the same as the known one
    add("Factory", 1.0, plProtected, 0);
    add("Reverb", 1.0, plUnlocked, 20001);
    add("Own FX", 1.0, plUnlocked, 19999);
    add("Kick", 2.0, plUnlocked, 0);         // another take of it
    MergePresets(target, loaded);
    std::vector<std::string> names;
    for (const tPreset* p : target) names.push_back(p->Name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Snare", "Own FX", "Kick"}));
    EXPECT_EQ(loaded.Count(), 0);
}

// ---- On a console ----

class PresetsConsoleTest : public PresetsTest {
protected:
    void SetUp() override {
        PresetsTest::SetUp();
        MakeConsole();
        PresetsGlobals().PresetRecallScope.set(mtEQ);
        PresetsGlobals().PresetRecallScope.set(mtFader);
    }
    tChannel& Input(int i) { return *Console()->FindGroup(ctInputs)->Items(i); }
    tController& EQGain(tChannel& ch) { return *ch.FindController(mtEQ, 0, 3); }
};

TEST_F(PresetsConsoleTest, APresetOfAChannelHoldsItsValuesAndNamesTheChannel) {
    tChannel& in = Input(0);
    in.DataRec.Title = "Vox";
    SetValue(EQGain(in), 7.0f);
    tPreset* p = PresetsList().CreatePreset(in, "A group name longer than thirty-one characters", false, false);
    EXPECT_EQ(p->Name.str(), "Vox");
    EXPECT_EQ(p->GroupName.str(), "A group name longer than thirty");
    EXPECT_EQ(p->ChannelCount, 1);
    EXPECT_GT(p->TimeStored, 0);
    ASSERT_EQ(p->Count(), 1);
    EXPECT_EQ(p->Items(0)->ChannelPreset, nullptr);
    EXPECT_EQ(p->Items(0)->GetControllerValue(MakeControlID(1, 0, 0, mtEQ, 3)), 7.0f);
    EXPECT_EQ(in.DataRec.Preset.Item, p);
    EXPECT_EQ(PresetsList().Preset(0), p);
    EXPECT_EQ(PresetsList().Preset(1), nullptr);
    EXPECT_EQ(PresetsList().Preset(-1), nullptr);
}

TEST_F(PresetsConsoleTest, ATwoChannelPresetOnTheLastChannelOfAGroupRecallsOnlyTheFirst) {
    SetValue(EQGain(Input(0)), 11.0f);
    SetValue(EQGain(Input(1)), 12.0f);
    auto p = tPreset::Create(Input(0), 2, false);
    ASSERT_EQ(p->Count(), 2);
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    tChannel& last = *inputs.Items(inputs.Count() - 1);
    tChannel& before = *inputs.Items(inputs.Count() - 2);
    const float untouched = EQGain(before).NextValue;
    p->Recall(last, true, false, false, 0);
    EXPECT_EQ(EQGain(last).NextValue, 11.0f);
    EXPECT_EQ(EQGain(before).NextValue, untouched);
}

TEST_F(PresetsConsoleTest, TheRecallScopeChoosesTheModules) {
    SetValue(EQGain(Input(0)), 21.0f);
    tController& fader = *Input(0).FindController(mtFader, 0, 33);
    SetValue(fader, 5.0f);
    auto p = tPreset::Create(Input(0), 1, false);
    PresetsGlobals().PresetRecallScope.reset(mtFader);
    p->Recall(Input(2), true, false, false, 0);
    EXPECT_EQ(EQGain(Input(2)).NextValue, 21.0f);
    EXPECT_NE(Input(2).FindController(mtFader, 0, 33)->NextValue, 5.0f);
}

// ---- Multi-leg outputs and mix presets ----

// A mono, a stereo and an LCR aux (the stereo one's second leg is buss 0708, the LCR one's
// 0709 and 070a), two groups; inputs and groups send to auxes 0 and 1.
class PresetsOutputsTest : public PresetsTest {
protected:
    void SetUp() override {
        PresetsTest::SetUp();
        Factory.Types[1] = std::string("\x01\x02\x02\x04\x04\x0c", 6);
        Factory.Types[6] = std::string("\x02\x02\x0b\x0c", 4);
        auto& send = Defs.Controller(3);
        auto& eight = Defs.Controller(8);
        Defs.Module(2, 0, {&send, &eight});
        Defs.Module(2, 1, {&send, &eight});
        Session().ConsoleType = 14;
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {1, 1, 1}, .Groups = {2}}));
        PresetsGlobals().PresetRecallScope.set(mtFader);
        PresetsGlobals().PresetRecallScope.set(mtAuxSend);
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    static tController& Fader(uint16_t ID) { return *Ch(ID).FindController(mtFader, 0, 33); }
    static tController& Send(uint16_t ID, uint8_t Aux, uint8_t Parameter = 3) {
        return *Ch(ID).FindController(mtAuxSend, Aux, Parameter);
    }
    // Every fader its own value (the channel ID), nothing pending.
    static void Reset() {
        for (uint16_t id : {0x0500, 0x0501, 0x0502, 0x0708, 0x0709, 0x070a}) {
            tController& f = Fader(id);
            f.Value = f.OutputValue = f.NextValue = static_cast<float>(id);
        }
    }
};

TEST_F(PresetsOutputsTest, MultiLegOutputPresetsKeepTheirSidesOnOtherLayouts) {
    ASSERT_EQ(GetMultiMember(Ch(0x0501), 1), &Ch(0x0708));
    ASSERT_EQ(GetMultiMember(Ch(0x0502), 2), &Ch(0x070a));
    Reset();
    auto stereo = tPreset::Create(Ch(0x0501), 1, false);
    auto lcr = tPreset::Create(Ch(0x0502), 1, false);
    // The aux and its buss legs, in leg order.
    ASSERT_EQ(stereo->Count(), 2);
    EXPECT_EQ(stereo->Items(1)->ChannelID, 0x0708);
    ASSERT_EQ(lcr->Count(), 3);

    const auto fader = [](uint16_t ID) { return static_cast<int>(Fader(ID).NextValue); };
    struct tCase {
        const char* What;
        tPreset* Preset;
        uint16_t Onto;
        uint16_t Flags;
        std::vector<std::pair<uint16_t, int>> Expected;   // fader next values after the recall
    } cases[] = {
        {"stereo onto mono: the aux leg only", stereo.get(), 0x0500, 0, {{0x0500, 0x0501}}},
        {"stereo onto LCR: left and right, nothing in the centre", stereo.get(), 0x0502, 0,
         {{0x0502, 0x0501}, {0x0709, 0x0709}, {0x070a, 0x0708}}},
        {"LCR onto stereo: the centre is left out", lcr.get(), 0x0501, 0, {{0x0501, 0x0502}, {0x0708, 0x070a}}},
        {"stereo onto LCR taken as mono: the aux only", stereo.get(), 0x0502, rfOutputsAsMono,
         {{0x0502, 0x0501}, {0x0709, 0x0709}, {0x070a, 0x070a}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        Reset();
        c.Preset->Recall(Ch(c.Onto), true, false, false, c.Flags);
        for (auto [id, value] : c.Expected) EXPECT_EQ(fader(id), value) << std::hex << id;
    }
}

// The console copies an LCR aux onto its two buss legs through the preset the snapshots take
// for it: the aux's values go to each leg as if it were mono, the console-wide scope is its
// own again afterwards, and the stereo aux's leg is left alone.
TEST_F(PresetsOutputsTest, TheConsoleCopiesAWideOutputOntoItsBussLegsThroughATakenPreset) {
    RegisterSnapshotCalls();
    Reset();
    const std::bitset<256> scope = PresetsGlobals().PresetRecallScope;
    PresetsGlobals().PresetRecallScope.reset(mtFader);   // the copy does not ask the console's scope
    const std::bitset<256> narrowed = PresetsGlobals().PresetRecallScope;
    Ch(0x0502).DataRec.Title = "Wedges";
    Console()->CopyBussSettings(0x0502);
    for (uint16_t id : {0x0709, 0x070a}) EXPECT_EQ(Fader(id).NextValue, static_cast<float>(0x0502)) << std::hex << id;
    EXPECT_EQ(Fader(0x0708).NextValue, static_cast<float>(0x0708));
    EXPECT_EQ(Ch(0x0709).DataRec.Title.str(), "Wedges " + ShortLegName(3, 1));
    EXPECT_EQ(PresetsGlobals().PresetRecallScope, narrowed);
    PresetsGlobals().PresetRecallScope = scope;

    // A value changed in the taken preset is what the legs get.
    Reset();
    std::unique_ptr<tChannelPreset> taken = TakeChannelPreset(Ch(0x0502));
    ASSERT_NE(taken, nullptr);
    taken->SetControllerValue(mtFader, 0, 33, 42.0f);
    std::bitset<256> faders;
    faders.set(mtFader);
    taken->Recall(Ch(0x0709), faders);
    EXPECT_EQ(Fader(0x0709).NextValue, 42.0f);
    EXPECT_EQ(Fader(0x0502).NextValue, static_cast<float>(0x0502));
}

TEST_F(PresetsOutputsTest, AStereoSnapshotWithoutItsBussLegGoesToEveryMember) {
    Reset();
    // One channel, stereo by its stored mode, but no buss leg after it.
    auto p = tPreset::Create(Ch(0x0501), 1, true);
    ASSERT_EQ(p->Count(), 1);
    EXPECT_EQ(p->Items(0)->StereoMode, 2);
    p->Recall(Ch(0x0502), true, false, false, 0);
    for (uint16_t id : {0x0502, 0x0709, 0x070a}) EXPECT_EQ(Fader(id).NextValue, static_cast<float>(0x0501)) << std::hex << id;
}

TEST_F(PresetsOutputsTest, AMixPresetHoldsOneAuxsSendsAndRecallsThemOntoAnotherAux) {
    for (uint16_t id : {0x0100, 0x0101, 0x0600, 0x0601}) {
        tController& s = Send(id, 1);
        s.Value = s.OutputValue = s.NextValue = static_cast<float>(id);
    }
    tChannel& aux1 = Ch(0x0501);
    aux1.DataRec.Title = "Monitor wedge number one, left";
    tPreset* p = PresetsList().CreatePreset(aux1, "Mixes", false, true);
    EXPECT_TRUE(p->MixPreset);
    EXPECT_EQ(p->Description.str(), "MixPreset");
    EXPECT_EQ(p->Name.str(), "Monitor wedge number one, left ");   // " mix" cut at 31
    EXPECT_EQ(aux1.DataRec.Preset.Item, nullptr);                      // a mix preset is no channel's
    // Every input, then every group; the groups' buss legs would follow.
    std::vector<uint16_t> ids;
    for (const tChannelSnapshot* cs : *p) ids.push_back(cs->ChannelID);
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x0100, 0x0101, 0x0600, 0x0601}));
    EXPECT_EQ(p->ChannelCount, 4);
    EXPECT_TRUE(p->ApplicableChannelType(ctAuxOutputs, true));
    EXPECT_FALSE(p->ApplicableChannelType(ctAuxOutputs, false));

    // Recalled onto aux 0: the sends to aux 0 take what the sends to aux 1 held.
    p->Recall(Ch(0x0500), true, false, false, 0);
    for (uint16_t id : {0x0100, 0x0101, 0x0600, 0x0601}) {
        EXPECT_EQ(Send(id, 0).NextValue, static_cast<float>(id)) << std::hex << id;
        EXPECT_EQ(Send(id, 1).NextValue, static_cast<float>(id)) << std::hex << id;
    }
}

TEST_F(PresetsOutputsTest, ASendsParameter8IsLeftAsItWasByTheRecall) {
    for (uint16_t id : {0x0100, 0x0101, 0x0600, 0x0601}) {
        for (uint8_t aux : {0, 1}) {
            for (auto [parameter, value] : {std::pair<uint8_t, int>{3, id + aux}, {8, 0x1000 + id + aux}}) {
                tController& s = Send(id, aux, parameter);
                s.Value = s.OutputValue = s.NextValue = static_cast<float>(value);
            }
        }
    }
    // Aux 1's mix recalled onto aux 0: parameter 3 of every send moves, parameter 8 keeps what
    // the send to aux 0 held.
    tPreset* p = PresetsList().CreatePreset(Ch(0x0501), "Mixes", false, true);
    p->Recall(Ch(0x0500), true, false, false, 0);
    for (uint16_t id : {0x0100, 0x0101, 0x0600, 0x0601}) {
        EXPECT_EQ(Send(id, 0).NextValue, static_cast<float>(id + 1)) << std::hex << id;
        EXPECT_EQ(Send(id, 0, 8).NextValue, static_cast<float>(0x1000 + id)) << std::hex << id;
    }
}

// ---- The input module's part of a recall ----

// Inputs whose input module holds the route (0), the gain (1), a trim (128) and the name (255).
class PresetsInputScopeTest : public PresetsTest {
protected:
    void SetUp() override {
        PresetsTest::SetUp();
        auto& route = Defs.Controller(0);
        auto& gain = Defs.Controller(1);
        auto& trim = Defs.Controller(128);
        auto& name = Defs.Controller(255);
        Defs.Module(1, 2, {&route, &gain, &trim, &name});
        MakeConsole();
    }
    static tChannel& Input(int i) { return *Console()->FindGroup(ctInputs)->Items(i); }
    static tController& Of(tChannel& ch, uint8_t Parameter) { return *ch.FindController(mtInput, 0, Parameter); }
    static void Put(tChannel& ch, float Route, float Gain, float Trim) {
        for (auto [p, v] : {std::pair<uint8_t, float>{0, Route}, {1, Gain}, {128, Trim}}) {
            tController& c = Of(ch, p);
            c.Value = c.OutputValue = c.NextValue = v;
        }
    }
};

TEST_F(PresetsInputScopeTest, TheRouteBitAndTheGainBitChooseTheInputModulesParameters) {
    ASSERT_NE(Input(0).LabelControl, nullptr);
    Input(0).DataRec.Title = "Vox";
    Put(Input(0), 5, 6, 7);
    auto p = tPreset::Create(Input(0), 1, false);
    struct tCase {
        const char* What;
        std::vector<size_t> Scope;
        bool UseScope;
        float Route, Gain, Trim;
        const char* Title;
    } cases[] = {
        {"the route bit alone: the route and the name", {psInputRoute}, true, 5, 60, 70, "Vox"},
        {"the input module with the gain bit: gain and trims, no name", {mtInput, psInputGain}, true, 50, 6, 7, "In 3"},
        {"the input module with both bits: all of it", {mtInput, psInputGain, psInputRoute}, true, 5, 6, 7, "Vox"},
        {"no scope: neither route nor trims nor name", {mtInput, psInputGain, psInputRoute}, false, 50, 6, 70, "In 3"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tChannel& target = Input(2);
        target.DataRec.Title = "In 3";
        Put(target, 50, 60, 70);
        PresetsGlobals().PresetRecallScope.reset();
        for (size_t bit : c.Scope) PresetsGlobals().PresetRecallScope.set(bit);
        p->Recall(target, c.UseScope, true, false, 0);
        EXPECT_EQ(Of(target, 0).NextValue, c.Route);
        EXPECT_EQ(Of(target, 1).NextValue, c.Gain);
        EXPECT_EQ(Of(target, 128).NextValue, c.Trim);
        EXPECT_EQ(target.DataRec.Title.str(), c.Title);
    }
}

// ---- Matrix inputs ----

TEST_F(PresetsTest, ThePresetOfTheFirstMatrixInputHoldsEveryMatrixInput) {
    Session().ConsoleType = 14;
    const tConsoleRec rec = ::testsupport::ConsoleRecOf({.Inputs = {2}, .MatrixOutputs = 1, .MatrixInputs = 3});
    ConsoleMapGlobals().ConsoleRec = rec;
    Session().Console = ::testsupport::NewConsole(rec);
    tChannel& first = *Console()->FindChannelID(0x0F00);
    tChannel& second = *Console()->FindChannelID(0x0F01);
    tPreset* all = PresetsList().CreatePreset(first, "", false, false);
    EXPECT_EQ(all->ChannelCount, 3);
    std::vector<uint16_t> ids;
    for (const tChannelSnapshot* cs : *all) ids.push_back(cs->ChannelID);
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x0F00, 0x0F01, 0x0F02}));
    EXPECT_EQ(first.DataRec.Preset.Item, all);
    // Any other matrix input is a preset of its own.
    tPreset* one = PresetsList().CreatePreset(second, "", false, false);
    EXPECT_EQ(one->ChannelCount, 1);
    ASSERT_EQ(one->Count(), 1);
    EXPECT_EQ(one->Items(0)->ChannelID, 0x0F01);
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_PresetsTest
