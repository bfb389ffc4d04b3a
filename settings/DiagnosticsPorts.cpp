/*
 * Turns the live state of links, boards and racks into ready-to-draw texts and colours for the
 * diagnostics panel. The ports list, the rack rows and the Optocore rows are built afresh on each
 * call and handed back by value. The surfaces grid is different: NewSurfaceGridCells lays it out
 * once, and FillSurfaceGridCells then updates it in place, so a cell that a pass does not touch
 * keeps its former text. In that grid the colours also carry meaning, because a row's status is
 * worked out from the red cells already set in it.
 */
#include "settings/DiagnosticsPorts.h"

#include <cmath>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SocketMap.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "platform/Exceptions.h"
#include "settings/DiagnosticsBoards.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

const std::array<const char*, PortsListRowCount> PortsListCaptions = {"0", "1", "2", "3", "4", "5", "6", "", ""};
const std::array<const char*, 7> PortsListColumns = {"port", "hardware", "id", "code", "A", "B", "temp"};

namespace {

// Gives null both for a null link and for a link of another type, so callers need a single test.
const tSurfaceMessenger* PortsMessengerOf(const tSurfaceLink* Link) {
    return dynamic_cast<const tSurfaceMessenger*>(Link);
}

// Drops a row number outside the list silently, which lets callers pass the -1 of PortOfLink
// unchecked. A later call for the same row replaces the earlier content.
void PutPortRow(tPortsList& List, int32_t Port, const tSurfaceLink* Link, bool Primary, bool SingleEngine) {
    if (Port < 0 || Port >= PortsListRowCount) return;
    List.Rows[static_cast<size_t>(Port)] = PortRow(Link, Primary, SingleEngine);
}

// The link's own port number; -1 when it has none.
int32_t PortOfLink(const tSurfaceLink* Link) {
    const tSurfaceMessenger* m = PortsMessengerOf(Link);
    return m ? m->SurfaceIndex : -1;
}

// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, the C would become part of the escape. The byte B0 is the degree sign in Windows-1252.
std::string DegreesText(int32_t t) { return FormatText("%d \xB0""C", t); }

} // namespace

tPortRow PortRow(const tSurfaceLink* Link, bool Primary, bool SingleEngine) {
    tPortRow row;
    const tSurfaceMessenger* m = PortsMessengerOf(Link);
    // Items is therefore either empty or holds six texts; code that indexes it has to test for
    // empty first.
    if (!m || !m->PortOK()) return row;
    row.Items = {m->HardwareName(), std::to_string(m->HardwareID()), m->FirmwareVersionString()};
    for (uint16_t side = 0; side < 2; ++side) {
        // Active is asked first, so a side that is both active and connected reads "act".
        std::string s = m->DualActive(side) ? "act" : m->DualConnected(side) ? "con" : "";
        // Both "act" and "con" turn into "ok" here. Only an idle side depends on SingleEngine:
        // blank with one engine, "err" otherwise.
        if (!Primary) s = !s.empty() ? "ok" : SingleEngine ? "" : "err";
        row.Items.push_back(s);
    }
    row.Temperature = m->Temperature();
    row.Items.push_back(row.Temperature != 0 ? std::to_string(row.Temperature) : "");
    return row;
}

tPortsList PortsList(bool SingleEngine) {
    tPortsList list;
    const auto& surfaces = SurfaceMessengers();
    // A surface's row is its index in the table, not its own port number. Surfaces go in first, so
    // a board or switcher placed later on the same row replaces them.
    for (size_t i = 0; i < surfaces.size(); ++i)
        PutPortRow(list, static_cast<int32_t>(i), surfaces[i].get(), true, SingleEngine);
    const tLocalIOBoard& board = LocalIOBoard();
    const tSurfaceLink* io = board.Messenger.get();
    if (io) PutPortRow(list, PortOfLink(io), io, true, SingleEngine);
    if (const tDualSwitcher* sw = DualSwitcher1().get(); sw && sw->Messenger) {
        const int32_t port = PortOfLink(sw->Messenger.get());
        PutPortRow(list, port, sw->Messenger.get(), true, SingleEngine);
        // The second switcher is shown only along with the first and goes on the row below it,
        // whatever its own port number: with the first on port 5, it takes row 6.
        if (const tDualSwitcher* sw2 = DualSwitcher2().get(); sw2 && sw2->Messenger)
            PutPortRow(list, port + 1, sw2->Messenger.get(), false, SingleEngine);
    }
    // A GPIO/MIDI unit has no link of its own here. Its row is made from the local I/O link as a
    // non-primary one, then renamed.
    const auto gpio = [&](int32_t Row, const char* Name) {
        PutPortRow(list, Row, io, false, SingleEngine);
        tPortRow& r = list.Rows[static_cast<size_t>(Row)];
        // With the I/O port not open the row came back without items, and the indexing below would
        // run past the end.
        if (r.Items.empty()) return;
        r.Items[0] = Name;
        // The temperature belongs to the I/O board, which has its own row. Clearing the text and
        // the number keeps the board from being counted again in the average.
        r.Items[5].clear();
        r.Temperature = 0;
    };
    if (io && LocalIOLinkState1(board) == 1) gpio(GPIOMIDIRow1, "GPIO/MIDI1");
    if (io && LocalIOLinkState2(board) == 1) gpio(GPIOMIDIRow2, "GPIO/MIDI2");
    int32_t sum = 0, count = 0;
    for (const tPortRow& r : list.Rows)
        if (r.Temperature != 0) {
            sum += r.Temperature;
            ++count;
        }
    // Readings of 40, 43 and 0 give a sum of 83 over a count of 2, hence 41. The test also
    // prevents a division by zero when no row has a temperature.
    if (count > 0) list.AverageTemperature = sum / count;
    return list;
}

// ---- Surfaces grid ----

TColor tSurfaceGridCells::Colour(int32_t Col, int32_t Row) const {
    // Anything outside the colour table reads as white, so rows below the coloured ones can be
    // asked for without a check. Column 7, row 2 is entry 7 * 6 + 2 = 44.
    if (Col < 0 || Col >= SurfaceColourColumns || Row < 0 || Row >= SurfaceColourRows) return DiagWhite;
    return Colours[static_cast<size_t>(Col * SurfaceColourRows + Row)];
}

void tSurfaceGridCells::SetColour(int32_t Col, int32_t Row, TColor Colour) {
    if (Col < 0 || Col >= SurfaceColourColumns || Row < 0 || Row >= SurfaceColourRows) return;
    Colours[static_cast<size_t>(Col * SurfaceColourRows + Row)] = Colour;
}

// Grows the grid down to the row asked for, but does not check the column, which must be 0 to 12.
// Growing may move the rows, so a returned reference must not be kept across a call that adds one.
std::string& tSurfaceGridCells::Cell(int32_t Col, int32_t Row) {
    if (Row >= static_cast<int32_t>(Cells.size())) Cells.resize(static_cast<size_t>(Row) + 1);
    return Cells[static_cast<size_t>(Row)][static_cast<size_t>(Col)];
}

tSurfaceGridCells NewSurfaceGridCells(bool ExtendedDiagnostics) {
    tSurfaceGridCells g;
    g.Colours.fill(DiagWhite);
    g.Cells.resize(5);
    g.Cells[0] = {"id", "hardware", "fpga", "cpu", "fpga", "cpu", "fpga", "cpu", "fpga", "cpu", "cpu 5v",
                  ExtendedDiagnostics ? "cpu %" : "n/a", "status"};
    const char* names[] = {"Sv8 Centre Upper", "Sv8 Left", "Sv8 Right", "Sv8 Centre Lower"};
    for (int32_t r = 1; r <= 4; ++r) g.Cell(1, r) = names[r - 1];
    // Apart from the status in column 12, these are the columns filled from the VIDOD boards. The
    // text stays on row 1 until a pass writes over it.
    for (int32_t c : {3, 5, 7, 9, 10, 11, 12}) g.Cell(c, 1) = "n/a";
    return g;
}

// Each row is filled in two halves: the surface link writes columns 0, 1, 2, 4, 6 and 8, the VIDOD
// board 3, 5, 7, 9, 10 and 11. Either source may be missing without disturbing the other's cells.
void FillSurfaceGridCells(tSurfaceGridCells& Grid, bool ExtendedDiagnostics, uint32_t QuarterFrame) {
    const auto& boards = VIDODBoards();
    if (!boards) return;
    const auto& surfaces = SurfaceMessengers();
    // The longer list sets the number of rows; past the end of the shorter one its pointer is
    // taken as null.
    const size_t count = std::max(surfaces.size(), boards->size());
    const auto status = [&](int32_t Row) {
        bool red = false;
        // Column 12 is left out of the scan because it holds the verdict itself; a red one from
        // the last pass would otherwise keep the row red for good.
        for (int32_t c = 0; c <= 11; ++c) red = red || Grid.Colour(c, Row) == DiagRed;
        Grid.Cell(12, Row) = red ? "ERR" : "OK";
        Grid.SetColour(12, Row, red ? DiagRed : DiagGreen);
    };
    for (size_t i = 0; i < count; ++i) {
        const int32_t row = static_cast<int32_t>(i) + 1;
        // Both halves can only turn this cell red, so it has to start white on each pass or an old
        // error would stick.
        Grid.SetColour(1, row, DiagWhite);
        if (const tSurfaceMessenger* m = i < surfaces.size() ? surfaces[i].get() : nullptr) {
            // While the unit has not given an id, the preset name in column 1 stays visible.
            if (m->HardwareID() != 0) {
                Grid.Cell(0, row) = std::to_string(m->HardwareID());
                Grid.Cell(1, row) = m->HardwareName();
            }
            const auto* client = dynamic_cast<const tSurfaceClientMessenger*>(m);
            Grid.Cell(2, row) = client ? client->IPAddress : "";
            Grid.Cell(4, row) = m->FirmwareVersionString();
            if (m->PortOK()) {
                Grid.Cell(8, row) = "OK";
                Grid.SetColour(8, row, DiagGreen);
                Grid.Cell(6, row) = DegreesText(m->Temperature());
                Grid.SetColour(6, row, UsageColour(m->Temperature()));
            } else {
                // A client that was closed normally reads "n/a" instead of "ERR", though its name
                // in column 1 still turns red.
                const bool closed = client && client->NormalClose;
                Grid.Cell(8, row) = closed ? "n/a" : "ERR";
                if (!closed) Grid.SetColour(8, row, DiagRed);
                Grid.Cell(6, row).clear();
                Grid.SetColour(1, row, DiagRed);
            }
            status(row);
        }
        const tVIDODBoard* b = i < boards->size() ? (*boards)[i].get() : nullptr;
        if (!b) continue;
        // Rounds to the nearest degree, halves away from zero: 41.5 becomes 42. The text and the
        // colour both use this value, so they agree.
        const int32_t temperature = static_cast<int32_t>(std::lround(b->Temperature));
        Grid.SetColour(7, row, UsageColour(temperature));
        Grid.SetColour(10, row, SupplyVoltageColour(b->Voltage));
        Grid.SetColour(11, row, TemperatureColour(static_cast<int32_t>(b->CPULoad)));
        // The row of the board's own location, one below because of the header: location 2 gives
        // row 3. It equals row as long as the boards are listed in order of location.
        const int32_t own = b->Location + 1;
        if (b->Present) {
            Grid.Cell(3, own) = b->IPAddressText;
            // An age of exactly 50 quarter frames still counts as current; 51 is late.
            Grid.Cell(5, own) = b->VersionText;
            // A late board shows no readings.
            if (QuarterFrame - b->LastReport > VIDODReportAge) {
                Grid.Cell(9, row) = "...";
                // Status looks for red only, so the yellow mark does not by itself make the row
                // "ERR".
                Grid.SetColour(9, row, DiagYellow);
                for (int32_t c : {7, 10, 11}) Grid.Cell(c, row).clear();
            } else {
                Grid.Cell(9, row) = "OK";
                Grid.SetColour(9, row, DiagGreen);
                Grid.Cell(10, own) = FormatText("%fv", static_cast<double>(b->Voltage));
                Grid.Cell(7, own) = DegreesText(temperature);
                Grid.Cell(11, own) = ExtendedDiagnostics ? std::to_string(b->CPULoad) + "%" : "n/a";
            }
        } else {
            Grid.SetColour(9, row, DiagRed);
            Grid.SetColour(1, row, DiagRed);
            Grid.Cell(9, row) = b->NotApplicable ? "n/a" : "ERR";
        }
        // The verdict given after the link half is out of date once the board half has set its
        // colours, so it is taken again.
        status(row);
        if (own != row) status(own);
    }
}

// ---- I/O grid ----

const tIOGridRow IOGridHeaders = {"port:name", " id", "ok", "ch", "  code", "  1", "  2", "  3", "  4", "  5",
                                  "  6", "  7", "  8", "  1", "  2", "  3", "  4", "  5", "  6", "  7", "  8",
                                  "+5V", "+7V", "+15V", "-15V", "+5V", "+7V", "+15V", "-15V"};

// Code 3 in class 2 gives "m3", and 32 in class 5 gives "d1".
std::string RackPortIDText(uint8_t PortCode) {
    const uint8_t cls = PortClass(PortCode);
    if (cls == 2) return "m" + std::to_string(PortCode);
    if (cls == 5) return "d" + std::to_string(PortCode - 31);
    if (cls == 6 || cls == 7) {
        int32_t index = OptocoreIDIndex(PortCode);
        // Under the first protocol the device numbers are shifted by 13: index 0 on loop 0 reads
        // "1.14" there and "1.01" otherwise.
        if (OptocoreProtocol() == OptocoreFirstProtocol) index += 13;
        return FormatText("%d.%.2d", OptocoreIDLoop(PortCode) + 1, index + 1);
    }
    return "";
}

namespace {

// The rack's status word of card slot 1..16: slots 1..7 from 110, slots 9..15 from 124.
uint16_t RackSlotWord(const tRackRec& R, int32_t Slot) {
    return R.StatusWord(static_cast<size_t>(Slot <= 8 ? 108 + 2 * Slot : 106 + 2 * Slot));
}

// Kinds 8 and 9 describe their slots in the rack's status words; other kinds go through the
// Optocore slot table and the card records.
std::string SlotText(int32_t nRack, const tRackRec& R, int32_t Slot) {
    if (R.Kind == 8 || R.Kind == 9) {
        // The card type is in the high byte of the word, so 0x0500 gives type 5. Slots 3 to 6 show
        // the whole word as a number instead.
        if (Slot <= 2) return SocketTypeShortName(RackTypeToSocketType(static_cast<uint8_t>(RackSlotWord(R, Slot) >> 8)));
        if (Slot <= 6) return std::to_string(RackSlotWord(R, Slot));
        return "";
    }
    uint8_t t = OptocoreSlotCardType(nRack, Slot);
    // Type 2 covers two card types; the rack's own card record decides between 21 and 22, with 22
    // for anything but 21.
    if (t == 2) t = R.Card(Slot).CardType == 21 ? 21 : 22;
    // Comes after the replacement above so that the final type is what gets checked against the
    // name table. Kind 10 gives type 0 for all slots.
    if (t >= SocketTypeCount || R.Kind == 10) t = 0;
    return SocketTypeShortName(t);
}

} // namespace

std::optional<tIOGridRow> IOGridRow(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    if (r.StreamCode == 0) return std::nullopt;
    tIOGridRow row;
    const tConsole* console = Console();
    row[0] = console ? console->GetRackNumberName(nRack) : std::to_string(nRack);
    row[1] = RackPortIDText(r.PortCode);
    row[3] = std::to_string(r.StreamCode);
    if (RackLinkState(nRack) == 1) {
        row[2] = "OK";
        // The rack record keeps no code date; a KPX card names itself.
        const bool kpx = r.PortClassByte == 5 && r.Kind == 51 && r.PortIndexByte <= 1;
        if (const tKPXCard* card = kpx ? KPXCard(r.PortIndexByte) : nullptr) row[4] = card->CardName;
    }
    // Slot 1 lands in column 5 and slot 16 in column 20, right before the voltages.
    for (int32_t s = 1; s <= 2 * RackCardSlots; ++s) row[size_t(IOGridFirstSlot + s - 1)] = SlotText(nRack, r, s);
    const tRackVoltages* volts = IOServices().RackVoltages.get();
    // A port that never reported has no entry; none is made for it here.
    if (volts && !volts->Voltages(r.PortClassByte, r.PortIndexByte).empty()) {
        // GetVoltage is called on the non-const object, so it must come after the test for an
        // existing entry.
        auto& v = *IOServices().RackVoltages;
        // The order has to match the voltage headers. The second supply's +15V, with psu 1 and k
        // 2, goes to column 21 + 4 + 2 = 27.
        const int8_t rails[] = {5, 7, 15, -15};
        for (int32_t psu = 0; psu < 2; ++psu)
            for (size_t k = 0; k < 4; ++k) {
                const float value = v.GetVoltage(r.PortClassByte, r.PortIndexByte, psu, rails[k]);
                // Zero is left blank instead of being shown as 0.0.
                if (value != 0.0f)
                    row[size_t(IOGridFirstVolts + psu * 4) + k] = FormatText("%2.1f", static_cast<double>(value));
            }
    }
    return row;
}

// ---- Optocore grids ----

const tOptoGridRow OptoGridHeaders = {"id", "type", "pr", "h/w", "f/w", "serial num", "loop", "act"};

namespace {

// The last two decimal digits are the minor part: 105 gives "1.05".
std::string OptoVersionText(uint16_t v) { return v == 0 ? "" : FormatText("%d.%.2d", v / 100, v % 100); }

} // namespace

std::vector<tOptoGridRow> OptocoreGridRows(int32_t Loop) {
    std::vector<tOptoGridRow> rows;
    if (Loop < 0 || Loop > 1) return rows;
    const tIOServices& io = IOServices();
    const bool first = OptocoreProtocol() == OptocoreFirstProtocol;
    const tOptocoreSetup& status = OptocoreState().OptocoreLoopStatus[size_t(Loop)];
    for (int32_t j = 0; j < OptocoreLoopDevices; ++j) {
        const tOptocoreDeviceRec& d = io.OptocoreDevices[size_t(Loop)][size_t(j)];
        // Absent devices are skipped, so a row's position in the result is not its device number.
        if (!(d.Flags & 0x01)) continue;
        tOptoGridRow row;
        // Most ids are shown in decimal from one, 0 as "01". Under the first protocol, ids from 48
        // up are shown unshifted in hex, 48 as "30".
        row[0] = first && d.ID >= 48 ? FormatText("%.2X", d.ID & 0xFF) : FormatText("%.2d", d.ID + 1);
        row[1] = RackTypeName(d.DeviceCode);
        // The own device gets "*" and can never get "!", which marks others among the first 4 or
        // 10 whose flag 0x10 is clear.
        if (j == io.OptocoreOwnID[size_t(Loop)]) row[1] += "*";
        else if (j < (first ? 4 : 10) && !(d.Flags & 0x10)) row[1] += "!";
        // Two neighbouring devices share one bit. Device 5 reads bit 2 of byte 3, and device 18
        // reads bit 9 - 8 = 1 of byte 2.
        const bool pair = j <= 15 ? (status[3] >> (j / 2)) & 1 : (status[2] >> (j / 2 - 8)) & 1;
        if (pair) row[2] = "Y";
        const auto& b = d.IdentityBytes;
        row[3] = OptoVersionText(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        row[4] = OptoVersionText(d.ProtocolWord());
        // Bytes 'A', 12, 7 and 2 at positions 4 to 7 give "A12-0307": byte 7 counts from zero and
        // comes before byte 6. A control character or blank in front becomes a space.
        row[5] = std::string(1, b[4] < '!' ? ' ' : static_cast<char>(b[4])) +
                 FormatText("%.2d-%.2d%.2d", b[5], b[7] + 1, b[6]);
        // Bit 0 is known to be set here, so bit 1 decides.
        row[6] = (d.Flags & 0x03) == 0x03 ? "OK" : "err";
        // Asleep wins when both flags are set.
        row[7] = d.Flags & 0x04 ? "aslp" : d.Flags & 0x08 ? "act" : "";
        rows.push_back(row);
    }
    return rows;
}

} // namespace zx
