// The channel macro buttons of a bridge strip wired as the program is: the keys show the
// macros of the strip's channel, a touch recalls one, and keys 1 and 2 follow the strip's
// channel-macro keys on the surface.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/SessionState.h"
#include "foundation/CommandManager.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroData.h"
#include "platform/Graphics.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChMacroButtons.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"

namespace zx::test_ChMacroButtonsTest {

using namespace zx;
using namespace zx::testing;

namespace {

// Splits a caption at the comma, the character the keys use as their line break. std::getline
// yields nothing after a final separator, so "a,b,c," gives three lines, not four, and an empty
// caption gives none.
std::vector<std::string> Lines(const std::string& Caption) {
    std::vector<std::string> l;
    std::stringstream s(Caption);
    for (std::string line; std::getline(s, line, ',');) l.push_back(line);
    return l;
}

class ChMacroButtonsTest : public TouchFixture {
protected:
    // The macros are appended in a fixed order and the tests address them by that index: 0 is
    // "Vox,Reverb", 1 is "Kick", 2 is "Gone". The form comes last, when the console and the macro
    // list it shows already exist.
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Macros = std::make_unique<::testsupport::tMacroCallsDouble>();
        // Stores the addresses of what was passed, so a test can compare them with the very
        // channel and list item it set up. Nothing is really recalled; the entries are valid only
        // as long as those objects are.
        Macros->OnRecallChMacro = [this](tChannel& Channel, tListItem& Macro, int32_t Source) {
            Recalled.push_back({&Channel, &Macro, Source});
        };
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}}));
        for (const char* name : {"Vox,Reverb", "Kick", "Gone"}) {
            tChMacroRec* m = ChMacrosList().CreateItem(ChMacrosList().Count(), 0, false);
            m->Name = name;
            m->LEDColour = 0x00FFFF;   // yellow
        }
        Form = CreateForm<tChMacroButtonsForm>(Main, ctInputs);
        Form->SetParent(Main);
        Form->SetBounds(200, 10, Form->Width(), Form->Height());
        Form->Show();
    }
    // The form goes first, while the surfaces whose switches it may be bound to still exist. The
    // double goes before the base teardown, because its callback writes into this fixture.
    void TearDown() override {
        Form->Free();
        Surfaces().clear();
        Macros.reset();
        TouchFixture::TearDown();
    }
    // Counts from zero, so Input(1) is the second input. The result is dereferenced unchecked: n
    // must name an existing input.
    tChannel& Input(int32_t n) { return *Console()->FindGroup(ctInputs)->Items(n); }
    // Writes the record directly, without a command, so no form is told of the change. A test has
    // to call SetChannel or UpdateButtons afterwards before the keys show it. Key counts from 0 to
    // 3.
    static void Slot(tChannel& C, int32_t Key, tListItem* Macro) {
        C.DataRec.ButtonMacros[static_cast<size_t>(Key)] = tItemRef{Macro, {}};
    }
    // Reads the keys in their order, so that one comparison covers the whole strip and also
    // catches a macro shown on the wrong key.
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        for (const tChMacroButton* b : Form->Buttons) c.push_back(b->Caption());
        return c;
    }
    std::vector<TColor> Colours() const {
        std::vector<TColor> c;
        for (const tChMacroButton* b : Form->Buttons) c.push_back(b->Color());
        return c;
    }

    struct tRecall {
        tChannel* Channel;
        tListItem* Macro;
        int32_t Source;
    };
    std::unique_ptr<::testsupport::tMacroCallsDouble> Macros;
    std::vector<tRecall> Recalled;
    tChMacroButtonsForm* Form = nullptr;
};

TEST_F(ChMacroButtonsTest, TheKeysShowTheMacrosOfTheChannelsMacroKeys) {
    EXPECT_EQ(Form->Caption(), "_ChMacroButtonsForm");
    EXPECT_EQ(Form->ClientWidth(), 103);
    // The form's own MacroButtons stay hidden; the visible keys are the separate Buttons, which
    // take over their vertical positions, as the loop below checks.
    for (const tPXButton32* t : Form->MacroButtons) EXPECT_FALSE(t->Visible());
    const std::vector<std::string> letters{"a", "b", "c", "d"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Form->Buttons[i]->buttonlabel, letters[i]);
        EXPECT_EQ(Form->Buttons[i]->Top(), Form->MacroButtons[i]->Top());
        // The headers are consecutive, 3287 for key "a" up to 3290 for key "d", so the key order
        // and the header order must stay the same.
        EXPECT_EQ(Form->Buttons[i]->MessageHeader, 3287u + i);
    }

    // No macros: four black empty keys.
    Form->SetChannel(&Input(0));
    EXPECT_EQ(Captions(), std::vector<std::string>(4, ""));
    EXPECT_EQ(Colours(), std::vector<TColor>(4, clBlack));

    // A macro on keys 1 and 3, and one that left the list on key 4.
    tChMacroRec stray;
    Slot(Input(1), 0, ChMacrosList().ChMacro(0));
    Slot(Input(1), 2, ChMacrosList().ChMacro(1));
    // The stray record was never added to the list, so its key has to look just like the
    // unassigned key 2: no caption and black.
    Slot(Input(1), 3, &stray);
    Form->SetChannel(&Input(1));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Vox,Reverb", "", "Kick", ""}));
    EXPECT_EQ(Colours(), (std::vector<TColor>{0x00FFFF, clBlack, 0x00FFFF, clBlack}));
    // The text colour is derived from the key colour, so it has to change along with the macro's
    // colour.
    EXPECT_EQ(Form->Buttons[0]->Font().Color(), ContrastTextColour(0x00FFFF));
}

TEST_F(ChMacroButtonsTest, UpdateButtonsRefreshesTheKeysOfTheMacroOrAll) {
    Slot(Input(1), 0, ChMacrosList().ChMacro(0));
    // Two different macros on two keys let the test tell a selective refresh from a full one.
    Slot(Input(1), 1, ChMacrosList().ChMacro(2));
    Form->SetChannel(&Input(1));
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Vox,Reverb", "Gone", "", ""}));
    // Macro 0 renamed: action 0 for another macro leaves it, for macro 0 shows it.
    ChMacrosList().ChMacro(0)->Name = "Lead";
    // The first argument is a macro's list index. Key 1 keeps the old name here because the
    // caption is a copy made at the last refresh, not read from the macro when shown.
    Form->UpdateButtons(1, 0);
    EXPECT_EQ(Form->Buttons[0]->Caption(), "Vox,Reverb");
    Form->UpdateButtons(0, 0);
    EXPECT_EQ(Form->Buttons[0]->Caption(), "Lead");
    // The slot's macro is no longer one of the list: action 0 leaves its key, 2 clears it.
    tChMacroRec stray;
    Slot(Input(1), 1, &stray);
    // The index -1 stands for no list item. With action 0 it matches no key, so the caption set by
    // SetChannel stays; with action 2 the slot is looked up again and found to hold no listed
    // macro.
    Form->UpdateButtons(-1, 0);
    EXPECT_EQ(Form->Buttons[1]->Caption(), "Gone");
    Form->UpdateButtons(-1, 2);
    EXPECT_EQ(Form->Buttons[1]->Caption(), "");
    EXPECT_EQ(Form->Buttons[1]->Color(), clBlack);
}

// The channel macro commands refresh every form's keys through command 516.
TEST_F(ChMacroButtonsTest, SlotNameAndColourCommandsRefreshTheKeys) {
    // Both forms show the same channel, so a command that refreshed only one of them would be
    // noticed.
    tChMacroButtonsForm* second = CreateForm<tChMacroButtonsForm>(Main, ctInputs);
    Form->SetChannel(&Input(1));
    second->SetChannel(&Input(1));
    // Packs channel and key into one parameter: the channel's ID above the low 16 bits, the
    // zero-based key in them. For ID 5 this is 5 * 65536 + 2 = 327682, the third key.
    const int32_t slot2 = Input(1).DataRec.ID * 65536 + 2;
    tCommandList& list = CommandList();
    list.Execute(ChMacroCommandSection, cmcAssignSlot, 1, slot2, false);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "", "Kick", ""}));
    EXPECT_EQ(second->Buttons[2]->Caption(), "Kick");
    // Neither call names a channel or a key. The macro index alone has to lead to the keys that
    // show it.
    list.ExecuteText(ChMacroCommandSection, cmcRenameMacro, 1, "Snare", false);
    list.Execute(ChMacroCommandSection, cmcMacroColour, 1, 0x0000FF, false);
    EXPECT_EQ(Form->Buttons[2]->Caption(), "Snare");
    EXPECT_EQ(Form->Buttons[2]->Color(), 0x0000FFu);
    list.Execute(ChMacroCommandSection, cmcUnassignSlot, 1, slot2, false);
    EXPECT_EQ(Captions(), std::vector<std::string>(4, ""));
    EXPECT_EQ(second->Buttons[2]->Caption(), "");
    // A form gone is no longer refreshed.
    second->Free();
    // The command runs with one form freed and the other alive: it must skip the first and still
    // reach the second.
    list.Execute(ChMacroCommandSection, cmcAssignSlot, 0, slot2, false);
    EXPECT_EQ(Form->Buttons[2]->Caption(), "Vox,Reverb");
}

TEST_F(ChMacroButtonsTest, NamesAreLaidOutInAtMostThreeLinesThatFitTheKey) {
    tChMacroButton& b = *Form->Buttons[0];
    // Leading blanks go, and empty parts are dropped together with their comma. With four parts
    // the third keeps its comma but the fourth is cut, so "a,b,c,d" becomes "a,b,c," while "a,b,c"
    // has no trailing one.
    const struct {
        const char* Name;
        const char* Caption;
    } cases[] = {
        {"", ""}, {"   ", ""}, {"  Lead", "Lead"}, {"Vox,Reverb", "Vox,Reverb"}, {"A,,B", "A,B"},
        {",A", "A"}, {"a,b,c,d", "a,b,c,"}, {"a,b,c", "a,b,c"},
    };
    for (const auto& c : cases) {
        Form->UpdateCaption(b, c.Name);
        EXPECT_EQ(b.Caption(), c.Caption) << c.Name;
    }
    EXPECT_EQ(b.CRchar, ',');
    // Too wide for one line: broken where the next character would reach the limit; a fourth
    // line is never shown.
    const std::string wide(60, 'W');
    Form->UpdateCaption(b, wide);
    const std::vector<std::string> lines = Lines(b.Caption());
    // The room for a line is the key width less one "a" and a margin of 4 on both sides. A key 90
    // wide with an "a" of 7 would leave 90 - 7 - 8 = 75, and a line must stay below that.
    const int32_t limit = b.Width() - TextWidthOf(b.Font(), "a") - 2 * 4;
    ASSERT_EQ(lines.size(), 3u) << b.Caption();
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LT(TextWidthOf(b.Font(), l), limit) << l;
        // One more character would reach the limit, so lines are filled as far as possible, not
        // merely kept short enough.
        EXPECT_GE(TextWidthOf(b.Font(), l + "W"), limit) << l;
        joined += l;
    }
    // The lines put together are the start of the name: no character is lost or doubled at a
    // break.
    EXPECT_TRUE(wide.starts_with(joined));
}

TEST_F(ChMacroButtonsTest, TouchingAKeyRecallsItsMacroOnTheChannel) {
    Slot(Input(1), 0, ChMacrosList().ChMacro(0));
    Slot(Input(1), 3, ChMacrosList().ChMacro(1));
    Form->SetChannel(&Input(1));
    // Touches keys 1, 4 and 2. Key 2 has no macro, so its touch must leave no entry and two
    // recalls remain.
    for (size_t key : {0u, 3u, 1u}) TapControl(*Form, *Form->Buttons[key]);
    ASSERT_EQ(Recalled.size(), 2u);
    EXPECT_EQ(Recalled[0].Channel, &Input(1));
    EXPECT_EQ(Recalled[0].Macro, ChMacrosList().ChMacro(0));
    EXPECT_EQ(Recalled[0].Source, 1);
    EXPECT_EQ(Recalled[1].Macro, ChMacrosList().ChMacro(1));
    // Let go, the key is off and its text white again.
    EXPECT_EQ(Form->Buttons[0]->Value(), 0);
    EXPECT_EQ(Form->Buttons[0]->Font().Color(), clWhite);
}

TEST_F(ChMacroButtonsTest, KeysOneAndTwoFollowTheStripsChannelMacroKeys) {
    tSurface& s = AddSurface(std::make_unique<tSurface>(2, true));
    tChannelSection* section = s.GetChannelSection(2);
    // The section is dereferenced below, so a missing one has to end the test here.
    ASSERT_NE(section, nullptr);
    Slot(Input(1), 0, ChMacrosList().ChMacro(0));
    Slot(Input(1), 1, ChMacrosList().ChMacro(1));
    Form->AssignChannelStrip(2, 3);
    Form->SetChannel(&Input(1));
    // Called once the strip and the channel are both set; the presses on the surface switches come
    // after it.
    Form->ChMacroControlUpdate();
    // The press comes from the surface side and the form's keys are not touched, so a recall
    // proves the link between the two.
    tSurfaceAssigner::SimulateSwitch(section->GetChannelMacroSwitch(0, 2));
    tSurfaceAssigner::SimulateSwitch(section->GetChannelMacroSwitch(1, 2));
    ASSERT_EQ(Recalled.size(), 2u);
    EXPECT_EQ(Recalled[0].Macro, ChMacrosList().ChMacro(0));
    EXPECT_EQ(Recalled[1].Macro, ChMacrosList().ChMacro(1));
    // Closed, the keys are free again.
    Form->Close();
    Flush();
    // A null indicator means the switch is bound to no key. Close leaves the form object alive,
    // which is why TearDown can still free it.
    EXPECT_EQ(section->GetChannelMacroSwitch(0, 2)->Indicator(), nullptr);
    EXPECT_EQ(section->GetChannelMacroSwitch(1, 2)->Indicator(), nullptr);
}

} // namespace

} // namespace zx::test_ChMacroButtonsTest
