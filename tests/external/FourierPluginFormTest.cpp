// The transform.engine plug-in window as the program is wired: opened and closed by its
// commands, the plug-in's video from an engine peer on 127.0.0.1 decoded by the decoder
// stand-in into its picture, and mouse and touch input on the picture reaching the remote
// library stand-in as its records.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "external/CorvexH264.h"
#include "external/FourierPlugin.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "external/FourierRemoteLib.h"
#include "external/FourierVideo.h"
#include "external/forms/FourierPluginForm.h"
#include "external/forms/FourierSettings.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "session/SessionFormCalls.h"
#include "platform/MainThread.h"
#include "platform/SharedLibraries.h"
#include "platform/Sockets.h"
#include "platform/widgets/Input.h"
#include "settings/Options.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/PictureSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_FourierPluginFormTest {

namespace {

const std::string RemoteLib = "CorvexFourierRemoteLib", Decoder = "CorvexH264DLL";
const TUuid Session{0x0102030405060708ull, 0x1112131415161718ull};
// Instances 11:2 and 12:2 of one chain; the first supports parameter finding.
const TUuid First{11, 2}, Second{12, 2};

void Le(std::vector<uint8_t>& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A one-fragment key frame of W x H whose stream is Colours (red, green, blue bytes).
std::vector<uint8_t> FrameDatagram(int32_t Frame, int32_t W, int32_t H, const std::vector<uint8_t>& Colours) {
    std::vector<uint8_t> frame;
    Le(frame, uint32_t(W), 4);
    Le(frame, uint32_t(H), 4);
    frame.push_back(0);
    frame.insert(frame.end(), Colours.begin(), Colours.end());
    std::vector<uint8_t> b;
    Le(b, Session.hi, 8);
    Le(b, Session.lo, 8);
    Le(b, 1, 2);
    Le(b, uint32_t(Frame), 4);
    Le(b, 0, 2);
    Le(b, frame.size(), 4);
    Le(b, frame.size(), 2);
    b.insert(b.end(), frame.begin(), frame.end());
    return b;
}

// A routed chain as the link keeps it: its instances, each from the template at the same place.
tRoutedChainCopy Chain(const std::string& Name, const std::vector<TUuid>& Instances, const std::vector<TUuid>& Templates = {}) {
    tRoutedChainCopy c;
    c.name = Name;
    for (size_t i = 0; i < Instances.size(); ++i)
        c.pluginInstanceInfo.push_back({i < Templates.size() ? Templates[i] : TUuid{}, Instances[i]});
    return c;
}
void SetChains(std::vector<tRoutedChainCopy> Chains) {
    std::lock_guard hold(RoutedChainLock());
    FourierRoutedChains() = std::move(Chains);
}

std::string PicturesFolder() { return testsupport::TestFolder("ZX_EXTERNAL_PICTURES_DIR", "../tests/external/external_pictures"); }

class FourierPluginFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("plugins.ses", 14, RecFor(14, 0, 1)));
        ASSERT_NE(Console(), nullptr);
        StandIns.Put(RemoteLib);
        StandIns.Put(Decoder);
        ASSERT_TRUE(BindFourierRemoteLib(&Events));
        CheckCorvexH264Present();
        OptionValues().FourierEnabled = true;
        // The engine is connected: the link passes the window's calls on.
        FourierLink().LinkActive = 1;
        Channel = Console()->FindChannel(ctInputs, 3);
        ASSERT_NE(Channel, nullptr);
        ASSERT_TRUE(ParseIPv4("127.0.0.1", Loopback));
        ASSERT_TRUE(Engine.Open("127.0.0.1", 0, false));
        OptionValues().FourierIPAddress = "127.0.0.1";
        // The address in use: the window does not ask for its settings.
        FourierLink().EngineIPAddress = "127.0.0.1";
        FourierVideoSettings().VideoPort = 0;
    }
    void TearDown() override {
        if (TFourierPluginForm* f = FourierPluginForm()) f->Free();
        if (TFourierSettingsForm* s = FourierSettingsForm()) s->Free();
        FourierStopVideo();
        MainThreadQueue().Drain();
        StopFourierIntegration();
        UnbindFourierRemoteLib();
        MainFormFixture::TearDown();
    }
    // Opens the window; the engine then reports the channel's chain and its plug-ins' details.
    TFourierPluginForm* Open(int32_t Value = 1) {
        CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID, Value, false);
        MainThreadQueue().Drain();
        TFourierPluginForm* f = FourierPluginForm();
        if (!f) return nullptr;
        SetChains({Chain("Vocals", {First, Second})});
        tPluginDetailCopy a, b;
        a.instance = First;
        a.name = "Reverb Plate";
        a.supportsFindParam = true;
        a.pluginStatus = 3;
        b.instance = Second;
        b.name = "Compressor";
        b.bypass = true;
        b.pluginStatus = 3;
        {
            std::lock_guard hold(RoutedChainLock());
            FourierPluginDetails() = {a, b};
        }
        f->UpdatePluginInstanceChange();
        MainThreadQueue().Drain();
        return f;
    }
    // The engine starts streaming the session: the window starts the video.
    void Stream(TFourierPluginForm& F) {
        FourierLink().TeleporterSessionId = Session;
        FourierLink().TeleporterState = tsTeleporterStreaming;
        F.NotifyStatusUpdate();
        ASSERT_TRUE(FourierVideoStarted());
    }
    // Sends a frame and waits until its task has drawn it.
    void SendFrame(int32_t Frame, int32_t W, int32_t H, const std::vector<uint8_t>& Colours) {
        const std::vector<uint8_t> b = FrameDatagram(Frame, W, H, Colours);
        const size_t before = StandIns.Calls(Decoder).size();
        ASSERT_EQ(Engine.SendTo(b.data(), int32_t(b.size()), Loopback, FourierVideoLocalPort()), int32_t(b.size()));
        for (int i = 0; i < 3000; ++i) {
            MainThreadQueue().Drain();
            const std::string calls = StandIns.Calls(Decoder);
            if (calls.size() > before && calls.find("H264DecodeToBitmap", before) != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "no frame drawn";
    }
    // The offscreen screen is narrower than the window: the window moves so that the control
    // lies on it (input outside the screen reaches no window).
    static void OnScreen(TFourierPluginForm& F, const TControl& C) {
        int32_t x = C.Left();
        for (const TControl* p = C.Parent(); p && p != &F; p = p->Parent()) x += p->Left();
        F.SetLeft(200 - x);
    }
    std::string MouseCalls() {
        std::string out;
        std::istringstream in(StandIns.Calls(RemoteLib));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("SendMouse", 0) == 0 || line.rfind("SelectParameter", 0) == 0) out += line + "\n";
        return out;
    }
    externaltest::tStandIns StandIns;
    tFourierRemoteEvents Events;
    tChannel* Channel = nullptr;
    tUdpSocket Engine;
    uint32_t Loopback = 0;
};

TEST_F(FourierPluginFormTest, ViewFourierPluginOpensTogglesAndClosesByChannel) {
    TFourierPluginForm* f = Open(3 * 65536 + 2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SendIndex, 1);
    EXPECT_EQ(f->ReturnIndex, 2);
    EXPECT_EQ(f->Width(), 1236);
    EXPECT_EQ(f->ChannelLabel->Caption(), Channel->GetDefaultChannelName());
    // The first plug-in opens: its stream is asked for on port 54544, its name in the title.
    const std::string calls = StandIns.Calls(RemoteLib);
    EXPECT_NE(calls.find("SelectChannel 24301 1 2 0"), std::string::npos) << calls;
    EXPECT_NE(calls.find("StartPluginStream 24301 11:2 54544"), std::string::npos) << calls;
    EXPECT_EQ(f->TitleLabel1->Caption(), "Transform Plugins - Reverb Plate");
    EXPECT_EQ(f->Grid->Cells(0, 1), "Reverb Plate");
    EXPECT_EQ(f->Grid->Cells(0, 2), "Compressor");
    // Closing for another channel does nothing; -1 toggles it shut.
    CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID + 1, 0, false);
    EXPECT_EQ(FourierPluginForm(), f);
    CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID, -1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
    EXPECT_NE(Open(1), nullptr);
    EXPECT_EQ(FourierPluginForm()->SendIndex, 0);
    EXPECT_EQ(FourierPluginForm()->ReturnIndex, 0);
}

// More plug-ins than a page show the scroller, the collapse button spans it and the plug-in
// window moves over; back to a page, it goes. The grid's cursor takes only the first chain's
// plug-in rows, and only while the grid edits (the list form's rules refuse the rest).
TEST_F(FourierPluginFormTest, TheScrollerShowsBeyondAPageAndTheCursorStaysOnTheFirstChain) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Scroller->Visible());
    const int32_t windowLeft = f->PluginWindow->Left(), buttonWidth = f->CollapseButton->Width();
    std::vector<TUuid> many;
    for (uint64_t i = 0; i < 17; ++i) many.push_back({100 + i, 2});
    SetChains({Chain("Vocals", many)});
    f->UpdatePluginInstanceChange();
    EXPECT_TRUE(f->Scroller->Visible());
    EXPECT_EQ(f->Scroller->CurveMax() - f->Scroller->CurveMin(), 17.0f);
    EXPECT_EQ(f->PluginWindow->Left(), windowLeft + f->Scroller->Width());
    EXPECT_EQ(f->CollapseButton->Width(), f->Grid->Width() + f->Scroller->Width() + 5);
    SetChains({Chain("Vocals", {First, Second}), Chain("Drums", {{21, 2}, {22, 2}, {23, 2}})});
    f->UpdatePluginInstanceChange();
    EXPECT_FALSE(f->Scroller->Visible());
    EXPECT_EQ(f->PluginWindow->Left(), windowLeft);
    EXPECT_EQ(f->CollapseButton->Width(), buttonWidth);

    ASSERT_EQ(f->Grid->Row(), 1);
    EXPECT_FALSE(f->Grid->FocusCell(0, 2));
    f->Grid->SetOptions(f->Grid->Options() | goEditing);
    EXPECT_TRUE(f->Grid->FocusCell(0, 2));
    EXPECT_FALSE(f->Grid->FocusCell(0, 3));   // only the second chain has a third plug-in
}

// Closing with 0 presses the button of the surface screen that is up (the screen switch, 920); closing
// with 2 does not. Every way the window leaves a plug-in blanks the touch-turn display it wrote.
TEST_F(FourierPluginFormTest, ClosingPressesTheSelectedScreensButtonAndLeavesTheTouchTurnDisplay) {
    std::vector<int32_t> switches;
    CommandList().CreateItem(920, 0, "Switch screen (test)", 0,
                             [&](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { switches.push_back(Value); },
                             0, 2);
    const TOwned<TSurfaceForm> centre = MakeOwned<TSurfaceForm>(nullptr, 3);
    ScreenSwitchState().ShownSurface = 3;
    SurfaceAssignerState().MasterVisible = false;
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->TouchTurnEngaged = true;
    f->SelectPluginRow(2);
    EXPECT_FALSE(f->TouchTurnEngaged);
    f->TouchTurnEngaged = true;
    CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID, 0, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
    EXPECT_EQ(switches, std::vector<int32_t>{1});
    ASSERT_NE(Open(), nullptr);
    CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID, 2, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
    EXPECT_EQ(switches, std::vector<int32_t>{1});
    ResetScreenSwitchState();
}

// The library's reports reach the open window through the link, bound as the program binds it:
// the chains and details the link copies are what the window lists, the end of the details
// opens the first plug-in under its name, streaming starts the video and a stop ends it with
// its status shown, and a modified chain asks for its plug-ins again.
TEST_F(FourierPluginFormTest, TheLibrarysReportsReachTheOpenWindowThroughTheLink) {
    UnbindFourierRemoteLib();
    ASSERT_TRUE(BindFourierRemoteLib(&FourierConsoleEvents()));
    auto script = TSharedLibrary::Open(StandIns.Folder + "lib" + RemoteLib + ".so");
    ASSERT_NE(script, nullptr);
    CommandList().Execute(FourierPluginSection, 1, Channel->DataRec.ID, 1, false);
    MainThreadQueue().Drain();
    TFourierPluginForm* f = FourierPluginForm();
    ASSERT_NE(f, nullptr);
    script->Bind<void(int32_t)>("StandInReportRoutedChains")(2);
    script->Bind<void(int64_t, int32_t)>("StandInReportPluginDetail")(101, 0);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->GroupsGrid->Cells(0, 1), "Chain 1");
    EXPECT_EQ(f->GroupsGrid->Cells(0, 2), "Chain 2");
    EXPECT_EQ(f->ChainLabel->Caption(), "Chain 1");
    EXPECT_EQ(f->Grid->Cells(0, 1), "Plugin 101");
    StandIns.Clear(RemoteLib);
    script->Bind<void()>("StandInReportPluginInstances")();
    MainThreadQueue().Drain();
    EXPECT_EQ(StandIns.Calls(RemoteLib), "StartPluginStream 24301 101:2 54544\n");
    EXPECT_EQ(f->TitleLabel1->Caption(), "Transform Plugins - Plugin 101");
    EXPECT_EQ(f->CurrentPluginId, (TUuid{101, 2}));

    auto teleporter = script->Bind<void(int32_t, int64_t, int64_t, int32_t)>("StandInReportTeleporter");
    teleporter(tsTeleporterStreaming, int64_t(Session.hi), int64_t(Session.lo), 0);
    MainThreadQueue().Drain();
    EXPECT_TRUE(FourierVideoStarted());
    EXPECT_EQ(FourierLink().TeleporterSessionId, Session);
    EXPECT_EQ(f->CurrentTeleportStatus, tsTeleporterStreaming);
    teleporter(tsTeleporterStopped, int64_t(Session.hi), int64_t(Session.lo), 6);
    MainThreadQueue().Drain();
    EXPECT_FALSE(FourierVideoStarted());
    EXPECT_EQ(f->CurrentTeleportStatus, tsTeleporterStopped);
    EXPECT_EQ(f->TeleporterStatus->Caption(), "Plugin reloading.");

    StandIns.Clear(RemoteLib);
    script->Bind<void(int32_t)>("StandInReportChainModified")(1);
    MainThreadQueue().Drain();
    EXPECT_EQ(StandIns.Calls(RemoteLib), "SelectPluginInstance 24301 1 101:2 1\n");
    EXPECT_EQ(f->TeleporterStatus->Caption(), "Chain has been modified. Please select a plugin.");
    EXPECT_EQ(f->Grid->Cells(0, 1), "");
    tPluginDetailCopy gone;
    EXPECT_FALSE(FindFourierPluginDetail({101, 2}, gone));
}

TEST_F(FourierPluginFormTest, WithoutTheIntegrationAPopUpSaysSo) {
    paneltest::TakePopups();
    OptionValues().FourierEnabled = false;
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(paneltest::TakePopups(), std::vector<std::string>{"Fourier Integration is not enabled on this console."});
}

TEST_F(FourierPluginFormTest, UpdateMappingTakesOnlyAnIdentifiersBytes) {
    tWordUUidDict& map = TransformData().PluginMap;
    // hi 0x0807060504030201, lo 0x100F0E0D0C0B0A09, as stored.
    const std::vector<uint8_t> id = Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
    CommandList().ExecuteText(FourierPluginSection, 3, 42, std::string(id.begin(), id.end()), false);
    ASSERT_TRUE(map.FindItem(42).has_value());
    EXPECT_EQ(*map.FindItem(42), (TUuid{0x0807060504030201ull, 0x100F0E0D0C0B0A09ull}));
    // A number is no identifier, nor is a text of another length.
    CommandList().Execute(FourierPluginSection, 3, 43, 0x12345678, false);
    CommandList().ExecuteText(FourierPluginSection, 3, 44, "0123456789", false);
    EXPECT_FALSE(map.FindItem(43).has_value());
    EXPECT_FALSE(map.FindItem(44).has_value());
    EXPECT_EQ(map.Count(), 1u);
}

TEST_F(FourierPluginFormTest, ReopeningAChannelSelectsThePluginLastOpenedFromIt) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    // A real touch on the second row runs 4061/2 with it.
    const int32_t y = f->Grid->Top() + 22 + 36 + 18;
    paneltest::TapAt(*f, f->Grid->Left() + 40, y);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->ActiveRow, 2);
    EXPECT_EQ(f->CurrentPluginId, Second);
    EXPECT_EQ(*TransformData().PluginMap.FindItem(Channel->DataRec.nLogicalChannel), Second);
    f->Close();
    MainThreadQueue().Drain();
    StandIns.Clear(RemoteLib);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(FourierPluginForm()->ActiveRow, 2);
    EXPECT_NE(StandIns.Calls(RemoteLib).find("StartPluginStream 24301 12:2 54544"), std::string::npos);
}

TEST_F(FourierPluginFormTest, ClosingTheConsoleFormsClosesTheWindowThroughItsMessage) {
    ASSERT_NE(Open(), nullptr);
    SessionFormCalls().CloseConsoleForms(false);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
}

TEST_F(FourierPluginFormTest, TheDecodedPictureAndInputOnIt) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    Stream(*f);
    OnScreen(*f, *f->FourierRenderImage);
    // Before a picture frame the size is unknown: a press sends nothing, a release goes at (0, 0).
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Down, mbLeft, 100, 100);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Up, mbLeft, 100, 100);
    EXPECT_EQ(MouseCalls(), "SendMouse 24301 0 1 button 0 0 0\n");
    StandIns.Clear(RemoteLib);
    // 1464 x 1200 into the 732 x 600 area: half size, bands red, green, blue, centred.
    SendFrame(1, 1464, 1200, {255, 0, 0, 0, 200, 0, 0, 0, 255});
    EXPECT_FLOAT_EQ(f->DisplayScale.load(), 0.5f);
    EXPECT_EQ(f->FourierRenderImage->Width(), 732);
    EXPECT_EQ(f->FourierRenderImage->Height(), 600);
    EXPECT_EQ(f->FourierRenderImage->Left(), (752 - 2) / 2 - 732 / 2 + 2);
    EXPECT_EQ(f->FourierRenderImage->Top(), (615 - 2) / 2 - 600 / 2 + 2);
    testsupport::ExpectMatchesReference(f->FourierRenderImage->Picture, PicturesFolder() + "FourierDecodedPicture.png", 0,
                                        "ZX_WRITE_EXTERNAL_PICTURES");
    // Mouse on the picture at half scale: press, move, release, a right press; a press at 0 is not sent.
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Down, mbLeft, 100, 51);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Move, mbLeft, 121, 61);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Up, mbLeft, 121, 61);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Down, mbRight, 300, 200);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Up, mbRight, 300, 200);
    SimulateMouse(*f->FourierRenderImage, TMouseAction::Down, mbLeft, 0, 40);
    // Stream 1; a button record is button, press, clicks; a move is x, y.
    EXPECT_EQ(MouseCalls(), "SendMouse 24301 1 1 button 0 1 1\n"
                            "SendMouse 24301 1 0 move 242 122\n"
                            "SendMouse 24301 1 1 button 0 0 1\n"
                            "SendMouse 24301 1 1 button 2 1 1\n"
                            "SendMouse 24301 1 1 button 2 0 1\n");
    StandIns.Clear(RemoteLib);
    // A touch on the picture: move, left press, the parameter under it; a slide; a lift.
    const int32_t x0 = f->PluginWindow->Left() + f->FourierRenderImage->Left();
    const int32_t y0 = f->PluginWindow->Top() + f->FourierRenderImage->Top();
    SimulateTouch(*f, TTouchAction::Down, x0 + 40, y0 + 20);
    SimulateTouch(*f, TTouchAction::Move, x0 + 60, y0 + 40);
    SimulateTouch(*f, TTouchAction::Up, x0 + 60, y0 + 40);
    MainThreadQueue().Drain();
    EXPECT_EQ(MouseCalls(), "SendMouse 24301 1 0 move 80 40\n"
                            "SendMouse 24301 1 1 button 0 1 1\n"
                            "SelectParameter 24301 80 40 1 11:2\n"
                            "SendMouse 24301 1 0 move 120 80\n"
                            "SendMouse 24301 1 1 button 0 0 1\n");
}

TEST_F(FourierPluginFormTest, FramesOutsideStreamingAreDroppedAndCollapsingReconfigures) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    Stream(*f);
    SendFrame(1, 400, 300, {9, 9, 9});
    SendFrame(2, 400, 300, {9, 9, 9});
    auto configures = [&] {
        const std::string c = StandIns.Calls(Decoder);
        size_t n = 0;
        for (size_t at = c.find("H264Configure"); at != std::string::npos; at = c.find("H264Configure", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(configures(), 1u);
    // Collapsing by a real touch: the next frame of the same size configures again, for the wider area.
    paneltest::Tap(*f, *f->CollapseButton);
    MainThreadQueue().Drain();
    EXPECT_TRUE(f->Collapsed);
    EXPECT_EQ(f->CollapseButton->Caption(), "Expand");
    EXPECT_EQ(f->PluginWindow->Left(), 10 + 90 + 10);
    SendFrame(3, 400, 300, {9, 9, 9});
    EXPECT_EQ(configures(), 2u);
    EXPECT_NE(StandIns.Calls(Decoder).find("H264Configure 400 300 1096 600"), std::string::npos);
    // Frames that come while the session is not streaming are not decoded.
    FourierLink().TeleporterState = tsTeleporterStopped;
    const size_t decoded = StandIns.Calls(Decoder).size();
    const std::vector<uint8_t> late = FrameDatagram(4, 400, 300, {9, 9, 9});
    const uint64_t received = FourierVideoReceived();
    Engine.SendTo(late.data(), int32_t(late.size()), Loopback, FourierVideoLocalPort());
    for (int i = 0; i < 2000 && FourierVideoReceived() == received; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    MainThreadQueue().Drain();
    EXPECT_EQ(StandIns.Calls(Decoder).size(), decoded);
    // The engine's stop reaches the window: the video stops.
    f->NotifyStatusUpdate();
    EXPECT_FALSE(FourierVideoStarted());
    EXPECT_EQ(f->CurrentTeleportStatus, tsTeleporterStopped);
}

TEST_F(FourierPluginFormTest, RocketBlankAndStateIconsAsTheirPictures) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->DisplayTransformRocket();
    EXPECT_EQ(f->FourierRenderImage->Width(), 200);
    EXPECT_EQ(f->FourierRenderImage->Left(), (752 - 2) / 2 - 100 + 2);
    EXPECT_EQ(f->FourierRenderImage->Top(), (615 - 2) / 2 - 120 + 2);
    testsupport::ExpectMatchesReference(f->FourierRenderImage->Picture, PicturesFolder() + "FourierRocket.png", 0,
                                        "ZX_WRITE_EXTERNAL_PICTURES");
    f->DisplayBlank();
    EXPECT_EQ(f->FourierRenderImage->Width(), 748);
    EXPECT_EQ(f->FourierRenderImage->Height(), 611);
    EXPECT_EQ(f->FourierRenderImage->Left(), 3);
    testsupport::ExpectMatchesReference(f->FourierRenderImage->Picture, PicturesFolder() + "FourierBlank.png", 0,
                                        "ZX_WRITE_EXTERNAL_PICTURES");
    // The icons side by side on the grid's grey.
    const char* names[] = {"PluginReady", "NotReady", "FailedToStart", "RestartingAfterFailure", "ByPassed",
                           "NotAvailable", "Smited", "RecallSafe", "SideChain", "TempoConnect", "MiniRecallSafe"};
    TBitmap32 strip(11 * 20, 20);
    strip.FillRect(strip.BoundsRect(), Color32(0x41, 0x41, 0x41));
    for (int i = 0; i < 11; ++i) {
        const TBitmap32* icon = FourierPluginPicture(*f, names[i]);
        ASSERT_NE(icon, nullptr) << names[i];
        icon->DrawTo(strip, i * 20 + 1, 1);
    }
    testsupport::ExpectMatchesReference(strip, PicturesFolder() + "FourierStateIcons.png", 0, "ZX_WRITE_EXTERNAL_PICTURES");
}

TEST_F(FourierPluginFormTest, ChainsAreChosenByTouchAndTheirPluginsListed) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    const TUuid third{21, 2};
    SetChains({Chain("Vocals", {First, Second}), Chain("Drums", {third}), Chain("Empty", {})});
    StandIns.Clear(RemoteLib);
    f->UpdateRoutedChainChange();
    EXPECT_NE(StandIns.Calls(RemoteLib).find("SelectPluginInstance 24301 2 11:2 12:2 0"), std::string::npos);
    EXPECT_EQ(f->GroupsGrid->Cells(0, 2), "Drums");
    EXPECT_EQ(f->GroupsGrid->Cells(0, 0), "Routed Chains");
    // The chains' list, shown, takes a click on its second row.
    f->GroupsGrid->SetVisible(true);
    ClickAt(*f->GroupsGrid, 40, 22 + 36 + 10);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->GroupsGridActiveRow, 2);
    EXPECT_EQ(f->ChainLabel->Caption(), "Drums");
    EXPECT_EQ(f->PluginCount(), 1);
    EXPECT_NE(StandIns.Calls(RemoteLib).find("SelectPluginInstance 24301 1 21:2 0"), std::string::npos);
    // A chain without plug-ins.
    ClickAt(*f->GroupsGrid, 40, 22 + 72 + 10);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->GroupsGridActiveRow, 3);
    CommandList().Execute(FourierPluginSection, 2, 0, 1, false);
    EXPECT_EQ(f->StatusLabel->Caption(), "No plugins available for this channel");
    // No chains at all.
    SetChains({});
    f->UpdateRoutedChainChange();
    EXPECT_EQ(f->StatusLabel->Caption(), "No chain for channel");
}

TEST_F(FourierPluginFormTest, StateButtonsSendTheToggledStateOfTheOpenPlugin) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    SetChains({Chain("Vocals", {First, Second}, {{11, 3}, {12, 3}})});
    f->UpdateRoutedChainChange();
    ASSERT_EQ(f->CurrentPluginId, First);
    StandIns.Clear(RemoteLib);
    for (tPXButton32* b : {f->BypassButton, f->RecallSafeButton, f->SmiteButton, f->TempoConnectButton}) {
        OnScreen(*f, *b);
        paneltest::Tap(*f, *b);
    }
    MainThreadQueue().Drain();
    // Each message: its type and the instance (or template) with the new value.
    EXPECT_EQ(StandIns.Calls(RemoteLib), "SendPluginMessages 24301 1 [bypass 11:2 1]\n"
                                         "SendPluginMessages 24301 1 [recallsafe 11:2 1]\n"
                                         "SendPluginTemplateMessages 24301 1 [recallsafe 11:3 1]\n"
                                         "SendPluginMessages 24301 1 [smite 11:2 1]\n"
                                         "SendPluginMessages 24301 1 [tempoconnect 11:2 1]\n");
    // The second plug-in is bypassed: its button shows it.
    CommandList().Execute(FourierPluginSection, 2, 0, 2, false);
    EXPECT_EQ(f->BypassButton->Value(), 1);
    EXPECT_EQ(f->TempoConnectButton->Value(), 1);
}

TEST_F(FourierPluginFormTest, TheEngineAsksForThePluginsAgain) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    Stream(*f);
    StandIns.Clear(RemoteLib);
    f->RefreshPluginInstances(true);
    EXPECT_EQ(StandIns.Calls(RemoteLib), "SelectPluginInstance 24301 2 11:2 12:2 1\n");
    EXPECT_FALSE(FourierVideoStarted());
    EXPECT_EQ(f->Grid->Cells(0, 1), "");
    EXPECT_FALSE(f->CurrentPluginId.IsSet());
    EXPECT_EQ(f->TeleporterStatus->Caption(), "Chain has been modified. Please select a plugin.");
    EXPECT_EQ(f->FourierRenderImage->Width(), 748);   // the blank picture
    // A touch-and-turn value goes to the engine as message 2.
    StandIns.Clear(RemoteLib);
    f->OnTouchAndTurnChange(-3);
    EXPECT_EQ(StandIns.Calls(RemoteLib), "SendControlMessages 24301 1 [touch -3]\n");
}

TEST_F(FourierPluginFormTest, TheCloseButtonClosesThroughItsCommand) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    int32_t closes = 0;
    tSubscription heard = CommandList().Executed.Subscribe([&](const tCommandExecution& e) {
        if (e.Command.ID == FourierPluginSection && e.Command.SubID == 1 && e.Value == 0) ++closes;
    });
    OnScreen(*f, *f->CloseButton);
    paneltest::Tap(*f, *f->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
    EXPECT_EQ(closes, 1);
}

TEST_F(FourierPluginFormTest, ArrowKeysEndTheListAction) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    for (const uint16_t key : {VK_DOWN, VK_UP}) {
        f->Action = 5;
        SimulateKey(*f->Grid, key);
        EXPECT_EQ(f->Action, 0) << key;
    }
}

TEST_F(FourierPluginFormTest, TeleporterStatusTexts) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    const std::pair<int32_t, const char*> cases[] = {
        {2, "Teleporter session failure. Try selecting plugin again."},
        {3, "Duplicate teleporter session exists. Unable to open."},
        {4, "Plugin not ready or disabled. Try again when plugin is ready."},
        {5, "Plugin is not available. Check transform.client."},
        {6, "Plugin reloading."},
        {7, "Plugin failed to restart. Check transform.client."},
        {8, "Chain has been modified. Please select a plugin."},
        {9, "Fourier connection error. Try selecting plugin once connection is back."},
        {0, ""}, {10, ""}};
    for (const auto& [status, text] : cases) {
        f->DisplayTeleporterStatus(status);
        EXPECT_TRUE(f->TeleporterStatus->Visible());
        EXPECT_EQ(f->TeleporterStatus->Caption(), text) << status;
    }
    // A deleted chain says so and closes the window.
    paneltest::TakePopups();
    f->DisplayTeleporterStatus(1);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierPluginForm(), nullptr);
    EXPECT_EQ(paneltest::TakePopups(), std::vector<std::string>{"Chain Vocals has been deleted."});
}

// The warning line is the link's status listener: the library's synchronisation reports turn
// it red and back, and without session-and-snapshot control it says so in grey.
TEST_F(FourierPluginFormTest, TheWarningLineFollowsTheLibrarysSynchronisationReports) {
    UnbindFourierRemoteLib();
    ASSERT_TRUE(BindFourierRemoteLib(&FourierConsoleEvents()));
    auto script = TSharedLibrary::Open(StandIns.Folder + "lib" + RemoteLib + ".so");
    ASSERT_NE(script, nullptr);
    auto report = script->Bind<void(int32_t, int32_t)>("StandInReportSyncState");
    const struct {
        bool Control;
        int32_t Error;
        bool Shown;
        const char* Text;
        TColor Colour;
    } cases[] = {
        {true, 1, true, "Synchronisation error - see Fourier Settings", 0x0000FF},
        {true, 0, false, nullptr, 0},
        {false, 0, true, "Session and Snapshots Control is not enabled", 0x808080},
        {false, 1, true, "Session and Snapshots Control is not enabled", 0x808080},
    };
    FourierLink().SessionSnapshotControl = true;
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->SessionIntegWarning->Visible());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Control) + " " + std::to_string(c.Error));
        FourierLink().SessionSnapshotControl = c.Control;
        report(c.Error, c.Error ? 3 : 0);
        MainThreadQueue().Drain();
        EXPECT_EQ(f->SessionIntegWarning->Visible(), c.Shown);
        if (!c.Text) continue;
        EXPECT_EQ(f->SessionIntegWarning->Caption(), c.Text);
        EXPECT_EQ(f->SessionIntegWarning->Font().Color(), c.Colour);
    }
}

// The lamps follow the connection the link keeps: connected at creation lights the network
// lamp; losing the engine while streaming lights both as connecting, drops the video and
// says why; with the integration off the lamp is out.
TEST_F(FourierPluginFormTest, TheLampsFollowTheConnectionAndALossDropsTheVideo) {
    UnbindFourierRemoteLib();
    FourierLink().ReconnectDelayMs = 60000;
    StartFourierIntegration({true, true, "127.0.0.1", 0});
    for (int i = 0; i < 400 && !FourierIsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(FourierIsConnected());
    MainThreadQueue().Drain();
    auto script = TSharedLibrary::Open(StandIns.Folder + "lib" + RemoteLib + ".so");
    ASSERT_NE(script, nullptr);
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NetworkLampState, 1);
    EXPECT_EQ(f->FourierNetworkIndicator->Font().Color(), TColor(0x00C000));
    Stream(*f);
    script->Bind<void(int32_t, int32_t)>("StandInReportConnection")(0, 1);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->NetworkLampState, 2);
    EXPECT_EQ(f->RendererLampState, 2);
    EXPECT_EQ(f->AudioRendererStatus->Font().Color(), TColor(0x00A5FF));
    EXPECT_FALSE(FourierVideoStarted());
    EXPECT_EQ(f->TeleporterStatus->Caption(), "Fourier connection error. Try selecting plugin once connection is back.");
    FourierLink().IntegrationEnabled = false;
    script->Bind<void(int32_t, int32_t)>("StandInReportConnection")(1, 0);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->NetworkLampState, 0);
    EXPECT_EQ(f->FourierNetworkIndicator->Font().Color(), TColor(0x808080));
    f->Free();
    StopFourierIntegration();
}

// The settings form opens owned by the window: by a touch on "Settings", or by itself when
// no engine address is in use; it comes forward when open, and closing the window closes it.
TEST_F(FourierPluginFormTest, TheSettingsButtonOpensTheSettingsOwnedByTheWindow) {
    FourierLink().IntegrationEnabled = true;
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FourierSettingsForm(), nullptr);
    OnScreen(*f, *f->SettingsButton);
    paneltest::Tap(*f, *f->SettingsButton);
    MainThreadQueue().Drain();
    TFourierSettingsForm* s = FourierSettingsForm();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Owner(), f);
    paneltest::Tap(*f, *f->SettingsButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierSettingsForm(), s);
    f->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierSettingsForm(), nullptr);
    // No engine address in use: the window opens its settings as it is made.
    FourierLink().EngineIPAddress.clear();
    f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(FourierSettingsForm(), nullptr);
    EXPECT_EQ(FourierSettingsForm()->Owner(), f);
}

TEST(FourierPluginNames, AWideNameIsCutWithDotsBeforeTheIconColumn) {
    // Ten pixels a character, four for "i", three for ".".
    const auto width = [](const std::string& T) {
        int32_t w = 0;
        for (char c : T) w += c == '.' ? 3 : c == 'i' ? 4 : 10;
        return w;
    };
    const struct {
        const char* Name;
        int32_t Room;
        bool Flagged;
        const char* Drawn;
    } cases[] = {
        {"Compressor", 200, false, "Compressor"},
        {"ABCDEFGHIJ", 100, false, "ABCDEFGHIJ"},   // exactly as wide: kept
        {"ABCDEFGHIJ", 100, true, "ABCDEFG..."},    // a flagged row cuts it
        {"ABCDEFGHIJ", 55, false, "ABC..."},
        {"iiiiiiiiii", 20, false, "i..."},          // three narrow characters make room for the dots
        {"AB", 5, false, "..."},
    };
    for (const auto& c : cases) {
        const std::string drawn = FourierTruncatedName(c.Name, c.Room, c.Flagged, width);
        EXPECT_EQ(drawn, c.Drawn) << c.Name << " " << c.Room;
        EXPECT_LE(width(drawn), std::max(c.Room, width("...")));
    }
}

TEST_F(FourierPluginFormTest, PluginRowsWithTheirStateIcons) {
    TFourierPluginForm* f = Open();
    ASSERT_NE(f, nullptr);
    {
        std::lock_guard guard(RoutedChainLock());
        tPluginDetailCopy& d = FourierPluginDetails()[0];
        d.name = "A Very Long Plugin Name That Will Never Fit In This Column Of The Grid At All Whatsoever";
        d.recallSafe = true;
        d.smitted = true;
    }
    f->UpdatePluginInstanceChange();
    f->Show();
    f->Grid->Invalidate();
    const TBitmap32 picture = f->Grid->Snapshot();
    testsupport::ExpectMatchesReference(picture, PicturesFolder() + "FourierPluginRows.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

} // namespace

} // namespace zx::test_FourierPluginFormTest
