// The monitor sources list form.
#include "io/forms/SourcesForm.h"
#include "io/forms/MonitorListForms.h"
#include "io/forms/PanelCommand.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/MonitorSources.h"
#include "io/MonitorCommands.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"

namespace zx {

namespace {

struct tSourcesFormState {
    TSourcesForm* Form = nullptr;
};
tSourcesFormState& FormState() {
    static tSourcesFormState s;
    return s;
}
void ResetSourcesForm() { FormState() = tSourcesFormState{}; }
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SourcesForm", &ResetSourcesForm);

tShownList ShownSources() { return tShownList(static_cast<tPXList<tAudioSource>*>(&MonitorSources())); }

tAudioSource* RowSource(int32_t ARow) { return MonitorSources().AudioSource(ARow - 1); }

} // namespace

TSourcesForm::TSourcesForm(TComponent* AOwner) : TListForm(AOwner, ShownSources()) {
    SetName("SourcesForm");
    SetTitle("Sources");
    SetUpMonitorListGrid(*this);
    SelectActions.set(sfDelete);
    // Right of the grid at its widest (its columns may be widened and are restored on showing).
    const int32_t x = 440;
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        return MakeMonitorListButton(*this, Name, Caption, X, Y, W);
    };
    MakeNewWidthButtons(NewButtons, x, button, [this](TObject* S) { NewButtonChange(S); });
    DeleteSourceButton = button("DeleteSourceButton", "Delete", x, 220, 70);
    DeleteSourceButton->OnChange = [this](TObject* S) { DeleteSourceButtonChange(S); };
    AssignSourceButton = button("AssignSourceButton", "Assign", x, 256, 70);
    AssignSourceButton->OnChange = [this](TObject* S) { AssignSourceButtonChange(S); };
    for (int32_t n = 0; n < 12; ++n) {
        tPXButton32* b = button("AssignButton" + std::to_string(n + 1), std::to_string(n + 1), x + 80 + (n % 4) * 40,
                                220 + (n / 4) * 36, 36);
        b->HelpContext = n + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        AssignButtons[static_cast<size_t>(n)] = b;
    }
    SourceNameLabel = Make<tPXLabel32>(this);
    SourceNameLabel->SetName("SourceNameLabel");
    SourceNameLabel->SetParent(this);
    SourceNameLabel->SetBounds(x + 80, 34, 160, 24);
    SourceNameLabel->SetEditable(true);
    SourceNameLabel->SetEnabled(false);
    SourceNameLabel->OnChange = [this](TObject* S) { SourceNameLabelChange(S); };
    for (int32_t p = 0; p < 6; ++p) {
        tPXButton32* b = button("SignalButton" + std::to_string(p + 1), "", x + 80, 70 + p * 24, 40);
        b->HelpContext = p;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { SignalButtonChange(S); };
        SignalButtons[static_cast<size_t>(p)] = b;
        auto* r = Make<tPXLabel32>(this);
        r->SetName("RouteReadout" + std::to_string(p + 1));
        r->SetParent(this);
        r->SetBounds(x + 126, 74 + p * 24, 120, 18);
        r->SetVisible(false);
        RouteReadouts[static_cast<size_t>(p)] = r;
    }
    SignalNameLabel = Make<tPXLabel32>(this);
    SignalNameLabel->SetName("SignalNameLabel");
    SignalNameLabel->SetParent(this);
    SignalNameLabel->SetBounds(x + 80, 60 + 6 * 24 + 10, 120, 18);
    SetBounds(Left(), Top(), x + 80 + 260, std::max(Height(), 380));
    SelectConfirmButton->OnChange = [this](TObject* S) { ConfirmSelectionChange(S); };

    FChanged = MonitorSourcesChanged().Subscribe([this](uint16_t Index) {
        if (Index == scSourceRoute) {
            for (int32_t p = 0; p < 6; ++p) TallyRouteReadout(p);
            return;
        }
        // A deleted source may have been the one shown.
        if (Index == scDeleteSource) {
            CurrentSource = nullptr;
            ActiveRow = 0;
        }
        FillGrid();
        if (Index == scDeleteSource || Index == scNewSource) ChangeSource();
        else if (Index == scAssignSource || Index == scRenameSource) {
            for (tPXButton32* b : AssignButtons) b->SetValue(CurrentSource && CurrentSource->AssignedButton == b->HelpContext ? 1 : 0);
            SourceNameLabel->SetCaption(CurrentSource ? CurrentSource->Name.str() : "");
        }
    });
    FormState().Form = this;
    SetAction(sfNone);
    ChangeSource();
}

TSourcesForm::~TSourcesForm() {
    if (FormState().Form == this) FormState().Form = nullptr;
}

void TSourcesForm::FillGrid() {
    // A session load puts another list in place.
    List = ShownSources();
    TListForm::FillGrid();
}

void TSourcesForm::FillRow(int32_t ARow) {
    const tAudioSource* s = RowSource(ARow);
    if (!s) return;
    Grid->SetCells(0, ARow, s->AssignedButton != 0 ? "      " + std::to_string(s->AssignedButton) : "");
    Grid->SetCells(1, ARow, s->Name.str() + " (" + StereoModeShortName(s->StereoMode) + ")");
}

void TSourcesForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    FSettingValues = true;
    DeleteSourceButton->SetValue(Action == sfDelete ? 1 : 0);
    AssignSourceButton->SetValue(Action == sfAssign ? 1 : 0);
    FSettingValues = false;
    for (tPXButton32* b : AssignButtons) b->SetVisible(Action == sfAssign);
    RepaintGrid();
}

void TSourcesForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    if (Action != sfDelete) ChangeSource();
}

void TSourcesForm::SetSourceButton(int32_t n) {
    SourceButton = n;
    int32_t row = 0;
    for (int32_t i = 0; i < MonitorSources().Count() && row == 0; ++i)
        if (MonitorSources().Items(i)->AssignedButton == n && n != 0) row = i + 1;
    if (row == 0) SetAction(sfNone);
    SetActiveRow(row);
}

void TSourcesForm::ChangeSource() {
    CurrentSource = Action == sfDelete ? nullptr : RowSource(ActiveRow);
    const tAudioSource* s = CurrentSource;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    for (int32_t p = 0; p < 6; ++p) {
        const bool present = s && p < s->Count();
        SignalButtons[static_cast<size_t>(p)]->SetVisible(present);
        SignalButtons[static_cast<size_t>(p)]->SetCaption(present ? (mode == 1 ? "M" : ShortLegName(mode, LegOrder(mode, static_cast<uint8_t>(p)))) : "");
        RouteReadouts[static_cast<size_t>(p)]->SetVisible(present);
        TallyRouteReadout(p);
    }
    SourceNameLabel->SetCaption(s ? s->Name.str() : "");
    SourceNameLabel->SetEnabled(s != nullptr);
    FSettingValues = true;
    for (tPXButton32* b : AssignButtons) b->SetValue(s && s->AssignedButton == b->HelpContext ? 1 : 0);
    FSettingValues = false;
    ChangeSignal(s ? 0 : -1);
}

void TSourcesForm::TallyRouteReadout(int32_t Position) {
    const tAudioSource* s = CurrentSource;
    std::string text = "none";
    if (s && Position < s->Count()) {
        const tFeedMatrix* leg = s->GetFeedMatrix(LegOrder(static_cast<uint8_t>(s->StereoMode), static_cast<uint8_t>(Position)));
        const int32_t route = leg ? leg->SignalID : 0;
        // Routes in a second role (negative) and channels that went show "none".
        if (route > 0 && Console())
            if (const tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16)))
                text = ch->DataRec.Title.str();
    }
    RouteReadouts[static_cast<size_t>(Position)]->SetCaption(s && Position < s->Count() ? text : "");
}

void TSourcesForm::ChangeSignal(int32_t Position) {
    CurrentSignal = Position;
    FSettingValues = true;
    for (int32_t p = 0; p < 6; ++p) SignalButtons[static_cast<size_t>(p)]->SetValue(p == Position ? 1 : 0);
    FSettingValues = false;
    const tAudioSource* s = CurrentSource;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    SignalNameLabel->SetCaption(s && mode > 1 && Position >= 0 ? LegName(mode, LegOrder(mode, static_cast<uint8_t>(Position))) : "");
}

void TSourcesForm::SignalButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    ChangeSignal(static_cast<tPXButton32*>(Sender)->HelpContext);
}

void TSourcesForm::NewButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    b->SetValue(0);
    const int32_t index = MonitorSources().Count();
    SourceCommand(scNewSource, index, b->HelpContext, true);
    if (MonitorSources().Count() != index + 1) return;
    // The button the form was opened for takes the first source made for it.
    bool taken = false;
    for (const tAudioSource* s : MonitorSources()) taken = taken || (SourceButton != 0 && s->AssignedButton == SourceButton);
    if (SourceButton != 0 && !taken) SourceCommand(scAssignSource, index, SourceButton, true);
    if (Action != sfNone) SetAction(sfNone);
    SetActiveRow(index + 1);
}

void TSourcesForm::AssignSourceButtonChange(TObject*) {
    if (FSettingValues) return;
    SetAction(AssignSourceButton->Value() != 0 ? sfAssign : sfNone);
}

void TSourcesForm::AssignButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    const tAudioSource* s = RowSource(ActiveRow);
    if (!s) {
        b->SetValue(0);
        return;
    }
    // Touching the source's own button unassigns it.
    SourceCommand(scAssignSource, ActiveRow - 1, s->AssignedButton == b->HelpContext ? 0 : b->HelpContext, true);
}

void TSourcesForm::DeleteSourceButtonChange(TObject*) {
    if (FSettingValues) return;
    SetAction(DeleteSourceButton->Value() != 0 ? sfDelete : sfNone);
    if (Action == sfNone) ChangeSource();
}

void TSourcesForm::ConfirmSelectionChange(TObject*) {
    if (SelectConfirmButton->Value() == 0) return;
    // One at a time, each looked up again: a deletion moves the sources after it up.
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        const int32_t index = List.IndexOf(item);
        if (index >= 0) SourceCommand(scDeleteSource, index, 0, true);
    }
    SelectConfirmButton->SetValue(0);
    SetAction(sfNone);
    SetActiveRow(0);
}

void TSourcesForm::SourceNameLabelChange(TObject*) {
    if (!CurrentSource || ActiveRow < 1) return;
    SourceRenameCommand(ActiveRow - 1, SourceNameLabel->Caption(), true);
}

void TSourcesForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CurrentSource = nullptr;
    TListForm::FormClose(Sender, CloseAction);
    if (FormState().Form == this) FormState().Form = nullptr;
}

TSourcesForm* SourcesForm() { return FormState().Form; }

TSourcesForm* SourcesFormCommand(int32_t Value) {
    TSourcesForm* f = FormState().Form;
    ApplyPanelCommandValue(f, Value, MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                         : static_cast<TComponent*>(Application().MainForm()));
    return FormState().Form;
}

} // namespace zx
