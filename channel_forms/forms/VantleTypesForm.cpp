/*
 * Shows the models of one module type and reports the row the user touches. FormCreate makes the
 * list, SetVantleModuleType fills it with pointers to constant table rows and refills the grid,
 * and SelectRow fires OnTypeSelected, after which GetTypeSelected gives the chosen value.
 * FormCreate therefore has to run before SetVantleModuleType for rows to appear. Once FormClose
 * has dropped the list, the row and type methods find nothing and return early.
 */
#include "channel_forms/forms/VantleTypesForm.h"

#include <array>
#include <span>

#include "foundation/Globals_ControlIDs.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

constexpr int32_t NameColumn = 0, DescriptionColumn = 1;
constexpr TColor RackTitleColour = 0x5050FF;

// The tables in the order the list shows them; the value is what the model controller takes.
const std::array<tVantleTypeRec, 2> PreAmpModels = {{
    {1, "Tubes", "simple with multiple modes"},
    {0, "Pre-Amp Modeller", "advanced with multiple parameters"},
}};
// The values are neither sorted nor without gaps, so a row number can't stand in for a type: Cedar
// in the third row has value 5, Hazel in the fourth has 4.
const std::array<tVantleTypeRec, 5> CompressorTypes = {{
    {0, "DYN Alder", "Classic"},
    {3, "DYN Birch", "Vintage VCA"},
    {5, "DYN Cedar", "Optical Compressor"},
    {4, "DYN Hazel", "FET Limiter"},
    {8, "DYN Larch", "Levelling Amp"},
}};
const std::array<tVantleTypeRec, 3> Dynamics2Types = {{
    {0, "Gate", "Tamblor Gate"},
    {1, "Duck", "Tamblor Ducker"},
    {2, "MSE", "Tamblor Source Expander"},
}};

} // namespace

TVantleTypesForm::TVantleTypesForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("VantleTypesForm");
    SetClientWidth(339);
    SetClientHeight(266);
    SetColor(0x171D20);
    SetTitle("Tamblor Models");
    for (tPXLabel32* title : {TitleLabel1, TitleLabel2})
        title->SetBounds(title->Left(), title->Top(), 285, title->Height());
    TitleLabel2->SetColor(0x42484A);
    TitleLabel1->Font().SetColor(clYellow);
    CloseButton->SetColor(0x425C68);
    for (tPXButton32* grip : {ResizeButton, ResizeLeftButton})
        grip->SetBounds(grip->Left(), 241, grip->Width(), grip->Height());
    ResetWidthsButton->SetVisible(false);

    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goTabs);
    Grid->SetColCount(2);
    Grid->SetColWidths(NameColumn, 114);
    Grid->SetColWidths(DescriptionColumn, 182);
    // One heading row of 16 pixels and eight rows of 26 make 224, which fits the grid's height of
    // 226; the scroller's page of 8 matches the eight rows.
    Grid->SetRowCount(9);
    Grid->SetDefaultRowHeight(26);
    Grid->SetRowHeights(0, 16);
    Grid->SetBounds(3, 32, 298, 226);
    Grid->SetColor(0x707678);
    Grid->Font().SetColor(clWhite);
    Grid->Font().SetHeight(-11);
    Scroller->SetBounds(306, 32, Scroller->Width(), 226);
    Scroller->SetPageSize(8);
}

// FTypes is destroyed before the base class's destructor runs, so the base must not be left with a
// pointer to it.
TVantleTypesForm::~TVantleTypesForm() { List = nullptr; }

void TVantleTypesForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    DarkenColours = true;
    if (TouchServices().PixelsPerInch > 96) TListForm::Rescale();
    TListForm::FormCreate(Sender);
    FTypes = std::make_unique<tVantleTypeList>(16, "Tamblor Types");
    List = FTypes.get();
    Grid->SetCells(NameColumn, 0, "name");
    Grid->SetCells(DescriptionColumn, 0, "description");
}

void TVantleTypesForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // The base closes while the list still exists; after that List is cleared before its target is
    // freed.
    TListForm::FormClose(Sender, CloseAction);
    // The rows are constant tables: only the list goes.
    List = nullptr;
    FTypes.reset();
}

// An unlisted module type keeps the current title and leaves rows empty, which clears the list.
// Before FormCreate there is no list, so the title changes but no rows are stored.
void TVantleTypesForm::SetVantleModuleType(int32_t aModuleType) {
    std::span<const tVantleTypeRec> rows;
    switch (aModuleType) {
        case mtTamblorPreAmp:
            SetTitle("Tamblor Pre-Amplifier Models");
            rows = PreAmpModels;
            break;
        case mtTamblorDyn1:
            SetTitle("Tamblor Compressor Types");
            CentreTitle(0, Width() - CloseButton->Left());
            rows = CompressorTypes;
            break;
        case mtTamblorDyn2:
            SetTitle("Tamblor Dynamics 2 Types");
            CentreTitle(0, Width() - CloseButton->Left());
            rows = Dynamics2Types;
            break;
        case mtCargoRack:
            SetTitle("Cargo Rack Types");
            TitleLabel1->Font().SetColor(RackTitleColour);
            // The rack code's own table: the names rack channels take as titles.
            rows = CargoRackTypeTable();
            break;
        default: break;
    }
    if (FTypes) {
        // A second call shows the new module's rows only.
        FTypes->Clear();
        for (const tVantleTypeRec& r : rows) FTypes->Add(&r);
    }
    FillGrid();
}

// Grid row 0 holds the headings, so grid row n shows list item n - 1. Rows past the list are left
// as they are.
void TVantleTypesForm::FillRow(int32_t ARow) {
    if (!FTypes || ARow < 1 || ARow > FTypes->Count()) return;
    const tVantleTypeRec& r = *FTypes->Items(ARow - 1);
    Grid->SetCells(NameColumn, ARow, r.Name.str());
    Grid->SetCells(DescriptionColumn, ARow, r.Description.str());
}

// With the compressor types shown, active row 3 reads item 2 and gives 5. A result of 0 is
// ambiguous: it is also the value of real rows such as Gate or DYN Alder.
int32_t TVantleTypesForm::GetTypeSelected() const {
    if (!FTypes || ActiveRow < 1 || ActiveRow > FTypes->Count()) return 0;
    return FTypes->Items(ActiveRow - 1)->Index;
}

// Value 4 among the compressor types is found at item 3, so row 4 becomes active.
void TVantleTypesForm::SetTypeSelected(int32_t Value) {
    if (!FTypes) return;
    for (int32_t i = 0; i < FTypes->Count(); ++i)
        if (FTypes->Items(i)->Index == Value) {
            SetActiveRow(i + 1);
            return;
        }
}

void TVantleTypesForm::SelectRow(int32_t ACol, int32_t ARow) {
    // The base takes the selection first, because an opener that answers the event with
    // GetTypeSelected gets the active row's value.
    TListForm::SelectRow(ACol, ARow);
    // A touch below the rows picks nothing: the opener would otherwise write type 0.
    if (!FTypes || ARow < 1 || ARow > FTypes->Count()) return;
    if (OnTypeSelected) OnTypeSelected(this);
}

} // namespace zx
