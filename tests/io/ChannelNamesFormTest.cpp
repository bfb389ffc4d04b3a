// The channel names keyboard on a wired console: the grid's words by capitalisation, naming
// a channel by words and keys, custom names edited on one keyboard shown on another, and
// custom cells edited in place with the on-screen keyboard through touches.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "io/forms/ChannelNamesForm.h"
#include "platform/widgets/Input.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelNamesFormTest {

namespace {

class ChannelNamesForm : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("names.ses", 14);
        tLoadContext context;
        context.ConsoleType = 14;
        ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
        Input = Console()->FindChannelID(0x0100);
        ASSERT_NE(Input, nullptr);
    }
    void TearDown() override {
        for (TChannelNamesForm* f : Made) f->Free();
        MainFormFixture::TearDown();
    }
    TChannelNamesForm& Open() {
        auto* f = CreateForm<TChannelNamesForm>(nullptr);
        Made.push_back(f);
        f->SetChannel(Input, 0);
        return *f;
    }
    static int32_t LineOf(const std::string& Word) {
        const auto& w = BuiltInChannelNames();
        for (size_t i = 0; i < w.size(); ++i)
            if (Word == w[i]) return static_cast<int32_t>(i);
        return -1;
    }
    tChannel* Input = nullptr;
    std::vector<TChannelNamesForm*> Made;
};

TEST_F(ChannelNamesForm, TheGridShowsTheWordsInTheChosenCapitals) {
    TChannelNamesForm& f = Open();
    const int32_t hihat = LineOf("hi-hat"), twelve = LineOf("12 string");
    EXPECT_EQ(f.Cells[static_cast<size_t>(hihat)]->Caption(), "hi-hat");
    Click(*f.InitialCapButton);
    EXPECT_EQ(f.Cells[static_cast<size_t>(hihat)]->Caption(), "Hi-hat");
    EXPECT_EQ(f.Cells[static_cast<size_t>(twelve)]->Caption(), "12 string");
    Click(*f.CapsButton);
    EXPECT_EQ(f.Cells[static_cast<size_t>(hihat)]->Caption(), "HI-HAT");
    EXPECT_EQ(f.InitialCapButton->Value(), 0);
    Click(*f.CapsButton);
    EXPECT_EQ(f.Cells[static_cast<size_t>(hihat)]->Caption(), "hi-hat");
}

TEST_F(ChannelNamesForm, WordsAndKeysNameTheChannel) {
    Input->DataRec.Title = "Tom";
    TChannelNamesForm& f = Open();
    Click(*f.KeyButtons[2]);
    EXPECT_EQ(Input->DataRec.Title.str(), "Tom 2");
    Click(*f.KeyButtons[2]);
    EXPECT_EQ(Input->DataRec.Title.str(), "Tom 22");
    const int32_t kick = LineOf("kick"), top = LineOf("top");
    f.CellClick(kick / 12, kick % 12);
    EXPECT_EQ(Input->DataRec.Title.str(), "Tom 22 kick");
    f.CellClick(top / 12, top % 12);
    EXPECT_EQ(Input->DataRec.Title.str(), "Tom 22 kick top");
    Click(*f.ClearButton);
    EXPECT_EQ(Input->DataRec.Title.str(), "");
    f.CellClick(kick / 12, kick % 12);
    EXPECT_EQ(Input->DataRec.Title.str(), "kick");
}

TEST_F(ChannelNamesForm, ACustomNameEditedOnOneKeyboardShowsOnAnother) {
    TChannelNamesForm& a = Open();
    TChannelNamesForm& b = Open();
    Click(*a.CustomButton);
    EXPECT_TRUE(ChannelNamesForms().Custom);
    EXPECT_EQ(ChannelNamesForms().Forms.size(), 2u);
    Click(*a.EditButton);
    ASSERT_TRUE(a.Editing());
    a.CellEdited(1, 2, "Lead Vox");   // line 14
    EXPECT_EQ(ChannelNamesList().Lines[14], "Lead Vox");
    EXPECT_EQ(b.Cells[14]->Caption(), "Lead Vox");
    // While editing a click names nothing.
    a.CellClick(1, 2);
    EXPECT_NE(Input->DataRec.Title.str(), "Lead Vox");
    // An empty custom cell does nothing.
    Click(*a.EditButton);
    const std::string before = Input->DataRec.Title.str();
    a.CellClick(0, 0);
    EXPECT_EQ(Input->DataRec.Title.str(), before);
}

// A touch on a drawn control of the form, then its release.
void TouchOn(TChannelNamesForm& F, const TControl& C) {
    const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
    SimulateTouch(F, TTouchAction::Down, x, y);
    SimulateTouch(F, TTouchAction::Up, x, y);
}

// The keyboard's key that types C.
tPXButton32& KeyFor(TKeyPadForm& Pad, char C) {
    for (tPXButton32* k : Pad.CharacterKeys)
        if (uint8_t(k->Tag & 0xFF) == uint8_t(C)) return *k;
    ADD_FAILURE() << "no key for " << C;
    return *Pad.CanButton;
}

TEST_F(ChannelNamesForm, CustomCellsAreEditedInPlaceWithTheOnScreenKeyboard) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommandText = [&](uint16_t Section, uint16_t SubID, int32_t Index, const std::string& Text) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " + Text);
    };
    TChannelNamesForm& a = Open();
    TChannelNamesForm& b = Open();
    a.Show();
    ChannelNamesList().SetLine(11, "Gtr");
    TouchOn(a, *a.CustomButton);
    TouchOn(a, *a.EditButton);
    ASSERT_TRUE(a.Editing());
    const auto type = [&](const std::string& Text) {
        TKeyPadForm* pad = KeyPadForEdit(a.CellEditor);
        ASSERT_NE(pad, nullptr);
        for (char c : Text) {
            tPXButton32& k = KeyFor(*pad, c);
            const int32_t x = k.Left() + k.Width() / 2, y = k.Top() + k.Height() / 2;
            SimulateTouch(*pad, TTouchAction::Down, x, y);
            SimulateTouch(*pad, TTouchAction::Up, x, y);
        }
    };

    // The bottom row (the keyboard opens above it): cell (0, 11) is line 11. The editor opens
    // over it with its text, the keyboard beside it.
    TouchOn(a, *a.Cells[11]);
    ASSERT_NE(a.CellEditor, nullptr);
    EXPECT_EQ(a.EditLine, 11);
    EXPECT_EQ(a.CellEditor->BoundsRect(), a.Cells[11]->BoundsRect());
    EXPECT_EQ(a.CellEditor->Text(), "Gtr");
    a.CellEditor->SetSelStart(3);
    type("2");
    EXPECT_EQ(ChannelNamesList().Lines[11], "Gtr");   // nothing stored while typing
    // Another cell: the first is stored (and sent on), editing goes on at the new one.
    TouchOn(a, *a.Cells[23]);
    EXPECT_EQ(ChannelNamesList().Lines[11], "Gtr2");
    EXPECT_EQ(b.Cells[11]->Caption(), "Gtr2");
    EXPECT_EQ(a.EditLine, 23);
    type("bv");
    // OK on the keyboard stores it and ends the editing.
    TKeyPadForm* pad = KeyPadForEdit(a.CellEditor);
    ASSERT_NE(pad, nullptr);
    TouchOn(a, *a.Cells[23]);   // a touch on the same cell keeps it open
    type("s");
    {
        const int32_t x = pad->ReturnButton->Left() + pad->ReturnButton->Width() / 2;
        const int32_t y = pad->ReturnButton->Top() + pad->ReturnButton->Height() / 2;
        SimulateTouch(*pad, TTouchAction::Down, x, y);
        SimulateTouch(*pad, TTouchAction::Up, x, y);
    }
    MainThreadQueue().Drain();   // the key reaches the editor as a posted message
    EXPECT_EQ(ChannelNamesList().Lines[23], "bvs");
    EXPECT_EQ(a.EditLine, -1);
    EXPECT_FALSE(a.CellEditor->Visible());

    // Escape gives the line back.
    TouchOn(a, *a.Cells[35]);
    type("xx");
    SimulateKey(*a.CellEditor, VK_ESCAPE, char(VK_ESCAPE));
    EXPECT_EQ(ChannelNamesList().Lines[35], "");
    EXPECT_EQ(a.EditLine, -1);
    // Releasing "edit" stores what was typed and ends the editing.
    TouchOn(a, *a.Cells[47]);
    type("kick");
    TouchOn(a, *a.EditButton);
    EXPECT_FALSE(a.Editing());
    EXPECT_EQ(ChannelNamesList().Lines[47], "kick");
    EXPECT_EQ(a.EditLine, -1);
    EXPECT_EQ(sent, (std::vector<std::string>{"130/1 11 Gtr2", "130/1 23 bvs", "130/1 47 kick"}));
}

} // namespace

}  // namespace zx::test_ChannelNamesFormTest
