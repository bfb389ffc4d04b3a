/*
 * Serves remote interface clients over a socket: it sends them controller values, commands, texts
 * and meter readings, and takes filter and send-all requests from them. One server object exists
 * at most, and the free functions and the registered client calls reach it through a shared
 * pointer that is null while it is stopped. Controller changes arrive through a session
 * subscription and go out at once as framed messages, except meters, which are collected per
 * client and sent in batches. Requests are polled by a timer that runs only while the server is
 * open, and they set the filter state that the sending side consults.
 */
#include "settings/RemoteGUIServer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionListeners.h"
#include "links/ClientThread.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetMessages.h"
#include "platform/Bytes.h"
#include "platform/Exceptions.h"
#include "platform/IniFiles.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Message types, placed in byte 6 of a frame. The receiving side accepts only its own two request
// types there.
constexpr uint8_t ControllerMessage = 8, MeterBatchMessage = 9, CommandMessage = 1, TextMessage = 2;
// Data types of a controller's library entry, which decide whether a change is queued as a meter,
// sent as text or sent as a plain value.
constexpr uint8_t MeterDataType = 3, TextDataType = 4;
// The longest request: a full filter list.
constexpr uint32_t RequestMaxSize = 4 * RemoteMaxFilters + 22;
// Bytes taken from one client in one pass.
constexpr int32_t RequestBudget = 16384;

std::unique_ptr<tRemoteGUIServer>& ServerPointer() {
    static std::unique_ptr<tRemoteGUIServer> s;
    return s;
}

// Exists only for the side effect of its initialiser: it registers a reset that destroys the
// server, and with it the clients and the subscription.
[[maybe_unused]] const bool RemoteGUIServerResetRegistered =
    RegisterUnitReset("RemoteGUIServer", [] { ServerPointer().reset(); });

// Words are stored low byte first whatever the machine's own order is: the bytes 10 27 00 00 in
// hex read as 10000.
uint32_t Word32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void SetWord16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void SetWord32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bits and does not convert the number: 1.0 becomes 0x3F800000.
uint32_t FloatWord(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Nearest integer, halves to even, kept to 16 bits as the entry stores it.
uint16_t Rounded16(float v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(static_cast<double>(v));
    // Beyond 32 bits the result is 0, because the cast below would be undefined there. Within 32
    // bits only the low 16 are kept: 70000 gives 4464 and -1 gives 65535.
    if (r < -2147483648.0 || r > 2147483647.0) return 0;
    return static_cast<uint16_t>(static_cast<int32_t>(r));
}

// The message of Type with destination 0 and a data length counted from byte 16.
tNetMessage NewRemoteMessage(uint8_t Type, uint32_t DataLength) {
    tNetMessage m;
    // The zero fill also sets the destination in bytes 4 and 5 and any field that the caller
    // leaves out. The caller has to add the checksum after its last field.
    m.Bytes.assign(NetMessageSize(DataLength), 0);
    SetWord32(&m.Bytes[0], m.Size());
    m.Bytes[6] = Type;
    return m;
}

void PutControlID(tNetMessage& M, const tControlID& ID) {
    // The ID takes bytes 7 to 11 in the order parameter, module, band, channel, channel type;
    // RemoteSendToClients reads it back from there.
    const auto id = ID.ToBytes();
    std::copy(id.begin(), id.end(), M.Bytes.begin() + 7);
}

void PutCommandID(tNetMessage& M, uint16_t Section, uint16_t SubID) {
    // A command uses the same five bytes as a control ID: SubID where parameter and module stand,
    // 0 for the band, and Section where channel and type stand.
    SetWord16(&M.Bytes[7], SubID);
    M.Bytes[9] = 0;
    SetWord16(&M.Bytes[10], Section);
}

// The sum wraps at 16 bits. A request carries it in its last two bytes, which are not part of the
// sum.
uint16_t Sum16(const uint8_t* p, size_t n) {
    uint16_t s = 0;
    for (size_t i = 0; i < n; ++i) s = static_cast<uint16_t>(s + p[i]);
    return s;
}

// Lets other units reach the clients without knowing the server. Each call looks the server up
// anew, so it does nothing while none is running and a restart needs no new registration. The zx::
// prefix is needed because the method names hide the free functions.
class tRemoteClients : public tRemoteClientCalls {
public:
    bool RemoteClientsExist() override {
        const tRemoteGUIServer* s = RemoteGUIServer();
        return s && !s->Clients.empty();
    }
    void RemoteSendController(tController& Controller) override {
        if (tRemoteGUIServer* s = RemoteGUIServer()) zx::RemoteSendController(*s, Controller);
    }
    void RemoteSendControlMessage(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) override {
        if (tRemoteGUIServer* s = RemoteGUIServer()) zx::RemoteSendControlMessage(*s, Section, SubID, Index, Value);
    }
    void RemoteSendText(uint16_t Section, uint16_t SubID, const std::string& Utf8, int32_t Index) override {
        if (tRemoteGUIServer* s = RemoteGUIServer())
            zx::RemoteSendText(*s, Section, SubID, Index, reinterpret_cast<const uint8_t*>(Utf8.data()),
                               static_cast<uint32_t>(Utf8.size()));
    }
};

} // namespace

// ==== The server ====

tRemoteGUIServer::tRemoteGUIServer() : FSocket(std::make_unique<tServerSocket>()), FTimer(std::make_unique<TTimer>(nullptr)) {
    FSocket->OnClientConnect = [this](tServerThread& t) { Connected(t); };
    FSocket->OnClientDisconnect = [this](tServerThread& t) { Disconnected(t); };
    // The timer stays off until Open succeeds, so nothing is polled on a closed socket.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(RemoteRequestInterval);
    FTimer->OnTimer = [this](TObject*) { ServiceRequests(); };
    // Passes on only changes marked for remote clients, and stops early when nobody is connected.
    // The notice carries a base type, so anything that is not a tController is skipped.
    FChanges = SubscribeSession(ControllerChangeListeners, [this](const tControllerChange& Change) {
        if (!Change.ForRemoteClients || Clients.empty()) return;
        if (auto* c = dynamic_cast<tController*>(&Change.Control)) RemoteSendController(*this, *c);
    });
}

// The flag goes down first, so that a log call still waiting in the main thread's queue finds it
// false and leaves the destroyed server alone.
tRemoteGUIServer::~tRemoteGUIServer() {
    *FAlive = false;
    Close();
}

bool tRemoteGUIServer::Open(const std::string& Interface, uint16_t Port) {
    // Opening again drops the present clients first. If the new address cannot be opened, the
    // server stays closed with its timer off.
    Close();
    if (!FSocket->Open(Interface, Port)) return false;
    FTimer->SetEnabled(true);
    return true;
}

void tRemoteGUIServer::Close() {
    FTimer->SetEnabled(false);
    // The handler is taken off while the socket closes, so that disconnects raised by the close do
    // not erase single entries from Clients; the list is emptied in one go below. The handler is
    // then put back, ready for the next Open.
    FSocket->OnClientDisconnect = nullptr;
    FSocket->Close();
    FSocket->OnClientDisconnect = [this](tServerThread& t) { Disconnected(t); };
    Clients.clear();
}

bool tRemoteGUIServer::Active() const { return FSocket->Active(); }
uint16_t tRemoteGUIServer::LocalPort() const { return FSocket->LocalPort(); }

void tRemoteGUIServer::Connected(tServerThread& Thread) {
    auto c = std::make_unique<tRemoteGUIClient>();
    // The thread is only borrowed. Disconnected finds the client by this address and removes its
    // entry when the connection ends.
    c->Thread = &Thread;
    Clients.push_back(std::move(c));
}

void tRemoteGUIServer::Disconnected(tServerThread& Thread) {
    std::erase_if(Clients, [&](const auto& c) { return c->Thread == &Thread; });
}

void tRemoteGUIServer::ServiceRequests() {
    for (auto& c : Clients)
        if (c->Thread) ReadRequests(*c);
}

// Collects the bytes of one client and cuts them into request frames. A frame may arrive in pieces
// over several timer ticks, so the unfinished rest stays in Client.Received. The budget ends the
// pass after 16384 bytes, so a client that keeps sending cannot hold up the others.
void tRemoteGUIServer::ReadRequests(tRemoteGUIClient& Client) {
    std::vector<uint8_t>& in = Client.Received;
    int32_t budget = RequestBudget;
    while (budget > 0) {
        // Never more than one longest frame waits here.
        const int32_t room = static_cast<int32_t>(RequestMaxSize) - static_cast<int32_t>(in.size());
        uint8_t buf[4096];
        const int32_t n = room > 0 ? Client.Thread->Receive(buf, std::min<int32_t>({room, budget, int32_t(sizeof buf)})) : 0;
        if (n > 0) {
            in.insert(in.end(), buf, buf + n);
            budget -= n;
        }
        // Take every whole frame that is there.
        size_t at = 0;
        // 20 bytes is the shortest frame accepted, so all header bytes read below are there.
        while (in.size() - at >= 20) {
            const uint8_t* f = in.data() + at;
            const uint32_t size = Word32(f);
            // A frame starts with its size, destination 0 and a request type: anything else
            // is no frame start, and neither is a size that cannot be a request.
            const bool request = f[4] == 0 && f[5] == 0 && (f[6] == RemoteFilterRequest || f[6] == RemoteSendAllRequest);
            if (!request || size < 20 || size > RequestMaxSize) {
                // Moving on by a single byte finds the next frame start after stray or damaged
                // data.
                ++at;
                continue;
            }
            // The frame has a valid start but is not complete yet: it stays in the buffer until
            // more bytes come.
            if (in.size() - at < size) break;
            if (Sum16(f, size - 2) != static_cast<uint16_t>(f[size - 2] | f[size - 1] << 8)) {
                ++at;
                continue;
            }
            const uint8_t type = f[6];
            if (type == RemoteFilterRequest && size >= 22) {
                // A filter request has the on/off word at byte 12, the count at 16, the filters
                // from 20 and the checksum last: 3 filters make 4 * 3 + 22 = 34 bytes. If count
                // and size disagree, the old filters stay and the frame is still consumed.
                const uint32_t count = Word32(f + 16);
                if (count <= static_cast<uint32_t>(RemoteMaxFilters) && size == 4 * count + 22) {
                    // A new list replaces the old one completely; a count of 0 leaves an empty
                    // list.
                    Client.Filters.clear();
                    for (uint32_t i = 0; i < count; ++i) Client.Filters.push_back(Word32(f + 20 + 4 * i));
                    Client.FilterEnabled = Word32(f + 12) != 0;
                }
            } else {
                // Stays set until RemoteFlushMeters has sent a batch to this client.
                Client.SendAll = true;
            }
            at += size;
        }
        // Drops consumed frames and skipped bytes together, so a partial frame moves to the front
        // and there is room for its rest.
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(at));
        // Checked only after the frames were cut, so bytes left from an earlier pass are looked at
        // even when nothing new came.
        if (n <= 0) break;
    }
}

void tRemoteGUIServer::LogTextMessage() {
    // Cleared first, so that a line logged from here on posts a new call.
    FLogPosted = false;
    Log.push_back(LastLogLine);
    while (Log.size() > RemoteGUILogLines) Log.pop_front();
    if (!LogLineAdded.Empty()) LogLineAdded.Announce(Log.back());
}

tRemoteGUIServer* RemoteGUIServer() { return ServerPointer().get(); }

bool StartRemoteGUIServer(const std::string& Interface, uint16_t Port) {
    // The old server goes first, which frees its port for the new one. The new server is put in
    // place only once it listens, so after a failure there is none.
    StopRemoteGUIServer();
    auto s = std::make_unique<tRemoteGUIServer>();
    if (!s->Open(Interface, Port)) {
        WriteLogLine("Remote GUI server: cannot listen on " + Interface + ":" + std::to_string(Port));
        return false;
    }
    ServerPointer() = std::move(s);
    return true;
}

void StopRemoteGUIServer() { ServerPointer().reset(); }

tRemoteGUISettings ReadRemoteGUISettings() {
    tRemoteGUISettings s;
    const std::string& file = Globals().SettingsFile;
    if (file.empty()) return s;
    const TIniFile ini(file);
    s.Interface = ini.ReadString("RemoteGUI", "Interface", s.Interface);
    const int32_t port = ini.ReadInteger("RemoteGUI", "Port", 0);
    // A port outside 1 to 65535 becomes 0, which StartConfiguredRemoteGUIServer takes as switched
    // off.
    s.Port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
    s.Log = ini.ReadBool("RemoteGUI", "Log", false);
    return s;
}

void StartConfiguredRemoteGUIServer() {
    const tRemoteGUISettings s = ReadRemoteGUISettings();
    if (s.Port == 0) return;
    if (StartRemoteGUIServer(s.Interface, s.Port)) RemoteGUIServer()->SetLogging(s.Log);
}

// ==== The sending side ====

void RemoteSendController(tRemoteGUIServer& Server, tController& Controller) {
    // A controller without a library entry counts as type 0 and is sent as a plain value.
    const uint8_t type = Controller.Lib ? Controller.Lib->DataType : 0;
    if (type == TextDataType) RemoteSendStringController(Server, Controller);
    else RemoteSendControllerChange(Server, Controller, type == MeterDataType);
}

void RemoteSendControllerChange(tRemoteGUIServer& Server, tController& Controller, bool IsMeter) {
    if (IsMeter) {
        // Meters go to each client's own batch and only where its filters ask for them; they leave
        // when the batch is flushed.
        for (auto& c : Server.Clients)
            if (RemoteClientWantsID(*c, Controller.ID)) RemoteQueueMeter(*c, Controller);
        return;
    }
    tNetMessage m = NewRemoteMessage(ControllerMessage, 4);
    PutControlID(m, Controller.ID);
    // The change word is in byte 12 and the value, as the bits of a float, in byte 16.
    SetWord32(&m.Bytes[12], Controller.Changes);
    SetWord32(&m.Bytes[16], FloatWord(Controller.Value));
    NetMessageChecksum(m);
    RemoteSendToClients(Server, m);
}

void RemoteSendStringController(tRemoteGUIServer& Server, tController& Controller) {
    // The text is cut to 255 bytes.
    const std::string text = GetStringValue(Controller, false, Controller.Value).str().substr(0, 255);
    RemoteSendMessage(Server, ControllerMessage, Controller.ID, Controller.Changes,
                      reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

void RemoteSendMessage(tRemoteGUIServer& Server, uint8_t Type, const tControlID& ControlID, uint32_t Value,
                       const uint8_t* Data, uint32_t Length) {
    // The four extra bytes hold the length word at byte 16, with the data from byte 20: a text of
    // 3 bytes makes a data length of 7. With Length 0, Data is not read and may be null.
    tNetMessage m = NewRemoteMessage(Type, Length + 4);
    PutControlID(m, ControlID);
    SetWord32(&m.Bytes[12], Value);
    SetWord32(&m.Bytes[16], Length);
    if (Length) std::memcpy(&m.Bytes[20], Data, Length);
    NetMessageChecksum(m);
    RemoteSendToClients(Server, m);
}

void RemoteSendControlMessage(tRemoteGUIServer& Server, uint16_t Section, uint16_t SubID, int32_t Value,
                              int32_t Data) {
    tNetMessage m = NewRemoteMessage(CommandMessage, 8);
    PutCommandID(m, Section, SubID);
    SetWord32(&m.Bytes[12], static_cast<uint32_t>(Value));
    SetWord32(&m.Bytes[16], static_cast<uint32_t>(Data));
    NetMessageChecksum(m);
    RemoteSendToClients(Server, m);
}

void RemoteSendText(tRemoteGUIServer& Server, uint16_t Section, uint16_t SubID, int32_t Value, const uint8_t* Data,
                    uint32_t Length) {
    // Builds the same layout that PutCommandID writes, but as a control ID, because
    // RemoteSendMessage takes one.
    tControlID id;
    id.SetIDlo(SubID);
    id.Band = 0;
    id.SetIDhi(Section);
    RemoteSendMessage(Server, TextMessage, id, static_cast<uint32_t>(Value), Data, Length);
}

bool RemoteClientWantsID(const tRemoteGUIClient& Client, const tControlID& ControlID) {
    // False here means that no filter asks for the ID. RemoteSendToClients therefore tests
    // FilterEnabled itself, since a client without a filter gets every controller message.
    if (!Client.FilterEnabled) return false;
    const uint16_t channel = ControlID.IDhi();
    return std::any_of(Client.Filters.begin(), Client.Filters.end(), [&](uint32_t f) {
        // A filter has the channel ID in its high half and the module in its low half, where 0
        // stands for all modules: 0x05030009 asks for module 9 of channel 0x0503.
        const uint16_t module = static_cast<uint16_t>(f & 0xFFFF);
        return (f >> 16) == channel && (module == 0 || module == ControlID.Module);
    });
}

// An entry holds the control ID in bytes 0 to 4, the data type in 5 and two 16-bit readings in 8
// and 10; the remaining bytes are 0.
std::array<uint8_t, RemoteMeterEntrySize> RemoteMeterEntry(const tController& Controller) {
    std::array<uint8_t, RemoteMeterEntrySize> e{};
    const auto id = Controller.ID.ToBytes();
    std::copy(id.begin(), id.end(), e.begin());
    e[5] = MeterDataType;
    // For meters the library's default value tells the kind. Kind 9 puts the output value first
    // and the restore value second, kind 11 is an on/off light sent as 255 or 0, and the others
    // have the restore value first.
    const float kind = Controller.Lib ? Controller.Lib->DefaultValue : 0.0f;
    uint16_t first, second;
    if (kind == 9.0f) {
        first = Rounded16(Controller.OutputValue);
        second = Rounded16(Controller.RestoreValue);
    } else if (kind == 11.0f) {
        first = 0;
        second = Controller.OutputValue != 0 ? 255 : 0;
    } else {
        first = Rounded16(Controller.RestoreValue);
        second = Rounded16(Controller.OutputValue);
    }
    SetWord16(&e[8], first);
    SetWord16(&e[10], second);
    return e;
}

void RemoteQueueMeter(tRemoteGUIClient& Client, const tController& Controller) {
    if (!(RemoteClientWantsID(Client, Controller.ID) || Client.SendAll)) return;
    const auto e = RemoteMeterEntry(Controller);
    std::copy(e.begin(), e.end(), Client.MeterEntries.begin() + Client.MeterCount * static_cast<int32_t>(RemoteMeterEntrySize));
    // Flushing as soon as the batch is full keeps MeterCount below the limit on entry, so the copy
    // above always has a free place.
    if (++Client.MeterCount >= RemoteMeterEntries) RemoteFlushMeters(Client);
}

void RemoteFlushMeters(tRemoteGUIClient& Client) {
    // With nothing queued no empty batch is sent, and a pending send-all request stays pending.
    if (Client.MeterCount <= 0) return;
    const uint32_t length = static_cast<uint32_t>(Client.MeterCount) * RemoteMeterEntrySize;
    tNetMessage m = NewRemoteMessage(MeterBatchMessage, length);
    // The entries follow the header directly without a count; the receiver gets it from the size.
    std::copy_n(Client.MeterEntries.begin(), length, m.Bytes.begin() + 16);
    NetMessageChecksum(m);
    RemoteClientSend(Client, m);
    Client.SendAll = false;
    Client.MeterCount = 0;
}

void RemoteClientSend(tRemoteGUIClient& Client, const tNetMessage& Message) {
    if (Client.Thread) Client.Thread->Send(Message.Bytes.data(), static_cast<int32_t>(Message.Size()));
}

void RemoteSendToClients(tRemoteGUIServer& Server, const tNetMessage& Message) {
    const uint8_t type = Message.Type();
    tControlID id;
    id.Parameter = Message.Bytes[7];
    id.Module = Message.Bytes[8];
    id.Band = Message.Bytes[9];
    id.Channel = Message.Bytes[10];
    id.ChannelType = Message.Bytes[11];
    for (size_t i = 0; i < Server.Clients.size(); ++i) {
        tRemoteGUIClient& c = *Server.Clients[i];
        // Only controller messages are filtered; commands and texts go to every client. A client
        // without a filter, or with a send-all request pending, gets all controller messages.
        if (type == ControllerMessage && c.FilterEnabled && !c.SendAll && !RemoteClientWantsID(c, id)) continue;
        RemoteClientSend(c, Message);
        if (!Server.Logging()) continue;
        const uint8_t* b = Message.Bytes.data();
        // Every message built in this unit for this path has at least four data bytes, so this
        // read stays inside it. The log shows the word both in hex and as a float, and for
        // commands and texts only the first has a meaning.
        const uint32_t word = Word32(b + 16);
        float value;
        std::memcpy(&value, &word, 4);
        RemoteLogText(Server, "Send: " + FormatText("%.2x  %.6d  %.2x  %.2x %.2x %.2x %.2x %.2x  %.8x (%8f)",
                                                    static_cast<unsigned>(i), static_cast<int>(Message.Size()),
                                                    b[6], b[11], b[10], b[9], b[8], b[7], word,
                                                    static_cast<double>(value)));
    }
}

void RemoteLogText(tRemoteGUIServer& Server, const std::string& Text) {
    Server.LastLogLine = Text;
    if (Server.FLogPosted) return;
    // Lines that come faster than the log takes them leave only the last.
    Server.FLogPosted = true;
    // The call keeps its own share of the flag, which therefore outlives the server, and uses the
    // plain server pointer only while the flag is true.
    MainThreadQueue().Post([alive = Server.FAlive, s = &Server] {
        if (*alive) s->LogTextMessage();
    });
}

void RegisterRemoteClientCalls() {
    // Static, because the registration keeps its address beyond this call.
    static tRemoteClients calls;
    tUpward<tRemoteClientCalls>::Register(&calls);
}

} // namespace zx
