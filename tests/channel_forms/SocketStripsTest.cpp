// The socket strips of the I/O screens and the channel safes panel, on a loaded session with a
// rack added on its port: the socket number by rack kind, the socket meters that a strip
// switches on and leaves, what a strip shows of its socket, the output's sample-rate choices,
// split lamps and copied-audio colours, touches told to the screen, the safes panel by channel
// kind, and the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/ChannelSafes.h"
#include "channel_forms/forms/SocketInChannel.h"
#include "channel_forms/forms/SocketOutChannel.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SocketMap.h"
#include "io/CopyAudio.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/AudioIOPanelTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/TouchServices.h"

namespace zx::test_SocketStripsTest {

using namespace zx::mainunittest;
using paneltest::Settle;

namespace {

// The fixture fills this one rack and the cases below change its Kind. A socket ID holds the port
// in its high byte and the socket, counted from 0, in its low byte, so InPort + 9 is 0x1E09, the
// tenth input socket of port 30.
constexpr int32_t kRack = 2;
// Rack 2's ports: inputs on 30, outputs on 80.
constexpr uint16_t InPort = 30 << 8, OutPort = 80 << 8;
// Gain, phantom and pad; gain, line-mic and phantom in mic mode only; a DAC's pad.
constexpr uint8_t MicPadCard = 80, LineMicCard = 2, DACCard = 1;
// These TColor values keep red in the low byte, so 0x00FFFF is red plus green, which is yellow,
// and 0x008080 is the same mix at half strength. Read as RGB they would be cyan and teal.
constexpr TColor Olive = 0x008080, Yellow = 0x00FFFF;

// Loads a session, puts four known cards into rack 2 and hands out strips parented to the main
// form. A test gives a strip its socket with SetChannel, changes controllers, modules or the rack
// table, settles, and then reads the strip's controls. Rack entries are global data that tests may
// overwrite after SetUp, so a case sets the Kind or Flags it depends on before it gives the strip
// a channel.
class SocketStrips : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec()));
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        // Every slot is cleared first, so that only the four cards below are present. With eight
        // sockets to a card, inputs 0 to 7 fall on slot 1 and 8 to 15 on slot 2, while input 40
        // falls on slot 6, which stays empty for the test of a socket without a card.
        for (int32_t slot = 1; slot <= 16; ++slot) Rack(kRack).Card(slot) = tRackCardSlot{};
        Rack(kRack).Card(1).CardType = MicPadCard;
        Rack(kRack).Card(2).CardType = LineMicCard;
        Rack(kRack).Card(9).CardType = DACCard;
        Rack(kRack).Card(10).CardType = DACCard;
        audiopaneltest::AddRack(kRack, 2, 56);
    }
    // The strips are freed while the form they sit on and the session's channels still exist. The
    // main-thread queue is drained after that and before the base class takes the form down, so no
    // work queued by a strip is left for later.
    void TearDown() override {
        for (TChannelForm* f : Made) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    // Creates a strip or panel on the main form, shows it and records it for TearDown. The
    // reference stays good until the test ends, so a test must not free the form itself. Forms
    // made in a loop therefore exist side by side until then.
    template <class T>
    T& Make() {
        T* f = CreateForm<T>(Form);
        f->SetParent(Form);
        // Made does not hold the new form yet, so its size is the number of earlier ones: the
        // first form lands at 40, the second at 90, the third at 140. A socket strip is 42 wide,
        // which leaves 8 pixels between neighbours.
        f->SetLeft(40 + 50 * static_cast<int32_t>(Made.size()));
        f->SetTop(40);
        f->Show();
        Made.push_back(f);
        return *f;
    }
    // Sockets and console channels share one ID lookup, so this serves both 0x0100, the first
    // input, and InPort + 1, the second socket of the port.
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    // Takes the ID of an input socket only, because the result of the cast is dereferenced at
    // once. The tests use the module to read and preset MeterActive behind the strip's back.
    static tInputSocketModule& InModule(uint16_t ID) {
        return *dynamic_cast<tInputSocketModule*>(Ch(ID).FindModule(mtInputSocket, 0));
    }
    static tOutputSocketModule& OutModule(uint16_t ID) {
        return *dynamic_cast<tOutputSocketModule*>(Ch(ID).FindModule(mtOutputSocket, 0));
    }
    // In order of creation; TearDown frees each entry once.
    std::vector<TChannelForm*> Made;
};

// A plain TEST, since the number follows from the rack table alone and needs no session or form.
// On card racks socket 9 gives 9 % 8 + 1 = 2 and socket 63 gives 8; on the others socket 9 gives
// 10. Socket 255 must give 256, so the number does not fit in a byte.
TEST(SocketStripNumbers, CardRacksCountWithinTheCardOthersWithinThePort) {
    const struct {
        uint8_t Kind;
        uint16_t Socket;
        int32_t Number;
    } cases[] = {{2, 9, 2},   {4, 9, 10},  {1, 15, 8},  {3, 0, 1},   {5, 17, 2},
                 {6, 63, 8},  {10, 9, 10}, {53, 9, 10}, {7, 255, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " socket " << c.Socket);
        Rack(kRack).Kind = c.Kind;
        // Both ports belong to rack 2, so the one Kind set above decides the number for inputs and
        // outputs alike.
        EXPECT_EQ(SocketStripNumber(static_cast<uint16_t>(InPort + c.Socket)), c.Number);
        EXPECT_EQ(SocketStripNumber(static_cast<uint16_t>(OutPort + c.Socket)), c.Number);
    }
    // The internal ports belong to no rack.
    EXPECT_EQ(SocketRackKind(27 << 8), 0);
    EXPECT_EQ(SocketRackKind(77 << 8), 0);
    // The rack table outlives this test and there is no fixture here to tidy up, so the changed
    // Kind is put back for the tests that follow.
    ResetRackTable();
}

TEST_F(SocketStrips, AStripShowsItsSocketAndNothingWithoutOne) {
    auto& in = Make<TSocketInChannelForm>();
    EXPECT_EQ(in.Width(), 42);
    EXPECT_EQ(in.Height(), 45);
    // The base class's label pointer and the strip's own name label are one control, so whatever
    // is done through ChannelLabel shows in SocketName.
    EXPECT_EQ(in.ChannelLabel, in.SocketName);
    in.SetChannel(&Ch(InPort + 1));
    EXPECT_EQ(in.NumberLabel->Caption(), "2");
    EXPECT_TRUE(in.SocketName->Visible());
    EXPECT_TRUE(in.NumberLabel->Visible());
    EXPECT_EQ(in.SocketName->TagController, Ch(InPort + 1).FindController(mtInputSocket, 0, 255));
    // This card offers gain, phantom and pad; the SRC belongs to the local inputs.
    EXPECT_TRUE(in.InputGainReadout->Visible());
    EXPECT_TRUE(in.GainUnitLabel->Visible());
    EXPECT_TRUE(in.Phantom48darkButton->Visible());
    EXPECT_TRUE(in.InputPad20Button->Visible());
    EXPECT_FALSE(in.SRCLabel->Visible());
    EXPECT_EQ(in.RouteTallyLabel->Caption(), GetStatus(Ch(InPort + 1)));

    // A socket with phantom power in mic mode only: the key shows when the socket goes to mic.
    in.SetChannel(&Ch(InPort + 9));
    // Socket 9 is the second socket of the second card, so it shows the same number as socket 1
    // did. The keys checked next are what tell the two cards apart.
    EXPECT_EQ(in.NumberLabel->Caption(), "2");
    EXPECT_FALSE(in.Phantom48darkButton->Visible());
    EXPECT_FALSE(in.InputPad20Button->Visible());
    ASSERT_NE(in.LineMicButton->TagController, nullptr);
    in.LineMicButton->TagController->SetFromSurface(false, 1);
    // Settling lets the change of mode reach the strip before its keys are read again.
    Settle();
    EXPECT_TRUE(in.Phantom48darkButton->Visible());

    auto& out = Make<TSocketOutChannelForm>();
    out.SetChannel(&Ch(OutPort + 3));
    EXPECT_EQ(out.NumberLabel->Caption(), "4");
    EXPECT_TRUE(out.SocketName->Visible());
    EXPECT_EQ(out.GainTrackIndicator->Left(), 18);

    // A socket of an empty card slot: no name, no number, no meter.
    in.SetChannel(&Ch(InPort + 40));
    EXPECT_FALSE(in.SocketName->Visible());
    EXPECT_FALSE(in.NumberLabel->Visible());
    EXPECT_FALSE(in.InMeter17->Visible());

    // A null channel is a valid state: the strip lets go of its socket and must hide everything
    // that described it, including controls that the last socket had already hidden.
    for (TChannelForm* f : std::vector<TChannelForm*>{&in, &out}) f->SetChannel(nullptr);
    for (TControl* c : std::vector<TControl*>{in.SocketName, in.NumberLabel, in.InMeter17, in.Phantom48darkButton,
                                              in.InputPad20Button, in.InputGainReadout, in.GainUnitLabel, in.SRCLabel,
                                              out.SocketName, out.NumberLabel, out.InMeter17, out.Pad7Button,
                                              out.SRCLabel, out.SplitLabel, out.GainTrackIndicator}) {
        SCOPED_TRACE(c->Name());
        EXPECT_FALSE(c->Visible());
    }
}

// On kind 2 the meter follows the strip: socket 0 goes on, then off when the strip moves to socket
// 1, and socket 1 goes off when the strip gets no channel. On kind 53 each meter that was switched
// on stays on throughout.
TEST_F(SocketStrips, AStripSwitchesItsSocketMeterOnAndOffAgainUnlessTheRackKeepsItsMeters) {
    const struct {
        uint8_t Kind;
        bool KeptOn;
    } cases[] = {{2, false}, {53, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Rack(kRack).Kind = c.Kind;
        auto& in = Make<TSocketInChannelForm>();
        auto& out = Make<TSocketOutChannelForm>();
        // Both sockets start with their meters off, so an active meter found later can only come
        // from the strips made in this pass.
        for (uint16_t s : {0, 1}) {
            InModule(InPort + s).MeterActive = false;
            OutModule(OutPort + s).MeterActive = false;
        }
        in.SetChannel(&Ch(InPort));
        out.SetChannel(&Ch(OutPort));
        EXPECT_TRUE(InModule(InPort).MeterActive);
        EXPECT_TRUE(OutModule(OutPort).MeterActive);
        in.SetChannel(&Ch(InPort + 1));
        out.SetChannel(&Ch(OutPort + 1));
        EXPECT_EQ(InModule(InPort).MeterActive, c.KeptOn);
        EXPECT_EQ(OutModule(OutPort).MeterActive, c.KeptOn);
        EXPECT_TRUE(InModule(InPort + 1).MeterActive);
        in.SetChannel(nullptr);
        out.SetChannel(nullptr);
        EXPECT_EQ(InModule(InPort + 1).MeterActive, c.KeptOn);
        EXPECT_EQ(OutModule(OutPort + 1).MeterActive, c.KeptOn);
    }
}

TEST_F(SocketStrips, TheMeterShowsWhileTheSocketIsUsed) {
    auto& in = Make<TSocketInChannelForm>();
    tChannel& socket = Ch(InPort + 2);
    in.SetChannel(&socket);
    // Nothing takes the socket yet.
    EXPECT_FALSE(in.SocketMeterActive());
    EXPECT_FALSE(in.InMeter17->Visible());
    // Input 1 takes it: the tally of its users shows the input and the meter comes.
    tChannel& input = Ch(0x0100);
    // The route is set as a controller value with the socket's ID in the upper 16 bits: socket
    // InPort + 2 is 0x1E02, which gives 0x1E020000. The module is taken from the input's first
    // item, so the test does not name it.
    input.FindController(input.Items(0)->ID.Module, 0, 0)->SetFromSurfaceNow(false, BitsSingle(int32_t(socket.DataRec.ID) << 16));
    Settle();
    EXPECT_TRUE(in.SocketMeterActive());
    EXPECT_TRUE(in.InMeter17->Visible());
    EXPECT_EQ(in.RouteTallyLabel->Caption(), GetStatus(socket));
    // Without this check the comparison above would also pass if the label and GetStatus were both
    // empty.
    EXPECT_NE(in.RouteTallyLabel->Caption(), "");
}

TEST_F(SocketStrips, TheSRCStateShowsOnInOliveAndOffInYellow) {
    auto& in = Make<TSocketInChannelForm>();
    // The local inputs have a converter.
    const uint16_t local = 28 << 8;
    in.SetChannel(&Ch(local));
    ASSERT_NE(in.SRCLabel->TagController, nullptr);
    tController& src = *in.SRCLabel->TagController;
    // On comes twice, because the first case might merely match what the label showed at the
    // start; the third proves that the label comes back from yellow.
    const struct {
        float Value;
        const char* Caption;
        TColor Colour;
    } cases[] = {{1, "SRC on", Olive}, {0, "SRC off", Yellow}, {1, "SRC on", Olive}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        src.SetFromSurface(false, c.Value);
        Settle();
        EXPECT_EQ(in.SRCLabel->Caption(), c.Caption);
        EXPECT_EQ(in.SRCLabel->Font().Color(), c.Colour);
        // Once the label has been updated, the controller must not be left with its display echo
        // bit still set.
        EXPECT_EQ(src.Changes & chDisplayEcho, 0);
    }
}

TEST_F(SocketStrips, AnOutputsSecondRateIsTheDoubleRateOnTheRacksThatRunIt) {
    auto& out = Make<TSocketOutChannelForm>();
    const struct {
        uint8_t Kind;
        const char* Second;
    } cases[] = {{2, "SR 96k"}, {5, "SR 96k"}, {6, "SR 96k"}, {10, "SR 96k"}, {1, "SR 32k"}, {4, "SR 32k"}, {53, "SR 32k"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Rack(kRack).Kind = c.Kind;
        // The choices are built from the socket ID passed in, so the strip needs no channel here;
        // the rack's Kind must be set beforehand.
        out.SetSRLabel(OutPort + 5);
        const std::string captions = out.SRCLabel->Caption();
        // "SR sys|" is seven characters long, so the search from index 7 skips the first bar and
        // finds the one that ends the second choice. For kind 2 the text cut out is "SR sys|SR
        // 96k".
        EXPECT_EQ(captions.substr(0, captions.find('|', 7)), std::string("SR sys|") + c.Second);
        EXPECT_NE(captions.find("|SR 44.1k|SR 48k|SR in1,2|"), std::string::npos);
    }
}

TEST_F(SocketStrips, TheEighthOutputOfAZXRackCardShowsTheCardsSplitAndGainTracking) {
    auto& out = Make<TSocketOutChannelForm>();
    // Bit 0x02 is the split and 0x04 the gain tracking. Card 1 has both, so output 7 shows 1 and
    // 1; card 2 has only the split, so output 15 shows 1 and 0. Outputs 6 and 14 sit on the same
    // cards but are not the eighth, and kind 7 shows nothing even for output 7.
    Rack(kRack).Card(1).Flags = 0x02 | 0x04;
    Rack(kRack).Card(2).Flags = 0x02;
    const struct {
        uint8_t Kind;
        uint16_t Socket;
        bool Shown;
        int32_t Split, GainTrack;
    } cases[] = {{2, 7, true, 1, 1}, {2, 15, true, 1, 0}, {2, 6, false, 0, 0}, {2, 14, false, 0, 0}, {7, 7, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " socket " << c.Socket);
        Rack(kRack).Kind = c.Kind;
        out.SetChannel(&Ch(OutPort + c.Socket));
        for (TControl* k : std::vector<TControl*>{out.SplitLabel, out.SplitIndicator, out.GainTrackLabel,
                                                  out.GainTrackIndicator})
            EXPECT_EQ(k->Visible(), c.Shown) << k->Name();
        // The indicators' values matter only while they are shown, so hidden ones are not
        // compared.
        if (!c.Shown) continue;
        EXPECT_EQ(out.SplitIndicator->Value(), c.Split);
        EXPECT_EQ(out.GainTrackIndicator->Value(), c.GainTrack);
    }
    // The card's values change: a refresh shows them.
    Rack(kRack).Kind = 2;
    out.SetChannel(&Ch(OutPort + 7));
    Rack(kRack).Card(1).Flags = 0;
    // The flags were written straight into the rack table, so the strip has to be asked to read
    // them again.
    out.RefreshSocket(true);
    EXPECT_EQ(out.SplitIndicator->Value(), 0);
    EXPECT_EQ(out.GainTrackIndicator->Value(), 0);
}

TEST_F(SocketStrips, TheOutputsNumberTakesTheColourOfItsCopiedAudio) {
    auto& first = Make<TSocketOutChannelForm>();
    auto& second = Make<TSocketOutChannelForm>();
    first.SetChannel(&Ch(OutPort + 2));
    second.SetChannel(&Ch(OutPort + 3));
    EXPECT_EQ(first.NumberLabel->Font().Color(), CopyStatusColours[0]);
    // The input's first copy goes both ways; a further one goes one way.
    CopyChannelAudio(caCopy, OutPort + 2, InPort + 1, true);
    // The order of the two copies matters: output 2 copied the input first and gets colour 1, for
    // both ways, so output 3 gets colour 2, for one way.
    CopyChannelAudio(caCopy, OutPort + 3, InPort + 1, true);
    Settle();
    EXPECT_EQ(first.NumberLabel->Font().Color(), CopyStatusColours[1]);
    EXPECT_EQ(second.NumberLabel->Font().Color(), CopyStatusColours[2]);
    // A source of 0 ends the copy, and the number returns to colour 0.
    CopyChannelAudio(caCopy, OutPort + 2, 0, true);
    Settle();
    EXPECT_EQ(first.NumberLabel->Font().Color(), CopyStatusColours[0]);
    // A strip moved to another socket starts in the colour of no copy.
    second.SetChannel(&Ch(OutPort + 4));
    EXPECT_EQ(second.NumberLabel->Font().Color(), CopyStatusColours[0]);
}

TEST_F(SocketStrips, ATouchDownOnAStripIsToldToItsScreenOnce) {
    auto& in = Make<TSocketInChannelForm>();
    auto& out = Make<TSocketOutChannelForm>();
    in.SetChannel(&Ch(InPort));
    out.SetChannel(&Ch(OutPort));
    std::vector<TChannelForm*> told;
    in.OnChannelTouched = [&](TChannelForm& F) { told.push_back(&F); };
    out.OnChannelTouched = [&](TChannelForm& F) { told.push_back(&F); };
    // One touch lands on a child control and the other on a point of the strip itself; both must
    // reach the strip's handler, and each exactly once.
    paneltest::Tap(in, *in.SocketName);
    paneltest::TapAt(out, 20, 40);
    EXPECT_EQ(told, (std::vector<TChannelForm*>{&in, &out}));
    // The pad key of a strip is no key of its own: the touch selects the strip.
    in.InputPad20Button->SetValue(0);
    paneltest::Tap(in, *in.InputPad20Button);
    // The third entry is the touch on the pad key. The key's value was set to 0 beforehand, so the
    // check below shows that the touch did not switch it.
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(in.InputPad20Button->Value(), 0);
}

TEST_F(SocketStrips, TheStripsMatchTheirPictures) {
    // Titles and card flags are set before the strips get their channels, so the first drawing
    // already has them. Flag 0x02 is there for output 7, the eighth of card 1; output 6 shows the
    // strip without the split lamps.
    Ch(InPort + 1).DataRec.Title = "Kick";
    Ch(OutPort + 7).DataRec.Title = "Wedge";
    Rack(kRack).Card(1).Flags = 0x02;
    auto& in = Make<TSocketInChannelForm>();
    auto& out = Make<TSocketOutChannelForm>();
    auto& assigned = Make<TSocketOutChannelForm>();
    in.SetChannel(&Ch(InPort + 1));
    out.SetChannel(&Ch(OutPort + 7));
    assigned.SetChannel(&Ch(OutPort + 6));
    assigned.RefreshSocket(true);
    const struct {
        TChannelForm* Strip;
        const char* File;
    } cases[] = {{&in, "socket_in.png"}, {&out, "socket_out_split.png"}, {&assigned, "socket_out_assigned.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        c.Strip->Invalidate();
        const TBitmap32 picture = c.Strip->Snapshot();
        // The allowance is a hundredth of the picture's area in whole numbers: 42 x 45 / 100 gives
        // 18 for a picture of the input strip's size.
        testsupport::ExpectMatchesReference(picture, testsupport::SocketAndSafesPicturesFolder() + c.File,
                                            picture.Width() * picture.Height() / 100, "ZX_WRITE_SOCKET_AND_SAFES_PICTURES");
    }
}

// ---- The safes panel ----

TEST_F(SocketStrips, TheSafesPanelNamesAndShowsTheKeysOfTheChannelsKind) {
    // One row for each channel kind, which is the high byte of the ID. The captions change with
    // the kind, and the pan and send keys are hidden where the last two columns say false.
    const struct {
        uint16_t Channel;
        const char* Input;
        const char* Send;
        const char* Output;
        bool Pan, Sends;
    } cases[] = {
        {0x0100, "input", "aux", "directs", true, true},
        {0x0500, "trim", "sends", "outputs", false, true},
        {0x0600, "trim", "aux", "outputs", false, true},
        {0x1000, "trim", "aux", "outputs", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Channel);
        tChannel& ch = Ch(c.Channel);
        auto& f = Make<TChannelSafesForm>();
        f.SetChannel(&ch);
        EXPECT_EQ(f.InputSafeButton->Caption(), c.Input);
        EXPECT_EQ(f.SendSafeButton->Caption(), c.Send);
        EXPECT_EQ(f.OutputSafeButton->Caption(), c.Output);
        EXPECT_EQ(f.PanSafeButton->Visible(), c.Pan);
        EXPECT_EQ(f.SendSafeButton->Visible(), c.Sends);
        // The expected state of the buss route key is worked out from the channel's own modules,
        // not from the table, so it holds for whatever the session gives the channel. Entries in
        // the module list may be null.
        bool groupSends = false;
        for (const tModule* m : ch) groupSends = groupSends || (m && m->ID.Module == mtGroupSend);
        EXPECT_EQ(f.BussRouteSafeButton->Visible(), groupSends);
        EXPECT_EQ(f.InputSafeButton->TagController, ch.FindController(mtFader, 0, 241));
        EXPECT_EQ(f.OutputSafeButton->TagController, ch.FindController(mtFader, 0, 249));
        // With an external processor the first row holds four keys.
        const bool external = ch.FindModule(mtExternal, 0) != nullptr;
        EXPECT_EQ(f.ExternalSafeButton->Visible(), external);
        const std::vector<int32_t> lefts = {f.InputSafeButton->Left(), f.EQsafeButton->Left(), f.DynamicsSafeButton->Left(),
                                            f.ExternalSafeButton->Left()};
        const std::vector<int32_t> widths = {f.InputSafeButton->Width(), f.EQsafeButton->Width(),
                                             f.DynamicsSafeButton->Width(), f.ExternalSafeButton->Width()};
        // Both layouts fill the row from 7 to 156 with one pixel between keys. Four keys run 7+37,
        // 45+36, 82+36 and 119+37; three run 7+49, 57+49 and 107+49. With three keys the hidden
        // external key keeps its place at 119, under the third key, so it must not be shown there.
        const std::vector<int32_t> fourLefts = {7, 45, 82, 119}, threeLefts = {7, 57, 107, 119};
        const std::vector<int32_t> fourWidths = {37, 36, 36, 37}, threeWidths = {49, 49, 49, 37};
        EXPECT_EQ(lefts, external ? fourLefts : threeLefts);
        EXPECT_EQ(widths, external ? fourWidths : threeWidths);
    }
}

TEST_F(SocketStrips, ATouchOnASafeKeySetsTheSafe) {
    auto& f = Make<TChannelSafesForm>();
    tChannel& input = Ch(0x0100);
    f.SetChannel(&input);
    tController* safe = input.FindController(mtFader, 0, 245);
    ASSERT_NE(safe, nullptr);
    // Confirms that the key is bound to this very controller, so that the values read after each
    // tap belong to the key that was touched. The first tap sets the safe and the second clears
    // it.
    ASSERT_EQ(f.DynamicsSafeButton->TagController, safe);
    EXPECT_EQ(safe->OutputValue, 0);
    paneltest::Tap(f, *f.DynamicsSafeButton);
    Settle();
    EXPECT_EQ(safe->OutputValue, 1);
    EXPECT_EQ(f.DynamicsSafeButton->Value(), 1);
    paneltest::Tap(f, *f.DynamicsSafeButton);
    Settle();
    EXPECT_EQ(safe->OutputValue, 0);
}

TEST_F(SocketStrips, AHighDensityScreenScalesTheSafesPanelUpToAnEighth) {
    const struct {
        // The width is 163 at 96 pixels per inch and grows with the density up to a factor of
        // 1.125. At 102 it is 163 x 102 / 96 = 173.2, so 173; at 108 it is 183.4, so 183; 144
        // would ask for 1.5 times but stays at 183.
        int32_t Density, Width;
    } cases[] = {{96, 163}, {102, 173}, {108, 183}, {144, 183}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Density);
        // Set before the panel is made, because the width is checked straight after creation.
        TouchServices().PixelsPerInch = c.Density;
        auto& f = Make<TChannelSafesForm>();
        EXPECT_EQ(f.Width(), c.Width);
    }
    // The density is shared by the whole program, so it goes back to 96; a panel made later would
    // otherwise be larger than its reference picture.
    TouchServices().PixelsPerInch = 96;
}

TEST_F(SocketStrips, TheSafesPanelMatchesItsPicture) {
    auto& f = Make<TChannelSafesForm>();
    f.SetChannel(&Ch(0x0100));
    f.Invalidate();
    const TBitmap32 picture = f.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::SocketAndSafesPicturesFolder() + "channel_safes_input.png",
                                        picture.Width() * picture.Height() / 100, "ZX_WRITE_SOCKET_AND_SAFES_PICTURES");
}

} // namespace

} // namespace zx::test_SocketStripsTest
