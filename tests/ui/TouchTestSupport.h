/*
 * Gives each touch form test a shown main form, a fresh program folder and helpers that press
 * controls. SetUp points the globals at the folder before it creates the form, and TearDown undoes
 * both. Tap and TapControl only send the touches; a test that looks at the controllers afterwards
 * calls Settle, and one that closes forms calls Flush to run the calls still queued. TouchCounts
 * tallies the events a control raises in between.
 */
#pragma once
// A main screen form, fresh globals and a temporary program folder for the touch form tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionServices.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx::testing {

namespace fs = std::filesystem;

class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize();
        // Process number and test name together keep parallel runs and neighbouring tests in
        // separate folders.
        Folder = fs::temp_directory_path() / ("zx_touch_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run whose process number comes round again may have left files here.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Globals().ProgramFolder = Folder.string();
        Main = CreateForm<TForm>(nullptr);
        Application().SetMainForm(Main);
        Main->SetBorderStyle(bsNone);
        Main->SetBounds(0, 0, 1536, 1000);
        Main->SetColor(0x101010);
        Main->Show();
    }
    void TearDown() override {
        // The form goes first, then the queue is drained, and the units are reset last, so queued
        // calls still find the state they were made with.
        Main->Free();
        Flush();
        ResetAllUnits();
        // With an error code, remove_all reports failure without throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(Folder, ec);
    }
    // Runs the queued calls (forms freed after closing) without letting timers run.
    static void Flush() { MainThreadQueue().Drain(); }
    // Every queued input and tally handled, as the main window's loop does.
    static void Settle() {
        // Input goes first, so controller changes it causes are picked up by the loop, which
        // repeats until a pass returns false.
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }

    // Down and Up carry the same pointer number, which makes them one press; a second finger needs
    // another number.
    static void Tap(TControl& Form, int32_t X, int32_t Y, uint32_t Pointer = 1) {
        SimulateTouch(Form, TTouchAction::Down, X, Y, Pointer);
        SimulateTouch(Form, TTouchAction::Up, X, Y, Pointer);
    }
    // Measured in the coordinates of the control's parent, so TapControl suits controls placed
    // directly on the form. Halves round down: Left 10 and Width 25 give X 22.
    static TPoint Centre(const TControl& C) { return {C.Left() + C.Width() / 2, C.Top() + C.Height() / 2}; }
    static void TapControl(TControl& Form, const TControl& C) {
        TPoint p = Centre(C);
        Tap(Form, p.X, p.Y);
    }
    // A file that can't be opened reads as an empty string, the same as an empty file.
    std::string ReadText(const fs::path& File) const {
        std::ifstream in(File);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces what the file held; the stream closes on return, so the text can be read back at
    // once.
    void WriteText(const fs::path& File, const std::string& Text) const {
        std::ofstream out(File);
        out << Text;
    }

    fs::path Folder;
    TForm* Main = nullptr;
};

// Counts the touch events of a drawn control.
struct TouchCounts {
    int Touch = 0, Release = 0, Change = 0;
    // The handlers hold this object's address, so it must stay in place for as long as the control
    // can raise events. Binding several controls adds their events together.
    void Bind(tIndicator32& c) {
        c.OnTouch = [this](TObject*) { ++Touch; };
        c.OnRelease = [this](TObject*) { ++Release; };
        c.OnChange = [this](TObject*) { ++Change; };
    }
};

} // namespace zx::testing
