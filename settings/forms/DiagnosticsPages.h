#pragma once
// The diagnostics panel's views of links and queues and its logging switches, each built on
// the page (sheet) the panel hands it: the ports list of the Console page, the racks' grid of
// the Audio I/O page, the two loop grids of the Optocore page, the surfaces grid
// and connection log of the Surfaces page, the eight queue traces of the Queues page and the
// Logging page's switches and engine message tools.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Listeners.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/DiagnosticsPorts.h"
#include "settings/forms/DiagnosticsTraces.h"
#include "ui/Indicators32.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"

namespace zx {

// The ports list ("Console" page) with the average surface temperature.
// The grids' colours, shared with the surfaces grid: the header row's gradient (top, bottom)
// and the cells' fill; their texts are white.
inline constexpr TColor DiagGridGradientStart = 0x404040, DiagGridGradientEnd = 0x141414, DiagGridColour = 0x202020;
// A cell of a diagnostics grid: the header row in the gradient with bold text, the other rows
// in the grid colour with their text in TextColour.
void DrawDiagnosticsGridCell(TStringGrid& Grid, int32_t ACol, int32_t ARow, const TRect& Rect, TColor TextColour);
// Column and row sizes at the screen density; the scroller stays beside the grid and covers
// its rows.
void RefitDiagnosticsGrid(TStringGrid& Grid, tVScroller32& Scroller);

// A white caption on a page's sheet, and a page's touch button (36 high, lit orange).
tPXLabel32* DiagnosticsPageLabel(TComponent* Owner, TWinControl& Sheet, const std::string& Caption, int32_t Left,
                                 int32_t Top, int32_t Width, int32_t Height);
tPXButton32* DiagnosticsPageButton(TComponent* Owner, TWinControl& Sheet, const std::string& Caption, int32_t Left,
                                   int32_t Top, int32_t Width, bool Latching, TNotifyEvent OnChange);

class tDiagnosticsPortsList {
public:
    tDiagnosticsPortsList(TComponent* Owner, TWinControl& Sheet, int32_t Left, int32_t Top);
    TStringGrid* PortsListView = nullptr;   // editing refused
    tPXLabel32* AverageTemperatureLabel = nullptr;
    void FillPortsListView(bool SingleEngine);
};

// The racks and their cards and supplies ("Audio I/O" page), one row per rack number, with
// its touch scroller.
class tDiagnosticsIOPage {
public:
    tDiagnosticsIOPage(TComponent* Owner, TWinControl& Sheet);
    TStringGrid* IOGrid = nullptr;
    tVScroller32* IOScroller = nullptr;
    // "input cards", "output cards", "PSU A" and "PSU B" over their columns.
    std::array<tPXLabel32*, 4> HeaderLabels{};
    void FillIOGrid();
    void IOScrollerChange(TObject* Sender);
    void IOGridTopLeftChanged(TObject* Sender);
    // Each header label over the shown part of its columns, just above the grid; hidden while
    // none of them shows.
    void LayoutHeaderLabels();
    void Rescale();
};

// The devices of Optocore loops 1 and 2 ("Optocore" page), each grid with its touch scroller.
class tDiagnosticsOptocorePage {
public:
    tDiagnosticsOptocorePage(TComponent* Owner, TWinControl& Sheet);
    TStringGrid* OptoAGrid = nullptr;
    TStringGrid* OptoBGrid = nullptr;
    tVScroller32* OptoAScroller = nullptr;
    tVScroller32* OptoBScroller = nullptr;
    // Loop 0 or 1.
    void FillOptocoreGrid(int32_t Loop);
    void OptoAScrollerChange(TObject* Sender);
    void OptoBScrollerChange(TObject* Sender);
    void Rescale();
};

// The surfaces and VIDOD status grid and the connection log ("Surfaces" page). While it exists
// it receives the surface links' connection log lines.
class tDiagnosticsSurfacesPage {
public:
    tDiagnosticsSurfacesPage(TComponent* Owner, TWinControl& Sheet, bool ExtendedDiagnostics);
    ~tDiagnosticsSurfacesPage();
    tDiagnosticsSurfacesPage(const tDiagnosticsSurfacesPage&) = delete;
    tDiagnosticsSurfacesPage& operator=(const tDiagnosticsSurfacesPage&) = delete;

    TStringGrid* SurfaceStatusGrid = nullptr;
    // "IP Address", "Firmware", "Temperature", "Link Status", "Other".
    std::array<tPXLabel32*, 5> GroupHeaders{};
    TMemo* ConnectionLogMemo = nullptr;
    tSurfaceGridCells Cells;
    // The header row's gradient (top, bottom) and the cells' fill.
    TColor GradientStart = DiagGridGradientStart, GradientEnd = DiagGridGradientEnd, GridColour = DiagGridColour;

    void FillSurfacesGrid(uint32_t QuarterFrame);
    void SurfaceStatusGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                   TGridDrawState State);
    void LayoutSurfaceTab();
    // "date time: text", while the connection log is visible.
    void AddConnectionLogLine(const std::string& Text);

private:
    void ShowCells();
    bool FExtended = false;
    std::function<void(const std::string&)> FOldLogProc;
};

// The eight load traces and their labels ("Queues" page).
class tDiagnosticsQueuesPage {
public:
    tDiagnosticsQueuesPage(TComponent* Owner, TWinControl& Sheet, bool ExtendedDiagnostics);
    std::array<tPXBevel32*, TraceCount> Bevels{};
    std::array<tTrace*, TraceCount> Traces{};
    std::array<tPXLabel32*, TraceCount> Labels{};
    tPXLabel32* FromSurfaceLabel = nullptr;
    tPXLabel32* ToSurfaceLabel = nullptr;
    tPXLabel32* EngineQueueLabel = nullptr;

    // Each quarter frame.
    void StoreTraces(tDiagnosticsPanelValues& Values, uint32_t QuarterFrame);
    void DisplayTraces();
    void GetEngineQueueSizes();
};

// The logging switches and engine message tools ("Logging" page). Buttons marked with a
// command execute it; their lit state follows the switches at every refresh.
class tDiagnosticsLoggingPage {
public:
    // ExecuteCommand runs a command button's command (the panel's, which knows it came from
    // the panel).
    tDiagnosticsLoggingPage(TComponent* Owner, TWinControl& Sheet, TNotifyEvent ExecuteCommand);

    struct tCommandButton {
        uint16_t SubID;
        tPXButton32* Button;
    };
    std::vector<tCommandButton> CommandButtons;
    tPXButton32* AllMessagesButton = nullptr;
    tPXButton32* AudioMetersButton = nullptr;
    tPXButton32* SurfaceMetersButton = nullptr;
    tPXButton32* TemperatureLogButton = nullptr;
    tPXButton32* SpecificMessageButton = nullptr;
    TEdit* LogHeaderEdit1 = nullptr;
    TEdit* LogHeaderEdit2 = nullptr;
    tPXButton32* CycleMetersButton = nullptr;
    tPXButton32* ListMetersButton = nullptr;
    tPXButton32* ListChannelsButton = nullptr;
    tPXButton32* ListSurfaceObjectsButton = nullptr;
    tPXButton32* ListSharcFXResourcesButton = nullptr;
    tPXButton32* SendCommandsButton = nullptr;
    TMemo* CommandsMemo = nullptr;
    tPXButton32* RemoteDevicesButton = nullptr;
    // Shown only with the program's controller-export switch, which is off.
    tPXButton32* ExportControllersButton = nullptr;
    // Hidden: nothing shows it.
    tPXButton32* MorseDiagsButton = nullptr;
    bool MorseDiags = false;
    // "Send 0..255": the rotary's value goes to the engine under the two header words typed
    // "with header"; the readout shows the value sent.
    tRotary32* SendRotary = nullptr;
    TEdit* SendHeaderEdit1 = nullptr;
    TEdit* SendHeaderEdit2 = nullptr;
    tPXLabel32* SendValueLabel = nullptr;

    tPXButton32* ButtonOf(uint16_t SubID) const;
    void UpdateButtons();

    void CommandButtonChange(TObject* Sender);
    TNotifyEvent ExecuteCommand;
    void TemperatureLogButtonChange(TObject* Sender);
    void SpecificMessageButtonChange(TObject* Sender);
    void CycleMetersButtonChange(TObject* Sender);
    void ListMetersButtonChange(TObject* Sender);
    void ListChannelsButtonChange(TObject* Sender);
    void ListSurfaceObjectsButtonChange(TObject* Sender);
    // The effect DSPs' resource accounts, each under its processor's "SHARC" number.
    void ListSharcFXResourcesButtonChange(TObject* Sender);
    void SendCommandsButtonChange(TObject* Sender);
    void RemoteDevicesButtonChange(TObject* Sender);
    void ExportControllersButtonChange(TObject* Sender);
    void MorseDiagsButtonChange(TObject* Sender);
    void SendRotaryChange(TObject* Sender);
};

} // namespace zx
