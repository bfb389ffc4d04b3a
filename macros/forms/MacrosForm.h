#pragma once
// The touch list of the session's macros: one row per macro with its name and what triggers it.
// From it the user fires, creates, duplicates, edits, deletes, moves and assigns macros,
// reserves a smart-key bank for the transport keys, opens the floating macro labels, and writes
// or reads the macro file named after the session. Every change goes out as a section-510
// command, so the mirrored consoles and the bridge follow.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Listeners.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/ListForms.h"

namespace zx {

class TMoveSnapshotsForm;
class tConfirmForm;

// The form's actions.
inline constexpr uint16_t maFire = 0, maMove = 100, maNew = 201, maDuplicate = 202, maEdit = 203, maDelete = 204,
                          maAssign = 206, maTransport = 209;

// The macro file beside the session file: its name up to the last "." and " macros.csv", or,
// without a "." in the name, the whole name and "macros.csv" (HasDot false).
std::string MacrosCSVFileName(const std::string& SessionFileName, bool* HasDot = nullptr);

class TMacrosForm : public TListForm {
public:
    explicit TMacrosForm(TComponent* AOwner);
    ~TMacrosForm() override;

    static constexpr int32_t NameColumn = 0, AssignedColumn = 1;
    static constexpr TColor MessageColour = 0x008A15FF;

    // The destination row while moving.
    TColor SelectedDestCellColour = 0x00463E10;
    std::string ImportFilename;
    tConfirmForm* ImportConfirmForm = nullptr;        // the open import question, else null
    TMoveSnapshotsForm* MoveSelectionForm = nullptr;  // the move panel while moving, else null

    tPXButton32* NewButton = nullptr;
    tPXButton32* DuplicateButton = nullptr;
    tPXButton32* EditButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* AssignButton = nullptr;
    tPXButton32* MoveButton = nullptr;
    tPXButton32* TransportMacrosButton = nullptr;
    tPXButton32* FloatingMacrosButton = nullptr;
    tPXButton32* FloatingMacrosButton16 = nullptr;
    tPXButton32* ExportMacrosButton = nullptr;
    tPXButton32* ImportMacrosButton = nullptr;
    tPXLabel32* MessageLabel = nullptr;
    TPanel* TransportConfirmPanel = nullptr;
    tPXButton32* TransportConfirmButton = nullptr;
    tPXButton32* TransportCancelButton = nullptr;
    TMemo* TransportConfirmMemo = nullptr;
    // Where the buttons' arrow glyphs come from; never shown.
    tPXButton32* DarkLeftArrowButton = nullptr;
    tPXButton32* DarkRightArrowButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void MacrosGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    void CloseButtonChange(TObject* Sender);
    void NewButtonChange(TObject* Sender);
    void DuplicateButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void AssignButtonChange(TObject* Sender);
    void MoveButtonChange(TObject* Sender);
    void TransportMacrosButtonChange(TObject* Sender);
    // The transport confirmation's confirm and cancel buttons.
    void TransportConfirmButtonChange(TObject* Sender);
    void FloatingMacrosButtonChange(TObject* Sender);
    void FloatingMacros16ButtonChange(TObject* Sender);
    void ExportMacrosButtonChange(TObject* Sender);
    void ImportMacrosButtonChange(TObject* Sender);
    void ImportMacrosConfirm(tConfirmForm* Sender, bool Confirmed);
    void SelectionConfirmButtonChange(TObject* Sender);

    // Touch mode: the selected macros, in list order, go before or after Destination.
    void MoveMacroSelection(int32_t Destination, bool Before);
    // Range mode: Count macros from Source go before or after the one at Destination.
    void MoveMacros(int32_t Source, int32_t Count, bool Before, int32_t Destination);
    void MoveMacroOKButtonChange(TObject* Sender);
    void MoveMacroEnableTouchSelect(TObject* Sender);
    void MoveMacroEnableSelectRange(TObject* Sender);
    void MoveMacroCloseButtonChange(TObject* Sender);

    // While the assign action waits for a key: true, with the highlighted macro.
    bool AssignPending(int32_t& Macro) const;
    // A fired macro: the idle form highlights its row.
    void ShowFiredMacro(int32_t Index);

private:
    // An action's button pressed: the action with no row highlighted; released: no action.
    void StartAction(tPXButton32* Button, int32_t Mode);
    void Release(tPXButton32* Button);
    void OpenMoveForm();
    void CloseImportConfirmation();
    TMoveSnapshotsForm* LiveMoveForm() const;
    bool HighlightedMacro(int32_t& Index) const;
    std::weak_ptr<bool> FMoveAlive;
    bool FSetting = false;
    tSubscription FListChanged;
    tSubscription FSessionSwapped;
    tSubscription FLabelsShown;
};

// The open form, null when closed.
TMacrosForm* MacrosForm();
// Opens the form over the session's macro list (its grid takes the focus), or brings the open
// one to the front.
TMacrosForm* ShowMacrosForm();

} // namespace zx
