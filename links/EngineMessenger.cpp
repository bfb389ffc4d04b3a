/*
 * Holds the single TCP link to the engine and turns its word stream back into messages.
 * ReadEngineWords appends what the client thread has received to WordBuffer; TakeEngineMessage
 * searches that buffer for a marker word with a matching checksum, copies the message out and
 * moves the rest to the front. Outgoing words are packed into bytes and handed to the client
 * thread directly. The free functions reach the link object through one static pointer and cope
 * with its being null. UpdateMeterRate, called after a round of receiving, judges from the words
 * still waiting how often the engine should send meters.
 */
#include "links/EngineMessenger.h"

#include <algorithm>
#include <cstring>

#include "foundation/LogFile.h"
#include "links/EngineMessages.h"
#include "links/KestrinHost.h"
#include "links/LinkWindowCalls.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

std::unique_ptr<tEngineMessenger>& Link() {
    static std::unique_ptr<tEngineMessenger> l;
    return l;
}

constexpr size_t WordBufferStep = 1048576;

std::string HexWord(uint32_t w) { return FormatText(" %.8x", w); }

} // namespace

tEngineMessenger::~tEngineMessenger() {
    // The window goes first, while the log lines and listeners it reaches through this object
    // still exist.
    if (tUpward<tLinkWindowCalls>::IsRegistered()) LinkWindowCalls().ShowEngineMessengerWindow(*this, false);
    Disconnect();
}

void tEngineMessenger::SetLogReceived(bool Value) {
    // Listeners hear real changes only, so one that sets the same value again starts no second
    // round.
    if (Value == FLogReceived) return;
    FLogReceived = Value;
    if (!LogReceivedChanged.Empty()) LogReceivedChanged.Announce();
}

void tEngineMessenger::AddLogLine(const std::string& Line) {
    LogMemo.push_back(Line);
    // The memo settles at EngineLogMemoLimit + 1 lines, 30001. That one extra line lets
    // ReadEngineWords see that the limit was passed and switch received logging off.
    if (LogMemo.size() > EngineLogMemoLimit + 1) LogMemo.pop_front();
    // Cheap while no window is open: nobody to tell.
    if (!LogLineAdded.Empty()) LogLineAdded.Announce(Line);
}

void tEngineMessenger::Connect(const std::string& Address, uint16_t Port) {
    Disconnect();
    // The old stream's half message would swallow the start of the new one.
    WordCount = 0;
    // An index into the old stream means nothing in the new one.
    ScanFrom = 0;
    ClientThread = std::make_unique<tClientThread>(Address, Port, ServerPacketSize);
    // The handler is set before Start, so the running thread finds it from its first error on.
    ClientThread->OnSocketError = [](tClientThread&, TErrorEvent, int32_t& Code) {
        EngineMessengerReport("socket error " + std::to_string(Code));
    };
    ClientThread->Start();
}

void tEngineMessenger::Disconnect() {
    if (ClientThread) ClientThread->Stop();
    ClientThread.reset();
}

tEngineMessenger* EngineMessenger() { return Link().get(); }

tEngineMessenger& MakeEngineMessenger() {
    if (!Link()) Link() = std::make_unique<tEngineMessenger>();
    return *Link();
}

void FreeEngineMessenger() { Link().reset(); }

void ResetEngineMessenger() {
    // The meter rate state lives outside the link object, so freeing the link does not reset it.
    FreeEngineMessenger();
    MeterRateState() = tMeterRateState{};
}

void SendEngineWord(uint32_t Word) { SendEngineWords(std::span<const uint32_t>(&Word, 1)); }

void SendEngineWords(std::span<const uint32_t> Words) {
    tEngineMessenger* m = EngineMessenger();
    // Without a link or a connection the words are dropped, not kept for later.
    if (!m || !m->ClientThread || Words.empty()) return;
    // Little-endian on the wire, as this machine holds them.
    uint8_t bytes[EngineMessageMaxWords * 4];
    // The longest message, N = 255 plus its checksum word, fills the 256 words exactly; anything
    // beyond is cut.
    size_t n = std::min(Words.size(), EngineMessageMaxWords);
    for (size_t i = 0; i < n; ++i) {
        bytes[4 * i] = static_cast<uint8_t>(Words[i]);
        bytes[4 * i + 1] = static_cast<uint8_t>(Words[i] >> 8);
        bytes[4 * i + 2] = static_cast<uint8_t>(Words[i] >> 16);
        bytes[4 * i + 3] = static_cast<uint8_t>(Words[i] >> 24);
    }
    m->ClientThread->Send(bytes, static_cast<int32_t>(n * 4));
}

void ReadEngineWords() {
    tEngineMessenger* m = EngineMessenger();
    if (!m || !m->ClientThread) return;
    // Whole words only: with 10 bytes queued, 2 words are read and 2 bytes wait for the rest of
    // their word. A full buffer leaves no room, and the words stay in the connection's queue.
    int32_t waiting = std::min(m->ClientThread->InQueueCount() / 4, EngineWordLimit - m->WordCount);
    if (waiting <= 0) return;
    // WordBufferStep is larger than EngineWordLimit (262144), so the first growth already reaches
    // the limit and the buffer is not resized again.
    if (static_cast<size_t>(m->WordCount) + static_cast<size_t>(waiting) > m->WordBuffer.size())
        // Never past what may be held: a first burst does not cost a buffer four times as big.
        m->WordBuffer.resize(std::min(std::max(m->WordBuffer.size() + WordBufferStep, static_cast<size_t>(m->WordCount + waiting)),
                                      static_cast<size_t>(EngineWordLimit)));
    int32_t got = m->ClientThread->Receive(m->WordBuffer.data() + m->WordCount, waiting * 4) / 4;
    if (got <= 0) return;
    // Words arrive little-endian: this machine's order.
    if (m->LogReceived()) {
        m->AddLogLine(" in: " + std::to_string(got) + " received, stored at index " + std::to_string(m->WordCount));
        std::string words;
        for (int32_t i = 0; i < got; ++i) words += HexWord(m->WordBuffer[static_cast<size_t>(m->WordCount + i)]);
        m->AddLogLine(words);
        if (m->LogMemo.size() > EngineLogMemoLimit) m->SetLogReceived(false);
    }
    m->WordCount += got;
}

int32_t TakeEngineMessage(std::array<uint32_t, 256>& Destination) {
    ReadEngineWords();
    tEngineMessenger* m = EngineMessenger();
    // The shortest message has N = 4 and so takes 5 words.
    if (!m || m->WordCount <= 4) return 0;
    const uint32_t* w = m->WordBuffer.data();
    const int32_t count = m->WordCount;
    int32_t start = -1;
    for (int32_t i = std::clamp(m->ScanFrom, 0, count); i < count; ++i) {
        const int32_t n = static_cast<int32_t>(w[i] & 0xFF);
        // The checksum word i + n must already be held: with 10 words held and i = 5, n = 4 passes
        // (index 9) and n = 5 does not. A candidate that fails is passed over and the search goes
        // on behind it.
        if (n < 4 || n >= count - i || (w[i] >> 16) != 0xFFA5) continue;
        // The sum covers word 0 as well and wraps at 32 bits. It tells a real start from a data
        // word that happens to look like a marker.
        uint32_t sum = 0;
        for (int32_t k = 0; k < n; ++k) sum += w[i + k];
        if (sum == w[i + n]) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        // A message starting at or after here may still be completing; nothing before can.
        const int32_t settled = std::max(count - static_cast<int32_t>(EngineMessageMaxWords - 1), 0);
        m->ScanFrom = settled;
        if (settled > EngineGarbageWords) {
            const std::string text = "Rx data error: discarded " + std::to_string(settled) + " words of " +
                                     std::to_string(count) + " that form no message";
            WriteLogLine("Engine " + text);
            const auto& s = EngineMessageState();
            if (s.LogEngineMessages || s.LogEngineErrors) CallMessageProc("Engine " + text);
            std::memmove(m->WordBuffer.data(), w + settled, static_cast<size_t>(count - settled) * 4);
            m->WordCount = count - settled;
            // The kept words have moved to the front, so the index moves with them.
            m->ScanFrom = 0;
        }
        return 0;
    }
    m->ScanFrom = 0;
    if (start > 0) {
        const auto& s = EngineMessageState();
        const std::string text = "Rx data error: discarded first " + std::to_string(start) + " words of " + std::to_string(count);
        WriteLogLine("Engine " + text);
        if (s.LogEngineMessages || s.LogEngineErrors) CallMessageProc("Engine " + text);
        // A long run of garbage is listed by its last words only: the line stays short.
        std::string detail = text + ":";
        if (start > EngineReportWords) detail += " ...";
        // With start = 200 the words 72 to 199 are listed after " ...".
        for (int32_t i = std::max(start - EngineReportWords, 0); i < start; ++i) detail += HexWord(w[i]);
        detail += " |";
        for (int32_t i = start; i < count && i < start + 129; ++i) detail += HexWord(w[i]);
        EngineMessengerReport(detail);
    }
    const int32_t len = static_cast<int32_t>(w[start] & 0xFF) + 1;
    std::memcpy(Destination.data(), w + start, static_cast<size_t>(len) * 4);
    const int32_t used = start + len;
    // Source and target can overlap, hence memmove. The words behind the message stay for the next
    // call.
    std::memmove(m->WordBuffer.data(), w + used, static_cast<size_t>(count - used) * 4);
    m->WordCount = count - used;
    return len;
}

bool EngineMessengerConnected() {
    tEngineMessenger* m = EngineMessenger();
    return m && m->ClientThread && m->ClientThread->Active();
}

void EngineMessengerQueueCounts(int32_t& In, int32_t& Out) {
    In = 0;
    Out = 0;
    tEngineMessenger* m = EngineMessenger();
    if (!m) return;
    // Words already moved to WordBuffer count as backlog together with those still in the
    // connection's queue.
    In = m->WordCount;
    if (m->ClientThread) {
        In += m->ClientThread->InQueueCount() / 4;
        Out = m->ClientThread->OutQueueCount() / 4;
    }
}

uint8_t EngineMessengerOutLoad() {
    tEngineMessenger* m = EngineMessenger();
    if (!m || !m->ClientThread) return 0;
    // In 64 bits, because words * 255 could overflow 32. With 1000 of 4000 words queued the load
    // is 63; a queue of size 0 gives 0.
    const int64_t words = m->ClientThread->OutQueueCount() / 4;
    const int64_t size = m->ClientThread->OutQueueSize() / 4;
    return size ? static_cast<uint8_t>(std::min<int64_t>(255, words * 255 / size)) : 0;
}

void ShowEngineMessenger(bool Show) {
    if (tEngineMessenger* m = EngineMessenger()) LinkWindowCalls().ShowEngineMessengerWindow(*m, Show);
}

// The log file gets the line even when there is no link object.
void EngineMessengerLog(const std::string& Text) {
    tEngineMessenger* m = EngineMessenger();
    if (m) m->AddLogLine(Text);
    WriteLogLine("Engine " + Text);
    if (m && m->OnLog) m->OnLog(Text);
}

void EngineMessengerReport(const std::string& Text) { EngineMessengerLog("** EngineMessenger " + Text); }

tMeterRateState& MeterRateState() {
    static tMeterRateState s;
    return s;
}

void UpdateMeterRate(bool Found) {
    auto& s = MeterRateState();
    int32_t in = 0, out = 0;
    EngineMessengerQueueCounts(in, out);
    const int32_t backlog = in;
    // Found tells that messages were still coming when the receive loop stopped. The level rises
    // by one when the backlog also grew from a non-zero value, and falls by one when nothing was
    // left to take and the backlog shrank or is empty.
    if (Found && s.PreviousBacklog > 0 && backlog > s.PreviousBacklog) ++s.LagLevel;
    else if (s.LagLevel > 0 && !Found && (backlog == 0 || backlog < s.PreviousBacklog)) --s.LagLevel;
    s.PreviousBacklog = backlog;
    float rate = s.Rate;
    // The rate changes at certain levels and holds between them: rising to 10 gives 0.08, which
    // stays through 19. On the way down from 31 it stays 0.255 until level 20 gives 0.16, so small
    // swings do not cause a stream of rate messages.
    if (s.LagLevel == 0) {
        if (backlog == 0) rate = 0.04f;
    } else if (s.LagLevel == 10) rate = 0.08f;
    else if (s.LagLevel == 20) rate = 0.16f;
    else if (s.LagLevel > 30) rate = 0.255f;
    // The engine is told of a change only; this runs after every receive round.
    if (rate == s.Rate) return;
    s.Rate = rate;
    tEngineHeader h;
    InitEngineHeader(3088, h);
    SendEngineMessageIfSetFloat(h, rate);
    if (EngineMessageState().LogEngineMessages) CallMessageProc(FormatText("MeterUpdateRate %g", static_cast<double>(rate)));
}

void PollEngineHost() {
    if (tKestrinHost* h = EngineHost()) {
        h->ServiceHostLink();
        h->ProcessHostMessages();
    }
}

void RequestEngineHostReset() {
    if (tKestrinHost* h = EngineHost()) h->RequestEngineReset();
}

[[maybe_unused]] const bool EngineMessengerResetRegistered = RegisterUnitReset("EngineMessenger", &ResetEngineMessenger, tResetPhase::Objects);

} // namespace zx
