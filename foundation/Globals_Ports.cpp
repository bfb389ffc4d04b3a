// Port and rack naming helpers: socket ports of racks, rack port codes and their classes,
// rack kind names and the socket type tables.
#include "foundation/Globals_Ports.h"

#include <cstdio>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"

namespace zx {

namespace {

// A code with its display text. The codes have gaps, so RackKindName searches the rows instead of
// indexing them.
struct tNamedCode {
    uint8_t Code;
    const char* Name;
};

// Display names of the rack kinds; 26 depends on the Optocore numbering.
constexpr tNamedCode RackKindNames[] = {
    {0, "Local I/O"},  {1, "CorvRack"},    {2, "ZX Rack"},     {3, "FennRack"},    {4, "W-Rack"},
    {5, "ZX FennRack"}, {6, "SkeaRack"},   {7, "W2-Rack"},     {8, "TealCrate"},   {9, "TealCrate2"},
    {10, "5tul5"},     {11, "HV-Rack"},    {13, "R47-Opto"},   {14, "Fourier Interface"},
    {15, "Local Dante"}, {20, "Brannoc"},  {23, "DD32R"},      {24, "X6R"},        {25, "Std MADI"},
    {28, "Waves"},     {29, "Opto Send"},  {30, "Opto Rcv"},   {31, "DD2/4 mad1"}, {32, "DD2/4 mad2"},
    {33, "MADI 64"},   {34, "Vorna"},      {35, "JT16"},       {36, "JT32-AES"},   {37, "JT2-madi1"},  {38, "JT2-madi2"},
    {39, "USB"},
    {40, "KPX MADI"},  {41, "KPX ADC"},    {42, "KPX DAC"},    {43, "KPX AES"},    {44, "KPX Cat5"},
    {45, "KPX Waves"}, {46, "KPX Aviom"},  {47, "KPX Dante"},  {48, "KPX Opto"},   {49, "KPX Vorna"},
    {50, "KPX Mic"},   {51, "KPX Dante64"}, {52, "KPX M7171"}, {53, "KPX AMM"},    {54, "KPX ME"},
    {56, "KPX KLANG"}, {57, "KPX AVB"},    {79, "KPX Dante64b"},
    {80, "M7171 ana in"}, {81, "M7171 ana out"}, {82, "M7171 dig in"}, {83, "M7171 dig out"},
    {84, "W-Rack Mic"}, {85, "Dante64 Mic"},
};

// Short names (capacity 8) and lower-case codes of socket types 0..85; rows not set are
// empty.
struct tSocketTypeRow {
    // The search key. Types without a row, such as 16, are not found, and both text functions then
    // return an empty string.
    uint8_t Type;
    const char* ShortName;
    // Not unique: types 25, 40 and 44 share "madi", so a type cannot be recovered from its code.
    const char* Code;
};
constexpr tSocketTypeRow SocketTypeRows[] = {
    {0, "Misc", ""},          {1, "Line out", "dac"},   {2, "Mic/Lin", "adc"},    {3, "AES out", "aeso"},
    {4, "AES in", "aesi"},    {5, "Tdif", "tdif"},      {6, "Adat", "adat"},      {7, "AES i/o", "aesio"},
    {8, "Aviom", "aviom"},    {9, "Ether", "ether"},    {10, "AES42", "aes42"},   {11, "HDSDI", "hdsdi"},
    {12, "Dante", "dante"},   {13, "R47-Opto", "r47opto"}, {14, "Fourier", "Fourier"},
    {20, "KLANG", "klang"},   {21, "Line in", "lin"},   {22, "Mic", "mic"},       {23, "DD32R", "dd32"},
    {24, "X6", "x6"},         {25, "MADI", "madi"},     {26, "Con", "con"},       {27, "Video", "video"},
    {28, "Waves", "wav"},     {29, "Con Send", "con"},  {30, "Con Rcv", "con"},   {31, "DD2/4", "dd4m1"},
    {32, "DD2/4", "dd4m2"},   {33, "MADI", "madi64"},   {34, "Vorna", "vorna"},  {35, "JT-X6", "jtx6"},
    {36, "JT-AES", "jtaes"},  {37, "JT-MADI", "jtmad1"}, {38, "JT-MADI", "jtmad2"}, {39, "USB", "usb"},
    {40, "MADI", "madi"},     {41, "Line in", "adc"},   {42, "Line out", "dac"},  {43, "AES", "aes"},
    {44, "MADIcat5", "madi"}, {45, "Waves", "wav"},     {46, "Aviom", "aviom"},   {47, "Dante", "dante"},
    {48, "Optocore", "opto"}, {49, "Vorna", "vorna"},   {50, "Mic", "mic"},       {51, "Dnt64", "dnt64"},
    {52, "M7171", "m7171"},     {53, "AMM", "amm"},       {54, "ME", "me"},  {56, "KLANG", "klang"},
    {57, "AVB", "avb"},       {79, "Dante", "dante"},   {80, "M71an ip", "m7171 a"}, {81, "M71an op", "m7171 a"},
    {82, "M71di ip", "m7171 d"}, {83, "M71di op", "m7171 d"}, {84, "WrackMic", "w-mic"}, {85, "DntMic", "dntmic"},
};

const tSocketTypeRow* SocketTypeRow(uint8_t Type) {
    for (const auto& r : SocketTypeRows)
        if (r.Type == Type) return &r;
    return nullptr;
}

std::string Num(int32_t n) { return std::to_string(n); }

} // namespace

// The sum is cut to 8 bits, so the rack number must be small enough for the port to fit in a byte.
uint8_t InputPortOfRack(int32_t Rack) { return static_cast<uint8_t>(Rack + LocalInputPort); }
uint8_t OutputPortOfRack(int32_t Rack) { return static_cast<uint8_t>(Rack + LocalOutputPort); }

int32_t RackOfPort(uint8_t Port) {
    // Ports below InternalOutputPort count as inputs and the rest as outputs, each with its own
    // base subtracted. This undoes InputPortOfRack only while the port it gave lies below that
    // limit.
    return Port < InternalOutputPort ? Port - LocalInputPort : Port - LocalOutputPort;
}

// Together with PortClassIndex this splits a port code into the class and index that PortName
// takes. Code 130 gives class 6 and index 2, named "Opto 1.03", and PortTypeOfClass turns the pair
// back into 130. Class 0 means the code is not known.
uint8_t PortClass(uint8_t PortCode) {
    if (PortCode == 0) return 0;
    if (PortCode == 11) return 1;
    if (PortCode >= 1 && PortCode <= 8) return 2;
    // The class of code 15 depends on a setting read at the time of the call, so a class kept from
    // earlier may no longer match. PortTypeOfClass leads both classes back to 15.
    if (PortCode == 15) return IOServices().SyncSourceSetting == 2 ? 8 : 3;
    if (PortCode == 34) return 3;
    if (PortCode == 20) return 4;
    if (PortCode == 32 || PortCode == 33) return 5;
    if (PortCode >= 128 && PortCode <= 151) return 6;
    if (PortCode >= 192 && PortCode <= 215) return 7;
    return 0;
}

uint8_t PortClassIndex(uint8_t PortCode) {
    if (PortCode >= 1 && PortCode <= 8) return PortCode - 1;
    // Codes 15 and 34 can share class 3, and index 2 is what tells 34 apart on the way back. Code
    // 15 falls through to index 0.
    if (PortCode == 34) return 2;
    if (PortCode == 32 || PortCode == 33) return PortCode - 32;
    if (PortCode >= 128 && PortCode <= 151) return PortCode - 128;
    if (PortCode >= 192 && PortCode <= 215) return PortCode - 192;
    // Also the answer for unknown codes, so use PortClass to find out whether a code is valid.
    return 0;
}

uint8_t PortTypeOfClass(uint8_t Class, uint8_t Index) {
    switch (Class) {
    case 1: return 11;
    // An index beyond the class gives 0, the code for no port, instead of running into another
    // class's codes.
    case 2: return Index < 8 ? Index + 1 : 0;
    case 3: return Index == 2 ? 34 : 15;
    case 4: return 20;
    case 5: return Index < 2 ? 32 + Index : 0;
    case 6: return Index < 24 ? 128 + Index : 0;
    case 7: return Index < 24 ? 192 + Index : 0;
    case 8: return 15;
    default: return 0;
    }
}

std::string PortName(uint8_t Class, uint8_t Index, bool ShowPair) {
    switch (Class) {
    case 1: return "Local I/O";
    case 2: {
        const uint8_t type = Session().ConsoleType;
        // On console types 16 and 18 the first two ports of this class are named CAT5, and the
        // later ones keep their MADI names.
        const bool cat5 = Index < 2 && (type == 16 || type == 18);
        const int32_t n = Index + 1;
        std::string s;
        if (!cat5) s = "MADI " + Num(n);
        else if (type == 18) return "CAT5";   // type 18 shows no port number
        else s = "CAT5 " + Num(n);
        // A pair is named at its first port only, so even-numbered ports show just their own
        // number. From 96000 Hz up, index 2 gives "MADI 3/4" when ShowPair is set, while index 3
        // gives "MADI 4". On type 16, index 0 gives "CAT5 1/2".
        const bool pairable = cat5 ? n == 1 : (n % 2 == 1 && n <= 8);
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        if (ShowPair && pairable && ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000)
            s += "/" + Num(Index + 2);
#include "platform/GccFalseWarningsEnd.h"
        return s;
    }
    case 3: return "Waves";
    case 4: return "USB";
    case 5: return "KPX " + Num(Index + 1);
    case 6:
    case 7: {
        char buf[8];
        // The remainder keeps the number to two digits, so it fits the buffer for any index. Index
        // 0 prints "01".
        std::snprintf(buf, sizeof buf, "%02d", (Index + 1) % 100);
        return (Class == 6 ? "Opto 1." : "Opto 2.") + std::string(buf);
    }
    case 8: return "Transfm";
    default: return "";
    }
}

// Apply this once only. The result is in a different numbering that overlaps the input: 3 becomes
// 4, but passing that 4 in again gives 5.
uint8_t CanonicalRackKind(uint8_t Kind) {
    switch (Kind) {
    case 0: return 1;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    case 8: return 10;
    case 9: return 11;
    case 133: return 20;
    default: return Kind;
    }
}

bool SameRackKind(uint8_t A, uint8_t B) {
    // Only A is converted, so B must already be in the converted numbering and the order of
    // arguments matters: A = 3 with B = 4 matches, A = 4 with B = 3 does not.
    if (CanonicalRackKind(A) == B) return true;
    // Kinds that count as one although their numbers differ. Both arguments are compared here as
    // passed, in either order, so 31 matches 32 and 32 matches 31.
    static constexpr uint8_t Pairs[][2] = {{8, 9}, {31, 32}, {37, 38}};
    for (const auto& p : Pairs) {
        const bool a = A == p[0] || A == p[1];
        const bool b = B == p[0] || B == p[1];
        if (a && b) return true;
    }
    return false;
}

std::string RackKindName(uint8_t Kind) {
    // Kind 26 has no row in the table because its name depends on an option, so it must be handled
    // before the search.
    if (Kind == 26) return Globals().OptocoreVersion == 220 ? "Console" : "MADI Console";
    for (const auto& k : RackKindNames)
        if (k.Code == Kind) return k.Name;
    // A kind without a row still shows its number: 12 gives "(12)".
    return "(" + Num(Kind) + ")";
}

std::string SocketTypeShortName(uint8_t SocketType) {
    const tSocketTypeRow* r = SocketTypeRow(SocketType);
    // Unlike RackKindName, an unlisted type gives an empty text, so a caller that needs something
    // to show must supply it.
    return r ? r->ShortName : "";
}

std::string SocketTypeCode(uint8_t SocketType) {
    const tSocketTypeRow* r = SocketTypeRow(SocketType);
    return r ? r->Code : "";
}

} // namespace zx
