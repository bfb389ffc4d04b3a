#pragma once
// The form "Aux Sends to Faders": every aux as a cell of a twelve-column grid; touching one puts
// its sends onto the faders (or takes them off), with its solo when the option says so.
#include "platform/Bitmap32.h"
#include "platform/Timers.h"
#include "surfaces/forms/GroupCellGrids.h"

namespace zx {

class tChannel;
class tGroup;

class TAuxToFadersForm : public TBusCellsForm {
public:
    explicit TAuxToFadersForm(TComponent* AOwner);
    ~TAuxToFadersForm() override;

    tPXButton32* FadersOnlyButton = nullptr;     // tag 0
    tPXButton32* ActivateSoloButton = nullptr;   // tag 1
    tPXButton32* ClearButton = nullptr;
    tPXButton32* BringToSurfaceButton = nullptr;
    tPXButton32* AuxTallyButton = nullptr;       // hidden; 255 between refreshes
    tPXButton32* ClearOnCloseButton = nullptr;
    TBitmap32 TickImage;
    TTimer* RefreshTimer = nullptr;
    tGroup* Auxes = nullptr;   // not owned

    // The aux of a cell (row × 12 + column); null beyond the auxes.
    tChannel* CellAux(int32_t ACol, int32_t ARow) const { return CellChannel(ACol, ARow); }

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;

    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void SoloButtonChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    void BringToSurfaceButtonChange(TObject* Sender);
    void ClearOnCloseButtonChange(TObject* Sender);
    void AuxTallyButtonChange(TObject* Sender);
    void RefreshTimerTimer(TObject* Sender);

private:
    tGridRefreshTally FTally{[this] { AuxTallyButtonChange(AuxTallyButton); }};
    tSubscription FOptionsChanged;
};

// The open form, or null.
TAuxToFadersForm* AuxToFadersForm();
// 2100/0: -1 toggles, 1 opens, 2 closes the top form or brings it to the front, 0 closes.
void AuxToFadersPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterAuxToFadersPanelCommand();

} // namespace zx
