/*
 * Reworks the session browser's controls into a save dialog, writes the archive and reports the
 * outcome. The constructor registers the single open form, relabels the load button and fits its
 * own row of labels between the lists and the buttons. A press of that button locks the form, runs
 * a DiagnosticCollector while messages are still processed, posts the path as a command and
 * closes. The command runs later from the main thread's queue and judges success from the
 * collector's shared state, not from the form, which may be gone by then.
 */
#include "settings/forms/DiagnosticsSaveForm.h"

#include <algorithm>
#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/Bitmap32.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/Mounts.h"
#include "platform/UnitState.h"
#include "platform/widgets/Dialogs.h"
#include "session/ConsoleDrives.h"
#include "settings/DiagnosticCollector.h"
#include "ui/Meters32.h"
#include "ui/ProgressForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t DiagSolvane8Type = 26;
constexpr TColor SaveFormWhite = 0xFFFFFF;
constexpr TColor SaveFormMaroon = 0x000080;

struct tDiagnosticsSaveFormState {
    TDiagnosticsSaveForm* Form = nullptr;
};
// A function-local static is built on first use, so the pointer is valid however early the reset
// registration or another unit asks for it.
tDiagnosticsSaveFormState& DiagFormState() {
    static tDiagnosticsSaveFormState s;
    return s;
}
[[maybe_unused]] const bool DiagnosticsSaveFormResetRegistered = RegisterUnitReset(
    "DiagnosticsSaveForm", [] { DiagFormState() = tDiagnosticsSaveFormState{}; }, tResetPhase::Windows);

// The meter's two frames: the unlit bar and the lit one.
std::shared_ptr<TBitmap32> DiagMeterGlyph() {
    // The two frames lie side by side in one 128 by 14 bitmap: unlit from x 0, lit from x 64.
    constexpr int32_t frame = 64, height = 14;
    auto g = std::make_shared<TBitmap32>(frame * 2, height);
    g->FillRect(Bounds(0, 0, frame, height), Color32(0x30, 0x30, 0x30));
    g->FillRect(Bounds(frame, 0, frame, height), Color32(0x41, 0x79, 0xE9));
    g->DrawMode = dmOpaque;
    return g;
}

std::string DiagLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

TDiagnosticsSaveForm::TDiagnosticsSaveForm(TComponent* AOwner, std::string& Path)
    : tDiagnosticsInitialName{ExtractFileName(Path)},
      TLoadSessionForm(AOwner, Path, std::string("*") + DiagnosticSuffix, DiagnosticSuffix, DiagnosticSavedSection,
                       zx::ProjectsFolders()) {
    DiagFormState().Form = this;
    SetName("DiagnosticsSaveForm");
    SetTitle("Diagnostic Report");
    SetFormStyle(fsStayOnTop);
    DisplayList.OnFill = [this](tFileDisplayList*, const std::string& Suffix, tFileDisplayRec* Rec) {
        OnListFill(Suffix, Rec);
    };
    LoadButton->SetCaption("Start");
    LoadButton->OnChange = [this](TObject* S) { OKButtonChange(S); };

    // One column: the archives' names.
    Grid->SetColCount(1);
    Grid->SetColWidths(0, Grid->Width() - 4);
    Grid->SetCells(0, 0, "Filename");

    // The name row goes between the lists and the buttons: the lists give up the room.
    const int32_t top = PartialLoadButton->Top();
    for (TControl* c : std::initializer_list<TControl*>{Grid, FolderGrid, Scroller})
        c->SetBounds(c->Left(), c->Top(), c->Width(), c->Height() - 40);
    auto label = [&](const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(Left, Top, Width, 30);
        l->SetCaption(Caption);
        return l;
    };
    Label1 = label("Label1", "file name", 2, top - 40, 90);
    FilenameLabel = label("FilenameLabel", InitialName, 96, top - 40, 240);
    FilenameLabel->SetColor(SaveFormWhite);
    Label2 = label("Label2", "session title", 342, top - 40, 110);
    SessionTitleLabel = label("SessionTitleLabel", "", 456, top - 40, 300);

    // The session choice takes the places of the load options.
    for (tPXButton32* b : {PartialLoadButton, KeepPresetsButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    // On console type 26 the session choice sits 8 pixels lower.
    const int32_t choiceTop = top + (Session().ConsoleType == DiagSolvane8Type ? 8 : 0);
    IncludeSessionLabel = label("IncludeSessionLabel", "Include session file?", PartialLoadButton->Left(), choiceTop,
                                PartialLoadButton->Width() + 6);
    IncludeSessionButton = Make<tPXButton32>(this);
    IncludeSessionButton->SetName("IncludeSessionButton");
    IncludeSessionButton->SetParent(this);
    IncludeSessionButton->SetBounds(KeepPresetsButton->Left(), choiceTop, KeepPresetsButton->Width(),
                                    KeepPresetsButton->Height());
    IncludeSessionButton->SetLatching(true);
    IncludeSessionButton->SetActiveColour(SaveFormMaroon);
    IncludeSessionButton->SetCaption("Yes");
    IncludeSessionButton->SetValue(1);
    IncludeSessionButton->OnChange = [this](TObject* S) { ButtonIncludeSessionChange(S); };

    MessageLabel = label("MessageLabel", NoUSBDriveMessage, RemovableButton->Left() + RemovableButton->Width() + 6,
                         RemovableButton->Top(), 420);
    // Must agree with what RemovableRoot reports now, because RemovableDriveChanged acts only when
    // the presence differs from this flag.
    USBDrivePresent = !RemovableRoot().empty();
    MessageLabel->SetVisible(!USBDrivePresent);

    ProgressMeter = MakeProgressMeter(this, this, DiagMeterGlyph());
    // The meter lies over the message's place, so the message is hidden whenever the meter is
    // shown.
    ProgressMeter->SetBounds(MessageLabel->Left(), MessageLabel->Top() + 8, 376, 18);
    ProgressMeter->MaxValue = DiagnosticProgressSteps;
    ProgressMeter->SetVisible(false);
    ProgressMeterBitmap = std::make_unique<TBitmap32>(*ProgressMeter->Glyphs());

    DriveTimer = Make<TTimer>(this);
    DriveTimer->SetName("DriveTimer");
    DriveTimer->SetInterval(1000);
    DriveTimer->OnTimer = [this](TObject*) { CheckRemovable(); };
    OnShow = [this](TObject* S) { FormShow(S); };
    // The browser built its folder list before this form's drives were known.
    GetTree();
    CheckOKEnabled();
}

TDiagnosticsSaveForm::~TDiagnosticsSaveForm() {
    // Only the registered form clears the pointer; if another form has taken the place since, its
    // registration stays.
    if (DiagFormState().Form == this) DiagFormState().Form = nullptr;
}

void TDiagnosticsSaveForm::FormShow(TObject*) { BringToFront(); }

// "Start" may always be pressed: the archive's name is given.
void TDiagnosticsSaveForm::CheckOKEnabled() { LoadButton->SetEnabled(true); }

void TDiagnosticsSaveForm::FillRow(int32_t ARow) {
    if (const tFileDisplayRec* r = RowRec(ARow)) Grid->SetCells(0, ARow, r->FileName);
}

void TDiagnosticsSaveForm::OnListFill(const std::string& Suffix, tFileDisplayRec* FileRec) {
    // The suffix is lowered before comparing, so ".VDR" counts as well; DiagnosticSuffix itself
    // has to stay in lower case for this to match.
    if (FileRec && DiagLower(Suffix) == DiagnosticSuffix) FileRec->OldFormat = false;
}

void TDiagnosticsSaveForm::ButtonIncludeSessionChange(TObject*) {
    IncludeSessionButton->SetCaption(IncludeSessionButton->Value() == 1 ? "Yes" : "No");
}

void TDiagnosticsSaveForm::OnProgressUpdate(DiagnosticCollector*, int32_t aPosition) {
    ProgressMeter->SetValue(aPosition);
}

bool TDiagnosticsSaveForm::FilePathReturned(bool) {
    // The path as written: names that differ only in case are other files here.
    const std::string path = FArchivePath;
    // Empty until OKButtonChange has built the path; then nothing is posted.
    if (path.empty()) return false;
    ReturnedPath = path;
    // The lambda holds its own copy of the path, because it runs from the queue after the form may
    // have closed.
    MainThreadQueue().Post([path] { CommandList().ExecuteText(DiagnosticSavedSection, 0, 0, path, true); });
    return true;
}

// The locking comes before the dump because the dump pumps messages: without it a second press
// could start another dump, or a timer tick could rearrange the lists, halfway through the first.
void TDiagnosticsSaveForm::OKButtonChange(TObject*) {
    LoadButton->SetEnabled(false);
    CancelButton->SetEnabled(false);
    // Nothing may close the form while the archive is written.
    CloseButton->SetEnabled(false);
    DriveTimer->SetEnabled(false);
    ProgressMeter->SetValue(0);
    ProgressMeter->SetVisible(true);
    MessageLabel->SetVisible(false);
    IncludeSessionLabel->SetCaption("Creating Diagnostics...");
    IncludeSessionButton->SetVisible(false);
    const std::string folder = CurrentFolder();
    // A folder that does not exist yet is created before the collector is given a path inside it.
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    // The two parts are joined with nothing between them, so CurrentFolder has to end in a path
    // delimiter.
    FArchivePath = folder + FilenameLabel->Caption();
    {
        // The hidden choice button still holds its value and decides here whether the session file
        // goes in. The enclosing block ends the collector's life before the path is returned.
        DiagnosticCollector collector(FArchivePath, IncludeSessionButton->Value() == 1,
                                      [this](DiagnosticCollector* S, int32_t p) { OnProgressUpdate(S, p); });
        // Keeps the progress meter painting while Dump holds the main thread.
        collector.ProcessMessages = [] { Application().ProcessMessages(); };
        collector.OnError = [](const std::string& Text) { MessageDlg(Text, mtError, mbOK); };
        collector.Dump();
    }
    // Called whether or not the dump succeeded; DiagnosticSavedCommand tells the two apart.
    FilePathReturned(false);
    Close();
}

void TDiagnosticsSaveForm::RemovableDriveChanged(bool Present, char DriveLetter) {
    TLoadSessionForm::RemovableDriveChanged(Present, DriveLetter);
    // The browser is told of each call, but this form's own display changes only when the presence
    // really flips.
    if (Present == USBDrivePresent) return;
    USBDrivePresent = Present;
    if (Present) {
        MessageLabel->SetVisible(false);
        // Pressing it opens the stick's last folder when it is this stick, else its root.
        RemovableButton->SetValue(1);
        RemovableButtonChange(RemovableButton);
    } else {
        MessageLabel->SetCaption(NoUSBDriveMessage);
        MessageLabel->SetVisible(true);
        // The listed names may belong to the drive that has gone, so the list is emptied and the
        // grid filled again from nothing.
        DisplayList.Clear();
        FillGrid();
    }
    GetTree();
}

std::string TDiagnosticsSaveForm::RemovableRoot() const {
    const std::vector<std::string> mounts = RemovableMountFolders();
    return mounts.empty() ? TLoadSessionForm::RemovableRoot() : mounts.front();
}

std::string TDiagnosticsSaveForm::RemovableCaption() const {
    const std::vector<std::string> mounts = RemovableMountFolders();
    if (mounts.empty()) return TLoadSessionForm::RemovableCaption();
    // The trailing delimiter goes first, since ExtractFileName gives nothing for a path that ends
    // in one: "/media/STICK/" becomes "STICK" and shows as "STICK:[removable]". A mount with no
    // name left shows its whole path.
    const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(mounts.front()));
    return (name.empty() ? mounts.front() : name) + ":[removable]";
}

bool TDiagnosticsSaveForm::RemovableRootHolds(const std::string& Path) const {
    const std::vector<std::string> mounts = RemovableMountFolders();
    if (mounts.empty()) return TLoadSessionForm::RemovableRootHolds(Path);
    return Path.rfind(mounts.front(), 0) == 0;
}

void ShowDiagnosticsSaveForm(std::string& Path) {
    if (TDiagnosticsSaveForm* open = DiagFormState().Form) {
        if (open->Active()) open->Close();
        else open->BringToFront();
        return;
    }
    TComponent* owner = Application().MainForm();
    // Without a main form the application owns the form. The constructor registers it, so the next
    // call finds it open.
    auto* f = CreateForm<TDiagnosticsSaveForm>(owner ? owner : &Application(), Path);
    f->Show();
}

TDiagnosticsSaveForm* DiagnosticsSaveForm() { return DiagFormState().Form; }

void DiagnosticSavedCommand(const std::string& Path) {
    // The dump's own outcome: an older archive standing at the path does not count.
    const tDiagnosticCollectorState& s = DiagnosticCollectorState();
    // All three must hold: the last dump succeeded, it was written to this very path, and the file
    // is still there.
    const bool saved = s.LastDumpSaved && s.LastDestination == Path && FileExists(Path);
    const std::string shown = ConsoleFormOf(Path);
    if (saved) {
        ShowInformation("Diagnostics Saved\r\nDiagnostics saved as " + shown, 0);
        return;
    }
    TWarningForm* w = ShowWarning("Diagnostics Not Saved\r\nAn error was encountered when trying to save " + shown +
                                      ". \r\nPlease ensure the drive has enough free space",
                                  0);
    // It stays until it is touched away.
    if (w && w->FadeTimer) w->FadeTimer->SetEnabled(false);
}

void RegisterDiagnosticSavedCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // A second registration finds the command in place and leaves it alone.
    if (list.Find(DiagnosticSavedSection, 0)) return;
    list.CreateHiddenTextItem(DiagnosticSavedSection, 0, "Diagnostic/Saved", 0,
                              [](tCommandList*, uint16_t, int32_t, const std::string& Text, bool) {
                                  DiagnosticSavedCommand(Text);
                              });
}

} // namespace zx
