// The aux sends form opened by a bank strip through the program's opener on loaded sessions
// from a console without auxes to one with 96: its rows in both layouts, its cells cloned from
// the template at the pitch with the extra pixels, bound to the sends of the strip's channel;
// paging; the surface's two aux rows with their row LCDs and shift; touches and pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "expanded_forms/forms/AuxPanelCalls.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "foundation/Upward.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "snapshots/forms/PresetsForm.h"
#include "ui/TouchTurnerCalls.h"
#include "surfaces/SurfaceFormCalls.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_AuxSendsFormTest {

using namespace zx::dynamicsformstest;

namespace {

using namespace zx::auxsendsformtest;

struct tAuxCase {
    const char* Name;
    uint16_t Mono, Stereo;
    bool More;
    int32_t Rows, MaxTopRow, Cells;
    bool Expand;
    const char* Picture;
};

const tAuxCase AuxCases[] = {
    {"NoAuxes", 0, 0, false, 2, -2, 0, false, "aux_sends_none"},
    {"Eight", 6, 2, false, 2, -1, 8, false, "aux_sends_8"},
    {"EightExpanded", 6, 2, true, 2, -1, 8, false, nullptr},
    {"TwentyFour", 22, 2, false, 2, 0, 24, false, nullptr},
    {"FortyEight", 46, 2, false, 2, 2, 24, true, "aux_sends_48_compact"},
    {"FortyEightExpanded", 46, 2, true, 4, 0, 48, true, "aux_sends_48_expanded"},
    {"SeventyExpanded", 68, 2, true, 5, 1, 60, true, "aux_sends_70_expanded"},
    {"NinetySix", 94, 2, false, 2, 6, 24, true, nullptr},
    {"NinetySixExpanded", 94, 2, true, 5, 3, 60, true, nullptr},
};

class AuxSendsFormCounts : public AuxSendsFormFixture, public testing::WithParamInterface<tAuxCase> {
protected:
    AuxSendsFormCounts() { SessionRecord = RecWithAuxes(GetParam().Mono, GetParam().Stereo); }
};

// Each console's form: its rows and height, the expand key and the processing keys' places,
// every cell at its place bound to the strip channel's send to its aux (one pixel further right
// after every fourth column), a pan for a stereo aux and "dB" for a mono one, and its picture.
TEST_P(AuxSendsFormCounts, TheFormShowsOneCellPerAuxInItsRows) {
    const tAuxCase& c = GetParam();
    AuxSendsMoreRows() = c.More;
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MainChannelForm, Strip1);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->AuxCount, c.Mono + c.Stereo);
    EXPECT_EQ(f->Rows, c.Rows);
    EXPECT_EQ(f->MaxTopRow, c.MaxTopRow);
    EXPECT_EQ(f->SendCount, c.Cells);
    EXPECT_EQ(f->SendHeight, 55);
    // The header's 36 pixels and the touch form's border of 1 above and below the rows.
    EXPECT_EQ(f->ClientHeight(), 38 + 58 * c.Rows);
    EXPECT_EQ(f->AuxSendsExpFrame->Height(), 58 * c.Rows);
    EXPECT_EQ(f->AuxSendsExpFrame->RowLines.size(), static_cast<size_t>(c.Rows - 1));
    EXPECT_EQ(f->ExpandButton->Visible(), c.Expand);
    if (c.Expand) { EXPECT_EQ(f->ExpandButton->Value(), c.More ? 0 : 1); }
    const int32_t add = c.Expand ? 685 : 693, width = c.Expand ? 47 : 61, pitch = c.Expand ? 59 : 86;
    EXPECT_EQ(f->AddProcessingButton->Left(), add);
    EXPECT_EQ(f->AddProcessingButton->Width(), width);
    EXPECT_EQ(f->BypassProcessingButton->Left(), add + pitch);
    EXPECT_EQ(f->RemoveProcessingButton->Left(), c.Expand ? add + 2 * pitch : 864);
    for (int32_t i = 0; i < c.Cells; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const int32_t col = i % 12, row = i / 12;
        const int32_t extra = (col > 3 ? 1 : 0) + (col > 7 ? 1 : 0);
        tIndicator32* gain = Cell(*f, i, tSlot::csGain);
        ASSERT_NE(gain, nullptr);
        EXPECT_EQ(gain->Left(), 1 + 85 * col + extra);
        EXPECT_EQ(gain->Top(), 5 + 58 * row);
        EXPECT_EQ(gain->HelpContext, i);
        EXPECT_EQ(gain->Name(), "AuxSendExpGain" + std::to_string(i));
        EXPECT_EQ(gain->TouchRect, (TRect{gain->Left() - 3, gain->Top() - 3, gain->Left() + 82, gain->Top() + 52}));
        EXPECT_EQ(gain->TagController, Send(i + 1, 1));
        EXPECT_EQ(Cell(*f, i, tSlot::csOn)->TagController, Send(i + 1, 2));
        EXPECT_EQ(Cell(*f, i, tSlot::csPrePost)->TagController, Send(i + 1, 4));
        EXPECT_EQ(Cell(*f, i, tSlot::csLabel)->TagController,
                  Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(i + 1))->FindController(mtBussTrim, 0, 255));
        const bool stereo = i >= c.Mono;
        EXPECT_EQ(Cell(*f, i, tSlot::csPan)->Visible(), stereo);
        EXPECT_EQ(Cell(*f, i, tSlot::csReadoutdB)->Visible(), !stereo);
    }
    if (c.Cells == 0) { EXPECT_EQ(f->AuxSendsExpFrame->AuxSendExpGain, nullptr); }
    if (c.Picture) {
        OnItsOwn(*f);
        ExpectPicture(*f, c.Picture);
    }
    f->Close();
    ProcessInputQueue();
}

INSTANTIATE_TEST_SUITE_P(Consoles, AuxSendsFormCounts, testing::ValuesIn(AuxCases),
                         [](const testing::TestParamInfo<tAuxCase>& I) { return std::string(I.param.Name); });

// Consoles of 8 auxes (the last two stereo), 48 and 70.
class EightAuxes : public AuxSendsFormFixture {
protected:
    EightAuxes() { SessionRecord = RecWithAuxes(6, 2); }
    tSurfaceLCD* RowLCD(int32_t Row) { return Section().GetAuxRowLCD(Row - 1); }
};
class FortyEightAuxes : public AuxSendsFormFixture {
protected:
    FortyEightAuxes() { SessionRecord = RecWithAuxes(46, 2); }
};
class SeventyAuxes : public AuxSendsFormFixture {
protected:
    SeventyAuxes() { SessionRecord = RecWithAuxes(68, 2); }
};

// A finger on a cell frames it; a finger on MORE opens the form again in the expanded layout at
// the same row, and LESS goes back.
TEST_F(FortyEightAuxes, AFingerFramesACellAndTheExpandKeyTogglesTheLayout) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    const struct {
        int32_t Cell, Left, Top;
    } cells[] = {{5, 423, 0}, {17, 423, 58}, {0, -3, 0}, {11, 933, 0}, {23, 933, 58}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Cell);
        Tap(*f, *Cell(*f, c.Cell, tSlot::csGain));
        EXPECT_EQ(f->LastSelectedSendIndex, c.Cell);
        const tPXBevel32* frame = f->AuxSendsExpFrame->NodalHighlightBevel;
        EXPECT_TRUE(frame->Visible());
        EXPECT_EQ(frame->BoundsRect(), (TRect{c.Left, c.Top, c.Left + 85, c.Top + 55}));
        EXPECT_EQ(frame->BorderColour1(), 0x00C080C0u);
    }
    f->HighlightNode(24, false);
    EXPECT_FALSE(f->AuxSendsExpFrame->NodalHighlightBevel->Visible());
    // MORE, then LESS, each a new form of the strip.
    for (const auto& [rows, more] : {std::pair{4, true}, std::pair{2, false}}) {
        SCOPED_TRACE(rows);
        Tap(*f, *f->ExpandButton);
        auto* next = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(AuxSendsMoreRows(), more);
        EXPECT_EQ(next->Rows, rows);
        EXPECT_EQ(next->MainChannelForm, Strip1);
        f = next;
        OnItsOwn(*f);
    }
    f->Close();
    ProcessInputQueue();
}

// The surface form's scroll keys move the two surface rows down the five shown rows first, then the
// shown rows, as far as 70 auxes go; the cells then show auxes 13 to 72, the last two empty,
// and each row LCD names its range.
TEST_F(SeventyAuxes, TheScrollKeysPageTheSurfaceRowsThenTheShownRows) {
    AuxSendsMoreRows() = true;
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Rows, 5);
    const struct {
        int32_t Key, ScreenRow, TopRow;
        const char *Row1, *Row2;
    } steps[] = {{110, 1, 0, "Aux 13 - 24", "Aux 25 - 36"}, {110, 2, 0, "Aux 25 - 36", "Aux 37 - 48"},
                 {110, 3, 0, "Aux 37 - 48", "Aux 49 - 60"}, {110, 3, 1, "Aux 49 - 60", "Aux 61 - 70"},
                 {110, 3, 1, "Aux 49 - 60", "Aux 61 - 70"}, {109, 2, 1, "Aux 37 - 48", "Aux 49 - 60"},
                 {109, 0, 1, "Aux 13 - 24", "Aux 25 - 36"}, {109, 0, 0, "Aux 1 - 12", "Aux 13 - 24"}};
    tSurfaceLCD* lcd1 = Section().GetAuxRowLCD(0);
    tSurfaceLCD* lcd2 = Section().GetAuxRowLCD(1);
    ASSERT_TRUE(lcd1 && lcd2);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE(i);
        if (i == 6) Scroll(109);
        Scroll(s.Key);
        EXPECT_EQ(f->AssignedScreenRow, s.ScreenRow);
        EXPECT_EQ(f->TopRow, s.TopRow);
        EXPECT_EQ(f->ChannelOffset, 12 * s.TopRow);
        EXPECT_EQ(lcd1->GetText(6), s.Row1);
        EXPECT_EQ(lcd2->GetText(6), s.Row2);
        EXPECT_EQ(RotaryControl(1, 0), Cell(*f, 12 * s.ScreenRow, tSlot::csGain));
        if (i == 3) {
            // Auxes 13 .. 72 in the cells: 71 and 72 do not exist.
            EXPECT_EQ(Cell(*f, 0, tSlot::csGain)->TagController, Send(13, 1));
            EXPECT_EQ(Cell(*f, 57, tSlot::csGain)->TagController, Send(70, 1));
            for (int32_t k : {58, 59}) {
                EXPECT_FALSE(Cell(*f, k, tSlot::csGain)->Visible());
                EXPECT_FALSE(Cell(*f, k, tSlot::csLabel)->Visible());
                EXPECT_EQ(RotaryControl(2, k - 48), nullptr);
            }
        }
    }
    f->Close();
    ProcessInputQueue();
}

// The row LCD of aux row 1 (object 23) for auxes 1 to 8: context 5, border colour entry 19
// ($C8007A), "Aux 1 - 8" in slot 6, the rotary's function in slot 7 (style 6), the switch's in
// slot 9, slot 12 empty. Length, 80 (text), 7E (context) or 78 (border), the LCD, ..., byte sum.
constexpr const char* RowLCDHead = "04 7e 17 05 9e  06 78 17 7a 00 c8 d7  "
                                   "0e 80 17 06 01 41 75 78 20 31 20 2d 20 38 d0  "
                                   "0a 80 17 07 06 4c 45 56 45 4c 26  ";
constexpr const char* OnOffText = "0b 80 17 09 01 4f 4e 2f 4f 46 46 53  05 80 17 0c 01 a9  ";
constexpr const char* PositionText = "0d 80 17 09 01 50 4f 53 49 54 49 4f 4e 23  05 80 17 0c 01 a9  ";
// Row LCD 2 (object 24), with no cell under it: border 0, then the clear context 18.
constexpr const char* RowLCD2Cleared = "06 78 18 00 00 00 96  04 7e 18 12 ac";

// With 8 auxes the first aux row's strips 1 to 8 drive the levels and on keys of the sends;
// raising a switched-off send from -150 switches it on. Shift makes the stereo auxes' rotaries
// drive their pans and every switch the pick-off point, and the row LCD says so; both ways the
// unit gets exactly the rings and LCD texts written out below. Closing gives the rows back.
TEST_F(EightAuxes, TheSurfaceRowsDriveTheSendsAndShiftMakesThemPansAndPickOffPoints) {
    Send(1, 1)->SetFromSnapshot(true, -150);
    Send(1, 2)->SetFromSnapshot(true, 0);
    Settle();
    Drain();
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(SurfaceFormCalls().AuxSendsFormOpen(1));
    Tick();
    // Rings of row 1's rotaries (keys 15, 14, 13, 12, 19, 18, 17, 16: strips 1 .. 8) in the
    // level's colour $FF0F4B, 4 bits a component: 7, 37, 0, key, red, green, blue, sum.
    const std::string opened = ToHex(Hex(std::string("07 37 00 0f 04 00 0f 60  ") + RowLCDHead + OnOffText +
                                         "07 37 00 0e 04 00 0f 5f  07 37 00 0d 04 00 0f 5e  "
                                         "07 37 00 0c 04 00 0f 5d  07 37 00 13 04 00 0f 64  "
                                         "07 37 00 12 04 00 0f 63  07 37 00 11 04 00 0f 62  "
                                         "07 37 00 10 04 00 0f 61  " +
                                         // Strip 1's row-2 rotary lets go of its input's second
                                         // send row while the form holds the rows: its ring goes dark.
                                         "07 37 00 1b 00 00 00 59  " + RowLCD2Cleared));
    EXPECT_EQ(Unit.Wire(opened), opened);
    for (int32_t c = 0; c < 12; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(RotaryControl(1, c), c < 8 ? Cell(*f, c, tSlot::csGain) : nullptr);
        EXPECT_EQ(SwitchControl(1, c), c < 8 ? Cell(*f, c, tSlot::csOn) : nullptr);
        EXPECT_EQ(RotaryControl(2, c), nullptr);
        EXPECT_EQ(SwitchControl(2, c), nullptr);
    }
    Turn(1, 0, 3);
    Settle();
    EXPECT_GT(Send(1, 1)->NextValue, -150.0f);
    EXPECT_EQ(Send(1, 2)->NextValue, 1.0f);
    Surface->CountdownArmed = true;
    Surface->Countdown = 0;
    const float on3 = Send(3, 2)->NextValue;
    Press(1, 2);
    Settle();
    EXPECT_EQ(Send(3, 2)->NextValue, 1 - on3);
    EXPECT_EQ(Surface->Countdown, 10);

    Drain();
    SecondFunctionCommand(1, 1, false);
    Tick();
    // The shift key's lamp; the lamps of the switches of strips 1 and 3 (keys 69, 71), whose
    // sends are on, go off with the pick-off points; the row LCD; the stereo auxes' rotaries
    // (strips 7 and 8) first white as the assigner binds a slider, then the pan's colour $FF0F5C.
    const std::string shifted = ToHex(Hex(std::string("05 35 00 6f 0f b8  05 35 00 45 00 7f  ") + RowLCDHead +
                                          PositionText + "05 35 00 47 00 81  "
                                          "07 37 00 11 0f 0f 0f 7c  07 37 00 11 05 00 0f 63  "
                                          "07 37 00 10 0f 0f 0f 7b  07 37 00 10 05 00 0f 62  " + RowLCD2Cleared));
    EXPECT_EQ(Unit.Wire(shifted), shifted);
    for (int32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(RotaryControl(1, c), Cell(*f, c, c < 6 ? tSlot::csGain : tSlot::csPan));
        EXPECT_EQ(SwitchControl(1, c), Cell(*f, c, tSlot::csPrePost));
    }
    const tIndicator32* prePost = Cell(*f, 0, tSlot::csPrePost);
    EXPECT_EQ(prePost->Top(), Cell(*f, 0, tSlot::csReadout)->Top() - 2);
    EXPECT_EQ(prePost->Height(), 16);
    EXPECT_EQ(prePost->BorderSize(), 1);
    const float pan = Send(7, 3)->NextValue, pickOff = Send(1, 4)->NextValue;
    Turn(1, 6, 5);
    Press(1, 0);
    Settle();
    EXPECT_NE(Send(7, 3)->NextValue, pan);
    EXPECT_EQ(Send(1, 4)->NextValue, pickOff + 1);

    Drain();
    SecondFunctionCommand(1, 0, false);
    Tick();
    // Strip 1's pick-off point is now 1 as its send is on: only strip 3's lamp lights again.
    const std::string unshifted = ToHex(Hex(std::string("05 35 00 6f 00 a9  ") + RowLCDHead + OnOffText +
                                            "05 35 00 47 0f 90  07 37 00 11 04 00 0f 62  07 37 00 10 04 00 0f 61  " + RowLCD2Cleared));
    EXPECT_EQ(Unit.Wire(unshifted), unshifted);
    EXPECT_EQ(RotaryControl(1, 6), Cell(*f, 6, tSlot::csGain));
    EXPECT_EQ(prePost->Height(), 14);
    EXPECT_EQ(prePost->BorderSize(), 0);

    // Closing: the input strips 1 and 3 take their rows back on their first two send rows (their
    // rings in the send knob's colour, none: full white; strip 3's row-1 key lamp (47) follows its
    // own send's on key, off), the others' rings go dark, and the row LCDs name strip 1's sends:
    // context 5, controller type 9, border colour 19, "Aux 1" / "Aux 2", "LEVEL", "ON/OFF".
    Drain();
    f->Close();
    ProcessInputQueue();
    Tick();
    const std::string closed = ToHex(Hex("07 37 00 0f 0f 0f 0f 7a  07 37 00 1b 0f 0f 0f 86  07 37 00 0e 00 00 00 4c  "
                                         "05 35 00 47 00 81  07 37 00 0d 0f 0f 0f 78  07 37 00 19 0f 0f 0f 84  "
                                         "07 37 00 0c 00 00 00 4a  07 37 00 13 00 00 00 51  "
                                         "07 37 00 12 00 00 00 50  07 37 00 11 00 00 00 4f  07 37 00 10 00 00 00 4e  "
                                         "04 7e 17 05 9e  04 8e 17 09 b2  06 78 17 7a 00 c8 d7  "
                                         "0a 80 17 06 01 41 75 78 20 31 27  0a 80 17 07 06 4c 45 56 45 4c 26  "
                                         "0b 80 17 09 01 4f 4e 2f 4f 46 46 53  05 80 17 0c 01 a9  "
                                         "04 7e 18 05 9f  04 8e 18 09 b3  06 78 18 7a 00 c8 d8  "
                                         "0a 80 18 06 01 41 75 78 20 32 29  0a 80 18 07 06 4c 45 56 45 4c 27  "
                                         "0b 80 18 09 01 4f 4e 2f 4f 46 46 54  05 80 18 0c 01 aa"));
    EXPECT_EQ(Unit.Wire(closed), closed);
    EXPECT_FALSE(SurfaceFormCalls().AuxSendsFormOpen(1));
    EXPECT_EQ(ChannelFormGlobals().Screens[1].AuxSendsForm, nullptr);
}

// The touch-turn texts name the aux and what its rotary and switch do; the row LCD of a send the
// console lacks is written empty, and a turned knob's row names its aux in the middle.
TEST_F(EightAuxes, TheLCDTextsNameTheAuxAndWhatTheRowDoes) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    auto band = [](int32_t Aux) { return uint32_t{static_cast<uint8_t>(Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Aux))->DataRec.ID)} << 16; };
    const struct {
        uint32_t ID;
        bool Shift;
        int32_t Aux;
        const char *Function, *Switch;
    } cases[] = {{0x0201 | band(1), false, 1, "LEVEL", "ON/OFF"}, {0x0203 | band(7), false, 7, "PAN", ""},
                 {0x0201 | band(7), true, 7, "PAN", "POSITION"}, {0x0201 | band(2), true, 2, "LEVEL", "POSITION"},
                 {0x0201 | 0xF00000u, false, 0, "before", "before"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + (c.Shift ? " shift" : ""));
        SecondFunctionCommand(1, c.Shift ? 1 : 0, false);
        std::array<std::string, 3> t{"before", "before", "before"};
        uint32_t colour = 7;
        f->GetControllerLCDText(c.ID, t, colour);
        if (c.Aux == 0) {
            EXPECT_EQ(colour, 7u);
            EXPECT_EQ(t[0], "before");
        } else {
            EXPECT_EQ(colour, 0xC8007Au);
            EXPECT_EQ(t[0], Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(c.Aux))->DataRec.Title.str());
        }
        EXPECT_EQ(t[1], c.Function);
        EXPECT_EQ(t[2], c.Switch);
    }
    SecondFunctionCommand(1, 0, false);
    tSurfaceLCD* lcd = RowLCD(1);
    f->DisplayRowLCD(0x0201 | 0xF00000u, 1, 1);
    for (int32_t slot : {6, 7, 9}) EXPECT_EQ(lcd->GetText(slot), "") << slot;
    EXPECT_EQ(lcd->BorderColour(), 0u);
    // While a turned knob is the row LCD's user object, the row names the knob's aux; then again
    // the knob's function.
    tIndicator32* knob = Cell(*f, 2, tSlot::csGain);
    tSurfaceAssigner::AssignLCD(lcd, 3, knob);
    f->DisplayRowLCD(knob->MessageHeader, 1, 1);
    EXPECT_EQ(lcd->GetText(6), "Aux 1 - 8");
    EXPECT_EQ(lcd->GetText(7), Console()->FindChannel(ctAuxOutputs, 3)->DataRec.Title.str());
    EXPECT_EQ(lcd->GetText(7), Cell(*f, 2, tSlot::csLabel)->Caption());
    tSurfaceAssigner::AssignLCD(lcd, 3, nullptr);
    f->DisplayRowLCD(knob->MessageHeader, 1, 1);
    EXPECT_EQ(lcd->GetText(7), "LEVEL");
    f->Close();
    ProcessInputQueue();
}

// A dynamic EQ pop-up that lets go of its row gives the strips back to the aux sends form through
// the program's aux panel calls; a rotary's paired key is the send's on key.
TEST_F(EightAuxes, APopUpGivesItsRowBackToTheForm) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    for (int32_t c = 1; c <= 3; ++c) tSurfaceAssigner::AssignRotary(Section().GetAuxRotary(0, c), nullptr);
    ASSERT_EQ(RotaryControl(1, 2), nullptr);
    AuxPanelCalls().ReassignAuxSendsControllers(*f, 1, 2, 4);
    for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(RotaryControl(1, c), Cell(*f, c, tSlot::csGain)) << c;
    EXPECT_EQ(f->GetAssociatedButton(Cell(*f, 4, tSlot::csGain)->MessageHeader), Cell(*f, 4, tSlot::csOn));
    // While the screen's KLANG panel is open it holds strips 6 .. 12 of the first row: the form
    // binds strips 1 .. 5 only, and the panel gives the others back the same way.
    TTouchForm* klang = CreateForm<TTouchForm>(Surface.get());
    ChannelFormGlobals().Screens[1].KlangForm = klang;
    for (int32_t c = 0; c < 8; ++c) tSurfaceAssigner::AssignRotary(Section().GetAuxRotary(0, c), nullptr);
    f->AssignModules();
    for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(RotaryControl(1, c), c < 5 ? Cell(*f, c, tSlot::csGain) : nullptr) << c;
    AuxPanelCalls().ReassignAuxSendsControllers(*f, 1, 6, 12);
    for (int32_t c = 5; c < 8; ++c) EXPECT_EQ(RotaryControl(1, c), Cell(*f, c, tSlot::csGain)) << c;
    ChannelFormGlobals().Screens[1].KlangForm = nullptr;
    klang->Close();
    f->Close();
    ProcessInputQueue();
}

// What the cells show of the model: the on key's glyph from the send's on and node solo, the
// labels red for the channel's, the aux's or the node's safe, the pan's marks red while linked.
TEST_F(EightAuxes, TheCellsShowOnSoloSafesAndPanLink) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    auto set = [](tController* C, float V) {
        ASSERT_NE(C, nullptr);
        C->SetFromSnapshot(true, V);
        Settle();
    };
    const struct {
        float On, Solo;
        uint16_t Glyph;
    } glyphs[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
    for (const auto& g : glyphs) {
        set(Send(2, 2), g.On);
        set(Send(2, 10), g.Solo);
        EXPECT_EQ(Cell(*f, 1, tSlot::csOn)->GlyphIndex(), g.Glyph) << g.On << g.Solo;
    }
    tController* channelSafe = Input->FindController(mtFader, 0, 242);
    tController* auxSafe = Console()->FindChannel(ctAuxOutputs, 4)->FindController(mtFader, 0, 242);
    const struct {
        float Channel, Aux, Node;
        TColor Cell3, Cell4, Cell5;
    } safes[] = {{0, 0, 0, clWhite, clWhite, clWhite},
                 {0, 1, 0, clWhite, 0x0000D8, clWhite},
                 {0, 0, 1, 0x0000D8, clWhite, clWhite},
                 {1, 0, 0, 0x0000D8, 0x0000D8, 0x0000D8}};
    for (const auto& c : safes) {
        SCOPED_TRACE(std::to_string(c.Channel) + std::to_string(c.Aux) + std::to_string(c.Node));
        set(channelSafe, c.Channel);
        set(auxSafe, c.Aux);
        set(Send(3, 242), c.Node);
        EXPECT_EQ(Cell(*f, 2, tSlot::csLabel)->Font().Color(), c.Cell3);
        EXPECT_EQ(Cell(*f, 3, tSlot::csLabel)->Font().Color(), c.Cell4);
        EXPECT_EQ(Cell(*f, 4, tSlot::csLabel)->Font().Color(), c.Cell5);
    }
    auto* pan = dynamic_cast<tHSlider32*>(Cell(*f, 6, tSlot::csPan));
    ASSERT_NE(pan, nullptr);
    set(Send(7, 5), 1);
    EXPECT_EQ(pan->MarkColour, 0x0000FFu);
    set(Send(7, 5), 0);
    EXPECT_EQ(pan->MarkColour, clWhite);
    set(Send(1, 8), 2);
    EXPECT_EQ(Cell(*f, 0, tSlot::csNodal)->Value(), 2);
    f->Close();
    ProcessInputQueue();
}

// A console of 260 inputs and 2 auxes.
class ManyInputs : public AuxSendsFormFixture {
protected:
    ManyInputs() {
        SessionRecord = treetest::SmallRec({260}, {2});
        SessionRecord.BussingMode = 1;
    }
};

// The nodal lamp of a send that has processing shows the third glyph for a channel numbered
// above 255 (inputs 257 and on) and the second below; a bypassed node shows the first for both.
TEST_F(ManyInputs, ProcessingOfAChannelNumberedAbove255ShowsTheThirdGlyph) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        uint16_t ID;
        float Nodal;
        int32_t Shown;
    } cases[] = {{0x0100, 2, 2}, {0x01FF, 2, 2}, {0x0200, 2, 3}, {0x0203, 2, 3}, {0x0203, 1, 1}, {0x0100, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ID) + " " + std::to_string(c.Nodal));
        tChannel* channel = Console()->FindChannelID(c.ID);
        ASSERT_NE(channel, nullptr);
        const auto band = static_cast<uint8_t>(Console()->FindChannel(ctAuxOutputs, 2)->DataRec.ID);
        tController* nodal = channel->FindController(mtAuxSend, band, 8);
        ASSERT_NE(nodal, nullptr);
        nodal->SetFromSnapshot(true, 0);
        Settle();
        f->SetChannel(channel);
        nodal->SetFromSnapshot(true, c.Nodal);
        Settle();
        EXPECT_EQ(Cell(*f, 1, tSlot::csNodal)->Value(), c.Shown);
        // Set before the channel is shown, too.
        f->SetChannel(nullptr);
        f->SetChannel(channel);
        EXPECT_EQ(Cell(*f, 1, tSlot::csNodal)->Value(), c.Shown);
    }
    f->Close();
    ProcessInputQueue();
}

// The header row by the channel's kind: an aux names itself by its buss trim's name, a group
// buss has no nodal processing keys; fingers on "presets" open the screen's presets list and on
// CLOSE close the form, which gives the strips their rows back.
TEST_F(EightAuxes, TheHeaderFollowsTheChannelKindAndItsKeysAct) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    EXPECT_FALSE(f->KlangSelectButton->Visible());
    EXPECT_FALSE(f->AuxNodesToFaders->Visible());
    EXPECT_EQ(f->AuxSendsChannelLabel->MessageHeader, 0x0001FFu);
    tChannel* group = Console()->FindChannel(ctGroupOutputs, 1);
    tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
    ASSERT_TRUE(group && aux);
    const struct {
        tChannel* Channel;
        uint32_t LabelHeader;
        bool Processing;
    } kinds[] = {{group, 0x000BFF, false}, {aux, 0x000BFF, true}, {Input, 0x0001FF, true}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Channel->DataRec.ID);
        f->ProcessingEditMode = 1;
        f->BypassProcessingButton->SetValue(1);
        f->SetChannel(k.Channel);
        EXPECT_EQ(f->AuxSendsChannelLabel->MessageHeader, k.LabelHeader);
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{f->NodalProcessingLabel, f->AddProcessingButton,
                                                                    f->BypassProcessingButton, f->RemoveProcessingButton})
            EXPECT_EQ(c->Visible(), k.Processing) << c->Name();
        EXPECT_EQ(f->ProcessingEditMode, k.Processing ? 1 : -1);
        EXPECT_EQ(f->BypassProcessingButton->Value(), k.Processing ? 1 : 0);
        EXPECT_EQ(f->Top(), 385);
        f->SetBounds(0, 0, f->Width(), f->Height());
    }
    // A changed channel lets go of the rows until its strip binds them again.
    EXPECT_EQ(RotaryControl(1, 0), nullptr);
    f->AssignModules();
    Tap(*f, *f->PresetsButton);
    EXPECT_NE(PresetsForms()[1], nullptr);
    const std::weak_ptr<bool> alive = f->AliveToken();
    tIndicator32* cell1 = Cell(*f, 0, tSlot::csGain);
    ASSERT_EQ(RotaryControl(1, 0), cell1);
    Tap(*f, *f->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(ChannelFormGlobals().Screens[1].AuxSendsForm, nullptr);
    EXPECT_EQ(PresetsForms()[1], nullptr);
    // The input strips (1 and 3) bind their rows again, row 1 on their first send row's level;
    // the other strips have no strip form: no rotary of the row holds a control of the closed form.
    for (int32_t c = 0; c < 12; ++c) {
        const TChannelForm* strip = c == 0 || c == 2 ? BankStripForm(BankA, c + 1) : nullptr;
        const TComponent* own = strip && !strip->Sends.empty() ? strip->Sends[0].SendGain() : nullptr;
        EXPECT_EQ(RotaryControl(1, c), own) << c;
        if (c == 0 || c == 2) { EXPECT_NE(own, nullptr) << c; }
    }
}

// On the centre screen a finger on a cell hands its knob to the touch-turn encoder with the on
// key; shift hands over the pan (a stereo aux) or the level (a mono one) with the pick-off point.
TEST_F(EightAuxes, OnTheCentreScreenShiftHandsTheEncoderOver) {
    auto* f = CreateForm<TAuxSendsForm>(Surface.get());
    f->UsesTouchTurn = true;
    f->SetChannel(Input);
    OnItsOwn(*f);
    const struct {
        int32_t Cell;
        bool Shift;
        tSlot Rotary;
    } cases[] = {{6, true, tSlot::csPan}, {6, false, tSlot::csGain}, {1, true, tSlot::csGain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cell) + (c.Shift ? " shift" : ""));
        Tap(*f, *Cell(*f, c.Cell, tSlot::csGain));
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), Cell(*f, c.Cell, tSlot::csGain));
        EXPECT_EQ(f->LastSelectedSendIndex, c.Cell);
        f->SwitchShiftIndicators(c.Shift);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), Cell(*f, c.Cell, c.Rotary));
    }
    f->Close();
    ProcessInputQueue();
}

// Leaving a channel (another channel, or closing) ends its node solos; the copy key closes an
// open channel copy panel and, turned on, asks for a new one of scope 2 naming the key.
TEST_F(EightAuxes, LeavingAChannelEndsItsNodeSolosAndTheCopyKeyAsksForTheCopyPanel) {
    struct tCopyPanel : tChannelCopyCalls {
        std::vector<std::string> Calls;
        const tIndicator32* Button = nullptr;
        void CloseChannelCopyForm() override { Calls.push_back("close"); }
        void OpenChannelCopyForm(tIndicator32& CallingButton, int32_t Scope) override {
            Button = &CallingButton;
            Calls.push_back("open " + std::to_string(Scope));
        }
        void ForgetCallingButton(tIndicator32& CallingButton) override {
            Calls.push_back(&CallingButton == Button ? "forget the key" : "forget another");
        }
    } copy;
    tUpwardOverride<tChannelCopyCalls> registered(&copy);
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    for (int32_t aux : {2, 5}) Send(aux, 10)->SetFromSnapshot(true, 1);
    Settle();
    Tap(*f, *f->ExpCopyToButton);
    EXPECT_EQ(copy.Calls, (std::vector<std::string>{"close", "open 2"}));
    EXPECT_EQ(copy.Button, f->ExpCopyToButton);
    tChannel* other = Console()->FindChannelID(0x0101);
    f->SetChannel(other);
    Settle();
    for (int32_t aux : {2, 5}) EXPECT_EQ(Send(aux, 10)->NextValue, 0.0f) << aux;
    EXPECT_EQ(copy.Calls.back(), "close");
    copy.Calls.clear();
    Tap(*f, *f->ExpCopyToButton);
    EXPECT_EQ(copy.Calls, (std::vector<std::string>{"close"}));
    other->FindController(mtAuxSend, static_cast<uint8_t>(Console()->FindChannel(ctAuxOutputs, 3)->DataRec.ID), 10)
        ->SetFromSnapshot(true, 1);
    Settle();
    f->Close();
    Settle();
    EXPECT_EQ(copy.Calls.back(), "forget the key");
    EXPECT_EQ(other->FindController(mtAuxSend, static_cast<uint8_t>(Console()->FindChannel(ctAuxOutputs, 3)->DataRec.ID), 10)
                  ->NextValue,
              0.0f);
    MainThreadQueue().Drain();
}

} // namespace

} // namespace zx::test_AuxSendsFormTest
