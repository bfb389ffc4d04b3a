/*
 * Handles the messages arriving from the engine and keeps what they report. PollEngine serves the
 * host link and then ReceiveEngineMessages, which passes messages from the word link to
 * CheckEngineMessage; that checks the numbering, logs, settles an awaited acknowledgement, decodes
 * system reports into EngineReceiveState and dispatches the message. The reset functions send a
 * command and wait by polling along this same path, so other messages are handled during the wait.
 * The text and value functions towards the end read the stored state. ExecuteEngineCommandLine
 * works the other way and builds an outgoing message from typed text.
 */
#include "links/EngineReceive.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Formats.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "links/EffectLinkCalls.h"
#include "links/EngineDispatch.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The status code is the index, so the order is fixed. Entry 0 is the text for no answer and entry
// 2 the one for a plain acknowledgement, which CheckEngineMessage stores as 2 for that reason.
const char* const StatusTexts[] = {"Timed out waiting for acknowledge",
                                   "Acknowledge request",
                                   "Message Acknowledged OK",
                                   "Request",
                                   "Request Acknowledged OK",
                                   "Checksum Error",
                                   "Invalid Message",
                                   "Invalid Length",
                                   "Flash File Packet Sequence Error",
                                   "Flash File Mismatch",
                                   "Flash File Missing",
                                   "Flash Program Timeout",
                                   "Flash Erase Timeout",
                                   "Flash Vpp Error",
                                   "Flash Block Erase Failure",
                                   "Flash Command Sequence Error",
                                   "Flash Block Locked",
                                   "Flash Program Failure",
                                   "Flash Program Successful",
                                   "Invalid Data",
                                   "Flash File Checksum error",
                                   "Flash Erase Block number",
                                   "Flash Program Block number",
                                   "Insufficient FX Resources",
                                   "FX Signal Overlap",
                                   "FX OK"};

// Reports 40..51: "<name>: low errors, high checksum errors".
const char* const RxCounterNames[] = {"Rx ARM",  "Rx Optocore",  "Rx Madi",    "Rx Meters",  "Rx Chan A", "Rx Chan B",
                                      "Rx ECom", "Rx Status", "Test Message", "Rx LocalIO", "Rx Video",  "Rx Waves"};
// Reports 68..90, each followed by the whole data word.
const char* const MessageCounterNames[] = {"ARM_rx_message_counter: ",
                                           "ARM_tx_message_counter: ",
                                           "chana_rx_message_counter: ",
                                           "chanb_rx_message_counter: ",
                                           "status_rx_message_counter: ",
                                           "meter_rx_message_counter: ",
                                           "madi_rx_message_counter: ",
                                           "Optocore_rx_message_counter: ",
                                           "ecom_rx_message_counter: ",
                                           "test_message_counter: ",
                                           "ayt_message_counter: ",
                                           "no_of_starts_and_stops: ",
                                           "rx_checksum_error_counter: ",
                                           "search_for_rx_start_counter: ",
                                           "rx_sequence_error_counter: ",
                                           "no_of_rx_chaining_initialisations: ",
                                           "fpga_rxlp_message_checksum_errors: ",
                                           "fpga_rxlp_pair_sequence_errors: ",
                                           "rx_sequence_expected: ",
                                           "rx_sequence_received: ",
                                           "rx_sequence_difference: ",
                                           "fpga_tx_streamer_checksum_errors: ",
                                           "fpga_txlp_arm_errors: "};
// Reports 92..106, even numbers only.
const char* const TxErrorNames[] = {"fpga_txlp_optocore_errors", "fpga_txlp_madi_errors",   "fpga_txlp_meter_errors",
                                    "fpga_txlp_chanA_errors",    "fpga_txlp_chanB_errors",  "fpga_txlp_ecom_errors",
                                    "fpga_txlp_status_errors",   "fpga_txlp_test_mes_errors"};

// The fewest words (N) a system report of module 0 needs, by parameter; the rest need 4.
int32_t MinimumWords(uint8_t Parameter) {
    // N counts word 0, the two header words and the data, so 4 means one data word. Reports 39 and
    // 68 also read word 4 and need 5; report 20 reads up to byte 24, which lies in word 24 / 4 =
    // 6, and needs 7.
    switch (Parameter) {
    case 39:
    case 68: return 5;
    case 67: return 6;
    case 20: return 7;   // bytes 10..24
    default: return 4;
    }
}

// The message's byte at a position of its words (little-endian).
uint8_t MessageByte(std::span<const uint32_t> m, size_t i) { return static_cast<uint8_t>(m[i / 4] >> (8 * (i % 4))); }

// On engine type 5 the third processor's values sit in place 3 of the lists; other indexes stay as
// they are.
int32_t MappedProcessor(int32_t Index) { return EngineState().EngineType == 5 && Index == 2 ? 3 : Index; }

// Engine type 3 until the engine reports another.
uint16_t EngineType() { return EngineState().EngineType == 0 ? 3 : EngineState().EngineType; }

void StoreClockMeasurement(const tEngineHeader& h, std::span<const uint32_t> m, size_t n) {
    auto& s = EngineReceiveState();
    const uint16_t source = h.Band;
    // Band gives the source and becomes the array index below, so larger numbers are dropped.
    if (source > 33) return;
    float value = std::bit_cast<float>(m[3]);
    if (source == 32 || source == 33) {
        // The MADI cards report their own rate; a slot without a card object takes the measurement.
        const tKPXCard* card = KPXCard(source - 32);
        if (card && (card->CardType == 20 || card->CardType == 24)) return;
    } else if (source >= 1 && source <= 8) {
        // Ports 1 to 8 are compared with the rate held for source 0. At a reference of 48000 a
        // value from 43000 to 50000 is kept, while 96000 is stored as 0.
        const float reference = s.PortSampleRates[0];
        if (value < reference - 5000 || value > reference + 2000) value = 0;
    }
    s.PortSampleRates[source] = value;
    // The valid flag comes from a second data word; a report without one marks the rate not valid.
    s.PortSampleRateValid[source] = n > 4 && m[4] != 0;
}

void StoreSyncStatus(std::span<const uint32_t> m) {
    auto& s = EngineReceiveState();
    for (size_t i = 0; i < 3; ++i) s.SyncStatus[i] = MessageByte(m, 10 + i);
    for (size_t a = 0; a < 2; ++a)
        for (size_t i = 0; i < 6; ++i) {
            // Two groups of six bytes follow the three status bytes: 13 to 18 and 19 to 24.
            const uint8_t b = MessageByte(m, 13 + 6 * a + i);
            // A byte is taken over once two reports in a row agree on it. After 5, 7, 7 the third
            // report stores 7; a value seen once only waits in SyncBytesLast.
            if (b == s.SyncBytesLast[a][i]) s.SyncBytes[a][i] = b;
            else s.SyncBytesLast[a][i] = b;
        }
}

void StoreCodeDates(std::span<const uint32_t> m, size_t n) {
    auto& s = EngineReceiveState();
    // Read before the copy below overwrites it. The dates are logged while the first word was
    // still zero, so repeated reports do not fill the log.
    const bool first = s.CodeWords[0] == 0;
    // The code words start at word 4; word 3 is not used here. DecodeSystemReport has made sure
    // that n is at least 4, so the subtraction cannot wrap.
    const size_t words = std::min<size_t>(n - 4, s.CodeWords.size());
    for (size_t i = 0; i < words; ++i) s.CodeWords[i] = m[4 + i];
    if (!first) return;
    std::string sharc = "Engine SHARC dates:", fpga = "Engine FPGA dates:";
    // Each processor has a pair of words, SHARC at 2p and FPGA at 2p + 1. The loop includes
    // ProcessorCount itself and stops where the list has no full pair left.
    for (int32_t p = 0; p <= s.ProcessorCount && 2 * p + 1 < static_cast<int32_t>(s.CodeWords.size()); ++p) {
        for (int32_t which = 0; which < 2; ++which) {
            const uint32_t w = s.CodeWords[static_cast<size_t>(2 * p + which)];
            if (w == 0) continue;
            (which == 0 ? sharc : fpga) += " " + EngineFPGADateText(p, which);
        }
    }
    EngineReceiveReport(sharc);
    EngineReceiveReport(fpga);
}

void StoreTemperatures(std::span<const uint32_t> m, size_t n) {
    auto& s = EngineReceiveState();
    // At most 15 values are read: five temperatures from word 3 and then the voltages from word 8.
    const size_t bytes = std::min<size_t>((n - 3) * 4, 60);
    const size_t count = bytes / 4;
    // Saved before the new values go in. A short report overwrites some entries only; the others
    // keep their last value.
    s.PreviousTemperatures = s.Temperatures;
    // Temperatures are stored from index 1 on, matching the numbering EngineFPGATemperature reads
    // by.
    for (size_t i = 0; i < std::min<size_t>(5, count); ++i)
        s.Temperatures[i + 1] = static_cast<int32_t>(std::lround(std::bit_cast<float>(m[3 + i])));
    // 24 bytes are six values, the least that holds a voltage after the five temperatures.
    if (bytes >= 24)
        for (size_t i = 5; i < count && i - 5 < s.Voltages.size(); ++i) s.Voltages[i - 5] = std::bit_cast<float>(m[3 + i]);
}

void DecodeSystemReport(const tEngineHeader& h, std::span<const uint32_t> m, size_t n) {
    auto& s = EngineReceiveState();
    // This check stands before any data word is read; the decoders below rely on it for their
    // fixed positions.
    if (static_cast<int32_t>(n) < MinimumWords(h.Parameter)) {
        EngineReceiveReport(FormatText("** Error: engine report %d cut short: %d words", h.Parameter, static_cast<int>(n)));
        return;
    }
    const uint32_t data = m[3];
    switch (h.Parameter) {
    case 9: StoreClockMeasurement(h, m, n); break;
    case 12: s.PortSampleRateValid[PortSampleRateCount] = (data & 0xFF) != 0; break;
    case 14: s.StatusByte = static_cast<uint8_t>(data); break;
    case 18: s.StatusWords[2] = data; break;
    case 39:
        s.StatusWords[0] = m[3];
        s.StatusWords[1] = m[4];
        break;
    case 20: StoreSyncStatus(m); break;
    case 21:
        // While a reset sequence has cleared ResyncSent, sequence errors are expected and ignored.
        if (!EngineMessageState().ResyncSent) break;
        // Switched off before the report, so this report reaches the debug display only with
        // LogEngineErrors set; the log file gets it either way.
        EngineMessageState().LogEngineMessages = false;
        EngineReceiveReport("Sequence Error between " + std::to_string(data >> 16) + " and " + std::to_string(data & 0xFFFF));
        ++s.SequenceErrorCount;
        break;
    case 28:
        if (!ControllerChangeState().StartUp)
            EngineReceiveReport(FormatText("Status message 0x%2x from Eng: %s", h.Band, EngineReportText(m).c_str()));
        break;
    case 38: {
        const uint16_t type = static_cast<uint16_t>(data & 0xFFFF);
        // Types 3 and 5 are kept and anything else becomes 2. A report therefore never stores 0,
        // which goes on meaning that no type has been reported.
        EngineState().EngineType = type == 3 || type == 5 ? type : 2;
        break;
    }
    case 45: StoreCodeDates(m, n); break;
    case 46:
        // Types 3 and 5 send one bit for each of eight FPGAs. The other types send one byte for
        // each of four, ready when it is the letter L (0x4C): 0x004C4C4C makes the first three
        // ready and the fourth not. The upper four flags are then left unchanged.
        if (EngineType() == 3 || EngineType() == 5) {
            for (size_t k = 0; k < 8; ++k) s.FPGAReady[k] = (data >> k) & 1;
        } else {
            for (size_t k = 0; k < 4; ++k) s.FPGAReady[k] = ((data >> (8 * k)) & 0xFF) == 'L';
        }
        break;
    case 47: StoreTemperatures(m, n); break;
    case 67: std::memcpy(s.StatusBlock12.data(), &m[3], s.StatusBlock12.size()); break;
    case 68:
        s.StatusBlocks4[0] = m[3];
        s.StatusBlocks4[1] = m[4];
        break;
    default: break;
    }
}

// Steps 1 and 2 of every reset sequence.
void StartResetSequence() {
    LocalIOResetHold(true);
    NotifyOptocoreReset(true);
    // From here until the numbering is restarted, reports of sequence errors are ignored.
    EngineMessageState().ResyncSent = false;
    // Set last, because the Optocore notice above polls the engine and CheckEngineMessage clears
    // this flag with the first message it handles.
    EngineReceiveState().Resynchronising = true;
}

// The common end: the stream numbered again, the Optocore loops told, overs held off.
void EndResetSequence() {
    // Comes before the Optocore notice, so that the messages of that notice are already counted in
    // the new numbering.
    ResyncEngineMessages();
    NotifyOptocoreReset(false);
    IOServices().OverHoldOff = 50;
}

tEngineHeader ResetHeader(uint16_t Band = 0) {
    tEngineHeader h;
    InitEngineHeaderAddress(7, Band, 0, h, 0);
    return h;
}

// A token of the command line: X, a decimal with a point (its single's bits), 0x hex, or
// hexadecimal digits with anything else skipped.
bool ReadToken(const std::string& Token, uint32_t X, uint32_t& Value) {
    // Value is written only on success. The test for a point comes before the hexadecimal reading:
    // 1.5 gives the bits 0x3FC00000, while 15 gives 0x15, which is 21.
    if (Token.empty()) return false;
    // gcc 12 at -O3 loses the length of the token std::string's inlined compare and search read and warns of a
    // read beyond any object; they read within the token.
#include "platform/GccFalseReadWarningsBegin.h"
    if (Token == "X" || Token == "x") {
#include "platform/GccFalseWarningsEnd.h"
        Value = X;
        return true;
    }
    // gcc 12 at -O3 loses the length of the token std::string's inlined compare and search read and warns of a
    // read beyond any object; they read within the token.
#include "platform/GccFalseReadWarningsBegin.h"
    if (Token.find('.') != std::string::npos) {
#include "platform/GccFalseWarningsEnd.h"
        char* end = nullptr;
        // strtof stops at the first character that does not fit, so 1.5dB reads as 1.5; a lone
        // point leaves end at the start and fails.
        const float f = std::strtof(Token.c_str(), &end);
        if (end == Token.c_str()) return false;
        Value = std::bit_cast<uint32_t>(f);
        return true;
    }
    std::string digits = Token.starts_with("0x") ? Token.substr(2) : Token;
    uint32_t v = 0;
    bool any = false;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else continue;
        // Skipped characters leave no gap: 12-34 reads as 0x1234. Beyond eight digits the upper
        // ones are shifted out, so 123456789 gives 0x23456789.
        v = v * 16 + static_cast<uint32_t>(d);
        any = true;
    }
    if (!any) return false;
    Value = v;
    return true;
}

std::vector<std::string> Tokens(const std::string& Line) {
    std::vector<std::string> out;
    size_t i = 0;
    // Only spaces separate tokens, which is why ExecuteEngineCommandLine turns tabs into spaces
    // first. Runs of spaces and spaces at the end give no empty token.
    while (i < Line.size()) {
        while (i < Line.size() && Line[i] == ' ') ++i;
        size_t j = i;
        while (j < Line.size() && Line[j] != ' ') ++j;
        if (j > i) out.push_back(Line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string OptocorePortDigits(uint8_t Port, int32_t HexBase, int32_t DecimalBase) {
    // With version 220 the digits are hexadecimal, otherwise decimal from 1. Port 130 on the first
    // loop reads 82 or 03; port 200 on the second reads 48 (200 - 128 = 72) or 09 (200 - 191).
    if (Globals().OptocoreVersion == 220) return FormatText("%.2X", static_cast<unsigned>((Port - HexBase) & 0xFF));
    return FormatText("%.2d", Port - DecimalBase);
}

} // namespace

tEngineReceiveState& EngineReceiveState() {
    static tEngineReceiveState s;
    return s;
}

void ResetEngineReceive() { EngineReceiveState() = tEngineReceiveState{}; }

void EngineReceiveReport(const std::string& Text) {
    // The log file gets every report; the debug display depends on the log settings.
    WriteLogLine(Text);
    const auto& m = EngineMessageState();
    if (m.LogEngineMessages || m.LogEngineErrors) CallMessageProc(Text);
}

void PollEngine() {
    PollEngineHost();
    ReceiveEngineMessages();
}

void ReceiveEngineMessages() {
    // A steady stream must not hold the caller: after 40 ms the rest waits for the next call. At
    // least one message is tried each time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    std::array<uint32_t, 256> m{};
    int32_t len = 0;
    do {
        len = TakeEngineMessage(m);
        // A message that fills the whole array (N = 255) is reported and not handled. It has
        // already left the buffer, so the loop can go on.
        if (len >= 256) EngineReceiveReport("** Error: Engine_ReceiveMessage length = " + std::to_string(len));
        else if (len > 0) CheckEngineMessage(std::span<const uint32_t>(m.data(), static_cast<size_t>(len)));
    } while (len != 0 && std::chrono::steady_clock::now() < deadline);
    // A length other than 0 here means that time ran out while messages were still coming, which
    // is the sign of lag UpdateMeterRate looks for.
    UpdateMeterRate(len != 0);
}

void CheckEngineMessage(std::span<const uint32_t> Message) {
    // The words before the checksum word; a message shorter than its header is no message.
    if (Message.size() < 5) return;
    const size_t n = Message[0] & 0xFF;
    // N must leave room for the checksum word. The lower bound of 4 also guarantees that
    // Message[3] exists for the steps below.
    if (n < 4 || n + 1 > Message.size()) return;
    Message = Message.first(n + 1);
    auto& s = EngineReceiveState();
    const tEngineHeader h = EngineMessageHeader(Message);
    const uint8_t code = static_cast<uint8_t>(Message[0] >> 8);

    // 1. Numbering.
    if (h.Sequence != s.ExpectedSequence && h.Sequence != 1 && !s.Resynchronising)
        EngineReceiveReport(FormatText("Streamer sequence error: %.4x received instead of %.4x", h.Sequence,
                                       s.ExpectedSequence));
    // Follows the number received, not the one expected, so one gap gives one report: if 0010 is
    // expected and 0012 arrives, the next expected is 0013. After FFFF it wraps to 0000. Number 1
    // is accepted at any time as a restarted count.
    s.ExpectedSequence = static_cast<uint16_t>(h.Sequence + 1);
    // The exemption holds for a single message, the first after the reset began.
    s.Resynchronising = false;
    // 2.
    if (EngineMessageLogSelected(Message, false)) LogEngineMessage("From Eng: ", Message);
    // 3. Acknowledgement of the awaited message.
    const tEngineHeader& awaited = EngineMessageState().AwaitedAcknowledge;
    // The header's two ID halves must both match. Code 0 is stored as 2, because a status of 0
    // means to the waiting loop that nothing has come yet.
    if (s.AcknowledgeWaitInProgress && h.IDlo() == awaited.IDlo() && h.IDhi() == awaited.IDhi())
        s.AcknowledgeStatus = code == 0 ? 2 : code;
    // Messages with these codes are logged with their status text and not decoded, but they still
    // reach the dispatcher in step 7.
    if (code >= 5 && code <= 22) {
        // 4.
        LogEngineMessage(EngineStatusText(code) + ":  ", Message);
    } else if (h.Module == 18) {
        // 5. The engine's word on an FX type's resources.
        const uint32_t type = Message[3];
        // Code 25 marks the FX type available and 23 not available; 24, the signal overlap,
        // changes nothing. Any channel other than 0 counts as 1.
        if (type >= 1 && type <= 69 && (code == 23 || code == 25))
            EffectLinkCalls().SetFXAvailable(h.Channel != 0 ? 1 : 0, static_cast<uint16_t>(type), code == 25);
    } else if (h.Module == 0) {
        // 6.
        DecodeSystemReport(h, Message, n);
    }
    // 7.
    DispatchEngineMessage(Message);
}

bool WaitEngineAcknowledge(const tEngineHeader& Header, uint32_t Ms) {
    auto& s = EngineReceiveState();
    s.AcknowledgeWaitInProgress = true;
    // Cleared before the first poll, or the answer to an earlier wait would end this one at once.
    // There is one status and one awaited header for all waits, so a wait must not start inside
    // another.
    s.AcknowledgeStatus = 0;
    EngineMessageState().AwaitedAcknowledge = Header;
    const auto start = std::chrono::steady_clock::now();
    // Even with Ms = 0 there is one sleep and one poll. The time is checked after polling, so a
    // wait can run over by the length of a poll.
    do {
        SleepMs(10);
        PollEngine();
    } while (s.AcknowledgeStatus == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(Ms));
    // Sending is held back while this header is set, so it is cleared on a timeout too.
    // AcknowledgeStatus stays for the caller to read.
    EngineMessageState().AwaitedAcknowledge = tEngineHeader{};
    s.AcknowledgeWaitInProgress = false;
    return s.AcknowledgeStatus != 0;
}

// An empty header leaves AwaitedAcknowledge empty, so sending is not held back during this wait.
bool WaitEngineAcknowledgeAny(uint32_t Ms) { return WaitEngineAcknowledge(tEngineHeader{}, Ms); }

void ResetEngine() {
    StartResetSequence();
    const tEngineHeader h = ResetHeader();
    // The command must leave before the wait begins, since nothing is sent while a header is
    // awaited.
    SendEngineCommand(0, h, 0);
    WaitEngineAcknowledge(h, EngineAcknowledgeTimeoutMs);
    RequestEngineHostReset();
    // A second acknowledgement under the same header is awaited after the host link's reset.
    // Neither result is tested: after a timeout the sequence still runs to its end, so the hold
    // and the Optocore devices are released.
    WaitEngineAcknowledge(h, EngineAcknowledgeTimeoutMs);
    LocalIOResetHold(false);
    EndResetSequence();
}

void BootEngineProcessor(uint16_t Processor, uint32_t Program) {
    StartResetSequence();
    // The processor number travels in the Band word, and the same header then identifies the
    // acknowledgement.
    const tEngineHeader h = ResetHeader(Processor);
    SendEngineCommand(0, h, Program);
    WaitEngineAcknowledge(h, EngineAcknowledgeTimeoutMs);
    LocalIOResetHold(false);
    const char* processor = Processor == 0 ? "SHARC" : Processor == 1 ? "FPGA" : "";
    const char* program = Program == 1 ? "from Flash " : Program == 2 ? "from Download " : "";
    // After a timeout the status is still 0, whose text says so; a plain acknowledgement shows as
    // 2.
    CallMessageProc(std::string(processor) + " Booting " + program + EngineStatusText(EngineReceiveState().AcknowledgeStatus));
    EndResetSequence();
}

void ClearEngine() {
    StartResetSequence();
    const tEngineHeader h = ResetHeader();
    SendEngineCommand(0, h, 0);
    // Done before the wait, because the wait polls and may bring in fresh FX reports, which this
    // call would otherwise overwrite.
    EffectLinkCalls().MakeAllFXAvailable();
    WaitEngineAcknowledge(h, EngineAcknowledgeTimeoutMs);
    LocalIOResetHold(false);
    EndResetSequence();
}

void FlushEngineMeters() {
    tEngineHeader h;
    InitEngineHeader(3081, h);
    SendEngineCommand(0, h, 0);
    std::array<uint32_t, 256> m{};
    // An engine that keeps talking must not hold the main thread here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
    // The messages are taken and thrown away without CheckEngineMessage, so they are not
    // dispatched or logged and do not move ExpectedSequence. The loop ends at the first empty take
    // or after 40 ms.
    while (TakeEngineMessage(m) != 0 && std::chrono::steady_clock::now() < deadline) {
    }
}

void LocalIOResetHold(bool Hold) {
    // The local I/O board has no reset-hold message to give.
    (void)Hold;
}

void NotifyOptocoreReset(bool Starting) {
    // Every device of both loops: inactive while the engine resets, then active again on the
    // side of this console.
    const uint8_t mode = Starting ? 0 : static_cast<uint8_t>(4 * (IOServices().AudioMaster ? 1 : 0) + 1);
    for (uint8_t loop : {0, 1}) OptocoreSendDevMode(loop, 255, mode);
    // The short wait polls the engine, giving the mode change time to take effect before the reset
    // goes on.
    if (Starting) WaitEngineAcknowledgeAny(10);
}

uint16_t ExecuteEngineCommandLine(const std::string& Line, uint32_t X) {
    // Everything from a semicolon on is a remark; without one the whole line is taken.
    std::string line = Line.substr(0, Line.find(';'));
    std::replace(line.begin(), line.end(), '\t', ' ');
    // The position just behind the letter P or p, or 0 when there is none. With both present the
    // later one counts. Such a line is a pause wherever the letter stands, and no message is sent.
    const size_t p = std::max(line.find('P') == std::string::npos ? 0 : line.find('P') + 1,
                              line.find('p') == std::string::npos ? 0 : line.find('p') + 1);
    if (p > 0) {
        const auto tokens = Tokens(line.substr(p));
        uint32_t ms = 0;
        // The time is read like every other token, so P 10 waits 16 ms. Only the low 16 bits
        // count, and a pause without a readable number waits not at all.
        if (!tokens.empty() && ReadToken(tokens[0], X, ms)) DelayMs(static_cast<uint16_t>(ms));
        return 0;
    }
    const auto tokens = Tokens(line);
    std::array<uint32_t, 4> v{};
    // Two header words and one data word are required; if one is missing or unreadable the result
    // is 6 and nothing is sent.
    for (size_t i = 0; i < 3; ++i)
        if (i >= tokens.size() || !ReadToken(tokens[i], X, v[i])) return 6;
    tEngineHeader h;
    // The first token splits into module, parameter and sequence, the second into channel and
    // band: 07010000 00020003 means module 7, parameter 1, sequence 0, channel 2, band 3.
    h.Sequence = static_cast<uint16_t>(v[0] & 0xFFFF);
    h.Parameter = static_cast<uint8_t>(v[0] >> 16);
    h.Module = static_cast<uint8_t>(v[0] >> 24);
    h.Band = static_cast<uint16_t>(v[1] & 0xFFFF);
    h.Channel = static_cast<uint16_t>(v[1] >> 16);
    // A readable fourth token makes this a message with eight data bytes, the third token's bytes
    // first. An unreadable one is ignored and the single value is sent.
    if (tokens.size() >= 4 && ReadToken(tokens[3], X, v[3])) {
        std::array<uint8_t, 8> data{};
        std::memcpy(data.data(), &v[2], 4);
        std::memcpy(data.data() + 4, &v[3], 4);
        SendEngineMessage8(h, data);
    } else {
        SendEngineMessage(h, v[2]);
    }
    return 0;
}

bool EngineFPGAsOK() {
    const auto& s = EngineReceiveState();
    // Type 5 checks indexes 0 to 2, which MappedProcessor turns into places 0, 1 and 3; other
    // types check 0 up to and including ProcessorCount.
    const int32_t last = EngineState().EngineType == 5 ? 2 : s.ProcessorCount;
    for (int32_t i = 0; i <= last; ++i) {
        const size_t p = static_cast<size_t>(MappedProcessor(i));
        // A zero word means that no date was reported, so both words of the pair must be set. A
        // place beyond the list counts as failed too.
        if (2 * p + 1 >= s.CodeWords.size() || s.CodeWords[2 * p] == 0 || s.CodeWords[2 * p + 1] == 0) return false;
    }
    for (int32_t k = 0; k < 4; ++k)
        if (!EngineFPGAReady(k)) return false;
    return true;
}

std::string EngineFPGADateText(int32_t Processor, int32_t Which) {
    const size_t i = static_cast<size_t>(2 * MappedProcessor(Processor) + Which);
    const auto& words = EngineReceiveState().CodeWords;
    if (Processor < 0 || Which < 0 || Which > 1 || i >= words.size()) return "";
    const uint32_t w = words[i];
    // The date bytes are passed lowest byte first.
    return BCDDateText({static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                        static_cast<uint8_t>(w >> 24)});
}

int32_t EngineFPGATemperature(int32_t n) {
    // n counts from 1, and anything lower is treated as 1. On type 5, n = 3 is index 2, mapped to
    // 3, and so reads temperature 4. Outside the list the result is 0.
    const int32_t i = MappedProcessor(std::max(n, 1) - 1) + 1;
    const auto& t = EngineReceiveState().Temperatures;
    return i >= 1 && i < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(i)] : 0;
}

float EngineFPGAVoltage(int32_t Row, int32_t n) {
    // Five voltages to a row, n again from 1: row 1 with n = 3 reads entry 7, or 8 on type 5.
    const int32_t i = Row * 5 + MappedProcessor(n - 1);
    const auto& v = EngineReceiveState().Voltages;
    return i >= 0 && i < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(i)] : 0.0f;
}

bool EngineFPGAReady(int32_t n) {
    // On type 5 the third and fourth flags are bits 4 and 5 of the report, so EngineFPGAsOK tests
    // bits 0, 1, 4 and 5 there.
    if (EngineState().EngineType == 5 && (n == 2 || n == 3)) n += 2;
    const auto& r = EngineReceiveState().FPGAReady;
    return n >= 0 && n < static_cast<int32_t>(r.size()) && r[static_cast<size_t>(n)];
}

std::string EngineStatusText(uint8_t Code) {
    const char* text = Code < std::size(StatusTexts) ? StatusTexts[Code] : "Unknown";
    return "status " + std::to_string(Code) + ": " + text;
}

std::string EngineReportText(std::span<const uint32_t> Message) {
    // The caller must pass at least the three words that hold the header. N leaves the checksum
    // word out of the text.
    const size_t n = std::min<size_t>(Message[0] & 0xFF, Message.size());
    const tEngineHeader h = EngineMessageHeader(Message);
    const uint32_t word = n > 3 ? Message[3] : 0;
    const std::string low = std::to_string(word & 0xFFFF), high = std::to_string(word >> 16), all = std::to_string(word);
    const uint16_t b = h.Band;
    // The report number in Band selects the text, less the first number of its range: 41 gives
    // entry 1, Rx Optocore. Many counters share a word, errors in the low half and checksum errors
    // in the high half.
    if (b >= 40 && b <= 51) return std::string(RxCounterNames[b - 40]) + ": " + low + " errors, " + high + " checksum errors";
    if (b == 57) return "ARM inc err: " + all;
    if (b == 58) return "ARM Rx count: " + all;
    if (b == 59) return "ARM TxMode: " + all;
    if (b == 60) return "ARM: " + low + " checksum errors, " + high + " pair sequence errors";
    if (b == 64) return "Optocore checksum error counters: " + low + ", " + high;
    if (b >= 68 && b <= 90) return MessageCounterNames[b - 68] + all;
    if (b >= 92 && b <= 106 && b % 2 == 0)
        return std::string(TxErrorNames[(b - 92) / 2]) + ": " + low + " errors, " + high + " checksum errors";
    if (b == 120) return "gain interpolation error: " + all;
    if (b == 121) return "eq interpolation error: " + all;
    if (b == 122) return "fader link error: " + all;
    // Numbers without a text of their own, odd ones from 93 to 105 included, are shown as header
    // and data words in hexadecimal.
    std::string text = FormatText("%.8x %.8x Data =", Message[1], Message[2]);
    for (size_t i = 3; i < n; ++i) text += FormatText(" %.8x", Message[i]);
    return text;
}

std::string SyncSourceText() {
    // For source 13, the video input, the stored number is a code for the video format and not a
    // rate. StoreClockMeasurement keeps it unchanged, since its range check covers sources 1 to 8
    // only.
    switch (static_cast<int32_t>(EngineReceiveState().PortSampleRates[13])) {
    case 1: return "PAL 25";
    case 2: return "PAL 24";
    case 3: return "PAL 24 drop";
    case 4: return "NTSC";
    default: return "";
    }
}

std::string SyncSourceName(uint16_t Code) {
    switch (Code) {
    case 0: return "MASTER";
    case 10: return "AES-EBU";
    case 12: return "WORD CLOCK";
    case 13: return "VIDEO";
    case 14: return "OPTOCORE";
    case 15: return IOServices().IntegrationMode == 2 ? "FOURIER" : "WAVES";
    case 20:
    case 32:
    case 33: return RackPortName(static_cast<uint8_t>(Code), false, false);
    default: break;
    }
    // Rack ports 1 to 8 arrive multiplied by 256: code 768 is port 3. Zero has already been taken
    // as MASTER above.
    if (Code % 256 == 0 && Code / 256 >= 1 && Code / 256 <= 8)
        return RackPortName(static_cast<uint8_t>(Code / 256), false, false);
    return "unknown";
}

std::string RackPortName(uint8_t Port, bool Pairs, bool Redundant) {
    const uint8_t type = Session().ConsoleType;
    const bool high = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000;
    std::string name;
    if (Port >= 1 && Port <= 8) {
        const bool cat5 = (type == 16 || type == 18) && Port <= 2;
        name = cat5 ? "CAT5" : "MADI";
        // Type 18 shows no port number: its ports read CAT5 or MADI alone.
        if (type == 18) return name;
        name += " " + std::to_string(Port);
        // From 96000 Hz on, an odd MADI port can stand for itself and its neighbour: port 3 reads
        // MADI 3/4 with Pairs, MADI 3R with Redundant and MADI 3/4R with both.
        if (!cat5 && Port % 2 == 1 && Port < 8 && high && Pairs) name += "/" + std::to_string(Port + 1);
        if (!cat5 && Port % 2 == 1 && Port < 8 && high && Redundant) name += "R";
        if (cat5 && Port == 1 && high && Pairs) name += "/2";
    } else if (Port == 11) name = "Local I/O";
    else if (Port == 15) name = IOServices().SyncSourceSetting == 2 ? "Dante" : "Waves";
    else if (Port == 20) name = "USB";
    else if (Port == 32 || Port == 33) name = "KPX " + std::to_string(Port - 31);
    else if (Port >= 128 && Port <= 191) name = "Opto 1." + OptocorePortDigits(Port, 0, 127);
    else if (Port >= 192) name = "Opto 2." + OptocorePortDigits(Port, 128, 191);
    // At most 31 characters. A port outside the ranges above, such as 9, gives an empty name.
    return name.substr(0, 31);
}

[[maybe_unused]] const bool EngineReceiveResetRegistered = RegisterUnitReset("EngineReceive", &ResetEngineReceive);

} // namespace zx
