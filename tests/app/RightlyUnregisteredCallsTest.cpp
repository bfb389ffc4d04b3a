// The calls into higher subsystems that the converter rightly leaves without an implementation,
// wired as the program is: each does nothing, answers its neutral value and is logged once.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/WireProgram.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "effects/EffectPresets.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EffectCalls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionCalls.h"
#include "foundation/SurfaceCalls.h"
#include "modules/FaderModule.h"
#include "modules/ModuleSurfaceCalls.h"
#include "io/AudioIOPanelCalls.h"
#include "links/KPX.h"
#include "links/OptocoreCalls.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "session/SessionSettingsCalls.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotPanelCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/forms/TouchTurner.h"
#include "links/MeterMacroCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetConsoleCalls.h"
#include "links/ServiceLinkCalls.h"
#include "tests/LogCaptureSupport.h"
#include "ui/TouchForms.h"

namespace zx::test_RightlyUnregisteredCallsTest {

namespace {

TEST(RightlyUnregisteredCalls, DoNothingAndAreLoggedOnce) {
    ::testsupport::tLogCapture log;
    WireProgram();
    tControllerLibrary definition;
    tController control(nullptr, &definition);
    tChannel channel(nullptr, 1, 0, 0x0101);
    struct tCase {
        const char* Name;
        std::function<void()> Call;
    };
    const tCase cases[] = {
        // The rack device drivers on KPX and Optocore ports (initialise, reset, answer, read
        // back, poll) belong to the rack link, which is not built.
        {"IO.InitOptocoreDevice", [] { IOCalls().InitOptocoreDevice(3, 2); }},
        {"IO.ResetOptocoreDevice", [] { IOCalls().ResetOptocoreDevice(3); }},
        {"IO.IODeviceAnswers", [] { EXPECT_FALSE(IOCalls().IODeviceAnswers(5, 0)); }},
        {"IO.ReadBackIODevice", [] { IOCalls().ReadBackIODevice(5, 0); }},
        {"IO.PollIODevice", [] { IOCalls().PollIODevice(5, 0); }},
        // The audio sync settings that switch the engine to the active source are not built.
        // The I/O box state is shown only by the rack windows, which the converter does not
        // have: nobody hears of its changes.
        {"Racks.IOBoxStateChanged", [] { IOBoxStateChanged().Announce(3); }},
        // The rack link's rate value, clock-input set-up and clock message: the rack link that
        // defines them is not built.
        {"Links.RackRateSetting", [] { EXPECT_EQ(LinkCalls().RackRateSetting(3, true), 0u); }},
        {"Links.SetupClockInput", [] { LinkCalls().SetupClockInput(3, 56); }},
        {"Links.SendRackClock", [] { LinkCalls().SendRackClock(3, true); }},
        // The console's own network switch is not built: peers never hold the macros back.
        {"Links.PeersHoldMacros", [] { EXPECT_FALSE(LinkCalls().PeersHoldMacros()); }},
        // What the Optocore link asks of those windows, of the chat window and of the console
        // options: none is there to re-read or rebuild, and the "Single Engine Only"
        // option is not built (off).
        {"Optocore.AudioIOGetValues", [] { OptocoreCalls().AudioIOGetValues(); }},
        {"Optocore.ConformOptocoreGetValues", [] { OptocoreCalls().ConformOptocoreGetValues(); }},
        {"Optocore.SetPortButtons", [] { OptocoreCalls().SetPortButtons(2); }},
        {"Optocore.SingleEngineOnly", [] { EXPECT_FALSE(OptocoreCalls().SingleEngineOnly()); }},
        // The master sections' previous and next keys are given no other assignment.
        {"Surfaces.SnapshotSwitchOtherActive",
         [] { EXPECT_FALSE(SnapshotSurfaceCalls().SnapshotSwitchOtherActive(tSnapshotLed::Next)); }},
        // Nor the console forms that a session change frees, creates and refreshes (its forms
        // are closed, the standing ones hidden, by CloseConsoleForms).
        {"SessionForms.CloseSessionForms", [] { SessionFormCalls().CloseSessionForms(); }},
        {"SessionForms.SetWaitCursor", [] { SessionFormCalls().SetWaitCursor(true); }},
        {"SessionForms.SetFormsOpen", [] { SessionFormCalls().SetFormsOpen(true); }},
        {"SessionForms.RefreshSessionForms", [] { SessionFormCalls().RefreshSessionForms(); }},
        {"SessionForms.ShowBuildProgress", [] { SessionFormCalls().ShowBuildProgress(120); }},
        {"SessionForms.CreateMonitoringForm", [] { SessionFormCalls().CreateMonitoringForm(true); }},
        {"SessionForms.BuildProgressReady", [] { SessionFormCalls().BuildProgressReady(); }},
        // Nor a running console's links that a session change quietens and starts again: no
        // engine, surfaces, meters, local I/O, Optocore loop or console network file transfer.
        {"SessionLinks.OptocoreCheckDevices", [] { SessionLinkCalls().OptocoreCheckDevices(); }},
        {"SessionLinks.ClearSurfaces", [] { SessionLinkCalls().ClearSurfaces(); }},
        {"SessionLinks.StopMetering", [] { SessionLinkCalls().StopMetering(); }},
        {"SessionLinks.StartMetering", [] { SessionLinkCalls().StartMetering(); }},
        {"SessionLinks.ResyncEngine", [] { SessionLinkCalls().ResyncEngine(); }},
        {"SessionLinks.SetLocalIOSampleRate", [] { SessionLinkCalls().SetLocalIOSampleRate(48); }},
        {"SessionLinks.SendCommandToBridge", [] { SessionLinkCalls().SendCommandToBridge(3, 1); }},
        {"SessionLinks.StartRackTallies", [] { SessionLinkCalls().StartRackTallies(); }},
        {"SessionLinks.OptocoreCheckDeviceConfig", [] { SessionLinkCalls().OptocoreCheckDeviceConfig(3, 2); }},
        // The overview screen as a form of its own is not built (overview bank forms sit on the
        // main form): the banks are placed on the 1536 x 2048 area.
        {"Forms.BankOverviewArea", [] {
             int32_t w = 7, h = 9;
             EXPECT_FALSE(FormCalls().BankOverviewArea(w, h));
             EXPECT_EQ(w * 1000 + h, 7009);
         }},
        // Nor the snapshots panel's channel view, the strips' multi member panels, the multi
        // setup form or the signals-over form.
        {"Forms.SetSnapshotChannel", [&channel] { FormCalls().SetSnapshotChannel(&channel); }},
        {"Forms.StripShowsMembers", [] { EXPECT_FALSE(FormCalls().StripShowsMembers(0, 1)); }},
        // The master screen form is not built, nor the aux-send displays or the unfolded views
        // of a multi's members.
        {"Surfaces.SetAuxSendDisplaySource", [&channel] { SurfaceCalls().SetAuxSendDisplaySource(&channel); }},
        {"Surfaces.SetAuxSendDisplayAux", [&channel] { SurfaceCalls().SetAuxSendDisplayAux(&channel); }},
        {"Surfaces.FoldChannelViews", [&channel] { SurfaceCalls().FoldChannelViews(channel); }},
        // Nor the view selectors.
        {"SurfaceForms.SelectViewSelectorAssignButton",
         [] { SurfaceFormCalls().SelectViewSelectorAssignButton(1, tRowFunctionButton{}); }},
        // The automation editor's window is a layout only: what it does with a touched fader's
        // channel is not settled, and the time-block editor that lists such channels is not
        // built.
        {"ChannelForms.AddTouchedChannel", [] { ChannelFormCalls().AddTouchedChannel(0x0101); }},
        // Nothing defines what the transform.engine window does with a strip's plug-in route.
        {"ExpandedForms.PostTransformEngineRoute",
         [] { ExpandedFormCalls().PostTransformEngineRoute(0x0101, 0x4001, 1); }},
    };
    for (const tCase& k : cases) {
        k.Call();
        k.Call();
        EXPECT_EQ(log.UnregisteredNotes(k.Name), 1u) << k.Name;
    }
}

} // namespace

} // namespace zx::test_RightlyUnregisteredCallsTest
