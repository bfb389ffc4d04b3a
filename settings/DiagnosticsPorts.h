#pragma once
// What the diagnostics panel shows of the links and hardware lists: the ports list with the
// average surface temperature, and the surfaces and VIDOD status grid with its text colours.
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

} // namespace zx
