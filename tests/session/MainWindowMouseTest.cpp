// The converter's main window driven as a user drives it: mouse presses and releases delivered
// to the real windows by the window layer, so that what the list base, the channel grid and
// the main form make of them together is what is tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Input.h"
#include "platform/TextCodec.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ListForms.h"
#include "ui/TouchForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainWindowMouseTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class MainWindowMouse : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        TouchFormsGlobals().RestoreFormPlacements = false;
    }

    // The main form shown with a ZX7 session loaded: the grid shows one folded row per group.
    TMainForm& ShownWithSession() {
        TMainForm& f = MakeForm();
        f.Show();
        f.LoadSession(WriteSession("mouse.ses", 14));
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_NE(MainUnit().ChannelGridForm, nullptr);
        return f;
    }
    TChannelGridForm& Grid() { return *MainUnit().ChannelGridForm; }

    void ClickCell(int32_t Col, int32_t Row) {
        const TRect r = Grid().Grid->CellRect(Col, Row);
        ASSERT_FALSE(r.IsEmpty()) << "cell " << Col << "," << Row << " is not shown";
        ClickAt(*Grid().Grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    int32_t HeaderRow(uint8_t Type) {
        for (int32_t i = 0; i < Grid().GridList->Count(); ++i)
            if (Grid().EntryType(i) == Type) return i + 1;
        return 0;
    }
    int32_t ChannelRow(const tChannel* C) {
        for (int32_t i = 0; i < Grid().GridList->Count(); ++i)
            if (Grid().EntryChannel(i) == C) return i + 1;
        return 0;
    }
    static tChannel* ChannelOf(uint8_t Type, int32_t Index) {
        tGroup* g = Console()->FindGroup(Type);
        return g && Index < g->Count() ? g->Items(Index) : nullptr;
    }
    static bool Expanded(uint8_t Type) { return (ChannelGridGlobals().ExpandedKinds >> Type) & 1u; }
};

// ---- The channel grid ----

TEST_F(MainWindowMouse, AClickOnAGroupHeaderUnfoldsItAndASecondFoldsItAgain) {
    ShownWithSession();
    const struct {
        const char* Name;
        uint8_t Type;
        int32_t Col;
    } cases[] = {
        {"inputs, on the fold image", ctInputs, 0},
        {"inputs, on the group name", ctInputs, 1},
        {"auxes, on the kept paths", ctAuxOutputs, 3},
        {"group busses, on the group name", ctGroupOutputs, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int32_t headers = Grid().GridList->Count();
        const int32_t channels = Console()->FindGroup(c.Type)->Count();
        ASSERT_FALSE(Expanded(c.Type));
        ClickCell(c.Col, HeaderRow(c.Type));
        EXPECT_TRUE(Expanded(c.Type));
        ASSERT_EQ(Grid().GridList->Count(), headers + channels);
        EXPECT_EQ(ChannelRow(ChannelOf(c.Type, 0)), HeaderRow(c.Type) + 1);
        EXPECT_EQ(Grid().Grid->Cells(1, HeaderRow(c.Type) + 1), ChannelOf(c.Type, 0)->DataRec.Title.str());

        ClickCell(c.Col, HeaderRow(c.Type));
        EXPECT_FALSE(Expanded(c.Type));
        EXPECT_EQ(Grid().GridList->Count(), headers);
        EXPECT_EQ(ChannelRow(ChannelOf(c.Type, 0)), 0);
    }
    // The title row and the empty rows below the list fold nothing.
    ClickCell(1, 0);
    ClickCell(1, Grid().GridList->Count() + 1);
    EXPECT_EQ(ChannelGridGlobals().ExpandedKinds, 0u);
}

TEST_F(MainWindowMouse, AClickInTheKeepColumnTogglesTheChannelsMarkExactlyOnce) {
    ShownWithSession();
    ClickCell(1, HeaderRow(ctAuxOutputs));
    ClickCell(1, HeaderRow(ctGroupOutputs));
    const int32_t auxes = Console()->FindGroup(ctAuxOutputs)->Count();
    const struct {
        const char* Name;
        tChannel* Channel;
    } cases[] = {
        {"first aux", ChannelOf(ctAuxOutputs, 0)},
        {"last aux", ChannelOf(ctAuxOutputs, auxes - 1)},
        {"a group buss", ChannelOf(ctGroupOutputs, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Channel, nullptr);
        ASSERT_FALSE(Grid().DeletingChannel(c.Channel));
        ClickCell(3, ChannelRow(c.Channel));
        EXPECT_TRUE(Grid().DeletingChannel(c.Channel));
        // The header's kept paths follow the mark.
        ClickCell(3, ChannelRow(c.Channel));
        EXPECT_FALSE(Grid().DeletingChannel(c.Channel));
        // A click on the channel's name only chooses the row.
        ClickCell(1, ChannelRow(c.Channel));
        EXPECT_FALSE(Grid().DeletingChannel(c.Channel));
        EXPECT_TRUE(Expanded(ctAuxOutputs));
    }
}

TEST_F(MainWindowMouse, RowsSelectedByDragShiftAndCtrlClickOrShiftArrowsAreMarkedTogether) {
    ShownWithSession();
    ClickCell(1, HeaderRow(ctAuxOutputs));
    ASSERT_GE(Console()->FindGroup(ctAuxOutputs)->Count(), 5);
    auto aux = [](int32_t i) { return ChannelOf(ctAuxOutputs, i); };
    auto at = [&](int32_t i) {
        const TRect r = Grid().Grid->CellRect(1, ChannelRow(aux(i)));
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    auto press = [&](int32_t i, TShiftState Shift) {
        SimulateMouse(*Grid().Grid, TMouseAction::Down, mbLeft, at(i).X, at(i).Y, Shift);
    };
    auto release = [&](int32_t i, TShiftState Shift) {
        SimulateMouse(*Grid().Grid, TMouseAction::Up, mbLeft, at(i).X, at(i).Y, Shift);
    };
    auto clickName = [&](int32_t i, TShiftState Shift) {
        press(i, Shift);
        release(i, Shift);
    };
    const struct {
        const char* Name;
        std::function<void()> Select;
        std::vector<bool> Marked;   // auxes 0..4 after a click in the keep column of aux 2
    } cases[] = {
        {"dragged over the names",
         [&] {
             press(1, 0);
             SimulateMouse(*Grid().Grid, TMouseAction::Move, mbLeft, at(2).X, at(2).Y);
             SimulateMouse(*Grid().Grid, TMouseAction::Move, mbLeft, at(3).X, at(3).Y);
             release(3, 0);
         },
         {false, true, true, true, false}},
        {"Shift+click",
         [&] {
             clickName(3, 0);
             clickName(1, ssShift);
         },
         {false, true, true, true, false}},
        {"Ctrl+click",
         [&] {
             clickName(0, 0);
             clickName(2, ssCtrl);
             clickName(4, ssCtrl);
         },
         {true, false, true, false, true}},
        // As on the desktop: Ctrl+click on a selected row takes it out; the click in its keep
        // column then acts on it alone. A second Ctrl+click puts it back.
        {"Ctrl+click on a selected row",
         [&] {
             clickName(1, 0);
             clickName(3, ssShift);
             clickName(2, ssCtrl);
         },
         {false, false, true, false, false}},
        {"Ctrl+click twice on a selected row",
         [&] {
             clickName(1, 0);
             clickName(3, ssShift);
             clickName(2, ssCtrl);
             clickName(2, ssCtrl);
         },
         {false, true, true, true, false}},
        {"Shift+Down from the keyboard",
         [&] {
             clickName(2, 0);
             for (int i = 0; i < 2; ++i) SimulateKey(*Grid().Grid, VK_DOWN, 0, ssShift);
         },
         {false, false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Select();
        // The window system draws the selection before the next click.
        Application().ProcessMessages();
        ClickCell(3, ChannelRow(aux(2)));
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Grid().DeletingChannel(aux(i)), c.Marked[size_t(i)]) << "aux " << i;
        MouseClick(*Form->KeepAllButton);
        for (int32_t i = 0; i < 5; ++i) ASSERT_FALSE(Grid().DeletingChannel(aux(i)));
    }
    // The rows left selected after Ctrl+click took one out act together, without it.
    clickName(0, 0);
    clickName(3, ssShift);
    clickName(1, ssCtrl);
    Application().ProcessMessages();
    ClickCell(3, ChannelRow(aux(2)));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Grid().DeletingChannel(aux(i)), i == 0 || i == 2 || i == 3) << "aux " << i;
    MouseClick(*Form->KeepAllButton);
    // A plain click after a range selection marks only its own channel.
    clickName(1, 0);
    clickName(3, ssShift);
    clickName(4, 0);
    Application().ProcessMessages();
    ClickCell(3, ChannelRow(aux(4)));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Grid().DeletingChannel(aux(i)), i == 4) << "aux " << i;
}

TEST_F(MainWindowMouse, ClosingTheChannelListHidesItAndHelpShowsItAgain) {
    const struct {
        const char* Name;
        void (*Close)(TChannelGridForm& Grid);
    } cases[] = {
        {"the title bar's close button", [](TChannelGridForm& g) { MouseClick(*g.CloseButton); }},
        {"the window's close box", [](TChannelGridForm& g) { g.Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ChannelGridGlobals().ExpandedKinds = 0;
        TMainForm& f = ShownWithSession();
        TChannelGridForm* grid = &Grid();
        std::weak_ptr<bool> alive = grid->AliveToken();
        ClickCell(1, HeaderRow(ctAuxOutputs));
        tChannel* aux = ChannelOf(ctAuxOutputs, 1);
        ClickCell(3, ChannelRow(aux));
        ASSERT_TRUE(grid->DeletingChannel(aux));

        c.Close(*grid);
        f.PaintNow();   // a freed form would go now
        ASSERT_FALSE(alive.expired());
        EXPECT_EQ(MainUnit().ChannelGridForm, grid);
        EXPECT_FALSE(grid->Visible());
        // The notes show, and "help" says so: one click brings the grid back.
        EXPECT_EQ(f.NotesButton->Value(), 1);
        MouseClick(*f.NotesButton);
        EXPECT_TRUE(grid->Visible());
        EXPECT_EQ(f.NotesButton->Value(), 0);
        // Its list and marks are still there, and the grid still answers the mouse.
        EXPECT_TRUE(grid->DeletingChannel(aux));
        ClickCell(3, ChannelRow(aux));
        EXPECT_FALSE(grid->DeletingChannel(aux));

        // Closed again, the main form's buttons still work on it.
        ClickCell(3, ChannelRow(aux));
        ASSERT_TRUE(grid->DeletingChannel(aux));
        grid->Close();
        EXPECT_EQ(f.NotesButton->Value(), 1);
        MouseClick(*f.KeepAllButton);
        EXPECT_FALSE(grid->DeletingChannel(aux));
        MouseClick(*f.ZX9Button);
        EXPECT_EQ(DestinationChoice().DestConsoleType, 16);
        EXPECT_EQ(grid->StereoThreshold, 3);
        MouseClick(*f.DefaultDeletionsButton);
        EXPECT_EQ(f.DefaultDeletionsButton->Value(), 0);
        MouseClick(*f.NotesButton);
        EXPECT_TRUE(grid->Visible());

        f.Free();
        Form = nullptr;
        ASSERT_TRUE(alive.expired());
        EXPECT_EQ(MainUnit().ChannelGridForm, nullptr);
    }
}

// ---- Load Session ----

TEST_F(MainWindowMouse, LoadSessionGoesOffWhenTheDialogThatTookTheReleaseCloses) {
    const std::string good = WriteSession("good.ses", 19);
    const struct {
        const char* Name;
        bool Chosen;
        std::string File;
        uint8_t LoadedType;
    } cases[] = {
        {"dialog cancelled", false, "", 0},
        {"a session chosen", true, good, 19},
        {"a file that is no session", true, Folder + "/missing.ses", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMainForm& f = MakeForm();
        f.Show();
        tPXButton32& load = *f.LoadSessionButton;
        const TRect b = load.BoundsRect();
        auto drawn = [&] {
            std::vector<uint32_t> pixels;
            TBitmap32 shot = f.Snapshot();
            for (int32_t y = b.Top; y < b.Bottom; ++y)
                for (int32_t x = b.Left; x < b.Right; ++x) pixels.push_back(shot.Pixel(x, y));
            return pixels;
        };
        const std::vector<uint32_t> unpressed = drawn();
        int32_t asked = 0;
        bool heldWhileOpen = true;
        SetFileDialogHook([&](TOpenDialog& D) {
            ++asked;
            heldWhileOpen = load.TouchCount > 0 || GetCaptureControl() != nullptr;
            D.FileName = c.File;
            return c.Chosen;
        });
        // The dialog opens on the press and takes the release: the window never gets it.
        SimulateMouse(load, TMouseAction::Down, mbLeft, 10, 10);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(heldWhileOpen);
        EXPECT_EQ(load.Value(), 0);
        EXPECT_EQ(load.TouchCount, 0);
        EXPECT_EQ(drawn(), unpressed);
        EXPECT_EQ(Session().ConsoleType, c.LoadedType);
        // A release that does reach the window changes nothing more.
        SimulateMouse(load, TMouseAction::Up, mbLeft, 10, 10);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(load.Value(), 0);
        EXPECT_EQ(drawn(), unpressed);

        SetFileDialogHook(nullptr);
        f.Free();
        Form = nullptr;
        ResetSession();
    }
}

TEST_F(MainWindowMouse, AfterALoadTheWindowShowsTheDestinationSaveWrites) {
    const std::string good = WriteSession("good.ses", 14);
    const std::string other = WriteSession("other.ses", 19);
    const std::string bad = Folder + "/bad.ses";
    sessiontest::WriteBytes(bad, {0x43, 0x6F, 0x72});
    TMainForm& f = MakeForm();
    f.Show();
    std::string chosen;
    SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = chosen;
        return true;
    });
    auto load = [&](const std::string& File) {
        chosen = File;
        Messages.clear();
        MouseClick(*f.LoadSessionButton);
    };
    auto lit = [&] {
        std::vector<std::string> captions;
        for (tPXButton32* b : f.ConsoleButtons())
            if (b->Value() != 0) captions.push_back(b->Caption());
        return captions;
    };

    // A failed first load: nothing to save.
    load(bad);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(lit().empty());
    EXPECT_FALSE(f.SaveSessionButton->Enabled());

    load(good);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_TRUE(lit().empty());
    EXPECT_FALSE(f.SaveSessionButton->Enabled());
    MouseClick(*f.ZX9TButton);
    EXPECT_EQ(lit(), std::vector<std::string>{"ZX9T"});
    ASSERT_TRUE(f.SaveSessionButton->Enabled());

    // A failed load keeps the session and the destination shown, and Save writes that.
    load(bad);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages.back(), "Cannot load file " + bad);
    EXPECT_EQ(lit(), std::vector<std::string>{"ZX9T"});
    EXPECT_TRUE(f.SaveSessionButton->Enabled());
    chosen = Folder + "/saved.ses";
    Messages.clear();
    MouseClick(*f.SaveSessionButton);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
    EXPECT_TRUE(ConsoleMapGlobals().TheatreFlag);
    EXPECT_EQ(f.FilenameLabel->Caption(), chosen);

    // A new session has no destination until one is chosen for it.
    load(other);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 19);
    EXPECT_TRUE(lit().empty());
    EXPECT_FALSE(f.SaveSessionButton->Enabled());
    SetFileDialogHook(nullptr);
}

// ---- File names ----

TEST_F(MainWindowMouse, AFileNameWithANonAsciiLetterShowsAsTheFileSystemNamesIt) {
    // "s 21é.ses" as the file system gives it (UTF-8).
    const std::string name = "s 21\xC3\xA9.ses";
    const std::string file = WriteSession(name, 21);
    TMainForm& f = MakeForm();
    f.Show();
    SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = file;
        return true;
    });
    MouseClick(*f.LoadSessionButton);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 21);
    EXPECT_EQ(Session().SessionFileName, file);
    // The label holds 8-bit text: "é" is one byte there, and the screen shows it as "é".
    const std::string caption = f.FilenameLabel->Caption();
    EXPECT_EQ(caption, FileNameToText(file));
    EXPECT_EQ(caption.substr(caption.size() - 9), "s 21\xE9.ses");
    EXPECT_EQ(Win1252ToUtf8(caption), file);

    // A file that cannot be loaded is named right in the message too.
    const std::string bad = Folder + "/b\xC3\xA9" "bad.ses";
    SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = bad;
        return true;
    });
    MouseClick(*f.LoadSessionButton);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Win1252ToUtf8(Messages.front()), "Cannot load file " + bad);
    SetFileDialogHook(nullptr);
}

TEST_F(MainWindowMouse, AFileNameWithLettersWindows1252LacksShowsThemAndNotQuestionMarks) {
    // "\u0416\u042F.ses" as the file system gives it: two Cyrillic letters, which have no
    // Windows-1252 code.
    WriteSession("\xD0\x96\xD0\xAF.ses", 21);
    // Loaded from its folder, so that the whole name fits the label.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Folder);
    struct tBack {
        std::filesystem::path Path;
        ~tBack() { std::filesystem::current_path(Path); }
    } const back{before};
    const std::string file = "\xD0\x96\xD0\xAF.ses";
    TMainForm& f = MakeForm();
    f.Show();
    SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = file;
        return true;
    });
    MouseClick(*f.LoadSessionButton);
    SetFileDialogHook(nullptr);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().SessionFileName, file);
    // The caption is the name's 8-bit text, where the letters have no code.
    EXPECT_EQ(f.FilenameLabel->Caption(), FileNameToText(file));
    ASSERT_EQ(f.FilenameLabel->Caption(), "??.ses");

    tPXLabel32& label = *f.FilenameLabel;
    auto drawn = [&] {
        std::vector<uint32_t> pixels;
        const TRect b = label.BoundsRect();
        TBitmap32 shot = f.Snapshot();
        for (int32_t y = b.Top; y < b.Bottom; ++y)
            for (int32_t x = b.Left; x < b.Right; ++x) pixels.push_back(shot.Pixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> shown = drawn();
    // The same caption as 8-bit text draws question marks: something else.
    label.SetCaption(label.Caption());
    const std::vector<uint32_t> questionMarks = drawn();
    EXPECT_NE(shown, questionMarks);
    label.SetFileNameCaption(file);
    EXPECT_EQ(drawn(), shown);
}

} // namespace

}  // namespace zx::test_MainWindowMouseTest
