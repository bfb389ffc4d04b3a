/*
 * Lets the operator narrow a partial load to channel ranges and sections of the file on the
 * session browser's active row. Labels and buttons write straight into the shared
 * PartialLoadChoice(), and SetFile refits them whenever another row is chosen. Snapshots to add
 * take a separate path: they are read into FileSnapshots, and SelectedSnapshots and the import
 * list point into that, so the list and the selection must let go before FileSnapshots is freed.
 * The Load button passes the sections to the browser, copies the chosen snapshots itself and then
 * closes the forms.
 */
#include "session/forms/PartialLoadForm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "foundation/Globals.h"
#include "session/SessionLoad.h"
#include "session/SessionNetCalls.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/TouchTurnLabels.h"
#include "snapshots/SnapshotData.h"
#include "ui/FormControls.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr uint16_t ReplaceSnapshotsElement = 210;
// The touch-turn display's first line over a range label.
constexpr const char* PartialLoadTouchTurnTitle = "PARTIAL LOAD";
constexpr uint16_t AddSnapshotsElement = 211;
constexpr uint16_t MacrosElement = 248;
constexpr int32_t FormWidth = 420;
constexpr int32_t FormHeight = 430;
constexpr int32_t PartialLoadFormButtonWidth = 150;
constexpr int32_t PartialLoadFormButtonHeight = 26;
// Rates from here up are of the 96 kHz class.
constexpr float HighRateClass = 80000.0f;

// Returns the pointer by reference, so that callers can both test and set the one open form, and
// so that its address can be given to SetVarPointer.
TPartialLoadForm*& OpenForm() {
    static TPartialLoadForm* f = nullptr;
    return f;
}

// Forgets the form without closing it; registered below as this unit's reset.
void ResetPartialLoadForm() { OpenForm() = nullptr; }

// The whole text must be one number: "12" gives 12, while "12a" stops short of the end and gives
// Otherwise. Empty text and numbers too large for int32_t do the same.
int32_t ParsedNumber(const std::string& Text, int32_t Otherwise) {
    int32_t v = 0;
    const char* end = Text.data() + Text.size();
    const auto [at, ec] = std::from_chars(Text.data(), end, v);
    return ec == std::errc() && at == end ? v : Otherwise;
}

} // namespace

TPartialLoadForm* PartialLoadForm() { return OpenForm(); }

void PartialLoadPanelCommand() {
    TPartialLoadForm*& form = OpenForm();
    if (form) {
        form->Close();
        return;
    }
    TLoadSessionForm* browser = LoadSessionForm();
    const tFileDisplayRec* rec = browser ? browser->RowRec(browser->ActiveRow) : nullptr;
    // Without a browser or a file on its active row there is nothing to filter, so no form is
    // made.
    if (!rec) return;
    form = CreateForm<TPartialLoadForm>(browser->Owner());
    form->SetVarPointer(&form);
    // The file is set before Show, so that the window comes up with its ranges and button states
    // in place.
    form->SetFile(*rec);
    form->Show();
    // The browser's row and mode follow the form.
    browser->OnPartialRowChanged = [] {
        // Both forms are looked up again at each call rather than captured, so a call after either
        // has closed finds null and does nothing.
        TLoadSessionForm* b = LoadSessionForm();
        const tFileDisplayRec* r = b ? b->RowRec(b->ActiveRow) : nullptr;
        if (OpenForm() && r) OpenForm()->SetFile(*r);
    };
    browser->OnPartialModeLeft = [] {
        if (OpenForm()) OpenForm()->Close();
    };
}

void RegisterPartialLoadPanelCommand() {
    tCommandList& list = CommandList();
    // A second registration finds the command in the list and leaves it alone.
    if (list.Find(cmPartialLoadPanel, 0)) return;
    list.CreateTextItem(cmPartialLoadPanel, 0, "Partial Load panel", 0,
                        [](tCommandList*, uint16_t, int32_t, const std::string&, bool) { PartialLoadPanelCommand(); });
}

// ==== The form ====

tPXButton32* TPartialLoadForm::MakeButton(const std::string& Name, const std::string& Caption, int32_t Left,
                                          int32_t Top) {
    auto* b = MakeControl<tPXButton32>(this, Name, Caption, Left, Top, PartialLoadFormButtonWidth, PartialLoadFormButtonHeight);
    b->SetLatching(true);
    b->SetAlignment(taCenter);
    return b;
}

// Builds one button with a From and a To label, the To pair 80 further right. The handlers keep a
// reference to Row, so Row must live as long as the controls; the callers pass members of the
// form.
void TPartialLoadForm::MakeRange(tRangeRow& Row, const std::string& Name, const std::string& Caption, int32_t Top,
                                 const std::string& Hint, uint8_t Entry, std::vector<uint16_t> Elements) {
    Row.Button = MakeButton("Load" + Name + "Button", Caption, 8, Top);
    Row.Entry = Entry;
    Row.Elements = std::move(Elements);
    Row.Button->OnChange = [this, &Row](TObject*) { ChannelButtonChange(Row); };
    int32_t left = 200;
    // Each tuple holds the addresses of two Row pointers, so that one loop body fills both ends.
    // The touch area is made before its label and reaches 3 beyond it on each side: 66 by 28
    // around 60 by 22.
    for (auto [label, area, end] : {std::tuple{&Row.FromLabel, &Row.FromIndicator, "From"},
                                    std::tuple{&Row.ToLabel, &Row.ToIndicator, "To"}}) {
        *area = MakeControl<tIndicator32>(this, Name + end + "Indicator", "", left - 3, Top - 1, 66, 28);
        *label = MakeControl<tPXLabel32>(this, Name + end + "Label", "0", left, Top + 2, 60, 22);
        (*label)->SetNumeric(true);
        (*label)->SetAlignment(taCenter);
        (*label)->Hint = Hint + (label == &Row.FromLabel ? "_FROM" : "_TO");
        // Plain copies of the pointers for the handlers: label and area belong to the loop pass
        // and are gone when a handler runs.
        tPXLabel32* l = *label;
        tIndicator32* a = *area;
        l->OnChange = [this, &Row, l](TObject*) { ProcessNumberChange(Row, *l); };
        l->OnValueChange = [this, &Row, l](TObject*) {
            // The encoder turned it: the caption follows, then the number is taken as typed.
            if (FWritingRange) return;
            // ProcessNumberChange reads the caption and falls back on the value only when the
            // caption is no number. If the caption were not written first, the old number would be
            // read and the turn lost.
            l->SetCaption(std::to_string(l->Value()));
            ProcessNumberChange(Row, *l);
        };
        l->OnRelease = [this, l, a](TObject*) { ProcessNumberTouch(*l, *a); };
        a->OnTouch = [this, l, a](TObject*) { ProcessNumberTouch(*l, *a); };
        for (TControl* t : {static_cast<TControl*>(l), static_cast<TControl*>(a)})
            t->OnMouseMove = [this, l, a](TObject*, TShiftState, int32_t, int32_t) { RangeMouseMove(*l, *a); };
        left += 80;
    }
}

std::vector<TPartialLoadForm::tRangeRow*> TPartialLoadForm::Rows() {
    return {&Inputs, &MatrixInputs, &MatrixOutputs, &GraphicEQs, &AudioIO};
}

TPartialLoadForm::TPartialLoadForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("PartialLoadForm");
    SetFormStyle(fsStayOnTop);
    // Centred on a 1536 by 2048 screen, then moved 21 right: left is 558 + 21 = 579, top is 809.
    SetBounds((1536 - FormWidth) / 2 + 21, (2048 - FormHeight) / 2, FormWidth, FormHeight);
    SetTitle("Partial Load Filters");

    for (auto [name, caption, left] : {std::tuple{"ChannelsLabel", "channels to load...", 8},
                                       std::tuple{"FromLabel", "from", 200}, std::tuple{"ToLabel", "to", 280}})
        MakeControl<tPXLabel32>(this, name, caption, left, 36, 150, 20)->Font().SetColor(clSilver);
    // The first element of a row is the one SetFile reads to show the button; the button itself
    // puts all of them in or out. For the inputs 177 is read, and 177 and 194 are written.
    MakeRange(Inputs, "Inputs", "input channels", 60, "INPUT_CHANNELS", ctInputs, {177, 194});
    MakeRange(MatrixInputs, "MatrixInputs", "matrix inputs", 90, "MATRIX_INPUTS", ctMatrixInputs, {191});
    MakeRange(MatrixOutputs, "MatrixOutputs", "matrix outputs", 120, "MATRIX_OUTPUTS", ctMatrixOutputs, {192});
    MakeRange(GraphicEQs, "GraphicEQs", "graphic eqs", 150, "GRAPHIC EQS_", ctGraphicEQs, {193});
    MakeRange(AudioIO, "AudioIO", "audio i/o devices", 180, "AUDIO I/O_DEVICES", 25, {246});
    // The audio row is hidden but fully built, so SetFile can treat its range and button like
    // those of the other rows.
    for (TControl* c : std::initializer_list<TControl*>{AudioIO.Button, AudioIO.FromLabel, AudioIO.ToLabel,
                                                         AudioIO.FromIndicator, AudioIO.ToIndicator})
        c->SetVisible(false);

    MakeControl<tPXLabel32>(this, "SelectLabel", "select to load...", 8, 214, 150, 20)->Font().SetColor(clSilver);
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    LoadSnapshotsButton = MakeButton("LoadSnapshotsButton", theatre ? "replace cues" : "replace snapshots", 8, 238);
    AddSnapshotsButton = MakeButton("AddSnapshotsButton", theatre ? "add cues" : "add snapshots", 200, 238);
    LoadPresetsButton = MakeButton("LoadPresetsButton", "presets", 8, 268);
    LoadCustomNamesButton = MakeButton("LoadCustomNamesButton", "custom names", 200, 268);
    LoadMacrosButton = MakeButton("LoadMacrosButton", "macros", 8, 298);
    LoadBanksButton = MakeButton("LoadBanksButton", "banks & layout", 200, 298);
    LoadAutomationButton = MakeButton("LoadAutomationButton", "automation", 8, 328);
    LoadSourcesButton = MakeButton("LoadSourcesButton", "sources", 200, 328);
    LoadSpeakersButton = MakeButton("LoadSpeakersButton", "speakers", 8, 358);
    // While it is disabled, ShowFilterState shows this button up whatever the choice holds.
    LoadAutomationButton->SetEnabled(false);
    LoadSourcesButton->SetVisible(ConsoleMapGlobals().BroadcastFlag);
    LoadSpeakersButton->SetVisible(ConsoleMapGlobals().BroadcastFlag);
    LoadSnapshotsButton->OnChange = [this](TObject* S) { LoadSnapshotsButtonChange(S); };
    AddSnapshotsButton->OnChange = [this](TObject* S) { AddSnapshotsButtonChange(S); };
    LoadPresetsButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadPresetsButton, {219}); };
    LoadCustomNamesButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadCustomNamesButton, {235}); };
    LoadMacrosButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadMacrosButton, {248}); };
    // Three elements move together here; SetFile shows the button by 212 alone.
    LoadBanksButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadBanksButton, {212, 228, 243}); };
    LoadSourcesButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadSourcesButton, {232}); };
    LoadSpeakersButton->OnChange = [this](TObject*) { SelectButtonChange(*LoadSpeakersButton, {234}); };

    MakeControl<tPXLabel32>(this, "NoteLabel",
                            "Anything not included here for loading will be retained from the current session", 8,
                            392, 250, 30);
    LoadButton = MakeControl<tPXButton32>(this, "LoadButton", "Load", FormWidth - 108, 392, 100, 30);
    LoadButton->SetAlignment(taCenter);
    LoadButton->SetLatching(true);
    LoadButton->OnChange = [this](TObject* S) { LoadButtonChange(S); };
    // REVERT copies the size and top of the close button at the opposite edge, or takes 70 by 24
    // when the form has none.
    const TRect close = CloseButton ? CloseButton->BoundsRect() : TRect{0, 0, 70, 24};
    RevertButton = MakeControl<tPXButton32>(this, "RevertButton", "REVERT", 1, close.Top, close.Right - close.Left,
                                            close.Bottom - close.Top);
    RevertButton->SetAlignment(taCenter);
    RevertButton->SetActiveColour(Inputs.Button->ActiveColour());
    RevertButton->OnChange = [this](TObject* S) { RevertButtonChange(S); };

    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The running console's counts, read once here; SetFile uses them as upper limits for each
    // file.
    CurrentInputs = rec.nInputs[0];
    CurrentMatrixIns = rec.nMatrixInputs;
    CurrentMatrixOuts = rec.nMatrixOutputs;
    CurrentGraphicEQs = rec.nGraphicEQs;
    const tGroup* ports = Console() ? Console()->FindGroup(ctInternalSocketInputs) : nullptr;
    // One less than the group's count and never below 0: a count of 5 gives 4, and an empty or
    // absent group gives 0.
    CurrentAUdioIODevices = ports ? std::max(ports->Count() - 1, 0) : 0;
    // Copied before the first SetFile, which already changes the shared choice by clearing the add
    // element and fitting the ranges.
    SaveLoadFilter = PartialLoadChoice();
}

// Repeats the clearing done in FormClose, for a form destroyed without being closed. The pointer
// is dropped only if it still names this form.
TPartialLoadForm::~TPartialLoadForm() {
    if (OpenForm() == this) OpenForm() = nullptr;
    // The list belongs to the owner: it must not outlive what it shows.
    ClearSnapshots(true);
}

// Runs on opening, on a row change and on REVERT. The order matters: limits come first, then
// enabling, then the button states, because ShowFilterState shows a disabled button as up.
void TPartialLoadForm::SetFile(const tFileDisplayRec& Rec) {
    FileRec = Rec;
    SetTitle("Partial Load Filters: " + Rec.FileName);
    // 1.
    ClearSnapshots(false);
    UpdateSnapshotsSelected();
    // ClearSnapshots has just taken the add element out. An import list still open means that
    // adding goes on, so the element returns and the new file's snapshots are read.
    if (ImportSnapshotsForm) {
        PartialLoadChoice().Include(AddSnapshotsElement, true);
        LoadSnapshots();
    }
    // 2.
    SetRangeLimits(Inputs, std::min<int32_t>(CurrentInputs, Rec.nInputs));
    // The smaller count wins, as for the inputs: 24 on the console and 16 in the file give a limit
    // of 16. The graphic EQ and audio rows are limited by the console alone.
    SetRangeLimits(MatrixInputs, std::min<int32_t>(CurrentMatrixIns, Rec.MatrixInputs));
    SetRangeLimits(MatrixOutputs, std::min<int32_t>(CurrentMatrixOuts, Rec.MatrixOutputs));
    SetRangeLimits(GraphicEQs, CurrentGraphicEQs);
    SetRangeLimits(AudioIO, CurrentAUdioIODevices);
    // 3.
    EnableRangeControls(MatrixInputs, CurrentMatrixIns);
    EnableRangeControls(MatrixOutputs, CurrentMatrixOuts);
    // 4.
    for (tRangeRow* row : {&Inputs, &MatrixInputs, &MatrixOutputs, &GraphicEQs}) {
        ShowFilterState(row->Elements.front(), *row->Button);
        SetLabelColour(*row);
    }
    // 5. The rack table of another rate class does not fit.
    const bool highConsole = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= HighRateClass;
    // The file's rate is compared in kHz and the console's in Hz, hence the division: 96000 on the
    // console is high and 48 in the file is low, so the audio button is disabled.
    const bool highFile = Rec.SampleRate >= HighRateClass / 1000;
    AudioIO.Button->SetEnabled(highConsole == highFile);
    // The element is also taken out of the choice; disabling the button alone would leave an
    // earlier selection standing.
    if (highConsole != highFile) PartialLoadChoice().Include(246, false);
    ShowFilterState(246, *AudioIO.Button);
    SetLabelColour(AudioIO);
    // 6.
    ShowFilterState(210, *LoadSnapshotsButton);
    ShowFilterState(AddSnapshotsElement, *AddSnapshotsButton);
    ShowFilterState(248, *LoadMacrosButton);
    ShowFilterState(241, *LoadAutomationButton);
    ShowFilterState(242, *LoadAutomationButton);
    ShowFilterState(219, *LoadPresetsButton);
    ShowFilterState(212, *LoadBanksButton);
    ShowFilterState(235, *LoadCustomNamesButton);
    ShowFilterState(232, *LoadSourcesButton);
    ShowFilterState(234, *LoadSpeakersButton);
}

// Fits the stored range to a new limit. The lower bound is 1, or 0 when Maximum is 0, so Minimum
// never exceeds Maximum as the clamp in ProcessNumberChange requires.
void TPartialLoadForm::SetRangeLimits(tRangeRow& Row, int32_t Maximum) {
    // A copy, because writing the labels below changes the stored range. With 40 to 48 stored and
    // a Maximum of 32, the To label becomes 32, which pulls First down to 32, and the From label
    // is then clamped to 32 as well.
    const tPartialLoadRange was = PartialLoadChoice().Range(Row.Entry);
    Row.Minimum = std::min(1, Maximum);
    Row.Maximum = Maximum;
    SetLabelValue(Row, *Row.ToLabel, was.Last >= 1 && was.Last <= Maximum ? was.Last : Maximum);
    SetLabelValue(Row, *Row.FromLabel, std::clamp<int32_t>(was.First, Row.Minimum, std::max(Row.Minimum, Maximum)));
}

void TPartialLoadForm::EnableRangeControls(tRangeRow& Row, int32_t Count) {
    const bool none = Row.Maximum == 0 || Count == 0;
    if (none) {
        // Both bounds go to 0 before the labels are written, since the labels are clamped to them.
        // The stored range becomes 0 to 0.
        Row.Minimum = Row.Maximum = 0;
        SetLabelValue(Row, *Row.FromLabel, 0);
        SetLabelValue(Row, *Row.ToLabel, 0);
    }
    Row.Button->SetEnabled(!none);
    Row.FromLabel->SetEnabled(!none);
    Row.ToLabel->SetEnabled(!none);
}

void TPartialLoadForm::ShowFilterState(uint16_t Element, tPXButton32& Button) {
    // Depends on the enabled state, so SetEnabled has to come before this call.
    Button.SetValue(Button.Enabled() && PartialLoadChoice().Has(Element) ? 1 : 0);
}

void TPartialLoadForm::SetLabelColour(tRangeRow& Row) {
    const TColor c = Row.Button->Value() != 0 ? RangeOnColour : RangeOffColour;
    Row.FromLabel->SetColor(c);
    Row.ToLabel->SetColor(c);
}

void TPartialLoadForm::SetLabelValue(tRangeRow& Row, tPXLabel32& Label, int32_t Value) {
    Label.SetCaption(std::to_string(Value));
    ProcessNumberChange(Row, Label);
}

void TPartialLoadForm::ProcessNumberChange(tRangeRow& Row, tPXLabel32& Label) {
    // Within 1 to 32, a typed "40" becomes 32, and text that is no number keeps the label's
    // previous value.
    const int32_t value = std::clamp(ParsedNumber(Label.Caption(), Label.Value()), Row.Minimum, Row.Maximum);
    // SetValue may call OnValueChange, which the flag silences. The earlier flag is put back
    // rather than cleared, so that a nested call does not end the outer one's protection.
    const bool writing = std::exchange(FWritingRange, true);
    Label.SetValue(value);
    FWritingRange = writing;
    // Written back so that the label shows the number after clamping and not the text as typed.
    Label.SetCaption(std::to_string(value));
    tPartialLoadRange& r = PartialLoadChoice().Range(Row.Entry);
    if (&Label == Row.FromLabel) {
        r.First = static_cast<uint16_t>(value);
        // Pushes the other end along: with 5 to 10 stored, a From of 12 makes Last 12 too. The
        // nested call then finds the ends equal and stops, so the two labels cannot call each
        // other without end.
        if (r.Last < r.First) SetLabelValue(Row, *Row.ToLabel, r.First);
    } else {
        r.Last = static_cast<uint16_t>(value);
        if (r.Last < r.First) SetLabelValue(Row, *Row.FromLabel, r.Last);
    }
}

void TPartialLoadForm::ProcessNumberTouch(tPXLabel32& Label, tIndicator32& Indicator) {
    if (!Label.Enabled()) return;
    if (HasTouchTurn(Label)) {
        // Touched again: the number may be typed.
        Label.SetEditable(true);
        return;
    }
    AssignTouchTurn(Label, Indicator, PartialLoadTouchTurnTitle);
}

void TPartialLoadForm::RangeMouseMove(tPXLabel32& Label, tIndicator32& Indicator) {
    // A label that already holds the encoder is left alone, so repeated moves do not assign it
    // again. Unlike a touch, a move never makes the label editable.
    if (!Label.Enabled() || HasTouchTurn(Label)) return;
    AssignTouchTurn(Label, Indicator, PartialLoadTouchTurnTitle);
}

void TPartialLoadForm::ChannelButtonChange(tRangeRow& Row) {
    // All elements of the row go in or out together, so the first one, read by SetFile, speaks for
    // the rest.
    for (uint16_t e : Row.Elements) PartialLoadChoice().Include(e, Row.Button->Value() != 0);
    SetLabelColour(Row);
}

void TPartialLoadForm::SelectButtonChange(tPXButton32& Button, std::initializer_list<uint16_t> Elements) {
    for (uint16_t e : Elements) PartialLoadChoice().Include(e, Button.Value() != 0);
}

// Two jobs may be asked for at once: loading sections, which the browser starts, and adding
// snapshots, which this form does itself once the first has been agreed.
void TPartialLoadForm::LoadButtonChange(TObject*) {
    tPartialLoadChoice& choice = PartialLoadChoice();
    tPartialLoadChoice others = choice;
    // Adding is left out of this copy, so that PartialLoad tells whether anything has to be loaded
    // through the browser.
    others.Include(AddSnapshotsElement, false);
    const bool adding = choice.Has(AddSnapshotsElement);
    // 1.
    SessionLoadGlobals().PartialLoad = others.Set.any();
    // 2.
    if (!SessionLoadGlobals().PartialLoad && (!adding || SelectedSnapshots.empty())) {
        FormCalls().ShowWarning(0, NothingSelectedMessage);
        Close();
        return;
    }
    // 3.
    TLoadSessionForm* browser = LoadSessionForm();
    bool goOn = false;
    // When snapshots are only added, the browser is not asked for the file, so the question about
    // discarding changes is put here. Otherwise the browser's answer decides.
    if (!SessionLoadGlobals().PartialLoad || !browser) goOn = adding && ConfirmDiscardChanges();
    else goOn = browser->FilePathReturned(true);
    if (!goOn) {
        // Takes back the flag set in step 1 and releases the latched button. The form stays open
        // with its choice, ready for another try.
        SessionLoadGlobals().PartialLoad = false;
        LoadButton->SetValue(0);
        return;
    }
    // 4.
    if (adding) {
        // Mirroring ends before the running snapshot list is changed.
        if (SessionNetCalls().MirroredConsoleConnected()) SessionNetCalls().CancelMirroring();
        CopySelectedSnapshots();
    }
    // 5. Closing the browser closes this form.
    if (browser) browser->Close();
    else Close();
}

// ---- The snapshots to add ----

void TPartialLoadForm::LoadSnapshotsButtonChange(TObject*) {
    const bool down = LoadSnapshotsButton->Value() != 0;
    PartialLoadChoice().Include(ReplaceSnapshotsElement, down);
    if (!down) return;
    // Replacing and adding exclude each other: this takes the add element out, closes the import
    // list and frees the file's snapshots.
    ClearSnapshots(true);
    AddSnapshotsButton->SetValue(0);
    UpdateSnapshotsSelected();
}

void TPartialLoadForm::AddSnapshotsButtonChange(TObject*) {
    if (AddSnapshotsButton->Value() != 0) {
        PartialLoadChoice().Include(AddSnapshotsElement, true);
        PartialLoadChoice().Include(ReplaceSnapshotsElement, false);
        LoadSnapshotsButton->SetValue(0);
        LoadSnapshots();
    } else if (ImportSnapshotsForm) {
        // Releasing the button while the list is open gives up adding, along with the picks made
        // so far.
        ClearSnapshots(true);
    } else {
        // The list was closed on its own: the choice stands and the list comes back.
        AddSnapshotsButton->SetValue(1);
        // Closing the list on its own leaves FileSnapshots and the picks in place, so they are
        // shown again without reading the file.
        if (FileSnapshots) DisplayImportSnapshotsForm();
        else LoadSnapshots();
    }
    UpdateSnapshotsSelected();
}

void TPartialLoadForm::LoadSnapshots() {
    std::string folder;
    if (TLoadSessionForm* browser = LoadSessionForm()) folder = browser->CurrentFolder();
    // Read into a local first, so that the snapshots on show stay valid until the import list has
    // let go of them.
    std::unique_ptr<tSnapshotList> read;
    if (ReadFileSnapshots(folder + FileRec.FileName, read) != 0 || !read) {
        // Nothing to choose from: the choice goes and the list with it.
        ClearSnapshots(true);
        AddSnapshotsButton->SetValue(0);
        UpdateSnapshotsSelected();
        return;
    }
    // The list stops showing the old snapshots, then the picks pointing into them go, and only
    // then does the assignment free them. Any other order would leave dangling pointers.
    if (ImportSnapshotsForm) ImportSnapshotsForm->ShowList(nullptr, nullptr);
    SelectedSnapshots.clear();
    FileSnapshots = std::move(read);
    DisplayImportSnapshotsForm();
}

void TPartialLoadForm::ClearSnapshots(bool CloseSelection) {
    PartialLoadChoice().Include(AddSnapshotsElement, false);
    SelectedSnapshots.clear();
    if (TImportSnapshotsForm* list = ImportSnapshotsForm) {
        // Never left showing a list that goes.
        list->ShowList(nullptr, nullptr);
        if (CloseSelection) {
            // The handlers go before Close, so that the closing list does not call back into this
            // form, which may be in its destructor.
            list->OnListClosed = nullptr;
            list->OnSelectionChanged = nullptr;
            ImportSnapshotsForm = nullptr;
            list->Close();
        }
    }
    // Freed last, after the list and the selection have let go of it.
    FileSnapshots.reset();
}

void TPartialLoadForm::CopySelectedSnapshots() {
    const bool macros = PartialLoadChoice().Has(MacrosElement);
    // The list lets go first, because the snapshots are about to change owner. Moving the
    // unique_ptr does not move the objects, so SelectedSnapshots still points at the right ones
    // when the call below starts.
    if (ImportSnapshotsForm) ImportSnapshotsForm->ShowList(nullptr, nullptr);
    ::zx::CopySelectedSnapshots(std::move(FileSnapshots), SelectedSnapshots, macros);
    // Clears the picks, whose snapshots no longer belong to this form, and closes the list.
    ClearSnapshots(true);
}

void TPartialLoadForm::UpdateSnapshotsSelected() {
    std::string word = Globals().SnapshotWord;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t n = SelectedSnapshots.size();
    if (FileSnapshots && n > 0) {
        // With a SnapshotWord of "Cue", three picks give "add 3 cues" and one gives "add 1 cue".
        // Returning here leaves the button and the element as they are, so picks outlast a closed
        // list.
        AddSnapshotsButton->SetCaption("add " + std::to_string(n) + " " + word + (n > 1 ? "s" : ""));
        return;
    }
    AddSnapshotsButton->SetCaption("add " + word + "s");
    // With nothing picked, the button follows the list: down while it is open, up once it is
    // closed, when the element goes too.
    AddSnapshotsButton->SetValue(ImportSnapshotsForm ? 1 : 0);
    if (!ImportSnapshotsForm) PartialLoadChoice().Include(AddSnapshotsElement, false);
}

void TPartialLoadForm::DisplayImportSnapshotsForm() {
    TImportSnapshotsForm* list = ImportSnapshotsForm;
    if (!list) {
        list = CreateForm<TImportSnapshotsForm>(Owner(), FileSnapshots.get(), &SelectedSnapshots);
        ImportSnapshotsForm = list;
        // Only the pointer is dropped when the list closes by itself; the snapshots and picks stay
        // for AddSnapshotsButtonChange to show again.
        list->OnListClosed = [this] { ImportSnapshotsForm = nullptr; };
        list->OnSelectionChanged = [this] { UpdateSnapshotsSelected(); };
        const int32_t left = Left() + (Width() - list->Width()) / 2;
        int32_t top = Top() + AddSnapshotsButton->Top() + AddSnapshotsButton->Height();
        // Opens below the add button, or above it when it would pass the screen's end. With the
        // form at 809 the top is 809 + 238 + 26 = 1073, so a list 1000 high would reach 2073 and
        // goes to 47 instead.
        if (top + list->Height() > 2048) top = Top() + AddSnapshotsButton->Top() - list->Height();
        list->SetBounds(left, top, list->Width(), list->Height());
    } else {
        list->ShowList(FileSnapshots.get(), &SelectedSnapshots);
    }
    list->Show();
}

void TPartialLoadForm::RevertButtonChange(TObject*) {
    // The choice is put back before SetFile, which draws the controls from it and fits the ranges
    // to the current file again. Snapshot picks are not restored.
    PartialLoadChoice() = SaveLoadFilter;
    SetFile(FileRec);
    RevertButton->SetValue(0);
}

void TPartialLoadForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TouchTurnerCalls().TouchTurnerRelease(this);
    ClearSnapshots(true);
    TTouchForm::FormClose(Sender, Action);
    if (OpenForm() == this) OpenForm() = nullptr;
    if (TLoadSessionForm* browser = LoadSessionForm()) {
        // The handlers are removed before SetAction, so that leaving the partial mode does not ask
        // this form to close again.
        browser->OnPartialRowChanged = nullptr;
        browser->OnPartialModeLeft = nullptr;
        // Only a browser still in partial-load mode is sent back to browsing; one that has moved
        // on keeps its mode.
        if (browser->Action == lsPartialLoad) browser->SetAction(lsBrowse);
    }
}

// Exists for its initializer, which registers the reset when the program starts.
[[maybe_unused]] const bool PartialLoadFormResetRegistered = RegisterUnitReset("PartialLoadForm", &ResetPartialLoadForm);

} // namespace zx
