/*
 * Shows the report of the loaded session in one floating panel, and lets the user edit, save and
 * print it. SessionReportCommand opens, raises and closes the single instance held in a static
 * pointer, and the close button goes through it too, so the network hears of the step. An include
 * button writes its setting outside the form and GetValues then rebuilds the whole text, which
 * discards typed changes. Saving runs the other way: EditorReport reads the edited text back into
 * a report, and that is what reaches the file.
 */
#include "settings/forms/SessionReportForm.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "session/ConsoleDrives.h"
#include "session/forms/MainUnit.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr TColor RefreshButtonColour = 4276545;
// Print margins in inches: half an inch but at the top.
constexpr TPrintMargins ReportPrintMargins{0.5, 0.2, 0.5, 0.5};

// Returns a reference, so callers can assign the pointer and hand out its address. Null means no
// panel is open; FormClose, the destructor and the unit reset each put it back to null.
TSessionReportForm*& ReportForm() {
    static TSessionReportForm* f = nullptr;
    return f;
}

// The flag exists so that the registration runs during static initialisation. The reset only drops
// the pointer and does not free the form.
[[maybe_unused]] const bool SessionReportFormResetRegistered =
    RegisterUnitReset("SessionReportForm", [] { ReportForm() = nullptr; });

// Works byte by byte, so the result has the same length as the input. The cast to unsigned char is
// needed because std::tolower is undefined for negative char values.
std::string LowerText(std::string Text) {
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

// Every "Snapshot", in any letter case, as the console's word for it.
std::string WithSnapshotWord(const std::string& Caption) {
    // Lower-casing keeps the length, so one index serves both strings: matches are sought in the
    // lower-case copy, while other characters are copied from the original with their case. If the
    // word were "Cue", "Snapshots" would become "Cues". Near the end, compare takes a shorter
    // piece, which cannot equal the key.
    const std::string lower = LowerText(Caption);
    const std::string key = "snapshot";
    std::string out;
    size_t i = 0;
    while (i < Caption.size()) {
        if (lower.compare(i, key.size(), key) == 0) {
            out += Globals().SnapshotWord;
            i += key.size();
        } else {
            out += Caption[i++];
        }
    }
    return out;
}

void StyleButton(tPXButton32* B) {
    B->Font().SetName("Arial");
    B->Font().SetHeight(-11);
    B->Font().SetColor(clWhite);
    B->SetAlignment(taCenter);
}

bool PrintOffered() { return Globals().OffLineMode && ScreenSwitchState().SingleScreenMode; }

} // namespace

TSessionReportForm* SessionReportForm() { return ReportForm(); }

// A negative Value is turned into 0 or 1 before anything else, so what is broadcast is a definite
// open or close and a mirror whose panel differs is not toggled the wrong way. Values above 2
// return without a broadcast. Value 2 with no panel open changes nothing here but is still sent
// on.
void SessionReportCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSessionReportForm*& form = ReportForm();
    // 1.
    if (Value < 0) Value = form ? 0 : 1;
    // 2.
    if (Value == 0) {
        // form refers to the static pointer itself, so once FormClose has cleared it, the test in
        // step 3 sees null and does not touch the closed panel.
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) {
            form = CreateForm<TSessionReportForm>(MainUnit().MainForm);
            form->SetVarPointer(&form);
        }
        form->Show();
    } else if (Value == 2) {
        // The panel is closed only when it is already on top; one that is covered by another form
        // is raised instead and stays open.
        if (form && form->IsOnTop()) form->Close();
        else if (form) form->BringToFront();
    } else {
        return;
    }
    // 3.
    if (form) {
        // Runs when the panel is still there after step 2, thus also when an open panel is shown
        // again or raised: the editor takes the focus and returns to its first line.
        SwitchScreenCommand(0, 0, 0, false);
        form->Editor->SetFocus();
        form->Editor->ScrollToTop();
    }
    // 4.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SessionReportCommandSection, srPanel, Index, false, Value);
    // 5.
    ViewsChanged() = true;
}

// The lookup makes a second call harmless, since the command is added only when the list does not
// hold it yet.
void RegisterSessionReportCommand() {
    tCommandList& list = CommandList();
    if (list.Find(SessionReportCommandSection, srPanel)) return;
    list.CreateItem(SessionReportCommandSection, srPanel, "Session Report panel", 203,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SessionReportCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

// ==== The panel ====

TSessionReportForm::~TSessionReportForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (ReportForm() == this) ReportForm() = nullptr;
}

// Creates the controls at fixed places for a client area of 703 by 659, which is set before the
// anchored controls are placed. Settings, report text and the final state of the save and print
// buttons come later, through FormCreate and GetValues.
TSessionReportForm::TSessionReportForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SessionReportForm");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(703);
    SetClientHeight(659);
    SetTitle("Session Report");
    SetResizable(true);

    RefreshButton = MakeButton(this, "RefreshButton", "REFRESH", 2, 2, 61, 20, false);
    StyleButton(RefreshButton);
    RefreshButton->Font().SetColor(clBlack);
    RefreshButton->Font().SetHeight(-9);
    RefreshButton->OnChange = [this](TObject* S) { RefreshButtonChange(S); };

    tPXLabel321 = MakeControl<tPXLabel32>(this, "tPXLabel321", "include:", 14, 33, 48, 18);

    // Each row holds the address of the member to fill, so one loop can create the four buttons
    // and still store each in its own field. Left edges are 76 apart: 66 of button and 10 of gap.
    const struct {
        tPXButton32** Button;
        const char* Name;
        const char* Caption;
        int32_t Left;
    } includes[] = {{&IncludeChannelsButton, "IncludeChannelsButton", "channels", 64},
                    {&IncludeAudioIOButton, "IncludeAudioIOButton", "audio i/o", 140},
                    {&IncludeSnapshotsButton, "IncludeSnapshotsButton", "snapshots", 216},
                    {&IncludeDiagnosticsButton, "IncludeDiagnosticsButton", "diagnostics", 292}};
    // Numbers the buttons 1 to 4 in table order. RefreshButtonChange picks the setting by this
    // number, so reordering or inserting a row means changing its switch as well.
    uint32_t header = 1;
    for (const auto& row : includes) {
        tPXButton32* b = MakeButton(this, row.Name, row.Caption, row.Left, 32, 66, 22, true);
        StyleButton(b);
        b->MessageHeader = header++;
        b->OnChange = [this](TObject* S) { RefreshButtonChange(S); };
        *row.Button = b;
    }

    // Shared set-up of the three buttons that follow the right edge when the panel is resized. The
    // release handler is set here and each caller adds its own OnChange.
    const auto rightButton = [this](const char* Name, const char* Caption, int32_t Left, int32_t Width) {
        tPXButton32* b = MakeButton(this, Name, Caption, Left, 32, Width, 22, false);
        StyleButton(b);
        b->Anchors = akTop | akRight;
        b->SetActiveColour(clBlue);
        b->OnRelease = [this](TObject* S) { SaveButtonRelease(S); };
        return b;
    };
    // Starts hidden and disabled; GetValues turns it on when PrintOffered allows it.
    PrintButton = rightButton("PrintButton", "print", 408, 49);
    PrintButton->SetVisible(false);
    PrintButton->SetEnabled(false);
    PrintButton->OnChange = [this](TObject* S) { PrintButtonChange(S); };
    SaveInternalButton = rightButton("SaveInternalButton", "save to internal", 468, 89);
    SaveInternalButton->OnChange = [this](TObject* S) { SaveButtonChange(S); };
    SaveRemovableButton = rightButton("SaveRemovableButton", "save to removable", 568, 105);
    SaveRemovableButton->OnChange = [this](TObject* S) { SaveButtonChange(S); };

    Editor = Make<TRichEdit>(this);
    Editor->SetName("Editor");
    Editor->SetParent(this);
    Editor->SetBounds(8, 58, 686, 593);
    // Anchored on all four sides, so the editor takes up the space gained when the panel grows
    // while its margins stay the same.
    Editor->Anchors = akLeft | akTop | akRight | akBottom;
    Editor->Font() = ReportFont();
    Editor->SetScrollBars(ssVertical);

    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
}

// Places the panel one pixel below the top left corner of the main form's client area, when there
// is a main form. GetValues comes last, after the base class has done its own creation work.
void TSessionReportForm::FormCreate(TObject* Sender) {
    RefreshButton->SetColor(RefreshButtonColour);
    if (TCustomForm* main = MainUnit().MainForm) {
        const TPoint at = main->ClientToScreen(TPoint{0, 1});
        SetBounds(at.X, at.Y, Width(), Height());
    }
    // The console's word may contain capitals, so the result is lowered again to match the other
    // include captions.
    IncludeSnapshotsButton->SetCaption(LowerText(WithSnapshotWord(IncludeSnapshotsButton->Caption())));
    TTouchForm::FormCreate(Sender);
    GetValues();
}

// The base class runs first, so caFree replaces whatever action it chose and the form is freed
// after closing. The pointer is cleared only if it still names this form.
void TSessionReportForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    if (ReportForm() == this) ReportForm() = nullptr;
}

void TSessionReportForm::GetValues() {
    const tSessionReportIncludes& includes = SessionReportIncludes();
    IncludeChannelsButton->SetValue(includes.Channels ? 1 : 0);
    IncludeAudioIOButton->SetValue(includes.AudioIO ? 1 : 0);
    IncludeSnapshotsButton->SetValue(includes.Snapshots ? 1 : 0);
    IncludeDiagnosticsButton->SetValue(includes.Diagnostics ? 1 : 0);
    Editor->BeginUpdate();
    // Must come before CheckRemovable, which reads the enabled state of this button.
    SaveInternalButton->SetEnabled(!Session().SessionFileName.empty());
    CheckRemovable();
    if (PrintOffered()) {
        PrintButton->SetVisible(true);
        PrintButton->SetEnabled(true);
    }
    Editor->Clear();
    // The current local time is passed in anew, so each rebuild gets its own.
    const tSessionReport report = BuildSessionReport(includes, LocalTimeNow());
    for (const tReportLine& line : report.Lines) {
        std::vector<TRichRun> runs;
        for (const tReportRun& r : line.Runs) runs.push_back({r.Text, r.Style, r.Size});
        // A line whose index is negative or past the last set gets no tab stops. With two sets, 0
        // and 1 are used, while -1 and 2 give an empty list.
        const bool hasTabs = line.TabSet >= 0 && static_cast<size_t>(line.TabSet) < report.TabSets.size();
        Editor->AddParagraph(runs, hasTabs ? report.TabSets[static_cast<size_t>(line.TabSet)] : std::vector<int32_t>{});
    }
    Editor->ScrollToTop();
    Editor->EndUpdate();
}

// The setting is stored before GetValues runs, because GetValues sets the buttons from the stored
// settings and would otherwise undo the press. A sender numbered outside 1 to 4 changes no setting
// and just causes the rebuild.
void TSessionReportForm::RefreshButtonChange(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) {
        const bool on = b->Value() != 0;
        tSessionReportIncludes& includes = SessionReportIncludes();
        switch (b->MessageHeader) {
        case 1: includes.Channels = on; break;
        case 2: includes.AudioIO = on; break;
        case 3: includes.Snapshots = on; break;
        case 4: includes.Diagnostics = on; break;
        default: break;
        }
    }
    GetValues();
}

tSessionReport TSessionReportForm::EditorReport() const {
    tSessionReport report;
    for (int32_t i = 0; i < Editor->LineCount(); ++i) {
        tReportLine line;
        const std::vector<int32_t> tabs = Editor->LineTabStops(i);
        // A set is added only when it differs from the previous line's. Stops A, A, B, A give the
        // sets A, B, A and the line indices 0, 0, 1, 2. The first line adds its set even when that
        // is empty, so the index is at least 0.
        if (report.TabSets.empty() || report.TabSets.back() != tabs) report.TabSets.push_back(tabs);
        line.TabSet = static_cast<int32_t>(report.TabSets.size()) - 1;
        for (const TRichRun& r : Editor->LineRuns(i)) line.Runs.push_back({r.Text, r.Style, r.Size});
        report.Lines.push_back(std::move(line));
    }
    return report;
}

void TSessionReportForm::SaveButtonChange(TObject* Sender) {
    // 1.
    const std::string beside = SessionReportFileName(Session().SessionFileName);
    // This stops a save to a removable drive as well, since the file name used there is taken from
    // the same path.
    if (beside.empty()) {
        ShowInformation("Save Session Report\r\nPlease save the session file first", 0);
        return;
    }
    // file is the path written to; shown is the form of it that the user reads in the messages.
    std::string file = beside;
    std::string shown = ConsoleFormOf(beside);
    // 2.
    if (Sender == SaveRemovableButton) {
        // The drive is looked up again at the press, because it may have been pulled out since
        // CheckRemovable last enabled the button.
        const char drive = FirstRemovableDrive();
        if (drive == 0) {
            ShowInformation("Save Session Report\r\nNo removable drive found", 0);
            return;
        }
        const std::string name = ExtractConsoleFileName(beside);
        file = DriveFolder(drive) + name;
        // Drive 'e' and the name "Gig.rtf" are shown as "E:\Gig.rtf".
        shown = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) + ":\\" + name;
    }
    // 3.
    if (SaveSessionReport(EditorReport(), file)) {
        ShowInformation("Save Session Report\r\nThe session report has been saved in " + shown, 0);
    } else {
        ShowWarning("Save Session Report\r\nThere was an error (" + std::to_string(errno) + ") while saving " + shown, 0);
    }
}

// Puts the button's value back to 0 when it is let go, so it does not stay pressed.
void TSessionReportForm::SaveButtonRelease(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TSessionReportForm::PrintButtonChange(TObject*) {
    // Prints the editor's own content without a rebuild, so typed changes are printed too.
    Editor->Print(ConsoleFormOf(Session().SessionFileName), ReportPrintMargins);
}

// Asks for 0 rather than a toggle, so mirrors close as well whatever their state. The command
// closes this form, so nothing of it is used afterwards.
void TSessionReportForm::CloseButtonChange(TObject*) {
    BringToFront();
    SessionReportCommand(0, 0, true);
}

// Needs both a named session file and a removable drive. The first is read from
// SaveInternalButton, which must be up to date by then.
void TSessionReportForm::CheckRemovable() {
    SaveRemovableButton->SetEnabled(SaveInternalButton->Enabled() && FirstRemovableDrive() != 0);
}

void TSessionReportForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (!Editor->BoundsRect().Contains(TPoint{X, Y})) return;
    switch (State) {
    // The starting point from which the first slide is measured.
    case tsTouch: LastScrollTouchY = Y; break;
    case tsSlide:
        // Small movements of the finger do not scroll.
        if (std::abs(LastScrollTouchY - Y) < 5) break;
        // Four pixels make one line, and moving up gives a positive count: from 300 to 280 is 20 /
        // 4 = 5 lines. The reference moves only when a scroll happens, so slow movement adds up:
        // three steps of 2 pixels reach 6 and scroll one line.
        Editor->ScrollLines((LastScrollTouchY - Y) / 4);
        LastScrollTouchY = Y;
        break;
    default: break;
    }
}

} // namespace zx
