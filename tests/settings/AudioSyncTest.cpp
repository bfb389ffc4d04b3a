// The audio sync wired as the program is: the sync choices as KPX card messages on a card's
// connection on 127.0.0.1 and as engine messages at an engine peer, the rate labels by their
// rules, and the panel driven by touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/MeterRemoteCalls.h"
#include "links/TivaMessenger.h"
#include "platform/Sockets.h"
#include "settings/AudioSync.h"
#include "settings/Options.h"
#include "settings/forms/AudioSyncForm.h"
#include "tests/LogCaptureSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/NetConsoleCallsDouble.h"
#include "ui/ConfirmForms.h"

namespace zx::test_AudioSyncTest {

namespace {

using namespace zx::mainunittest;
using testsupport::WaitUntil;

// GoogleTest's fixture base is abstract until TestBody is defined, so the empty body lets this
// fixture be made as a plain member of another one. GoogleTest doesn't run it as a test, so its
// owner has to call SetUp and TearDown itself.
struct tEngineLink : testsupport::tEngineFixture {
    void TestBody() override {}
};

// Keeps one hex string per send, so comparing the whole list checks how many messages went out as
// well as their bytes.
struct tRecordingMessenger : tKPXCardMessenger {
    std::vector<std::string> Sent;
    void MessengerSend(std::span<const uint8_t> b) override { Sent.push_back(ToHex(std::vector<uint8_t>(b.begin(), b.end()))); }
};

// The lock refuses the sections it is told to, and counts its checks.
struct tLockDouble : tConsoleLockCalls {
    uint32_t Refused = 0;
    int32_t Checks = 0;
    // True means allowed. A section outside 0 to 31 is let through before the shift, because
    // shifting a 32-bit value by 32 or more is undefined. With Refused at 1u << 8 only section 8
    // is turned away.
    bool CheckLiveSecurity(tController*, int32_t Section, int32_t) override {
        ++Checks;
        return Section < 0 || Section > 31 || !(Refused & (1u << Section));
    }
};

// Engine message Type with a 32-bit value, sequence Seq: N, marker, sequence and type,
// address, value, and the sum of the four words.
std::string EngineWords(uint16_t Seq, uint16_t Type, uint32_t Value) {
    // The type takes the high half of the second word and the sequence the low half.
    // EngineWords(1, 8, 32) gives ffa50004, 00080001, 0 and 20 in hex, with the sum ffad0025. The
    // sum is unsigned and wraps at 32 bits, which it does for the large values of the sample rate
    // messages.
    const uint32_t w[4] = {0xffa50004u, static_cast<uint32_t>(Type) << 16 | Seq, 0, Value};
    const uint32_t sum = w[0] + w[1] + w[2] + w[3];
    std::vector<uint8_t> b;
    // Each word goes out lowest byte first, so 00080001 becomes 01 00 08 00. Five words make 20
    // bytes, the count the tests ask EngineReads for.
    for (uint32_t v : {w[0], w[1], w[2], w[3], sum})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return ToHex(b);
}

// Joins the program's main form to two KPX cards and an engine peer, so that one command can be
// checked at every place it sends to. KPX 1 is read from a real socket and KPX 2 from a list in
// memory.
class AudioSync : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        // Link is a member and not the running test, so GoogleTest doesn't set it up.
        Link.SetUp();
        // KPX 1 on its card connection, KPX 2 recorded.
        ASSERT_TRUE(Card1Link.Open("127.0.0.1", "127.0.0.1", 0));
        // The port is asked of the link, so no fixed number has to be free on the machine.
        ASSERT_TRUE(Card1Peer.Connect("127.0.0.1", Card1Link.LocalPort(), 1000));
        // The peer's connect can succeed before the link has noticed the connection, so the test
        // waits for the link's own view of it.
        ASSERT_TRUE(WaitUntil([&] { return Card1Link.Connected(); }));
        for (int32_t slot = 0; slot < 2; ++slot) {
            KPXCards()[size_t(slot)] = std::make_unique<tKPXCard>();
            KPXCards()[size_t(slot)]->PortIndex = static_cast<uint8_t>(slot);
        }
        // The cards live in a global array but point at messengers owned by this fixture. They
        // must therefore be gone before the fixture is, which TearDown sees to.
        KPXCards()[0]->Messenger = &Card1Link;
        KPXCards()[1]->Messenger = &Card2;
        // The sequence is counted up before a message is sent, so from 0 the first message a test
        // causes carries 1. The tests count on from there.
        EngineMessageState().EngineSequence = 0;
        tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
        // Every test starts with both sources on MASTER and the primary active, so any other
        // source seen later was set by the test itself.
        o.PrimarySyncSource = ssMaster;
        o.BackupSyncSource = ssMaster;
        o.AudioSyncToBackup = false;
    }
    void TearDown() override {
        // A test may leave the panel open. It is freed while the cards and the main form it shows
        // are still there.
        if (TAudioSyncForm* f = AudioSyncForm()) f->Free();
        // Cards first, then the link: a card left in the array would keep the address of a
        // messenger that ends with this fixture.
        KPXCards()[0].reset();
        KPXCards()[1].reset();
        Card1Link.Close();
        Link.TearDown();
        MainFormFixture::TearDown();
    }
    // Count is in bytes, not messages: 5 is one sync message and 10 is two. The link's
    // ServiceTransmit is handed over so that the link can be serviced while the peer reads.
    std::string Card1Reads(size_t Count) {
        return testsupport::PeerReads(Card1Peer, Count, [&] { Card1Link.ServiceTransmit(); });
    }
    // Touches the middle of a control in the form's own coordinates, however deep the control is
    // nested. A 40 by 20 control at 130, 240 in a form at 100, 200 is touched at 50, 50.
    static void Tap(TForm& F, const TControl& C) {
        const TPoint at{C.ClientOrigin().X - F.ClientOrigin().X + C.Width() / 2,
                        C.ClientOrigin().Y - F.ClientOrigin().Y + C.Height() / 2};
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        // Lets work the touch has posted finish before the caller looks at the result.
        Application().ProcessMessages();
    }
    static TAudioSyncForm& Open() {
        // The last argument, false, keeps the command local, so opening the panel adds nothing to
        // what is passed on to other consoles.
        CommandList().Execute(AudioSyncCommandSection, asAudioSyncPanel, 0, 1, false);
        EXPECT_NE(AudioSyncForm(), nullptr);
        return *AudioSyncForm();
    }

    tEngineLink Link;
    tCardMessenger Card1Link;
    tTcpSocket Card1Peer;
    tRecordingMessenger Card2;
};

// "04 21 01 00 26": the card is the source; "04 21 00 ff 24": it is not.
const std::string CardIsSource = "04 21 01 00 26", CardIsNot = "04 21 00 ff 24";

TEST_F(AudioSync, SyncChoicesReachTheKPXCardsAndTheEngine) {
    testsupport::tLogCapture Log;
    // The primary is active: setting it sends.
    CommandList().Execute(AudioSyncCommandSection, asSyncSource, 0, ssKPX1, false);
    // In both card strings the last byte is the low byte of the sum of the four before it: 04 + 21
    // + 01 + 00 is 26 in hex, and 04 + 21 + 00 + ff is 124, kept as 24.
    EXPECT_EQ(Card1Reads(5), CardIsSource);
    EXPECT_EQ(Card2.Sent, std::vector<std::string>{CardIsNot});
    // Engine message type 8 carries the source, and KPX 1 goes out as 32, the same index its
    // measured rate has in PortSampleRates.
    EXPECT_EQ(Link.EngineReads(20), EngineWords(1, 8, 32));
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, ssKPX1);
    const std::string description = Console()->GetAudioSyncDescription();
    // Exactly one line: a choice that was logged twice would fail here too.
    EXPECT_EQ(Log.LinesEndingWith("Primary audio sync " + description).size(), 1u);

    // Setting the backup while the primary is active stores it and sends nothing.
    Card2.Sent.clear();
    CommandList().Execute(AudioSyncCommandSection, asSyncSource, 1, ssMADI(2), false);
    // The option holds 512, which is 2 times 256, while the engine message for the same port
    // carries plain 2. The stored and the sent numbers are not interchangeable.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, 512);
    EXPECT_TRUE(Card2.Sent.empty());
    // A stray message would also shift the sequence numbers expected further down.
    EXPECT_TRUE(Link.NothingMore());

    // Switching to the backup (MADI 2): no card is the source, the engine gets port 2.
    CommandList().Execute(AudioSyncCommandSection, asBackupSyncSource, 0, 1, false);
    EXPECT_TRUE(ConsoleMapGlobals().ConsoleOptions.AudioSyncToBackup);
    EXPECT_EQ(Card1Reads(5), CardIsNot);
    // The list was cleared before the backup was set, so this one entry comes from the switch
    // alone.
    EXPECT_EQ(Card2.Sent, std::vector<std::string>{CardIsNot});
    EXPECT_EQ(Link.EngineReads(20), EngineWords(2, 8, 2));
    EXPECT_EQ(Log.LinesEndingWith("Backup audio sync " + Console()->GetAudioSyncDescription()).size(), 1u);

    // -1 toggles back to the primary; the engine start-up's selection sends the active one.
    CommandList().Execute(AudioSyncCommandSection, asBackupSyncSource, 0, -1, false);
    EXPECT_FALSE(ConsoleMapGlobals().ConsoleOptions.AudioSyncToBackup);
    EXPECT_EQ(Link.EngineReads(20), EngineWords(3, 8, 32));
    IOCalls().SelectSyncSource();
    // Nothing has changed since the last message, yet the source is sent again under a new
    // sequence number.
    EXPECT_EQ(Link.EngineReads(20), EngineWords(4, 8, 32));
    // The toggle and the engine start-up's selection each told the card, and neither message had
    // been read until now, hence 10 bytes.
    EXPECT_EQ(Card1Reads(10), CardIsSource + " " + CardIsSource);
}

TEST_F(AudioSync, RatesGoToTheEngine) {
    struct tCase {
        const char* What;
        uint16_t SubID;
        int32_t Value;
        std::vector<std::pair<uint16_t, uint32_t>> Sent;   // type, value
        float Stored;
    };
    // A known mode, so that the 1056 message in the 96 kHz case has a value to be checked against.
    ConsoleMapGlobals().ConsoleRec.BussingMode = 2;
    // Type 9 carries the rate as the bits of a 32-bit float: 48000 is 1.46484375 times 2 to the
    // 15th, or 473b8000 in hex, and 96000 has the next exponent, 47bb8000. Type 12 carries a small
    // index instead of the rate, so 29 is stored as 29.97 but sent as 2.
    const tCase cases[] = {
        {"48 kHz", asSampleRate, 48000, {{9, 0x473b8000}}, 48000},
        {"96 kHz also sends the bussing mode", asSampleRate, 96000, {{9, 0x47bb8000}, {1056, 2}}, 96000},
        {"24 frames", asVideoFrameRate, 24, {{12, 0}}, 24},
        {"29 is 29.97", asVideoFrameRate, 29, {{12, 2}}, 29.97f},
        {"30 frames", asVideoFrameRate, 30, {{12, 3}}, 30},
        {"27 is stored and sent as 1", asVideoFrameRate, 27, {{12, 1}}, 27},
    };
    // Runs on through all the cases, as the engine's own count does. One message too many or too
    // few therefore also fails the cases after it.
    uint16_t seq = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        CommandList().Execute(AudioSyncCommandSection, c.SubID, 0, c.Value, false);
        for (const auto& [type, value] : c.Sent) EXPECT_EQ(Link.EngineReads(20), EngineWords(++seq, type, value));
        const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
        EXPECT_FLOAT_EQ(c.SubID == asSampleRate ? rec.SampleFrequency : rec.VideoFrameRate, c.Stored);
    }
    EXPECT_TRUE(Link.NothingMore());
}

// The remote-control hub counts as there while its library is.
struct tHubPresent : tMeterRemoteCalls {
    bool RemoteLibraryPresent() override { return true; }
};

TEST_F(AudioSync, RatesAndThePanelReachTheMirroredConsolesAndTheHubButSourcesDoNot) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool Mode1, int32_t Value) {
        // Mode 1 is written only when set, so an expected entry without it also checks that the
        // flag was false.
        passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                         std::to_string(Value) + (Mode1 ? " mode 1" : ""));
    };
    testsupport::tNetConsoleCallsDouble hub;
    tHubPresent library;
    // Declared after the object it points to, so the override ends before that object does.
    tUpwardOverride<tMeterRemoteCalls> present(&library);

    // All five commands are asked to go to the network, so whatever is missing from the lists
    // below was held back by the command itself.
    CommandList().Execute(AudioSyncCommandSection, asSampleRate, 0, 44100, true);
    CommandList().Execute(AudioSyncCommandSection, asVideoFrameRate, 0, 25, true);
    CommandList().Execute(AudioSyncCommandSection, asSyncSource, 0, ssAESEBU, true);
    CommandList().Execute(AudioSyncCommandSection, asBackupSyncSource, 0, 1, true);
    CommandList().Execute(AudioSyncCommandSection, asAudioSyncPanel, 0, 1, true);
    EXPECT_EQ(passed, (std::vector<std::string>{"1500/2 0 44100", "1500/3 0 25 mode 1", "1500/0 0 1"}));
    // The hub gets the two rates only. Opening the panel reaches the mirrored consoles but not the
    // hub.
    EXPECT_EQ(hub.Calls, (std::vector<std::string>{"remote 1500/2 0 44100", "remote 1500/3 0 25"}));
}

TEST(AudioSyncRates, ALabelShowsTheNominalOrTheRoundedRate) {
    struct tCase {
        float Measured;
        bool Source;
        const char* Text;
        int32_t Indicator;
    };
    // A rate close to a nominal one is shown as nominal: 48003.9 is 3.9 off and reads 48000, while
    // 47990 is 10 off and stays as measured. At 42000 no text is shown. The indicator is 1 with a
    // rate, 2 for a source without one, and 0 for an input that is neither.
    const tCase cases[] = {
        {47998, false, "48000", 1}, {48003.9f, false, "48000", 1}, {47990, false, "47990", 1},
        {96002, false, "96000", 1}, {44100.4f, false, "44100", 1}, {43000, false, "43000", 1},
        {42000, true, "", 2},       {42000, false, "", 0},         {0, true, "", 2},
    };
    for (const tCase& c : cases) {
        const tShownRate r = ShownRate(c.Measured, c.Source);
        EXPECT_EQ(r.Text, c.Text) << c.Measured;
        EXPECT_EQ(r.Indicator, c.Indicator) << c.Measured;
    }
}

TEST_F(AudioSync, ThePanelShowsEveryInputByItsRule) {
    // Indexed by the source number the engine uses: MADI ports by their own number from 1, KPX 1
    // at 32. The panel's MADI array starts at 0, so port 3 is MADI[2].
    auto& rates = EngineReceiveState().PortSampleRates;
    rates[ssWordClock] = 47998;
    rates[ssAESEBU] = 42000;
    rates[3] = 44100;
    rates[4] = 47990;
    rates[5] = 48000;
    rates[32] = 48000;
    AudioSyncMeasures().MADIPairing = 0b1100;    // ports 3 and 4
    AudioSyncMeasures().MADIPairValid = 0b0100;  // port 3's pair only
    // Makes the AES input a chosen source, so that its 42000, too low to be shown, gives indicator
    // 2 and not 0.
    ConsoleMapGlobals().ConsoleOptions.BackupSyncSource = ssAESEBU;
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    TAudioSyncForm& f = Open();
    EXPECT_EQ(f.Left(), (1536 - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (2048 - f.Height()) / 2);
    EXPECT_EQ(f.WordClock.SRLabel->Caption(), "48000");
    EXPECT_EQ(f.AES.SRLabel->Caption(), "");
    EXPECT_EQ(f.AES.Indicator->Value(), 2);   // the backup source has no rate
    EXPECT_EQ(f.MADI[2].SRLabel->Caption(), "44100");   // paired, valid: port 3's own
    // Port 4 measures 47990, but without a valid pair that figure is dropped and the label stays
    // empty.
    EXPECT_EQ(f.MADI[3].SRLabel->Caption(), "");        // paired, not valid: 0
    EXPECT_EQ(f.MADI[4].SRLabel->Caption(), "48000");
    EXPECT_EQ(f.KPX1.SRLabel->Caption(), "48000");
    EXPECT_EQ(f.PrimaryLabel->Caption(), "MASTER");
    EXPECT_EQ(f.BackupLabel->Caption(), "AES-EBU");
    EXPECT_TRUE(f.SampleRate48Button->Visible());
    EXPECT_EQ(f.SampleRate48Button->Value(), 1);
    EXPECT_FALSE(f.Optocore1.Button->Visible());   // no Optocore loop

    // At 96 kHz a KPX card of type 20 reporting 48000 shows twice that; paired ports show their own.
    KPXCards()[0]->CardType = 20;
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    // The globals were changed behind the open panel, so it has to be told to read them again.
    f.GetValues();
    EXPECT_EQ(f.KPX1.SRLabel->Caption(), "96000");
    // The pairing bits are unchanged. Only the move to 96 kHz brings back port 4's own rate.
    EXPECT_EQ(f.MADI[3].SRLabel->Caption(), "47990");
    EXPECT_FALSE(f.SampleRate48Button->Visible());
    // With the card's flag set its rate is no longer doubled, and 48000 shows as 48000 again.
    AudioSyncMeasures().KPXRateFlag[0] = true;
    f.GetValues();
    EXPECT_EQ(f.KPX1.SRLabel->Caption(), "48000");

    // A card in Skylane mode cannot be chosen.
    KPXCards()[1]->SkylaneMode = true;
    f.GetValues();
    EXPECT_FALSE(f.KPX2.Button->Enabled());
    EXPECT_TRUE(f.KPX1.Button->Enabled());
}

TEST_F(AudioSync, ThePanelLooksAsDesigned) {
    // The rates and sources are fixed here so that the labels and lamps in the picture come out
    // the same on each run.
    auto& rates = EngineReceiveState().PortSampleRates;
    rates[ssWordClock] = 48001;
    rates[1] = 48000;
    rates[2] = 44100;
    ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource = ssWordClock;
    ConsoleMapGlobals().ConsoleOptions.BackupSyncSource = ssAESEBU;
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    TAudioSyncForm& f = Open();
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // The allowance grows with the picture, at one for every 200 pixels: an 800 by 600 panel would
    // get 2400.
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "audio_sync_panel.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
}

TEST_F(AudioSync, TouchesChooseTheSourcesUnlessTheLockRefuses) {
    // Refuses nothing until Refused is set, so the first part of the test runs unlocked and the
    // last part locked on the same open panel.
    tLockDouble lock;
    tUpwardOverride<tConsoleLockCalls> locked(&lock);
    TAudioSyncForm& f = Open();
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;

    Tap(f, *f.WordClock.Button);
    EXPECT_EQ(o.PrimarySyncSource, ssWordClock);
    EXPECT_EQ(Link.EngineReads(20), EngineWords(1, 8, ssWordClock));
    EXPECT_EQ(f.WordClock.Button->Value(), 1);
    EXPECT_EQ(f.Master.Button->Value(), 0);

    // The backup is edited now; a rate label selects its source too.
    Tap(f, *f.EditBackupButton);
    EXPECT_EQ(f.EditBackupButton->Value(), 1);
    EXPECT_EQ(f.EditPrimaryButton->Value(), 0);
    Tap(f, *f.MADI[2].SRLabel);
    EXPECT_EQ(o.BackupSyncSource, ssMADI(3));
    EXPECT_EQ(o.PrimarySyncSource, ssWordClock);
    // The primary is still the active one, so a new backup is stored without a message.
    EXPECT_TRUE(Link.NothingMore());
    // The backup goes active; pressing the active one again keeps it.
    Tap(f, *f.BackupSyncButton);
    EXPECT_TRUE(o.AudioSyncToBackup);
    EXPECT_EQ(Link.EngineReads(20), EngineWords(2, 8, 3));
    // The button asks for the backup and doesn't toggle: a second press neither goes back to the
    // primary nor sends the source again.
    Tap(f, *f.BackupSyncButton);
    EXPECT_EQ(f.BackupSyncButton->Value(), 1);
    EXPECT_TRUE(o.AudioSyncToBackup);
    EXPECT_TRUE(Link.NothingMore());
    // The primary's label takes its button's touch.
    Tap(f, *f.PrimaryLabel);
    EXPECT_FALSE(o.AudioSyncToBackup);
    EXPECT_EQ(f.PrimarySyncButton->Value(), 1);
    EXPECT_EQ(f.BackupSyncButton->Value(), 0);
    EXPECT_EQ(Link.EngineReads(20), EngineWords(3, 8, ssWordClock));

    // Under the lock's sync restriction nothing changes.
    lock.Refused = 1u << 8;
    Tap(f, *f.AES.Button);
    Tap(f, *f.BackupSyncButton);
    EXPECT_EQ(o.BackupSyncSource, ssMADI(3));
    EXPECT_FALSE(o.AudioSyncToBackup);
    // The refused buttons must also end unlit, or the panel would show a choice that was not made.
    EXPECT_EQ(f.BackupSyncButton->Value(), 0);
    EXPECT_EQ(f.AES.Button->Value(), 0);
    EXPECT_TRUE(Link.NothingMore());
    lock.Refused = 0;

    // Close: the panel goes.
    Tap(f, *f.CloseButton);
    EXPECT_EQ(AudioSyncForm(), nullptr);
}

TEST_F(AudioSync, TheFourierCardAsksFirst) {
    tLockDouble lock;
    tUpwardOverride<tConsoleLockCalls> locked(&lock);
    // Set before the panel is opened, since the card type decides the caption and whether the
    // button is there.
    OptionValues().InternalCardType = 2;
    TAudioSyncForm& f = Open();
    EXPECT_EQ(f.Waves.Button->Caption(), "FOURIER_");
    Tap(f, *f.Waves.Button);
    ASSERT_NE(f.FourierConfirm, nullptr);
    EXPECT_TRUE(f.FourierConfirm->ExclamationMark->Visible());
    // The panel's pointer is null once the question is answered, so the form is held here for the
    // touch. It is fetched anew when the question is asked a second time.
    tConfirmForm* ask = f.FourierConfirm;
    Tap(*ask, *ask->NoButton);
    EXPECT_EQ(f.FourierConfirm, nullptr);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, ssMaster);
    EXPECT_EQ(f.Waves.Button->Value(), 0);
    // Answering no leaves the source as it was and sends nothing, so the message after yes is the
    // first and carries sequence 1.
    EXPECT_TRUE(Link.NothingMore());
    Tap(f, *f.Waves.Button);
    ASSERT_NE(f.FourierConfirm, nullptr);
    ask = f.FourierConfirm;
    Tap(*ask, *ask->YesButton);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, ssInternalCard);
    EXPECT_EQ(Link.EngineReads(20), EngineWords(1, 8, ssInternalCard));

    // Without a card its button goes, and a source on it falls back to MASTER.
    f.Close();
    // After this the first panel is gone and f must not be used. The next Open has to make a new
    // panel to pick up the changed card type.
    Application().ProcessMessages();
    ASSERT_EQ(AudioSyncForm(), nullptr);
    OptionValues().InternalCardType = 0;
    TAudioSyncForm& g = Open();
    EXPECT_FALSE(g.Waves.Button->Visible());
    // Opening the panel is enough to change the stored option. No button was pressed.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, ssMaster);
}

} // namespace

} // namespace zx::test_AudioSyncTest
