#pragma once
// The "Diagnostics" touch panel: seven pages showing the engine, the supplies, the local I/O
// board, the racks and cards, the Optocore loops, the surfaces and the internal queues, with
// the engineer's tools (logging switches, engine resets, the diagnostics archive). The panel
// only displays and sends; beyond its display values it keeps the remembered page.
//
// The pages other than "Console" and "Engine" are filled by page units of their own: each
// registers a maker (RegisterDiagnosticsPage) whose page object the panel makes after its own
// creation, parents its controls to the panel's sheet, and is asked along in every refresh,
// touch, quarter-frame tick and background pass. A page object lives as long as the panel.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Upward.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/forms/PageControls.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;
class tVMeter32;

// The page indexes in designed order (a removed page shifts the ones after it).
inline constexpr int32_t dpConsole = 0, dpEngine = 1, dpSurfaces = 2, dpAudioIO = 3, dpOptocore = 4, dpQueues = 5,
                         dpLogging = 6;

class TDiagnosticsForm;

// A page unit's part of the panel.
class tDiagnosticsPage {
public:
    virtual ~tDiagnosticsPage() = default;
    // The panel's refresh.
    virtual void GetValues() {}
    // After the panel's own touch handling: client co-ordinates, touch states of TTouchForm.
    virtual void TouchForm(uint8_t /*State*/, int32_t /*X*/, int32_t /*Y*/) {}
    virtual void QFProcess() {}
    virtual void BackgroundProcess() {}
    // After the panel has been scaled to the screen density.
    virtual void Rescale() {}
};
// Made once the panel's own controls exist (its sheets, with the pages already removed that
// the console does not have).
using tDiagnosticsPageMaker = std::function<std::unique_ptr<tDiagnosticsPage>(TDiagnosticsForm& Form)>;
// The page unit named Name makes its page with Maker on every new panel, in order of first
// registration; registering a name again replaces its maker.
void RegisterDiagnosticsPage(const std::string& Name, tDiagnosticsPageMaker Maker);

// The save form of the diagnostics archive, opened by "Collect_Diagnostics".
class tDiagnosticsSaveFormCalls {
public:
    virtual ~tDiagnosticsSaveFormCalls() = default;
    // The archive path the save form proposes and comes back with.
    virtual void SetReturnPath(const std::string& /*Path*/) {
        NoteUnregisteredCall("DiagnosticsSaveForm.SetReturnPath");
    }
    virtual void ShowDiagnosticsSaveForm() { NoteUnregisteredCall("DiagnosticsSaveForm.ShowDiagnosticsSaveForm"); }
};
inline tDiagnosticsSaveFormCalls& DiagnosticsSaveFormCalls() { return tUpward<tDiagnosticsSaveFormCalls>::Get(); }

class TDiagnosticsForm : public TTouchForm {
public:
    explicit TDiagnosticsForm(TComponent* AOwner);
    ~TDiagnosticsForm() override;

    TPageControl* PageControl = nullptr;
    TTabsheet *HardwareSheet = nullptr, *AudioSheet = nullptr, *SurfacesSheet = nullptr, *IOSheet = nullptr,
              *OptocoreSheet = nullptr, *QueuesSheet = nullptr, *LoggingSheet = nullptr;

    tPXButton32* ButtonReport = nullptr;
    tPXButton32* InternalLightButton = nullptr;
    tPXButton32* RebootEngineButton = nullptr;
    tPXButton32* ISAResetButton = nullptr;
    tPXButton32* ClearEngineButton = nullptr;
    tPXButton32* ResendEngineButton = nullptr;
    tPXButton32* DownloadHostButton = nullptr;
    tPXButton32* DownloadFX1Button = nullptr;
    tPXButton32* DownloadFPGAButton = nullptr;
    // The download buttons' confirmation while it is open.
    tConfirmForm* ConfirmForm = nullptr;
    // The power-supply panel of the "Console" page (hidden) with the computer's readouts, and
    // the Aurora links of the Engine page.
    TPanel* PSUPanel = nullptr;
    TPanel* AuroraPanel = nullptr;

    // A control of the panel by its name; null when it has none.
    TControl* Control(const std::string& Name) const;
    tPXLabel32* Label(const std::string& Name) const;
    tIndicator32* Indicator(const std::string& Name) const;
    tVMeter32* Meter(const std::string& Name) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // The quarter-frame tick (the page units', then the running wheel of the page shown and,
    // on the "Console" page, the "timecode QF" readout) and the console's background pass.
    void QFProcess();
    void BackgroundProcess();
    // At a screen density other than 96 dots per inch: the panel scaled to it, and the page
    // units' grids refitted.
    void Rescale();
    // While the engine reports running the wheel steps through its eight glyphs; else it rests.
    void UpdateRunningWheel(tIndicator32& Wheel, tPXLabel32& Label);

    void PageControlChange(TObject* Sender);
    // The generic command button, its command knowing it came from the panel.
    void PanelCommandButtonChange(TObject* Sender);
    void ButtonReportChange(TObject* Sender);
    void RebootEngineButtonChange(TObject* Sender);
    void ISAResetButtonChange(TObject* Sender);
    void ClearEngineButtonChange(TObject* Sender);
    void ResendEngineButtonChange(TObject* Sender);
    void DownloadButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

    // The "Console" and Engine pages: their readouts (named controls), what this console shows
    // of them, and their refresh.
    void BuildConsolePage();
    void BuildEnginePage();
    void ShowForConsole();
    void RefreshConsolePage();
    void RefreshEnginePage();
    // A readout label Name on the sheet, with a caption label Name + "Caption" before it.
    tPXLabel32* AddReadout(TWinControl* Sheet, const std::string& Name, const std::string& Caption, int32_t Left,
                           int32_t Top, int32_t Width);
    // A temperature meter at Temperature x 256 / 100, its colour positions by the usage colour.
    void ShowTemperature(tVMeter32& Meter, int32_t Temperature, std::string& Positions);
    tIndicator32* AddIndicator(TWinControl* Sheet, const std::string& Name, const std::string& Caption, int32_t Left,
                               int32_t Top);
    // A running wheel Name at rest, with its label Name + "Label" after it.
    tIndicator32* AddRunningWheel(TWinControl* Sheet, const std::string& Name, int32_t Left, int32_t Top);

    // The page objects the page units made, in registration order.
    const std::vector<std::unique_ptr<tDiagnosticsPage>>& PageUnits() const { return FPages; }

private:
    std::vector<std::unique_ptr<tDiagnosticsPage>> FPages;
    bool FCreated = false;
};

// The open panel; null when none.
TDiagnosticsForm* DiagnosticsForm();
// The page shown when the panel opens next; kept when the panel closes.
int32_t& DiagnosticsLastPage();

// 700/0: below 0 toggles; 0 closes, 1 opens, 2 closes the panel on top or brings it to the
// front; with ToNetwork passed on to mirrored consoles.
void DiagnosticsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 700/9: below 0 toggles the bridge screens' light; non-zero white, 0 black.
void InternalLightCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromPanel);
// Section 700 in its designed order.
void RegisterDiagnosticsCommands();
// The open panel's page: selects it when it still exists.
void ShowDiagnosticsPage(int32_t Page);

// Readout formats.
// "HI" at the format's top value (255 for a format holding ".0", else 25.5), the value
// formatted when non-zero, else "LO".
std::string FormatSupply(const std::string& Format, double Value);
// "OK" in green for a positive value, "ERR" in red for 0; a negative value changes nothing.
void ShowSupplyOK(tPXLabel32& Readout, int32_t Value);
// A temperature meter's four colour positions for the usage colour of the temperature: red
// 3,0,0,0; green or lime 3,0,255,255; yellow 3,0,0,255; aqua the Last ones.
std::string TemperatureColourPositions(int32_t Temperature, const std::string& Last);
// The default archive path for the console type's model short name at a local time.
std::string DiagnosticsArchivePath(const std::string& ModelShortName, int32_t Year, int32_t Month, int32_t Day,
                                   int32_t Hour, int32_t Minute, int32_t Second);

} // namespace zx
