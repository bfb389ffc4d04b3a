#pragma once
// What the diagnostics panel shows of the links and hardware lists: the ports list with the
// average surface temperature, the racks' grid, the Optocore loops' grids, and the surfaces
// and VIDOD status grid with its text colours.
// Everything is read from the links' state; nothing is written back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Utils.h"

namespace zx {

class tSurfaceLink;

// ---- Ports list ----

// Nine rows, captioned "0" to "6" and two empty ones; a row is addressed by the port number of
// the link shown in it. The two uncaptioned rows take the two GPIO/MIDI units.
inline constexpr int32_t PortsListRowCount = 9;
inline constexpr int32_t GPIOMIDIRow1 = 7, GPIOMIDIRow2 = 8;
extern const std::array<const char*, PortsListRowCount> PortsListCaptions;
extern const std::array<const char*, 7> PortsListColumns;

// The six sub-items "hardware", "id", "code", "A", "B", "temp"; none for a row cleared.
struct tPortRow {
    std::vector<std::string> Items;
    uint16_t Temperature = 0;   // counted for the average when not 0
};
// One row for a link: cleared when it is missing or its port is not open. A row that is not
// primary shows "ok" for a side in use and "err" for an idle one (unless SingleEngine).
tPortRow PortRow(const tSurfaceLink* Link, bool Primary, bool SingleEngine);

struct tPortsList {
    std::array<tPortRow, PortsListRowCount> Rows;
    // The average of the non-zero temperatures (integer division); none when there is none.
    std::optional<int32_t> AverageTemperature;
};
// Surface links in their rows, the local I/O board, the switchers and the GPIO/MIDI units. A
// link whose port number lies outside the nine rows is not shown.
tPortsList PortsList(bool SingleEngine);

// ---- Surfaces grid ----

inline constexpr int32_t SurfaceGridColumns = 13;
inline constexpr int32_t SurfaceColourColumns = 14, SurfaceColourRows = 6;
inline constexpr TColor DiagGreen = 0x00FF00, DiagRed = 0x0000FF, DiagYellow = 0x00FFFF, DiagWhite = 0xFFFFFF;
// A report older than this many quarter frames counts as late.
inline constexpr uint32_t VIDODReportAge = 50;

struct tSurfaceGridCells {
    // Row 0 is the header; rows 1-4 at least.
    std::vector<std::array<std::string, SurfaceGridColumns>> Cells;
    // Index column x 6 + row; all white at creation. Rows beyond 5 have no colour of their own.
    std::array<TColor, SurfaceColourColumns * SurfaceColourRows> Colours{};
    TColor Colour(int32_t Col, int32_t Row) const;
    void SetColour(int32_t Col, int32_t Row, TColor Colour);
    std::string& Cell(int32_t Col, int32_t Row);
};
// The creation content: headers, the four Sv8 surfaces in column 1, "n/a" on row 1.
tSurfaceGridCells NewSurfaceGridCells(bool ExtendedDiagnostics);
// Fills from the surface links and the VIDOD list; nothing changes while the list is absent.
void FillSurfaceGridCells(tSurfaceGridCells& Grid, bool ExtendedDiagnostics, uint32_t QuarterFrame);

// ---- I/O grid ----

// Row = rack number 1..49, row 0 the header: "port:name", " id", "ok", "ch", "  code", input
// card slots 1-8 (columns 5-12), output card slots 1-8 (13-20), PSU A (21-24) and B (25-28).
inline constexpr int32_t IOGridColumns = 29;
inline constexpr int32_t IOGridFirstSlot = 5, IOGridFirstVolts = 21;
using tIOGridRow = std::array<std::string, IOGridColumns>;
extern const tIOGridRow IOGridHeaders;
// The " id" text of a rack on the port code: "m" for MADI 1-8, "d" for KPX 1-2, loop "." device
// for an Optocore device; empty for any other port.
std::string RackPortIDText(uint8_t PortCode);
// The row of rack 1..49; none when the rack has no channels (its row is cleared).
std::optional<tIOGridRow> IOGridRow(int32_t nRack);

// ---- Optocore grids ----

inline constexpr int32_t OptoGridColumns = 8;
using tOptoGridRow = std::array<std::string, OptoGridColumns>;
extern const tOptoGridRow OptoGridHeaders;
// One row per present device of loop 0 or 1, in device order.
std::vector<tOptoGridRow> OptocoreGridRows(int32_t Loop);

} // namespace zx
