#pragma once
// The engine word link: engine messages travel to and from the audio engine as a plain
// stream of little-endian 32-bit words over one TCP connection. Received words collect in a
// buffer from which complete, valid messages are taken; anything else is skipped and logged.
// The meter update rate follows how far the console lags behind the stream.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "links/ClientThread.h"

namespace zx {

// Received logging stops once the log holds more lines than this; beyond one more line the
// oldest go, so that a link that keeps reporting errors holds no more.
inline constexpr size_t EngineLogMemoLimit = 30000;
// Received words held at most: past this, words read from the connection wait there (whose
// own bound then closes a link nobody takes from). Words that can no longer start a message
// are dropped, with a log line, once more than EngineGarbageWords of them are held.
inline constexpr int32_t EngineWordLimit = 1 << 18;
inline constexpr int32_t EngineGarbageWords = 4096;
// Discarded words listed in the report at most (the last ones before the message).
inline constexpr int32_t EngineReportWords = 128;

class tEngineMessenger {
public:
    tEngineMessenger() = default;
    ~tEngineMessenger();
    tEngineMessenger(const tEngineMessenger&) = delete;
    tEngineMessenger& operator=(const tEngineMessenger&) = delete;

    // "LogCheckBox": every received block goes to the log lines.
    bool LogReceived() const { return FLogReceived; }
    void SetLogReceived(bool Value);
    // "LogMemo": the log lines shown in the link's window, kept while it is closed too.
    std::deque<std::string> LogMemo;
    void AddLogLine(const std::string& Line);
    // The open window hears each new line and each change of the received logging.
    tListenerList<const std::string&> LogLineAdded{"EngineMessenger.LogLineAdded"};
    tListenerList<> LogReceivedChanged{"EngineMessenger.LogReceivedChanged"};
    std::function<void(const std::string&)> OnLog;
    std::unique_ptr<tClientThread> ClientThread;
    std::vector<uint32_t> WordBuffer;
    int32_t WordCount = 0;
    // Words before this index start no message: the next scan begins here.
    int32_t ScanFrom = 0;

    // Makes the connection (a new client thread); the old one is stopped first and what it
    // left half received is dropped.
    void Connect(const std::string& Address, uint16_t Port);
    void Disconnect();

private:
    bool FLogReceived = false;
};

// The link object; null until made.
tEngineMessenger* EngineMessenger();
tEngineMessenger& MakeEngineMessenger();
void FreeEngineMessenger();

void SendEngineWord(uint32_t Word);
// The words of one message in one append.
void SendEngineWords(std::span<const uint32_t> Words);
void ReadEngineWords();
// Copies the next complete, valid message to Destination; its length in words (N + 1), or 0.
int32_t TakeEngineMessage(std::array<uint32_t, 256>& Destination);
bool EngineMessengerConnected();
void EngineMessengerQueueCounts(int32_t& In, int32_t& Out);
uint8_t EngineMessengerOutLoad();
// Shows or hides the link's window (the engine message log setting is passed here when it
// changes); nothing without a link object.
void ShowEngineMessenger(bool Show);
void EngineMessengerLog(const std::string& Text);
void EngineMessengerReport(const std::string& Text);

struct tMeterRateState {
    float Rate = 0.033f;
    int32_t PreviousBacklog = 0;
    int32_t LagLevel = 0;
};
tMeterRateState& MeterRateState();
void UpdateMeterRate(bool Found);

// The engine host link's entry points for the engine poll.
void PollEngineHost();
void RequestEngineHostReset();

void ResetEngineMessenger();

} // namespace zx
