// The transform.engine settings form of the wired program, driven by touches, the mouse and
// keys: the engine address checked, the adapter and audio rack chosen from their lists, Apply
// storing them and recording the rack through command 4062/1; the synchronisation lines and
// the re-synchronise button against the remote library's stand-in; the adapter list and the
// address check on their own.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/FourierRackCommand.h"
#include "external/NetAdapters.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "external/TransformData.h"
#include "external/forms/FourierSettings.h"
#include "foundation/CommandManager.h"
#include "io/AudioIOCommands.h"
#include "io/FourierLinkCalls.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/Graphics.h"
#include "platform/HostAddress.h"
#include "platform/MainThread.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/Options.h"
#include "tests/PictureSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestFoldersSupport.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_FourierSettingsFormTest {

namespace {

using Msgs = std::vector<std::string>;

// Rack 2 (kind 2 on port 40) and rack 5 (kind 14 on port 41) with their socket groups.
constexpr int32_t KeyOfRack2 = 2 * 256 + 40, KeyOfRack5 = 14 * 256 + 41;

class FourierSettingsFormTest : public zx::testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->OnNetBroadcastCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        NetAdapterSource() = [] { return std::vector<std::string>{"eth0", "External", "lo"}; };
        tOptionValues& v = OptionValues();
        v.FourierEnabled = true;
        v.FourierIPAddress = "10.1.2.3";
        v.FourierNetworkAdapter = "";
        FourierLink().EngineIPAddress = "10.1.2.3";
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {}, .Groups = {}}));
        // Only the racks a test adds have socket groups.
        tConsole& console = *Console();
        for (int i = console.Count() - 1; i >= 0; --i)
            if (console.Items(i)->ID >= ctLocalSocketInputs) console.Delete(i);
    }
    void TearDown() override {
        if (FourierSettingsForm()) FourierSettingsForm()->Free();
        Flush();
        StopFourierIntegration();
        Links.reset();
        TouchFixture::TearDown();
    }
    static void AddRacks() {
        for (const auto& [rack, kind, port] : {std::tuple{2, 2, 40}, std::tuple{5, 14, 41}}) {
            tRackRec& r = Rack(rack);
            r.Kind = static_cast<uint8_t>(kind);
            r.PortCode = static_cast<uint8_t>(port);
            r.StreamCode = 56;
            AddSocketPort(*Console(), rack);
        }
    }
    static void TapButton(tPXButton32& B) {
        SimulateTouch(B, TTouchAction::Down, B.Width() / 2, B.Height() / 2);
        SimulateTouch(B, TTouchAction::Up, B.Width() / 2, B.Height() / 2);
        Flush();
    }
    static void Click(tPXButton32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
        Flush();
    }
    // Typed into the address field as the keyboard does, then Return.
    static void Type(TFourierSettingsForm& F, const std::string& Text) {
        TEdit& e = *F.TransformIPAddressEdit;
        for (int i = 0; i < 24; ++i) SimulateKey(e, VK_BACK, 8);
        constexpr uint16_t PeriodKey = 190;
        for (char c : Text)
            SimulateKey(e, c == '.' ? PeriodKey : static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(c))), c);
        SimulateKey(e, VK_RETURN, '\r');
        Flush();
    }
    static std::vector<std::string> Shown(const TButtonListFrame& L) {
        std::vector<std::string> s;
        for (const auto& item : L.SelectList) s.push_back(item.Text);
        return s;
    }

    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Sent;
};

// Opened: the stored address, the one adapter named "external" (chosen since none is stored),
// no audio rack, the console's own address; then the adapter and the rack chosen by touch, a
// bad address refused and a good one typed, and Apply clicked: both settings stored, the rack
// recorded (and sent on to the networked consoles), the form closed.
TEST_F(FourierSettingsFormTest, ChoicesMadeByTouchMouseAndKeysAreAppliedAndTheRackRecorded) {
    AddRacks();
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FourierSettingsForm(), f);
    EXPECT_EQ(f->TitleLabel1->Caption(), "Transform Settings");
    EXPECT_EQ(f->Width(), 492);
    EXPECT_EQ(f->Height(), 503);
    // Both drop-down buttons show the arrow 5 pixels from their left; the picture sits 20 pixels
    // right of the centred title's end.
    for (const tPXButton32* b : {f->TransformNetworkButton, f->AudioInterfaceButton}) {
        EXPECT_EQ(b->Glyphs(), f->Sv8DownArrowButton->Glyphs());
        EXPECT_EQ(b->GlyphLeft(), 5);
    }
    EXPECT_EQ(f->TitleBitmap->Left(), f->TitleLabel1->Left() + (f->TitleLabel1->Width() +
                                          TextWidthOf(f->TitleLabel1->Font(), "Transform Settings")) / 2 + 20);
    EXPECT_EQ(f->TransformIPAddressEdit->Text(), "10.1.2.3");
    EXPECT_EQ(f->TransformNetworkAdapterNameLabel->Caption(), "External");
    EXPECT_EQ(Shown(*f->TransformNetworkFrame), Msgs{"External"});
    EXPECT_EQ(f->TransformAudioInterfaceName->Caption(), "");
    EXPECT_EQ(f->CurrentFourierAudioRack, -1);
    EXPECT_EQ(Shown(*f->AudioInterfaceFrame), (Msgs{Console()->GetRackNumberName(2), Console()->GetRackNumberName(5)}));
    std::string address, mask;
    if (HostNetworkAddress(address, mask)) {
        EXPECT_EQ(f->IPValue->Caption(), address);
        EXPECT_EQ(f->SubnetValue->Caption(), mask);
    }

    TapButton(*f->TransformNetworkButton);
    ASSERT_TRUE(f->TransformNetworkFrame->Visible());
    EXPECT_EQ(f->TransformNetworkFrame->Top(), f->TransformNetworkAdapterNameLabel->Top() + 24);
    TapButton(*f->TransformNetworkFrame->SelectButtons[0]);
    EXPECT_FALSE(f->TransformNetworkFrame->Visible());
    EXPECT_EQ(f->TransformNetworkButton->Value(), 0);
    EXPECT_EQ(f->newFourierNetworkAdapter, "External");

    TapButton(*f->AudioInterfaceButton);
    ASSERT_TRUE(f->AudioInterfaceFrame->Visible());
    TapButton(*f->AudioInterfaceFrame->SelectButtons[1]);
    EXPECT_FALSE(f->AudioInterfaceFrame->Visible());
    EXPECT_EQ(f->AudioInterfaceButton->Value(), 0);
    EXPECT_EQ(f->TransformAudioInterfaceName->Caption(), Console()->GetRackNumberName(5));

    Type(*f, "192.168.1.300");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Invalid transform engine IP Address : 192.168.1.300"});
    EXPECT_EQ(f->TransformIPAddressEdit->Text(), "10.1.2.3");
    Type(*f, "10.0.0.9");
    EXPECT_EQ(paneltest::TakePopups(), Msgs{});
    EXPECT_EQ(OptionValues().FourierIPAddress, "10.1.2.3") << "stored only by Apply";

    Click(*f->FourierSettingsApplyButton);
    EXPECT_EQ(OptionValues().FourierIPAddress, "10.0.0.9");
    EXPECT_EQ(OptionValues().FourierNetworkAdapter, "External");
    ASSERT_EQ(TransformData().Racks.Count(), 1);
    EXPECT_EQ(TransformData().Racks.Items(0), KeyOfRack5);
    EXPECT_EQ(Sent, Msgs{"4062/1 1 " + std::to_string(KeyOfRack5)});
    EXPECT_EQ(FourierSettingsForm(), nullptr);
}

// An address gone bad before Apply never reaches the setting: the field is reset first. With no
// racks in the console the audio list is empty and Apply sends no command.
TEST_F(FourierSettingsFormTest, ApplyStoresOnlyAValidAddressAndNoRackWithoutRacks) {
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    EXPECT_TRUE(Shown(*f->AudioInterfaceFrame).empty());
    f->TransformIPAddressEdit->SetText("a.b.c.d");
    TapButton(*f->FourierSettingsApplyButton);
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Invalid transform engine IP Address : a.b.c.d"});
    EXPECT_EQ(OptionValues().FourierIPAddress, "10.1.2.3");
    EXPECT_EQ(TransformData().Racks.Count(), 0);
    EXPECT_TRUE(Sent.empty());
}

// The rack list holds the stored rack: it opens shown, and command 4062/1 from elsewhere (a
// macro, a peer) moves the open form's label.
TEST_F(FourierSettingsFormTest, TheOpenFormFollowsTheAudioRackCommand) {
    AddRacks();
    TransformData().Racks.AddRack(KeyOfRack2);
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    EXPECT_EQ(f->TransformAudioInterfaceName->Caption(), Console()->GetRackNumberName(2));
    EXPECT_EQ(f->CurrentFourierAudioRack, KeyOfRack2);
    CommandList().Execute(FourierSettingsSection, FourierAudioInterfaceSubID, 1, KeyOfRack5, false);
    EXPECT_EQ(f->TransformAudioInterfaceName->Caption(), Console()->GetRackNumberName(5));
    EXPECT_EQ(f->newFourierAudioInterface, Console()->GetRackNumberName(5));
    EXPECT_TRUE(Sent.empty()) << "a command from a peer is not sent back";
}

// A rack renamed on the Audio I/O form: the form tells the link, and the open settings list the
// new name.
TEST_F(FourierSettingsFormTest, ARackRenamedOnTheAudioIOFormIsListedAgain) {
    AddRacks();
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    ASSERT_NE(f, nullptr);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, 5, "Stage Left", false);
    ASSERT_NE(Shown(*f->AudioInterfaceFrame), (Msgs{Console()->GetRackNumberName(2), Console()->GetRackNumberName(5)}));
    FourierLinkCalls().RacksChanged();
    EXPECT_EQ(Shown(*f->AudioInterfaceFrame), (Msgs{Console()->GetRackNumberName(2), Console()->GetRackNumberName(5)}));
}

// The command records the rack only while the stored integration is on; the same rack twice
// stays one entry; -1 changes nothing.
TEST_F(FourierSettingsFormTest, TheAudioRackCommandReplacesTheFirstRack) {
    struct tCase {
        const char* Name;
        bool Enabled;
        std::vector<int32_t> Keys;
        std::vector<int32_t> After;
    };
    const tCase cases[] = {
        {"disabled", false, {KeyOfRack2}, {}},
        {"one", true, {KeyOfRack2}, {KeyOfRack2}},
        {"same twice", true, {KeyOfRack2, KeyOfRack2}, {KeyOfRack2}},
        {"another", true, {KeyOfRack2, KeyOfRack5}, {KeyOfRack5}},
        {"none", true, {KeyOfRack2, -1}, {KeyOfRack2}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TransformData().Racks.Clear();
        OptionValues().FourierEnabled = c.Enabled;
        for (int32_t k : c.Keys) CommandList().Execute(FourierSettingsSection, FourierAudioInterfaceSubID, 1, k, false);
        std::vector<int32_t> after;
        for (int i = 0; i < TransformData().Racks.Count(); ++i) after.push_back(TransformData().Racks.Items(i));
        EXPECT_EQ(after, c.After);
    }
}

// The synchronisation lines as the link's status listener draws them: each error kind in red
// on two lines (the re-sync button only for differing snapshots), then in sync in white on one
// line moved down 9 pixels; not connected in red.
TEST_F(FourierSettingsFormTest, TheSyncLinesFollowTheLinksState) {
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    const int32_t top = f->syncMessageTop;
    tFourierLinkState& s = FourierLink();
    EXPECT_EQ(f->SyncStatusLabel1->Caption(), "Not connected to transform.engine");
    EXPECT_EQ(f->SyncStatusLabel1->Font().Color(), TFourierSettingsForm::SyncErrorColour);
    EXPECT_FALSE(f->ResyncButton->Enabled());
    struct tCase {
        uint8_t Kind;
        const char *Line1, *Line2;
        bool Resync;
    };
    const tCase cases[] = {
        {fsSessionNotSaved, "Console session has not been saved. Save console session",
         "and re-load to synchronise transform.engine.", false},
        {fsShowFileDiffers, "transform.engine showfile does not match. Re-load console", "session to synchronise.", false},
        {fsSnapshotsDiffer, "transform.engine snapshots do not match. Press the re-sync",
         "button to re-synchronise transform.engine snapshots.", true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        s.SyncError = 1;
        s.SyncErrorKind = c.Kind;
        FourierCallStatusListeners();
        EXPECT_EQ(f->SyncStatusLabel1->Caption(), c.Line1);
        EXPECT_EQ(f->SyncStatusLabel2->Caption(), c.Line2);
        EXPECT_TRUE(f->SyncStatusLabel2->Visible());
        EXPECT_EQ(f->SyncStatusLabel1->Top(), top);
        EXPECT_EQ(f->SyncStatusLabel1->Font().Color(), TFourierSettingsForm::SyncErrorColour);
        EXPECT_EQ(f->SyncStatusLabel2->Font().Color(), TFourierSettingsForm::SyncErrorColour);
        EXPECT_EQ(f->ResyncButton->Enabled(), c.Resync);
    }
    s.SyncError = 0;
    {
        std::lock_guard<std::mutex> hold(s.ConnectionMutex);
        s.Connected = 1;
    }
    for (const auto& [control, line] : {std::pair{true, "Snapshots in sync"},
                                        std::pair{false, "Session and Snapshots control is not enabled"}}) {
        s.SessionSnapshotControl = control;
        FourierCallStatusListeners();
        EXPECT_EQ(f->SyncStatusLabel1->Caption(), line);
        EXPECT_EQ(f->SyncStatusLabel1->Font().Color(), TFourierSettingsForm::SyncGoodColour);
        EXPECT_FALSE(f->SyncStatusLabel2->Visible());
        EXPECT_EQ(f->SyncStatusLabel1->Top(), top + 9) << "moved once, when the second line went";
        EXPECT_EQ(f->ResyncButton->Enabled(), control);
    }
}

// Against the stand-in: the re-sync button (touched) clears the error, re-synchronises the
// engine's show and tells the main window; Cancel only closes, and the engine hears nothing.
TEST_F(FourierSettingsFormTest, ResyncReachesTheEngineAndCancelDoesNot) {
    externaltest::tStandIns standins;
    standins.Put("CorvexFourierRemoteLib");
    FourierLink().ReconnectDelayMs = 1;
    StartFourierIntegration({true, true, "10.1.2.3", 0});
    for (int i = 0; i < 400 && !FourierIsConnected(); ++i) usleep(5000);
    ASSERT_TRUE(FourierIsConnected());
    Flush();
    TransformData().FourierShowUuid = {7, 7};
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    tFourierLinkState& s = FourierLink();
    s.SyncError = 1;
    s.SyncErrorKind = fsSnapshotsDiffer;
    FourierCallStatusListeners();
    std::vector<uint32_t> messages;
    MainThreadQueue().SetMessageHandler([&](uint32_t m, uintptr_t, intptr_t) { messages.push_back(m); });
    standins.Clear("CorvexFourierRemoteLib");
    TapButton(*f->ResyncButton);
    MainThreadQueue().SetMessageHandler(nullptr);
    EXPECT_EQ(standins.Calls("CorvexFourierRemoteLib"), "ResyncShow 24301\n");
    EXPECT_EQ(s.SyncError, 0);
    EXPECT_EQ(s.SyncErrorKind, fsNone);
    EXPECT_EQ(s.ShowLoaded, 1);
    EXPECT_EQ(messages, std::vector<uint32_t>{FourierShowChangedMessage});
    EXPECT_EQ(f->SyncStatusLabel1->Caption(), "Snapshots in sync");

    standins.Clear("CorvexFourierRemoteLib");
    s.SyncError = 1;
    TapButton(*f->FourierSettingsCancelButton);
    EXPECT_EQ(FourierSettingsForm(), nullptr);
    EXPECT_EQ(standins.Calls("CorvexFourierRemoteLib"), "");
    EXPECT_EQ(s.SyncError, 1);
    StopFourierIntegration();
}

// Drawn at its 492 x 503 with a differing-snapshots error: both lines red, the re-sync button
// enabled; the machine's own address replaced by a fixed one, so that any machine draws it.
TEST_F(FourierSettingsFormTest, DrawnWithASyncErrorMatchesItsPicture) {
    AddRacks();
    TransformData().Racks.AddRack(KeyOfRack5);
    FourierLink().SyncError = 1;
    FourierLink().SyncErrorKind = fsSnapshotsDiffer;
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    f->IPValue->SetCaption("192.168.0.10");
    f->SubnetValue->SetCaption("255.255.255.0");
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->PaintNow();
    testsupport::ExpectMatchesReference(f->Snapshot(), testsupport::ExternalPicturesFolder() + "fourier_settings.png", 60,
                                        "ZX_WRITE_EXTERNAL_PICTURES");
}

TEST(FourierEngineAddress, IsFourWholeNumbersUpTo255) {
    for (const char* bad : {"192.168.1.300", "192.168.1", "192.168..1", "a.b.c.d", "1.2.3.4.5", "", "1.2.3.4 ",
                            "-1.2.3.4", ".1.2.3", "1.2.3.", "1.2.3.1000"})
        EXPECT_FALSE(ValidFourierIPAddress(bad)) << bad;
    for (const char* good : {"0.0.0.0", "255.255.255.255", "10.1.2.3", "010.001.2.3"})
        EXPECT_TRUE(ValidFourierIPAddress(good)) << good;
}

// The adapters in the system's order, each with its name; outside the list an all-empty record
// and no friendly name. The system's own list names every interface, the loopback too.
TEST(FourierNetAdapters, ListEveryInterfaceWithItsName) {
    NetAdapterSource() = [] { return std::vector<std::string>{"eth0", "External"}; };
    const tNetAdaptersList list;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Adapter(1), (tAdapterInfo{"External", "External", 2}));
    EXPECT_EQ(list.FriendlyName(0), "eth0");
    for (int32_t outside : {-1, 2}) {
        EXPECT_EQ(list.Adapter(outside), tAdapterInfo{}) << outside;
        EXPECT_EQ(list.FriendlyName(outside), "") << outside;
    }
    EXPECT_EQ(FourierConnectionOption("External"), 2);
    EXPECT_EQ(FourierConnectionOption("wlan9"), 0);
    NetAdapterSource() = nullptr;

    const std::vector<std::string> names = NetworkInterfaceNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "lo"), names.end());
    const tNetAdaptersList system;
    EXPECT_EQ(system.Count(), static_cast<int32_t>(names.size()));
    for (int32_t i = 0; i < system.Count(); ++i) EXPECT_EQ(system.FriendlyName(i), names[static_cast<size_t>(i)]);
}

// Off line, every adapter is offered; the first becomes the choice when none is stored.
TEST_F(FourierSettingsFormTest, OffLineEveryAdapterIsListed) {
    Globals().OffLineMode = true;
    TFourierSettingsForm* f = ShowFourierSettingsForm();
    EXPECT_EQ(Shown(*f->TransformNetworkFrame), (Msgs{"eth0", "External", "lo"}));
    EXPECT_EQ(f->TransformNetworkAdapterNameLabel->Caption(), "eth0");
}

} // namespace

} // namespace zx::test_FourierSettingsFormTest
