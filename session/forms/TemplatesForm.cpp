// The session templates panel.
#include "session/forms/TemplatesForm.h"

#include "foundation/CommandManager.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "session/SessionBrowserCalls.h"
#include "session/SessionLoad.h"
#include "session/Templates.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/MainUnit.h"
#include "session/forms/StructureForm.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Lists the session files of the templates folder in a grid and loads the chosen one. GetValues
// fills DisplayList from the folder, FillRow turns its records into cells, and selecting a row
// that is not in the old format enables the Load button. Loading puts the chosen path in the
// shared session load globals, asks about unsaved changes, then queues the load command and closes
// the panel. One pointer to the open form, set by the constructor and cleared on close or
// destruction, lets the panel command decide between opening, closing and raising.
struct tTemplatesFormState {
    TTemplatesForm* Form = nullptr;
};

tTemplatesFormState& TemplatesFormFormState() {
    static tTemplatesFormState s;
    return s;
}

// The initializer runs for its side effect, the registration. The reset only forgets the form
// pointer; it neither closes nor frees the form.
[[maybe_unused]] const bool TemplatesFormResetRegistered =
    RegisterUnitReset("TemplatesForm", [] { TemplatesFormFormState() = tTemplatesFormState{}; });

constexpr int32_t TemplatesFormAreaWidth = 1536, TemplatesFormAreaHeight = 2048;
constexpr int32_t TemplatesFormRowHeight = 26;
constexpr int32_t ShownRows = 16;
constexpr TColor TemplatesFormGreyText = 0x808080;

struct TemplatesFormtColumn {
    int32_t Width;
    const char* Caption;
};
// The order must match the cell indexes used in FillRow. The widths add up to 731, which sets the
// grid and window width.
constexpr TemplatesFormtColumn TemplatesFormColumns[] = {{150, "Name"}, {390, "Description"}, {24, "Inp"}, {38, "Auxes"},
                               {69, "Groups"}, {34, "Matrix"},      {26, "SR"}};

// The name as listed: without its extension, cut at the first "." unless the name begins with it.
std::string ShownName(const std::string& FileName) {
    // "Hall.v2.ses" is listed as "Hall", while ".ses" stays whole instead of becoming an empty
    // name.
    const size_t dot = FileName.find('.');
    return dot == std::string::npos || dot == 0 ? FileName : FileName.substr(0, dot);
}

} // namespace

TTemplatesForm::TTemplatesForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("TemplatesForm");
    SetTitle("Session Templates");
    List = tShownList(static_cast<tPXList<tFileDisplayRec>*>(&DisplayList));
    DisplayList.ChangeSortOrder(soNameAscending);
    SortColumn = int8_t(soNameAscending);

    Grid->SetColCount(int32_t(std::size(TemplatesFormColumns)));
    Grid->SetDefaultRowHeight(TemplatesFormRowHeight);
    int32_t width = 0;
    for (size_t c = 0; c < std::size(TemplatesFormColumns); ++c) {
        Grid->SetColWidths(int32_t(c), TemplatesFormColumns[c].Width);
        Grid->SetCells(int32_t(c), 0, TemplatesFormColumns[c].Caption);
        width += TemplatesFormColumns[c].Width;
    }
    // One row more than ShownRows holds the captions: 26 * 17 + 4 = 446. The client height is then
    // 44 + 446 + 50 = 540, and the buttons at 498 end at 532.
    const int32_t gridHeight = TemplatesFormRowHeight * (ShownRows + 1) + 4;
    SetClientWidth(2 + width + 4 + Scroller->Width() + 4);
    SetClientHeight(44 + gridHeight + 50);
    SetBounds((TemplatesFormAreaWidth - Width()) / 2, (TemplatesFormAreaHeight - Height()) / 2, Width(), Height());
    Grid->SetBounds(2, 44, width + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), Scroller->Width(), Grid->Height());

    const int32_t top = Grid->Top() + Grid->Height() + 8;
    auto button = [&](const std::string& Name, const std::string& Caption, int32_t Left) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(Left, top, 110, 34);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        return b;
    };
    const int32_t right = Scroller->Left() + Scroller->Width();
    OKButton = button("OKButton", "Load    ", right - 2 * 116);
    OKButton->SetEnabled(false);
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    CancelButton = button("CancelButton", "Cancel  ", right - 116);
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The layout above is in unscaled pixels, so scaling waits until the buttons exist and
    // everything is placed.
    if (TouchServices().PixelsPerInch > 96) Rescale();
    TemplatesFormFormState().Form = this;
}

TTemplatesForm::~TTemplatesForm() {
    // A closed form may be destroyed after a new one has opened; the comparison keeps it from
    // clearing the newer form's pointer.
    if (TemplatesFormFormState().Form == this) TemplatesFormFormState().Form = nullptr;
}

// Grid row 0 holds the captions, so row 1 is item 0. Row 0 and rows past the end give null, which
// lets an ActiveRow of 0 mean no selection.
tFileDisplayRec* TTemplatesForm::RowRec(int32_t ARow) const {
    return ARow >= 1 && ARow <= DisplayList.Count() ? DisplayList.Items(ARow - 1) : nullptr;
}

void TTemplatesForm::GetValues() {
    // The load path names the templates folder while the panel is open; without the folder
    // the list is empty.
    SessionLoadGlobals().LoadPath = TemplatesFolderPath();
    const std::string folder = TemplatesFolder();
    // The pattern is appended without a separator, so the folder string has to end with one.
    if (DirectoryExists(folder)) DisplayList.Fill(folder + "*.ses");
    else DisplayList.Clear();
    // The old row number could now point at a different file, so the selection is dropped and
    // CheckOKEnabled then disables Load.
    ActiveRow = 0;
    FillGrid();
    RepaintGrid();
    CheckOKEnabled();
}

void TTemplatesForm::FillRow(int32_t ARow) {
    const tFileDisplayRec* r = RowRec(ARow);
    if (!r) return;
    // Old format rows stop after the name and the matrix cell can be skipped, so without blanking,
    // text from an earlier record would remain.
    for (int32_t c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, ARow, "");
    Grid->SetCells(0, ARow, ShownName(r->FileName));
    if (r->OldFormat) return;
    Grid->SetCells(1, ARow, r->Title);
    Grid->SetCells(2, ARow, std::to_string(r->nInputs));
    Grid->SetCells(3, ARow, ModeCounts(r->nAuxes));
    Grid->SetCells(4, ARow, ModeCounts(r->nGroups));
    // 8 inputs and no outputs show as "8/0"; only when both are zero does the cell stay blank.
    if (r->MatrixInputs != 0 || r->MatrixOutputs != 0)
        Grid->SetCells(5, ARow, std::to_string(r->MatrixInputs) + "/" + std::to_string(r->MatrixOutputs));
    Grid->SetCells(6, ARow, std::to_string(r->SampleRate) +
                                (r->Extension == exTheatre ? " T" : r->Extension == exBroadcast ? " B" : ""));
}

void TTemplatesForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow < 1) return;
    AFont.SetSize(ScaleForDPI(ACol == 0 ? 9 : 8));
    if (ACol == 0) AFont.SetStyle(fsBold);
    if (const tFileDisplayRec* r = RowRec(ARow); r && r->OldFormat) AFont.SetColor(TemplatesFormGreyText);
}

void TTemplatesForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tFileDisplayRec* r = RowRec(ARow);
    // Returning before the base call keeps the previous selection and the Load button's state.
    if (!r || r->OldFormat) return;
    TListForm::SelectRow(ACol, ARow);
    CheckOKEnabled();
}

void TTemplatesForm::CheckOKEnabled() {
    const tFileDisplayRec* r = RowRec(ActiveRow);
    OKButton->SetEnabled(r && !r->OldFormat);
}

void TTemplatesForm::OKButtonChange(TObject*) {
    const tFileDisplayRec* r = RowRec(ActiveRow);
    if (!r || r->OldFormat) return;
    tSessionLoadGlobals& g = SessionLoadGlobals();
    const std::string folder = TemplatesFolderPath();
    g.LoadPath = LowerFileName(folder + r->FileName);
    // On refusal the path goes back to the folder, the button is released and the panel stays open
    // for another choice.
    if (!ConfirmDiscardChanges()) {
        g.LoadPath = folder;
        OKButton->SetValue(0);
        return;
    }
    // The queued call holds its own copy of the path, so it depends neither on this form, which
    // closes next, nor on later changes to the globals.
    const std::string path = g.LoadPath;
    MainThreadQueue().Post([path] { CommandList().ExecuteText(cmLoadTemplate, 0, 0, path, true); });
    Close();
}

void TTemplatesForm::CancelButtonChange(TObject*) { Close(); }

void TTemplatesForm::CloseButtonChange(TObject*) {
    CloseButton->SetValue(0);
    // Closes through the panel command with value 0, which leads back to Close in
    // TemplatesPanelCommand.
    CommandList().Execute(cmTemplatesPanel, 0, 0, 0, false);
}

void TTemplatesForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    TListForm::FormClose(Sender, CloseAction);
    CloseAction = caFree;
    // Cleared here without waiting for the destructor, so the panel counts as closed at once and
    // can be opened again.
    if (TemplatesFormFormState().Form == this) TemplatesFormFormState().Form = nullptr;
}

// ---- The panel command ----

TTemplatesForm* TemplatesForm() { return TemplatesFormFormState().Form; }

void TemplatesPanelCommand(int32_t Value) {
    TTemplatesForm* form = TemplatesFormFormState().Form;
    // The toggle is resolved first: an open panel becomes 0, a missing one becomes 1.
    if (Value == -1) Value = form ? 0 : 1;
    switch (Value) {
    case 0:
        if (form) form->Close();
        break;
    case 1:
        if (form) break;
        // The panel shares the screen with the structure editor and the browsers.
        if (StructureForm()) CommandList().Execute(StructurePanelCommand, 0, 0, 0, false);
        SessionBrowserCalls().CloseBrowser();
        SessionLoadGlobals().LoadPath = TemplatesFolderPath();
        // The result is not stored, because the constructor records the form itself.
        CreateForm<TTemplatesForm>(MainUnit().MainForm)->Show();
        break;
    case 2:
        if (!form) break;
        if (form->IsOnTop()) form->Close();
        else form->BringToFront();
        break;
    default:
        break;
    }
}

void RegisterTemplatesPanelCommand() {
    EnsureCommandList();
    // Makes repeated registration harmless: an existing item is kept.
    if (CommandList().Find(cmTemplatesPanel, 0)) return;
    // The values -1 (toggle) and 2 (close when on top) come from keys and surfaces.
    CommandList().CreateItem(cmTemplatesPanel, 0, "Session Templates panel", FileMacroGroup,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) {
                                 TemplatesPanelCommand(Value);
                             },
                             0, 1);
}

} // namespace zx
