#pragma once
// The remote GUI server: remote user-interface clients connect over TCP and get a copy of
// what happens on the console (controller changes, meter batches, console commands and texts)
// as console-network messages with destination 0, each client filtered by the channels and
// modules it asked for. Off unless the program's settings file names a port.
//
// What a client sends: frames of the same layout (32-bit size, 16-bit destination, 8-bit type,
// five ID bytes, 32-bit field at 12, data from 16, 16-bit sum of the earlier bytes last):
//   type 3, filters: field 12 is 1 to filter (0 to take every controller message), the data a
//     32-bit count N (at most RemoteMaxFilters) and N entries (channel ID << 16 | module type,
//     module 0 for the whole channel); size 4 × N + 22. The list replaces the client's.
//   type 4, send all: the client takes every controller message and meter until its next
//     meter batch; size 20.
// Bytes that do not start a request of these types with destination 0, and a frame whose size
// or sum is wrong, are skipped a byte at a time up to the next good frame.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

class tController;
class tServerSocket;
class tServerThread;
class TTimer;
struct tControlID;
struct tNetMessage;

inline constexpr int32_t RemoteMeterEntries = 112;
inline constexpr size_t RemoteMeterEntrySize = 12;
inline constexpr uint8_t RemoteFilterRequest = 3;
inline constexpr uint8_t RemoteSendAllRequest = 4;
inline constexpr int32_t RemoteMaxFilters = 1024;
// The log keeps this many lines, the oldest dropped first.
inline constexpr size_t RemoteGUILogLines = 1000;
// The window message that takes the last log line to the log.
inline constexpr uint32_t umRemoteLogText = 2279;
// How often the clients' requests are read.
inline constexpr uint32_t RemoteRequestInterval = 50;

struct tRemoteGUIClient {
    void* Owner = nullptr;
    // Every controller message regardless of filters, until the next meter batch.
    bool SendAll = false;
    std::array<uint8_t, RemoteMeterEntries * RemoteMeterEntrySize> MeterEntries{};
    int32_t MeterCount = 0;
    // The connection; not owned (the listening socket owns it). Null once it is gone.
    tServerThread* Thread = nullptr;
    std::vector<uint32_t> Filters;
    bool FilterEnabled = false;
    // Request bytes of a frame not complete yet.
    std::vector<uint8_t> Received;
};

class tRemoteGUIServer {
public:
    tRemoteGUIServer();
    ~tRemoteGUIServer();
    tRemoteGUIServer(const tRemoteGUIServer&) = delete;
    tRemoteGUIServer& operator=(const tRemoteGUIServer&) = delete;

    // Listens on Interface:Port (0 takes a free port); false when the socket cannot open.
    bool Open(const std::string& Interface, uint16_t Port);
    void Close();
    bool Active() const;
    uint16_t LocalPort() const;

    // The connected clients in the order they came.
    std::vector<std::unique_ptr<tRemoteGUIClient>> Clients;
    // Every sent message is logged while set.
    bool Logging() const { return FLogging; }
    void SetLogging(bool On) { FLogging = On; }
    std::string LastLogLine;
    std::deque<std::string> Log;
    // Each line as it joins the log (the server's log window listens).
    tListenerList<const std::string&> LogLineAdded{"RemoteGUIServer.LogLineAdded"};

    // Reads the clients' requests (the timer's work; tests call it).
    void ServiceRequests();
    // The posted log message: the last line joins the log.
    void LogTextMessage();
    TTimer& RequestTimer() { return *FTimer; }

private:
    void Connected(tServerThread& Thread);
    void Disconnected(tServerThread& Thread);
    void ReadRequests(tRemoteGUIClient& Client);
    friend void RemoteLogText(tRemoteGUIServer& Server, const std::string& Text);

    std::unique_ptr<tServerSocket> FSocket;
    std::unique_ptr<TTimer> FTimer;
    // Every changed controller the console network's filter lets through, while it exists.
    tSubscription FChanges;
    bool FLogPosted = false;
    bool FLogging = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The console's server; null while there is none.
tRemoteGUIServer* RemoteGUIServer();
// Makes the server and opens it; false (and no server) when the socket cannot open.
bool StartRemoteGUIServer(const std::string& Interface, uint16_t Port);
void StopRemoteGUIServer();

// Where the server listens, from section "RemoteGUI" of the program's settings file: keys
// "Interface" (127.0.0.1 when missing), "Port" (0, the default, keeps the server off) and
// "Log" (log every sent message).
struct tRemoteGUISettings {
    std::string Interface = "127.0.0.1";
    uint16_t Port = 0;
    bool Log = false;
};
tRemoteGUISettings ReadRemoteGUISettings();
// At start-up: the server starts when the settings name a port.
void StartConfiguredRemoteGUIServer();

// ---- The sending side ----
void RemoteSendController(tRemoteGUIServer& Server, tController& Controller);
void RemoteSendControllerChange(tRemoteGUIServer& Server, tController& Controller, bool IsMeter);
void RemoteSendStringController(tRemoteGUIServer& Server, tController& Controller);
void RemoteSendMessage(tRemoteGUIServer& Server, uint8_t Type, const tControlID& ControlID, uint32_t Value,
                       const uint8_t* Data, uint32_t Length);
void RemoteSendControlMessage(tRemoteGUIServer& Server, uint16_t Section, uint16_t SubID, int32_t Value,
                              int32_t Data);
void RemoteSendText(tRemoteGUIServer& Server, uint16_t Section, uint16_t SubID, int32_t Value, const uint8_t* Data,
                    uint32_t Length);
bool RemoteClientWantsID(const tRemoteGUIClient& Client, const tControlID& ControlID);
void RemoteQueueMeter(tRemoteGUIClient& Client, const tController& Controller);
void RemoteFlushMeters(tRemoteGUIClient& Client);
void RemoteClientSend(tRemoteGUIClient& Client, const tNetMessage& Message);
void RemoteSendToClients(tRemoteGUIServer& Server, const tNetMessage& Message);
void RemoteLogText(tRemoteGUIServer& Server, const std::string& Text);

// The 12 bytes a meter controller queues.
std::array<uint8_t, RemoteMeterEntrySize> RemoteMeterEntry(const tController& Controller);

// The remote clients' service as the links ask for it (tRemoteClientCalls).
void RegisterRemoteClientCalls();

} // namespace zx
