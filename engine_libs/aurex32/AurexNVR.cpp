// The engine card's non-volatile memory: four banks of 512 KB, each with a dated header that
// marks whether the engine is open, and a few fixed records.
#include <cstring>
#include <ctime>

#include "engine_libs/aurex32/Aurex32.h"

using namespace zx;
using namespace zx::aurex;

namespace {

// Leaves the 22-byte header of bank 0 untouched.
constexpr uint32_t AudioMessagesStart = 32;
// Directly behind the header of bank 1, which starts at 524288.
constexpr uint32_t SnapshotIndexAddress = 524310;
constexpr uint32_t SnapshotAddress = 524320;
// Six bytes past SnapshotAddress, just behind the record stored there.
constexpr uint32_t AutoSnapBase = 524326;
constexpr int Banks = 4;
constexpr size_t HeaderSize = 22;
constexpr char HeaderText[] = "Corvex ";

struct TNvramState {
    // Kept in memory only; NVR_Update sets it back to the start.
    uint32_t NextAudioMessage = AudioMessagesStart;
    bool Detected = false;
    bool Recovering = false;
};

TNvramState& Nvram() {
    static TNvramState state;
    return state;
}

TW5DHandle Handle() { return State().DriverHandle; }

// Banks are 2^19 bytes apart, so bank 1 starts at 524288.
uint32_t BankStart(int Bank) { return static_cast<uint32_t>(Bank) << 19; }

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A header dated now, with its open mark.
void BuildHeader(uint8_t* Header, uint8_t OpenMark) {
    std::memset(Header, 0, HeaderSize);
    // The length byte of the seven-character text that follows.
    Header[0] = 7;
    std::memcpy(Header + 1, HeaderText, 7);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    Put16(Header + 8, static_cast<uint16_t>(t.tm_year + 1900));
    Put16(Header + 10, static_cast<uint16_t>(t.tm_mon + 1));
    Put16(Header + 12, static_cast<uint16_t>(t.tm_mday));
    Put16(Header + 14, static_cast<uint16_t>(t.tm_hour));
    Put16(Header + 16, static_cast<uint16_t>(t.tm_min));
    Put16(Header + 18, static_cast<uint16_t>(t.tm_sec));
    // 0xFF while the engine is open, 0 once NVR_Update has run.
    Header[20] = OpenMark;
    Header[21] = 0;
}

// The header's date and time as local time; false when it is no valid date and time.
bool HeaderTime(const uint8_t* Header, std::time_t& Time) {
    const int year = Get16(Header + 8), month = Get16(Header + 10), day = Get16(Header + 12);
    const int hour = Get16(Header + 14), minute = Get16(Header + 16), second = Get16(Header + 18);
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table; February passes with 29 days here and is
    // narrowed by the leap year test: 2000 is one, 1900 is not.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime work out daylight saving, as the header stores local time without saying which
    // applied.
    t.tm_isdst = -1;
    Time = std::mktime(&t);
    return Time != static_cast<std::time_t>(-1);
}

void Write32(uint32_t Value) {
    uint8_t bytes[4];
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    NVR_SetData(bytes, 4);
}

uint32_t Read32() {
    uint8_t bytes[4] = {};
    NVR_GetData(bytes, 4);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A record is six bytes, a 32-bit value and a 16-bit number, written in one run from the address.
void WriteRecord(uint32_t Address, uint32_t Value, uint16_t Number) {
    NVR_SetAddress(Address);
    Write32(Value);
    uint8_t number[2];
    Put16(number, Number);
    NVR_SetData(number, 2);
}

void ReadRecord(uint32_t Address, uint32_t* Value, uint16_t* Number) {
    NVR_SetAddress(Address);
    *Value = Read32();
    uint8_t number[2] = {};
    NVR_GetData(number, 2);
    *Number = Get16(number);
}

} // namespace

void NVR_SetAddress(uint32_t Address) {
    // Address 524320 is 0x80020, so page 8 and offset 32.
    WriteNVRAMaddressPage(Handle(), static_cast<uint16_t>(Address >> 16));
    WriteNVRAMaddressOffset(Handle(), static_cast<uint16_t>(Address));
    ReportPending();
}

uint32_t NVR_GetAddress() {
    const uint32_t page = ReadNVRAMaddressPage(Handle());
    const uint32_t offset = ReadNVRAMaddressOffset(Handle());
    ReportPending();
    return page * 65536 + offset;
}

void NVR_SetData(const uint8_t* Buffer, uint16_t Count) {
    uint32_t i = 0;
    // Goes word by word while two bytes remain; an odd last byte follows as a single byte write. A
    // count of 5 makes two words and one byte.
    for (; Count - i > 1; i += 2) WriteNVRAMdata16(Handle(), Get16(Buffer + i));
    if (i < Count) WriteNVRAMdata8(Handle(), Buffer[i]);
    ReportPending();
}

void NVR_GetData(uint8_t* Buffer, uint16_t Count) {
    uint32_t i = 0;
    for (; Count - i > 1; i += 2) Put16(Buffer + i, ReadNVRAMdata16(Handle()));
    // An odd last byte is read as a whole word, of which only the low half is kept, so nothing is
    // written beyond Count.
    if (i < Count) Buffer[i] = static_cast<uint8_t>(ReadNVRAMdata16(Handle()));
    ReportPending();
}

// Appends a key and value followed by a zero word that ends the list. The next address moves on by
// 8, not 12, so the next key replaces that zero: the first message fills 32 to 39 with its zero at
// 40, where the second begins.
uint32_t NVR_CreateAudioMessage(uint32_t Key, uint32_t Value) {
    const uint32_t address = Nvram().NextAudioMessage;
    NVR_SetAddress(address);
    Write32(Key);
    Write32(Value);
    Write32(0);
    Nvram().NextAudioMessage = address + 8;
    return address;
}

void NVR_StoreAudioMessage(uint32_t Address, uint32_t Value) {
    // Skips the key, which stays as it was.
    NVR_SetAddress(Address + 4);
    Write32(Value);
}

void NVR_CreateSnapshot(uint32_t Value, uint16_t Number) { WriteRecord(SnapshotAddress, Value, Number); }
void NVR_RetrieveSnapshot(uint32_t* Value, uint16_t* Number) { ReadRecord(SnapshotAddress, Value, Number); }

// The value in the snapshot record serves as an offset: with 100 stored there, the record goes to
// 524426. The snapshot must therefore be written first, and changing it moves the place that
// NVR_RetrieveAutoSnap reads.
void NVR_CreateAutoSnap(uint32_t Value, uint16_t Number) {
    NVR_SetAddress(SnapshotAddress);
    const uint32_t at = Read32() + AutoSnapBase;
    WriteRecord(at, Value, Number);
}

void NVR_RetrieveAutoSnap(uint32_t* Value, uint16_t* Number) {
    NVR_SetAddress(SnapshotAddress);
    const uint32_t at = Read32() + AutoSnapBase;
    ReadRecord(at, Value, Number);
}

void NVR_StoreByte(uint32_t Address, uint8_t Value) {
    NVR_SetAddress(Address);
    WriteNVRAMdata8(Handle(), Value);
}

// Works at the current address, unlike NVR_StoreByte, which sets its own.
void NVR_WriteByte(uint8_t Value) { WriteNVRAMdata8(Handle(), Value); }
uint8_t NVR_ReadByte() { return ReadNVRAMdata8(Handle()); }
bool NVR_Detected() { return Nvram().Detected; }
bool NVR_Recovering() { return Nvram().Recovering; }

// Marks all four banks as closed with the present date. It also restarts the audio message list,
// so later messages overwrite the earlier ones from address 32.
void NVR_Update() {
    Nvram().NextAudioMessage = AudioMessagesStart;
    uint8_t header[HeaderSize];
    BuildHeader(header, 0);
    for (int bank = 0; bank < Banks; ++bank) {
        NVR_SetAddress(BankStart(bank));
        NVR_SetData(header, HeaderSize);
    }
}

void NVR_StoreSnapshotIndex(uint16_t Index) {
    NVR_SetAddress(SnapshotIndexAddress);
    WriteNVRAMdata16(Handle(), Index);
}

void NVR_RetrieveSnapshotIndex(uint16_t* Index) {
    NVR_SetAddress(SnapshotIndexAddress);
    *Index = ReadNVRAMdata16(Handle());
}

// Runs in two passes: the first judges the headers left by the previous session, the second
// overwrites them with open ones and reads them back to test each bank. The order matters, as the
// second pass destroys what the first needs.
void zx::aurex::CheckNvram() {
    uint8_t header[HeaderSize];
    BuildHeader(header, 0xFF);
    const std::time_t now = std::time(nullptr);
    uint32_t valid = 0x0F;
    uint8_t stored[HeaderSize] = {};
    for (int bank = 0; bank < Banks; ++bank) {
        NVR_SetAddress(BankStart(bank));
        NVR_GetData(stored, HeaderSize);
        if (stored[21] != 0 || stored[0] != 7 || std::memcmp(stored + 1, HeaderText, 7) != 0) {
            valid &= ~(1u << bank);
            continue;
        }
        std::time_t written;
        if (!HeaderTime(stored, written)) {
            // An impossible date in one bank rules out recovery for all of them, unlike a foreign
            // header, which clears only its own bit.
            valid = 0;
            break;
        }
        const double apart = written > now ? std::difftime(written, now) : std::difftime(now, written);
        // Two days or more in either direction makes a header too far off to count.
        if (apart >= 2 * 86400.0) valid &= ~(1u << bank);
    }
    // When all bits are still set the loop ran to the end, so stored holds the last bank's header.
    // A mark other than 0 there means the previous session did not reach NVR_Update.
    Nvram().Recovering = valid == 0x0F && stored[20] != 0;
    uint32_t working = 0x0F;
    for (int bank = 0; bank < Banks; ++bank) {
        NVR_SetAddress(BankStart(bank));
        NVR_SetData(header, HeaderSize);
        // Set again because writing the header has moved the address on.
        NVR_SetAddress(BankStart(bank));
        uint8_t back[HeaderSize] = {};
        NVR_GetData(back, HeaderSize);
        if (std::memcmp(back, header, HeaderSize) != 0) working &= ~(1u << bank);
    }
    Nvram().Detected = working == 0x0F;
    ReportPending();
    // With no bank working, no message is raised here; NVR_Detected just returns false.
    if (!Nvram().Detected && working != 0) {
        std::string banks;
        // The highest bank comes first, so banks 0 and 1 alone give 0011.
        for (int bank = Banks - 1; bank >= 0; --bank) banks += working & (1u << bank) ? '1' : '0';
        ReportError("NVRAM detected but not all working\r\n" + banks + " (1 = 512kb working)");
    }
}
