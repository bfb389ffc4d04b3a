// The channel selection forms, wired as the program is: while the spill sets, join groups or
// channel select form is open, the model's changes that alter what it shows mark the surfaces'
// channel selection for redrawing; with the form closed the same changes leave it alone.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/CommandManager.h"
#include "platform/widgets/Input.h"
#include "surfaces/JoinGroups.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/JoinGroupsForm.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SelectionFormsWiredTest {

namespace {

class WiredSelectionForms : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("selection.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Settle();
    }
    void TearDown() override {
        if (SpillSetsForm()) SpillSetsForm()->Free();
        if (JoinGroupsForm()) JoinGroupsForm()->Free();
        if (ChannelSelectForm()) ChannelSelectForm()->Free();
        MainFormFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    // Whether a change of input 1's control (Module, Parameter) marks the selection for redrawing.
    static bool Redraws(uint8_t Module, uint8_t Parameter) {
        tControllerLibrary definition;
        tRTControl control(&definition);
        control.ID = MakeControlID(ctInputs, 0, 0, Module, Parameter);
        SurfaceSelectionState().ChannelSelectionRedraw = false;
        control.SetOutputValue(true, false, 1);
        Settle();
        return SurfaceSelectionState().ChannelSelectionRedraw;
    }
};

TEST_F(WiredSelectionForms, AnOpenFormHasTheChangesItShowsRedrawTheSelection) {
    struct tCase {
        const char* Name;
        std::function<void()> Open;
        std::function<bool()> IsOpen;
        uint8_t Module, Parameter;
    };
    const tCase cases[] = {
        // A channel set's members (fader module 239).
        {"spill sets", [] { SpillSetsPanelCommand(0, 1, false); }, [] { return SpillSetsForm() != nullptr; }, 12, 239},
        // A group routing (module 3).
        {"join groups", [] { CommandList().Execute(JoinGroupsCommandSection, 0, 0, 1, false); },
         [] { return JoinGroupsForm() != nullptr; }, 3, 9},
        // A fader module's selection state (parameter 5).
        {"channel select", [] { ChannelSelectCommand(nullptr, 0, 0, 1, false); },
         [] { return ChannelSelectForm() != nullptr; }, 12, 5},
    };
    for (const tCase& c : cases) {
        EXPECT_FALSE(Redraws(c.Module, c.Parameter)) << c.Name << ": closed";
        c.Open();
        ASSERT_TRUE(c.IsOpen()) << c.Name;
        EXPECT_TRUE(Redraws(c.Module, c.Parameter)) << c.Name << ": open";
        if (SpillSetsForm()) SpillSetsForm()->Free();
        if (JoinGroupsForm()) JoinGroupsForm()->Free();
        if (ChannelSelectForm()) ChannelSelectForm()->Free();
        EXPECT_FALSE(Redraws(c.Module, c.Parameter)) << c.Name << ": closed again";
    }
}

} // namespace

} // namespace zx::test_SelectionFormsWiredTest
