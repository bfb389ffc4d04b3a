// The console's surface layout: which object each section field holds, on which port, under
// which number and with which Index; keys, LEDs, rotaries and rings that share a number under
// different kinds; and the accessors' answers outside their arrays.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "surfaces/Surfaces.h"
#include "tests/MessageLines.h"

namespace zx {
namespace {

// Builds a whole surface in memory for every test and checks that its sections and its object list
// agree. An object is reached in two ways, through a section's field or accessor and through a
// lookup by port, type and number, and both must give the same pointer. The later tests feed raw
// message bytes to the surface, read the effect back through the section accessors, and check how
// a message becomes a lookup key. That key conversion depends on a global emulation setting, which
// is set back to false at the end.
struct tSurfaceLayout : ::testing::Test {
    tSurface S{4, true};
    // Members are initialised in the order they are declared, so S has to stay above M, which is
    // bound to a section S already holds.
    tMasterSection& M = *S.MasterSection();
    // Dereferences without a check: n has to be 1 to 4 here, as GetChannelSection answers null for
    // 0 and 5.
    tChannelSection& C(int32_t n) { return *S.GetChannelSection(n); }
};

TEST_F(tSurfaceLayout, EveryFieldHoldsTheObjectOfItsPortNumberAndIndex) {
    struct tRow {
        const char* Field;
        // The port belongs to the object, not to its section: the master section has objects on
        // ports 0 and 3, and channel 3 has its fader on port 3 but its input gain on port 0.
        int32_t Port;
        uint8_t Type;
        int32_t Number;   // as the layout numbers it
        tSurfaceObject* Object;
        // The place within the section's own group, unrelated to the port number. The aux rows fit
        // 12 * (row + 1) + column: row 0, 4 gives 16 and row 1, 11 gives 35.
        int32_t Index;
    } rows[] = {
        {"master fader 11", 0, otFader, 11, M.GetFader(11), 11},
        {"master master fader 0", 3, otFader, 12, M.fMasterFaders[0], 0},
        {"master mute key 0", 0, otSwitch, 23, M.GetMuteSwitch(0), 0},
        {"master solo key 11", 0, otSwitch, 11, M.GetSoloSwitch(11), 11},
        {"master channel macro key row 1, 3", 3, otSwitch, 227, M.fMasterChannelMacroSwitches[1][3], 6},
        {"master macro key 9", 0, otSwitch, 219, M.GetMacroSwitch(9), 0},
        {"master macro LCD 9", 0, otLCD, 32, M.GetMacroLCD(9), 0},
        {"master bank LCD 3", 0, otLCD, 22, M.GetBankLCD(3), 3},
        {"master talkback LCD", 3, otLCD, 34, M.fTalkbackLCD, 4},
        {"master headphone pot 1", 0, otFader, 15, M.fHeadphoneLevelPots[1], 1},
        {"master solo trim rotary 0", 0, otRotary, 3, M.fSoloTrimRotaries[0], 0},
        {"master solo LED 1", 0, otLed, 1301, M.fSoloLeds[1], 1},
        {"master snapshot scroll up", 3, otSwitch, 170, M.fSnapshotScrollUpSwitch, 1},
        {"master LCD function key", 0, otSwitch, 42, M.GetLCDFunctionSwitch(), 0},
        {"channel 1 fader 0", 1, otFader, 0, C(1).GetFader(0), 0},
        {"channel 3 fader 0 on its own port", 3, otFader, 0, C(3).GetFader(0), 0},
        {"channel 3 input gain on the master unit", 0, otRotary, 68, C(3).fInputGainRotary, 0},
        {"channel 3 undo key on the master unit", 0, otSwitch, 68, C(3).fChannelUndoSwitch, 0},
        {"channel 1 input gain", 1, otRotary, 68, C(1).fInputGainRotary, 0},
        {"channel 2 aux rotary row 0, 4", 2, otRotary, 19, C(2).GetAuxRotary(0, 4), 16},
        {"channel 2 aux rotary row 1, 11", 2, otRotary, 32, C(2).GetAuxRotary(1, 11), 35},
        {"channel 4 aux key row 1, 0", 4, otSwitch, 81, C(4).GetAuxSwitch(1, 0), 24},
        {"channel 1 macro key row 1, 5", 1, otSwitch, 241, C(1).GetChannelMacroSwitch(1, 5), 10},
        {"channel 1 macro key row 0, 5", 1, otSwitch, 240, C(1).GetChannelMacroSwitch(0, 5), 5},
        {"channel 2 scroll right", 2, otSwitch, 67, C(2).fScrollRightSwitch, 1},
        {"channel 2 EQ Q band 3", 2, otRotary, 62, C(2).fEQQRotaries[3], 3},
        {"channel 2 dynamics LCD", 2, otLCD, 36, C(2).fDynamicsLCD, 3},
        {"channel 2 EQ/dynamics order LED 0", 2, otLed, 1002, C(2).fEQDynamicsOrderLeds[0], 0},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.Field);
        // Stops the test on a null field, because the Index check below dereferences the pointer.
        ASSERT_NE(r.Object, nullptr);
        EXPECT_EQ(S.FindObject(r.Port, r.Type, r.Number), r.Object);
        EXPECT_EQ(r.Object->Index, r.Index);
    }
    // A key's LED and a rotary's ring keep the number under the kind's code, with the same Index.
    struct {
        const char* What;
        // The order is number, type, port, the reverse of FindObject's arguments. The lookups
        // differ too: FindObject(0, otSwitch, 68) gives channel 3's undo key, while the ID {68,
        // otSwitch, 0} gives that key's LED.
        tSurfaceObjectID Key;
        int32_t Index;
        bool Ring;
    } lamps[] = {
        {"channel 1 mute LED 2", {25, otSwitch, 1}, 2, false},
        {"channel 3 undo LED", {68, otSwitch, 0}, 0, false},
        {"channel 3 input gain ring", {68, otRotary, 0}, 0, true},
        {"master touch-turn ring", {70, otRotary, 0}, 0, true},
        {"channel 1 aux ring row 1, 0", {27, otRotary, 1}, 24, true},
    };
    for (auto& l : lamps) {
        SCOPED_TRACE(l.What);
        tSurfaceObject* o = S.FindObjectID(l.Key);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->Index, l.Index);
        // The cast tells the two kinds apart, so a ring found where an LED belongs fails even if
        // its Index matches.
        EXPECT_EQ(dynamic_cast<tSurfaceRGBLed*>(o) != nullptr, l.Ring);
        EXPECT_EQ(dynamic_cast<tSurfaceLed*>(o) != nullptr, !l.Ring);
    }
    // Keys without a lamp, and rotaries without a ring, have none in the list.
    EXPECT_EQ(S.FindObjectID({210, otSwitch, 0}), nullptr);   // macro key 0
    EXPECT_EQ(S.FindObjectID({80, otRotary, 3}), nullptr);    // Solvane8 rotary
    EXPECT_EQ(S.FindObjectID({48, otSwitch, 1}), nullptr);    // EQ curve key 0
}

TEST_F(tSurfaceLayout, NoTwoObjectsOfTheWholeSurfaceShareAKey) {
    testsupport::tMessageLines lines;
    S.ListObjects(true);
    // ListObjects(true) reports clashes, so no line may come. The streamed front() is evaluated
    // only when the check fails, that is when a line exists.
    EXPECT_TRUE(lines.Lines.empty()) << lines.Lines.front();
    S.ListObjects(false);
    // The full listing has one line fewer than there are objects, and it begins at Fader 1, not
    // Fader 0.
    ASSERT_EQ(lines.Lines.size(), static_cast<size_t>(S.ObjectList.Count() - 1));
    EXPECT_EQ(lines.Lines.front(), "port 0 Fader 1");
}

TEST_F(tSurfaceLayout, AccessorsAnswerNullOutsideTheirArraysAndForNoSection) {
    EXPECT_EQ(M.GetBankCount(), 4);
    EXPECT_EQ(M.GetBankLCD(4), nullptr);
    EXPECT_EQ(C(1).GetBankCount(), 0);
    EXPECT_EQ(C(1).GetFaderCount(), 12);
    EXPECT_EQ(C(1).GetFader(12), nullptr);
    // The rows are 0 and 1, so 2 is the first one outside.
    EXPECT_EQ(C(1).GetChannelMacroSwitch(2, 0), nullptr);
    EXPECT_EQ(C(1).GetCorvexSwitch(), nullptr);
    EXPECT_EQ(C(1).GetJoystick(), nullptr);
    // The free functions take a section pointer and accept null: an object comes back as null, a
    // count as 0.
    EXPECT_EQ(GetFader(nullptr, 0), nullptr);
    EXPECT_EQ(GetBankCount(nullptr), 0);
    EXPECT_EQ(S.GetChannelSection(0), nullptr);
    EXPECT_EQ(S.GetChannelSection(5), nullptr);
    EXPECT_EQ(S.GetFaderSection(0), &M);
    EXPECT_EQ(S.GetFaderSection(4), &C(4));
    EXPECT_TRUE(C(2).GetRotaryAcceleration());
    EXPECT_FALSE(C(2).GetFaderInputDisabled());
    // Without a messenger nothing is sent, and the setting is kept.
    C(2).SetRotaryAcceleration(false);
    EXPECT_FALSE(C(2).GetRotaryAcceleration());
}

TEST_F(tSurfaceLayout, FaderInputAndTouchesCoverTheMasterFadersToo) {
    M.SetFaderInputDisabled(true);
    EXPECT_TRUE(M.GetFader(0)->InputDisabled);
    // fMasterFaders is an array apart from the one GetFader reads, so the setting has to reach
    // both.
    EXPECT_TRUE(M.fMasterFaders[3]->InputDisabled);
    EXPECT_FALSE(C(1).GetFader(0)->InputDisabled);
    M.fMasterFaders[2]->SetTouched(true);
    C(4).GetFader(9)->SetTouched(true);
    // Clears touches across the whole surface, here on the master section and on channel 4.
    S.ClearFadersTouched();
    EXPECT_FALSE(M.fMasterFaders[2]->Touched());
    EXPECT_FALSE(C(4).GetFader(9)->Touched());
}

TEST_F(tSurfaceLayout, InjectedMessagesReachTheirObjectsOnlyInSimulationWhenThePortHasNoLink) {
    // 0x35 is 53, a key message, and 0x19 is 25, the number of mute key 2 on port 1. This call has
    // to come before the simulated one, which leaves the key down.
    S.ReceiveRawString(1, std::string("\x35\x19\x01", 3), false);
    EXPECT_FALSE(GetDown(C(1).GetMuteSwitch(2)));
    S.ReceiveRawString(1, std::string("\x35\x19\x01", 3), true);
    EXPECT_TRUE(GetDown(C(1).GetMuteSwitch(2)));
    S.ReceiveRawString(3, std::string("\x32\x0c\x40", 3), true);   // master fader 0 on port 3
    EXPECT_EQ(M.fMasterFaders[0]->Position(), 0x40);
    // A report with no link to take it, an empty message and a short screen touch change nothing.
    int touches = 0;
    S.OnScreenTouch = [&](int32_t, int32_t, int32_t, uint8_t) { ++touches; };
    S.ReceiveRawString(1, std::string("\x04", 1), true);
    S.ReceiveRawString(1, "", true);
    // 0x3b is 59, the screen touch code. Three bytes are too few for a touch, so the callback must
    // not run.
    S.ReceiveRawString(0, std::string("\x3b\x10\x01", 3), true);
    EXPECT_EQ(touches, 0);
}

TEST(SurfaceMessageKeys, EachMessageAddressesTheKeyOfItsObject) {
    struct {
        tSurfaceMessage Message;
        bool Emulation;
        uint8_t Type;
        // Key and rotary messages get 0xFF00 added: key 7 becomes 65280 + 7 = 65287, and a missing
        // number byte counts as 0. Under emulation two bytes form the number, high byte first: 1,
        // 7 gives 263 and 5, 20 gives 1300.
        uint16_t Number;
    } cases[] = {
        {{53, 7, 1}, false, otSwitch, 65287},   {{53, 1, 7, 15}, true, otSwitch, 263},
        {{51, 4, 1}, false, otFader, 4},        {{128, 19, 17, 0, 65}, false, otLCD, 19},
        {{150, 2}, false, otLCD, 2},            {{55, 68, 3}, false, otRotary, 65348},
        {{52, 5, 20, 15}, true, otLed, 1300},   {{59, 16, 1, 32, 0, 1}, false, 59, 0},
        {{53}, false, otSwitch, 65280},
    };
    for (auto& c : cases) {
        SurfaceObjectSettings().SurfaceEmulation = c.Emulation;
        const tSurfaceObjectID key = tSurface::MessageToObjectID(c.Message);
        EXPECT_EQ(key.ObjectType, c.Type) << static_cast<int>(c.Message[0]);
        EXPECT_EQ(key.ObjectID, c.Number) << static_cast<int>(c.Message[0]);
    }
    // The setting outlives this test, so it must be put back for the others. The checks in the
    // loop are EXPECTs, so a failed one still gets here.
    SurfaceObjectSettings().SurfaceEmulation = false;
}

} // namespace
} // namespace zx
