#pragma once
// The console's touch file browser for sessions (".ses") and preset libraries (".pre"): the
// folders under the Projects folders, the files of the chosen folder with the details read
// from their headers, and the operations on them (rename, delete, backup marks, copying the
// marked files to the other drive), the folders made, renamed and deleted in the list, and the
// internal drive and the removable one browsed in turn. It loads nothing itself: a confirmed
// file is posted to the main thread as the command the browser was opened for, with the
// chosen path.
//
// Every file operation takes the row's name as a bare name inside the browsed folder.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/FileDisplayList.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "ui/ListForms.h"

namespace zx {

// Modes (Action values).
inline constexpr int32_t lsBrowse = 0;
inline constexpr int32_t lsNewFolder = 131;
inline constexpr int32_t lsRenameFolder = 132;
inline constexpr int32_t lsDeleteFolder = 133;
inline constexpr int32_t lsCopyBackup = 140;
inline constexpr int32_t lsSetBackup = 141;
inline constexpr int32_t lsRenameFile = 142;
inline constexpr int32_t lsDeleteFiles = 143;
inline constexpr int32_t lsPartialLoad = 144;

inline constexpr const char* NoProjectsFolderMessage =
    "No Projects folder found\r\nPlease create a folder named Projects on your main drive\r\nbefore loading and saving sessions";
inline constexpr const char* FileInUseMessage = "File In Use\r\nCannot rename current session";
inline constexpr const char* InvalidFolderNameMessage =
    "Invalid folder name\r\nThe name is invalid because it contains one of these characters\r\n\\ / : * ? > < |";
inline constexpr const char* FolderInUseMessage = "Cannot delete folder currently in use";

// The "Auxes" and "Groups" columns: the counts of stereo modes 1, 2, 3, 4, 6 and 8, joined by
// ",", up to the last that is not 0.
std::string ModeCounts(const std::array<uint16_t, 8>& Counts);

class TLoadSessionForm : public TListForm {
public:
    // Path is the caller's path variable: cut to its folder, which the browser opens in; a
    // confirmed file's full name is written back to it. ProjectsFolders are the roots of the
    // folder list (each a "Projects" folder).
    TLoadSessionForm(TComponent* AOwner, std::string& Path, const std::string& SearchFilter,
                     const std::string& AutoSuffix, uint16_t ReturnedCommand,
                     std::vector<std::string> ProjectsFolders);
    ~TLoadSessionForm() override;

    tFileDisplayList DisplayList;
    std::string& ReturnedPath;
    std::string OriginalPath;
    std::string LastInternalPath;
    // Where marked files are copied from the internal folders; empty while none is known.
    std::string LastRemovablePath;
    uint16_t ReturnedCommand;
    std::string AutoSuffix;
    std::string SearchFilter;
    std::vector<std::string> ProjectsFolders;
    tConfirmForm* CopyBackupConfirmForm = nullptr;   // open question (not owned)
    tConfirmForm* DeleteConfirmForm = nullptr;
    tConfirmForm* DeleteFolderConfirmForm = nullptr;
    // The folder offered for deletion, with a trailing "/".
    std::string DeleteFolderPath;

    // The folder list: the roots and the folders on the way to the browsed one, indented.
    TStringGrid* FolderGrid = nullptr;
    struct tFolderRow {
        std::string Path;   // with a trailing "/"
        int32_t Depth = 0;
        std::string Caption;   // a removable drive's root: "e:[removable]"; else the folder's name
    };
    std::vector<tFolderRow> FolderRows;

    tPXButton32* LoadButton = nullptr;          // "Load    "
    tPXButton32* CancelButton = nullptr;        // "CANCEL"
    tPXButton32* PartialLoadButton = nullptr;   // " partial load"
    tPXButton32* KeepPresetsButton = nullptr;   // "keep old_presets"
    tPXButton32* SetBackupButton = nullptr;     // " set backup"
    tPXButton32* RenameFileButton = nullptr;    // "rename file"
    tPXButton32* DeleteFilesButton = nullptr;   // "delete files"
    tPXButton32* CopyBackupButton = nullptr;    // " copy backup"
    tPXButton32* NewFolderButton = nullptr;     // " new folder"
    tPXButton32* RenameFolderButton = nullptr;  // " rename folder"
    tPXButton32* DeleteFolderButton = nullptr;  // " delete folder"
    tPXButton32* InternalButton = nullptr;      // "internal"
    tPXButton32* RemovableButton = nullptr;     // "removable": enabled while a removable drive holds media
    // The name of a folder being made or renamed, over its row of the folder list.
    tPXEdit32* FolderEdit = nullptr;
    // Set by the partial load form while it is open: the chosen row changed in the partial
    // load mode; the mode was left (or the browser closes).
    std::function<void()> OnPartialRowChanged;
    std::function<void()> OnPartialModeLeft;

    virtual void CheckOKEnabled();
    // Writes the chosen file's full name to ReturnedPath and posts ReturnedCommand with it;
    // false when no valid row is chosen.
    virtual bool FilePathReturned(bool CheckOverwrite);

    void Refresh();
    void ChangePath(const std::string& NewPath);
    // Rebuilds the folder list from the roots, expanded along the browsed folder.
    void GetTree();
    void Rename_File(int32_t Index, const std::string& NewName);
    void DeleteFiles();
    void MarkArchiveFile(int32_t Index);
    void DeleteFilesConfirm(bool Confirmed);
    void CopyBackupConfirm(bool Confirmed);
    // Ends the folder name edit of modes 131 and 132: Accept makes or renames the folder.
    void FolderEditExit(bool Accept);
    // The folder chosen in mode 133: refused when it holds the session the browser opened on
    // (or is a root), else offered for deletion.
    void DeleteFolderChosen(const std::string& Folder);
    void DeleteFolderConfirm(bool Confirmed);
    // A removable drive came or went (DriveLetter: the drive found, lower case).
    virtual void RemovableDriveChanged(bool Present, char DriveLetter);
    // Looks for a removable drive afresh and reports it as above.
    void CheckRemovable();
    // The removable drive browsed: its root folder (with a trailing "/", empty while none holds
    // media), its caption in the folder list, and whether a path lies on it. The console's
    // removable drive letters unless a browser finds its drives elsewhere.
    virtual std::string RemovableRoot() const;
    virtual std::string RemovableCaption() const;
    virtual bool RemovableRootHolds(const std::string& Path) const;
    // The row of the browsed folder in the folder list; -1 when none.
    int32_t SelectedFolderRow() const;
    // The browsed folder, with a trailing "/".
    std::string CurrentFolder() const;
    // The record of a grid row; null outside the list.
    tFileDisplayRec* RowRec(int32_t ARow) const;

    void FillRow(int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SelectHeader(int32_t ACol) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void LoadButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void ModeButtonChange(tPXButton32* Button, int32_t Mode);
    void SelectConfirmChange(TObject* Sender);
    void FolderGridTouched(int32_t X, int32_t Y);
    void FolderEditKeyDown(uint16_t& Key);
    void InternalButtonChange(TObject* Sender);
    void RemovableButtonChange(TObject* Sender);

private:
    void CloseConfirmations();
    // The file's name as the folder spells it (names are listed in lower case).
    std::string FolderFileName(const tFileDisplayRec& Rec) const;
    void ShowMessage(const std::string& Text);
    void ShowFolderEdit(const std::string& Text);
    // Rename and delete act on the browsed folder only when it is not a root.
    void UpdateFolderButtons();
    // Marked files may be copied: some are marked and the other drive's folder is there.
    void CheckCopyBackupEnabled();
    // Where marked files of the browsed folder are copied to.
    std::string CopyDestination() const;
};

// Opens the browser (a single instance; an open one is brought to the front).
TLoadSessionForm* OpenLoadSessionForm(TComponent* Owner, std::string& Path, const std::string& SearchFilter,
                                      const std::string& AutoSuffix, uint16_t ReturnedCommand,
                                      std::vector<std::string> ProjectsFolders);
// The open browser, or null.
TLoadSessionForm* LoadSessionForm();

// Registers the browser as the load commands' (called by the program's wiring).
void RegisterSessionBrowserCalls();

} // namespace zx
