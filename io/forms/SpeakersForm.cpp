// The speaker sets list form.
#include "io/forms/SpeakersForm.h"
#include "io/forms/MonitorListForms.h"
#include "io/forms/PanelCommand.h"

#include <cstdio>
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

struct tSpeakersFormState {
    TSpeakersForm* Form = nullptr;
};
tSpeakersFormState& FormState() {
    static tSpeakersFormState s;
    return s;
}
void ResetSpeakersForm() { FormState() = tSpeakersFormState{}; }
[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SpeakersForm", &ResetSpeakersForm);

tShownList ShownSets() { return tShownList(static_cast<tPXList<tSpeakers>*>(&SpeakerSets())); }
tSpeakers* RowSet(int32_t ARow) { return SpeakerSets().Speakers(ARow - 1); }


std::string Format21(float Value) {
    char b[32];
    std::snprintf(b, sizeof b, "%-2.1f", static_cast<double>(Value));
    return b;
}

std::string RouteText(int32_t Route) {
    if (Route > 0 && Console())
        if (const tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16)))
            return ch->DataRec.Title.str();
    return "none";
}

} // namespace

TSpeakersForm::TSpeakersForm(TComponent* AOwner) : TListForm(AOwner, ShownSets()) {
    SetName("SpeakersForm");
    SetTitle("Speakers");
    SetUpMonitorListGrid(*this);
    SelectActions.set(spfDelete);
    constexpr int32_t x = 440;
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        return MakeMonitorListButton(*this, Name, Caption, X, Y, W);
    };
    const auto label = [this](const std::string& Name, int32_t X, int32_t Y, int32_t W) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, Y, W, 18);
        return l;
    };
    MakeNewWidthButtons(NewButtons, x, button, [this](TObject* S) { NewButtonChange(S); });
    DeleteSpeakersButton = button("DeleteSpeakersButton", "Delete", x, 220, 70);
    DeleteSpeakersButton->OnChange = [this](TObject* S) { DeleteSpeakersButtonChange(S); };
    AssignSpeakersButton = button("AssignSpeakersButton", "Assign", x, 256, 70);
    AssignSpeakersButton->OnChange = [this](TObject* S) { AssignSpeakersButtonChange(S); };
    constexpr const char* letters[] = {"a", "b", "c"};
    for (int32_t k = 0; k < 3; ++k) {
        tPXButton32* b = button(std::string("AssignButton") + letters[k], letters[k], x + 80 + k * 40, 256, 36);
        b->HelpContext = k + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        AssignButtons[static_cast<size_t>(k)] = b;
    }
    SpeakerNameLabel = label("SpeakerNameLabel", x + 80, 34, 160);
    SpeakerNameLabel->SetEditable(true);
    SpeakerNameLabel->SetEnabled(false);
    SpeakerNameLabel->OnChange = [this](TObject* S) { SpeakerNameLabelChange(S); };
    for (int32_t p = 0; p < 6; ++p) {
        tPXButton32* b = button("SignalButton" + std::to_string(p + 1), "", x + 80, 60 + p * 26, 40);
        b->HelpContext = p;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { SignalButtonChange(S); };
        SignalButtons[static_cast<size_t>(p)] = b;
        OutputRouteReadouts[static_cast<size_t>(p)] = label("OutputRouteReadout" + std::to_string(p + 1), x + 126, 64 + p * 26, 100);
        TrimReadouts[static_cast<size_t>(p)] = label("TrimReadout" + std::to_string(p + 1), x + 230, 64 + p * 26, 40);
    }
    SignalNameLabel = label("SignalNameLabel", x + 80, 220, 100);
    SpeakerInsertOnButton = button("SpeakerInsertOnButton", "insert on", x + 80, 300, 80);
    SpeakerInsertOnButton->OnChange = [this](TObject* S) { SpeakerInsertOnButtonChange(S); };
    SpeakerDelayOnButton = button("SpeakerDelayOnButton", "delay on", x + 170, 300, 80);
    SpeakerDelayOnButton->OnChange = [this](TObject* S) { SpeakerDelayOnButtonChange(S); };
    Cal1Button = button("Cal1Button", "", x + 80, 336, 80);
    Cal2Button = button("Cal2Button", "", x + 170, 336, 80);
    Cal1Button->HelpContext = 1;
    Cal2Button->HelpContext = 2;
    for (tPXButton32* b : {Cal1Button, Cal2Button}) b->OnChange = [this](TObject* S) { CalButtonChange(S); };
    SetBounds(Left(), Top(), x + 80 + 280, std::max(Height(), 380));
    SelectConfirmButton->OnChange = [this](TObject* S) { ConfirmSelectionChange(S); };

    FChanged = SpeakerSetsChanged().Subscribe([this](uint16_t Index, int32_t) {
        if (Index == spcDelete) {
            CurrentSpeakers = nullptr;
            ActiveRow = 0;
        }
        FillGrid();
        if (Index == spcDelete || Index == spcNew) SetActiveRow(ActiveRow);
        else ChangeSpeaker();
    });
    FormState().Form = this;
    SetAction(spfNone);
    ChangeSpeaker();
}

TSpeakersForm::~TSpeakersForm() {
    if (FormState().Form == this) FormState().Form = nullptr;
}

void TSpeakersForm::FillGrid() {
    // A session load puts another list in place.
    List = ShownSets();
    TListForm::FillGrid();
}

void TSpeakersForm::FillRow(int32_t ARow) {
    const tSpeakers* s = RowSet(ARow);
    if (!s) return;
    Grid->SetCells(0, ARow, s->AssignedButton >= 1 && s->AssignedButton <= 3 ? "      " + std::string(1, static_cast<char>('A' + s->AssignedButton - 1)) : "");
    Grid->SetCells(1, ARow, s->Name.str() + " (" + StereoModeShortName(s->StereoMode) + ")");
}

void TSpeakersForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    FSettingValues = true;
    DeleteSpeakersButton->SetValue(Action == spfDelete ? 1 : 0);
    AssignSpeakersButton->SetValue(Action == spfAssign ? 1 : 0);
    FSettingValues = false;
    for (tPXButton32* b : AssignButtons) b->SetVisible(Action == spfAssign);
    RepaintGrid();
}

void TSpeakersForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    ChangeSpeaker();
}

void TSpeakersForm::SetSpeakerButton(int32_t n) {
    SpeakerButton = n;
    const tSpeakers* s = SpeakerSets().FindAssignedSpeakers(n);
    if (!s) SetAction(spfNone);
    SetActiveRow(s ? SpeakerSets().IndexOf(s) + 1 : 0);
}

void TSpeakersForm::ChangeSpeaker() {
    CurrentSpeakers = Action == spfDelete ? nullptr : RowSet(ActiveRow);
    const tSpeakers* s = CurrentSpeakers;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    FSettingValues = true;
    for (int32_t p = 0; p < 6; ++p) {
        const bool present = s && static_cast<size_t>(p) < s->SpeakerData.size();
        const uint8_t leg = present ? LegOrder(mode, static_cast<uint8_t>(p)) : 0;
        SignalButtons[static_cast<size_t>(p)]->SetVisible(present);
        SignalButtons[static_cast<size_t>(p)]->SetCaption(present ? (mode == 1 ? "M" : ShortLegName(mode, leg)) : "");
        OutputRouteReadouts[static_cast<size_t>(p)]->SetCaption(present ? RouteText(s->SpeakerData[leg].OutputRoute) : "");
        TrimReadouts[static_cast<size_t>(p)]->SetCaption(present ? Format21(s->SpeakerData[leg].TrimLevel) : "");
    }
    SpeakerNameLabel->SetCaption(s ? s->Name.str() : "");
    SpeakerNameLabel->SetEnabled(s != nullptr);
    SpeakerInsertOnButton->SetValue(s && (s->OnFlags & sfInsertOn) ? 1 : 0);
    SpeakerDelayOnButton->SetValue(s && (s->OnFlags & sfDelayOn) ? 1 : 0);
    for (tPXButton32* b : AssignButtons) b->SetValue(s && s->AssignedButton == b->HelpContext ? 1 : 0);
    for (int32_t n = 0; n < 2; ++n) {
        tPXButton32* b = n == 0 ? Cal1Button : Cal2Button;
        b->SetCaption(s ? s->CalibratedLabel[static_cast<size_t>(n)].str() : "");
        b->SetValue(s && (s->OnFlags & (1 << n)) ? 1 : 0);
    }
    FSettingValues = false;
    ChangeSignal(s ? 0 : -1);
}

void TSpeakersForm::ChangeSignal(int32_t Position) {
    CurrentSignal = Position;
    FSettingValues = true;
    for (int32_t p = 0; p < 6; ++p) SignalButtons[static_cast<size_t>(p)]->SetValue(p == Position ? 1 : 0);
    FSettingValues = false;
    const tSpeakers* s = CurrentSpeakers;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    SignalNameLabel->SetCaption(s && mode > 1 && Position >= 0 ? LegName(mode, LegOrder(mode, static_cast<uint8_t>(Position))) : "");
}

void TSpeakersForm::SignalButtonChange(TObject* Sender) {
    if (!FSettingValues) ChangeSignal(static_cast<tPXButton32*>(Sender)->HelpContext);
}

void TSpeakersForm::NewButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    b->SetValue(0);
    const int32_t index = SpeakerSets().Count();
    SpeakerCommand(spcNew, index, b->HelpContext, true);
    if (SpeakerSets().Count() != index + 1) return;
    // The button the form was opened for takes the first set made for it.
    if (SpeakerButton >= 1 && SpeakerButton <= 3 && !SpeakerSets().FindAssignedSpeakers(SpeakerButton))
        SpeakerCommand(spcAssign, index, SpeakerButton, true);
    if (Action != spfNone) SetAction(spfNone);
    SetActiveRow(index + 1);
}

void TSpeakersForm::AssignSpeakersButtonChange(TObject*) {
    if (!FSettingValues) SetAction(AssignSpeakersButton->Value() != 0 ? spfAssign : spfNone);
}

void TSpeakersForm::AssignButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    const tSpeakers* s = RowSet(ActiveRow);
    if (s) SpeakerCommand(spcAssign, ActiveIndex(), s->AssignedButton == b->HelpContext ? 0 : b->HelpContext, true);
    SetAction(spfNone);
    ChangeSpeaker();
}

void TSpeakersForm::DeleteSpeakersButtonChange(TObject*) {
    if (FSettingValues) return;
    SetAction(DeleteSpeakersButton->Value() != 0 ? spfDelete : spfNone);
    ChangeSpeaker();
}

void TSpeakersForm::ConfirmSelectionChange(TObject*) {
    if (SelectConfirmButton->Value() == 0) return;
    // One at a time, each looked up again: a deletion moves the sets after it up.
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        const int32_t index = List.IndexOf(item);
        if (index >= 0) SpeakerCommand(spcDelete, index, 0, true);
    }
    SelectConfirmButton->SetValue(0);
    SetAction(spfNone);
    SetActiveRow(0);
}

void TSpeakersForm::SpeakerNameLabelChange(TObject*) {
    if (CurrentSpeakers) SpeakerTextCommand(spcRename, ActiveIndex(), SpeakerNameLabel->Caption(), true);
}

void TSpeakersForm::SpeakerInsertOnButtonChange(TObject*) {
    if (FSettingValues) return;
    const tSpeakers* s = CurrentSpeakers;
    // The insert needs leg 0's send and return.
    const bool valid = s && !s->SpeakerData.empty() && s->SpeakerData[0].SendRoute > 0 && s->SpeakerData[0].ReturnRoute > 0;
    if (!valid) {
        SpeakerInsertOnButton->SetValue(0);
        return;
    }
    SpeakerCommand(spcInsertOn, ActiveIndex(), SpeakerInsertOnButton->Value(), true);
}

void TSpeakersForm::SpeakerDelayOnButtonChange(TObject*) {
    if (FSettingValues) return;
    if (!CurrentSpeakers) {
        SpeakerDelayOnButton->SetValue(0);
        return;
    }
    SpeakerCommand(spcDelayOn, ActiveIndex(), SpeakerDelayOnButton->Value(), true);
}

void TSpeakersForm::CalButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!CurrentSpeakers) {
        b->SetValue(0);
        return;
    }
    SpeakerCommand(spcCalibrationSelect, ActiveIndex(), b->Value() * b->HelpContext, true);
}

void TSpeakersForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CurrentSpeakers = nullptr;
    TListForm::FormClose(Sender, CloseAction);
    if (FormState().Form == this) FormState().Form = nullptr;
}

TSpeakersForm* SpeakersForm() { return FormState().Form; }

TSpeakersForm* SpeakersFormCommand(int32_t Value) {
    TSpeakersForm* f = FormState().Form;
    ApplyPanelCommandValue(f, Value, MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                         : static_cast<TComponent*>(Application().MainForm()));
    return FormState().Form;
}

} // namespace zx
