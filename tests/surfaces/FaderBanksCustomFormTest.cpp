// The custom fader banks editor, wired as the program is and driven by touches and keys: its
// layer columns, the three modes, slot selection and what it enables, the two-slot commands
// (swap, copy onto a locked bank), clearing after a confirmation, and bank and layer names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "snapshots/forms/NotesStyleForm.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/TestHex.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"

namespace zx::test_FaderBanksCustomFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class FaderBanksCustomFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links.emplace();
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t s, uint16_t id, int32_t i, bool also, int32_t v) {
            Mirrored.push_back(std::to_string(s) + "/" + std::to_string(id) + " " + std::to_string(i) + " " +
                               (also ? "all " : "") + std::to_string(v));
        };
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
        // Banks "B0".."B5": B0..B2 on surface 1 layer 0 banks 1..3, B3 on surface 2 layer 1
        // bank 2, B4 on the master section bank 1, B5 on surface 3 layer 0 bank 1.
        const struct {
            int32_t S, L, B;
        } slots[] = {{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {2, 1, 2}, {0, 0, 1}, {3, 0, 1}};
        for (int32_t i = 0; i < 6; ++i) {
            tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
            b->Name = std::string("B").append(std::to_string(i));
            b->SubName = std::string("sub").append(std::to_string(i));
            b->LCDColour = 0x102030u * uint32_t(i + 1);
            b->ChannelIDs[0] = uint16_t(0x0101 + i);
            *tFaderBanks::Slot(slots[i].S, slots[i].L, slots[i].B) = int16_t(i);
        }
    }
    void TearDown() override {
        if (FaderBanksCustomForm()) FaderBanksCustomForm()->Free();
        Links.reset();
        TouchFixture::TearDown();
    }
    TFaderBanksCustomForm& Open() {
        CommandList().Execute(FaderBanksCommandSection, fbFaderBanksPanel, 0, -1, false);
        TFaderBanksCustomForm* f = FaderBanksCustomForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    TLayerBanksFrame& Frame(int32_t S, int32_t L) { return *FaderBanksCustomForm()->LayerBanksFrames[size_t(S)][size_t(L)]; }
    // A touch on a bank row (1..6) of a layer column.
    void TapBank(int32_t S, int32_t L, int32_t Row, int32_t Line = 0) {
        TLayerBanksFrame& f = Frame(S, L);
        const TPoint c = Centre(*f.BankLabels[size_t(Row - 1)][size_t(Line)]);
        Tap(*FaderBanksCustomForm(), f.Left() + c.X, f.Top() + c.Y);
    }
    static int16_t SlotOf(int32_t S, int32_t L, int32_t B) { return *tFaderBanks::Slot(S, L, B); }

    std::optional<testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Mirrored;
};

// The columns sit side by side from each panel's base; every row shows its bank's names and
// colour, empty slots nothing.
TEST_F(FaderBanksCustomFormTest, TheColumnsShowEveryBankSlot) {
    TFaderBanksCustomForm& f = Open();
    EXPECT_EQ(f.Caption(), "FaderBanksCustomForm");
    EXPECT_EQ(f.ClientWidth(), 1561);
    EXPECT_GE(f.ClientHeight(), f.Layer1BanksFrame->Top() + f.Layer1BanksFrame->Height());
    EXPECT_EQ(f.LayerBanksFrames[0][1], nullptr);
    const int32_t w = TLayerBanksFrame::FrameWidth;
    for (int32_t s = 1; s <= 3; ++s) {
        const int32_t base =
            s == 1 ? f.Layer1BanksFrame->Left() : (s == 2 ? f.VLine2Bevel->Left() : f.VLine1Bevel->Left()) + 8;
        for (int32_t l = 0; l <= 5; ++l) {
            TLayerBanksFrame& col = Frame(s, l);
            EXPECT_EQ(col.Left(), base + l * w) << s << " " << l;
            EXPECT_EQ(col.Top(), f.Layer1BanksFrame->Top());
            EXPECT_EQ(col.LayerNumberLabel->Caption(), "LAYER " + std::to_string(l + 1));
            EXPECT_EQ(col.VLineBevel->Visible(), l != 5);
            // Columns of one panel do not overlap the next panel's.
            if (s < 3) {
                EXPECT_LT(col.Left() + w, s == 1 ? f.VLine2Bevel->Left() + 1 : f.VLine1Bevel->Left() + 1);
            }
        }
    }
    EXPECT_EQ(Frame(1, 0).BankLabels[1][0]->Caption(), "B1");
    EXPECT_EQ(Frame(1, 0).BankLabels[1][1]->Caption(), "sub1");
    EXPECT_EQ(Frame(1, 0).BankColourBevels[1]->BorderColour1(), 0x102030u * 2);
    EXPECT_EQ(Frame(2, 1).BankLabels[1][0]->Caption(), "B3");
    EXPECT_EQ(Frame(0, 0).BankLabels[0][0]->Caption(), "B4");
    EXPECT_EQ(Frame(1, 0).BankLabels[3][0]->Caption(), "");
    EXPECT_EQ(Frame(1, 0).BankColourBevels[3]->BorderColour1(), 0u);
    EXPECT_EQ(f.SelectBanksButton->Value(), 1);
}

// The three mode keys act as a group; "Bank Switch" is a command that reaches every console and
// a touched bank then goes on its surface.
TEST_F(FaderBanksCustomFormTest, ModeKeysAndBankSwitching) {
    TOwned<TSurfaceForm> right = MakeOwned<TSurfaceForm>(nullptr, 1);
    TFaderBanksCustomForm& f = Open();
    TapControl(f, *f.SelectBanksButton);
    EXPECT_EQ(f.SelectBanksButton->Value(), 1);
    EXPECT_TRUE(Mirrored.empty());

    TapControl(f, *f.BankSwitchButton);
    EXPECT_EQ(f.BankSwitchButton->Value(), 1);
    EXPECT_EQ(f.SelectBanksButton->Value(), 0);
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"1700/22 0 all 1"}));
    // The surfaces' current banks light up.
    EXPECT_EQ(Frame(1, 0).HighlightedBank(), 1);
    EXPECT_EQ(Frame(2, 1).HighlightedBank(), 0);

    TapBank(1, 0, 3);
    EXPECT_EQ(Session().ConsoleLayout.Layout(1).CurrentBank[0], 3);
    EXPECT_EQ(Frame(1, 0).HighlightedBank(), 3);
    EXPECT_EQ(f.SelectedBank, 0);

    // A macro toggles the mode back.
    CommandList().Execute(FaderBanksCommandSection, fbEnableBankSwitching, 0, -1, false);
    EXPECT_EQ(f.BankSwitchButton->Value(), 0);
    EXPECT_EQ(f.SelectBanksButton->Value(), 1);
    EXPECT_EQ(Frame(1, 0).HighlightedBank(), 0);

    TapControl(f, *f.EditNamesButton);
    EXPECT_EQ(f.SelectBanksButton->Value(), 0);
    EXPECT_TRUE(Frame(3, 2).BankLabels[5][1]->Editable());
}

// A selected slot enables the bank keys; the bridge lock keys show only for the master section
// and the centre panel; an empty slot disables everything.
TEST_F(FaderBanksCustomFormTest, SelectingASlotShowsItsValues) {
    ChannelBanks()->Bank(5)->BankLocked = 1;
    ChannelBanks()->Bank(5)->OverviewVisible = 3;
    TFaderBanksCustomForm& f = Open();
    EXPECT_FALSE(f.SwopBankButton->Enabled());
    const struct {
        int32_t S, L, B;
        bool Enabled, Bridge;
    } cases[] = {{1, 0, 2, true, false}, {2, 1, 2, true, false}, {0, 0, 1, true, true},
                 {3, 0, 1, true, true},  {1, 0, 5, false, false}};
    for (const auto& c : cases) {
        TapBank(c.S, c.L, c.B);
        EXPECT_EQ(f.SelectedSurface, c.S);
        EXPECT_EQ(f.SelectedBank, c.B);
        EXPECT_EQ(Frame(c.S, c.L).HighlightedBank(), c.B);
        EXPECT_TRUE(Frame(c.S, c.L).SelectedBankBevel->Visible());
        EXPECT_EQ(Frame(c.S, c.L).SelectedBankBevel->Top(), Frame(c.S, c.L).BankColourBevels[size_t(c.B - 1)]->Top() - 2);
        for (tPXButton32* b : {f.SwopBankButton, f.ClearBankButton, f.LockBankButton, f.LargeOverviewButton})
            EXPECT_EQ(b->Enabled(), c.Enabled) << c.S << " " << b->Name();
        EXPECT_EQ(f.LCDColourButton->Enabled(), c.Enabled);
        EXPECT_EQ(f.LockUpperMetersButton->Visible(), c.Bridge) << c.S;
    }
    TapBank(3, 0, 1);
    EXPECT_EQ(f.LockBankButton->Value(), 1);
    EXPECT_EQ(f.LargeOverviewButton->Value(), 1);
    EXPECT_EQ(f.OverviewButton->Value(), 0);
    EXPECT_EQ(Frame(1, 0).HighlightedBank(), 0);
    EXPECT_FALSE(Frame(1, 0).SelectedBankBevel->Visible());
}

// Swap: the key waits for the second slot (touching the selected one again does nothing), then
// the two slots exchange their banks.
TEST_F(FaderBanksCustomFormTest, SwapExchangesTheTwoSlotsTouched) {
    TFaderBanksCustomForm& f = Open();
    TapBank(1, 0, 1);
    TapControl(f, *f.SwopBankButton);
    EXPECT_EQ(f.SelectingBankCommand, fbSwapBanks);
    EXPECT_TRUE(f.CommandMessageLabel->Visible());
    EXPECT_EQ(f.CommandMessageLabel->Caption(), "Please select bank to Swap with");
    TapBank(1, 0, 1);
    EXPECT_EQ(f.SelectingBankCommand, fbSwapBanks);
    EXPECT_EQ(SlotOf(1, 0, 1), 0);

    TapBank(2, 1, 2);
    EXPECT_EQ(SlotOf(1, 0, 1), 3);
    EXPECT_EQ(SlotOf(2, 1, 2), 0);
    EXPECT_EQ(f.SelectingBankCommand, 0);
    EXPECT_EQ(f.SwopBankButton->Value(), 0);
    EXPECT_FALSE(f.CommandMessageLabel->Visible());
    EXPECT_EQ(Frame(1, 0).BankLabels[0][0]->Caption(), "B3");
    EXPECT_EQ(Frame(2, 1).BankLabels[1][0]->Caption(), "B0");
}

// Copying onto a locked bank is refused with the lock warning; nothing is copied.
TEST_F(FaderBanksCustomFormTest, CopyOntoALockedBankIsRefused) {
    ChannelBanks()->Bank(2)->BankLocked = 1;
    TFaderBanksCustomForm& f = Open();
    const int32_t banks = ChannelBanks()->Count();
    TapBank(1, 0, 1);
    TapControl(f, *f.CopyBankButton);
    EXPECT_EQ(f.CommandMessageLabel->Caption(), "Please select bank to copy to");
    TapBank(1, 0, 3);
    EXPECT_EQ(SlotOf(1, 0, 3), 2);
    EXPECT_EQ(ChannelBanks()->Count(), banks);
    EXPECT_EQ(ChannelBanks()->Bank(2)->Name.str(), "B2");
    EXPECT_EQ(f.CopyBankButton->Value(), 0);
    EXPECT_EQ(f.SelectingBankCommand, 0);
    bool warned = false;
    for (int32_t i = 0; i < Main->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWarningForm*>(Main->Components(i)))
            warned = warned || w->MessageMemo->Lines() ==
                                   std::vector<std::string>{"This bank cannot be overwritten without unlocking it"};
    EXPECT_TRUE(warned);
}

// Clearing asks first; while it asks the mode keys are disabled; "yes" empties the bank.
TEST_F(FaderBanksCustomFormTest, ClearingAsksForConfirmation) {
    TFaderBanksCustomForm& f = Open();
    TapBank(1, 0, 2);
    TapControl(f, *f.ClearBankButton);
    EXPECT_EQ(f.ClearBankButton->Value(), 0);
    tConfirmForm* confirm = f.ConfirmForm;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->MessageMemo->Lines(),
              std::vector<std::string>{"Are you sure you want to clear the selected bank?"});
    EXPECT_FALSE(f.EditNamesButton->Enabled());
    EXPECT_FALSE(f.BankSwitchButton->Enabled());
    // Touching a bank while it asks changes nothing.
    TapBank(1, 0, 3);
    EXPECT_EQ(f.SelectedBank, 2);
    TapControl(*confirm, *confirm->YesButton);
    Flush();
    EXPECT_EQ(f.ConfirmForm, nullptr);
    EXPECT_TRUE(f.EditNamesButton->Enabled());
    EXPECT_TRUE(ChannelBanks()->BankEmpty(1));
    EXPECT_EQ(SlotOf(1, 0, 2), 1);
}

// Names typed into a bank label (either line) or a layer's name label are stored.
TEST_F(FaderBanksCustomFormTest, BankAndLayerNamesAreEditedInPlace) {
    TFaderBanksCustomForm& f = Open();
    TapControl(f, *f.EditNamesButton);
    auto type = [](tPXLabel32& Label, TLayerBanksFrame& Column, const std::string& Text) {
        const TPoint c = Centre(Label);
        Tap(*FaderBanksCustomForm(), Column.Left() + c.X, Column.Top() + c.Y);
        ASSERT_NE(Label.Editor, nullptr) << Label.Name();
        TEdit& editor = *Label.Editor;
        editor.SetText("");
        for (char ch : Text) SimulateKey(editor, uint16_t(toupper(ch)), ch);
        SimulateKey(editor, VK_RETURN, char(VK_RETURN));
        Flush();
    };
    type(*Frame(2, 3).LayerNameLabel, Frame(2, 3), "Horns");
    type(*Frame(1, 0).BankLabels[2][0], Frame(1, 0), "Drums");
    type(*Frame(1, 0).BankLabels[2][1], Frame(1, 0), "Kit");
    EXPECT_EQ(ChannelBanks()->Bank(2)->Name.str(), "Drums");
    EXPECT_EQ(ChannelBanks()->Bank(2)->SubName.str(), "Kit");
    EXPECT_EQ(tFaderBanks::LayerName(2, 3), "Horns");
    EXPECT_EQ(f.SelectedBank, 0);

    // The exclude key of a layer.
    const TPoint c = Centre(*Frame(3, 4).OmitLayerButton);
    Tap(f, Frame(3, 4).Left() + c.X, Frame(3, 4).Top() + c.Y);
    EXPECT_TRUE(tFaderBanks::LayerOmitted(3, 4));
}

// Colours to hue, saturation and lightness and back, worked out by hand.
TEST(ColourPickModel, ColoursGoToHueSaturationAndLightnessAndBack) {
    const struct {
        TColor Colour;
        double H, S, L;
    } rows[] = {
        {RGB(255, 0, 0), 0, 1, 0.5},
        {RGB(0, 255, 0), 1.0 / 3, 1, 0.5},
        {RGB(128, 128, 128), 0, 0, 128.0 / 255},
        {RGB(48, 32, 16), 1.0 / 12, 0.5, 32.0 / 255},
        {RGB(11, 28, 53), 0.6, 2.0 / 3, 32.0 / 255},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Colour);
        const tHSL hsl = ColourToHSL(r.Colour);
        // Within what rounding to bytes moves them.
        EXPECT_NEAR(hsl.Hue, r.H, 0.02);
        EXPECT_NEAR(hsl.Saturation, r.S, 0.02);
        EXPECT_NEAR(hsl.Lightness, r.L, 1e-9);
        EXPECT_EQ(HSLToColour({r.H, r.S, r.L}), r.Colour);
    }
}

// "select colour" opens the colour picker on the selected bank's colour; a touch in its field
// colours the bank through "Bank Button Colour"; the key closes it again, and a slot without a
// bank closes it too.
TEST_F(FaderBanksCustomFormTest, SelectColourOpensThePickerAndItsColoursColourTheBank) {
    TFaderBanksCustomForm& f = Open();
    TapBank(1, 0, 1);
    TapControl(f, *f.LCDColourButton);
    TColourPickForm* picker = f.ColourPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->TouchTurnTitle, "FADER BANK");
    EXPECT_EQ(picker->EditingColour, 0x102030u);
    EXPECT_EQ(picker->ColourBrightnessKnob->CurveValue(), 32.0f / 255);
    for (TControl* c : std::initializer_list<TControl*>{picker->TextSizeKnob, picker->TextColourButton,
                                                        picker->BackgroundColourButton, picker->BoldButton})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(picker->ClientWidth(), 301);

    // Hue (x + 1) / 175 = 0.6 and saturation 1 - (y + 1) / 156 = 2/3 at the knob's lightness 32/255.
    const TRect field = picker->ColourPicker->BoundsRect();
    Tap(*picker, field.Left + 104, field.Top + 51);
    const auto b = ChannelBanks()->Bank(0)->ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin() + 327, b.begin() + 331)), "0b 1c 35 00");
    EXPECT_EQ(f.LCDColourButton->Color(), RGB(11, 28, 53));
    EXPECT_EQ(picker->ColourChosen->Color(), RGB(11, 28, 53));

    // An empty swatch keeps the colour under edit; a filled one gives its colour to the bank.
    TapControl(*picker, *picker->CustomColours[0]);
    EXPECT_EQ(picker->CustomColours[0]->Color(), RGB(11, 28, 53));
    picker->SetColour(RGB(255, 0, 0));
    TapControl(*picker, *picker->CustomColours[0]);
    EXPECT_EQ(ChannelBanks()->Bank(0)->LCDColour, RGB(11, 28, 53));

    TapControl(f, *f.LCDColourButton);
    Flush();
    EXPECT_EQ(f.ColourPicker(), nullptr);
    EXPECT_EQ(f.LCDColourButton->Value(), 0);

    // Open again; selecting a slot without a bank closes it.
    TapControl(f, *f.LCDColourButton);
    ASSERT_NE(f.ColourPicker(), nullptr);
    TapBank(1, 0, 5);
    Flush();
    EXPECT_EQ(f.ColourPicker(), nullptr);
    EXPECT_EQ(f.LCDColourButton->Value(), 0);
}

} // namespace

} // namespace zx::test_FaderBanksCustomFormTest
