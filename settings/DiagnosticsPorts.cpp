#include "settings/DiagnosticsPorts.h"

#include <cmath>

#include "foundation/Globals_Formats.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "platform/Exceptions.h"
#include "settings/DiagnosticsBoards.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

const std::array<const char*, PortsListRowCount> PortsListCaptions = {"0", "1", "2", "3", "4", "5", "6", "", ""};
const std::array<const char*, 7> PortsListColumns = {"port", "hardware", "id", "code", "A", "B", "temp"};

namespace {

const tSurfaceMessenger* PortsMessengerOf(const tSurfaceLink* Link) {
    return dynamic_cast<const tSurfaceMessenger*>(Link);
}

void PutPortRow(tPortsList& List, int32_t Port, const tSurfaceLink* Link, bool Primary, bool SingleEngine) {
    if (Port < 0 || Port >= PortsListRowCount) return;
    List.Rows[static_cast<size_t>(Port)] = PortRow(Link, Primary, SingleEngine);
}

// The link's own port number; -1 when it has none.
int32_t PortOfLink(const tSurfaceLink* Link) {
    const tSurfaceMessenger* m = PortsMessengerOf(Link);
    return m ? m->SurfaceIndex : -1;
}

std::string DegreesText(int32_t t) { return FormatText("%d \xB0""C", t); }

} // namespace

tPortRow PortRow(const tSurfaceLink* Link, bool Primary, bool SingleEngine) {
    tPortRow row;
    const tSurfaceMessenger* m = PortsMessengerOf(Link);
    if (!m || !m->PortOK()) return row;
    row.Items = {m->HardwareName(), std::to_string(m->HardwareID()), m->FirmwareVersionString()};
    for (uint16_t side = 0; side < 2; ++side) {
        std::string s = m->DualActive(side) ? "act" : m->DualConnected(side) ? "con" : "";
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
    for (size_t i = 0; i < surfaces.size(); ++i)
        PutPortRow(list, static_cast<int32_t>(i), surfaces[i].get(), true, SingleEngine);
    const tLocalIOBoard& board = LocalIOBoard();
    const tSurfaceLink* io = board.Messenger.get();
    if (io) PutPortRow(list, PortOfLink(io), io, true, SingleEngine);
    if (const tDualSwitcher* sw = DualSwitcher1().get(); sw && sw->Messenger) {
        const int32_t port = PortOfLink(sw->Messenger.get());
        PutPortRow(list, port, sw->Messenger.get(), true, SingleEngine);
        if (const tDualSwitcher* sw2 = DualSwitcher2().get(); sw2 && sw2->Messenger)
            PutPortRow(list, port + 1, sw2->Messenger.get(), false, SingleEngine);
    }
    const auto gpio = [&](int32_t Row, const char* Name) {
        PutPortRow(list, Row, io, false, SingleEngine);
        tPortRow& r = list.Rows[static_cast<size_t>(Row)];
        if (r.Items.empty()) return;
        r.Items[0] = Name;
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
    if (count > 0) list.AverageTemperature = sum / count;
    return list;
}

// ---- Surfaces grid ----

TColor tSurfaceGridCells::Colour(int32_t Col, int32_t Row) const {
    if (Col < 0 || Col >= SurfaceColourColumns || Row < 0 || Row >= SurfaceColourRows) return DiagWhite;
    return Colours[static_cast<size_t>(Col * SurfaceColourRows + Row)];
}

void tSurfaceGridCells::SetColour(int32_t Col, int32_t Row, TColor Colour) {
    if (Col < 0 || Col >= SurfaceColourColumns || Row < 0 || Row >= SurfaceColourRows) return;
    Colours[static_cast<size_t>(Col * SurfaceColourRows + Row)] = Colour;
}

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
    for (int32_t c : {3, 5, 7, 9, 10, 11, 12}) g.Cell(c, 1) = "n/a";
    return g;
}

void FillSurfaceGridCells(tSurfaceGridCells& Grid, bool ExtendedDiagnostics, uint32_t QuarterFrame) {
    const auto& boards = VIDODBoards();
    if (!boards) return;
    const auto& surfaces = SurfaceMessengers();
    const size_t count = std::max(surfaces.size(), boards->size());
    const auto status = [&](int32_t Row) {
        bool red = false;
        for (int32_t c = 0; c <= 11; ++c) red = red || Grid.Colour(c, Row) == DiagRed;
        Grid.Cell(12, Row) = red ? "ERR" : "OK";
        Grid.SetColour(12, Row, red ? DiagRed : DiagGreen);
    };
    for (size_t i = 0; i < count; ++i) {
        const int32_t row = static_cast<int32_t>(i) + 1;
        Grid.SetColour(1, row, DiagWhite);
        if (const tSurfaceMessenger* m = i < surfaces.size() ? surfaces[i].get() : nullptr) {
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
        const int32_t temperature = static_cast<int32_t>(std::lround(b->Temperature));
        Grid.SetColour(7, row, UsageColour(temperature));
        Grid.SetColour(10, row, SupplyVoltageColour(b->Voltage));
        Grid.SetColour(11, row, TemperatureColour(static_cast<int32_t>(b->CPULoad)));
        const int32_t own = b->Location + 1;
        if (b->Present) {
            Grid.Cell(3, own) = b->IPAddressText;
            Grid.Cell(5, own) = b->VersionText;
            // A late board shows no readings.
            if (QuarterFrame - b->LastReport > VIDODReportAge) {
                Grid.Cell(9, row) = "...";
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
        status(row);
        if (own != row) status(own);
    }
}

} // namespace zx
