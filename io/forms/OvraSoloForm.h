#pragma once
// "Select Ovra Solo Processing": for one solo buss, a grid of the auxes, groups or matrix
// outputs (12 to a row, a tab each) in which a touch picks the buss whose processing the solo
// takes, or lets it go again, and the Ovra solo on/off. Command 3201/0 opens and closes it.
#include <cstdint>

#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tSoloModule;

inline constexpr uint16_t OvraSoloCommandSection = 3201;
inline constexpr uint16_t OvraSoloSubID = 0;

class TOvraSoloForm : public TListForm {
public:
    TOvraSoloForm(TComponent* AOwner, int32_t aSoloNumber);
    ~TOvraSoloForm() override;

    int32_t SoloNumber = 0;        // 0 solo buss 1, 1 solo buss 2
    uint8_t ViewBussGroup = 5;     // 5 auxes, 6 groups, 16 matrix outputs
    int32_t DesignedHeight = 0;
    tPXButton32* AuxesButton = nullptr;
    tPXButton32* GroupsButton = nullptr;
    tPXButton32* MatrixButton = nullptr;
    tPXLabel32* OvraSoloRouteLabel = nullptr;
    tPXButton32* OvraSoloButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetBussTypeTab();
    void ScrollToCurrentBuss();
    // The channel of cell (Col, Row) of the shown group, null past its end.
    tChannel* CellChannel(int32_t ACol, int32_t ARow) const;
    // Rows the largest of the three groups needs, 12 to a row.
    static int32_t BussRows();

    void TabButtonChange(TObject* Sender);
    void OvraSoloButtonChange(TObject* Sender);
    void OvraCloseButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    tSoloModule* Solo() const;
};

// The open panel of solo number 0 or 1, null when closed.
TOvraSoloForm* OvraSoloForm(int32_t SoloNumber);
// 3201/0 (Index the solo number): a negative value means 1 when closed, else 0; 0 closes, 1
// opens or brings to the front. ToNetwork passes it on to the mirrored consoles.
void OvraSoloPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterOvraSoloPanelCommand();

} // namespace zx
