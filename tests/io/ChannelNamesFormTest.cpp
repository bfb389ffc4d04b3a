// The channel names keyboard on a wired console: the grid's words by capitalisation, naming
// a channel by words and keys, and custom names edited on one keyboard shown on another.
#include <gtest/gtest.h>

#include "foundation/Channel.h"
#include "io/ChannelNamesForm.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx {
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

} // namespace
} // namespace zx
