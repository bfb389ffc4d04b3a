/*
 * Lets the user arrange fader banks in the slots of each surface, layer and row. One column frame
 * per layer reports touches and edits to the form through callbacks, and the form turns them into
 * commands of the fader banks section, sent to the network as well. The form keeps one selected
 * slot and at most one pending two-step command, such as swap, which the next slot touched
 * completes. Three exclusive modes decide what a touch on a slot means: editing names, selecting a
 * bank, or switching the surface to it. The display is read back from the bank records and surface
 * layouts by UpdateBanks and SetBankValues.
 */
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "snapshots/forms/NotesStyleForm.h"

#include <algorithm>
#include <string>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The one open editor, not owned. FormCreate sets it; FormClose and the destructor clear it.
TFaderBanksCustomForm* FaderBanksCustomFormFForm = nullptr;
[[maybe_unused]] const bool FaderBanksCustomFormResetRegistered = RegisterUnitReset("FaderBanksCustomForm", [] { FaderBanksCustomFormFForm = nullptr; });

constexpr TColor FrameColour = 0x404040;
constexpr TColor HighlightColour = 0x00C0FF;
constexpr uint8_t LiveSecuritySection = 2;
constexpr int32_t FrameTop = 352;
// Layers are counted from 0, so a surface has six columns, while the labels show them as 1 to 6.
constexpr int32_t LastLayer = 5;
// Surface 0 is the master section with its upper banks; 1, 2 and 3 are the left, right and centre
// fader banks.
constexpr int32_t LastEditorSurface = 3;
// Where the colour picker opens, in the editor's client co-ordinates.
constexpr TPoint PickerAt{386, 84};
// Master slots L1, L2, R1, R2: side and strip.
constexpr std::array<int32_t, 4> MasterSide = {-1, -1, 0, 0};
// Strips count from 1. Assigning turns the strip into a bit, so 13 becomes 1 << 12 = 4096 and 14
// becomes 8192, while unassigning sends the strip number itself.
constexpr std::array<int32_t, 4> MasterStrip = {13, 14, 13, 14};

// Gives null while there is no bank list, so callers test the record and not the list.
tChannelBankRec* BankRecord(int32_t Index) { return ChannelBanks() ? ChannelBanks()->Bank(Index) : nullptr; }

// A slot may point at a record that is marked free; such a bank is shown as an empty slot.
bool UsableBank(int32_t Index) {
    const tChannelBankRec* b = BankRecord(Index);
    return b && b->BankLocked != BankFree;
}

// The touch area is taken from the bounds, so SetBounds has to come before it. Keys latch unless
// told otherwise, which is why several handlers in this form put their key back to 0 themselves.
tPXButton32* FaderBanksCustomFormMakeButton(TWinControl* Parent, TComponent* Owner, const std::string& Name, const std::string& Caption,
                        int32_t Left, int32_t Top, int32_t Width, int32_t Height, bool Latching = true) {
    auto* b = Make<tPXButton32>(Owner);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetBounds(Left, Top, Width, Height);
    b->TouchRect = b->BoundsRect();
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->SetLatching(Latching);
    return b;
}

// Sets no touch area; a label that is to be touched or edited is given one by the caller after
// this returns.
tPXLabel32* FaderBanksCustomFormMakeLabel(TWinControl* Parent, TComponent* Owner, const std::string& Name, const std::string& Caption,
                      int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    auto* l = Make<tPXLabel32>(Owner);
    l->SetName(Name);
    l->SetParent(Parent);
    l->SetBounds(Left, Top, Width, Height);
    l->SetCaption(Caption);
    return l;
}

// The bridge lock code of a slot: the bank number on the master section, else
// layer x 6 + 4 + bank.
int32_t LockCode(int32_t Surface, int32_t Layer, int32_t Row) { return Surface == 0 ? Row : Layer * 6 + 4 + Row; }

} // namespace

// ==== The layer column ====

TLayerBanksFrame::TLayerBanksFrame(TComponent* AOwner, int32_t ALayer, int32_t ASurface)
    : TTouchFrame(AOwner), Surface(ASurface), Layer(ALayer) {
    // Room for all six rows. The divider further down takes its height from here, so this must
    // stay the first step of the layout.
    SetBounds(0, 0, FrameWidth, FirstRowTop + 6 * RowPitch);
    SetColor(FrameColour);
    LayerNumberLabel = FaderBanksCustomFormMakeLabel(this, this, "LayerNumberLabel", "LAYER " + std::to_string(ALayer + 1), 2, 0, 76, 20);
    LayerNumberLabel->SetAlignment(taCenter);
    LayerNameLabel = FaderBanksCustomFormMakeLabel(this, this, "LayerNameLabel", "", 2, 22, 76, 22);
    LayerNameLabel->SetAlignment(taCenter);
    LayerNameLabel->SetEditable(true);
    LayerNameLabel->MaxLength = 15;
    LayerNameLabel->TouchRect = LayerNameLabel->BoundsRect();
    LayerNameLabel->OnChange = [this](TObject* S) { LayerNameChange(S); };
    OmitLayerButton = FaderBanksCustomFormMakeButton(this, this, "OmitLayerButton", "include  |exclude ", 2, 46, 76, 24);
    OmitLayerButton->OnChange = [this](TObject* S) { OmitLayerButtonChange(S); };
    // One highlight bar serves the whole column: HighlightBank moves it to the row wanted and
    // shows it.
    SelectedBankBevel = Make<tPXBevel32>(this);
    SelectedBankBevel->SetName("SelectedBankBevel");
    SelectedBankBevel->SetParent(this);
    SelectedBankBevel->SetBounds(0, FirstRowTop - 2, 80, RowPitch);
    SelectedBankBevel->SetColor(HighlightColour);
    SelectedBankBevel->SetVisible(false);
    VLineBevel = Make<tPXBevel32>(this);
    VLineBevel->SetName("VLineBevel");
    VLineBevel->SetParent(this);
    VLineBevel->SetBounds(FrameWidth - 1, 0, 1, Height());
    for (int32_t r = 0; r < 6; ++r) {
        const int32_t top = FirstRowTop + r * RowPitch;
        // Names and tags count rows from 1, the arrays from 0. The tag is the row number the
        // callbacks pass on.
        const std::string n = std::to_string(r + 1);
        auto* bevel = Make<tPXBevel32>(this);
        bevel->SetName("Bank" + n + "ColourBevel");
        bevel->SetParent(this);
        bevel->SetBounds(2, top, 76, RowPitch - 4);
        bevel->SetBorderSize(2);
        bevel->Tag = r + 1;
        bevel->TouchRect = bevel->BoundsRect();
        // The frame of the cell and both labels on it share one touch handler, so the bank is
        // selected wherever in the cell the finger lands.
        bevel->OnTouch = [this](TObject* S) { SelectBankTouch(S); };
        BankColourBevels[size_t(r)] = bevel;
        for (int32_t line = 0; line < 2; ++line) {
            // The name must end in the line number, since BankLabelChange tells the two lines
            // apart by its last character. The lines sit 19 pixels apart.
            auto* l = FaderBanksCustomFormMakeLabel(this, this, "Bank" + n + "Label" + std::to_string(line + 1), "", 5, top + 3 + line * 19,
                                70, 18);
            l->SetAlignment(taCenter);
            l->Tag = r + 1;
            l->MaxLength = 31;
            l->TouchRect = l->BoundsRect();
            l->OnTouch = [this](TObject* S) { SelectBankTouch(S); };
            l->OnChange = [this](TObject* S) { BankLabelChange(S); };
            BankLabels[size_t(r)][size_t(line)] = l;
        }
    }
}

// Row counts from 0 here, unlike HighlightBank and the callbacks, which count from 1. A row
// outside 0 to 5 is ignored.
void TLayerBanksFrame::UpdateBank(int32_t Row, const std::string& Name, TColor Colour, const std::string& Name2) {
    if (Row < 0 || Row >= 6) return;
    BankLabels[size_t(Row)][0]->SetCaption(Name);
    BankLabels[size_t(Row)][1]->SetCaption(Name2);
    BankColourBevels[size_t(Row)]->SetBorderColour1(Colour);
    BankColourBevels[size_t(Row)]->SetBorderColour2(Colour);
}

// Row counts from 1; 0 or any other value outside 1 to 6 hides the bar, which is how callers clear
// a column.
void TLayerBanksFrame::HighlightBank(int32_t Row) {
    fHighlighted = Row >= 1 && Row <= 6 ? Row : 0;
    if (!fHighlighted) {
        SelectedBankBevel->SetVisible(false);
        return;
    }
    const tPXBevel32& bevel = *BankColourBevels[size_t(Row - 1)];
    // The cell is RowPitch - 4 high and the bar RowPitch, so starting 2 pixels higher leaves an
    // even 2-pixel edge above and below it.
    SelectedBankBevel->SetBounds(SelectedBankBevel->Left(), bevel.Top() - 2, SelectedBankBevel->Width(),
                                 SelectedBankBevel->Height());
    SelectedBankBevel->SetVisible(true);
    // The bar is larger than the cell, so it goes behind to leave the bank names readable.
    SelectedBankBevel->SendToBack();
}

// All twelve labels change together; SelectBankTouch relies on that when it reads the mode from
// the first one alone.
void TLayerBanksFrame::EnableBankEditing(bool Editable) {
    for (auto& row : BankLabels)
        for (tPXLabel32* l : row) l->SetEditable(Editable);
}

void TLayerBanksFrame::LayerNameChange(TObject*) {
    // The callback is empty until FormCreate of the editor attaches it, so changes made while the
    // frame is being built go nowhere.
    if (fOnLayerNameChange) fOnLayerNameChange(Surface, Layer, LayerNameLabel->Caption());
}

void TLayerBanksFrame::OmitLayerButtonChange(TObject*) {
    if (fOnOmitLayerChange) fOnOmitLayerChange(Surface, Layer, OmitLayerButton->Value() != 0);
}

void TLayerBanksFrame::SelectBankTouch(TObject* Sender) {
    const auto* c = dynamic_cast<tIndicator32*>(Sender);
    // While names can be edited, a touch belongs to the label's own editing and must not select
    // the bank as well.
    if (!c || BankLabels[0][0]->Editable()) return;
    if (fOnBankTouch) fOnBankTouch(Surface, Layer, int32_t(c->Tag));
}

void TLayerBanksFrame::BankLabelChange(TObject* Sender) {
    const auto* l = dynamic_cast<tPXLabel32*>(Sender);
    if (!l || !fOnBankNameChange) return;
    // Cut to 31 characters, the same limit the labels have as MaxLength.
    const std::string name = l->Caption().substr(0, 31);
    fOnBankNameChange(Surface, Layer, name, l->Name().ends_with("2") ? 1 : 0, int32_t(l->Tag));
}

// ==== Commands ====

TFaderBanksCustomForm* FaderBanksCustomForm() { return FaderBanksCustomFormFForm; }

// Opening and closing the panel go through this command, so a macro, the close key and a networked
// console share one path.
void FaderBanksPanelCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    RunPanelCommand(FaderBanksCustomForm(), FaderBanksCommandSection, fbFaderBanksPanel, anIndex, aValue, ToNetwork);
}

void EnableBankSwitchingCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    // 1 turns switching on, 0 off and -1 toggles; anything else is dropped before it can reach the
    // display or the network.
    if (aValue < -1 || aValue > 1) return;
    TFaderBanksCustomForm* editor = FaderBanksCustomForm();
    // The editor's own keys already show the mode it issues; a macro or a networked console
    // moves them here.
    if (editor) {
        // A toggle is settled against this editor's key before it is sent on, so the receivers get
        // a definite 0 or 1. With no editor open, -1 goes out as it came.
        if (aValue == -1) aValue = editor->BankSwitchButton->Value() != 0 ? 0 : 1;
        editor->EditNamesButton->SetValue(0);
        editor->BankSwitchButton->SetValue(aValue);
        editor->SelectBanksButton->SetValue(aValue != 0 ? 0 : 1);
    }
    if (editor) editor->EnableBankSwitching(aValue > 0);
    // Sent on only when asked, so a caller can apply the command locally without passing it to the
    // other consoles.
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(FaderBanksCommandSection, fbEnableBankSwitching, anIndex, true, aValue);
}

void RegisterFaderBanksEditorCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The two commands are registered together, so finding the first is enough to know both exist.
    // A second call therefore adds no duplicates.
    if (list.Find(FaderBanksCommandSection, fbFaderBanksPanel)) return;
    list.CreateItem(FaderBanksCommandSection, fbFaderBanksPanel, "Fader Banks panel", FaderBanksMacroGroup,
                    &FaderBanksPanelCommand, 0, 1);
    list.CreateItem(FaderBanksCommandSection, fbEnableBankSwitching, "Enable Bank Switching", FaderBanksMacroGroup,
                    &EnableBankSwitchingCommand, 0, 1);
}

// ==== The editor ====

TFaderBanksCustomForm::TFaderBanksCustomForm(TComponent* AOwner) : TTouchForm(AOwner) {
    TTouchForm::SetName("FaderBanksCustomForm");
    SetCaption("FaderBanksCustomForm");
    SetTitle("Fader Banks");
    SetClientWidth(1561);
    SetClientHeight(808);

    UpperBanksFrame = Make<TLayerBanksFrame>(this, 0, 0);
    UpperBanksFrame->SetName("UpperBanksFrame");
    UpperBanksFrame->SetParent(this);
    // Four rows high instead of six: the master section has four upper banks, and rows 5 and 6 of
    // the frame fall below its bottom edge.
    UpperBanksFrame->SetBounds(10, 40, TLayerBanksFrame::FrameWidth, TLayerBanksFrame::FirstRowTop + 4 * TLayerBanksFrame::RowPitch);
    UpperBanksFrame->LayerNumberLabel->SetCaption("upper fader banks");
    UpperBanksFrame->OmitLayerButton->SetVisible(false);
    UpperBanksFrame->LayerNameLabel->SetVisible(false);
    // Just the first column of surface 1 is made here. FormCreate takes its position and size as
    // the pattern for the remaining columns.
    Layer1BanksFrame = Make<TLayerBanksFrame>(this, 0, 1);
    Layer1BanksFrame->SetName("Layer1BanksFrame");
    Layer1BanksFrame->SetParent(this);
    Layer1BanksFrame->SetBounds(10, FrameTop, Layer1BanksFrame->Width(), Layer1BanksFrame->Height());

    // Width of one surface's block, six layer columns. The three blocks run left, right, centre,
    // with VLine2Bevel after the first and VLine1Bevel after the second; FormCreate places its
    // columns relative to these lines.
    const int32_t panelWidth = 6 * TLayerBanksFrame::FrameWidth;
    VLine2Bevel = Make<tPXBevel32>(this);
    VLine2Bevel->SetName("VLine2Bevel");
    VLine2Bevel->SetParent(this);
    VLine2Bevel->SetBounds(10 + panelWidth + 4, FrameTop - 24, 2, 24 + Layer1BanksFrame->Height());
    VLine1Bevel = Make<tPXBevel32>(this);
    VLine1Bevel->SetName("VLine1Bevel");
    VLine1Bevel->SetParent(this);
    VLine1Bevel->SetBounds(VLine2Bevel->Left() + 8 + panelWidth + 4, VLine2Bevel->Top(), 2, VLine2Bevel->Height());
    LeftFaderBanksLabel = FaderBanksCustomFormMakeLabel(this, this, "LeftFaderBanksLabel", "left fader banks", 10, FrameTop - 22, panelWidth, 20);
    RightFaderBanksLabel = FaderBanksCustomFormMakeLabel(this, this, "RightFaderBanksLabel", "right fader banks", VLine2Bevel->Left() + 8,
                                     FrameTop - 22, panelWidth, 20);
    CentreFaderBanksLabel = FaderBanksCustomFormMakeLabel(this, this, "CentreFaderBanksLabel", "centre fader banks", VLine1Bevel->Left() + 8,
                                      FrameTop - 22, panelWidth, 20);

    // The keys right of the master section's banks.
    const int32_t x0 = 120;
    EditNamesButton = FaderBanksCustomFormMakeButton(this, this, "EditNamesButton", "Edit Names", x0, 44, 110, 36);
    SelectBanksButton = FaderBanksCustomFormMakeButton(this, this, "SelectBanksButton", "Select Bank", x0 + 116, 44, 110, 36);
    BankSwitchButton = FaderBanksCustomFormMakeButton(this, this, "BankSwitchButton", "Bank Switch", x0 + 232, 44, 110, 36);
    for (tPXButton32* b : {EditNamesButton, SelectBanksButton, BankSwitchButton})
        b->OnChange = [this](TObject* S) { ModeButtonChange(S); };
    // The editor starts in select mode, matching the call in FormCreate that turns name editing
    // off.
    SelectBanksButton->SetValue(1);

    SwopBankButton = FaderBanksCustomFormMakeButton(this, this, "SwopBankButton", "swap", x0, 100, 90, 36);
    // The tag is the command this key arms. MovingBankButtonChange copies it to
    // SelectingBankCommand, and DisplayCommandMessage compares it to decide which key stays lit.
    SwopBankButton->Tag = fbSwapBanks;
    MoveBankButton = FaderBanksCustomFormMakeButton(this, this, "MoveBankButton", "move", x0 + 96, 100, 90, 36);
    MoveBankButton->Tag = fbMoveBank;
    CopyBankButton = FaderBanksCustomFormMakeButton(this, this, "CopyBankButton", "copy to", x0 + 192, 100, 90, 36);
    CopyBankButton->Tag = fbCopyBank;
    CopyColourButton = FaderBanksCustomFormMakeButton(this, this, "CopyColourButton", "copy colour from", x0 + 288, 100, 130, 36);
    CopyColourButton->Tag = fbCopyBankColour;
    for (tPXButton32* b : {SwopBankButton, MoveBankButton, CopyBankButton, CopyColourButton})
        b->OnChange = [this](TObject* S) { MovingBankButtonChange(S); };
    ClearBankButton = FaderBanksCustomFormMakeButton(this, this, "ClearBankButton", "clear", x0, 142, 90, 36);
    ClearBankButton->OnChange = [this](TObject* S) { ClearBankButtonChange(S); };
    LockBankButton = FaderBanksCustomFormMakeButton(this, this, "LockBankButton", "lock", x0 + 96, 142, 90, 36);
    LockBankButton->OnChange = [this](TObject* S) { LockBankButtonChange(S); };
    LCDColourButton = FaderBanksCustomFormMakeButton(this, this, "LCDColourButton", "select colour", x0 + 192, 142, 130, 36);
    LCDColourButton->SetBorderSize(3);
    LCDColourButton->OnChange = [this](TObject* S) { LCDColourButtonChange(S); };

    FaderBanksCustomFormMakeLabel(this, this, "OnOverviewLabel", "on overview", x0 + 460, 84, 140, 16);
    FaderBanksCustomFormMakeLabel(this, this, "OnMasterLabel", "on master", x0 + 610, 84, 140, 16);
    OverviewButton = FaderBanksCustomFormMakeButton(this, this, "OverviewButton", "small", x0 + 460, 100, 68, 36);
    // The tags of these four keys are the values OverviewVisible can hold: 1 small and 3 large on
    // the overview, 2 small and 4 large on the master. 0 means not shown.
    OverviewButton->Tag = 1;
    LargeOverviewButton = FaderBanksCustomFormMakeButton(this, this, "LargeOverviewButton", "large", x0 + 532, 100, 68, 36);
    LargeOverviewButton->Tag = 3;
    MasterViewButton = FaderBanksCustomFormMakeButton(this, this, "MasterViewButton", "small", x0 + 610, 100, 68, 36);
    MasterViewButton->Tag = 2;
    LargeMasterViewButton = FaderBanksCustomFormMakeButton(this, this, "LargeMasterViewButton", "large", x0 + 682, 100, 68, 36);
    LargeMasterViewButton->Tag = 4;
    for (tPXButton32* b : {OverviewButton, MasterViewButton, LargeOverviewButton, LargeMasterViewButton})
        b->OnChange = [this](TObject* S) { OverviewButtonChange(S); };

    FaderBanksCustomFormMakeLabel(this, this, "AllBanksLabel", "all banks", x0 + 800, 84, 140, 16);
    LockAllButton = FaderBanksCustomFormMakeButton(this, this, "LockAllButton", "lock", x0 + 800, 100, 90, 36);
    LockAllButton->OnChange = [this](TObject* S) { LockAllButtonChange(S); };
    OverviewAllButton = FaderBanksCustomFormMakeButton(this, this, "OverviewAllButton", "small overview", x0 + 896, 100, 130, 36);
    LargeOverviewAllButton = FaderBanksCustomFormMakeButton(this, this, "LargeOverviewAllButton", "large overview", x0 + 1032, 100, 130, 36);
    for (tPXButton32* b : {OverviewAllButton, LargeOverviewAllButton})
        b->OnChange = [this](TObject* S) { OverviewAllButtonChange(S); };

    LockToBridgeLabel = FaderBanksCustomFormMakeLabel(this, this, "LockToBridgeLabel", "lock to bridge:", x0 + 460, 150, 120, 20);
    LockUpperMetersButton = FaderBanksCustomFormMakeButton(this, this, "LockUpperMetersButton", "upper meters", x0 + 586, 142, 110, 36);
    // The tag is the bridge side sent with the lock command: 0 for the upper meters, -1 for the
    // lower.
    LockUpperMetersButton->Tag = 0;
    LockLowerMetersButton = FaderBanksCustomFormMakeButton(this, this, "LockLowerMetersButton", "lower meters", x0 + 702, 142, 110, 36);
    LockLowerMetersButton->Tag = -1;
    for (tPXButton32* b : {LockUpperMetersButton, LockLowerMetersButton})
        b->OnChange = [this](TObject* S) { LockMetersButtonChange(S); };

    FaderBanksCustomFormMakeLabel(this, this, "MasterFadersLabel", "Master Faders", x0 + 800, 184, 200, 16);
    const char* names[4] = {"LeftMaster1", "LeftMaster2", "RightMaster1", "RightMaster2"};
    const char* captions[4] = {"L1", "L2", "R1", "R2"};
    for (int32_t i = 0; i < 4; ++i) {
        auto* a = FaderBanksCustomFormMakeButton(this, this, std::string("Assign") + names[i] + "Button",
                             std::string("assign ") + captions[i], x0 + 800 + i * 96, 200, 90, 36);
        // The tag indexes MasterSide and MasterStrip, so the order of the names above has to stay
        // L1, L2, R1, R2.
        a->Tag = i;
        a->OnChange = [this](TObject* S) { AssignMasterButtonChange(S); };
        AssignMasterButtons[size_t(i)] = a;
        auto* u = FaderBanksCustomFormMakeButton(this, this, std::string("Unassign") + names[i] + "Button",
                             std::string("unassign ") + captions[i], x0 + 800 + i * 96, 242, 90, 36);
        u->Tag = i;
        u->OnChange = [this](TObject* S) { UnassignMasterButtonChange(S); };
        UnassignMasterButtons[size_t(i)] = u;
    }
    CommandMessageLabel = FaderBanksCustomFormMakeLabel(this, this, "CommandMessageLabel", "", x0, 200, 600, 24);
    CommandMessageLabel->SetVisible(false);
    // Closing goes through the panel command rather than straight to Close, so that it reaches the
    // network too. A form without a close key is allowed for.
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { FormCloseButtonChange(S); };
}

TFaderBanksCustomForm::~TFaderBanksCustomForm() {
    // Compared first, so that destroying one editor cannot clear the pointer to another that has
    // opened since.
    if (FaderBanksCustomFormFForm == this) FaderBanksCustomFormFForm = nullptr;
}

void TFaderBanksCustomForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    TTouchForm::FormCreate(Sender);
    // From here on the commands find this editor, although its columns are still being made below.
    FaderBanksCustomFormFForm = this;
    LayerBanksFrames[0][0] = UpperBanksFrame;
    LayerBanksFrames[1][0] = Layer1BanksFrame;
    // Adds the 17 columns the constructor did not make: five for surface 1, whose layer 0 exists
    // already, and six each for surfaces 2 and 3.
    for (int32_t s = 1; s <= LastEditorSurface; ++s) {
        const int32_t base = s == 1 ? Layer1BanksFrame->Left() : s == 2 ? VLine2Bevel->Left() + 8 : VLine1Bevel->Left() + 8;
        for (int32_t layer = s == 1 ? 1 : 0; layer <= LastLayer; ++layer) {
            auto* f = Make<TLayerBanksFrame>(this, layer, s);
            f->SetName("LayerBanksFrame" + std::to_string(s) + "_" + std::to_string(layer));
            f->SetParent(this);
            f->SetBounds(base + layer * f->Width(), Layer1BanksFrame->Top(), f->Width(), f->Height());
            f->Loaded();
            LayerBanksFrames[size_t(s)][size_t(layer)] = f;
        }
        // The last column of a block needs no divider of its own; the block ends there.
        LayerBanksFrames[size_t(s)][LastLayer]->VLineBevel->SetVisible(false);
    }
    for (auto& surface : LayerBanksFrames)
        for (TLayerBanksFrame* f : surface) {
            // Surface 0 uses one column out of six, so its other entries stay null. Every loop
            // over the frames has to check for that.
            if (!f) continue;
            f->fOnBankTouch = [this](int32_t S, int32_t L, int32_t R) { SelectBankChange(S, L, R); };
            f->fOnBankNameChange = [this](int32_t S, int32_t L, const std::string& N, int32_t Line, int32_t R) {
                BankNameChange(S, L, N, Line, R);
            };
            f->fOnLayerNameChange = [this](int32_t S, int32_t L, const std::string& N) { LayerNameChange(S, L, N); };
            f->fOnOmitLayerChange = [this](int32_t S, int32_t L, bool E) { OmitLayerChange(S, L, E); };
        }
    // The slots are filled before the keys are set, and name editing is switched off last, once
    // all the frames are in the table.
    UpdateBanks();
    SetBankValues();
    EnableBankEditing(false);
}

void TFaderBanksCustomForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The question and the colour picker both call back into this editor, so they are closed while
    // it is still whole.
    CloseConfirm();
    CloseColourPicker();
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    // Cleared now and not left to the destructor, so that a command arriving before the form is
    // freed no longer finds it.
    if (FaderBanksCustomFormFForm == this) FaderBanksCustomFormFForm = nullptr;
}

void TFaderBanksCustomForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
}

// Index and value mean different things per command: swap, move, copy and clear take slot
// addresses, lock and overview take bank numbers, with -1 for all banks.
void TFaderBanksCustomForm::Issue(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(FaderBanksCommandSection, SubID, Index, Value, true);
}

void TFaderBanksCustomForm::IssueText(uint16_t SubID, int32_t Index, const std::string& Text) {
    CommandList().ExecuteText(FaderBanksCommandSection, SubID, Index, Text, true);
}

// ==== Display ====

int32_t TFaderBanksCustomForm::SurfaceLayerRow(int32_t Surface, int32_t Layer, int32_t Row) {
    return tFaderBanks::SlotAddress(Surface, Layer, Row);
}

// Row 0 stands for no selection, so callers check SelectedBank first where an address of row 0
// would be wrong.
int32_t TFaderBanksCustomForm::SurfaceLayerRowSelected() const {
    return SurfaceLayerRow(SelectedSurface, SelectedLayer, SelectedBank);
}

int32_t TFaderBanksCustomForm::SlotBank(int32_t Surface, int32_t Layer, int32_t Row) {
    const int16_t* s = tFaderBanks::Slot(Surface, Layer, Row);
    // Gives -1 when there is no such slot; otherwise the bank number stored in it, which need not
    // be a bank in use.
    return s ? *s : -1;
}

// Row counts from 1 here and is passed on less one, because UpdateBank counts from 0.
void TFaderBanksCustomForm::UpdateBankLabels(int32_t Surface, int32_t Layer, int32_t Row) {
    if (Surface < 0 || Surface > LastEditorSurface || Layer < 0 || Layer > LastLayer) return;
    TLayerBanksFrame* f = LayerBanksFrames[size_t(Surface)][size_t(Layer)];
    if (!f) return;
    const int32_t index = SlotBank(Surface, Layer, Row);
    // A free or absent bank blanks both lines and turns the border black, so that nothing of the
    // slot's former bank stays visible.
    const tChannelBankRec* b = UsableBank(index) ? BankRecord(index) : nullptr;
    if (b)
        f->UpdateBank(Row - 1, b->Name.str(), b->LCDColour, b->SubName.str());
    else
        f->UpdateBank(Row - 1, "", 0, "");
}

// Redraws everything that depends on the layout: four rows of the master section, six rows in each
// of the 18 other columns, the "all banks" keys and the layer details. The remote layout is marked
// as changed at the end.
void TFaderBanksCustomForm::UpdateBanks() {
    for (int32_t row = 1; row <= 4; ++row) UpdateBankLabels(0, 0, row);
    for (int32_t s = 1; s <= LastEditorSurface; ++s)
        for (int32_t layer = 0; layer <= LastLayer; ++layer)
            for (int32_t row = 1; row <= 6; ++row) UpdateBankLabels(s, layer, row);
    UpdateAllButtons();
    UpdateLayerDetails();
    ExternalCalls().MarkRemoteLayoutChanged("FaderBanksCustomForm");
}

void TFaderBanksCustomForm::UpdateAllButtons() {
    // Each flag starts true and is dropped by the first bank that differs, so a key lights when
    // all the banks agree. With no bank to count, all three keys light.
    bool locked = true, small = true, large = true;
    if (const tChannelBanks* banks = ChannelBanks())
        for (int32_t i = 0; i < banks->Count(); ++i) {
            // Empty banks and spill banks have no say; otherwise one unused record would keep the
            // keys dark for good.
            if (banks->BankEmpty(i) || banks->IsSpillBank(i)) continue;
            const tChannelBankRec& b = *banks->Bank(i);
            locked = locked && b.BankLocked == 1;
            // A bank holds one overview value, so as soon as one bank is counted, small and large
            // cannot both light.
            small = small && b.OverviewVisible == 1;
            large = large && b.OverviewVisible == 3;
        }
    LockAllButton->SetValue(locked ? 1 : 0);
    OverviewAllButton->SetValue(small ? 1 : 0);
    LargeOverviewAllButton->SetValue(large ? 1 : 0);
}

void TFaderBanksCustomForm::UpdateLayerDetails() {
    // Stops at the last surface the console has, or at 3 if that is lower. Surface 0 is left out,
    // as its exclude key and layer name are hidden.
    const int32_t last = std::min<int32_t>(FaderBanksState().LastSurface, LastEditorSurface);
    for (int32_t s = 1; s <= last; ++s)
        for (int32_t layer = 0; layer <= LastLayer; ++layer) {
            TLayerBanksFrame* f = LayerBanksFrames[size_t(s)][size_t(layer)];
            if (!f) continue;
            f->OmitLayerButton->SetValue(tFaderBanks::LayerOmitted(s, layer) ? 1 : 0);
            f->LayerNameLabel->SetCaption(tFaderBanks::LayerName(s, layer));
        }
}

// Every column is visited, not just the selected one: the others are given row 0, which removes a
// highlight left from the previous selection.
void TFaderBanksCustomForm::HighlightCurrentBank(bool On) {
    for (auto& surface : LayerBanksFrames)
        for (TLayerBanksFrame* f : surface)
            if (f)
                f->HighlightBank(On && f->Surface == SelectedSurface && f->Layer == SelectedLayer ? SelectedBank : 0);
}

void TFaderBanksCustomForm::HighlightActiveBanks() {
    const bool switching = BankSwitchButton->Value() != 0;
    for (auto& surface : LayerBanksFrames)
        for (TLayerBanksFrame* f : surface) {
            if (!f) continue;
            const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(f->Surface);
            // On each surface one column qualifies, that of its current layer, and the row shown
            // is the bank current in that layer. Outside switch mode no column qualifies and all
            // highlights go.
            const bool current = switching && layout && layout->CurrentLayer == f->Layer;
            f->HighlightBank(current ? layout->CurrentBank[size_t(f->Layer)] : 0);
        }
}

// The one place the selection changes. Calling it with 0, 0, 0 clears it: row 0 hides the
// highlight and SetBankValues finds no bank.
void TFaderBanksCustomForm::SetCurrentBank(int32_t Surface, int32_t Layer, int32_t Row) {
    SelectedSurface = Surface;
    SelectedLayer = Layer;
    SelectedBank = Row;
    HighlightCurrentBank(true);
    SetBankValues();
}

void TFaderBanksCustomForm::SetBankValues() {
    // Looked up afresh on each call, since a command may have put another bank in the selected
    // slot without the selection moving.
    const int32_t index = SelectedBank != 0 ? SlotBank(SelectedSurface, SelectedLayer, SelectedBank) : -1;
    const tChannelBankRec* b = UsableBank(index) ? BankRecord(index) : nullptr;
    tPXButton32* slotButtons[] = {SwopBankButton, MoveBankButton,   CopyBankButton,      ClearBankButton,
                                  LockBankButton, CopyColourButton, OverviewButton,      MasterViewButton,
                                  LargeOverviewButton, LargeMasterViewButton};
    // The bridge meters can be locked to banks of the master section and of surface 3, so the keys
    // are hidden for the left and right banks.
    const bool bridge = b && (SelectedSurface == 0 || SelectedSurface == 3);
    for (TControl* c : {static_cast<TControl*>(LockToBridgeLabel), static_cast<TControl*>(LockUpperMetersButton),
                        static_cast<TControl*>(LockLowerMetersButton)})
        c->SetVisible(bridge);
    if (!b) {
        // With no bank selected there is nothing for the picker to colour, so it is closed along
        // with the keys being disabled.
        CloseColourPicker();
        LCDColourButton->SetColor(FrameColour);
        LCDColourButton->SetEnabled(false);
        for (tPXButton32* button : slotButtons) {
            button->SetValue(0);
            button->SetEnabled(false);
        }
        return;
    }
    LCDColourButton->SetColor(b->LCDColour);
    LCDColourButton->SetEnabled(true);
    // An open picker follows the selection. It is left alone when it already shows the bank's
    // colour, so a change made in it does not set it again.
    if (TColourPickForm* picker = ColourPicker(); picker && picker->EditingColour != b->LCDColour)
        picker->SetValues(b->LCDColour, picker->TouchTurnTitle);
    for (tPXButton32* button : slotButtons) button->SetEnabled(true);
    LockBankButton->SetValue(b->BankLocked == 1 ? 1 : 0);
    // At most one of the four lights, as each tag is a different value; 0 lights none.
    for (tPXButton32* button : {OverviewButton, MasterViewButton, LargeOverviewButton, LargeMasterViewButton})
        button->SetValue(b->OverviewVisible == button->Tag ? 1 : 0);
    if (bridge) {
        const uint16_t locks = Session().ConsoleLayout.LockedMasterBridgeRow;
        // The code is the row on surface 0, giving 1 to 4, else layer x 6 + 4 + row, giving 5 and
        // up, so the two ranges never meet. Surface 3, layer 1, row 2 gives 6 + 4 + 2 = 12; a
        // stored 0x0C01 then locks the upper meters to that bank and the lower ones to bank 1 of
        // the master section.
        const int32_t code = LockCode(SelectedSurface, SelectedLayer, SelectedBank);
        // Side -1 in the low byte, side 0 in the high byte.
        LockUpperMetersButton->SetValue((locks >> 8) == code ? 1 : 0);
        LockLowerMetersButton->SetValue((locks & 0xFF) == code ? 1 : 0);
    }
}

void TFaderBanksCustomForm::DisplayCommandMessage() {
    const char* text = nullptr;
    // With no command pending, text stays null: the prompt is hidden and the four keys below are
    // released.
    switch (SelectingBankCommand) {
        case fbSwapBanks: text = "Please select bank to Swap with"; break;
        case fbMoveBank: text = "Please select bank button to insert at"; break;
        case fbCopyBank: text = "Please select bank to copy to"; break;
        case fbCopyBankColour: text = "Please select bank to copy colour from"; break;
        default: break;
    }
    CommandMessageLabel->SetCaption(text ? text : "");
    CommandMessageLabel->SetVisible(text != nullptr);
    // The keys are set from the pending command and not from the press, so a refused or finished
    // command also puts its key out.
    for (tPXButton32* b : {SwopBankButton, MoveBankButton, CopyBankButton, CopyColourButton})
        b->SetValue(SelectingBankCommand != 0 && b->Tag == SelectingBankCommand ? 1 : 0);
}

bool TFaderBanksCustomForm::CheckBankUnlocked(int32_t Surface, int32_t Layer, int32_t Row) {
    const int32_t index = SlotBank(Surface, Layer, Row);
    const tChannelBankRec* b = BankRecord(index);
    // A slot without a record counts as unlocked, since there is nothing in it to protect. When
    // the bank is locked the user is told here, so callers simply stop.
    if (!b || b->BankLocked != 1) return true;
    ShowInformation("Bank Locked\r\nThis bank cannot be overwritten without unlocking it", 0);
    return false;
}

void TFaderBanksCustomForm::EnableBankEditing(bool Editing) {
    for (auto& surface : LayerBanksFrames)
        for (TLayerBanksFrame* f : surface)
            if (f) f->EnableBankEditing(Editing);
    // Names are edited without a selection, because the slot keys would otherwise keep acting on a
    // bank while its label is being typed in.
    if (Editing) SetCurrentBank(0, 0, 0);
}

void TFaderBanksCustomForm::EnableBankSwitching(bool Switching) {
    // The selection is cleared first. SetCurrentBank redraws the highlight of every column, so in
    // the other order it would wipe the active banks just marked.
    SetCurrentBank(0, 0, 0);
    if (Switching) HighlightActiveBanks();
}

// ==== Touches ====

void TFaderBanksCustomForm::ModeButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    // The three keys form a group: pressing the one that is on leaves it on.
    if (pressed->Value() == 0) {
        pressed->SetValue(1);
        return;
    }
    // The other two are released before the mode is applied, as HighlightActiveBanks and
    // SelectBankChange read the mode from the keys themselves.
    for (tPXButton32* b : {EditNamesButton, SelectBanksButton, BankSwitchButton})
        if (b != pressed) b->SetValue(0);
    if (pressed == EditNamesButton) {
        // Name editing is a matter for this editor alone, so no command is issued; the other two
        // modes are shared through one.
        EnableBankEditing(true);
        return;
    }
    EnableBankEditing(false);
    // Select mode is sent as switching off: the command has two states, and the editor tells
    // editing from selecting by its keys.
    const int32_t switching = pressed == BankSwitchButton ? 1 : 0;
    CommandList().Execute(FaderBanksCommandSection, fbEnableBankSwitching, 0, switching, true);
}

void TFaderBanksCustomForm::SelectBankChange(int32_t Surface, int32_t Layer, int32_t Row) {
    // No slot can be touched while a question is open. ConfirmClearBank reads the selection when
    // it is answered, so a change in between would clear a different bank from the one asked
    // about.
    if (ConfirmForm) return;
    // A second touch on the selected slot does nothing. It also leaves a pending swap or copy
    // waiting, as a bank cannot be its own partner.
    if (SelectedBank != 0 && Surface == SelectedSurface && Layer == SelectedLayer && Row == SelectedBank) return;
    if (SelectingBankCommand != 0) {
        // Index and value are the slot addresses of the two banks. For swap, move and copy the
        // selected one comes first; for "copy colour from" they change places, because there the
        // bank touched is the source.
        const int32_t selected = SurfaceLayerRowSelected(), touched = SurfaceLayerRow(Surface, Layer, Row);
        switch (SelectingBankCommand) {
            case fbSwapBanks: Issue(fbSwapBanks, selected, touched); break;
            case fbMoveBank: Issue(fbMoveBank, selected, touched); break;
            case fbCopyBank:
                // Of these commands, copying is the one checked here for a locked target.
                if (CheckBankUnlocked(Surface, Layer, Row)) Issue(fbCopyBank, selected, touched);
                break;
            case fbCopyBankColour: Issue(fbCopyBankColour, touched, selected); break;
            default: break;
        }
        // The command is used up by one touch even when the copy was refused, and the selection
        // stays on the first bank.
        SelectingBankCommand = 0;
        DisplayCommandMessage();
        return;
    }
    if (BankSwitchButton->Value() != 0) {
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
        // A surface showing its spill layer has the active spill cleared before it moves to the
        // bank, not after.
        if (layout && layout->CurrentLayer == SpillLayer) SnapshotSurfaceCalls().ClearActiveSpill();
        Issue(fbSwitchToBank, SurfaceLayerRow(Surface, Layer, Row), 0);
        return;
    }
    SetCurrentBank(Surface, Layer, Row);
}

void TFaderBanksCustomForm::MovingBankButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // When the check refuses, the pending command stays as it was and DisplayCommandMessage puts
    // the key back to match. Pressing a lit key gives 0 and cancels its command.
    if (CheckLiveSecurity(b, LiveSecuritySection, 0))
        SelectingBankCommand = b->Value() != 0 ? uint16_t(b->Tag) : 0;
    DisplayCommandMessage();
}

void TFaderBanksCustomForm::CloseConfirm() {
    if (!ConfirmForm) return;
    tConfirmForm* f = ConfirmForm;
    // Cleared before Close, so that anything run by the closing already sees no open question.
    ConfirmForm = nullptr;
    f->Close();
    EditNamesButton->SetEnabled(true);
    BankSwitchButton->SetEnabled(true);
}

void TFaderBanksCustomForm::ClearBankButtonChange(TObject*) {
    // The key latches, so it is put back at once; whether a question is open is told by
    // ConfirmForm and not by the key.
    ClearBankButton->SetValue(0);
    // A second press while the question is open withdraws it.
    if (ConfirmForm) {
        CloseConfirm();
        return;
    }
    if (!CheckBankUnlocked(SelectedSurface, SelectedLayer, SelectedBank) ||
        !CheckLiveSecurity(ClearBankButton, LiveSecuritySection, 0))
        return;
    // Both of these modes clear the selection, which the answer still needs, so their keys are
    // disabled until the question is gone. The select key is harmless here: it is the mode already
    // on, and pressing it changes nothing.
    EditNamesButton->SetEnabled(false);
    BankSwitchButton->SetEnabled(false);
    const TRect r = ClearBankButton->BoundsRect();
    // The answer may come after this editor has gone. The token is checked first, and the answer
    // is dropped if the editor no longer exists.
    ConfirmForm = ShowConfirmForm(this, r, "Are you sure you want to clear the selected bank?", nullptr,
                                  [this, alive = AliveToken()](tConfirmForm* S, bool Confirmed) {
                                      if (alive.lock()) ConfirmClearBank(S, Confirmed);
                                  });
}

void TFaderBanksCustomForm::ConfirmClearBank(tConfirmForm*, bool Confirmed) {
    ConfirmForm = nullptr;
    // Needed for either answer, or a "no" would leave the two modes locked out.
    EditNamesButton->SetEnabled(true);
    BankSwitchButton->SetEnabled(true);
    if (Confirmed) Issue(fbClearBank, SurfaceLayerRowSelected(), 0);
}

void TFaderBanksCustomForm::LockBankButtonChange(TObject*) {
    const int32_t index = SlotBank(SelectedSurface, SelectedLayer, SelectedBank);
    // Sends the bank number and not the slot address, so the lock goes with the bank wherever it
    // is moved.
    if (SelectedBank != 0 && BankRecord(index)) Issue(fbLockBank, index, LockBankButton->Value());
    // Run even when nothing was issued, since locking one bank can light or put out the "all
    // banks" key.
    UpdateAllButtons();
}

void TFaderBanksCustomForm::OverviewButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    const int32_t index = SlotBank(SelectedSurface, SelectedLayer, SelectedBank);
    if (pressed && SelectedBank != 0 && BankRecord(index)) {
        // A bank is shown in one place at one size, so the three other keys go out.
        for (tPXButton32* b : {OverviewButton, MasterViewButton, LargeOverviewButton, LargeMasterViewButton})
            if (b != pressed) b->SetValue(0);
        // Pressing "large" on the overview sends 1 x 3 = 3; pressing it again sends 0 x 3 = 0,
        // which takes the bank off the screen.
        Issue(fbBankOverview, index, pressed->Value() * int32_t(pressed->Tag));
    }
    UpdateAllButtons();
}

void TFaderBanksCustomForm::LockAllButtonChange(TObject*) {
    // Bank number -1 stands for all banks. The selected bank's own lock key is then refreshed from
    // its record.
    Issue(fbLockBank, -1, LockAllButton->Value());
    SetBankValues();
}

void TFaderBanksCustomForm::OverviewAllButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (ConfirmForm) {
        CloseConfirm();
        // The press has already flipped the key, so it is set again from what the banks really
        // show.
        UpdateAllButtons();
        return;
    }
    // The small key sends its own 1 or 0. The large key sends 3 when on, the value a bank stores
    // for a large overview, and 0 when off.
    const int32_t value = b == LargeOverviewAllButton && b->Value() != 0 ? 3 : b->Value();
    const std::string message =
        value != 0 ? "Are you sure you want to redisplay all the Fader Banks on the Overview screen?\r\n"
                     "This will remove any from the Master screen"
                   : "Are you sure you want to remove all Fader Banks from the Overview screen?";
    // The value is captured with the question, because the keys are reset right below and could no
    // longer be read when the answer comes.
    ConfirmForm = ShowConfirmForm(this, b->BoundsRect(), message, nullptr,
                                  [this, value, alive = AliveToken()](tConfirmForm*, bool Confirmed) {
                                      if (alive.lock()) ConfirmOverviewAll(value, Confirmed);
                                  });
    UpdateAllButtons();
}

void TFaderBanksCustomForm::ConfirmOverviewAll(int32_t Value, bool Confirmed) {
    ConfirmForm = nullptr;
    if (Confirmed) Issue(fbBankOverview, -1, Value);
    // After a "no" this restores the keys; after a "yes" it shows the new state.
    UpdateAllButtons();
}

void TFaderBanksCustomForm::LockMetersButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (SelectedBank == 0 || !CheckLiveSecurity(b, LiveSecuritySection, 0)) {
        // The refused press is undone by reading the lock back from the console layout.
        SetBankValues();
        return;
    }
    // 0 releases the lock, which works because LockCode gives at least 1 for any selected bank.
    // The key's tag names the side.
    const int32_t code = b->Value() != 0 ? LockCode(SelectedSurface, SelectedLayer, SelectedBank) : 0;
    Issue(fbLockMetersOnBridge, int32_t(b->Tag), code);
}

// No separate flag is kept: an assignment is under way exactly as long as one of the assign keys
// is lit.
bool TFaderBanksCustomForm::AssigningMasterFader() const {
    return std::any_of(AssignMasterButtons.begin(), AssignMasterButtons.end(),
                       [](const tPXButton32* b) { return b->Value() != 0; });
}

void TFaderBanksCustomForm::AssignMasterButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // Pressing the lit key again gives up the assignment and closes the channel list.
    if (b->Value() == 0) {
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 0, true);
        return;
    }
    // One fader is assigned at a time, and MasterChannelSelected finds it by the one key left on.
    for (tPXButton32* other : AssignMasterButtons)
        if (other != b) other->SetValue(0);
    // A list that is already open is used as it is. Either way its editing is switched off, so a
    // touch there is meant to pick a channel.
    if (!ChannelSelectForm()) CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 1, true);
    if (TChannelSelectForm* f = ChannelSelectForm()) f->SwitchEditing(false);
}

// Ends an assignment started by an assign key. A null channel, no lit key or a refused security
// check assigns nothing, but the list is closed and the keys released all the same.
void TFaderBanksCustomForm::MasterChannelSelected(tChannel* Channel) {
    int32_t slot = -1;
    for (size_t i = 0; i < AssignMasterButtons.size(); ++i)
        if (AssignMasterButtons[i]->Value() != 0) slot = int32_t(i);
    if (Channel && slot >= 0 && CheckLiveSecurity(AssignMasterButtons[size_t(slot)], LiveSecuritySection, 0)) {
        const int32_t side = MasterSide[size_t(slot)];
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(side);
        // The bank current in the side's current layer. The layer is capped at 6 so that it stays
        // within the table; without a layout row 0 is used.
        const int32_t bank = layout ? layout->CurrentBank[size_t(std::min<uint8_t>(layout->CurrentLayer, 6))] : 0;
        const int32_t bit = 1 << (MasterStrip[size_t(slot)] - 1);
        // Channel number in the upper 16 bits, strip bit in the lower. Channel 5 on L1, strip 13,
        // gives 5 x 65536 + 4096 = 331776.
        Issue(fbAssignFader, tFaderBanks::SlotAddress(side, 0, bank), (int32_t(Channel->DataRec.ID) << 16) | bit);
    }
    CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 0, true);
    for (tPXButton32* b : AssignMasterButtons) b->SetValue(0);
}

void TFaderBanksCustomForm::UnassignMasterButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // The tag indexes two tables of four entries, so it is checked before use.
    if (!b || b->Tag < 0 || b->Tag > 3) return;
    // Takes the side and the plain strip number, not a bit as assigning does: L2 sends -1 and 14.
    Issue(fbUnassignFader, MasterSide[size_t(b->Tag)], MasterStrip[size_t(b->Tag)]);
    b->SetValue(0);
}

void TFaderBanksCustomForm::BankNameChange(int32_t Surface, int32_t Layer, const std::string& Name, int32_t Line,
                                           int32_t Row) {
    // The label already shows the typed text, so a refusal has to write the stored names back over
    // it. The same goes for a slot without a bank.
    if (!CheckLiveSecurity(nullptr, LiveSecuritySection, 0)) {
        UpdateBankLabels(Surface, Layer, Row);
        return;
    }
    const int32_t index = SlotBank(Surface, Layer, Row);
    if (!BankRecord(index)) {
        UpdateBankLabels(Surface, Layer, Row);
        return;
    }
    IssueText(Line == 0 ? fbBankName : fbBankName2, index, Name.substr(0, 31));
}

void TFaderBanksCustomForm::LayerNameChange(int32_t Surface, int32_t Layer, const std::string& Name) {
    // Surface in the upper half, layer in the low byte: surface 2, layer 3 gives 131072 + 3 =
    // 131075.
    IssueText(fbLayerName, Surface * 65536 + Layer, Name);
}

void TFaderBanksCustomForm::OmitLayerChange(int32_t Surface, int32_t Layer, bool Excluded) {
    // Here the layer is in the second byte, unlike in LayerNameChange: surface 2, layer 3 gives
    // 131072 + 768 = 131840.
    Issue(fbExcludeLayer, Surface * 65536 + Layer * 256, Excluded ? 1 : 0);
}

void TFaderBanksCustomForm::LCDColourButtonChange(TObject*) {
    // The key opens and closes the picker in turn; an open picker is closed whatever the key's
    // value.
    if (ColourPicker()) {
        CloseColourPicker();
        return;
    }
    if (!LCDColourButton->Value()) return;
    const int32_t index = SelectedBank != 0 ? SlotBank(SelectedSurface, SelectedLayer, SelectedBank) : -1;
    const tChannelBankRec* b = UsableBank(index) ? BankRecord(index) : nullptr;
    // An empty or free slot has no colour to edit, so the latched key is released again.
    if (!b) {
        LCDColourButton->SetValue(0);
        return;
    }
    auto* picker = CreateForm<TColourPickForm>(this);
    // The picker is a form of its own that can close by itself, so its alive token is kept next to
    // the pointer.
    FColourPicker = picker;
    FColourPickerAlive = picker->AliveToken();
    // The position is given relative to the editor, while a form is placed in screen co-ordinates.
    const TPoint at = ClientToScreen(PickerAt);
    picker->SetBounds(at.X, at.Y, picker->Width(), picker->Height());
    picker->SetValues(b->LCDColour, "FADER BANK");
    picker->OnColourChange = [this](TObject*) {
        // The selection is read at each change and not captured, so the picker colours the bank
        // selected now, even if it was opened on another.
        const int32_t bank = SelectedBank != 0 ? SlotBank(SelectedSurface, SelectedLayer, SelectedBank) : -1;
        if (TColourPickForm* p = ColourPicker(); p && UsableBank(bank))
            CommandList().Execute(FaderBanksCommandSection, fbBankColour, bank, static_cast<int32_t>(p->TextColour), true);
    };
    // Runs however the picker is closed, so the pointer is dropped and the key released when the
    // user closes it directly.
    picker->OnPanelClose = [this](TObject*) {
        FColourPicker = nullptr;
        FColourPickerAlive.reset();
        LCDColourButton->SetValue(0);
    };
    picker->Show();
}

void TFaderBanksCustomForm::CloseColourPicker() {
    if (TColourPickForm* picker = ColourPicker()) picker->Close();
    // Cleared again here, which also covers a picker that had gone before this call.
    FColourPicker = nullptr;
    FColourPickerAlive.reset();
}

void TFaderBanksCustomForm::FormCloseButtonChange(TObject*) {
    BringToFront();
    // The command with value 0 closes the panel and, being sent to the network, can close it on a
    // mirrored console too.
    CommandList().Execute(FaderBanksCommandSection, fbFaderBanksPanel, 0, 0, true);
}

} // namespace zx
