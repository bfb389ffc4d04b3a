// The KLANG processor panel of the wired program driven by touches: what the device reported,
// the addresses offered, and the rename, address and write-log messages on the card's
// connection, byte for byte.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/forms/KlangControlForm.h"
#include "links/KPXCards.h"
#include "links/TivaMessenger.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KlangControlFormTest {

namespace {

using paneltest::TakePopups;
using testsupport::WaitUntil;

// The KLANG card's rack on KPX port 2.
constexpr int32_t kRack = 5;
// The requests the panel sends on opening and after applying: address, serial number,
// name, version, control ports.
constexpr const char* kRequests = "04 60 00 00 64 03 61 00 64 03 62 00 65 03 63 00 66 03 65 00 68";

// Gives the panel a real TCP connection on the loopback address: Link is the card's end and Peer
// plays the device. Neither end runs by itself; tests move bytes by calling the service methods,
// through Wire for what the panel sends and through ServiceReceive for what the device answers.
class KlangControl : public zx::testing::TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::unique_ptr<testsupport::tAudioIOFormCallsDouble> Panel;
    std::vector<std::string> Passed;
    tCardMessenger Link;
    tTcpSocket Peer;
    // Holds what Peer has read since the last clear, not just the latest read.
    std::vector<uint8_t> Received;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        Panel = std::make_unique<testsupport::tAudioIOFormCallsDouble>();
        Panel->Exists = true;
        KlangControlGlobals().ConsoleAddress = [](std::string& Address, std::string& Mask) {
            Address = "192.168.1.10";
            Mask = "255.255.0.0";
            return true;
        };
        tRackRec& r = Rack(kRack);
        r.Kind = 56;
        // Port 33 is the second KPX port, counted from 32, so its index is 1 and the card must
        // stand at KPXCards()[1].
        r.PortCode = 33;
        r.PortClassByte = 5;
        r.PortIndexByte = 1;
        // Port 0 lets the system choose a free port, which LocalPort then reports to Peer. Connect
        // can return before Link has taken up the connection, hence the wait that follows.
        ASSERT_TRUE(Link.Open("127.0.0.1", "127.0.0.1", 0));
        ASSERT_TRUE(Peer.Connect("127.0.0.1", Link.LocalPort(), 1000));
        ASSERT_TRUE(WaitUntil([&] { return Link.Connected(); }));
        KPXCards()[1] = std::make_unique<tKPXCard>();
        KPXCards()[1]->PortIndex = 1;
        // The card gets the address of the fixture's Link, so the card has to go before Link is
        // closed.
        KPXCards()[1]->Messenger = &Link;
    }
    // The panel goes first because it has hooked itself to the card's OnKlangItem; Flush completes
    // its release before the card is destroyed. Taking the popups discards those a test left
    // unread.
    void TearDown() override {
        if (KlangControlForm()) KlangControlForm()->Free();
        Flush();
        TakePopups();
        KPXCards()[1].reset();
        Link.Close();
        Panel.reset();
        Links.reset();
        TouchFixture::TearDown();
    }
    // The device's answers: fixed 10.0.0.5/255.255.255.0, dynamic 10.0.0.99.
    static tKlangInfo& Answered() {
        // A reference to the card's own pointer, so the assignment below puts a fresh record into
        // the card and destroys the one it held.
        auto& info = KPXCards()[1]->Klang;
        info = std::make_unique<tKlangInfo>();
        info->DeviceName = "Klang1";
        info->SerialNumber = "KF-0042";
        info->Version = {2, 4, 17};
        info->SendPort = 9110;
        // Fourteen bytes, in the order they travel: a leading 0, address, mask and gateway of four
        // bytes each, then the DHCP choice, 0 for a fixed address.
        info->Network = {0, 10, 0, 0, 5, 255, 255, 255, 0, 0, 0, 0, 0, 0};
        info->DynamicAddress = {10, 0, 0, 99};
        info->DynamicMask = {255, 255, 255, 0};
        return *info;
    }
    // Stands in for the link code announcing an item. The values themselves are read from the
    // card's Klang record, so that has to be filled beforehand; without an open panel nothing
    // happens.
    static void Report(int32_t Rack, uint8_t Item, int32_t Code = 0) {
        if (KPXCards()[1]->OnKlangItem) KPXCards()[1]->OnKlangItem(Rack, Item, Code);
    }
    TKlangControlForm& Open() {
        CommandList().Execute(KlangControlCommandSection, KlangControlPanelSubID, kRack, 1, true);
        Flush();
        EXPECT_NE(KlangControlForm(), nullptr);
        // Reading the 21 opening bytes here and clearing both records lets a test's later
        // expectations start from nothing.
        EXPECT_EQ(Wire(21), kRequests);
        Received.clear();
        Passed.clear();
        return *KlangControlForm();
    }
    // Count is the total expected since Received was last cleared, not a number of further bytes.
    // If fewer arrive before the wait ends, the text returned is shorter and the caller's
    // comparison fails; surplus bytes already read appear in it too.
    std::string Wire(size_t Count) {
        uint8_t buf[256];
        WaitUntil([&] {
            Link.ServiceTransmit();
            if (Peer.WaitReadable(5)) {
                const int32_t n = Peer.Receive(buf, sizeof buf, 0);
                if (n > 0) Received.insert(Received.end(), buf, buf + n);
            }
            return Received.size() >= Count;
        });
        return ToHex(Received);
    }
    // Calls the change handler explicitly, so that the panel checks the new text as it would after
    // an entry.
    static void Edit(tPXLabel32& Label, const std::string& Text) {
        Label.SetCaption(Text);
        if (Label.OnChange) Label.OnChange(&Label);
    }
};

// Four numbers of 0-255 are needed; a text that fails the check converts to four zero bytes, which
// is what the empty braces stand for.
TEST(KlangAddresses, DottedTextsAndTheirAddresses) {
    const struct {
        const char* Text;
        bool Valid;
        std::array<uint8_t, 4> Address;
    } cases[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"10.0.0.255", true, {10, 0, 0, 255}},
        {"", false, {}},
        {"192.168.", false, {}},
        {"256.1.1.1", false, {}},
        {"1.2.3", false, {}},
        {"a.b.c.d", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ValidIPAddress(c.Text), c.Valid);
        EXPECT_EQ(IPAddressToNum(c.Text), c.Address);
    }
    // All zeros and all ones both mean no address and give an empty text. This is why an unset
    // gateway appears as an empty label on the panel.
    EXPECT_EQ(IPAddressToString({0, 0, 0, 0}), "");
    EXPECT_EQ(IPAddressToString({255, 255, 255, 255}), "");
    EXPECT_EQ(IPAddressToString({172, 16, 0, 9}), "172.16.0.9");
    // The trailing dot is kept, so the result is the start of an address to be completed and does
    // not itself pass ValidIPAddress.
    EXPECT_EQ(ExtractOctets("192.168.1.10", 2), "192.168.");
    EXPECT_EQ(ExtractOctets("", 2), "");
}

TEST_F(KlangControl, ShowsWhatTheDeviceReportedOnlyForItsOwnRack) {
    TKlangControlForm& f = Open();
    // Nothing reported yet: nothing shown and nothing to apply.
    EXPECT_EQ(f.DeviceNameLabel->Caption(), "");
    EXPECT_FALSE(f.ConfirmButton->Enabled());

    Answered();
    // The values are already in the card's record, but a report naming another rack must not make
    // the panel show them.
    Report(kRack + 1, kiEverything);
    EXPECT_EQ(f.DeviceNameLabel->Caption(), "");
    Report(kRack, kiEverything);
    EXPECT_EQ(f.DeviceNameLabel->Caption(), "Klang1");
    EXPECT_EQ(f.SerialNumberLabel->Caption(), "KF-0042");
    EXPECT_EQ(f.VersionLabel->Caption(), "2.4.17");
    EXPECT_EQ(f.ExternalOutPortLabel->Caption(), "9110");
    // Answered sets only the send port, and a port of 0 is shown as an empty text.
    EXPECT_EQ(f.ExternalInPortLabel->Caption(), "");
    EXPECT_EQ(f.FixedIPAddressLabel->Caption(), "10.0.0.5");
    EXPECT_EQ(f.FixedSubnetMaskLabel->Caption(), "255.255.255.0");
    EXPECT_EQ(f.FixedGatewayLabel->Caption(), "");
    EXPECT_EQ(f.DynamicIPAddressLabel->Caption(), "10.0.0.99");
    EXPECT_EQ(f.NoDHCPButton->Value(), 1);
    // An empty gateway with a fixed address is accepted.
    EXPECT_TRUE(f.ConfirmButton->Enabled());

    // A fixed address equal to the dynamic one: the console's network is offered instead.
    KPXCards()[1]->Klang->Network[4] = 99;
    // Byte 4 is the last octet of the fixed address, so both addresses now read 10.0.0.99. The two
    // octets offered in its place are incomplete, which keeps Confirm disabled.
    Report(kRack, kiDHCPUsage);
    EXPECT_EQ(f.FixedIPAddressLabel->Caption(), "192.168.");
    EXPECT_FALSE(f.ConfirmButton->Enabled());
}

TEST_F(KlangControl, ApplySendsTheChangedAddressAndNameThenAsksAgain) {
    TKlangControlForm& f = Open();
    Answered();
    Report(kRack, kiEverything);
    Edit(*f.FixedIPAddressLabel, "10.0.0.7");
    Edit(*f.FixedGatewayLabel, "10.0.0.1");
    Edit(*f.DeviceNameLabel, "Stage");
    ASSERT_TRUE(f.ConfirmButton->Enabled());
    TapControl(f, *f.ConfirmButton);
    // The first byte counts those after it, and the last is the low byte of the sum of all before
    // it. For the name, 08 + 62 + 02 + the five letters is 0x260, hence 60. The address block goes
    // out whole, with the unchanged mask, ahead of the name and the five requests.
    EXPECT_EQ(Wire(19 + 9 + 21),
              std::string("12 60 00 01 00 0a 00 00 07 ff ff ff 00 0a 00 00 01 00 8c ") +   // address block
                  "08 62 02 53 74 61 67 65 60 " +                                          // "b", 2, "Stage"
                  kRequests);
    // No answer from the device has been reported yet: sending alone is enough to release and
    // disable the button.
    EXPECT_EQ(f.ConfirmButton->Value(), 0);
    EXPECT_FALSE(f.ConfirmButton->Enabled());
}

TEST_F(KlangControl, DynamicAddressingKeepsTheDevicesFixedAddress) {
    TKlangControlForm& f = Open();
    Answered();
    Report(kRack, kiEverything);
    Edit(*f.FixedIPAddressLabel, "");
    EXPECT_FALSE(f.ConfirmButton->Enabled());
    // Taking the popups also empties the list, so this warning is not carried into later checks.
    EXPECT_EQ(TakePopups(), std::vector<std::string>{"Invalid IP Address"});

    TapControl(f, *f.UseDHCPButton);
    EXPECT_EQ(f.DHCPUsage, 1);
    EXPECT_EQ(f.NoDHCPButton->Value(), 0);
    // The fixed address is still empty, but once hidden it no longer holds Confirm back.
    EXPECT_FALSE(f.FixedIPAddressLabel->Visible());
    EXPECT_EQ(f.FixedSubnetMaskLabel->Caption(), "255.255.0.0");
    EXPECT_TRUE(f.ConfirmButton->Enabled());
    // Un-pressing the choice shown keeps it.
    TapControl(f, *f.UseDHCPButton);
    EXPECT_EQ(f.UseDHCPButton->Value(), 1);

    TapControl(f, *f.ConfirmButton);
    // Only the DHCP byte changes; the name is unchanged and not sent.
    EXPECT_EQ(Wire(19 + 21), std::string("12 60 00 01 00 0a 00 00 05 ff ff ff 00 00 00 00 00 01 80 ") + kRequests);
}

// The button stays down from the tap until an answer comes. Code 0 is success and 1 a drive not
// found; both 2 and the otherwise unused 7 give the no-space text, so 7 checks that a code without
// its own text still gets one.
TEST_F(KlangControl, WriteLogWaitsForTheDevicesAnswer) {
    TKlangControlForm& f = Open();
    Answered();
    TapControl(f, *f.WriteLogButton);
    EXPECT_EQ(Wire(4), "03 64 00 67");
    EXPECT_EQ(f.WriteLogMessageLabel->Caption(), "please wait");
    EXPECT_EQ(f.WriteLogButton->Value(), 1);
    const struct {
        int32_t Code;
        const char* Text;
        TColor Colour;
    } cases[] = {
        {2, "Log not written: no space on USB drive", clPurple},
        {7, "Log not written: no space on USB drive", clPurple},
        {0, "Log written to USB drive", RGB(0, 88, 0)},
        {1, "Log not written: USB drive not found", clPurple},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        // There is no new tap between rows, so the first answer is the one that releases the
        // button; the later ones check that each replaces the text and colour of the one before.
        Report(kRack, kiWriteLog, c.Code);
        EXPECT_EQ(f.WriteLogButton->Value(), 0);
        EXPECT_EQ(f.WriteLogMessageLabel->Caption(), c.Text);
        EXPECT_EQ(f.WriteLogMessageLabel->Font().Color(), c.Colour);
    }
}

// The device's replies arrive over the card's connection: each fills its item and the open
// panel shows it; a reply too short for its item changes nothing, and the write-log answer
// shows its text.
TEST_F(KlangControl, TheDevicesRepliesOverTheCardsLinkFillThePanel) {
    // The replies contain no rack number. It has to come from the card, and must be the panel's
    // own rack for the panel to accept the item.
    KPXCards()[1]->RackIndex = kRack;
    Link.OnMessage = [](const std::vector<uint8_t>& m) { RackReceiveMessage(*KPXCards()[1], m); };
    TKlangControlForm& f = Open();
    // Sends one reply from the device's end, then services the link until Shown holds. A failed
    // ASSERT leaves only this lambda, not the test.
    auto reply = [&](const std::string& Bytes, auto Shown) {
        const std::vector<uint8_t> b = ::Hex(Bytes);
        ASSERT_EQ(Peer.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
        EXPECT_TRUE(WaitUntil([&] {
            Link.ServiceReceive();
            return Shown();
        }));
    };
    // Answered is not used here, so the record must be created by the replies themselves.
    EXPECT_EQ(KPXCards()[1]->Klang, nullptr);
    reply("09 61 4b 46 2d 30 30 34 32 ee", [&] { return f.SerialNumberLabel->Caption() == "KF-0042"; });
    reply("08 62 4b 6c 61 6e 67 31 88", [&] { return f.DeviceNameLabel->Caption() == "Klang1"; });
    reply("05 63 02 04 11 7f", [&] { return f.VersionLabel->Caption() == "2.4.17"; });
    reply("06 65 23 96 00 00 24", [&] { return f.ExternalOutPortLabel->Caption() == "9110"; });
    EXPECT_EQ(f.ExternalInPortLabel->Caption(), "");
    // Fixed 10.0.0.5/255.255.255.0 without a gateway, DHCP off; dynamic 10.0.0.99/24 via 10.0.0.1.
    reply("1c 60 00 0a 00 00 05 ff ff ff 00 00 00 00 00 00 0a 00 00 63 ff ff ff 00 0a 00 00 01 fd",
          [&] { return f.DynamicIPAddressLabel->Caption() == "10.0.0.99"; });
    // After 1c 60 come the fourteen bytes of the fixed block, then the dynamic address, mask and
    // gateway; 0x63 is the 99 of 10.0.0.99.
    EXPECT_EQ(f.FixedIPAddressLabel->Caption(), "10.0.0.5");
    EXPECT_EQ(f.FixedSubnetMaskLabel->Caption(), "255.255.255.0");
    EXPECT_EQ(f.DynamicGatewayLabel->Caption(), "10.0.0.1");
    EXPECT_EQ(f.NoDHCPButton->Value(), 1);
    EXPECT_TRUE(f.ConfirmButton->Enabled());
    // A version with two bytes is dropped whole; the next reply still arrives.
    reply("04 63 03 00 6a", [] { return true; });
    TapControl(f, *f.WriteLogButton);
    reply("03 64 02 69", [&] { return f.WriteLogMessageLabel->Caption() == "Log not written: no space on USB drive"; });
    // The short version reply was not waited for. TCP keeps the order, so once the later write-log
    // answer is shown, the short one has been received too and the old version can be checked.
    EXPECT_EQ(f.VersionLabel->Caption(), "2.4.17");
    EXPECT_EQ(KPXCards()[1]->Klang->Version, (std::array<uint8_t, 3>{2, 4, 17}));
    // The handler looks up the card, which TearDown destroys before it closes Link.
    Link.OnMessage = nullptr;
}

TEST_F(KlangControl, CancelClosesThePanelAndTellsTheMirrors) {
    TKlangControlForm& f = Open();
    TapControl(f, *f.CancelButton);
    // The panel is released through the queue, so it is gone only after Flush.
    Flush();
    EXPECT_EQ(KlangControlForm(), nullptr);
    // A handler left on the card would be called for a panel that no longer exists.
    EXPECT_EQ(KPXCards()[1]->OnKlangItem, nullptr);
    // Open cleared the earlier entries, so closing passes on exactly one command: sub ID 0 with
    // index and value 0.
    EXPECT_EQ(Passed, std::vector<std::string>{"2025/0 0 0"});
}

} // namespace

} // namespace zx::test_KlangControlFormTest
