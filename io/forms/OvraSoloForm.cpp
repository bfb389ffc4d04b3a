// The Ovra solo buss selection.
#include "io/forms/OvraSoloForm.h"
#include "io/forms/PanelControls.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/ViewsChanged.h"
#include "modules/SoloModule.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"

namespace zx {

namespace {

constexpr int32_t Columns = 12, ColWidth = 70, RowHeight = 36, OvraSoloFormGridTop = 80;
constexpr int32_t DesignedRows = 2;
constexpr TColor OnColour = 1739348, AuxesColour = 10253428, GroupsColour = 7632028, MatrixColour = 7642228;

std::array<TOvraSoloForm*, 2>& Panels() {
    static std::array<TOvraSoloForm*, 2> p{};
    return p;
}

[[maybe_unused]] const bool OvraSoloFormResetRegistered = RegisterUnitReset("OvraSoloForm", [] { Panels() = {}; });

tGroup* BussGroup(uint8_t Type) {
    tConsole* c = Console();
    return c ? c->FindGroup(Type) : nullptr;
}

int32_t CountOf(uint8_t Type) {
    const tGroup* g = BussGroup(Type);
    return g ? g->Count() : 0;
}

// The channel's status text from its third character, the characters above 127 as blanks.
std::string CellStatus(const tChannel& Channel) {
    std::string s = GetStatus(Channel);
    s = s.size() > 1 ? s.substr(1, 30) : std::string();
    for (char& c : s)
        if (static_cast<unsigned char>(c) >= 128) c = ' ';
    return s;
}

} // namespace

TOvraSoloForm::TOvraSoloForm(TComponent* AOwner, int32_t aSoloNumber) : TListForm(AOwner), SoloNumber(aSoloNumber) {
    SetName(aSoloNumber == 0 ? "OvraSoloForm" : "OvraSoloForm2");
    SetTitle("Solo " + std::to_string(aSoloNumber + 1) + ": Select Ovra Solo Processing");
    const int32_t gridWidth = Columns * ColWidth + 4;
    DesignedHeight = OvraSoloFormGridTop + DesignedRows * RowHeight + 16;
    SetBounds(0, 0, gridWidth + 30, DesignedHeight);
    Grid->SetColCount(Columns);
    Grid->SetFixedRows(0);
    Grid->SetDefaultColWidth(ColWidth);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetOptions(0);
    Grid->SetBounds(2, OvraSoloFormGridTop, gridWidth, DesignedRows * RowHeight + 4);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), OvraSoloFormGridTop, 22, Grid->Height());
    AuxesButton = MakeControl<tPXButton32>(this, "AuxesButton", "Auxes", 4, 44, 80, 28);
    GroupsButton = MakeControl<tPXButton32>(this, "GroupsButton", "Groups", 88, 44, 80, 28);
    MatrixButton = MakeControl<tPXButton32>(this, "MatrixButton", "Matrix", 172, 44, 80, 28);
    AuxesButton->Tag = ctAuxOutputs;
    GroupsButton->Tag = ctGroupOutputs;
    MatrixButton->Tag = ctMatrixOutputs;
    const TColor colours[] = {AuxesColour, GroupsColour, MatrixColour};
    int32_t i = 0;
    for (tPXButton32* b : {AuxesButton, GroupsButton, MatrixButton}) {
        b->SetLatching(true);
        b->SetActiveColour(colours[i++]);
        b->OnChange = [this](TObject* S) { TabButtonChange(S); };
    }
    OvraSoloRouteLabel = MakeControl<tPXLabel32>(this, "OvraSoloRouteLabel", "", 270, 50, 200, 16);
    OvraSoloButton = MakeControl<tPXButton32>(this, "OvraSoloButton", "ovra solo", 480, 44, 90, 28);
    OvraSoloButton->SetLatching(true);
    OvraSoloButton->SetActiveColour(OnColour);
    OvraSoloButton->OnChange = [this](TObject* S) { OvraSoloButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { OvraCloseButtonChange(S); };
    const tSoloModule* solo = Solo();
    const uint16_t current = solo ? solo->OvraSoloBussID() : 0;
    ViewBussGroup = static_cast<uint8_t>(std::max<int32_t>(current >> 8, ctAuxOutputs));
    Panels()[static_cast<size_t>(aSoloNumber & 1)] = this;
}

TOvraSoloForm::~TOvraSoloForm() {
    auto& p = Panels()[static_cast<size_t>(SoloNumber & 1)];
    if (p == this) p = nullptr;
}

tSoloModule* TOvraSoloForm::Solo() const { return SoloModuleAt(SoloNumber); }

int32_t TOvraSoloForm::BussRows() {
    const int32_t most = std::max({CountOf(ctAuxOutputs), CountOf(ctGroupOutputs), CountOf(ctMatrixOutputs)});
    return (most + Columns - 1) / Columns;
}

void TOvraSoloForm::FormCreate(TObject* Sender) {
    SetResizable(true);
    const int32_t R = BussRows();
    const int32_t maxHeight = std::max(DesignedHeight, DesignedHeight + RowHeight * (R - 3));
    SetConstraints(TSizeConstraints{0, DesignedHeight, 0, maxHeight});
    TListForm::FormCreate(Sender);
    const int32_t height = std::max(DesignedHeight, DesignedHeight + RowHeight * (std::clamp(R, 1, 6) - 2));
    SetBounds((1536 - Width()) / 2, 500, Width(), height);
    Grid->SetRowCount(std::max(R, 1));
    ScrollToCurrentBuss();
    GetValues();
}

void TOvraSoloForm::GetValues() {
    const tSoloModule* solo = Solo();
    const uint16_t current = solo ? solo->OvraSoloBussID() : 0;
    tConsole* console = Console();
    const tChannel* buss = (console && current) ? console->FindChannelID(current) : nullptr;
    OvraSoloRouteLabel->SetCaption(buss ? buss->DataRec.Title.str() : std::string());
    OvraSoloButton->SetValue(solo && solo->OvraSoloOnControl && solo->OvraSoloOnControl->NextValue != 0 ? 1 : 0);
    SetBussTypeTab();
    FillGrid();
    Grid->Invalidate();
}

void TOvraSoloForm::FillGrid() {
    const tGroup* g = BussGroup(ViewBussGroup);
    const int32_t count = g ? g->Count() : 0;
    Grid->SetRowCount(std::max(1, (count + Columns - 1) / Columns));
    for (int32_t r = 0; r < Grid->RowCount(); ++r)
        for (int32_t c = 0; c < Columns; ++c) {
            const tChannel* ch = CellChannel(c, r);
            Grid->SetCells(c, r, ch ? CellStatus(*ch) + "\n" + ch->DataRec.Title.str() : std::string());
        }
}

void TOvraSoloForm::FillRow(int32_t) {}

tChannel* TOvraSoloForm::CellChannel(int32_t ACol, int32_t ARow) const {
    const tGroup* g = BussGroup(ViewBussGroup);
    const int32_t index = ARow * Columns + ACol;
    return (g && ACol >= 0 && ACol < Columns && ARow >= 0 && index < g->Count()) ? g->Items(index) : nullptr;
}

bool TOvraSoloForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    const tChannel* ch = CellChannel(ACol, ARow);
    const tSoloModule* solo = Solo();
    return ch && solo && ch->DataRec.ID == solo->OvraSoloBussID();
}

void TOvraSoloForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tChannel* ch = CellChannel(ACol, ARow);
    tSoloModule* solo = Solo();
    if (!ch || !solo || !solo->OvraSoloRouteControl || !solo->OvraSoloOnControl) return;
    const int32_t route = static_cast<int32_t>(uint32_t{ch->DataRec.ID} << 16);
    const bool same = SingleBits(solo->OvraSoloRouteControl->NextValue) == route;
    solo->OvraSoloRouteControl->SetFromSurface(false, same ? 0.0f : BitsSingle(route));
    solo->OvraSoloOnControl->SetFromSurface(false, same ? 0.0f : 1.0f);
    GetValues();
}

void TOvraSoloForm::SetBussTypeTab() {
    for (tPXButton32* b : {AuxesButton, GroupsButton, MatrixButton}) b->SetValue(b->Tag == ViewBussGroup ? 1 : 0);
}

void TOvraSoloForm::ScrollToCurrentBuss() {
    const tSoloModule* solo = Solo();
    const uint16_t current = solo ? solo->OvraSoloBussID() : 0;
    const tGroup* g = BussGroup(ViewBussGroup);
    if (!g || (current >> 8) != ViewBussGroup) return;
    const int32_t index = g->FindChannelIndex(current);
    if (index >= 0) ActiveRow = index / Columns;
}

void TOvraSoloForm::TabButtonChange(TObject* Sender) {
    ViewBussGroup = static_cast<uint8_t>(static_cast<tPXButton32*>(Sender)->Tag);
    GetValues();
    ScrollToCurrentBuss();
}

void TOvraSoloForm::OvraSoloButtonChange(TObject*) {
    tSoloModule* solo = Solo();
    if (solo && solo->OvraSoloOnControl) solo->OvraSoloOnControl->SetFromSurface(false, OvraSoloButton->Value() != 0 ? 1.0f : 0.0f);
}

void TOvraSoloForm::OvraCloseButtonChange(TObject*) {
    CommandList().Execute(OvraSoloCommandSection, OvraSoloSubID, SoloNumber, 0, true);
}

void TOvraSoloForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    auto& p = Panels()[static_cast<size_t>(SoloNumber & 1)];
    if (p == this) p = nullptr;
}

TOvraSoloForm* OvraSoloForm(int32_t SoloNumber) {
    return (SoloNumber == 0 || SoloNumber == 1) ? Panels()[static_cast<size_t>(SoloNumber)] : nullptr;
}

void OvraSoloPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if ((Index != 0 && Index != 1) || Value > 1) {
        WriteLogLine(FormatText("Ovra Solo panel refused: solo %d, value %d", Index, Value), "OvraSoloForm");
        return;
    }
    TOvraSoloForm* form = Panels()[static_cast<size_t>(Index)];
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else if (Value == 1) {
        if (!form) {
            form = CreateForm<TOvraSoloForm>(MainUnit().MainForm, Index);
            form->Show();
        } else if (!form->IsOnTop()) {
            form->BringToFront();
        }
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(OvraSoloCommandSection, OvraSoloSubID, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterOvraSoloPanelCommand() {
    EnsureCommandList();
    CommandList().CreateItem(OvraSoloCommandSection, OvraSoloSubID, "Ovra Solo", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 OvraSoloPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
