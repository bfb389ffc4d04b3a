// Controllers: creation, the entry points of a change, defaults, meter addresses, ranges
// and the copies to the legs of multi-channels.
#include <bit>
#include <string_view>

#include "foundation/Gangs.h"
#include "foundation/NVRManager.h"
#include "foundation/SessionState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/upward/SessionCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControllerTest {

namespace {

using moduletest::ModuleFixture;

// Gives the tests one group of three type 1 channels, each with a module 12 holding parameters 33
// and 40. The snapshot double logs every call of its hook and answers with FormOpen, so a test can
// tell a change that reaches the snapshot form from one that also marks the session as modified.
class ControllerTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // Fader and Silent differ in parameter number and in snapshot class, the sixth argument: 1
        // lets a change reach the snapshot hook, 0 keeps it away.
        Fader = &Defs.Controller(33, 0, 1, 0.0f, "", 1, 3);
        Silent = &Defs.Controller(40, 0, 1, 0.0f, "", 0, 3);
        Defs.Module(12, 0, {Fader, Silent});
        Factory.Types = {{1, "\x0c"}};
        Snapshots.OnSnapshotControllerChanged = [this](tController& c, float v) {
            HookCalls.push_back({&c, v});
            return FormOpen;
        };
        // Comes after the definitions and the factory's type table, because the channels get their
        // module 12 and its controllers from them as they are made.
        Group = MakeGroup(1, 3);
    }
    tController* FaderOf(int i) { return Group->Items(i)->FindController(12, 0, 33); }

    tControllerLibrary *Fader = nullptr, *Silent = nullptr;
    ::testsupport::tSnapshotCallsDouble Snapshots;
    std::unique_ptr<tGroup> Group;
    std::vector<std::pair<tController*, float>> HookCalls;
    // The hook's answer. SetFromSurfaceNow marks the session as modified only when this is true.
    bool FormOpen = true;
};

// Sending the value a controller already has must stop before the gang, the hook and the modified
// mark.
TEST_F(ControllerTest, SetFromSurfaceWithTheCurrentValueChangesNothing) {
    SetGangMember(*Group->Items(0), 1);
    SetGangMember(*Group->Items(1), 1);
    // The partner stands at 4.0 so that a wrongly passed-on 0.0 would show. With both faders at
    // 0.0 the test could not tell the difference.
    FaderOf(1)->SetOutputValue(true, false, 4.0f);
    // The setup above may itself have called the hook or marked the session, so both records are
    // reset and only the next call counts.
    HookCalls.clear();
    SetSessionModified(false);
    FaderOf(0)->SetFromSurface(false, 0.0f);
    ProcessInputQueue();
    EXPECT_EQ(FaderOf(1)->OutputValue, 4.0f);
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_TRUE(HookCalls.empty());
}

TEST_F(ControllerTest, AChangeCallsTheSnapshotHookAndMarksTheSession) {
    SetSessionModified(false);
    FaderOf(0)->SetFromSurface(false, -3.0f);
    // Checked before the queue is processed: the hook and the modified mark belong to
    // SetFromSurface itself, while OutputValue follows in ProcessInputQueue.
    ASSERT_EQ(HookCalls.size(), 1u);
    EXPECT_EQ(HookCalls[0].first, FaderOf(0));
    EXPECT_EQ(HookCalls[0].second, -3.0f);
    EXPECT_TRUE(SessionFlags().SessionModified);
    ProcessInputQueue();
    EXPECT_EQ(FaderOf(0)->OutputValue, -3.0f);

    // Snapshot class 0: neither hook nor modified mark.
    SetSessionModified(false);
    Group->Items(0)->FindController(12, 0, 40)->SetFromSurface(false, 1.0f);
    // Still the one call from the -3.0 change, as the log is not cleared in between.
    EXPECT_EQ(HookCalls.size(), 1u);
    EXPECT_FALSE(SessionFlags().SessionModified);
    // A recall (0200) or a bulk update does not reach the snapshot form.
    FaderOf(1)->Changes |= chgFromSnapshot;
    // The recall flag sits on this one controller, whereas BulkUpdate below is a shared setting
    // and so needs no flag on the third fader.
    FaderOf(1)->SetFromSurface(false, 2.0f);
    ControllerSettings().BulkUpdate = true;
    FaderOf(2)->SetFromSurface(false, 2.0f);
    EXPECT_EQ(HookCalls.size(), 1u);
}

TEST_F(ControllerTest, SetFromSurfaceNowMarksTheSessionOnlyWithTheFormOpen) {
    SetSessionModified(false);
    FormOpen = false;
    // With the hook answering false the value still changes and the hook is still called. Only the
    // modified mark is withheld.
    FaderOf(0)->SetFromSurfaceNow(false, 1.0f);
    EXPECT_EQ(FaderOf(0)->OutputValue, 1.0f);   // processed at once
    EXPECT_EQ(HookCalls.size(), 1u);
    EXPECT_FALSE(SessionFlags().SessionModified);
    FormOpen = true;
    // The first argument is the option key, which is kept as chgOptionAll in the controller's
    // Changes.
    FaderOf(0)->SetFromSurfaceNow(true, 2.0f);
    EXPECT_TRUE(SessionFlags().SessionModified);
    EXPECT_TRUE(FaderOf(0)->Changes & chgOptionAll);
}

TEST_F(ControllerTest, NoGangInputAndOptionKeyBypassTheGang) {
    SetGangMember(*Group->Items(0), 1);
    SetGangMember(*Group->Items(1), 1);
    // The flag is set on the moved fader alone, and that is enough to leave its gang partner at
    // 0.0.
    FaderOf(0)->Changes |= chgNoGangInput;
    FaderOf(0)->SetFromSurface(false, 5.0f);
    ProcessInputQueue();
    EXPECT_EQ(FaderOf(0)->OutputValue, 5.0f);
    EXPECT_EQ(FaderOf(1)->OutputValue, 0.0f);

    // The option key without option-all: not ganged.
    FaderOf(0)->Changes = 0;
    FaderOf(0)->SetFromSurface(true, 6.0f);
    ProcessInputQueue();
    EXPECT_EQ(FaderOf(1)->OutputValue, 0.0f);
    // With option-all the gang follows and carries the option mark.
    ControllerSettings().OptionAll = true;
    FaderOf(0)->Changes = 0;
    FaderOf(0)->SetFromSurface(true, 7.0f);
    // The marks are read before the queue runs. chgByGang is set on the follower only, which tells
    // a passed-on change from the one the user made.
    EXPECT_TRUE(FaderOf(1)->Changes & chgOptionAll);
    EXPECT_TRUE(FaderOf(1)->Changes & chgByGang);
    EXPECT_FALSE(FaderOf(0)->Changes & chgByGang);
    ProcessInputQueue();
    // A gang passes on the difference, not the value: the moved fader goes from 6.0 to 7.0, so the
    // partner goes from 0.0 to 1.0.
    EXPECT_EQ(FaderOf(1)->OutputValue, 1.0f);
}

TEST_F(ControllerTest, RestoreDefaultTogglesBackUnlessAskedNotTo) {
    tController& c = *FaderOf(0);
    c.SetOutputValue(true, false, 3.0f);
    // The default is 0.0, from the definition. The controller remembers the 3.0 it leaves, and a
    // second call made at the default brings it back: 3.0, 0.0, 3.0.
    c.RestoreDefault(false, false);
    ProcessInputQueue();
    EXPECT_EQ(c.OutputValue, 0.0f);
    c.RestoreDefault(false, false);
    ProcessInputQueue();
    EXPECT_EQ(c.OutputValue, 3.0f);

    c.RestoreDefault(true, true);
    ProcessInputQueue();
    EXPECT_EQ(c.OutputValue, 0.0f);
    // The controller already stands at its default here. With both arguments true it stays there
    // instead of returning to 3.0.
    c.RestoreDefault(true, true);
    ProcessInputQueue();
    EXPECT_EQ(c.OutputValue, 0.0f);
}

TEST_F(ControllerTest, RangeChecks) {
    tController& c = *FaderOf(0);
    c.SetOutputValue(true, false, 12.0f);
    // RangeCheck clamps OutputValue in place, without the input queue: 12.0 becomes 10.0, and
    // further down -8.0 becomes -5.0.
    c.RangeCheck(-5.0f, 10.0f);
    EXPECT_EQ(c.OutputValue, 10.0f);
    c.SetOutputValue(true, false, -8.0f);
    c.RangeCheck(-5.0f, 10.0f);
    EXPECT_EQ(c.OutputValue, -5.0f);
    // A wider range does not bring back the -8.0 that was cut off; a value inside the limits is
    // left as it is.
    c.RangeCheck(-10.0f, 10.0f);
    EXPECT_EQ(c.OutputValue, -5.0f);
    EXPECT_EQ(c.EngineRangeCheck(), -5.0f);   // no response table
}

TEST_F(ControllerTest, ChannelReferencesAreSetAndClearedWithTheController) {
    auto& undo = Defs.Controller(237, 0, 0);
    auto& colour = Defs.Controller(252, 0, 0);
    auto& status = Defs.Controller(253, 0, 4);
    auto& label = Defs.Controller(255, 0, 4);
    // The order of this list fixes the indices used with Items below: 0 undo, 1 colour, 2 status,
    // 3 label.
    Defs.Module(10, 0, {&undo, &colour, &status, &label});
    tChannel& ch = *Group->Items(2);
    {
        // Making the module fills in the channel's shortcut pointers. The inner block ends the
        // module's life while the channel lives on, so the pointers have to be cleared or they
        // would lead to freed controllers.
        tModule m(&ch, MakeControlID(1, 2, 0, 10, 0));
        EXPECT_EQ(ch.UndoControl, m.Items(0));
        EXPECT_EQ(ch.LabelColourControl, m.Items(1));
        EXPECT_EQ(ch.StatusControl, m.Items(2));
        EXPECT_EQ(ch.LabelControl, m.Items(3));
    }
    EXPECT_EQ(ch.UndoControl, nullptr);
    EXPECT_EQ(ch.LabelControl, nullptr);
}

TEST_F(ControllerTest, EachControllerTakesTwoWholeCacheLinesOfTheStore) {
    // A console holds millions of controllers: a module's lie 128 bytes apart, each starting
    // on a cache line, so reading one touches two lines, never a third.
    std::vector<tControllerLibrary*> definitions;
    for (uint8_t p = 1; p <= 12; ++p) definitions.push_back(&Defs.Controller(p, 0, 1));
    Defs.Module(10, 0, definitions);
    tModule m(Group->Items(0), MakeControlID(1, 0, 0, 10, 0));
    ASSERT_EQ(m.Count(), 12);
    const auto address = [&m](int i) { return reinterpret_cast<std::uintptr_t>(m.Items(i)); };
    // Counts neighbours exactly 128 bytes apart, which is two lines of 64. Twelve controllers make
    // eleven gaps, and ten of them must match.
    int apart = 0;
    for (int i = 0; i < m.Count(); ++i) {
        EXPECT_EQ(address(i) % 64, 0u) << i;
        if (i > 0) apart += address(i) - address(i - 1) == 128 ? 1 : 0;
    }
    // A block's end may part two of them.
    EXPECT_GE(apart, 10);
}

TEST_F(ControllerTest, SetFromSnapshotOfTheFaderMute) {
    auto& mute = Defs.Controller(5, 0, 0);
    Defs.Module(12, 1, {&mute});
    ConsoleMapGlobals().TheatreFlag = true;
    // Has to be set before the module below is made, so that it is built from variant 1, the mute,
    // and not from the fader definitions of variant 0. The channels made in SetUp keep their
    // faders.
    Session().ConsoleVariantFlags[0] = true;   // the theatre switch: variant 1 on inputs
    tChannel& ch = *Group->Items(0);
    tModule fader(&ch, MakeControlID(1, 0, 0, 12, 0));
    tController& c = *fader.Items(0);
    // While the channel carries a multi-channel ID, its own mute recall is ignored and not even
    // NextValue moves. With the ID back at 0 the same call takes effect.
    ch.DataRec.MultiChannelID = 18 * 256;
    c.SetFromSnapshot(false, 1.0f);
    EXPECT_EQ(c.NextValue, 0.0f);
    ch.DataRec.MultiChannelID = 0;
    c.SetFromSnapshot(false, 1.0f);
    EXPECT_EQ(c.OutputValue, 1.0f);   // made at once

    ControllerSettings().BulkUpdate = true;
    c.Changes = chgNoGang;
    // Starts with chgNoGang set, to show that a recall removes this mark as well as adding
    // chgFromSnapshot.
    FaderOf(1)->Changes = chgNoGang;
    FaderOf(1)->SetFromSnapshot(false, 4.0f);
    EXPECT_TRUE(FaderOf(1)->Changes & chgFromSnapshot);
    EXPECT_FALSE(FaderOf(1)->Changes & chgNoGang);
    EXPECT_EQ(FaderOf(1)->NextValue, 4.0f);
    EXPECT_EQ(FaderOf(1)->OutputValue, 0.0f);   // queued, not yet processed
}

TEST_F(ControllerTest, DelayAndBrandedChangesResetTheWarningScreen) {
    auto& delayOn = Defs.Controller(7, 0, 0);
    Defs.Module(9, 0, {&delayOn});
    tModule delay(Group->Items(0), MakeControlID(1, 0, 0, 9, 0));
    ControllerSettings().WarningScreenIndex = 2;
    // The counter-case: a recall on module 12 leaves the index at 2, and only the one on delay
    // module 9 puts it back to 0.
    FaderOf(0)->SetFromSnapshot(true, 1.0f);
    EXPECT_EQ(ControllerSettings().WarningScreenIndex, 2);
    delay.Items(0)->SetFromSnapshot(true, 1.0f);
    EXPECT_EQ(ControllerSettings().WarningScreenIndex, 0);
}

TEST_F(ControllerTest, ControlIDInRangeComparesChannelAndParameterWords) {
    // The channel word is type * 256 + channel, and the parameter word is module * 256 +
    // parameter, so the limits are 256 to 300 and 0x0100 to 0x0200.
    const tControlID low = MakeControlID(1, 0, 0, 1, 0), high = MakeControlID(1, 44, 0, 2, 0);   // 256..300
    // Channel word 260 and parameter word 0x0150 both lie inside. The 9 in the third place takes
    // no part in the comparison.
    EXPECT_TRUE(ControlIDInRange(MakeControlID(1, 4, 9, 1, 0x50), low, high));
    // Each word must be in range by itself: channel 260 fits, but 0x0250 is above 0x0200.
    EXPECT_FALSE(ControlIDInRange(MakeControlID(1, 4, 0, 2, 0x50), low, high));
    // Equal to the upper limit in both words, so the limits are inclusive. The two cases below
    // miss by one channel, at 301 and 255.
    EXPECT_TRUE(ControlIDInRange(MakeControlID(1, 44, 0, 2, 0), low, high));
    EXPECT_FALSE(ControlIDInRange(MakeControlID(1, 45, 0, 1, 0x50), low, high));
    EXPECT_FALSE(ControlIDInRange(MakeControlID(0, 255, 0, 1, 0x50), low, high));
}

// Delay controllers use the seed of the console's delay display option; their shared
// definition keeps its own seed and table.
TEST_F(ControllerTest, DelayControllersTakeTheSeedOfTheDelayDisplayOption) {
    auto& delay = Defs.Controller(8, 0, 1);
    auto& soloDelay = Defs.Controller(8, 0, 1);
    const tResponsePoint ownPoints[2] = {{0, 0.0f}, {255, 9.0f}};
    tResponseSeed own;
    own.CurveType = cv_Lin;
    own.nPoints = 2;
    own.ResponsePoints = ownPoints;
    delay.ResponseSeed = &own;
    Defs.Module(9, 0, {&delay});
    Defs.Module(23, 0, {&soloDelay});
    // The length is given because the text contains zero characters; without it the view would end
    // at the first one.
    const std::string_view timeUnits("\0\0\0\0\0\0\0\0\0S\0\0\0mS\0\0uS\0\0", 21);

    tModule m(Group->Items(0), MakeControlID(1, 0, 0, 9, 0));
    const tResponseSeed* seed = m.Items(0)->CurrentResponseSeed;
    ASSERT_NE(seed, nullptr);
    // The definition's own seed is cv_Lin, so a square curve shows that the controller took the
    // delay seed instead.
    EXPECT_EQ(seed->CurveType, cv_Sqr);
    ASSERT_EQ(seed->nPoints, 2);
    EXPECT_EQ(seed->ResponsePoints[1].Posn, 255);
    EXPECT_FLOAT_EQ(seed->ResponsePoints[1].Value, 1.3f);
    EXPECT_EQ(seed->UnitDesc.view(), timeUnits);
    ASSERT_NE(m.Items(0)->CurrentResponseLUT, nullptr);
    EXPECT_NEAR((*m.Items(0)->CurrentResponseLUT)[255], 1.3f, 1e-6);

    tModule solo(nullptr, MakeControlID(ctSolo, 0, 0, 23, 0));
    // The same parameter number in module 23 gets a seed with another top value, 2.7 instead of
    // 1.3, so the choice depends on the module too.
    EXPECT_FLOAT_EQ(solo.Items(0)->CurrentResponseSeed->ResponsePoints[1].Value, 2.7f);
    EXPECT_NEAR((*solo.Items(0)->CurrentResponseLUT)[255], 2.7f, 1e-6);

    // The option is read when a controller is made, which is why a new module is needed to see the
    // linear seed.
    ConsoleMapGlobals().ConsoleRec.LCDoptions = 0x20;
    tModule linear(Group->Items(1), MakeControlID(1, 1, 0, 9, 0));
    EXPECT_EQ(linear.Items(0)->CurrentResponseSeed->CurveType, cv_Lin);
    EXPECT_NEAR((*linear.Items(0)->CurrentResponseLUT)[255], 0.255f, 1e-6);
    // The controller made before the option keeps its table.
    EXPECT_NEAR((*m.Items(0)->CurrentResponseLUT)[255], 1.3f, 1e-6);

    // The definitions never took the delay seeds.
    EXPECT_EQ(delay.ResponseSeed, &own);
    EXPECT_EQ(soloDelay.ResponseSeed, nullptr);
    EXPECT_EQ(soloDelay.ResponseLUT, nullptr);
    ASSERT_NE(delay.ResponseLUT, nullptr);
    // The definition's table still ends at 9.0, the last of ownPoints. Writing a delay seed into
    // the shared definition would change it for every controller that uses it.
    EXPECT_NEAR((*delay.ResponseLUT)[255], 9.0f, 1e-5);
}

TEST_F(ControllerTest, OfflineChangesOfferTheReturnToAudio) {
    auto& back = Defs.Controller(71, 0, 0, 0.0f, "", 0);
    Defs.Module(24, 0, {&back});
    tModule cr(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    ModuleRefs().ControlRoomModule = &cr;
    FaderOf(0)->SetFromSurface(false, 1.0f);
    EXPECT_EQ(cr.Items(0)->OutputValue, 0.0f);
    // While engine messages are held, a surface change also sets controller 71 of the control room
    // module to 1, at once and without the queue.
    EngineState().EngineMessagesHeld = true;
    FaderOf(0)->SetFromSurface(false, 2.0f);
    EXPECT_EQ(cr.Items(0)->OutputValue, 1.0f);
    // The shared reference must be gone before cr is destroyed at the end of the test.
    ModuleRefs().ControlRoomModule = nullptr;
}

// Permission needs OptionB6 on and the controller's auto-safe off, and the exclusion setting can
// still refuse it.
TEST_F(ControllerTest, TouchRecordPermission) {
    tController& c = *FaderOf(0);
    EXPECT_FALSE(c.TouchRecordPermitted());
    RTControls().Options.OptionB6 = true;
    EXPECT_TRUE(c.TouchRecordPermitted());
    c.SwitchAutoSafe(true);
    EXPECT_FALSE(c.TouchRecordPermitted());
    c.SwitchAutoSafe(false);
    ControllerSettings().TouchRecordExclusion = true;
    EXPECT_FALSE(c.TouchRecordPermitted());
    // The exclusion depends on the controller: on the same channel it stops parameter 33 but not
    // parameter 40.
    EXPECT_TRUE(Group->Items(0)->FindController(12, 0, 40)->TouchRecordPermitted());
}

TEST_F(ControllerTest, NoRecoveryStoreWithoutConsole) {
    // The store counts as detected here, so the absent console is what keeps the next address at
    // 0.
    NVRManager().Detected = true;
    FaderOf(0)->NVRstore();
    EXPECT_EQ(NVRManager().NextNVRAddress, 0u);
}

TEST_F(ControllerTest, RelativeOffsetsOfSnapshotGroups) {
    tResponsePoint points[2] = {{0, -150.0f}, {255, 10.0f}};
    tResponseSeed seed;
    seed.UnitDesc = "dB";
    seed.CurveType = cv_Lin;
    seed.nPoints = 2;
    seed.ResponsePoints = points;
    Fader->ResponseSeed = &seed;
    ConsoleMapGlobals().TheatreFlag = true;   // relative changes exist on theatre consoles
    Defs.Module(12, 1, {Fader});
    // A new group is made because the channels from SetUp were built before the theatre flag was
    // set. The channel made here has the RelativeChangesList that the offsets need.
    auto group = MakeGroup(1, 1);
    tChannel& ch = *group->Items(0);
    ASSERT_NE(ch.RelativeChangesList, nullptr);
    tController& c = *ch.FindController(12, 0, 33);
    EXPECT_FALSE(c.RelativeOffsetValid());
    uint32_t options = 2;
    // Captures options by reference, so the later assignment of 0 takes effect without a new
    // callback.
    Snapshots.OnSnapshotGroupOptions = [&] { return options; };
    EXPECT_TRUE(c.RelativeOffsetValid());
    c.StoreRelativeOffset(-4.5f);
    EXPECT_EQ(c.GetRelativeOffset(), -4.5f);
    Snapshots.OnModuleMaintainsRelativeChanges = [](int32_t Group, int32_t, uint8_t Module) {
        return Group == 3 && Module == 12;
    };
    EXPECT_TRUE(c.MaintainsRelativeOffset(3));
    EXPECT_FALSE(c.MaintainsRelativeOffset(2));
    options = 0;
    // With the options at 0 the stored -4.5 reads as 0.0, and group 3 is no longer maintained
    // although the module callback would still accept it.
    EXPECT_EQ(c.GetRelativeOffset(), 0.0f);
    EXPECT_FALSE(c.MaintainsRelativeOffset(3));
    // The seed is local to this test while the definition belongs to the fixture, so the pointer
    // is taken back before the seed goes out of scope.
    Fader->ResponseSeed = nullptr;
}

// ---- Meter addresses ----

class MeterTest : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        for (uint8_t p : {48, 50, 52, 32, 40, 88}) Meters.push_back(&Defs.Controller(p, 0, 3, 0.0f, "", 0, 0));
        Defs.Module(1, 2, Meters);
        GR = &Defs.Controller(12, 1, 3, 4.0f, "", 0, 0);
        Defs.Module(4, 0, {GR});
        auto& multiband = Defs.Controller(58, 0, 0);
        GR5 = &Defs.Controller(12, 1, 3, 0.0f, "", 0, 0);
        auto& gateMode = Defs.Controller(11, 3, 0);
        auto& gateMeter = Defs.Controller(13, 3, 3, 0.0f, "", 0, 0);
        Defs.Module(5, 0, {&multiband, GR5, &gateMode, &gateMeter});
        Factory.Types[1] = "";
        // 256 + 5 is type 1, channel 5, and matches the MakeControlID(1, 5, ...) of the modules
        // that the tests put on it.
        Channel = MakeChannel(256 + 5, 2);
        // The base for the engine channels: the first leg's meter is expected at 100 and the
        // second leg's at 101.
        Channel->nAudioChannel = 100;
    }
    std::vector<tControllerLibrary*> Meters;
    tControllerLibrary *GR = nullptr, *GR5 = nullptr;
    std::unique_ptr<tChannel> Channel;
};

TEST_F(MeterTest, StereoLegsTakeTheirEngineChannels) {
    tModule input(Channel.get(), MakeControlID(1, 5, 0, 1, 0));
    auto meter = [&](uint8_t p) { return input.FindController(0, p)->AudioID; };
    EXPECT_EQ(meter(48).Channel, 100);
    EXPECT_EQ(meter(48).Parameter, 202);
    EXPECT_EQ(meter(48).Module, 1);        // the input's engine kind
    EXPECT_EQ(meter(52).Channel, 101);
    EXPECT_TRUE(EngineHeaderEmpty(meter(50)));
    EXPECT_EQ(meter(32).Parameter, 201);
    EXPECT_TRUE(EngineHeaderEmpty(meter(40)));
    EXPECT_EQ(meter(88).Parameter, 213);
    // Meters with an address join the engine meter list; the others do not.
    EXPECT_EQ(Engine.MetersAdded.size(), 4u);
}

TEST_F(MeterTest, GainReductionMetersNeedTheirModulesState) {
    class tEQ : public tModule {
    public:
        using tModule::tModule;
        bool Dynamic = false;
        // Answers for band 1 only, the band of the gain reduction meter. The override is not in
        // force while the base constructor runs, so the test sets the state afterwards.
        bool DynamicEQ(uint8_t Band) const override { return Band == 1 && Dynamic; }
    };
    tEQ eq(Channel.get(), MakeControlID(1, 5, 0, 4, 0));
    tController& gr = *eq.Items(0);
    EXPECT_TRUE(EngineHeaderEmpty(gr.AudioID));
    EXPECT_EQ(gr.OutputValue, 255.0f);   // a default of 4.0 shows the meter's rest position
    eq.Dynamic = true;
    // An address is not worked out again when the state behind it changes, so SetMeterID has to be
    // called after each such change.
    gr.SetMeterID();
    EXPECT_EQ(gr.AudioID.Parameter, 208);
    // The header address follows the meter's band: 1 here, and 3 for the gate meter below.
    EXPECT_EQ(EngineHeaderAddress(gr.AudioID), 1);

    tModule dyn(Channel.get(), MakeControlID(1, 5, 0, 5, 0));
    tController& gr5 = *dyn.FindController(1, 12);
    EXPECT_TRUE(EngineHeaderEmpty(gr5.AudioID));
    // Written straight to OutputValue, so nothing else reacts. With kind 0 the band 1 meter has no
    // address, with kind 1 it gets one.
    dyn.FindController(0, 58)->OutputValue = 1;
    gr5.SetMeterID();
    EXPECT_FALSE(EngineHeaderEmpty(gr5.AudioID));
    tController& gate = *dyn.FindController(3, 13);
    EXPECT_EQ(gate.AudioID.Parameter, 209);
    EXPECT_EQ(EngineHeaderAddress(gate.AudioID), 3);
    // The gate meter works the other way round: it has its address from the start, in mode 0, and
    // loses it in mode 2.
    dyn.FindController(3, 11)->OutputValue = 2;
    gate.SetMeterID();
    EXPECT_TRUE(EngineHeaderEmpty(gate.AudioID));
}

TEST_F(MeterTest, MetersLeaveTheListWhenFreed) {
    {
        tModule input(Channel.get(), MakeControlID(1, 5, 0, 1, 0));
        // Cleared just before the module is destroyed, so that only removals made by the
        // destruction are counted.
        Engine.MetersRemoved.clear();
    }
    // All six meters are removed, including the two that never had an address, so removal has to
    // cope with a meter that is not in the list.
    EXPECT_EQ(Engine.MetersRemoved.size(), Meters.size());
}

} // namespace

}  // namespace zx::test_ControllerTest
