// The lower master strips, wired as the program is, on a loaded session's channels and a surface
// emulator on 127.0.0.1 (the master section's strips on port 0, its master faders, mute, solo
// and macro keys on port 3): the session start makes the four strips, each channel kind binds
// its controls, the master places follow the surface index, the strip shows one channel's send
// to an aux, the control-group aux trim, the row LCD and the channel-macro keys.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "macros/ChMacroData.h"
#include "modules/ControlGroup.h"
#include "modules/ResponseSeeds.h"
#include "modules/SoloModule.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleSession.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/upward/MacroCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_LowerMasterTest {

using namespace zx::mainunittest;

namespace {

// Packs a control header: parameter in bits 0-7, module in bits 8-15, band in bits 16-23. H(33,
// 12) is 0x0C21 and H(1, 2, 3) is 0x030201. Headers that name a channel carry its 16-bit ID from
// bit 16 up, in the place of the band, so the two uses do not combine.
constexpr uint32_t H(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16;
}

// The control a key drives, and a control as the keys keep it.
const void* Bound(const tSurfaceSwitch* Key) { return Key ? static_cast<const void*>(Key->Indicator()) : nullptr; }
// The argument converts to TComponent* before it becomes a void pointer, so the address is that of
// the TComponent base even for a control with several bases. Meant for comparison with Bound(),
// not for casting back.
const void* Obj(TComponent* Control) { return Control; }

// Input goes first because a touch can change controllers; the changes are then processed until a
// pass reports none left, as one change may lead to another. Expectations on controller values and
// sent frames belong after this.
void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// Fixture for one surface with two emulated units. A test binds a channel to Strip(), assigns the
// strip to a place on the surface, then looks at the form, at the keys of Master() or at the
// frames from Sent(). Frames left from the preparation are thrown away with Drain() before the
// step under test, so a match cannot come from earlier traffic.
class LowerMaster : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec()));
        ASSERT_NE(Console(), nullptr);
        // The console build of the loaded session.
        StartConsoleSession();
        // Both units are connected before the surface is added, so the first ServiceConnections()
        // in Tick() runs with them up.
        ASSERT_TRUE(Strips.Connect(0));
        ASSERT_TRUE(Masters.Connect(3));
        // The surface is handed over to the surface list; S is a borrowed pointer that is valid
        // until TearDown() clears that list.
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        Tick();
        // Whatever the first Tick() sent to the units is dropped here, so a test starts with empty
        // receive buffers.
        Strips.Drain();
        Masters.Drain();
    }
    void TearDown() override {
        // Queued main-thread work runs while the surface still exists; clearing the list destroys
        // the surface, and the base fixture goes last because SetUp() started with it.
        MainThreadQueue().Drain();
        Surfaces().clear();
        Strips.Disconnect();
        MainFormFixture::TearDown();
    }
    // One turn of the program's loop. Connections are serviced after the queued calls and before
    // Settle(), so that input picked up from a unit is processed in the same turn.
    void Tick() {
        MainThreadQueue().Drain();
        S->ServiceConnections();
        Settle();
    }
    // Everything one unit was sent until it went quiet, as hex.
    std::string Sent(testsupport::tSurfaceEmulator& Unit) {
        // The turn comes first so that changes a test has just made are sent before reading
        // starts.
        Tick();
        std::string all;
        uint8_t buf[4096];
        while (!Unit.Quiet()) {
            const int32_t n = Unit.Emulator.Receive(buf, sizeof buf, 0);
            // Zero bytes or an error ends the reading as well, otherwise a unit that never turns
            // quiet would keep the loop going.
            if (n <= 0) break;
            all += ToHex(std::vector<uint8_t>(buf, buf + n)) + " ";
        }
        return all;
    }
    // The expected frame is parsed and printed again with the same ToHex() that Sent() uses, so
    // spacing and letter case in the test's text do not matter. It may stand anywhere in the
    // traffic. The last byte of a frame is the sum of the others modulo 256: 04 + 32 + 0c + c8 =
    // 10a, hence 0a.
    static bool Holds(const std::string& Wire, const std::string& Frame) {
        return Wire.find(ToHex(Hex(Frame))) != std::string::npos;
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        // An ASSERT cannot be used in a function that returns a value, so a wrong ID is reported
        // here and the caller must pass one that exists in the loaded session.
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    static tMasterSection& Master() { return *GlobalSurface()->MasterSection(); }
    // A touch and its release at the middle of a control of the strip, as the screen sends them.
    static void Touch(TLowerMasterChannelForm& Strip, const TControl& Control) {
        // Starts at the control's middle and adds the offset of each parent up to the strip, which
        // gives strip coordinates. A control 40 wide at Left 10 in a frame at Left 5 is touched at
        // x = 20 + 10 + 5 = 35. The control has to sit inside the strip: the macro keys have no
        // parent, so no position on the strip can be found for them this way.
        int32_t x = Control.Width() / 2, y = Control.Height() / 2;
        for (const TControl* c = &Control; c && c != &Strip; c = c->Parent()) {
            x += c->Left();
            y += c->Top();
        }
        // The events take effect when the input queue is processed, so callers run Settle() before
        // they check anything.
        SimulateTouch(Strip, TTouchAction::Down, x, y, 1);
        SimulateTouch(Strip, TTouchAction::Up, x, y, 1);
    }
    // The third strip is a right-hand one: the one the tests move around.
    static TLowerMasterChannelForm& Strip() { return *LowerMasterForms()[2]; }

    testsupport::tSurfaceEmulator Strips, Masters;
    tSurface* S = nullptr;
};

TEST_F(LowerMaster, TheSessionStartMakesFourStripsOnTheLayoutsMasterFaderChannels) {
    const auto& ids = Session().ConsoleLayout.MasterFaderChannelIDs;
    // At least the first slot must name a channel, or the comparison below could pass with four
    // empty strips.
    ASSERT_NE(ids[0], 0);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TLowerMasterChannelForm* f = LowerMasterForms()[i];
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->LeftMasterFader, i < 2);
        // An ID of 0 marks an unused master fader: its strip exists all the same, with no channel.
        EXPECT_EQ(f->Channel, ids[i] ? Console()->FindChannelID(ids[i]) : nullptr);
        ASSERT_NE(f->ChannelLabel, nullptr);
        EXPECT_EQ(f->ChannelLabel->Owner(), f);
        EXPECT_EQ(f->MainFaderFrame, f->MasterFaderMuteFrame);
        // The macro keys belong to the strip and sit on no window.
        ASSERT_NE(f->ChMacroButton1, nullptr);
        EXPECT_EQ(f->ChMacroButton1->Owner(), f);
        EXPECT_EQ(f->ChMacroButton1->Parent(), nullptr);
        EXPECT_EQ(f->ChMacroButton2->MessageHeader, H(216, 12));
        EXPECT_EQ(f->Parent(), Form);
        EXPECT_EQ(f->ClientWidth(), 85);
        EXPECT_EQ(f->ClientHeight(), 337);
    }
    // Another session: four strips of the new console.
    CloseConsoleSession();
    // Closing the session empties the four places, so a form pointer kept from before must not be
    // used again; the loop below fetches the new forms.
    for (TLowerMasterChannelForm* f : LowerMasterForms()) EXPECT_EQ(f, nullptr);
    Form->LoadSession(WriteSession("next.ses", 14, treetest::SmallRec({6, 2})));
    StartConsoleSession();
    for (size_t i = 0; i < 4; ++i) {
        const uint16_t id = Session().ConsoleLayout.MasterFaderChannelIDs[i];
        ASSERT_NE(LowerMasterForms()[i], nullptr);
        EXPECT_EQ(LowerMasterForms()[i]->Channel, id ? Console()->FindChannelID(id) : nullptr);
    }
}

// Headers of the fader, total, mute, mute tally, meter, LCD key, status and lamps per kind.
TEST_F(LowerMaster, EachChannelKindBindsItsMasterModule) {
    // Expected headers for one channel kind. A Mute of 0 stands for a mute key without a
    // controller, while Red and Green of 0 mean that the lamps have no header.
    struct tCase {
        const char* Name;
        uint16_t ID;
        uint32_t Fader, Total, Mute, MuteTally, Meter, LCD, Status, Red, Green;
        bool CopyToFolded;
    } const cases[] = {
        {"input", 0x0100, H(33, 12), H(8, 12), H(29, 12), H(29, 12), H(48, 1), H(3, 12), H(253, 12), H(1, 10),
         H(2, 10), false},
        {"stereo aux", 0x0504, H(33, 12), H(8, 12), H(29, 12), H(29, 12), H(64, 14), H(3, 12), H(253, 12), H(1, 10),
         H(2, 10), true},
        {"mono group", 0x0600, H(33, 12), H(8, 12), H(29, 12), H(29, 12), H(64, 14), H(3, 12), H(253, 12), H(1, 10),
         H(2, 10), false},
        {"control group", 0x0A00, H(33, 16), H(33, 16), H(34, 16), H(34, 16), H(64, 14), H(3, 16), H(253, 16), 0, 0,
         false},
        // The talkback channel keeps its mute key unbound; its tally follows the fader module.
        {"talkback", 0x0C00, H(33, 12), H(8, 12), 0, H(29, 12), H(64, 14), H(3, 12), H(253, 12), H(1, 10), H(2, 10),
         false},
        {"matrix output", 0x1000, H(33, 12), H(8, 12), H(29, 12), H(29, 12), H(64, 14), H(3, 12), H(253, 12),
         H(1, 10), H(2, 10), false},
    };
    // One strip goes through all kinds in turn, so a binding left behind by the previous kind
    // would show up as a wrong header.
    TLowerMasterChannelForm& f = Strip();
    TFaderMuteFrame& m = *f.MasterFaderMuteFrame;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel& ch = Ch(c.ID);
        f.SetChannel(&ch);
        EXPECT_EQ(m.Fader->MessageHeader, c.Fader);
        EXPECT_EQ(f.FaderTotReadout->MessageHeader, c.Total);
        EXPECT_EQ(m.MuteButton1->MessageHeader, c.Mute);
        EXPECT_EQ(f.MuteTallyButton->MessageHeader, c.MuteTally);
        EXPECT_EQ(m.InputMeter->MessageHeader, c.Meter);
        EXPECT_EQ(m.LCDButton->MessageHeader, c.LCD);
        EXPECT_EQ(m.StatusLabel->MessageHeader, c.Status);
        EXPECT_EQ(m.RedInd->MessageHeader, c.Red);
        EXPECT_EQ(m.GreenInd->MessageHeader, c.Green);
        EXPECT_EQ(f.CopyToFolded, c.CopyToFolded);
        // Bound to the channel's own controllers.
        EXPECT_EQ(f.MuteTallyButton->TagController,
                  ch.FindController(uint8_t(c.MuteTally >> 8), 0, uint8_t(c.MuteTally)));
        if (c.Mute == 0) { EXPECT_EQ(m.MuteButton1->TagController, nullptr); }
        // Without this, the comparison above would also pass if both the key and the lookup had no
        // controller.
        EXPECT_NE(f.MuteTallyButton->TagController, nullptr);
        if (ch.LabelControl) { EXPECT_EQ(f.ChannelLabel->TagController, ch.LabelControl); }
    }

    // With the automation lamps off the lamps show group and gang touch.
    ChannelFormGlobals().Options.AutomationIndicatorsOff = true;
    // The channel is set again because the option is switched on after the last binding. The
    // control group's lamps, which had header 0 in the table, now carry parameters 18 and 19 of
    // module 16.
    f.SetChannel(&Ch(0x0A00));
    EXPECT_EQ(m.RedInd->MessageHeader, H(18, 16));
    EXPECT_EQ(m.GreenInd->MessageHeader, H(19, 16));
    ChannelFormGlobals().Options.AutomationIndicatorsOff = false;

    // No channel: the keys and the fader go to 0, their headers stay, the label lets go.
    f.SetChannel(&Ch(0x0100));
    // The values are raised to 1 first, so that the zeros expected after the channel is taken away
    // must come from SetChannel(nullptr). The casts give the list a single element type.
    for (tIndicator32* c : {static_cast<tIndicator32*>(m.Fader), static_cast<tIndicator32*>(m.MuteButton1),
                            static_cast<tIndicator32*>(m.LCDButton), m.RedInd, m.GreenInd})
        c->SetValue(1);
    f.SetChannel(nullptr);
    for (tIndicator32* c : {static_cast<tIndicator32*>(m.Fader), static_cast<tIndicator32*>(m.MuteButton1),
                            static_cast<tIndicator32*>(m.LCDButton), m.RedInd, m.GreenInd})
        EXPECT_EQ(c->Value(), 0) << c->Name();
    EXPECT_EQ(m.Fader->MessageHeader, H(33, 12));
    EXPECT_EQ(f.ChannelLabel->TagController, nullptr);
}

TEST_F(LowerMaster, AStereoBussesSecondMeterSitsOnItsSecondLeg) {
    tChannel& aux = Ch(0x0504);
    // The aux has to be stereo and own a buss channel, otherwise there is no second leg for the
    // meter to show.
    ASSERT_EQ(aux.DataRec.StereoMode, 2);
    ASSERT_NE(aux.DataRec.BussID, 0);
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&aux);
    const auto& meters = f.MasterFaderMuteFrame->Meters;
    ASSERT_NE(meters[1], nullptr);
    // Slot offset 4 shows leg 2: the buss's own first leg channel, output module "meter/left".
    EXPECT_EQ(meters[1]->MessageHeader, uint32_t{aux.DataRec.BussID} << 16 | H(64, 14));
    // The first meter names no channel in its upper 16 bits, unlike the second, which carries the
    // buss ID there: a BussID of 0x1234 would give 0x12340E40.
    EXPECT_EQ(meters[0]->MessageHeader, H(64, 14));
    EXPECT_TRUE(f.MeterValueChanged);
}

// Master fader n of port 3 is object 12 + n: [50, object, position] with its checksum.
TEST_F(LowerMaster, AMasterStripsFaderPlaceFollowsTheSurfaceIndex) {
    tChannel& input = Ch(0x0100);
    // An unattached slider with the fader curve serves as a lookup table: entry 200 is the level
    // that belongs to raw position 200. Using a table entry makes the position exact, so the
    // frames below can be expected to hold c8, which is 200.
    tVSlider32 probe(nullptr);
    probe.SetResponseCurve(FaderResponseSeed);
    input.FindController(12, 0, 33)->SetFromSnapshot(true, (*probe.ResponseLUT())[200]);
    Settle();
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&input);
    // Binding the channel may already have moved a master fader; those frames must not count for
    // the cases below.
    Masters.Drain();
    struct tCase {
        // Surface -1 is the left pair and surface 0 the right one, with strips 13 and 14 on both.
        // The place is Strip - 13 on the left and Strip - 11 on the right, so (0, 14) gives place
        // 3 and object 12 + 3 = 15, the 0f in its frame.
        int32_t Surface, Strip;
        bool Left;
        const char* Frame;
    } const cases[] = {
        {-1, 13, true, "04 32 0c c8 0a"},    // left master fader 0
        {0, 13, false, "04 32 0e c8 0c"},    // right: position 2
        {0, 14, false, "04 32 0f c8 0d"},    // position 3
        {-1, 14, true, "04 32 0d c8 0b"},    // position 1
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Frame);
        f.AssignChannelFader(c.Surface, c.Strip);
        EXPECT_EQ(f.LeftMasterFader, c.Left);
        EXPECT_EQ(TLowerMasterChannelForm::MasterPosition(c.Surface, c.Strip), c.Left ? c.Strip - 13 : c.Strip - 11);
        const std::string wire = Sent(Masters);
        EXPECT_TRUE(Holds(wire, c.Frame)) << wire;
        // Moving the strip to another place leaves the fader's own position as it was.
        EXPECT_EQ(f.MasterFaderMuteFrame->Fader->Value(), 200);
    }
}

TEST_F(LowerMaster, SolosAndAWithheldMasterGroupNeverGetTheMasterMuteKey) {
    const uint8_t masterGroup = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
    // A group number of 255 would make the ID 0x06FF below, so the test insists on a real master
    // group.
    ASSERT_NE(masterGroup, 255);
    const uint16_t masterGroupID = static_cast<uint16_t>(0x0600 + masterGroup);
    // The options are global and outlive the test, so the old value is kept and put back at the
    // end.
    const uint16_t oldDisable = ConsoleMapGlobals().ConsoleRec.DisableOptions;
    struct tCase {
        const char* Name;
        uint16_t ID;
        uint16_t DisableOptions;
        bool Bound;
    } const cases[] = {
        {"input", 0x0100, 0, true},
        {"solo buss", 0x0B00, 0, false},
        {"master group", masterGroupID, 0, true},
        {"master group withheld", masterGroupID, 1u << 9, false},
        {"another group withheld", uint16_t(masterGroupID == 0x0600 ? 0x0601 : 0x0600), 1u << 9, true},
        {"no channel", 0, 0, false},
    };
    TLowerMasterChannelForm& f = Strip();
    // Place 2 is where surface 0, strip 13 lands: 13 - 11 = 2.
    tSurfaceSwitch* mute = Master().GetMasterMuteSwitch(2);
    ASSERT_NE(mute, nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Bit 9 withholds the master group. It is set before the channel and the strip are
        // assigned, because the mute key is bound or left free during those calls. The case with
        // another group shows that the bit does not affect groups in general.
        ConsoleMapGlobals().ConsoleRec.DisableOptions = c.DisableOptions;
        f.SetChannel(c.ID ? &Ch(c.ID) : nullptr);
        f.AssignChannelStrip(0, 13);
        EXPECT_EQ(f.nWS, 0);
        EXPECT_EQ(Bound(mute), c.Bound ? Obj(f.MasterFaderMuteFrame->MuteButton1) : nullptr);
    }
    ConsoleMapGlobals().ConsoleRec.DisableOptions = oldDisable;
}

// Master mute key 2 is object 37 of port 3; its lamp [53, 0, 37, brightness].
TEST_F(LowerMaster, ATouchOnTheMuteKeyMutesTheChannelAndLightsTheMasterMuteKey) {
    tChannel& input = Ch(0x0100);
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&input);
    f.Show();
    f.AssignChannelStrip(0, 13);
    Masters.Drain();
    tController* mute = input.FindController(12, 0, 29);
    ASSERT_NE(mute, nullptr);
    // The touch toggles, so the 1 expected below depends on starting unmuted.
    ASSERT_EQ(mute->OutputValue, 0);
    // The touch passes through the whole chain: Settle() processes it, the key changes the mute
    // controller, the tally key follows, and the next Tick() inside Sent() brings out the lamp
    // frame.
    Touch(f, *f.MasterFaderMuteFrame->MuteButton1);
    Settle();
    EXPECT_EQ(mute->OutputValue, 1);
    EXPECT_EQ(f.MuteTallyButton->Value(), 1);
    const std::string wire = Sent(Masters);
    // Object 25 hex is key 37 and 0f is the lamp brightness; the checksum is 05 + 35 + 00 + 25 +
    // 0f = 6e.
    EXPECT_TRUE(Holds(wire, "05 35 00 25 0f 6e")) << wire;
}

TEST_F(LowerMaster, TheMasterFaderLCDBindsItsSoloAndMacroKeysOrClearsWithoutAChannel) {
    TLowerMasterChannelForm& f = Strip();
    TFaderMuteFrame& m = *f.MasterFaderMuteFrame;
    tSurfaceLCD* lcd = Master().GetMasterChannelLCD(2);
    tSurfaceSwitch* solo = Master().GetMasterSoloSwitch(2);
    tSurfaceSwitch* macro1 = Master().GetMasterChannelMacroSwitch(0, 2);
    tSurfaceSwitch* macro2 = Master().GetMasterChannelMacroSwitch(1, 2);
    ASSERT_TRUE(lcd && solo && macro1 && macro2);
    struct tCase {
        const char* Name;
        uint16_t ID;
        uint32_t Key;   // 0: unbound
    } const cases[] = {
        {"input", 0x0100, H(3, 12)},
        {"solo buss", 0x0B00, H(3, 23)},
        {"talkback", 0x0C00, 0},
        {"control group", 0x0A00, H(3, 16)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.SetChannel(&Ch(c.ID));
        // Raised first, so that the 0 expected for the talkback channel proves that the key was
        // cleared and not merely never set.
        m.LCDButton->SetValue(1);
        f.AssignMasterFaderChannelLCD(0, 13);
        EXPECT_EQ(f.formindex, 0);
        if (c.Key == 0) {
            EXPECT_EQ(m.LCDButton->TagController, nullptr);
            EXPECT_EQ(m.LCDButton->Value(), 0);
        } else {
            EXPECT_EQ(m.LCDButton->MessageHeader, c.Key);
            EXPECT_NE(m.LCDButton->TagController, nullptr);
        }
        // The LCD, the solo key and both macro keys are attached for the talkback channel too,
        // although its LCD key has no controller. They are released when the strip has no channel
        // at all, as checked after the loop.
        EXPECT_EQ(GetScreenComponent(lcd), static_cast<TObject*>(m.LCDButton));
        EXPECT_EQ(lcd->GetBoundTextComponent(0), m.StatusLabel);
        EXPECT_EQ(lcd->GetBoundTextComponent(1), f.ChannelLabel);
        EXPECT_EQ(Bound(solo), Obj(m.LCDButton));
        EXPECT_EQ(Bound(macro1), Obj(f.ChMacroButton1));
        EXPECT_EQ(Bound(macro2), Obj(f.ChMacroButton2));
    }
    f.SetChannel(nullptr);
    f.AssignMasterFaderChannelLCD(0, 13);
    EXPECT_EQ(lcd->GetBoundTextComponent(0), nullptr);
    EXPECT_EQ(lcd->GetBoundTextComponent(1), nullptr);
    for (tSurfaceSwitch* s : {solo, macro1, macro2}) EXPECT_EQ(Bound(s), nullptr);
    EXPECT_TRUE(lcd->Blank());
}

TEST_F(LowerMaster, TheStripShowsOneChannelsSendToAnAuxOrNothingPastTheLastAux) {
    TLowerMasterChannelForm& f = Strip();
    TFaderMuteFrame& m = *f.MasterFaderMuteFrame;
    tChannel& input = Ch(0x0101);
    f.SetChannel(&Ch(0x0100));
    // Set by hand so that the refused calls below have a known state to leave untouched.
    f.AuxToMaster = false;
    const uint32_t label = f.ChannelLabel->MessageHeader;
    // Aux indexes count from 0, which makes the channel count itself the first index out of range.
    const int32_t auxes = Console()->ChannelCount(ctAuxOutputs);
    // An index at the aux count, and none below 0, change nothing at all.
    for (int32_t index : {auxes, -1}) {
        f.SetAuxSend(&input, index);
        EXPECT_FALSE(f.AuxToMaster);
        EXPECT_EQ(f.Channel, &Ch(0x0100));
        EXPECT_EQ(f.ChannelLabel->MessageHeader, label);
    }
    f.SetAuxSend(nullptr, 1);
    EXPECT_FALSE(f.AuxToMaster);

    f.SetAuxSend(&input, 1);
    const tChannel* aux = Console()->FindGroup(ctAuxOutputs)->Items(1);
    // The band of a send is the low byte of the aux's ID. For an aux 0x0501 the send level is H(1,
    // 2, 1) = 0x010201.
    const uint8_t a = uint8_t(aux->DataRec.ID);
    EXPECT_TRUE(f.AuxToMaster);
    EXPECT_EQ(f.Channel, &input);
    EXPECT_EQ(m.Fader->MessageHeader, H(1, 2, a));
    EXPECT_EQ(m.MuteButton1->MessageHeader, H(6, 2, a));
    EXPECT_EQ(m.LCDButton->MessageHeader, H(1, 2, a));
    // The status label shows a text of the aux, so its header names the aux in the upper 16 bits;
    // the channel label stays with the sending channel and names none.
    EXPECT_EQ(m.StatusLabel->MessageHeader, uint32_t{aux->DataRec.ID} << 16 | H(255, 11));
    EXPECT_EQ(f.ChannelLabel->MessageHeader, H(255, 1));
    EXPECT_EQ(m.Fader->TagController, input.FindController(2, a, 1));
    EXPECT_EQ(m.RedInd->MessageHeader, 0u);

    // On strip 1 of the master section the LCD shows the send: its texts bound, its solo key free.
    tSurfaceLCD* lcd = Master().GetChannelLCD(0);
    ASSERT_NE(lcd, nullptr);
    // Strips count from 1 and the section's LCDs from 0. The texts stand the other way round from
    // the master fader LCD: here the channel label comes first and the status label second.
    f.AssignChannelLCD(0, 1);
    EXPECT_EQ(lcd->GetBoundTextComponent(0), f.ChannelLabel);
    EXPECT_EQ(lcd->GetBoundTextComponent(1), m.StatusLabel);
    EXPECT_EQ(Bound(Master().GetSoloSwitch(0)), nullptr);
}

TEST_F(LowerMaster, AControlGroupTrimsTheAuxOnTheFadersOnlyWhileItSendsToIt) {
    tChannel& aux = Ch(0x0500);
    tChannel& cg = Ch(0x0A00);
    auto* group = dynamic_cast<tControlGroup*>(cg.FindFirstModule(mtControlGroup));
    ASSERT_TRUE(group && group->AuxSendEnableControl);
    // Picking an aux puts it on the faders and picking the same one again takes it off, which the
    // end of this test relies on. The choice is in force after Settle().
    PickAuxToFaders(aux);
    Settle();
    ASSERT_NE(ActiveAuxToFadersControl(), nullptr);
    // Two unattached sliders provide the reference tables, since a fader has to change its
    // response curve together with its header: a trim header on the normal curve would move to
    // wrong positions.
    tVSlider32 trim(nullptr), normal(nullptr);
    trim.SetResponseCurve(*ResponseSeedOf(rsGain18));
    normal.SetResponseCurve(FaderResponseSeed);
    TLowerMasterChannelForm& f = Strip();
    tVSlider32& fader = *f.MasterFaderMuteFrame->Fader;
    struct tCase {
        float Enabled;
        uint32_t Header;
        // The enabled case comes twice, so the way back from the normal fader to the trim is
        // covered as well.
        bool Trim;
    } const cases[] = {{1, H(30, 16), true}, {0, H(33, 16), false}, {1, H(30, 16), true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Enabled);
        // Written straight into the controller, with no change processing, so the strip has to
        // read the value when the channel and fader are assigned.
        group->AuxSendEnableControl->OutputValue = c.Enabled;
        f.SetChannel(&cg);
        f.AssignChannelFader(0, 13);
        EXPECT_EQ(fader.MessageHeader, c.Header);
        EXPECT_EQ(f.UseCGAuxTrim, c.Trim);
        EXPECT_EQ(*fader.ResponseLUT(), *(c.Trim ? trim : normal).ResponseLUT());
    }
    // An input on the faders shows its send to that aux.
    f.SetChannel(&Ch(0x0100));
    // An input does not take the trim: its fader becomes the send level to the picked aux, with
    // UseCGAuxTrim off.
    f.AssignChannelFader(0, 13);
    EXPECT_EQ(fader.MessageHeader, H(1, 2, uint8_t(aux.DataRec.ID)));
    EXPECT_FALSE(f.UseCGAuxTrim);
    PickAuxToFaders(aux);
    Settle();
    ASSERT_EQ(ActiveAuxToFadersControl(), nullptr);
    f.AssignChannelFader(0, 13);
    EXPECT_EQ(fader.MessageHeader, H(33, 12));
}

// The row LCD of an aux row on surface 1: title, name, the solo bus on row 2 and the value line.
TEST_F(LowerMaster, TheRowLCDNamesTheSoloBusOnRowTwoUnlessShifted) {
    tChannelSection* section = GlobalSurface()->GetChannelSection(1);
    ASSERT_NE(section, nullptr);
    tChannel& input = Ch(0x0101);
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&input);
    // Row LCDs are looked up on the strip's surface, so the strip is moved to surface 1, the one
    // whose section is read below.
    f.nWS = 1;
    auto* solo1 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[0]);
    auto* solo2 = dynamic_cast<tSoloModule*>(ModuleRefs().SoloModules[1]);
    ASSERT_TRUE(solo1 && solo2 && solo1->DualSoloLCDControl && solo1->SoloAFLControl && solo2->SoloAFLControl);
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint8_t oldExtra = rec.ExtraOptions;
    struct tCase {
        // Dual picks the solo bus (0 for the first, 1 for the second) and that bus's AFL value
        // picks the word. In the four named cases the other bus holds the opposite AFL value, so
        // reading the wrong bus gives a wrong text. The remaining cases would read "AFL 1" if the
        // shift, the row or the option were ignored.
        const char* Name;
        int32_t Row;
        bool Shift, Option;
        float Dual, AFL1, AFL2;
        const char* Switch;
    } const cases[] = {
        {"PFL 1", 2, false, true, 0, 0, 1, "PFL 1"},  {"AFL 1", 2, false, true, 0, 1, 0, "AFL 1"},
        {"PFL 2", 2, false, true, 1, 1, 0, "PFL 2"},  {"AFL 2", 2, false, true, 1, 0, 1, "AFL 2"},
        {"shifted", 2, true, true, 0, 1, 0, ""},      {"row 1", 1, false, true, 0, 1, 0, ""},
        {"option off", 2, false, false, 0, 1, 0, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Bit 3 of ExtraOptions enables the text, and bit 1 of SecondFunctionSet is the shift. The
        // other bits of both are preserved.
        rec.ExtraOptions = c.Option ? uint8_t(oldExtra | 8) : uint8_t(oldExtra & ~8);
        uint16_t& shift = SurfaceCommandState().SecondFunctionSet;
        shift = c.Shift ? uint16_t(shift | 2) : uint16_t(shift & ~2);
        solo1->DualSoloLCDControl->OutputValue = c.Dual;
        solo1->SoloAFLControl->OutputValue = c.AFL1;
        solo2->SoloAFLControl->OutputValue = c.AFL2;
        f.DisplayRowLCD(H(33, 12), 1, c.Row);
        // Rows are numbered from 1 and the section's row LCDs from 0.
        tSurfaceLCD* lcd = section->GetAuxRowLCD(c.Row - 1);
        ASSERT_NE(lcd, nullptr);
        EXPECT_EQ(lcd->Context, 34);
        EXPECT_EQ(lcd->GetText(6), "FADER");
        EXPECT_EQ(lcd->GetText(7), input.DataRec.Title.str());
        EXPECT_EQ(lcd->GetText(9), c.Switch);
    }
    // Options, shift and solo controllers are shared state; they are reset before the second half,
    // which does not need them.
    SurfaceCommandState().SecondFunctionSet &= uint16_t(~2);
    rec.ExtraOptions = oldExtra;
    for (auto* s : {solo1, solo2}) s->SoloAFLControl->OutputValue = 0;
    solo1->DualSoloLCDControl->OutputValue = 0;

    // A locked row is starred; the value line is this channel's fader, not its neighbour's.
    tChannel& neighbour = Ch(uint16_t(0x0100 + input.DataRec.nLogicalChannel));
    // The ID is computed from the logical channel number, so the test makes sure that it has
    // landed on a different channel before comparing the two.
    ASSERT_NE(&neighbour, &input);
    tController* own = input.FindController(12, 0, 33);
    tController* other = neighbour.FindController(12, 0, 33);
    // Clearly different levels give different texts, so a value line taken from the neighbour
    // cannot pass by chance.
    own->SetFromSnapshot(true, -10.0f);
    other->SetFromSnapshot(true, 5.0f);
    Settle();
    // The lock flags are indexed by the row number itself, without subtracting 1 as for the LCDs.
    f.AssignedRowLocked[1] = true;
    f.DisplayRowLCD(H(33, 12), 1, 1);
    tSurfaceLCD* lcd = section->GetAuxRowLCD(0);
    EXPECT_EQ(lcd->GetText(6), "*FADER");
    EXPECT_EQ(lcd->GetText(12), GetStringValue(*own, true, own->NextValue).str());
    EXPECT_NE(lcd->GetText(12), GetStringValue(*other, true, other->NextValue).str());
    f.AssignedRowLocked[1] = false;
}

TEST_F(LowerMaster, TheMacroKeysRecallTheChannelsMacrosAndLightTheirMasterKeys) {
    testsupport::tMacroCallsDouble macros;
    std::vector<std::pair<tChannel*, tListItem*>> recalled;
    // Recalls are recorded instead of carried out, and the source passed along must be 1 for a key
    // of the strip.
    macros.OnRecallChMacro = [&](tChannel& C, tListItem& M, int32_t Source) {
        EXPECT_EQ(Source, 1);
        recalled.emplace_back(&C, &M);
    };
    tChMacrosList& list = ChMacrosList();
    list.CreateItem(0, 0, false);
    list.CreateItem(0, 0, false);
    tChannel& input = Ch(0x0100);
    input.DataRec.ButtonMacros[0].Item = list.ChMacro(1);
    input.DataRec.ButtonMacros[1].Item = nullptr;
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&input);
    // Three calls but one recall: the empty second slot and a key that is no macro key must both
    // be ignored without an error.
    f.ChMacroButtonChange(f.ChMacroButton1);
    f.ChMacroButtonChange(f.ChMacroButton2);   // an empty slot
    f.ChMacroButtonChange(f.MasterFaderMuteFrame->MuteButton1);   // not a macro key
    ASSERT_EQ(recalled.size(), 1u);
    EXPECT_EQ(recalled[0].first, &input);
    EXPECT_EQ(recalled[0].second, list.ChMacro(1));

    // Held, the key of row 0 at master place 2 (object 224) lights; released, it goes dark.
    f.AssignMasterFaderChannelLCD(0, 13);
    f.nStrip = 13;
    Masters.Drain();
    // The handler tells held from released by the touch count, so the test sets the count and then
    // calls it, in place of a real touch.
    f.ChMacroButton1->TouchCount = 1;
    f.MacroButtonTouchRelease(f.ChMacroButton1);
    EXPECT_EQ(f.ChMacroButton1->Value(), 1);
    // Object e0 is 224 and 0f lights it; the sum is 129 hex, of which 29 is kept. Releasing sends
    // brightness 00 and the checksum falls by 0f to 1a.
    EXPECT_TRUE(Holds(Sent(Masters), "05 35 00 e0 0f 29"));
    f.ChMacroButton1->TouchCount = 0;
    f.MacroButtonTouchRelease(f.ChMacroButton1);
    EXPECT_EQ(f.ChMacroButton1->Value(), 0);
    EXPECT_TRUE(Holds(Sent(Masters), "05 35 00 e0 00 1a"));
}

// Wired as the program is: the unit's master channel-macro key recalls the macro on the strip's
// channel, once per press.
TEST_F(LowerMaster, TheUnitsMacroKeyRecallsTheMacroOnTheStripsChannel) {
    tChMacrosList& list = ChMacrosList();
    tChMacroRec* macro = list.CreateItem(0, 0, false);
    tChMacroCommandRec toggle;
    toggle.SetCommandGroup(1);
    tControlID id;
    // The command names a channel type and no particular channel, so the macro acts on the channel
    // whose key fires it.
    id.ChannelType = ctInputs;
    id.Module = 12;
    id.Parameter = 34;   // the mute switch, on the channel fired from
    toggle.SetControlID(id);
    toggle.SetDataType(1);
    // With this value the command is expected to flip the switch: the first press changes the mute
    // and the second restores it.
    toggle.SetFloatValue(-1.0f);
    macro->CommandList->CreateItem(0, &toggle);
    tChannel& input = Ch(0x0100);
    tChannel& other = Ch(0x0101);
    input.DataRec.ButtonMacros[0].Item = macro;
    TLowerMasterChannelForm& f = Strip();
    f.SetChannel(&input);
    f.AssignMasterFaderChannelLCD(0, 13);
    tController& mute = *input.FindController(12, 0, 34);
    // The neighbouring input is watched too, to show that the macro stays on the strip's channel.
    const float before = mute.OutputValue, otherBefore = other.FindController(12, 0, 34)->OutputValue;
    // Key 224: row 0 at master place 2; down, then up.
    Masters.UnitSends(*S, "04 35 e0 01 1a");
    // The release is sent before the check on purpose. If it recalled the macro as well, the mute
    // would flip twice and be back at its old value, and the next expectation would fail.
    Masters.UnitSends(*S, "04 35 e0 00 19");
    Settle();
    EXPECT_NE(mute.OutputValue, before);
    Masters.UnitSends(*S, "04 35 e0 01 1a");
    Masters.UnitSends(*S, "04 35 e0 00 19");
    Settle();
    EXPECT_EQ(mute.OutputValue, before);
    EXPECT_EQ(other.FindController(12, 0, 34)->OutputValue, otherBefore);
}

TEST_F(LowerMaster, TheStripOfAnInputMatchesItsPictureAndATouchOnItsMuteKeyMutesIt) {
    TLowerMasterChannelForm& f = Strip();
    tChannel& input = Ch(0x0100);
    f.SetChannel(&input);
    // The caption is set directly so that the picture shows the channel's title.
    f.ChannelLabel->SetCaption(input.DataRec.Title.str());
    Form->Show();
    f.Show();
    f.Invalidate();
    // The picture is taken before the touch, which changes how the mute key looks.
    const TBitmap32 picture = f.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::MasterAndSetupPicturesFolder() + "lower_master_input.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_MASTER_AND_SETUP_PICTURES");
    // The key must still work after the drawing: both its own value and the channel's mute
    // controller are checked, since the key could light without reaching the channel.
    Touch(f, *f.MasterFaderMuteFrame->MuteButton1);
    Settle();
    EXPECT_EQ(f.MasterFaderMuteFrame->MuteButton1->Value(), 1);
    EXPECT_EQ(input.FindController(12, 0, 29)->OutputValue, 1);
}

} // namespace

} // namespace zx::test_LowerMasterTest
