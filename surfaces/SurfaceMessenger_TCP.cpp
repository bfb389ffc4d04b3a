// The TCP kinds of surface messenger: the program as the surface's server, and as its client.
#include <algorithm>
#include <cmath>

#include "links/ClientThread.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

// Cuts the name to 15 characters; the prefix takes 8 of them, so an index of up to seven digits
// stays whole.
std::string SurfaceName(int32_t aSurfaceIndex) { return ("Surface " + std::to_string(aSurfaceIndex)).substr(0, 15); }

std::string SurfaceMessengerTCPLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// (bytes waiting x 256) div queue size, low 8 bits.
uint8_t SpaceUsed(int32_t Count, int32_t Size) {
    // The count is widened to 64 bits first, as the product would overflow 32 bits from 8388608
    // bytes on; 512 bytes in a queue of 2048 give 64. A size of zero or less gives 0 instead of a
    // division by zero.
    return Size > 0 ? static_cast<uint8_t>((static_cast<int64_t>(Count) * 256) / Size) : 0;
}

// The queue operations of a connection's buffers; nothing without a connection.
uint8_t SendSpaceUsed(tSocketBuffers* b) { return b ? SpaceUsed(b->OutQueueCount(), b->OutQueueSize()) : 0; }
uint8_t ReceiveSpaceUsed(tSocketBuffers* b) { return b ? SpaceUsed(b->InQueueCount(), b->InQueueSize()) : 0; }
bool ClearOutput(tSocketBuffers* b) {
    if (!b) return false;
    // Read before the queue is emptied, since the result tells whether there was anything to
    // discard.
    const bool waiting = b->OutQueueCount() > 0;
    b->ClearOutputQueue();
    return waiting;
}
void SendTo(tSocketBuffers* b, const uint8_t* Buffer, int32_t Count) {
    if (b) b->Send(Buffer, Count);
}

// A peer that sends no valid frame this long after it was taken in gives the port up.
constexpr uint32_t SurfaceShowTimeMs = 3000;

bool TimedOutCode(int32_t Code) { return Code == 10040 || Code == WSAECONNRESET || Code == WSAETIMEDOUT; }
constexpr int32_t WSAENETUNREACH = 10051;

bool FPCHost = false;
// The constant exists only so that the registration runs during static initialisation.
[[maybe_unused]] const bool PCHostReset = RegisterUnitReset("SurfacePCHost", [] { FPCHost = false; });

} // namespace

// Handed out by reference so that callers can set it; ClientThreadError reads it to decide whether
// an unreachable network disables a client.
bool& PCHost() { return FPCHost; }

// ---- Server ----

tSurfaceServerMessenger::tSurfaceServerMessenger(int32_t aSurfaceIndex, uint16_t aPort, const std::string& Interface,
                                                 const std::string& AllowedPeer)
    : ServerSocket(std::make_unique<tServerSocket>()) {
    SurfaceIndex = aSurfaceIndex;
    Name = SurfaceName(aSurfaceIndex);
    ServerSocket->AllowedPeer = AllowedPeer;
    ServerSocket->OnePeer = true;
    ServerSocket->ShowTimeMs = SurfaceShowTimeMs;
    // The handlers are in place before Open, so that a client arriving as soon as the port listens
    // finds them set.
    ServerSocket->OnClientConnect = [this](tServerThread& c) { ServerSocketAccept(c); };
    ServerSocket->OnClientDisconnect = [this](tServerThread& c) { ServerSocketClientDisconnect(c); };
    ServerSocket->OnClientRefused = [this](const std::string& Peer, int64_t Count) {
        FRefusals.Add("client " + Peer + " refused", GetTickCountMs(), Count);
    };
    // A failed Open is only logged and construction goes on; Listening() tells the state
    // afterwards.
    if (!ServerSocket->Open(Interface, aPort))
        LogMessage("cannot listen on " + (Interface.empty() ? std::string("every interface") : Interface) + " port " +
                   std::to_string(aPort) + ": socket error " + std::to_string(ServerSocket->LastError()));
    // The identity a surface on this port reports.
    switch (aSurfaceIndex) {
    // ProcessReport sends this value in its answer to message 4. An index outside 0 to 3 leaves
    // the field at its initial value.
    case 0: fHardwareID = 89; break;
    case 1:
    case 2: fHardwareID = 87; break;
    case 3: fHardwareID = 88; break;
    default: break;
    }
    fFirmwareVersion = 99;
    fTemperature = 20;
}

tSurfaceServerMessenger::~tSurfaceServerMessenger() {
    // The handlers capture this object, so they are detached before Close; otherwise closing could
    // call back into a messenger that is being destroyed. The refusals are flushed last, when no
    // handler can add another.
    ServerSocket->OnClientConnect = nullptr;
    ServerSocket->OnClientDisconnect = nullptr;
    ServerSocket->OnClientRefused = nullptr;
    ServerSocket->Close();
    FRefusals.Flush();
}

bool tSurfaceServerMessenger::Listening() const { return ServerSocket->Active(); }
uint16_t tSurfaceServerMessenger::LocalPort() const { return ServerSocket->LocalPort(); }
TTimer& tSurfaceServerMessenger::ShowTimer() { return ServerSocket->ShowTimer(); }

// Tells the socket that the current client has sent a valid frame, which is what the show time set
// in the constructor waits for. Without a client there is nothing to report.
void tSurfaceServerMessenger::FrameReceived() {
    if (ServerThread) ServerSocket->Shown(*ServerThread);
}

void tSurfaceServerMessenger::ServerSocketAccept(tServerThread& Client) {
    // The socket has let the connection this one replaces go already.
    ServerThread = &Client;
    InBufferIndex = 0;
    LogMessage("client " + Client.PeerAddress() + " accepted");
}

void tSurfaceServerMessenger::ServerSocketClientDisconnect(tServerThread& Client) {
    // Only the current client's end counts. Without this test, a late disconnection of another
    // connection would cut off the client in use and throw away its partly received frame.
    if (&Client != ServerThread) return;
    LogMessage("client " + Client.PeerAddress() + " disconnected");
    ServerThread = nullptr;
    InBufferIndex = 0;   // a frame the connection left half sent is no frame of the next one
    LogMessage("server client thread terminated");
}

uint8_t tSurfaceServerMessenger::SendQueueSpaceUsed() { return SendSpaceUsed(ServerThread); }
uint8_t tSurfaceServerMessenger::ReceiveQueueSpaceUsed() { return ReceiveSpaceUsed(ServerThread); }
bool tSurfaceServerMessenger::ClearOutputQueue() { return ClearOutput(ServerThread); }
void tSurfaceServerMessenger::SendBytes(const uint8_t* Buffer, int32_t Count) { SendTo(ServerThread, Buffer, Count); }

int32_t tSurfaceServerMessenger::ReceiveBytes(uint8_t* Buffer, int32_t Count) {
    return ServerThread ? ServerThread->Receive(Buffer, Count) : 0;
}

// Answers as a surface unit would, chosen by the first byte, so the message must not be empty.
// Kinds without a case get no answer.
void tSurfaceServerMessenger::ProcessReport(const tSurfaceMessage& aMessage) {
    switch (aMessage[0]) {
    case 4:
        // The version goes out high byte first: surface 0 with version 99 answers 4, 0, 89, 0, 99,
        // 0.
        SendMessage({4, 0, static_cast<uint8_t>(fHardwareID), static_cast<uint8_t>(fFirmwareVersion >> 8),
                     static_cast<uint8_t>(fFirmwareVersion), 0});
        break;
    case 7: SendMessage(aMessage); break;
    // The request's second byte is returned to the sender, or 0 when the request has only one
    // byte.
    case 11: SendMessage({11, aMessage.size() > 1 ? aMessage[1] : uint8_t{0}, 0}); break;
    case 61: SendMessage({61, static_cast<uint8_t>(fTemperature)}); break;
    default: break;
    }
}

// ---- Client ----

int32_t SurfaceReconnectCooldown(int32_t RetryCount) {
    // The wait grows by 20 for about every two retries: 0 and 1 give 20, 3 gives 60 (1.5 rounds to
    // 2), 5 also gives 60 (2.5 rounds to 2), and from 23 on the cap of 250 holds. The smallest
    // result, 20, lies above the 10 at which ServiceAYT starts the thread.
    const auto r = static_cast<int32_t>(std::nearbyint(RetryCount / 2.0));   // halves to even
    return std::min(250, (r + 1) * 20);
}

tSurfaceClientMessenger::tSurfaceClientMessenger(int32_t aSurfaceIndex, uint16_t aPort, const std::string& anIPaddress)
    : IPAddress(anIPaddress), PortNumber(aPort) {
    SurfaceIndex = aSurfaceIndex;
    Name = SurfaceName(aSurfaceIndex);
    // The first attempt starts at once, without a cooldown. FStarted is set afterwards because
    // CreateClientThread clears it.
    CreateClientThread();
    FClientThread->Start();
    FStarted = true;
}

tSurfaceClientMessenger::~tSurfaceClientMessenger() {
    // Set before the thread goes, so that a disconnection raised while it ends is taken as wanted
    // and ClientThreadTerminate builds no replacement.
    NormalClose = true;
    FClientThread.reset();
}

// Builds the thread and its handlers but does not start it. The cleared FStarted is what makes
// ServiceAYT run the cooldown and start it later.
void tSurfaceClientMessenger::CreateClientThread() {
    FClientThread = std::make_unique<tClientThread>(IPAddress, static_cast<uint16_t>(PortNumber), 1408);
    FStarted = false;
    FClientThread->OnConnected = [this](tClientThread&) { ClientThreadConnect(); };
    FClientThread->OnDisconnected = [this](tClientThread&) {
        ClientThreadDisconnect();
        ClientThreadTerminate();
    };
    FClientThread->OnSocketError = [this](tClientThread&, TErrorEvent Event, int32_t& Code) {
        // The error is handled before the termination because it may set NormalClose, which
        // ClientThreadTerminate reads to decide whether to try again.
        ClientThreadError(Code, IPAddress);
        // A connection that never came up ends its thread without a disconnection.
        if (Event == TErrorEvent::eeConnect) ClientThreadTerminate();
    };
}

void tSurfaceClientMessenger::ClientThreadConnect() {
    LogMessage("client connected to " + SurfaceMessengerTCPLower(Name) + " server");
    // Retries are counted from the last successful connection, so the next loss begins again with
    // the shortest cooldown and the full number of attempts.
    RetryCount = 0;
}

void tSurfaceClientMessenger::ClientThreadDisconnect() { LogMessage("client disconnected from " + SurfaceMessengerTCPLower(Name) + " server"); }

// The code is passed by reference and handed back as 0 once dealt with. The one exception is an
// unreachable network while PCHost() is false, where the early return leaves it unchanged.
void tSurfaceClientMessenger::ClientThreadError(int32_t& ErrorCode, const std::string& RemoteAddress) {
    LogMessage("client socket error " + std::to_string(ErrorCode));
    if (TimedOutCode(ErrorCode)) {
        LogMessage("connection to " + RemoteAddress + " timed out.");
    } else if (ErrorCode == WSAENETUNREACH) {
        if (!PCHost()) return;
        LogMessage("cannot connect to " + RemoteAddress + ": network unreachable - disabling...");
        // Makes the termination that follows final: no new thread is created and ServiceAYT
        // returns at once.
        NormalClose = true;
    } else if (ErrorCode == WSAECONNREFUSED) {
        LogMessage("cannot connect to " + RemoteAddress);
    }
    ErrorCode = 0;
}

void tSurfaceClientMessenger::ClientThreadTerminate() {
    // The thread has ended (its last event is being handled): it goes now.
    FClientThread.reset();
    FStarted = false;
    InBufferIndex = 0;   // a frame the connection left half sent is no frame of the next one
    // A wanted end stays ended; otherwise the retry limit decides, and a MaxRetryCount of 0 means
    // no limit. The test looks at restarts already made: with a limit of 3, restarts 1 to 4 take
    // place and the next failure in a row disables the surface.
    if (NormalClose) {
        LogMessage("client thread terminated");
    } else if (MaxRetryCount != 0 && RetryCount > MaxRetryCount) {
        LogMessage("Maximum number of retries reached, disabling surface");
        NormalClose = true;
    } else {
        // The replacement is only prepared here; ServiceAYT starts it when the cooldown allows.
        CreateClientThread();
        ++RetryCount;
        --AYTCount;
        LogMessage("Client thread unexpectedly terminated - restarting (attempt " + std::to_string(RetryCount) + ")");
    }
}

// Once the thread is started the base class does the work. Until then this steps through the
// reconnection: a cooldown of 0 loads a new wait from the retry count, and the thread starts when
// the count stands at exactly 10.
void tSurfaceClientMessenger::ServiceAYT() {
    if (NormalClose || !FClientThread) return;
    if (FStarted) {
        tSurfaceMessenger::ServiceAYT();
    } else if (SvFConnectionCooldown == 10) {
        FClientThread->Start();
        FStarted = true;
        // Moving on to 9 keeps a thread that fails quickly from being started again on the same
        // 10.
        SvFConnectionCooldown = 9;
    } else if (SvFConnectionCooldown != 0) {
        --AYTCount;
    } else {
        SvFConnectionCooldown = SurfaceReconnectCooldown(RetryCount);
    }
}

// The thread pointer is null after a final termination; the helpers then report 0 or do nothing.
uint8_t tSurfaceClientMessenger::SendQueueSpaceUsed() { return SendSpaceUsed(FClientThread.get()); }
uint8_t tSurfaceClientMessenger::ReceiveQueueSpaceUsed() { return ReceiveSpaceUsed(FClientThread.get()); }
bool tSurfaceClientMessenger::ClearOutputQueue() { return ClearOutput(FClientThread.get()); }
void tSurfaceClientMessenger::SendBytes(const uint8_t* Buffer, int32_t Count) { SendTo(FClientThread.get(), Buffer, Count); }

int32_t tSurfaceClientMessenger::ReceiveBytes(uint8_t* Buffer, int32_t Count) {
    return FClientThread ? FClientThread->Receive(Buffer, Count) : 0;
}

} // namespace zx
