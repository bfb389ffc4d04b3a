#pragma once
// The overview bank form: a small floating form showing the 12 strips of one fader bank, on the
// overview screen (OverviewVisible 1, large 3) or the master screen (2, large 4). It finds itself
// a free place beside the other overview forms and the floating meters, and remembers where the
// user drags it in the bank's OverviewPosition. The bank settings command opens, moves and
// closes it; the bank record names it in BankOverviewForm while it exists.
#include <array>
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class TCustomForm;
class tPXBevel32;

// A placement cell is 170 pixels wide.
inline constexpr int32_t OverviewCellWidth = 170;

class TOverviewBankForm : public TTouchForm {
public:
    TOverviewBankForm(TComponent* AOwner, bool aLarge);
    ~TOverviewBankForm() override;

    tPXBevel32* BankBevel = nullptr;
    // The strip forms, made on demand and owned by this form (none where the program has none).
    std::array<TCustomForm*, 12> ChannelForms{};
    // The bank shown; -1 none.
    int32_t BankIndex = -1;
    const bool DoubleSize;
    int32_t BankFormHeight = 250;

    // Shows the bank, or closes the form when the index names no bank.
    void SetBank(int32_t Index);
    // The strips again from the bank's channel IDs.
    void RebuildChannels();
    // The title and its colour from the bank.
    void ShowBankTitle();
    // The first free place of the parent for this form, stored in the bank's OverviewPosition.
    void SetBankPosition();

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    void CloseStrips();
};

// The open overview form of a bank, or null.
TOverviewBankForm* BankOverviewForm(int32_t BankIndex);
// The bank's overview form is shown, moved or closed as its OverviewVisible says (0 closed, 1
// and 3 on the overview screen, 2 and 4 on the master screen, large for 3 and 4).
void ShowBankOverview(int32_t BankIndex);
// Closes the bank's overview form, when it has one.
void CloseBankOverviewForm(int32_t BankIndex);

} // namespace zx
