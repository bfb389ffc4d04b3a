/*
 * Builds a tabbed diagnostics panel and registers the commands that open it, switch the bridge
 * screens' light and control the message logs. The constructor lays out pages and buttons;
 * FormCreate then fits them to the console, adds the page units from the registered makers and
 * sets FCreated, before which GetValues does nothing. The panel forwards its refresh, touch,
 * rescale and periodic calls to those units. One static pointer to the open panel is shared by the
 * commands, the destructor and the unit reset, while FLastPage outlives the panel so that the next
 * one opens on the same page.
 */
#include "settings/forms/DiagnosticsForm.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/Metering.h"
#include "platform/SysTime.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "session/FileSaveThread.h"
#include "session/forms/MainUnit.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/forms/BridgeUnit.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/TouchFram.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Within the main window beside its left strip (the converter's window is 760 x 780).
constexpr int32_t DiagnosticsWidth = 660, DiagnosticsHeight = 600, DiagnosticsPageTop = 36;

// A reference, so that DiagnosticsPanelCommand can store the new panel and give the variable's
// address to it.
TDiagnosticsForm*& DiagnosticsPanelVar() {
    static TDiagnosticsForm* f = nullptr;
    return f;
}

// Written by PageControlChange and read by FormCreate; a unit reset returns it to the first page.
int32_t FLastPage = 0;
// Set while the panel's own button runs a command, which then leaves the panel's refresh out.
bool FPanelCommand = false;

// Kept in order of registration, which is also the order in which FormCreate makes the units.
struct tPageMakers {
    std::vector<std::pair<std::string, tDiagnosticsPageMaker>> Makers;
};
// A static inside the function is built on first use, so a page may register itself during program
// start, before this file's own globals are set up.
tPageMakers& DiagnosticsPageMakers() {
    static tPageMakers m;
    return m;
}

// The registered page makers are left in place, since they belong to the program and not to one
// panel.
[[maybe_unused]] const bool DiagnosticsFormResetRegistered = RegisterUnitReset("DiagnosticsForm", [] {
    DiagnosticsPanelVar() = nullptr;
    FLastPage = 0;
});

void StyleDiagnosticsButton(tPXButton32* B) {
    B->Font().SetName("Arial");
    B->Font().SetHeight(-11);
    B->Font().SetColor(clWhite);
    B->SetAlignment(taCenter);
}

} // namespace

// Registering a known name replaces its maker and keeps its place in the order. A panel already
// open keeps the units it has, as makers are called only in FormCreate.
void RegisterDiagnosticsPage(const std::string& Name, tDiagnosticsPageMaker Maker) {
    auto& makers = DiagnosticsPageMakers().Makers;
    for (auto& [name, maker] : makers)
        if (name == Name) {
            maker = std::move(Maker);
            return;
        }
    makers.emplace_back(Name, std::move(Maker));
}

TDiagnosticsForm* DiagnosticsForm() { return DiagnosticsPanelVar(); }
int32_t& DiagnosticsLastPage() { return FLastPage; }

// ==== Formats ====

std::string FormatSupply(const std::string& Format, double Value) {
    // The format tells the scale: "%.0f" contains ".0" and has its top at 255, while "%.1f" has it
    // at 25.5. So 25.5 gives "HI" with "%.1f" but is printed as a number with "%.0f".
    const double top = Format.find(".0") != std::string::npos ? 255.0 : 25.5;
    // Exact comparison works because 255 and 25.5 have exact binary forms; 25.4 is printed as a
    // number.
    if (Value == top) return "HI";
    if (Value == 0) return "LO";
    char text[64];
    // The format must hold exactly one conversion for a double. Text beyond 63 characters is cut
    // off.
    std::snprintf(text, sizeof text, Format.c_str(), Value);
    return text;
}

// A negative value leaves the caption and colour as they were.
void ShowSupplyOK(tPXLabel32& Readout, int32_t Value) {
    if (Value > 0) {
        Readout.SetCaption("OK");
        Readout.Font().SetColor(0x008000);
    } else if (Value == 0) {
        Readout.SetCaption("ERR");
        // TColor keeps red in the low byte, so this is red and the value above is a dark green.
        Readout.Font().SetColor(0x0000FF);
    }
}

std::string DiagnosticsArchivePath(const std::string& ModelShortName, int32_t Year, int32_t Month, int32_t Day,
                                   int32_t Hour, int32_t Minute, int32_t Second) {
    char text[512];
    // The precision .2 pads with zeros: month 3 and day 7 give 0307, and 9:05:02 gives 090502.
    // Names of one model therefore sort by time.
    std::snprintf(text, sizeof text, "c:\\projects\\%sReport_%4d%.2d%.2d_%.2d%.2d%.2d.vdr", ModelShortName.c_str(), Year,
                  Month, Day, Hour, Minute, Second);
    return text;
}

// ==== Commands ====

void DiagnosticsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TDiagnosticsForm*& form = DiagnosticsPanelVar();
    // The toggle is settled before the broadcast, so the receivers get 0 or 1 and end in the same
    // state as this panel, whatever theirs was.
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) {
            // The panel is made only when there is none; otherwise the existing one is shown again
            // with its state.
            form = CreateForm<TDiagnosticsForm>(MainUnit().MainForm);
            form->SetVarPointer(&form);
        }
        form->Show();
        // Above the session grid that fills the main window.
        form->BringToFront();
    } else if (Value == 2) {
        // Close may free the panel, so the other branch must not run after it.
        if (form && form->IsOnTop()) form->Close();
        else if (form) form->BringToFront();
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(DiagnosticsCommandSection, dcPanel, Index, false, Value);
    // Set after every call, also when the value changed nothing here.
    ViewsChanged() = true;
}

void InternalLightCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, bool FromPanel) {
    // The first screen decides a toggle and the rest follow: with screen 0 black and screen 1
    // white, both end up white. The panel's colour is the only record of the light's state.
    if (Value < 0) {
        if (TBridgeForm* first = BridgeScreen(0)) Value = first->LightPanel->Color() == clBlack ? 1 : 0;
    }
    for (int32_t s = 0; s < 4; ++s)
        if (TBridgeForm* screen = BridgeScreen(s)) screen->LightPanel->SetColor(Value != 0 ? clWhite : clBlack);
    // A command from elsewhere must update the open panel; one started by the panel's own button
    // must not.
    if (TDiagnosticsForm* panel = DiagnosticsForm(); panel && !FromPanel && !FPanelCommand) panel->GetValues();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(DiagnosticsCommandSection, SubID, Index, true, Value);
}

void ShowDiagnosticsPage(int32_t Page) {
    if (TDiagnosticsForm* panel = DiagnosticsForm()) panel->PageControl->SetActivePageIndex(Page);
}

void RegisterDiagnosticsCommands() {
    tCommandList& list = CommandList();
    // The panel command stands for the whole set: once it is found, all the others are taken as
    // registered.
    if (list.Find(DiagnosticsCommandSection, dcPanel)) return;
    list.CreateItem(DiagnosticsCommandSection, dcPanel, "Diagnostics panel", 203,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        DiagnosticsPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
    // One handler serves all the logs, as SubID tells which one is meant.
    const auto log = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        DiagnosticsLogCommand(SubID, Index, ToNetwork, Value);
        if (TDiagnosticsForm* panel = DiagnosticsForm(); panel && !FPanelCommand) panel->GetValues();
    };
    // Passes false for FromPanel even for the panel's own button; that case is recognised by
    // FPanelCommand instead.
    const auto light = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        InternalLightCommand(SubID, Index, Value, ToNetwork, false);
    };
    const struct {
        uint16_t SubID;
        const char* Description;
    } rows[] = {{1, "Log Audio messages"},        {2, "Log Serial Port messages"},  {4, "Log Tally messages"},
                {3, "Log Error messages"},        {5, "Log Network messages"},      {6, "Log Waves messages"},
                {7, "Log Optocore events"},       {8, "Log Optocore messages"},     {9, "Internal Light"},
                {10, "Log OSC messages"},         {11, "Log KPX messages"},         {12, "Log All Audio messages"},
                {13, "Log Audio Meter messages"}, {14, "Log SurfaceObject messages"}, {15, "Log Surface LCD meters"}};
    for (const auto& r : rows) {
        // The light shares the table with the logs but needs its own handler, so it is picked out
        // by its number.
        if (r.SubID == dcInternalLight) list.CreateItem(DiagnosticsCommandSection, r.SubID, r.Description, 0, light, 0, 1);
        else list.CreateItem(DiagnosticsCommandSection, r.SubID, r.Description, 0, log, 0, 1);
    }
}

// ==== The panel ====

TDiagnosticsForm::TDiagnosticsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    // The page control and its sheets must exist before the buttons, which are made on the form
    // and then moved to a sheet; their positions count from that sheet's corner.
    SetName("DiagnosticsForm");
    SetClientWidth(DiagnosticsWidth);
    SetClientHeight(DiagnosticsHeight);
    SetTitle("Diagnostics");

    PageControl = zx::Make<TPageControl>(this);
    PageControl->SetName("PageControl");
    PageControl->SetParent(this);
    // Touches on the page control have to reach the form, whose TouchForm picks the tab.
    PassPointerMessagesToParent(*PageControl);
    // A margin of 4 on three sides and the strip of 36 above for the report button give 652 by
    // 560.
    PageControl->SetBounds(4, DiagnosticsPageTop, DiagnosticsWidth - 8, DiagnosticsHeight - DiagnosticsPageTop - 4);
    HardwareSheet = PageControl->AddPage("HardwareSheet", "Console");
    AudioSheet = PageControl->AddPage("AudioSheet", "Engine");
    SurfacesSheet = PageControl->AddPage("SurfacesSheet", "Surfaces");
    IOSheet = PageControl->AddPage("IOSheet", "Audio I/O");
    OptocoreSheet = PageControl->AddPage("OptocoreSheet", "Optocore");
    QueuesSheet = PageControl->AddPage("QueuesSheet", "Queues");
    LoggingSheet = PageControl->AddPage("LoggingSheet", "Logging");

    ButtonReport = MakeButton(this, "ButtonReport", "Collect_Diagnostics", DiagnosticsWidth - 180, 4, 110, 28, false);
    StyleDiagnosticsButton(ButtonReport);
    ButtonReport->OnChange = [this](TObject* S) { ButtonReportChange(S); };

    // The handler is passed as a pointer to a member and captured by value. B is a reference to
    // the form's field and is used only while building, so the stored handler does not capture it.
    // The buttons are 110 wide and 120 apart.
    const auto engineButton = [this](tPXButton32*& B, const char* Name, const char* Caption, int32_t Left,
                                     void (TDiagnosticsForm::*Handler)(TObject*)) {
        B = MakeButton(this, Name, Caption, Left, 440, 110, 40, false);
        B->SetParent(AudioSheet);
        StyleDiagnosticsButton(B);
        B->OnChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
    };
    engineButton(ISAResetButton, "ISAResetButton", "Reset_Engine", 10, &TDiagnosticsForm::ISAResetButtonChange);
    engineButton(RebootEngineButton, "RebootEngineButton", "Reboot_Engine Only", 130,
                 &TDiagnosticsForm::RebootEngineButtonChange);
    engineButton(ClearEngineButton, "ClearEngineButton", "Clear &_Reboot Engine", 250,
                 &TDiagnosticsForm::ClearEngineButtonChange);
    engineButton(ResendEngineButton, "ResendEngineButton", "Resend All_Parameters", 370,
                 &TDiagnosticsForm::ResendEngineButtonChange);
    const auto downloadButton = [this](tPXButton32*& B, const char* Name, const char* Caption, int32_t Left) {
        B = MakeButton(this, Name, Caption, Left, 486, 110, 40, false);
        B->SetParent(AudioSheet);
        StyleDiagnosticsButton(B);
        // Hidden and disabled as designed: never shown.
        B->SetVisible(false);
        B->SetEnabled(false);
        B->OnChange = [this](TObject* S) { DownloadButtonChange(S); };
    };
    downloadButton(DownloadHostButton, "DownloadHostButton", "Download", 10);
    downloadButton(DownloadFX1Button, "DownloadFX1Button", "Download FX", 130);
    downloadButton(DownloadFPGAButton, "DownloadFPGAButton", "Download FPGA", 250);

    BuildConsolePage();
    BuildEnginePage();
    InternalLightButton = MakeButton(this, "InternalLightButton", "internal light", 10, 260, 90, 28, true);
    InternalLightButton->SetParent(HardwareSheet);
    StyleDiagnosticsButton(InternalLightButton);
    // The command's section sits in the upper 16 bits and its number in the lower 16: section 1
    // with number 9 would be 0x00010009.
    InternalLightButton->MessageHeader = (uint32_t(DiagnosticsCommandSection) << 16) | dcInternalLight;
    InternalLightButton->OnChange = [this](TObject* S) { PanelCommandButtonChange(S); };
}

TDiagnosticsForm::~TDiagnosticsForm() {
    // The page units let go of what they hooked before the controls go.
    FPages.clear();
    if (DiagnosticsPanelVar() == this) DiagnosticsPanelVar() = nullptr;
}

// Null when no component has the name or when it is not a control. Label, Meter and Indicator also
// give null when the control is of another kind.
TControl* TDiagnosticsForm::Control(const std::string& Name) const {
    return dynamic_cast<TControl*>(FindComponent(Name));
}
tPXLabel32* TDiagnosticsForm::Label(const std::string& Name) const { return dynamic_cast<tPXLabel32*>(Control(Name)); }
tVMeter32* TDiagnosticsForm::Meter(const std::string& Name) const { return dynamic_cast<tVMeter32*>(Control(Name)); }
tIndicator32* TDiagnosticsForm::Indicator(const std::string& Name) const {
    return dynamic_cast<tIndicator32*>(Control(Name));
}

// The order matters: pages are removed first, the units are then made, and Rescale follows so that
// their controls are scaled too. Only then is the last page chosen.
void TDiagnosticsForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The page control: owner-drawn tabs, and every sheet dark.
    PageControl->SetColor(TPageControl::TabColour);
    for (TTabsheet* sheet : PageControl->Pages) sheet->SetColor(TTabsheet::SheetColour);
    const tDiagnosticsConsole& console = DiagnosticsConsole();
    if (!console.OptocoreInUse) PageControl->RemovePage(OptocoreSheet);
    // Without extended diagnostics the four engine buttons are hidden and the Logging page is
    // taken out.
    const bool extended = console.ExtendedDiagnostics;
    for (tPXButton32* b : {ISAResetButton, RebootEngineButton, ClearEngineButton, ResendEngineButton}) b->SetVisible(extended);
    if (!extended) PageControl->RemovePage(LoggingSheet);
    InternalLightButton->SetVisible(false);
    ShowForConsole();
    // An empty maker is skipped, and a maker may return nothing when it has no unit for this
    // panel.
    for (const auto& [name, maker] : DiagnosticsPageMakers().Makers)
        if (maker)
            if (auto page = maker(*this)) FPages.push_back(std::move(page));
    Rescale();
    PageControl->SetActivePageIndex(FLastPage);
    // Connected after the page has been chosen, so that restoring FLastPage does not run the
    // handler.
    PageControl->OnChange = [this](TObject* S) { PageControlChange(S); };
    if (ScreenSwitchState().SingleScreenMode) {
        ButtonReport->SetEnabled(false);
        ButtonReport->SetVisible(false);
    }
    // Set last, so a refresh arriving during the creation is ignored.
    FCreated = true;
}

void TDiagnosticsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The member is emptied before Close, so whatever runs during the closing no longer finds the
    // confirmation there.
    if (tConfirmForm* f = std::exchange(ConfirmForm, nullptr)) f->Close();
    TTouchForm::FormClose(Sender, Action);
}

void TDiagnosticsForm::GetValues() {
    if (!FCreated) return;
    InternalLightButton->SetValue([] {
        TBridgeForm* first = BridgeScreen(0);
        return first && first->LightPanel->Color() == clWhite ? 1 : 0;
    }());
    RefreshConsolePage();
    RefreshEnginePage();
    for (const auto& page : FPages) page->GetValues();
}

void TDiagnosticsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base's touch handling can close and free this form, for instance from its close button.
    // The weak pointer then expires, and no member may be used.
    std::weak_ptr<bool> alive = AliveToken();
    TTouchForm::TouchForm(State, X, Y);
    if (!alive.lock()) return;
    // A page is chosen by touch as by the mouse. The touch picks the tab itself too: without a
    // main touch screen the framework posts no mouse action.
    const TPoint p{X - PageControl->Left(), Y - PageControl->Top()};
    // Only the strip of tabs counts; touches on the sheets below go on to the page units.
    if (PageControl->BoundsRect().Contains({X, Y}) && p.Y < TPageControl::TabHeight) {
        PassToMouse(State, X, Y);
        // Only the first contact selects a tab, so sliding a finger along the strip does not turn
        // pages.
        if (State == tsTouch) PageControl->SelectTabAt(p);
    }
    for (const auto& page : FPages) page->TouchForm(State, X, Y);
}

// The units run on every call, but of the panel's own pages only the visible one is updated.
void TDiagnosticsForm::QFProcess() {
    for (const auto& page : FPages) page->QFProcess();
    if (!FCreated) return;
    TTabsheet* shown = PageControl->ActivePage();
    if (shown == HardwareSheet) {
        // The controls are looked up by name and used without a null test, so renaming one on the
        // console page must be matched here.
        UpdateRunningWheel(*Indicator("HardwareWheel"), *Label("HardwareWheelLabel"));
        Label("TimecodeQFLabel")->SetCaption(std::to_string(QuarterFrameCounter()));
    } else if (shown == AudioSheet) {
        UpdateRunningWheel(*Indicator("AudioWheel"), *Label("AudioWheelLabel"));
    }
}

// The wheel's own value is the state: the next step is worked out from it and from whether the
// engine runs. The caption is set only when the text differs, as this runs again and again.
void TDiagnosticsForm::UpdateRunningWheel(tIndicator32& Wheel, tPXLabel32& Label) {
    Wheel.SetValue(NextRunningWheel(Wheel.Value(), DiagnosticsConsole().EngineRunning));
    const char* text = RunningWheelText(Wheel.Value());
    if (Label.Caption() != text) Label.SetCaption(text);
}

void TDiagnosticsForm::Rescale() {
    const int32_t ppi = TouchServices().PixelsPerInch;
    // At 96 the design sizes are right as they are, and the units' Rescale is not called either.
    // At 144 the panel's 660 by 600 becomes 990 by 900.
    if (ppi == 96) return;
    ScaleBy(ppi, 96);
    // The sheets fill the page control below its tabs, whatever the scaling made of them.
    const TRect sheets = PageControl->SheetRect();
    for (TTabsheet* sheet : PageControl->Pages) sheet->SetBounds(sheets.Left, sheets.Top, sheets.Width(), sheets.Height());
    for (const auto& page : FPages) page->Rescale();
}

void TDiagnosticsForm::BackgroundProcess() {
    for (const auto& page : FPages) page->BackgroundProcess();
}

// The flag covers only commands that run inside this call; one carried out later would refresh the
// panel again.
void TDiagnosticsForm::PanelCommandButtonChange(TObject* Sender) {
    FPanelCommand = true;
    CommandButtonChange(Sender);
    FPanelCommand = false;
}

void TDiagnosticsForm::PageControlChange(TObject*) { FLastPage = PageControl->ActivePageIndex(); }

void TDiagnosticsForm::ButtonReportChange(TObject*) {
    // Only the press counts. Setting the button back to 0 at the end may call this handler again,
    // and this line stops it.
    if (ButtonReport->Value() != 1) return;
    // The file name is joined straight to ProgramFolder, with no separator added.
    SaveConsoleSession(Globals().ProgramFolder + "_session.ses", false);
    // The clock is read once, so the date and time in the name belong together even across
    // midnight.
    const TLocalTime t = LocalTimeNow();
    const std::string path = DiagnosticsArchivePath(ConsoleModel(Session().ConsoleType).ShortName, t.Year, t.Month,
                                                    t.Day, t.Hour, t.Minute, t.Second);
    // The path is set before the save form is shown, so the form has it when it opens.
    DiagnosticsSaveFormCalls().SetReturnPath(path);
    DiagnosticsSaveFormCalls().ShowDiagnosticsSaveForm();
    ButtonReport->SetValue(0);
}

void TDiagnosticsForm::RebootEngineButtonChange(TObject*) {
    // The list is stopped before the engine is touched, as in the reset and clear handlers. Of
    // these handlers only ResendEngineButtonChange starts it again.
    DMAList().Stop();
    BootEngineProcessor(0, 0);
}

void TDiagnosticsForm::ISAResetButtonChange(TObject*) {
    DMAList().Stop();
    ResetEngine();
}

void TDiagnosticsForm::ClearEngineButtonChange(TObject*) {
    DMAList().Stop();
    ClearEngine();
}

void TDiagnosticsForm::ResendEngineButtonChange(TObject*) {
    // The list must run before anything is sent. The bridge list goes first, then the controls of
    // all channel types, then the engine command; without a console only the controls are left
    // out.
    DMAList().Start();
    BridgeList().Send();
    if (tConsole* console = Session().Console.get()) {
        tChannelTypeSet all;
        all.set();
        ResendControls(*console, all);
    }
    tEngineHeader header{};
    InitEngineHeader(22, header);
    SendEngineCommand(0, header, 1);
}

void TDiagnosticsForm::DownloadButtonChange(TObject* Sender) {
    // Only a confirmation whose answer does nothing: open it, or close it again.
    if (ConfirmForm) {
        tConfirmForm* f = std::exchange(ConfirmForm, nullptr);
        f->Close();
        return;
    }
    auto* button = dynamic_cast<TControl*>(static_cast<TComponent*>(Sender));
    if (!button) return;
    // The callback empties the member for either answer, so the next press opens a new question
    // instead of closing one that is gone.
    ConfirmForm = ShowConfirmForm(this, button->BoundsRect(), "Download?", nullptr, [this](tConfirmForm*, bool) {
        ConfirmForm = nullptr;
    });
}

void TDiagnosticsForm::CloseButtonChange(TObject*) {
    BringToFront();
    // Last, because it closes this panel; the value true also passes the closing on to the
    // network.
    DiagnosticsPanelCommand(0, 0, true);
}

} // namespace zx
