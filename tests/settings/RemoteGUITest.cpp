// The remote GUI server wired as the program is: clients on 127.0.0.1 set their filters with
// request frames and get controller messages, meter batches, commands and texts byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "links/ClientThread.h"
#include "links/MeterRemoteCalls.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/Timers.h"
#include "settings/RemoteGUIServer.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteGUITest {

namespace {

using namespace zx::mainunittest;
using testsupport::WaitUntil;

// A remote GUI client: a plain socket on 127.0.0.1.
struct tClient {
    tTcpSocket Socket;
    std::vector<uint8_t> In;

    void Send(const std::string& HexText) {
        const std::vector<uint8_t> b = Hex(HexText);
        ASSERT_EQ(Socket.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
    // The frames that arrive before Last (which is taken too).
    std::vector<std::vector<uint8_t>> FramesUntil(const std::vector<uint8_t>& Last) {
        std::vector<std::vector<uint8_t>> frames;
        uint8_t buf[4096];
        WaitUntil([&] {
            if (Socket.WaitReadable(2)) {
                const int32_t n = Socket.Receive(buf, sizeof buf, 0);
                if (n > 0) In.insert(In.end(), buf, buf + n);
            }
            while (In.size() >= 4) {
                const size_t size = In[0] | In[1] << 8 | In[2] << 16 | static_cast<size_t>(In[3]) << 24;
                if (size < 20 || In.size() < size) break;
                std::vector<uint8_t> f(In.begin(), In.begin() + static_cast<std::ptrdiff_t>(size));
                In.erase(In.begin(), In.begin() + static_cast<std::ptrdiff_t>(size));
                if (f == Last) return true;
                frames.push_back(std::move(f));
            }
            return false;
        });
        return frames;
    }
    // The next Count bytes that arrive, as hex.
    std::string Next(size_t Count) {
        uint8_t buf[4096];
        WaitUntil([&] {
            if (Socket.WaitReadable(2)) {
                const int32_t n = Socket.Receive(buf, sizeof buf, 0);
                if (n > 0) In.insert(In.end(), buf, buf + n);
            }
            return In.size() >= Count;
        });
        const size_t n = std::min(Count, In.size());
        std::vector<uint8_t> out(In.begin(), In.begin() + static_cast<std::ptrdiff_t>(n));
        In.erase(In.begin(), In.begin() + static_cast<std::ptrdiff_t>(n));
        return ToHex(out);
    }
};

// 16-bit sum of the bytes, low byte first, as hex.
std::string SumHex(const std::string& HexText) {
    uint16_t s = 0;
    for (uint8_t b : Hex(HexText)) s = static_cast<uint16_t>(s + b);
    return ToHex({static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)});
}

std::string ByteHex(uint8_t b) { return ToHex({b}); }

class RemoteGUI : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_TRUE(StartRemoteGUIServer("127.0.0.1", 0));
    }
    void TearDown() override {
        StopRemoteGUIServer();
        MainFormFixture::TearDown();
    }
    tRemoteGUIServer& Server() { return *RemoteGUIServer(); }
    void Connect(tClient& C) {
        const size_t before = Server().Clients.size();
        ASSERT_TRUE(C.Socket.Connect("127.0.0.1", Server().LocalPort(), 1000));
        ASSERT_TRUE(WaitUntil([&] { return Server().Clients.size() == before + 1; }));
    }
    // The requests sent so far have been read.
    void ReadRequests(const std::function<bool()>& Done) {
        ASSERT_TRUE(WaitUntil([&] {
            Server().RequestTimer().Fire();
            return Done();
        }));
    }
    static tController& Control(uint16_t ChannelID, uint8_t Module, uint8_t Parameter) {
        tChannel* ch = Console()->FindChannelID(ChannelID);
        EXPECT_NE(ch, nullptr);
        tController* c = ch->FindController(Module, 0, Parameter);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    static tController* FirstOfType(uint16_t ChannelID, uint8_t DataType) {
        tChannel* ch = Console()->FindChannelID(ChannelID);
        for (int32_t m = 0; ch && m < ch->Count(); ++m)
            for (int32_t i = 0; i < ch->Items(m)->Count(); ++i) {
                tController* c = ch->Items(m)->Items(i);
                if (c->Lib && c->Lib->DataType == DataType) return c;
            }
        return nullptr;
    }
};

// Filters: channel 256's EQ (module 4) and the whole of channel 257, enabled.
const std::string FilterRequest = "1e 00 00 00 00 00 03 00 00 00 00 00 01 00 00 00 02 00 00 00"
                                  " 04 00 00 01 00 00 01 01 2b 00";

TEST_F(RemoteGUI, ClientsGetControllerMessagesByTheirFiltersAndEveryCommand) {
    tClient filtered, all;
    Connect(filtered);
    Connect(all);
    filtered.Send(FilterRequest);
    ReadRequests([&] { return Server().Clients[0]->FilterEnabled; });
    EXPECT_EQ(Server().Clients[0]->Filters, (std::vector<uint32_t>{0x01000004, 0x01010000}));
    EXPECT_FALSE(Server().Clients[1]->FilterEnabled);
    ASSERT_TRUE(RemoteClientCalls().RemoteClientsExist());

    // Channel 256's "eq in": both clients.
    tController& eqIn = Control(256, 4, 2);
    eqIn.Value = 1.0f;
    eqIn.Changes = 0x0001;
    RemoteClientCalls().RemoteSendController(eqIn);
    const std::string eqMessage = "16 00 00 00 00 00 08 02 04 00 00 01 01 00 00 00 00 00 80 3f e5 00";
    EXPECT_EQ(filtered.Next(22), eqMessage);
    EXPECT_EQ(all.Next(22), eqMessage);

    // Channel 256's trim (module 1) passes the filtered client by.
    tController& trim = Control(256, 1, 1);
    trim.Value = -6.0f;
    trim.Changes = 0;
    RemoteClientCalls().RemoteSendController(trim);
    const std::string trimMessage = "16 00 00 00 00 00 08 01 01 00 00 01 00 00 00 00 00 00 c0 c0 a1 01";
    EXPECT_EQ(all.Next(22), trimMessage);

    // Commands and texts go to every client: the filtered one's next bytes are the command.
    RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);
    const std::string command = "1a 00 00 00 00 00 01 0c 00 00 a4 06 03 00 00 00 01 00 01 00 00 00 00 00 d6 00";
    EXPECT_EQ(filtered.Next(26), command);
    EXPECT_EQ(all.Next(26), command);
    RemoteClientCalls().RemoteSendText(1040, 1, "{}", 77);
    const std::string text = "18 00 00 00 00 00 02 01 00 00 10 04 4d 00 00 00 02 00 00 00 7b 7d 76 01";
    EXPECT_EQ(filtered.Next(24), text);
    EXPECT_EQ(all.Next(24), text);

    // A change as the controller-change processing sends it, with what follows from it: the
    // filtered client gets only what its filters name.
    const bool wasIn = eqIn.OutputValue != 0;
    eqIn.SetFromSurface(false, wasIn ? 0.0f : 1.0f);
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    RemoteClientCalls().RemoteSendText(1040, 1, "{}", 77);   // the end of the changes
    const std::vector<std::vector<uint8_t>> changes = filtered.FramesUntil(Hex(text));
    bool eqSent = false;
    for (const auto& m : changes) {
        ASSERT_EQ(m[6], 8);
        const uint16_t channel = static_cast<uint16_t>(m[10] | m[11] << 8);
        EXPECT_TRUE((channel == 256 && m[8] == 4) || channel == 257) << ToHex(m);
        if (ToHex(std::vector<uint8_t>(m.begin(), m.begin() + 12)) == "16 00 00 00 00 00 08 02 04 00 00 01")
            eqSent = ToHex(std::vector<uint8_t>(m.begin() + 16, m.begin() + 20)) == (wasIn ? "00 00 00 00" : "00 00 80 3f");
    }
    EXPECT_TRUE(eqSent);
    EXPECT_GE(all.FramesUntil(Hex(text)).size(), changes.size());

    // Send all: the filtered client takes the trim too.
    filtered.Send("14 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 18 00");
    ReadRequests([&] { return Server().Clients[0]->SendAll; });
    RemoteClientCalls().RemoteSendController(trim);
    EXPECT_EQ(filtered.Next(22), trimMessage);
    EXPECT_EQ(all.Next(22), trimMessage);

    // A client that goes leaves the list.
    all.Socket.Close();
    ASSERT_TRUE(WaitUntil([&] { return Server().Clients.size() == 1; }));
    EXPECT_TRUE(Server().Clients[0]->FilterEnabled);
}

TEST_F(RemoteGUI, MetersLeaveOnlyAsAFullBatchForTheChannelsNamed) {
    tClient filtered, all;
    Connect(filtered);
    Connect(all);
    filtered.Send(FilterRequest);
    ReadRequests([&] { return Server().Clients[0]->FilterEnabled; });

    tController* meter = FirstOfType(257, 3);
    ASSERT_NE(meter, nullptr);
    tControllerLibrary lib = *meter->Lib;
    tControllerLibrary* const original = meter->Lib;
    lib.DefaultValue = 9;
    meter->Lib = &lib;
    meter->OutputValue = 12.5f;    // to 12: halves go to the even side
    meter->RestoreValue = 13.5f;   // to 14
    for (int i = 0; i < 111; ++i) RemoteClientCalls().RemoteSendController(*meter);
    EXPECT_EQ(Server().Clients[0]->MeterCount, 111);
    EXPECT_EQ(Server().Clients[1]->MeterCount, 0);
    // Nothing left yet: the next bytes are a command sent after the 111th entry.
    RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);
    EXPECT_EQ(filtered.Next(26).substr(0, 20), "1a 00 00 00 00 00 01");

    RemoteClientCalls().RemoteSendController(*meter);
    const std::string entry = ByteHex(meter->ID.Parameter) + " " + ByteHex(meter->ID.Module) + " " +
                              ByteHex(meter->ID.Band) + " 01 01 03 00 00 0c 00 0e 00";
    std::string batch = "52 05 00 00 00 00 09 00 00 00 00 00 00 00 00 00";
    for (int i = 0; i < 112; ++i) batch += " " + entry;
    EXPECT_EQ(filtered.Next(1362), batch + " " + SumHex(batch));
    EXPECT_EQ(Server().Clients[0]->MeterCount, 0);
    // The unfiltered client's next bytes are the two commands: it got no batch.
    RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);
    EXPECT_EQ(all.Next(26).substr(0, 20), "1a 00 00 00 00 00 01");
    EXPECT_EQ(all.Next(26).substr(0, 20), "1a 00 00 00 00 00 01");
    meter->Lib = original;
}

TEST_F(RemoteGUI, ATextControllerGoesAsItsTextWithItsLength) {
    tClient c;
    Connect(c);
    tChannel* ch = Console()->FindChannelID(256);
    ASSERT_NE(ch, nullptr);
    SetChannelName(*ch, "Kick");
    tController* label = ch->LabelControl;
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->Lib->DataType, 4);
    label->Changes = 0x0800;
    RemoteClientCalls().RemoteSendController(*label);
    const std::string head = "1a 00 00 00 00 00 08 " + ByteHex(label->ID.Parameter) + " " + ByteHex(label->ID.Module) +
                             " " + ByteHex(label->ID.Band) + " 00 01 00 08 00 00 04 00 00 00 4b 69 63 6b";
    EXPECT_EQ(c.Next(26), head + " " + SumHex(head));
}

TEST(RemoteGUIMeters, TheEntryTakesItsValuesByTheMeterKind) {
    tControllerLibrary lib;
    lib.DataType = 3;
    tController c(nullptr, &lib);
    c.ID.Parameter = 7;
    c.ID.Module = 0x10;
    c.ID.Band = 2;
    c.ID.Channel = 5;
    c.ID.ChannelType = 6;
    struct tCase {
        float Kind, Output, Restore;
        const char* Values;   // bytes 8 to 11
    };
    const tCase cases[] = {
        {9, 12.5f, 13.5f, "0c 00 0e 00"},
        {9, 300.4f, -1.0f, "2c 01 ff ff"},
        {11, 0.2f, 99.0f, "00 00 ff 00"},
        {11, 0.0f, 99.0f, "00 00 00 00"},
        {0, 2.5f, 7.6f, "08 00 02 00"},
        {5, 255.0f, 0.5f, "00 00 ff 00"},
    };
    for (const tCase& k : cases) {
        lib.DefaultValue = k.Kind;
        c.OutputValue = k.Output;
        c.RestoreValue = k.Restore;
        const auto e = RemoteMeterEntry(c);
        EXPECT_EQ(ToHex(std::vector<uint8_t>(e.begin(), e.end())), std::string("07 10 02 05 06 03 00 00 ") + k.Values)
            << k.Kind << " " << k.Output;
    }
}

TEST_F(RemoteGUI, BadRequestFramesAreSkippedAndTheLogTakesEverySend) {
    tClient c;
    Connect(c);
    // A frame with a wrong sum, then bytes of no frame, then an empty filter list that enables
    // filtering: only the last counts.
    c.Send("1e 00 00 00 00 00 03 00 00 00 00 00 01 00 00 00 02 00 00 00 04 00 00 01 00 00 01 01 2c 00"
           " ff ff 01"
           " 16 00 00 00 00 00 03 00 00 00 00 00 01 00 00 00 00 00 00 00 1a 00");
    ReadRequests([&] { return Server().Clients[0]->FilterEnabled; });
    EXPECT_TRUE(Server().Clients[0]->Filters.empty());

    // Filtered with nothing named: a controller message is not sent, a command is, and logged.
    Server().SetLogging(true);
    tController& eqIn = Control(256, 4, 2);
    eqIn.Value = 1.0f;
    eqIn.Changes = 0x0001;
    RemoteClientCalls().RemoteSendController(eqIn);
    RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);
    EXPECT_EQ(c.Next(26).substr(0, 20), "1a 00 00 00 00 00 01");
    MainThreadQueue().Drain();
    EXPECT_EQ(Server().Log, (std::deque<std::string>{"Send: 00  000026  01  06 a4 00 00 0c  00010001 (0.000000)"}));

    // Lines that come faster than the log takes them leave only the last.
    Server().Clients[0]->FilterEnabled = false;
    RemoteClientCalls().RemoteSendController(eqIn);
    RemoteClientCalls().RemoteSendController(eqIn);
    MainThreadQueue().Drain();
    ASSERT_EQ(Server().Log.size(), 2u);
    EXPECT_EQ(Server().Log.back(), "Send: 00  000022  08  01 00 00 04 02  3f800000 (1.000000)");
}

TEST_F(RemoteGUI, TheServerIsOffUnlessTheSettingsNameAPort) {
    StopRemoteGUIServer();
    EXPECT_FALSE(RemoteClientCalls().RemoteClientsExist());
    RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);   // nothing to send to

    const std::string file = Folder + "/console.ini";
    Globals().SettingsFile = file;
    { std::ofstream(file) << "[RemoteGUI]\nInterface=127.0.0.1\n"; }
    StartConfiguredRemoteGUIServer();
    EXPECT_EQ(RemoteGUIServer(), nullptr);

    // A free port, then the server on it.
    uint16_t port = 0;
    {
        tServerSocket probe;
        ASSERT_TRUE(probe.Open("127.0.0.1", 0));
        port = probe.LocalPort();
    }
    { std::ofstream(file) << "[RemoteGUI]\nInterface=127.0.0.1\nPort=" << port << "\nLog=1\n"; }
    StartConfiguredRemoteGUIServer();
    ASSERT_NE(RemoteGUIServer(), nullptr);
    EXPECT_EQ(RemoteGUIServer()->LocalPort(), port);
    EXPECT_TRUE(RemoteGUIServer()->Logging());
    tClient c;
    Connect(c);
    EXPECT_TRUE(RemoteClientCalls().RemoteClientsExist());
    Globals().SettingsFile.clear();
}

} // namespace

} // namespace zx::test_RemoteGUITest
