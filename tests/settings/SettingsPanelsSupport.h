#pragma once
// What the tests of the settings panels share: touches delivered to a panel, the main window
// with a show loaded for the console lock's tests, and the main window under the diagnostics
// panel.
#include <cstdint>

#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "settings/Diagnostics.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsPageUnit.h"
#include "settings/forms/SecurityForms.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::settingstest {

// C's centre in Form's client co-ordinates.
inline TPoint CentreIn(const TControl& Form, const TControl& C) {
    return {C.ClientOrigin().X - Form.ClientOrigin().X + C.Width() / 2,
            C.ClientOrigin().Y - Form.ClientOrigin().Y + C.Height() / 2};
}

// A touch down and up delivered to Form at its point X, Y, and what it posted handled.
inline void TapAt(TControl& Form, int32_t X, int32_t Y) {
    SimulateTouch(Form, TTouchAction::Down, X, Y);
    SimulateTouch(Form, TTouchAction::Up, X, Y);
    Application().ProcessMessages();
}

// The same at the centre of C.
inline void Tap(TControl& Form, const TControl& C) {
    const TPoint at = CentreIn(Form, C);
    TapAt(Form, at.X, at.Y);
}

// The same on the tab of page Page of the panel's page control.
template <class TPanelForm>
void TapTab(TPanelForm& F, int32_t Page) {
    const TRect r = F.PageControl->TabRect(Page);
    TapAt(F, F.PageControl->ClientOrigin().X - F.ClientOrigin().X + (r.Left + r.Right) / 2,
          F.PageControl->ClientOrigin().Y - F.ClientOrigin().Y + r.Height() / 2);
}

// On the tab of Sheet, when the page control still has it.
template <class TPanelForm>
void TapTabOf(TPanelForm& F, const TControl* Sheet) {
    const auto& pages = F.PageControl->Pages;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == Sheet) TapTab(F, static_cast<int32_t>(i));
}

// The main window with the show of console type 14 loaded, past the program's start.
class LoadedShowFixture : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        Globals().StartingUp = false;
    }
};

// The same, with the security windows closed after each test.
class SecurityFixture : public LoadedShowFixture {
protected:
    void TearDown() override {
        CloseSecurityWindows();
        MainFormFixture::TearDown();
    }
    static void CloseSecurityWindows() {
        // The prompt refuses to close while Unattended.
        ShowSecurityPasswordForm(false);
        CloseSecurityForms();
    }
};

// The main window shown, past the program's start; the diagnostics panel closes after each test.
class DiagnosticsPanelFixture : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        Form->Show();
        Globals().StartingUp = false;
    }
    void TearDown() override {
        ClosePanel();
        MainFormFixture::TearDown();
    }
    static void ClosePanel() {
        DiagnosticsPanelCommand(0, 0, false);
        Application().ProcessMessages();
    }
    static constexpr uint32_t HandFiredInterval = 3'600'000;
    static TDiagnosticsForm& Open() {
        CommandList().Execute(DiagnosticsCommandSection, dcPanel, 0, 1, false);
        Application().ProcessMessages();
        EXPECT_NE(DiagnosticsForm(), nullptr);
        // The panel's ticks are fired by the tests: left to the message loop, its 10 ms timer
        // would add ticks whenever a step took longer, so what a test counts would depend on
        // the machine's speed.
        if (tDiagnosticsPagesUnit* unit = DiagnosticsPagesOf(*DiagnosticsForm())) {
            unit->QFTimer->SetInterval(HandFiredInterval);
            unit->BackgroundTimer->SetInterval(HandFiredInterval);
        }
        return *DiagnosticsForm();
    }
    // Touches the tab of Sheet, which is then the page shown.
    static void ShowPage(TDiagnosticsForm& F, TControl* Sheet) {
        TapTabOf(F, Sheet);
        ASSERT_EQ(F.PageControl->ActivePage(), Sheet);
    }
};

} // namespace zx::settingstest
