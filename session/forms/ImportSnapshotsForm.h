#pragma once
// "Select Snapshots to Add": a list of snapshots (another session's, as read for adding) on
// which the user picks the ones to take into a selection that belongs to the caller. The
// form owns neither the list nor the selection; the caller hears of selection changes and of
// the close through the two events.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Upward.h"
#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;
class tSnapshotList;

// Rows drawn for console snapshots outside the current setlist.
inline constexpr TColor OutsideSetlistColour = 0x00808080;

// 1801/0 opens (1), closes (0) or toggles (-1) the macro editor's list; 1801/200 and 201
// exclude and include list positions Index..Value in its selection.
inline constexpr uint16_t ImportSnapshotsSection = 1801;
inline constexpr uint16_t ImportSnapshotFormSubID = 0;
inline constexpr uint16_t SelectionExcludeSubID = 200;
inline constexpr uint16_t SelectionIncludeSubID = 201;

class TImportSnapshotsForm : public TListForm {
public:
    // OnMacroEditor: the list sits on the macro editor, with a column naming each snapshot's
    // macro.
    TImportSnapshotsForm(TComponent* AOwner, tSnapshotList* ASnapshots, std::vector<const tConsoleSnapshot*>* ASelection,
                         bool OnMacroEditor = false);
    ~TImportSnapshotsForm() override;

    tPXButton32* AllSnapshotsButton = nullptr;     // "select all"
    tPXButton32* RangeSnapshotsButton = nullptr;   // "select range"

    // The caller's: the selection changed; the form closes.
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnListClosed;

    // Shows another list with the caller's selection (both may be null: nothing shown).
    void ShowList(tSnapshotList* ASnapshots, std::vector<const tConsoleSnapshot*>* ASelection);
    tSnapshotList* Snapshots() const { return FSnapshots; }
    // Whether the row is drawn grey: a setlist is current and the console snapshot at the
    // row's position is not in it.
    bool RowOutsideSetlist(int32_t ARow) const;

    void FillRow(int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void AllSnapshotsButtonChange(TObject* Sender);
    void RangeSnapshotsButtonChange(TObject* Sender);

    bool OnMacroEditor() const { return FOnMacroEditor; }

private:
    bool FOnMacroEditor = false;
    tSnapshotList* FSnapshots = nullptr;                       // not owned
    std::vector<const tConsoleSnapshot*>* FSelection = nullptr;   // the caller's
    // The selection taken from the caller's when a list is shown.
    void TakeSelection();
};

// The macro editor that opens its list beside itself (the editor lies above this library).
class tMacroEditorListCalls {
public:
    virtual ~tMacroEditorListCalls() = default;
    // Opens the list on the open editor's selected snapshots; nothing without an editor.
    virtual void OpenMacroEditorSnapshotList() { NoteUnregisteredCall("MacroEditorList.OpenMacroEditorSnapshotList"); }
};
inline tMacroEditorListCalls& MacroEditorListCalls() { return tUpward<tMacroEditorListCalls>::Get(); }

// The list the macro editor owns; null while it has none. Whoever opens one for the editor
// sets it; the list clears it when it closes or goes.
TImportSnapshotsForm*& MacroEditorImportList();

// 1801/0: with value -1 the list closes when there is one, else opens. Opening needs the
// macro editor open, which places the list and gives it its selection (through
// MacroEditorListCalls), so without one it does nothing; 0 closes the editor's list. ToNetwork passes it on to the mirrored consoles.
void ShowImportSnapshotsForm(int32_t Index, int32_t Value, bool ToNetwork);
// 1801/200 and 201: positions Index..Value of the editor's list left out of (200) or taken into
// (201) its selection; nothing passed on; nothing without the list.
void ImportSnapshotsSelectionCommand(uint16_t SubID, int32_t Index, int32_t Value);
// Registers the three commands (once) with the command list.
void RegisterImportSnapshotsCommands();

} // namespace zx
