/*
 * Builds the diagnostics report of the console as indented JSON text. MakeDiagnosticsReport picks
 * the report class by console type, and that object gathers the engine, surface and local I/O
 * sections, to which the Sv8 one adds its SMARC boards. Most array sections are written through
 * jWriter: a section points it at its local array, calls an entry writer per item, and clears it
 * again, so those writers may run only in between. Missing hardware is reported as null or as an
 * entry with "Present" false, with its readings left out.
 */
#include "settings/DiagnosticsReport.h"

#include <cctype>
#include <charconv>
#include <memory>

#include "external/Sv8SerialPorts.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/Optocore.h"
#include "platform/Exceptions.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

constexpr uint8_t ReportSolvane8Type = 26;
// Also the distance between the two runs in the voltage table: entries 0 to 4 hold VccInt, 5 to 9
// VccAux.
constexpr int32_t ReportEngineDevices = 5;
constexpr size_t ReportSerialLength = 128;

struct tDiagnosticsReportUnit {
    tConsoleIdentity Identity;
};
// A static inside the function is built on first use, so it is ready even when another unit asks
// for it during program start.
tDiagnosticsReportUnit& ReportUnit() {
    static tDiagnosticsReportUnit u;
    return u;
}
// Assigns empty values to the same object, so references handed out by ConsoleIdentity stay valid
// but then read as empty.
void ResetDiagnosticsReportUnit() { ReportUnit() = {}; }
// The variable exists for its initializer, which registers the reset at program start; its value
// is not read.
[[maybe_unused]] const bool DiagnosticsReportResetRegistered =
    RegisterUnitReset("DiagnosticsReport", &ResetDiagnosticsReportUnit);

// The console's texts are Windows-1252; the report is UTF-8.
tJSON ReportText(const std::string& Value) { return Win1252ToUtf8(Value); }

const tSurfaceMessenger* ReportMessenger(const tSurfaceLink* Link) { return dynamic_cast<const tSurfaceMessenger*>(Link); }

// Null for an index outside the table as well as for an empty place in it.
const tSurfaceMessenger* ReportSurfaceAt(int32_t i) {
    const auto& table = SurfaceMessengers();
    return i >= 0 && i < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(i)].get() : nullptr;
}

// The engine slot setting as the other side's number too: slot XOR 1, seven bits.
uint16_t ReportEngineSlot() { return static_cast<uint16_t>(Sv8SerialPorts().ConsoleSlot); }
uint16_t ReportOtherSlot() { return static_cast<uint16_t>((Sv8SerialPorts().ConsoleSlot ^ 1) & 0x7F); }

const tSurfaceLink* ReportLocalIOLink() { return LocalIOBoard().Messenger.get(); }

// The caller names the first supply, since the consoles label it differently; the other three keep
// their names. All four values are read with 0 as the first index.
tJSON ReportLocalIOVoltages(const char* FirstName) {
    const tLocalIOBoard& board = LocalIOBoard();
    tJSON v = tJSON::object();
    v[FirstName] = LocalIOSupplyValue(board, 0, 0);
    v["+15V"] = LocalIOSupplyValue(board, 0, 1);
    v["-15V"] = LocalIOSupplyValue(board, 0, 2);
    v["48V"] = LocalIOSupplyValue(board, 0, 3);
    return v;
}

// "Version" and "Temperature" of a link's unit (0 for a link that reports neither).
void ReportLinkReadings(tJSON& Entry, const tSurfaceLink* Link) {
    const tSurfaceMessenger* m = ReportMessenger(Link);
    Entry["Version"] = m ? m->FirmwareVersion() : 0;
    Entry["Temperature"] = m ? m->Temperature() : 0;
}

uint16_t ReportDualID(const tSurfaceLink* Link) {
    const tSurfaceMessenger* m = ReportMessenger(Link);
    return m ? m->DualID() : 0;
}

} // namespace

// Hands out the stored record itself: what is assigned through it shows up in the next report and
// is lost at a unit reset.
tConsoleIdentity& ConsoleIdentity() { return ReportUnit().Identity; }

// Turns a rate text into whole hertz: "48k" gives 48000, and whatever follows the k is ignored. A
// text without a k, like "err", gives null, while a k without a proper number before it throws.
tJSON OptocoreSampleRate(const std::string& RateText) {
    const size_t k = RateText.find('k');
    if (RateText == "err" || k == std::string::npos) return nullptr;
    const std::string number = RateText.substr(0, k);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text before the k must be used up. Since from_chars skips no blanks, " 48k" throws
    // just as "48xk" does.
    if (number.empty() || error != std::errc() || end != number.data() + number.size())
        throw EConvertError("'" + number + "' is not a valid floating point value");
    return static_cast<int64_t>(value * 1000.0);
}

// ---- TDiagnosticsReport ----

tJSON TDiagnosticsReport::EngineJson() {
    tJSON engine = tJSON::object();
    // For a slot other than 0 or 1 the "Slot" key is left out altogether.
    const int32_t slot = Sv8SerialPorts().ConsoleSlot;
    if (slot == 0) engine["Slot"] = "A";
    else if (slot == 1) engine["Slot"] = "B";
    // The length is cut before the conversion, while a character is still one byte; cutting the
    // UTF-8 text could split a character.
    engine["Serial"] = ReportText(ConsoleIdentity().SerialNumber.substr(0, ReportSerialLength));
    engine["EngineAudio"] = EngineAudioJson();
    engine["EnginePC"] = EnginePCJson();
    return engine;
}

// The sections are built one after another, and an exception from any of them ends the report
// without a partial text.
std::string TDiagnosticsReport::GetDiagnosticsReport() {
    tJSON root = tJSON::object();
    root["Engine"] = EngineJson();
    root["Surfaces"] = SurfacesJson();
    root["LocalIO"] = LocalIOJson();
    return FormatReport(root);
}

// Dumping fails on strings that are not valid UTF-8, which is why console texts pass through
// ReportText before they get here.
std::string TDiagnosticsReport::FormatReport(const tJSON& Root) { return Root.dump(4); }

// ---- TSolvaneDiagnosticsReport ----

tJSON TSolvaneDiagnosticsReport::WriteIMXHost() {
    const tKestrinHost* host = EngineHost();
    // A host that has not given its version yet is treated like a missing one.
    if (!host || host->HostVersion == 0) return nullptr;
    tJSON h = tJSON::object();
    h["Version"] = host->HostVersion;
    h["Temperature"] = host->HostTemperature;
    return h;
}

// Devices count from 1, and each has two code words, with the FPGA's second. Device 3 reads code
// word 5, temperature 3 and voltages 2 and 7: the temperatures are indexed by the device number
// itself, the others from zero.
void TSolvaneDiagnosticsReport::WriteFPGAEntry(int32_t n) {
    const tEngineReceiveState& s = EngineReceiveState();
    const size_t d = static_cast<size_t>(n - 1);
    const uint32_t code = s.CodeWords[2 * d + 1];
    tJSON e = tJSON::object();
    e["ID"] = n;
    e["Present"] = code != 0;
    if (code != 0) {
        // The word is taken apart from its lowest byte up: 0x11223344 is passed as 0x44, 0x33,
        // 0x22, 0x11.
        e["Date"] = BCDDateText({static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                 static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24)});
        e["Temperature"] = static_cast<uint8_t>(s.Temperatures[static_cast<size_t>(n)]);
        e["VccInt"] = s.Voltages[d];
        e["VccAux"] = s.Voltages[ReportEngineDevices + d];
    }
    jWriter->push_back(std::move(e));
}

// Uses the first word of the same pair, so device 3 reads code word 4. A zero word means the
// device is absent, as for the FPGAs.
void TSolvaneDiagnosticsReport::WriteSHARCEntry(int32_t n) {
    const uint32_t code = EngineReceiveState().CodeWords[2 * static_cast<size_t>(n - 1)];
    tJSON e = tJSON::object();
    e["ID"] = n;
    e["Present"] = code != 0;
    if (code != 0)
        e["Date"] = BCDDateText({static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                 static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24)});
    jWriter->push_back(std::move(e));
}

// Takes the slot from zero but reports it from one. A card object with type 0 counts as an empty
// slot.
void TSolvaneDiagnosticsReport::WriteKPXCardEntry(int32_t s) {
    const tKPXCard* card = KPXCard(s);
    const bool present = card && card->CardType != 0;
    tJSON e = tJSON::object();
    e["Slot"] = s + 1;
    e["Present"] = present;
    if (present) {
        std::string name = RackKindName(static_cast<uint8_t>(card->CardType + 20));
        // Drops the first four characters and keeps at most seven of the rest: "abcdefghijklm"
        // leaves "efghijk". A name of four characters or fewer gives an empty text, and the test
        // keeps substr from throwing on shorter ones.
        name = name.size() > 4 ? name.substr(4, 7) : "";
        // toupper is undefined for negative values, which bytes above 127 would be where char is
        // signed; hence the cast.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        e["Name"] = ReportText(name);
        // The card link keeps no version byte: it reads as never reported. The date and the
        // temperature are what the card object holds (nothing fills them yet).
        e["Version"] = 0;
        e["FPGADate"] = ReportText(card->VersionText);
        e["Temperature"] = card->Temperature;
    }
    jWriter->push_back(std::move(e));
}

void TSolvaneDiagnosticsReport::WriteOptocoreLoopEntry(int32_t L) {
    const tIOServices& io = IOServices();
    const bool bothLoops = io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2;
    const bool secondAlone = io.OptocoreUsesLoop2 && !io.OptocoreUsesLoop1;
    // Both loops need the Optocore link and the console's own device record. Loop B must also be
    // in use, alone or together with A; the two flags together come down to OptocoreUsesLoop2.
    const bool present = io.OptocoreLoop && OptocoreDevice(OptocoreOwnIndex, OptocoreOwnIndex) != nullptr &&
                         (L == 0 || (L == 1 && (bothLoops || secondAlone)));
    tJSON e = tJSON::object();
    e["Loop"] = L == 0 ? "A" : "B";
    e["Present"] = present;
    if (present) {
        e["LinkSpeed"] = OptocoreLoopSpeedText(static_cast<uint8_t>(L));
        // Read for a present loop only. A malformed rate text throws from here and ends the whole
        // report.
        e["SampleRate"] = OptocoreSampleRate(OptocoreLoopRateText(static_cast<uint8_t>(L)));
    }
    jWriter->push_back(std::move(e));
}

tJSON TSolvaneDiagnosticsReport::EngineAudioJson() {
    tJSON root = tJSON::object();
    root["IMXHost"] = WriteIMXHost();
    // Each line gives the key, the first and last index, both included, and the writer. The start
    // must suit the writer: the device writers count from 1, the card and loop writers from 0.
    const struct {
        const char* Name;
        int32_t First, Last;
        void (TSolvaneDiagnosticsReport::*Write)(int32_t);
    } arrays[] = {{"FPGAs", 1, ReportEngineDevices, &TSolvaneDiagnosticsReport::WriteFPGAEntry},
                  {"SHARCs", 1, ReportEngineDevices, &TSolvaneDiagnosticsReport::WriteSHARCEntry},
                  {"KPXCards", 0, KPXSlotCount - 1, &TSolvaneDiagnosticsReport::WriteKPXCardEntry},
                  {"Optocore", 0, 1, &TSolvaneDiagnosticsReport::WriteOptocoreLoopEntry}};
    for (const auto& a : arrays) {
        tJSON list = tJSON::array();
        // The writers append to whatever jWriter points at. It is cleared before the list is moved
        // away, so that it does not outlive the local array.
        jWriter = &list;
        for (int32_t i = a.First; i <= a.Last; ++i) (this->*a.Write)(i);
        jWriter = nullptr;
        root[a.Name] = std::move(list);
    }
    return root;
}

tJSON TSolvaneDiagnosticsReport::EnginePCJson() {
    tJSON pc = tJSON::object();
    pc["Manufacturer"] = ReportText(ConsoleIdentity().ComputerManufacturer);
    return pc;
}

// Gives "err" without a link, then "act" before "con", and null for an idle side. Only a messenger
// can be active; being connected is asked of any link.
tJSON TSolvaneDiagnosticsReport::WriteDualStatus(const tSurfaceLink* Link, uint16_t Side) {
    if (!Link) return "err";
    const tSurfaceMessenger* m = ReportMessenger(Link);
    if (m && m->DualActive(Side)) return "act";
    if (Link->DualConnected(Side)) return "con";
    return nullptr;
}

// The side asked about is the unit's own dual id, so this report has one status per surface.
void TSolvaneDiagnosticsReport::WriteSurfaceStatus(tJSON& Entry, int32_t i) {
    const tSurfaceMessenger* m = ReportSurfaceAt(i);
    Entry["Status"] = WriteDualStatus(m, ReportDualID(m));
}

void TSolvaneDiagnosticsReport::WriteSurfaceEntry(int32_t i) {
    const tSurfaceMessenger* m = ReportSurfaceAt(i);
    const bool present = m && m->PortOK();
    tJSON e = tJSON::object();
    // The type is the surface's place in the table.
    e["SurfaceType"] = i;
    e["Present"] = present;
    if (present) {
        ReportLinkReadings(e, m);
        WriteSurfaceStatus(e, i);
    }
    jWriter->push_back(std::move(e));
}

tJSON TSolvaneDiagnosticsReport::SurfacesJson() {
    tJSON list = tJSON::array();
    jWriter = &list;
    const int32_t count = static_cast<int32_t>(SurfaceMessengers().size());
    // Empty places get an entry too, with "Present" false, so positions in the array match the
    // table.
    for (int32_t i = 0; i < count; ++i) WriteSurfaceEntry(i);
    jWriter = nullptr;
    return list;
}

// The card number is both the reported slot and the state bit read. It stays counted from zero,
// unlike the KPX slots.
void TSolvaneDiagnosticsReport::WriteLocalIOCardEntry(int32_t k) {
    tJSON e = tJSON::object();
    e["Slot"] = k;
    e["Present"] = LocalIOStateBit(LocalIOBoard(), k);
    jWriter->push_back(std::move(e));
}

tJSON TSolvaneDiagnosticsReport::LocalIOJson() {
    const tSurfaceLink* link = ReportLocalIOLink();
    // The "LocalIO" key is then still in the report, with null as its value.
    if (!link) return nullptr;
    tJSON root = tJSON::object();
    ReportLinkReadings(root, link);
    root["Status"] = WriteDualStatus(link, ReportDualID(link));
    root["Voltage"] = ReportLocalIOVoltages("5V");
    return root;
}

// ---- TSv8DiagnosticsReport ----

void TSv8DiagnosticsReport::WriteSurfaceStatus(tJSON& Entry, int32_t i) {
    // Asks about both engines instead of the unit's dual id. With this engine in slot 0, "Status"
    // is side 0 and "SecondaryStatus" side 1; in slot 1 they swap.
    const tSurfaceMessenger* m = ReportSurfaceAt(i);
    Entry["Status"] = WriteDualStatus(m, ReportEngineSlot());
    Entry["SecondaryStatus"] = WriteDualStatus(m, ReportOtherSlot());
}

tJSON TSv8DiagnosticsReport::LocalIOJson() {
    const tSurfaceLink* link = ReportLocalIOLink();
    if (!link) return nullptr;
    const tLocalIOBoard& board = LocalIOBoard();
    tJSON root = tJSON::object();
    ReportLinkReadings(root, link);
    root["Status"] = WriteDualStatus(link, ReportEngineSlot());
    root["SecondaryStatus"] = WriteDualStatus(link, ReportOtherSlot());
    tJSON engines = tJSON::object();
    // The engines are listed by fixed letter, whichever of them is writing the report.
    engines["A"] = LocalIOSupplyOK(board, 0);
    engines["B"] = LocalIOSupplyOK(board, 1);
    root["EnginesDetected"] = std::move(engines);
    root["Voltage"] = ReportLocalIOVoltages("7V");
    tJSON cards = tJSON::array();
    // The root is an object, so the cards need an array of their own; jWriter is set only around
    // this loop.
    jWriter = &cards;
    for (int32_t k = 0; k <= 2; ++k) WriteLocalIOCardEntry(k);
    jWriter = nullptr;
    root["Cards"] = std::move(cards);
    return root;
}

tJSON TSv8DiagnosticsReport::SMARCsJson() {
    const auto& boards = VIDODBoards();
    tJSON list = tJSON::array();
    // Without a board list the result is an empty array, not null.
    const size_t count = boards ? boards->size() : 0;
    // Starts at 1, leaving out the first place of the list: four places give locations 1 to 3. The
    // location reported is the index in the list, and an empty place is still listed as not
    // present.
    for (size_t l = 1; l < count; ++l) {
        const tVIDODBoard* b = (*boards)[l].get();
        tJSON e = tJSON::object();
        e["Location"] = l;
        e["Present"] = b && b->Present;
        if (b && b->Present) {
            e["Version"] = ReportText(b->VersionText);
            e["Voltage"] = b->Voltage;
            e["Temperature"] = b->Temperature;
            e["CPU"] = b->CPULoad;
        }
        list.push_back(std::move(e));
    }
    return list;
}

// Repeats the three common sections in the same order so that the SMARC list can join the same
// root before it is turned into text.
std::string TSv8DiagnosticsReport::GetDiagnosticsReport() {
    tJSON root = tJSON::object();
    root["Engine"] = EngineJson();
    root["Surfaces"] = SurfacesJson();
    root["LocalIO"] = LocalIOJson();
    root["SMARCs"] = SMARCsJson();
    return FormatReport(root);
}

// Makes a new report object for each call and frees it on return, also when a section throws. Any
// console type other than the Sv8 one gets the Solvane report.
std::string MakeDiagnosticsReport() {
    std::unique_ptr<TDiagnosticsReport> report;
    if (Session().ConsoleType == ReportSolvane8Type) report = std::make_unique<TSv8DiagnosticsReport>();
    else report = std::make_unique<TSolvaneDiagnosticsReport>();
    return report->GetDiagnosticsReport();
}

} // namespace zx
