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

TSpeakersForm::TSpeakersForm(TComponent* AOwner) : TMonitorListForm(AOwner, ShownSets()) {
    SetName("SpeakersForm");
    SetTitle("Speakers");
    AssignEndsAction = true;
    constexpr int32_t x = 440;
    MakeListControls(x, "DeleteSpeakersButton", "AssignSpeakersButton", "SpeakerNameLabel");
    SpeakerNameLabel = NameLabel;
    DeleteSpeakersButton = DeleteButton;
    AssignSpeakersButton = AssignModeButton;
    constexpr const char* letters[] = {"a", "b", "c"};
    for (int32_t k = 0; k < 3; ++k) {
        tPXButton32* b = Button(std::string("AssignButton") + letters[k], letters[k], x + 80 + k * 40, 256, 36);
        b->HelpContext = k + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        AssignButtons[static_cast<size_t>(k)] = b;
        ItemAssignButtons.push_back(b);
    }
    MakeSignalButtons(x + 80, 60, 26);
    for (int32_t p = 0; p < 6; ++p) {
        OutputRouteReadouts[static_cast<size_t>(p)] = Label("OutputRouteReadout" + std::to_string(p + 1), x + 126, 64 + p * 26, 100);
        TrimReadouts[static_cast<size_t>(p)] = Label("TrimReadout" + std::to_string(p + 1), x + 230, 64 + p * 26, 40);
    }
    SignalNameLabel = Label("SignalNameLabel", x + 80, 220, 100);
    SpeakerInsertOnButton = Button("SpeakerInsertOnButton", "insert on", x + 80, 300, 80);
    SpeakerInsertOnButton->OnChange = [this](TObject* S) { SpeakerInsertOnButtonChange(S); };
    SpeakerDelayOnButton = Button("SpeakerDelayOnButton", "delay on", x + 170, 300, 80);
    SpeakerDelayOnButton->OnChange = [this](TObject* S) { SpeakerDelayOnButtonChange(S); };
    Cal1Button = Button("Cal1Button", "", x + 80, 336, 80);
    Cal2Button = Button("Cal2Button", "", x + 170, 336, 80);
    Cal1Button->HelpContext = 1;
    Cal2Button->HelpContext = 2;
    for (tPXButton32* b : {Cal1Button, Cal2Button}) b->OnChange = [this](TObject* S) { CalButtonChange(S); };
    SetBounds(Left(), Top(), x + 80 + 280, std::max(Height(), 380));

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

bool TSpeakersForm::ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const {
    const tSpeakers* s = SpeakerSets().Speakers(i);
    if (!s) return false;
    Name = s->Name.str();
    Mode = s->StereoMode;
    Button = s->AssignedButton;
    return true;
}

int32_t TSpeakersForm::ItemCount() const { return SpeakerSets().Count(); }

std::string TSpeakersForm::ButtonText(int32_t Button) const {
    return Button >= 1 && Button <= 3 ? std::string(1, static_cast<char>('A' + Button - 1)) : "";
}

int32_t TSpeakersForm::ShownMode() const { return CurrentSpeakers ? CurrentSpeakers->StereoMode : 0; }

void TSpeakersForm::ListCommand(uint16_t Index, int32_t Data, int32_t Value) { SpeakerCommand(Index, Data, Value, true); }

void TSpeakersForm::RenameCommand(int32_t ItemIndex, const std::string& Text) {
    SpeakerTextCommand(spcRename, ItemIndex, Text, true);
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
    TMonitorListForm::FormClose(Sender, CloseAction);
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
