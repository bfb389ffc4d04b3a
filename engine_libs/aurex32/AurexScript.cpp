// Engine scripts: one statement per line that pauses, reads or writes the message, interrupt
// and reset registers, or downloads a file into the engine with a handshake and a checksum.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_libs/aurex32/Aurex32.h"

using namespace zx;
using namespace zx::aurex;

namespace {

// Results of a script line; the first non-zero one ends a script file. A failed register access is
// not among them: it only leaves its text in the shared state.
enum : int32_t { srOk = 0, srParse = 1, srNoFile = 2, srNoReady = 3, srReadFailed = 4, srNoEnd = 5, srRejected = 6 };

// Answers that Download looks for in the message register: the first before any data is sent, one
// of the other two after the checksum.
constexpr uint16_t ReadyWord = 0x8001, AcceptedWord = 0x8002, RejectedWord = 0x8003;
// Applies to each of the two waits separately, so one download can spend twice this time waiting.
constexpr uint32_t HandshakeMs = 5000;
// Must stay even: the data goes out as 16-bit words, and the zero that pads an odd block needs a
// free byte in the buffer.
constexpr uint32_t BlockBytes = 32768;

// Fetched from the shared state for each access, so nothing here holds on to a handle of its own.
TW5DHandle Handle() { return State().DriverHandle; }

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

// The value's eight bytes, low byte first.
bool ParseValue(const std::string& Token, uint32_t Type, uint8_t (&Value)[8]) {
    // Clears all eight bytes, so those a shorter type does not fill read as zero.
    std::memset(Value, 0, 8);
    if (Token.find('<') != std::string::npos) return false;
    // Types 1 and 2 are integers of one and two words; the remaining types are taken as reals.
    const bool integer = Type == 1 || Type == 2;
    int64_t whole = 0;
    if (integer && Token.size() >= 2 && Token[0] == '0' && (Token[1] == 'x' || Token[1] == 'X')) {
        whole = HexValue(Token.substr(2));
    } else if (!Token.empty() && (Token[0] == 'x' || Token[0] == 'X')) {
        whole = 0;
    } else if (integer) {
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(Token.c_str(), &end, 10);
        // Rejects an empty token, trailing characters and anything outside the signed 32-bit
        // range. Larger unsigned values have to be written with the 0x prefix.
        if (Token.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) return false;
        whole = v;
    } else {
        // A decimal number only: no hexadecimal, infinity or not-a-number forms.
        if (Token.empty() || Token.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
        char* end = nullptr;
        const double v = std::strtod(Token.c_str(), &end);
        if (*end) return false;
        if (Type == 0x82) {
            // Narrowed to four bytes, which is two words: 1.0 is 0x3F800000 and goes out as
            // 0x0000, then 0x3F80.
            const float f = static_cast<float>(v);
            std::memcpy(Value, &f, 4);
        } else {
            std::memcpy(Value, &v, 8);
        }
        return true;
    }
    const uint32_t bits = static_cast<uint32_t>(whole);
    // A one-word value must fit 16 bits unsigned: 65535 passes, while 65536 and -1 are refused,
    // the latter because its upper bits are set.
    if (Type == 1 && (bits >> 16) != 0) return false;
    for (int i = 0; i < 4; ++i) Value[i] = static_cast<uint8_t>(bits >> (8 * i));
    return true;
}

// Words a read or write moves: 1, 2, 2 and, for the 64-bit real, all four of its words.
int WordCount(uint32_t Type) { return Type == 0x83 ? 4 : static_cast<int>(Type & 3); }

// The default branch stands for port 3, as Engine_ExecuteScript turns away higher numbers before
// it gets here.
void WritePort(uint32_t Port, uint16_t Word) {
    switch (Port) {
    case 0: WriteEngineMessage(Handle(), Word); break;
    case 1: WriteEngineIRQAck(Handle(), Word); break;
    case 2: WriteEngineIRQenable(Handle(), Word); break;
    default: WriteEngineReset(Handle(), Word); break;
    }
}

// Reads the message register until it answers one of the words or the time is up; false
// when the clock is past the deadline when the reading stops.
bool AwaitWord(std::initializer_list<uint16_t> Words, uint16_t& Got) {
    const uint32_t deadline = TickCount() + HandshakeMs;
    for (;;) {
        // A failed read gives 0, which matches none of the awaited words, so the polling goes on
        // until the deadline.
        Got = ReadEngineMessage(Handle());
        bool match = false;
        for (uint16_t w : Words) match |= Got == w;
        if (match || TickCount() > deadline) break;
    }
    return TickCount() <= deadline;
}

// Sends a header of four words, waits for the ready word, sends the file in blocks, then the
// checksum, and waits for the verdict. The checksum is the 16-bit sum of header and data words.
// With Parameter 0x00010002 and the file bytes 01 00 02 00 03, the header is 2, 1, 3, 0 and the
// data 1, 2, 3, so the checksum is 12.
int32_t Download(const std::string& FileName, uint32_t Parameter) {
    TFile file(std::fopen(FileName.c_str(), "rb"));
    if (!file) return srNoFile;
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    // Rounded up, so an odd last byte still counts as a word: 5 bytes are 3 words.
    const uint32_t words = static_cast<uint32_t>((size + 1) / 2);
    std::vector<uint8_t> buffer(BlockBytes);
    uint16_t checksum = 0;
    for (uint16_t w : {static_cast<uint16_t>(Parameter), static_cast<uint16_t>(Parameter >> 16),
                       static_cast<uint16_t>(words), static_cast<uint16_t>(words >> 16)}) {
        // Low word before high word, for the parameter and for the word count.
        WriteEngineMessage(Handle(), w);
        checksum = static_cast<uint16_t>(checksum + w);
    }
    uint16_t got = 0;
    if (!AwaitWord({ReadyWord}, got)) return srNoReady;
    // Counts in words, while the read below counts in bytes, hence the half block per step.
    for (uint32_t i = 0; i < words; i += BlockBytes / 2) {
        const size_t read = std::fread(buffer.data(), 1, BlockBytes, file.get());
        if (std::ferror(file.get())) return srReadFailed;
        // Pads an odd last byte with zero; without this the checksum and the block would take in a
        // byte left from the block before.
        if (read % 2) buffer[read] = 0;
        const size_t blockWords = (read + 1) / 2;
        for (size_t k = 0; k < blockWords; ++k)
            checksum = static_cast<uint16_t>(checksum + (buffer[2 * k] | buffer[2 * k + 1] << 8));
        WriteMessageBlock(Handle(), buffer.data(), static_cast<uint32_t>(blockWords * 2));
        // Ends the loop when the file yields nothing more before the announced word count is
        // reached.
        if (blockWords == 0) break;
    }
    WriteEngineMessage(Handle(), checksum);
    if (!AwaitWord({AcceptedWord, RejectedWord}, got)) return srNoEnd;
    return got == RejectedWord ? srRejected : srOk;
}

} // namespace

// Runs one statement of the form port, operation, type, value; for D the last two are the
// parameter and the file name. "0 W 2 0x12345678" writes 0x5678 and then 0x1234 to the message
// register. An empty line, or one holding only a comment, succeeds without doing anything.
int32_t Engine_ExecuteScript(const uint8_t* Line, bool* InComment) {
    std::string line(reinterpret_cast<const char*>(Line + 1), Line[0]);
    // A brace comment may run over several lines; the caller keeps the flag between calls. Text
    // after the closing brace is still executed.
    if (*InComment) {
        const size_t close = line.find('}');
        if (close == std::string::npos) return srOk;
        line.erase(0, close + 1);
        *InComment = false;
    }
    // Cut before braces are looked for, so an opening brace behind a semicolon starts no comment.
    if (const size_t end = line.find(';'); end != std::string::npos) line.resize(end);
    if (const size_t open = line.find('{'); open != std::string::npos) {
        const size_t close = line.find('}', open);
        if (close != std::string::npos) {
            line.erase(open, close - open + 1);
        } else {
            line.resize(open);
            *InComment = true;
        }
    }
    for (char& c : line)
        if (c == '\t') c = ' ';
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return srOk;
    const size_t start = first;
    std::vector<std::string> tokens;
    std::vector<size_t> positions;
    size_t at = start;
    // Splits at every single blank, so two blanks in a row give an empty token between them.
    // Splitting stops at five tokens, as only the first four are used.
    while (tokens.size() < 5 && at <= line.size()) {
        const size_t blank = line.find(' ', at);
        const size_t stop = blank == std::string::npos ? line.size() : blank;
        tokens.push_back(line.substr(at, stop - at));
        positions.push_back(at);
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    if (tokens.size() < 4) return srParse;
    const std::string& portToken = tokens[0];
    if (portToken.empty()) return srParse;
    const uint32_t port = HexValue(portToken);
    if (port > 3) return srParse;
    // Only the first letter counts, in either case: "write" is the same as "W".
    const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(tokens[1].empty() ? ' ' : tokens[1][0])));
    if (op != 'P' && op != 'R' && op != 'W' && op != 'D') return srParse;
    uint8_t value[8];
    if (op == 'D') {
        // The name is opened as it is written: the file system tells cases apart.
        const std::string name = line.substr(positions[3]).substr(0, line.substr(positions[3]).find_first_of("\n\r ;{"));
        // With an error code the existence test does not throw. It comes before the parameter is
        // parsed, so a missing file is reported ahead of a bad parameter.
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return srNoFile;
        if (!ParseValue(tokens[2], 2, value)) return srParse;
        return Download(name, value[0] | value[1] << 8 | value[2] << 16 | static_cast<uint32_t>(value[3]) << 24);
    }
    if (tokens[2].empty()) return srParse;
    const uint32_t type = HexValue(tokens[2]);
    if (type != 1 && type != 2 && type != 0x82 && type != 0x83) return srParse;
    if (!ParseValue(tokens[3], type, value)) return srParse;
    const int words = WordCount(type);
    switch (op) {
    // Waits for the low 16 bits of the value in milliseconds: "0 P 1 250" pauses for 250. The port
    // must be valid but is not used.
    case 'P': BusyWait(static_cast<uint16_t>(value[0] | value[1] << 8)); break;
    case 'R':
        // The words read are discarded; ports 1 and 2 read nothing.
        for (int i = 0; i < words; ++i) {
            if (port == 0) ReadEngineMessage(Handle());
            else if (port == 3) ReadEngineReset(Handle());
        }
        break;
    default:
        for (int i = 0; i < words; ++i) WritePort(port, static_cast<uint16_t>(value[2 * i] | value[2 * i + 1] << 8));
        break;
    }
    return srOk;
}

// Runs the file line by line until one fails. Blank and comment lines are counted and so is the
// failing line, so after a failure Lines holds its number, starting at 1.
int32_t Engine_ExecuteScriptFile(const uint8_t* FileName, uint32_t* Lines) {
    *Lines = 0;
    // Lives for the whole file, which lets a comment opened on one line close on a later one.
    bool inComment = false;
    const std::string name(reinterpret_cast<const char*>(FileName + 1), FileName[0]);
    if (name.empty()) return srNoFile;
    TFile file(std::fopen(name.c_str(), "r"));
    if (!file) return srNoFile;
    int32_t result = srOk;
    char buffer[4096];
    while (result == srOk && std::fgets(buffer, sizeof buffer, file.get())) {
        std::string text(buffer);
        // Without a line end the text is either the file's last line or longer than the buffer;
        // only in the second case is there a rest to skip.
        const bool whole = !text.empty() && text.back() == '\n';
        // The rest of an over-long line is not a line of its own.
        while (!whole && !std::feof(file.get()) && std::fgets(buffer, sizeof buffer, file.get()))
            if (std::strchr(buffer, '\n')) break;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The length has to fit the line's length byte, so characters past 255 are dropped.
        if (text.size() > 255) text.resize(255);
        uint8_t line[256];
        line[0] = static_cast<uint8_t>(text.size());
        std::memcpy(line + 1, text.data(), text.size());
        ++*Lines;
        result = Engine_ExecuteScript(line, &inComment);
    }
    return result;
}
