#pragma once
// The list from which a Vantle expanded form's user picks the model of a Vantle module: the
// pre-amp models, the compressor types, the dynamics-2 types or the insert-rack types, each in
// its table's order. Touching a row makes it the selected type and tells the opener, which
// writes the type into the module's model controller.
#include <cstdint>
#include <memory>

#include "foundation/ChannelServices.h"
#include "foundation/PXLists.h"
#include "ui/ListForms.h"

namespace zx {

// Every model table has the rows of the insert-rack type table.
using tVantleTypeRec = tCargoRackTypeRec;
// Refers to constant rows, never owns them.
using tVantleTypeList = tPXList<const tVantleTypeRec, const tVantleTypeRec*>;

class TVantleTypesForm : public TListForm {
public:
    explicit TVantleTypesForm(TComponent* AOwner);
    ~TVantleTypesForm() override;

    TNotifyEvent OnTypeSelected;

    // The type value of the active row; 0 without one.
    int32_t GetTypeSelected() const;
    // The first row of that type value becomes the active row; nothing changes when none has it.
    void SetTypeSelected(int32_t Value);
    // Title and rows of the module type's table (26, 29, 30, 31); no rows for another.
    void SetVantleModuleType(int32_t aModuleType);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;

private:
    // The list List shows, made with the form and freed when it closes.
    std::unique_ptr<tVantleTypeList> FTypes;
};

} // namespace zx
