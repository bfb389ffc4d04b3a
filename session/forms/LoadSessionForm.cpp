// The session file browser.
#include "session/forms/LoadSessionForm.h"

#include "session/ConsoleDrives.h"
#include "session/SessionBrowserCalls.h"
#include "session/SessionLoad.h"
#include "session/Templates.h"
#include "session/forms/SaveSessionForm.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "session/Filing.h"
#include "snapshots/Presets.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Holds the pointer to the browser that is open. The constructor sets it, and both FormClose and
// the destructor clear it, but only while it still points to the form that is going away.
struct tLoadSessionFormState {
    TLoadSessionForm* Form = nullptr;
};

// A function-local static is built on the first call, so users of the state don't depend on the
// order in which the units' static objects are initialised.
tLoadSessionFormState& FormState() {
    static tLoadSessionFormState s;
    return s;
}

// The reset puts a fresh state in place, which forgets the form pointer without closing or
// deleting the form.
[[maybe_unused]] const bool LoadSessionFormResetRegistered =
    RegisterUnitReset("LoadSessionForm", [] { FormState() = tLoadSessionFormState{}; });

constexpr TColor GreyText = 0x808080;
constexpr int32_t FolderGridWidth = 200;

// One grid column: its width in pixels and its two header texts. Library is shown when AutoSuffix
// is ".pre", Session otherwise.
struct tColumn {
    int32_t Width;
    const char* Session;
    const char* Library;
};
// The order is fixed by the column numbers in FillRow, and SelectHeader relies on the name being
// column 0 and the date column 1. The widths add up to 703, which sets the width of the grid and
// of the form.
constexpr tColumn Columns[] = {
    {160, "Filename", "Filename"}, {91, "Date & Time", "Date & Time"}, {263, "Description", "Description"},
    {11, "BU", "BU"},              {24, "Inp", "Inp"},                 {34, "Auxes", "Out"},
    {60, "Groups", "GrEQ"},        {34, "Matrix", "Matrix"},           {26, "SR", "fx"},
};

// The last name of a folder path.
std::string FolderName(const std::string& Path) { return ExtractFileName(ExcludeTrailingPathDelimiter(Path)); }

// Whether two folders lie on one drive: the console's drive letters where both have one.
bool SameDrive(const std::string& a, const std::string& b) {
    // DriveLetterOf gives 0 for a path without a drive letter. If either side has none, the
    // letters can't be compared and the mount points decide.
    const char la = DriveLetterOf(a), lb = DriveLetterOf(b);
    if (la != 0 && lb != 0) return la == lb;
    return MountPointOf(a) == MountPointOf(b);
}

// Drive C holding the file Boot.eng in its root is the system's own and never browsed.
bool BootDrive(char Letter) {
    // A removable drive lettered C is not the system's own, so it is ruled out before the file is
    // looked for.
    if (Letter != 'C' || IsRemovableDrive(Letter)) return false;
    const std::string root = DriveFolder(Letter);
    return FileExists(root + FolderSpelling(root, "Boot.eng"));
}

// The folder holding a folder path, with a trailing "/".
std::string ParentFolder(const std::string& Path) { return ExtractFilePath(ExcludeTrailingPathDelimiter(Path)); }

// Whether Path (a folder with a trailing "/") is Folder or lies inside it, letter case ignored.
bool InsideFolder(const std::string& Path, const std::string& Folder) {
    // The delimiter added to Folder keeps siblings apart: "/p/Show2/" does not start with
    // "/p/Show/". Path must bring its own trailing "/", or a folder would not count as inside
    // itself. An empty Path is inside nothing.
    return !Path.empty() && LowerFileName(Path).rfind(LowerFileName(IncludeTrailingPathDelimiter(Folder)), 0) == 0;
}

} // namespace

// Lists the counts of the modes 1, 2, 3, 4, 6 and 8, where mode m is stored at index m - 1. Zeros
// after the last used mode are dropped and zeros before it are kept, so the position still tells
// the mode: 4 of mode 1 and 2 of mode 4 give "4,0,0,2".
std::string ModeCounts(const std::array<uint16_t, 8>& Counts) {
    static constexpr int Modes[] = {1, 2, 3, 4, 6, 8};
    // Stays -1 when the six counts are zero; the loop that joins the text then doesn't run and the
    // result is empty.
    int last = -1;
    for (int i = 0; i < 6; ++i)
        if (Counts[size_t(Modes[i] - 1)] != 0) last = i;
    std::string text;
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    for (int i = 0; i <= last; ++i) text += (i ? "," : "") + std::to_string(Counts[size_t(Modes[i] - 1)]);
#include "platform/GccFalseWarningsEnd.h"
    return text;
}

// Builds the controls first and fills them last: GetTree reads the drive buttons and ReturnedPath,
// and ChangePath needs OriginalPath and the sort order, so the calls at the end can't move up.
TLoadSessionForm::TLoadSessionForm(TComponent* AOwner, std::string& Path, const std::string& aSearchFilter,
                                   const std::string& aAutoSuffix, uint16_t aReturnedCommand,
                                   std::vector<std::string> aProjectsFolders)
    : TListForm(AOwner), ReturnedPath(Path), ReturnedCommand(aReturnedCommand), AutoSuffix(aAutoSuffix),
      SearchFilter(aSearchFilter), ProjectsFolders(std::move(aProjectsFolders)) {
    SetName("LoadSessionForm");
    SetTitle(AutoSuffix == ".pre" ? "Load Presets" : "Load Session");
    // The base form works on DisplayList through its tPXList base, so row n of the grid is item n
    // - 1 of DisplayList.
    List = tShownList(static_cast<tPXList<tFileDisplayRec>*>(&DisplayList));
    // Cuts a file name off and keeps the folder: "/p/Show/a.ses" becomes "/p/Show/".
    ReturnedPath = ExtractFilePath(ReturnedPath);
    // The folder the browser opened on stays as the reference: SameDrive compares against it to
    // tell the internal side from the removable one, and a folder that holds it can't be deleted.
    OriginalPath = ReturnedPath;
    LastInternalPath = ReturnedPath;

    FolderGrid = Make<TStringGrid>(this);
    FolderGrid->SetName("FolderGrid");
    FolderGrid->SetParent(this);
    FolderGrid->SetColCount(1);
    FolderGrid->SetFixedCols(0);
    FolderGrid->SetFixedRows(0);
    FolderGrid->SetRowCount(1);
    FolderGrid->SetDefaultRowHeight(22);
    FolderGrid->SetColWidths(0, FolderGridWidth - 4);
    FolderGrid->SetGridLineWidth(0);
    FolderGrid->SetColor(Grid->Color());
    // Room for twenty rows of 22 pixels, plus 4 for the edges.
    FolderGrid->SetBounds(2, 34, FolderGridWidth, 22 * 20 + 4);
    FolderGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        FolderGridTouched(X, Y);
    };

    Grid->SetColCount(int32_t(std::size(Columns)));
    int32_t width = 0;
    for (size_t c = 0; c < std::size(Columns); ++c) {
        Grid->SetColWidths(int32_t(c), Columns[c].Width);
        Grid->SetCells(int32_t(c), 0, AutoSuffix == ".pre" ? Columns[c].Library : Columns[c].Session);
        width += Columns[c].Width;
    }
    // The form's size first: the grid, the scroller and the select panel follow its edges.
    const int32_t gridLeft = FolderGrid->Left() + FolderGrid->Width() + 4;
    SetClientWidth(gridLeft + width + 4 + Scroller->Width() + 4);
    SetClientHeight(FolderGrid->Top() + FolderGrid->Height() + 92);
    Grid->SetBounds(gridLeft, 34, width + 4, FolderGrid->Height());
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), Scroller->Width(), Grid->Height());
    // Column 0, the file name, is the one that can be edited, and the editor belongs to the rename
    // mode. Selecting several rows belongs to the delete mode.
    EditColumns.set(0);
    DefaultEditColumn = 0;
    EditActions.set(lsRenameFile);
    SelectActions.set(lsDeleteFiles);
    // The sign of SortColumn carries the direction and its size the column; SelectHeader flips the
    // sign to reverse the order.
    SortColumn = int8_t(soNewestFirst);

    const int32_t top = Grid->Top() + Grid->Height() + 8;
    int32_t left = 2;
    // Places a button at left and moves left on by 116, the width of 110 and a gap of 6, so the
    // order of the calls is the order on screen: the first lies at 2, the second at 118.
    auto button = [&](const std::string& Name, const std::string& Caption, bool Latching) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(left, top, 110, 34);
        b->SetLatching(Latching);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        left += 116;
        return b;
    };
    SetBackupButton = button("SetBackupButton", " set backup", true);
    SetBackupButton->OnChange = [this](TObject*) { ModeButtonChange(SetBackupButton, lsSetBackup); };
    RenameFileButton = button("RenameFileButton", "rename file", true);
    RenameFileButton->OnChange = [this](TObject*) { ModeButtonChange(RenameFileButton, lsRenameFile); };
    DeleteFilesButton = button("DeleteFilesButton", "delete files", true);
    DeleteFilesButton->OnChange = [this](TObject*) { ModeButtonChange(DeleteFilesButton, lsDeleteFiles); };
    CopyBackupButton = button("CopyBackupButton", " copy backup", true);
    CopyBackupButton->OnChange = [this](TObject*) { ModeButtonChange(CopyBackupButton, lsCopyBackup); };
    PartialLoadButton = button("PartialLoadButton", " partial load", true);
    PartialLoadButton->OnChange = [this](TObject*) { ModeButtonChange(PartialLoadButton, lsPartialLoad); };
    // Hidden for presets, but its place in the row stays empty because left has already moved on.
    PartialLoadButton->SetVisible(AutoSuffix != ".pre");
    KeepPresetsButton = button("KeepPresetsButton", "keep old_presets", true);
    // The button says the opposite of the setting: down means that a load does not clear the
    // presets. FilePathReturned writes it back when a file is loaded.
    KeepPresetsButton->SetValue(PresetsGlobals().LoadClearsPresets ? 0 : 1);
    LoadButton = button("LoadButton", "Load    ", false);
    LoadButton->OnChange = [this](TObject* S) { LoadButtonChange(S); };
    CancelButton = button("CancelButton", "CANCEL", false);
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
    SelectConfirmButton->OnChange = [this](TObject* S) { SelectConfirmChange(S); };
    // The folder operations, in a row of their own under the file operations.
    left = 2;
    // Uses button for the horizontal place, then moves the result down by 42, the button height of
    // 34 and a gap of 8. The handler captures b and Mode by value, because it runs long after
    // these locals are gone.
    auto folderButton = [&](const std::string& Name, const std::string& Caption, int32_t Mode) {
        tPXButton32* b = button(Name, Caption, true);
        b->SetBounds(b->Left(), top + 42, b->Width(), b->Height());
        b->OnChange = [this, b, Mode](TObject*) { ModeButtonChange(b, Mode); };
        return b;
    };
    NewFolderButton = folderButton("NewFolderButton", " new folder", lsNewFolder);
    RenameFolderButton = folderButton("RenameFolderButton", " rename folder", lsRenameFolder);
    DeleteFolderButton = folderButton("DeleteFolderButton", " delete folder", lsDeleteFolder);
    auto driveButton = [&](const std::string& Name, const std::string& Caption) {
        tPXButton32* b = button(Name, Caption, true);
        b->SetBounds(b->Left(), top + 42, b->Width(), b->Height());
        return b;
    };
    InternalButton = driveButton("InternalButton", "internal");
    // Down before GetTree reads it to choose the roots. The handler is attached afterwards, so
    // InternalButtonChange can't run while RemovableButton doesn't exist yet.
    InternalButton->SetValue(1);
    InternalButton->OnChange = [this](TObject* S) { InternalButtonChange(S); };
    RemovableButton = driveButton("RemovableButton", "removable");
    // Starts disabled; GetTree compares this state with the drive that is present and enables the
    // button when there is one.
    RemovableButton->SetEnabled(false);
    RemovableButton->OnChange = [this](TObject* S) { RemovableButtonChange(S); };
    FolderEdit = Make<tPXEdit32>(this);
    FolderEdit->SetName("FolderEdit");
    FolderEdit->SetParent(this);
    FolderEdit->Hide();
    FolderEdit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { FolderEditKeyDown(Key); };

    FormState().Form = this;
    GetTree();
    if (FolderRows.empty()) ShowWarning(NoProjectsFolderMessage, nScreen);
    // The order is set before ChangePath fills the list for the first time.
    DisplayList.ChangeSortOrder(SortColumn);
    ChangePath(ReturnedPath);
    SetAction(lsBrowse);
}

TLoadSessionForm::~TLoadSessionForm() {
    // The pointer may already be cleared by FormClose, or belong to a browser opened since; that
    // one must not be forgotten.
    if (FormState().Form == this) FormState().Form = nullptr;
}

std::string TLoadSessionForm::CurrentFolder() const { return IncludeTrailingPathDelimiter(ReturnedPath); }

// Grid row 0 is the header, so row 1 is item 0. Rows outside the list give null, which is why an
// ActiveRow of 0 means that no file is chosen.
tFileDisplayRec* TLoadSessionForm::RowRec(int32_t ARow) const {
    return ARow >= 1 && ARow <= DisplayList.Count() ? DisplayList.Items(ARow - 1) : nullptr;
}

// Records may hold the name in lower case. File operations need the name as the folder spells it,
// so they go through here.
std::string TLoadSessionForm::FolderFileName(const tFileDisplayRec& Rec) const {
    return FolderSpelling(CurrentFolder(), Rec.FileName);
}

void TLoadSessionForm::ShowMessage(const std::string& Text) { ShowInformation(Text, nScreen); }

// ---- Folders ----

void TLoadSessionForm::GetTree() {
    FolderRows.clear();
    const std::string target = LowerFileName(CurrentFolder());
    std::string rootCanonical;
    // The sub-folders of a folder, sorted; those on the way to the browsed folder opened. A
    // link that leads out of its root is not offered: nothing outside may be browsed or changed.
    auto addChildren = [&](auto& self, const std::string& Folder, int32_t Depth) -> void {
        std::vector<std::string> names;
        for (const TFolderEntry& e : ListFolder(Folder)) {
            // Files are left out, and so are names starting with a dot, which covers "." and ".."
            // as well as hidden folders.
            if (!e.IsFolder || e.Name[0] == '.') continue;
            const std::string canonical = CanonicalFileName(Folder + e.Name);
            // The resolved path must be longer than the root and go on with "/" right after it.
            // With the root "/p/Show", "/p/Show/A" is taken, while "/p/Show2" and the root itself
            // are refused.
            if (canonical.size() > rootCanonical.size() && canonical.compare(0, rootCanonical.size(), rootCanonical) == 0 &&
                canonical[rootCanonical.size()] == '/')
                names.push_back(e.Name);
        }
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return LowerFileName(a) < LowerFileName(b);
        });
        for (const std::string& n : names) {
            const std::string path = Folder + n + "/";
            FolderRows.push_back({path, Depth, std::string()});
            // Both paths end in "/", so "Show1/" is not opened on the way to "Show10/". As path
            // must remain a prefix of target, the recursion ends even where a link leads back up.
            // The lambda gets itself as self because it can't name itself.
            if (target.rfind(LowerFileName(path), 0) == 0) self(self, path, Depth + 1);
        }
    };
    // The internal Projects folders, or the root of the removable drive, as the buttons say.
    const std::string removableRoot = RemovableRoot();
    std::vector<tFolderRow> roots;
    if (InternalButton->Value() != 0) {
        // Folders that don't exist, lie on a removable drive or lie on the boot drive are not
        // offered as roots.
        for (const std::string& root : ProjectsFolders)
            if (DirectoryExists(root) && !IsRemovableDrive(DriveLetterOf(root)) && !BootDrive(DriveLetterOf(root)))
                roots.push_back({IncludeTrailingPathDelimiter(root), 0, {}});
    } else if (RemovableButton->Value() != 0 && !removableRoot.empty()) {
        roots.push_back({removableRoot, 0, RemovableCaption()});
    }
    for (const tFolderRow& root : roots) {
        // addChildren reads this through its reference capture, so it must be set for each root
        // before the call.
        rootCanonical = CanonicalFileName(root.Path);
        FolderRows.push_back(root);
        addChildren(addChildren, root.Path, 1);
    }
    // The grid keeps one row even without folders; clearing row 0 keeps an old name from staying
    // there. FolderGridTouched checks against FolderRows, so the blank row can't be chosen.
    FolderGrid->SetRowCount(std::max<int32_t>(1, int32_t(FolderRows.size())));
    FolderGrid->ClearRow(0);
    for (size_t i = 0; i < FolderRows.size(); ++i) {
        const tFolderRow& r = FolderRows[i];
        // Three spaces for each level: a folder at depth 2 is indented by six. The removable root
        // shows its caption, the others their last name.
        FolderGrid->SetCells(0, int32_t(i),
                             std::string(size_t(r.Depth) * 3, ' ') + (r.Caption.empty() ? FolderName(r.Path) : r.Caption));
        if (LowerFileName(r.Path) == target) FolderGrid->SetRow(int32_t(i));
    }
    UpdateFolderButtons();
    // The drive buttons' down states stay as they are: a pulled drive only disables its button.
    if (!removableRoot.empty() != RemovableButton->Enabled()) {
        RemovableButton->SetEnabled(!removableRoot.empty());
        // With the drive gone the copy has lost one of its two ends, so the mode and its open
        // question are ended.
        if (removableRoot.empty() && Action == lsCopyBackup) SetAction(lsBrowse);
        // Gives CopyDestination a folder before the removable drive has been browsed.
        if (!removableRoot.empty() && LastRemovablePath.empty()) LastRemovablePath = removableRoot;
        CheckCopyBackupEnabled();
    }
}

// ---- Drives ----

void TLoadSessionForm::InternalButtonChange(TObject*) {
    if (InternalButton->Value() == 0) {
        // The buttons exclude each other: one of them is always down.
        if (RemovableButton->Value() == 0) InternalButton->SetValue(1);
        return;
    }
    // The internal button is already down here, so should this call reach RemovableButtonChange,
    // that returns at once without changing anything.
    RemovableButton->SetValue(0);
    // An open copy question names a source and a destination, and both are about to change places.
    if (Action == lsCopyBackup) SetAction(lsBrowse);
    ChangePath(LastInternalPath);
    GetTree();
}

void TLoadSessionForm::RemovableButtonChange(TObject*) {
    if (RemovableButton->Value() == 0) {
        if (InternalButton->Value() == 0) RemovableButton->SetValue(1);
        return;
    }
    InternalButton->SetValue(0);
    if (Action == lsCopyBackup) SetAction(lsBrowse);
    const std::string root = RemovableRoot();
    // The remembered folder counts only if it lies on the drive that is present now; after a
    // change to a drive with another letter the browser starts at that drive's root.
    const bool remembered = !root.empty() && RemovableRootHolds(LastRemovablePath);
    // Without a drive the browsed folder stays as it is, and GetTree then finds no root to show.
    if (!root.empty()) ChangePath(remembered ? LastRemovablePath : root);
    GetTree();
}

// Takes over the arrival or removal of the removable drive. If the drive being browsed is gone,
// the browser goes back to the last internal folder; then the button, the copy mode and the
// remembered path are brought in line.
void TLoadSessionForm::RemovableDriveChanged(bool Present, char DriveLetter) {
    if (!Present && RemovableButton->Value() != 0) {
        RemovableButton->SetValue(0);
        InternalButton->SetValue(1);
        ChangePath(LastInternalPath);
        GetTree();
    }
    // GetTree above may have done this already; the two states are then equal and the step is
    // skipped.
    if (Present != RemovableButton->Enabled()) {
        RemovableButton->SetEnabled(Present);
        if (!Present && Action == lsCopyBackup) SetAction(lsBrowse);
        // A DriveLetter of 0 means no known drive, so there is no root to remember.
        if (Present && LastRemovablePath.empty() && DriveLetter != 0) LastRemovablePath = DriveFolder(DriveLetter);
    }
    CheckCopyBackupEnabled();
}

// Puts the drives' present state through the same path as a reported change, so it can be called
// repeatedly: where nothing changed, just the copy button is checked again.
void TLoadSessionForm::CheckRemovable() { RemovableDriveChanged(!RemovableRoot().empty(), FirstRemovableDrive()); }

std::string TLoadSessionForm::RemovableRoot() const {
    const char letter = FirstRemovableDrive();
    return letter != 0 ? DriveFolder(letter) : std::string();
}

// Needs a removable drive to be present, which GetTree makes sure of by testing the root first.
// Drive D gives "D:[removable]".
std::string TLoadSessionForm::RemovableCaption() const { return std::string(1, FirstRemovableDrive()) + ":[removable]"; }

// The letter is brought to upper case before the comparison. A path without a drive letter gives 0
// and doesn't match.
bool TLoadSessionForm::RemovableRootHolds(const std::string& Path) const {
    const char letter = FirstRemovableDrive();
    return letter != 0 && DriveLetterOf(Path) == static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

// The copy goes to the other side: from the drive the browser opened on to the last removable
// folder, and from another drive to the last internal one. Empty when that side has no remembered
// folder.
std::string TLoadSessionForm::CopyDestination() const {
    const std::string& path = SameDrive(ReturnedPath, OriginalPath) ? LastRemovablePath : LastInternalPath;
    return path.empty() ? std::string() : IncludeTrailingPathDelimiter(path);
}

void TLoadSessionForm::CheckCopyBackupEnabled() {
    const std::string destination = CopyDestination();
    // The destination is looked up on the disk again each time, because a remembered folder may
    // have gone together with its drive.
    CopyBackupButton->SetEnabled(DisplayList.BackupCount > 0 && !destination.empty() && DirectoryExists(destination));
}

// The row of the browsed folder, letter case ignored, or -1 if the tree doesn't show it. Callers
// test for -1 before they index FolderRows.
int32_t TLoadSessionForm::SelectedFolderRow() const {
    const std::string target = LowerFileName(CurrentFolder());
    for (size_t i = 0; i < FolderRows.size(); ++i)
        if (LowerFileName(FolderRows[i].Path) == target) return int32_t(i);
    return -1;
}

// A new folder needs a selected one as its parent, and a root can't be renamed. Deleting needs no
// selected row, because the folder is picked by touch after the button is pressed.
void TLoadSessionForm::UpdateFolderButtons() {
    const int32_t row = SelectedFolderRow();
    const bool child = row >= 0 && FolderRows[size_t(row)].Depth > 0;
    NewFolderButton->SetEnabled(row >= 0);
    RenameFolderButton->SetEnabled(child);
    DeleteFolderButton->SetEnabled(!FolderRows.empty());
}

void TLoadSessionForm::FolderGridTouched(int32_t X, int32_t Y) {
    int32_t col, row;
    if (!FolderGrid->MouseToCell(X, Y, col, row) || row < 0 || row >= int32_t(FolderRows.size())) return;
    // A copy, not a reference: GetTree rebuilds FolderRows and would leave a reference dangling.
    const std::string path = FolderRows[size_t(row)].Path;
    // In this mode a touch picks the folder to delete and doesn't open it.
    if (Action == lsDeleteFolder) {
        DeleteFolderChosen(path);
        return;
    }
    // Ends the name edit before the selection moves, as the edit belongs to the folder selected
    // until now.
    if (Action == lsNewFolder || Action == lsRenameFolder) SetAction(lsBrowse);
    ChangePath(path);
    GetTree();
}

// ---- Folder names ----

void TLoadSessionForm::ShowFolderEdit(const std::string& Text) {
    // SetAction calls this after checking that a row is selected, so row is a valid index here.
    const int32_t row = SelectedFolderRow();
    // A new folder is named on the row under its parent, a renamed one on its own row.
    const int32_t at = Action == lsNewFolder ? std::min(row + 1, FolderGrid->RowCount() - 1) : row;
    const int32_t depth = FolderRows[size_t(row)].Depth + (Action == lsNewFolder ? 1 : 0);
    TRect r = FolderGrid->CellRect(0, at);
    // CellRect is relative to the grid, while the edit is a child of the form.
    OffsetRect(r, FolderGrid->Left() + FolderGrid->BorderWidth(), FolderGrid->Top() + FolderGrid->BorderWidth());
    // 12 pixels for each level, at most half the grid: depth 3 gives 36, depth 10 gives 100 and
    // not 120. The width below has a floor of 40, so there is room left to type.
    const int32_t indent = std::min(depth * 12, FolderGridWidth / 2);
    FolderEdit->SetBounds(r.Left + indent, r.Top, std::max<int32_t>(r.Right - r.Left - indent, 40), 22);
    FolderEdit->SetText(Text);
    FolderEdit->SetModified(false);
    FolderEdit->Show();
    FolderEdit->BringToFront();
    if (FolderEdit->CanFocus()) FolderEdit->SetFocus();
    TouchCalls().ShowTextKeypad(FolderEdit, FolderEdit->BoundsRect(), 0);
}

void TLoadSessionForm::FolderEditKeyDown(uint16_t& Key) {
    if (Key != VK_RETURN && Key != VK_ESCAPE) return;
    const bool accept = Key == VK_RETURN;
    // A key of 0 marks the key as used, so it gets no further handling.
    Key = 0;
    FolderEditExit(accept);
}

// Ends a folder name edit. Unless it is accepted with a name, nothing on the disk is touched. The
// selected folder is the parent for a new folder and the folder itself for a rename; which of the
// two it is comes from Action, read before SetAction changes it.
void TLoadSessionForm::FolderEditExit(bool Accept) {
    // The edit is hidden below before any message or mode change, so a second call during those
    // returns here.
    if (!FolderEdit || !FolderEdit->VisibleFlag()) return;
    const std::string name = FolderEdit->Text();
    FolderEdit->Hide();
    TouchCalls().HideTextKeypad(FolderEdit);
    const int32_t mode = Action;
    const int32_t row = SelectedFolderRow();
    if (Accept && row >= 0 && !name.empty()) {
        const std::string selected = FolderRows[size_t(row)].Path;
        const bool renaming = mode == lsRenameFolder;
        const std::string parent = renaming ? ParentFolder(selected) : selected;
        const std::string oldName = FolderName(selected);
        const std::string path = parent + name;
        // The name is checked by itself first, then for whether it would leave the parent folder,
        // and only then used on the disk.
        if (!ValidFileName(name)) {
            ShowMessage(InvalidFolderNameMessage);
        } else if (const std::string refused = NameOutsideFolder(parent, name); !refused.empty()) {
            ShowMessage(refused);
        } else if (!renaming) {
            // The browser moves into the new folder, so the tree built at the end shows it
            // selected.
            if (!NameTaken(parent, name) && CreateFolder(path)) ChangePath(path);
            else ShowMessage("Cannot create folder " + path);
        } else if (FolderRows[size_t(row)].Depth > 0 && name != oldName) {
            // Never over another folder or file: the rename fails when the name is taken.
            const int32_t error =
                NameTaken(parent, name, oldName) ? EEXIST : RenameNoReplaceError(ExcludeTrailingPathDelimiter(selected), path);
            // ReturnedPath still holds the old name, which no longer exists, so the browser
            // follows the folder to its new one.
            if (error == 0)
                ChangePath(path);
            else
                ShowMessage("Cannot rename " + oldName + " to " + name + ", error=" + std::to_string(error));
        }
    }
    if (Action == lsNewFolder || Action == lsRenameFolder) SetAction(lsBrowse);
    GetTree();
}

// ---- Deleting folders ----

void TLoadSessionForm::DeleteFolderChosen(const std::string& Folder) {
    // Refuses folders in use and the roots of the tree, then asks. Nothing is deleted here;
    // DeleteFolderConfirm does that once the question is answered.
    const std::string path = IncludeTrailingPathDelimiter(Folder);
    // The folder of the running session is in use too, wherever the browser opened.
    const bool inUse = InsideFolder(OriginalPath, path) || InsideFolder(ExtractConsoleFilePath(Session().SessionFileName), path);
    const bool root = std::any_of(FolderRows.begin(), FolderRows.end(), [&](const tFolderRow& r) {
        return r.Depth == 0 && LowerFileName(r.Path) == LowerFileName(path);
    });
    if (inUse || root) {
        ShowMessage(inUse ? FolderInUseMessage : "Cannot delete folder " + ExcludeTrailingPathDelimiter(path));
        SetAction(lsBrowse);
        return;
    }
    CloseConfirmations();
    // Kept for the answer. SetAction clears it as soon as the mode is no longer lsDeleteFolder, so
    // a path can't outlive its question.
    DeleteFolderPath = path;
    const TRect r = DeleteFolderButton->BoundsRect();
    DeleteFolderConfirmForm = ShowConfirmForm(
        this, r, "Delete the folder\r\n" + ExcludeTrailingPathDelimiter(path) + "\r\n" + "and all its contents?", nullptr,
        [this](tConfirmForm*, bool Confirmed) {
            // Cleared first, because DeleteFolderConfirm calls SetAction, whose CloseConfirmations
            // would otherwise close this answering form as well.
            DeleteFolderConfirmForm = nullptr;
            DeleteFolderConfirm(Confirmed);
        });
}

void TLoadSessionForm::DeleteFolderConfirm(bool Confirmed) {
    // Copied before the member is cleared; the path is needed until the end of the deletion.
    const std::string path = DeleteFolderPath;
    DeleteFolderPath.clear();
    // Asked again: the session may have changed while the question was open.
    if (Confirmed && !path.empty() && !InsideFolder(OriginalPath, path) &&
        !InsideFolder(ExtractConsoleFilePath(Session().SessionFileName), path)) {
        // Leaves the folder before it is deleted: browsing "/p/A/x/" while "/p/A/" goes moves the
        // browser to "/p/".
        if (InsideFolder(CurrentFolder(), path)) ChangePath(ParentFolder(path));
        if (!DeleteFolderTree(ExcludeTrailingPathDelimiter(path)))
            ShowMessage("Cannot delete folder " + ExcludeTrailingPathDelimiter(path));
    }
    SetAction(lsBrowse);
    Refresh();
    GetTree();
}

// Makes NewPath the browsed folder and lists its files. The tree is not rebuilt here; callers that
// move the browser run GetTree afterwards.
void TLoadSessionForm::ChangePath(const std::string& NewPath) {
    ReturnedPath = IncludeTrailingPathDelimiter(NewPath);
    if (!NewPath.empty() && !OriginalPath.empty()) {
        // Internal means the drive the browser opened on. The last folder of each side is
        // remembered for the drive buttons and for CopyDestination.
        if (SameDrive(NewPath, OriginalPath)) LastInternalPath = ReturnedPath;
        else LastRemovablePath = ReturnedPath;
    }
    // The old row number would point at a different file in the new list.
    ActiveRow = 0;
    Refresh();
}

// The list is filled first, because the grid, the load buttons and the copy button are derived
// from its records and its BackupCount.
void TLoadSessionForm::Refresh() {
    DisplayList.Fill(CurrentFolder() + SearchFilter);
    FillGrid();
    RepaintGrid();
    CheckOKEnabled();
    CheckCopyBackupEnabled();
}

// ---- Rows ----

void TLoadSessionForm::FillRow(int32_t ARow) {
    const tFileDisplayRec* r = RowRec(ARow);
    if (!r) return;
    Grid->SetCells(0, ARow, r->FileName);
    Grid->SetCells(1, ARow, ShortFileTimeText(r->DateTime));
    Grid->SetCells(2, ARow, r->Title);
    // Blanks the remaining columns first, since the old format and a session without a matrix
    // leave some of them unwritten and would show the previous file's values.
    for (int32_t c = 3; c < Grid->ColCount(); ++c) Grid->SetCells(c, ARow, "");
    if (r->OldFormat) return;
    // "*" is marked for backup, "./" already copied; a file without a mark shows nothing.
    Grid->SetCells(3, ARow, r->Archive == arMarked ? "*" : r->Archive == arCopied ? "./" : "");
    if (AutoSuffix == ".pre") {
        // Columns 4 to 8 take nPresets[0] to nPresets[4], in the order of the Library headers.
        for (int32_t c = 4; c <= 8; ++c) Grid->SetCells(c, ARow, std::to_string(r->nPresets[size_t(c - 4)]));
        return;
    }
    Grid->SetCells(4, ARow, std::to_string(r->nInputs));
    Grid->SetCells(5, ARow, ModeCounts(r->nAuxes));
    Grid->SetCells(6, ARow, ModeCounts(r->nGroups));
    // 8 inputs and 4 outputs give "8/4"; the cell stays blank if both are zero.
    if (r->MatrixInputs != 0 || r->MatrixOutputs != 0)
        Grid->SetCells(7, ARow, std::to_string(r->MatrixInputs) + "/" + std::to_string(r->MatrixOutputs));
    // A rate of 48000 shows as "48000 T" with the theatre extension, "48000 B" with the broadcast
    // one and "48000" otherwise.
    Grid->SetCells(8, ARow, std::to_string(r->SampleRate) +
                                (r->Extension == exTheatre ? " T" : r->Extension == exBroadcast ? " B" : ""));
}

void TLoadSessionForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow >= 1 && ACol == 0) AFont.SetStyle(fsBold);
    // Grey marks the files that SelectRow refuses.
    if (const tFileDisplayRec* r = RowRec(ARow); r && r->OldFormat) AFont.SetColor(GreyText);
}

void TLoadSessionForm::SelectHeader(int32_t ACol) {
    if (ACol == 0 || ACol == 1) {
        // A SortColumn of 1 or -1 belongs to column 0, 2 or -2 to column 1. A second touch on the
        // same header reverses the order, a touch on the other one starts with that column's own
        // default.
        if (std::abs(SortColumn) - 1 == ACol) SortColumn = int8_t(-SortColumn);
        else SortColumn = int8_t(ACol == 0 ? soNameAscending : soNewestFirst);
    }
    SetAction(lsBrowse);
    DisplayList.ChangeSortOrder(SortColumn);
    FillGrid();
    RepaintGrid();
}

void TLoadSessionForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tFileDisplayRec* r = RowRec(ARow);
    // Files in the old format can't be chosen in any mode, so the later steps can rely on a chosen
    // record being readable.
    if (!r || r->OldFormat) return;
    switch (Action) {
    // A touch sets or removes the mark and leaves the active row alone. List indexes are one less
    // than grid rows.
    case lsSetBackup: MarkArchiveFile(ARow - 1); return;
    case lsRenameFile:
        // Column 0 whatever was touched, as the name is the only column to edit.
        TListForm::SelectRow(0, ARow);
        if (!Grid->EditorShown()) ActivateEditor(0, ARow);
        break;
    default: TListForm::SelectRow(ACol, ARow); break;
    }
    CheckOKEnabled();
    if (Action == lsPartialLoad)
        if (const auto changed = OnPartialRowChanged) changed();
}

// Both loads need a chosen file in a readable format. While files are being picked for deletion
// they are disabled, so a file can't be loaded from that selection.
void TLoadSessionForm::CheckOKEnabled() {
    const tFileDisplayRec* r = RowRec(ActiveRow);
    const bool valid = r && !r->OldFormat && Action != lsDeleteFiles;
    LoadButton->SetEnabled(valid);
    PartialLoadButton->SetEnabled(valid);
}

// ---- Loading ----

bool TLoadSessionForm::FilePathReturned(bool /*CheckOverwrite*/) {
    const tFileDisplayRec* r = RowRec(ActiveRow);
    if (!r || r->OldFormat) return false;
    // The folder's own spelling: names are listed in lower case, the file system keeps case.
    const std::string path = CurrentFolder() + FolderFileName(*r);
    ReturnedPath = path;
    // The button is read at the moment of loading, before the command that performs the load is
    // queued.
    PresetsGlobals().LoadClearsPresets = KeepPresetsButton->Value() == 0;
    if (AutoSuffix == ".ses" && !ConfirmDiscardChanges()) {
        ReturnedPath = CurrentFolder();
        LoadButton->SetValue(0);
        return false;
    }
    const uint16_t command = ReturnedCommand;
    // Queued, not run here: LoadButtonChange closes the form straight after. The function holds
    // copies of the command and the path and no pointer to the form, so it can run after the form
    // is gone.
    MainThreadQueue().Post([command, path] { CommandList().ExecuteText(command, 0, 0, path, true); });
    return true;
}

void TLoadSessionForm::LoadButtonChange(TObject*) {
    // The browser's own Load is a whole load.
    SessionLoadGlobals().PartialLoad = false;
    // Stays open if no file was chosen or the load was declined.
    if (FilePathReturned(true)) Close();
}

void TLoadSessionForm::CancelButtonChange(TObject*) { Close(); }

// ---- Modes ----

void TLoadSessionForm::ModeButtonChange(tPXButton32* Button, int32_t Mode) {
    // A released button ends its mode only if that mode is still current. When SetAction raises
    // the old mode's button, Action is already the new mode and nothing happens here.
    if (Button->Value() == 0) {
        if (Action == Mode) SetAction(lsBrowse);
        return;
    }
    // Comes before the question below is opened, since SetAction closes open confirmations.
    SetAction(Mode);
    if (Mode == lsCopyBackup && Action == lsCopyBackup) {
        const std::string source = ExcludeTrailingPathDelimiter(ReturnedPath);
        const std::string destination = ExcludeTrailingPathDelimiter(CopyDestination());
        TRect r = CopyBackupButton->BoundsRect();
        CopyBackupConfirmForm = ShowConfirmForm(this, r,
                                                "Copy * marked files from " + source + " to " + destination + "?",
                                                nullptr, [this](tConfirmForm*, bool Confirmed) {
                                                    // Forgotten before the answer is handled, so that
                                                    // SetAction in CopyBackupConfirm doesn't close this
                                                    // form a second time.
                                                    CopyBackupConfirmForm = nullptr;
                                                    CopyBackupConfirm(Confirmed);
                                                });
    }
}

// Drops open questions without an answer. The member is set to null before Close, so a nested call
// skips this form, and ConfirmEvent is cleared so that closing can't report a result.
void TLoadSessionForm::CloseConfirmations() {
    for (tConfirmForm** f : {&CopyBackupConfirmForm, &DeleteConfirmForm, &DeleteFolderConfirmForm}) {
        if (!*f) continue;
        tConfirmForm* open = *f;
        *f = nullptr;
        open->ConfirmEvent = nullptr;
        open->Close();
    }
}

// Mode changes go through here: it ends what belonged to the old mode (name edit, questions,
// partial load filters, folder to delete), then brings the buttons in line with Action, then
// starts what the new mode needs. The buttons follow Action after the base call, not the Mode
// asked for.
void TLoadSessionForm::SetAction(int32_t Mode) {
    // Read before the base call changes Action; the steps below compare the two.
    const int32_t previous = Action;
    // Leaving a folder name edit by another mode drops the name.
    if (FolderEdit && FolderEdit->VisibleFlag()) {
        FolderEdit->Hide();
        TouchCalls().HideTextKeypad(FolderEdit);
    }
    TListForm::SetAction(Mode);
    CloseConfirmations();
    // The partial load filters belong to the partial load mode.
    if (previous == lsPartialLoad && Action != lsPartialLoad)
        if (const auto left = OnPartialModeLeft) left();
    if (Action != lsDeleteFolder) DeleteFolderPath.clear();
    SelectConfirmButton->SetValue(0);
    if (Action == lsDeleteFiles) SelectConfirmButton->SetCaption("delete");
    // The chosen file survives entering rename and moving in or out of partial load, and is
    // dropped otherwise: row 3 stays chosen from browse to rename, but not from browse to delete.
    if (previous != lsPartialLoad && Action != lsPartialLoad && Action != lsRenameFile) {
        ActiveRow = 0;
        RepaintGrid();
    }
    SetBackupButton->SetValue(Action == lsSetBackup ? 1 : 0);
    RenameFileButton->SetValue(Action == lsRenameFile ? 1 : 0);
    DeleteFilesButton->SetValue(Action == lsDeleteFiles ? 1 : 0);
    CopyBackupButton->SetValue(Action == lsCopyBackup ? 1 : 0);
    PartialLoadButton->SetValue(Action == lsPartialLoad ? 1 : 0);
    NewFolderButton->SetValue(Action == lsNewFolder ? 1 : 0);
    RenameFolderButton->SetValue(Action == lsRenameFolder ? 1 : 0);
    DeleteFolderButton->SetValue(Action == lsDeleteFolder ? 1 : 0);
    // After the row may have been dropped, because the load buttons depend on ActiveRow.
    CheckOKEnabled();
    // Runs on entering the mode, not when it is set again, so the panel command isn't repeated.
    // Without a chosen file the name passed is empty.
    if (Action == lsPartialLoad && previous != lsPartialLoad) {
        const tFileDisplayRec* r = RowRec(ActiveRow);
        CommandList().ExecuteText(cmPartialLoadPanel, 0, 0, r ? r->FileName : std::string(), false);
    }
    const int32_t row = SelectedFolderRow();
    if (Action == lsNewFolder || Action == lsRenameFolder) {
        // There is no folder to name, or it is a root, so the mode is given up again. The nested
        // call sets lsBrowse and doesn't reach this block, so it goes one level deep. Otherwise
        // ShowFolderEdit gets a valid row.
        if (row < 0 || (Action == lsRenameFolder && FolderRows[size_t(row)].Depth == 0)) SetAction(lsBrowse);
        else ShowFolderEdit(Action == lsRenameFolder ? FolderName(FolderRows[size_t(row)].Path) : std::string());
    }
}

void TLoadSessionForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base call may lead to this form being destroyed. The weak pointer tells afterwards
    // without touching a member.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    if (!alive.lock() || State != tsTouch) return;
    const TRect b = FolderGrid->BoundsRect();
    // X and Y are relative to the form; FolderGridTouched expects them relative to the inside of
    // the grid, so its corner and border are taken off.
    if (X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom)
        FolderGridTouched(X - b.Left - FolderGrid->BorderWidth(), Y - b.Top - FolderGrid->BorderWidth());
}

void TLoadSessionForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CloseConfirmations();
    if (const auto left = OnPartialModeLeft) left();
    TListForm::FormClose(Sender, CloseAction);
    // Cleared at closing and not left to the destructor, so that OpenLoadSessionForm makes a new
    // browser even if this object still exists.
    if (FormState().Form == this) FormState().Form = nullptr;
}

// ---- Renaming ----

void TLoadSessionForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // The text and the changed flag are taken before the base call ends the edit.
    const bool changed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    if (!changed || !RowRec(ARow)) return;
    // A second exit of the same editor then finds no change and doesn't rename again.
    editor->SetModified(false);
    Rename_File(ARow - 1, text);
}

// Index counts from 0 in the list, so the grid row is Index + 1. The checks run from the name
// itself to the disk, and the first that fails ends the rename with a message; most of them also
// refresh, to put the old name back in the grid.
void TLoadSessionForm::Rename_File(int32_t Index, const std::string& NewName) {
    tFileDisplayRec* r = RowRec(Index + 1);
    if (!r) return;
    const std::string folder = CurrentFolder();
    const std::string oldName = FolderFileName(*r);
    if (!ValidFileName(NewName)) {
        ShowMessage(InvalidFileNameMessage);
        Refresh();
    } else if (const std::string refused = NameOutsideFolder(folder, NewName); !refused.empty()) {
        ShowMessage(refused);
        Refresh();
    } else if (!NameOutsideFolder(folder, oldName).empty()) {
        ShowMessage(OutsideFolderMessage);
    } else if (IsCurrentSessionFile(folder + oldName)) {
        ShowMessage(FileInUseMessage);
        Refresh();
    } else if (!NameTaken(folder, NewName, oldName) && RenameFileNoReplace(folder + oldName, folder + NewName)) {
        // Never over another file: the rename fails when the new name is taken.
        RenameCompanionFiles(folder, oldName, NewName);
        // Just this record and its row are updated; the list isn't sorted again, so the file keeps
        // its place on screen. "Show A.ses" is kept as "show a.ses", and FolderFileName finds the
        // real spelling when it is needed.
        r->FileName = LowerFileName(NewName);
        FillRow(Index + 1);
    } else {
        ShowMessage("Cannot rename " + oldName + " to " + NewName);
        Refresh();
    }
    CheckOKEnabled();
}

// ---- Deleting ----

void TLoadSessionForm::SelectConfirmChange(TObject*) {
    // The handler also runs for a release, such as the one SetAction makes; only a press in delete
    // mode asks.
    if (SelectConfirmButton->Value() == 0 || Action != lsDeleteFiles) return;
    DeleteFiles();
}

void TLoadSessionForm::DeleteFiles() {
    const int32_t n = SelectList ? SelectList->Count() : 0;
    if (n == 0) return;
    // The selection holds the file records under the base form's item type, hence the cast.
    const auto* first = reinterpret_cast<const tFileDisplayRec*>(SelectList->Items(0));
    const std::string message = n == 1 ? "Delete " + first->FileName + "?" : "Delete " + std::to_string(n) + " files?";
    TRect r = SelectConfirmButton->BoundsRect();
    // The button's bounds are relative to the select panel and the question is placed on the form,
    // so the panel's corner is added.
    OffsetRect(r, SelectPanel->Left(), SelectPanel->Top());
    CloseConfirmations();
    DeleteConfirmForm = ShowConfirmForm(this, r, message, nullptr, [this](tConfirmForm*, bool Confirmed) {
        DeleteConfirmForm = nullptr;
        DeleteFilesConfirm(Confirmed);
    });
}

void TLoadSessionForm::DeleteFilesConfirm(bool Confirmed) {
    if (Confirmed && SelectList) {
        const std::string folder = CurrentFolder();
        for (const tListItem* item : *SelectList) {
            const auto* r = reinterpret_cast<const tFileDisplayRec*>(item);
            const std::string name = FolderFileName(*r);
            // A name that leads out of the folder is passed over without a message, and the rest
            // are still deleted.
            if (!NameOutsideFolder(folder, name).empty()) continue;
            // The numbered companions go only after the file itself is gone; if it can't be
            // deleted, they stay with it.
            if (DeleteFileName(folder + name)) DeleteNumberedCompanions(folder, name);
        }
    }
    SetAction(lsBrowse);
    // Must follow the loop: it refills the list whose records the selection refers to.
    Refresh();
    CheckOKEnabled();
}

// ---- Backup marks ----

void TLoadSessionForm::MarkArchiveFile(int32_t Index) {
    tFileDisplayRec* r = RowRec(Index + 1);
    if (!r) return;
    const std::string folder = CurrentFolder();
    const std::string name = FolderFileName(*r);
    if (const std::string refused = NameOutsideFolder(folder, name); !refused.empty()) {
        ShowMessage(refused);
        return;
    }
    // Works as a switch: an unmarked file becomes marked, and a marked or already copied one loses
    // its mark.
    const uint8_t mark = r->Archive == arNone ? arMarked : arNone;
    // The record changes only once the file has taken the mark, so the grid doesn't show one that
    // wasn't stored.
    if (SetSessionArchived(folder + name, mark)) r->Archive = mark;
    FillRow(Index + 1);
    RepaintItem(Index);
    // The copy button depends on BackupCount, so the count is renewed before the button is
    // checked.
    DisplayList.CountBackups();
    CheckCopyBackupEnabled();
}

void TLoadSessionForm::CopyBackupConfirm(bool Confirmed) {
    if (Confirmed) {
        const std::string source = CurrentFolder();
        // Worked out again at the answer, from the folders as they are now.
        const std::string destination = CopyDestination();
        std::string failed;
        for (tFileDisplayRec* r : DisplayList) {
            if (r->Archive != arMarked) continue;
            const std::string name = FolderFileName(*r);
            // A failed copy does not stop the others, and leaves its mark as it was.
            const bool inside = NameOutsideFolder(source, name).empty() && NameOutsideFolder(destination, name).empty();
            // The order matters: a file is marked as copied only after the copy succeeded. If
            // setting that mark fails, the file is listed as failed although its copy exists, and
            // it stays marked for the next run.
            if (inside && CopyFileOS(source + name, destination + name) && SetSessionArchived(source + name, arCopied))
                r->Archive = arCopied;
            else
                failed += (failed.empty() ? "" : ", ") + name;
        }
        if (!failed.empty()) ShowMessage("Cannot copy " + failed + " to " + ExcludeTrailingPathDelimiter(destination));
        DisplayList.CountBackups();
        FillGrid();
    }
    SetAction(lsBrowse);
    CheckCopyBackupEnabled();
}

// ---- Opening ----

TLoadSessionForm* LoadSessionForm() { return FormState().Form; }

TLoadSessionForm* OpenLoadSessionForm(TComponent* Owner, std::string& Path, const std::string& SearchFilter,
                                      const std::string& AutoSuffix, uint16_t ReturnedCommand,
                                      std::vector<std::string> ProjectsFolders) {
    // One browser at a time. If one is open it is shown again as it is, and the path, filter,
    // suffix, command and folders passed here are not used.
    TLoadSessionForm* f = FormState().Form;
    if (!f) f = CreateForm<TLoadSessionForm>(Owner, Path, SearchFilter, AutoSuffix, ReturnedCommand,
                                             std::move(ProjectsFolders));
    f->Show();
    return f;
}

namespace {

// The browser as the load commands open and close it, on the drives' Projects folders.
class tProgramSessionBrowser : public tSessionBrowserCalls {
public:
    bool BrowserOpen() override { return LoadSessionForm() != nullptr; }
    bool BrowserOnTop() override { return LoadSessionForm() && LoadSessionForm()->Active(); }
    void OpenBrowser(std::string& Path, const std::string& Filter, const std::string& Suffix,
                     uint16_t ReturnedCommand) override {
        OpenLoadSessionForm(Application().MainForm(), Path, Filter, Suffix, ReturnedCommand, ProjectsFolders());
    }
    void OpenSaveBrowser(std::string& Path, const std::string& Filter, const std::string& Suffix,
                         uint16_t ReturnedCommand) override {
        CreateForm<TSaveSessionForm>(Application().MainForm(), ReturnedCommand, Suffix, Filter, Path,
                                     ProjectsFolders())
            ->Show();
    }
    void CloseBrowser() override {
        if (TLoadSessionForm* f = LoadSessionForm()) f->Close();
    }
    void BringBrowserToFront() override {
        if (TLoadSessionForm* f = LoadSessionForm()) f->BringToFront();
    }
    // The browser and the save dialog are one form at a time; the templates panel closes.
    void CloseOtherFileForms() override { CommandList().Execute(cmTemplatesPanel, 0, 0, 0, false); }
};

} // namespace

void RegisterSessionBrowserCalls() {
    // Static, so the registered pointer stays valid after this function returns.
    static tProgramSessionBrowser browser;
    tUpward<tSessionBrowserCalls>::Register(&browser);
}

} // namespace zx
