// The session structure panel.
#include "session/forms/StructureForm.h"

#include <algorithm>
#include <functional>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "session/Restructure.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionLoad.h"
#include "session/SessionNetCalls.h"
#include "session/Templates.h"
#include "session/forms/ChannelOrderForm.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/MainUnit.h"
#include "session/forms/TouchTurnLabels.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The running session's, whichever is loaded while the panel is open.
tListenerList<>& InputResourcesChanged() { return ControlFollowers().InputResourcesChanged; }

// The panel is centred on the touch screen's area.
constexpr int32_t AreaWidth = 1536, StructureFormAreaHeight = 2048;
// At this size the panel's corner lies at (1536 - 1240) / 2 = 148 across and (2048 - 800) / 2 =
// 624 down.
constexpr int32_t StructureFormFormWidth = 1240, StructureFormFormHeight = 800;
// Buttons 36 high in steps of 44 leave 8 pixels between rows.
constexpr int32_t RowTop = 226, RowStep = 44, StructureFormButtonHeight = 36;
// Six count columns fit between CountLeft and OrderLeft: the last starts at 480 + 5 * 70 = 830 and
// ends at 894, just short of the order buttons at 900.
constexpr int32_t ClearLeft = 150, AutoRouteLeft = 236, SendLeft = 322, CountLeft = 480, CountStep = 70;
constexpr int32_t CountWidth = 64, OrderLeft = 900, SideLeft = 1020, SideTop = 84, SideStep = 46;

// Row 3, the matrix inputs, gives 226 + 3 * 44 = 358. Row 10 lies one below the last caption and
// holds the line with the spare resources.
constexpr int32_t RowY(int32_t Row) { return RowTop + Row * RowStep; }

// The variable behind StructureForm(). It is returned by reference because the constructor, the
// destructor, FormClose and SetVarPointer all need the variable itself and not a copy of the
// pointer.
TStructureForm*& StructureFormPanel() {
    static TStructureForm* p = nullptr;
    return p;
}

// The reset only forgets the panel; it does not close or free it.
[[maybe_unused]] const bool StructureFormResetRegistered = RegisterUnitReset("StructureForm", [] { StructureFormPanel() = nullptr; });

// The widths of the aux and group count columns.
constexpr std::array<uint8_t, 6> ColumnWidths{1, 2, 3, 4, 6, 8};
// These go into component names such as Auxes51Label, where a dot would not make a valid
// identifier. The titles on screen come from the next table, so the two must keep the same order
// as the widths.
constexpr std::array<const char*, 6> ColumnNames{"Mono", "Stereo", "LCR", "LCRS", "51", "71"};
constexpr std::array<const char*, 6> ColumnTitles{"Mono", "Stereo", "LCR", "LCRS", "5.1", "7.1"};
// Joined with _AUXES or _GROUPS to make a count's hint, such as STEREO_AUXES.
constexpr std::array<const char*, 6> HintWidths{"MONO", "STEREO", "LCR", "LCRS", "5.1", "7.1"};

// A caption's place is the row number that the clear, auto-route and count tables refer to. Moving
// a caption means changing the rows in those tables too.
const char* const RowCaptions[] = {"input channels", "aux busses",  "group busses", "matrix inputs", "matrix outputs",
                                   "control groups", "graphic eqs", "processors",   "comms",         "audio i/o"};

// The "clear all" buttons of the rows and their clear bits.
struct tClearRow {
    // The constructor finds the button again by this name, so a name changed here must also be
    // changed there.
    const char* Name;
    int32_t Row;
    // Kept in the button's HelpContext, from which ClearButtonChange reads it back.
    size_t Bit;
    const char* Caption;
};
// GetValues passes each of these bits through SetClearAll. The audio i/o row is not in the table,
// because the state of its button also depends on the I/O hardware.
constexpr tClearRow ClearRows[] = {
    {"ClearInputsButton", 0, csInputs, "clear all"},
    {"ClearAuxesButton", 1, csAuxes, "clear all"},
    {"ClearGroupsButton", 2, csGroups, "clear all"},
    {"ClearMatrixInputsButton", 3, csMatrixInputs, "clear all"},
    {"ClearMatrixOutputsButton", 4, csMatrixOutputs, "clear all"},
    {"ClearControlGroupsButton", 5, csControlGroups, "clear all"},
    {"ClearGraphicEQsButton", 6, csGraphicEQs, "clear all"},
    {"ClearEffectsButton", 7, csEffects, "fx"},
    {"ClearCommsButton", 8, csComms, "clear all"},
};

// A row that can be routed automatically once it has been cleared. Bit is the same number as the
// row's clear bit, which lets SetClearAll drop both with one index.
struct tAutoRouteRow {
    const char* Name;
    int32_t Row;
    size_t Bit;
};
constexpr tAutoRouteRow AutoRouteRows[] = {
    {"AutoRouteInputsButton", 0, csInputs},          {"AutoRouteAuxesButton", 1, csAuxes},
    {"AutoRouteGroupsButton", 2, csGroups},          {"AutoRouteMatrixInputsButton", 3, csMatrixInputs},
    {"AutoRouteMatrixOutputsButton", 4, csMatrixOutputs}, {"AutoRouteCommsButton", 8, csComms},
};

// The session-wide buttons down the right side, by place.
struct tSideButton {
    const char* Name;
    const char* Caption;
    size_t Bit;
};
// The order counts: the constructor assigns its members by position and treats places 0 to 5 as
// clear buttons, 6 and 7 as the two rebuild buttons, and those from 8 on as indicators that cannot
// be pressed.
constexpr tSideButton SideButtons[] = {
    {"ClearSnapshotsButton", "clear snapshots", csSnapshots},
    {"ClearAutomationButton", "clear automation", csAutomation},
    {"ClearMacrosButton", "clear macros", csMacros},
    {"ClearEncodersButton", "clear macroders", csEncoders},
    {"ClearPresetsButton", "clear all presets", csPresets},
    {"ClearSetsButton", "clear all", csChannelSets},
    {"RebuildBanksHorizButton", "rebuild banks_horizontally", csRebuildBanks},
    {"RebuildBanksVertButton", "rebuild banks_vertically", csRebuildBanks},
    {"CargoRackIndicator", "Cargo_Rack", csCargoRack},
    {"WavesIndicator", "clear Waves", csWaves},
    {"ChannelMacroIndicator", "clear channel_ macro", csChannelMacros},
    {"FourierIndicator", "clear Fourier", csFourier},
    {"SourcesIndicator", "clear sources", csSources},
};

// The rate buttons: Tag the rate, help context the bus mode.
struct tRateButton {
    const char* Name;
    const char* Caption;
    int32_t Rate;
    uint8_t BusMode;
    const char* MaxBusses;
};
// The three 96 kHz entries differ only in bus mode and bus maximum. GetValues compares the record
// with the modes 4, 8 and 5 to tell which of them to light, so a mode changed here must be changed
// there as well.
constexpr tRateButton RateButtons[] = {
    {"SR48Button", "48kHz", 48000, 1, "128"},
    {"SR96AButton", "96kHz", 96000, 4, "64"},
    {"SR96BButton", "96kHz", 96000, 8, "96"},
    {"SR96CButton", "96kHz", 96000, 5, "128"},
};

// Counts bytes, not characters, and leaves shorter text as it is.
std::string Cut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

tPXButton32* MakeCentredButton(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                               int32_t Top, int32_t Width, int32_t Height, bool Latching) {
    auto* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, Latching);
    b->SetAlignment(taCenter);
    return b;
}

tPXLabel32* MakeText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                     int32_t Width, int32_t Height = 22) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->Font().SetColor(clWhite);
    return l;
}

} // namespace

// Null while no panel is open.
TStructureForm* StructureForm() { return StructureFormPanel(); }

// Builds the controls, mostly from the tables above, and connects their handlers. The model is not
// open yet and no values are shown; FormCreate does both later.
TStructureForm::TStructureForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("StructureForm");
    SetBounds((AreaWidth - StructureFormFormWidth) / 2, (StructureFormAreaHeight - StructureFormFormHeight) / 2, StructureFormFormWidth, StructureFormFormHeight);

    RevertButton = MakeCentredButton(this, "RevertButton", "REVERT", 0, 0, 100, 32, false);
    RevertButton->OnChange = [this](TObject* S) { RevertButtonChange(S); };

    MakeText(this, "SessionTitleCaption", "session title", 120, 44, 120, 28);
    SessionTitleLabel = MakeText(this, "SessionTitleLabel", "", 250, 44, 500, 28);
    SessionTitleLabel->SetEditable(true);
    SessionTitleLabel->MaxLength = 255;
    SessionTitleLabel->SetColor(clBlack);
    SessionTitleLabel->SetBorderSize(1);
    SessionTitleLabel->OnChange = [this](TObject* S) { SessionTitleLabelChange(S); };

    // The rate and bus mode: one radio group.
    std::array<tPXButton32*, 4> rates{};
    // The array has four places, one for each entry of RateButtons; the members below are taken
    // from it by position.
    for (size_t i = 0; i < rates.size(); ++i) {
        const tRateButton& r = RateButtons[i];
        const int32_t left = 250 + int32_t(i) * 100;
        rates[i] = MakeCentredButton(this, r.Name, r.Caption, left, 84, 90, StructureFormButtonHeight, true);
        // The button carries its own data: RateButtonChange gets the rate from Tag and the bus
        // mode from HelpContext, so one handler serves all four.
        rates[i]->Tag = r.Rate;
        rates[i]->HelpContext = r.BusMode;
        rates[i]->OnChange = [this](TObject* S) { RateButtonChange(S); };
        MaxBussesLabels[i] = MakeText(this, std::string("MaxBusses") + std::to_string(i) + "Label", r.MaxBusses, left,
                                      124, 90, 20);
        MaxBussesLabels[i]->SetAlignment(taCenter);
    }
    SR48Button = rates[0];
    SR96AButton = rates[1];
    SR96BButton = rates[2];
    SR96CButton = rates[3];
    MaxBussesTitle =
        MakeText(this, "MaxBussesTitle", "------------------ max busses ------------------", 250, 146, 390, 20);
    MaxBussesTitle->SetAlignment(taCenter);

    MakeText(this, "InitialStateHeading", "initial state", ClearLeft, 176, 260);
    MakeText(this, "ChannelCountHeading", "channel count", CountLeft, 176, 400);
    MakeText(this, "DirectSendsTitle", "direct sends", SendLeft, 200, 140);
    MakeText(this, "AuxSendsTitle", "aux sends", SendLeft, RowY(2), 140);
    for (size_t i = 0; i < ColumnTitles.size(); ++i) {
        auto* t = MakeText(this, std::string("Column") + ColumnNames[i] + "Title", ColumnTitles[i],
                           CountLeft + int32_t(i) * CountStep, 200, CountWidth);
        t->SetAlignment(taCenter);
    }
    for (int32_t row = 0; row < int32_t(std::size(RowCaptions)); ++row)
        MakeText(this, std::string("Row") + std::to_string(row) + "Caption", RowCaptions[row], 8, RowY(row) + 7, 136);

    for (const tClearRow& c : ClearRows) {
        auto* b = MakeCentredButton(this, c.Name, c.Caption, ClearLeft, RowY(c.Row), 80, StructureFormButtonHeight, true);
        b->HelpContext = int32_t(c.Bit);
        b->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    }
    // Looks up by name what the table loops have made. A name that matches no button gives null,
    // so the names here must be those in the tables.
    auto find = [this](const char* Name) { return dynamic_cast<tPXButton32*>(FindComponent(Name)); };
    ClearInputsButton = find("ClearInputsButton");
    ClearAuxesButton = find("ClearAuxesButton");
    ClearGroupsButton = find("ClearGroupsButton");
    ClearMatrixInputsButton = find("ClearMatrixInputsButton");
    ClearMatrixOutputsButton = find("ClearMatrixOutputsButton");
    ClearControlGroupsButton = find("ClearControlGroupsButton");
    ClearGraphicEQsButton = find("ClearGraphicEQsButton");
    ClearEffectsButton = find("ClearEffectsButton");
    ClearCommsButton = find("ClearCommsButton");
    // Made by hand, as it is larger than the other clear buttons, but it uses the same handler and
    // carries its bit in the same way.
    ClearAudioIO221Button = MakeCentredButton(this, "ClearAudioIO221Button", "ZX Rack_Default", ClearLeft, RowY(9), 166,
                                       40, true);
    ClearAudioIO221Button->HelpContext = csClearAudioIO;
    ClearAudioIO221Button->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    for (const tAutoRouteRow& a : AutoRouteRows) {
        auto* b = MakeCentredButton(this, a.Name, "auto-route", AutoRouteLeft, RowY(a.Row), 80, StructureFormButtonHeight, true);
        b->HelpContext = int32_t(a.Bit);
        b->OnChange = [this](TObject* S) { AutoRouteButtonChange(S); };
    }
    AutoRouteInputsButton = find("AutoRouteInputsButton");
    AutoRouteAuxesButton = find("AutoRouteAuxesButton");
    AutoRouteGroupsButton = find("AutoRouteGroupsButton");
    AutoRouteMatrixInputsButton = find("AutoRouteMatrixInputsButton");
    AutoRouteMatrixOutputsButton = find("AutoRouteMatrixOutputsButton");
    AutoRouteCommsButton = find("AutoRouteCommsButton");
    DirectPrePostButton = MakeCentredButton(this, "DirectPrePostButton", "Post-Fader|Pre-Fader|Pre-Mute", SendLeft, RowY(0),
                                     140, StructureFormButtonHeight, false);
    // Three captions, so the values run from 0 to 2. SendPointButtonChange clamps to the same
    // limit.
    DirectPrePostButton->SetCurveMax(2);
    AuxSendPrePostButton = MakeCentredButton(this, "AuxSendPrePostButton",
                                      "Post-Fader|Pre-Fader|Pre-Mute|Mid-EQ/Dynamics|Pre-EQ/Dynamics|Pre-Processing",
                                      SendLeft, RowY(1), 140, StructureFormButtonHeight, false);
    // Six captions, so the values run from 0 to 5, again with the same limit in
    // SendPointButtonChange.
    AuxSendPrePostButton->SetCurveMax(5);
    for (tPXButton32* b : {DirectPrePostButton, AuxSendPrePostButton})
        b->OnChange = [this](TObject* S) { SendPointButtonChange(S); };

    // The count controls: a label over its touch area, laid out from one table.
    struct tCountDesign {
        std::string Name, Hint;
        tStructureCount Kind;
        uint8_t Width;
        int32_t Column, Row;
    };
    // The order of this list fixes the places in Counts: inputs at 0, auxes at 1 to 6, groups at 7
    // to 12, then matrix inputs, matrix outputs and control groups at 13, 14 and 15. The members
    // assigned after the loop rely on it.
    std::vector<tCountDesign> design{{"InputsLabel", "INPUT_CHANNELS", tStructureCount::Inputs, 1, 0, 0}};
    for (size_t i = 0; i < ColumnWidths.size(); ++i)
        design.push_back({std::string("Auxes") + ColumnNames[i] + "Label", std::string(HintWidths[i]) + "_AUXES",
                          tStructureCount::Auxes, ColumnWidths[i], int32_t(i), 1});
    for (size_t i = 0; i < ColumnWidths.size(); ++i)
        design.push_back({std::string("Groups") + ColumnNames[i] + "Label", std::string(HintWidths[i]) + "_GROUPS",
                          tStructureCount::Groups, ColumnWidths[i], int32_t(i), 2});
    design.push_back({"MatrixInputsLabel", "MATRIX_INPUTS", tStructureCount::MatrixInputs, 1, 0, 3});
    design.push_back({"MatrixOutputsLabel", "MATRIX_OUTPUTS", tStructureCount::MatrixOutputs, 1, 0, 4});
    design.push_back({"CGLabel", "CONTROL_GROUPS", tStructureCount::ControlGroups, 1, 0, 5});
    for (const tCountDesign& d : design) {
        const int32_t left = CountLeft + d.Column * CountStep, top = RowY(d.Row);
        tCount c;
        std::string areaName = d.Name;
        // Swaps the last five letters, "Label", for "Indicator": CGLabel gives CGIndicator. A name
        // in the list must therefore end in "Label".
        areaName.replace(areaName.size() - 5, 5, "Indicator");
        // The touch area reaches 3 pixels beyond the label on each side, hence the 6 added to its
        // width and height.
        c.Indicator = MakeControl<tIndicator32>(this, areaName, "", left - 3, top - 3, CountWidth + 6, StructureFormButtonHeight + 6);
        c.Label = MakeText(this, d.Name, "0", left, top, CountWidth, StructureFormButtonHeight);
        c.Label->SetColor(clBlack);
        c.Label->SetBorderSize(1);
        c.Label->SetAlignment(taCenter);
        c.Label->SetNumeric(true);
        c.Label->MaxLength = 3;
        c.Label->Hint = d.Hint;
        c.Kind = d.Kind;
        c.Width = d.Width;
        c.Hint = d.Hint;
        // The handlers keep the index and not a pointer to the entry, because Counts grows while
        // the loop runs and may move its entries in memory.
        const size_t index = Counts.size();
        c.Label->OnChange = [this, index](TObject*) { CountChange(index); };
        c.Label->OnValueChange = [this, index](TObject*) {
            // The encoder turned it: the caption follows, then the text is taken.
            if (Structure.ChangingRanges) return;
            Counts[index].Label->SetCaption(std::to_string(Counts[index].Label->Value()));
            CountChange(index);
        };
        c.Label->OnRelease = [this, index](TObject*) { CountTouch(index); };
        c.Indicator->OnTouch = [this, index](TObject*) { CountTouch(index); };
        for (TControl* t : {static_cast<TControl*>(c.Label), static_cast<TControl*>(c.Indicator)})
            t->OnMouseMove = [this, index](TObject*, TShiftState, int32_t, int32_t) { CountMouseMove(index); };
        Counts.push_back(c);
    }
    InputsLabel = Counts[0].Label;
    InputsIndicator = Counts[0].Indicator;
    for (size_t i = 0; i < 6; ++i) {
        AuxesLabels[i] = Counts[1 + i].Label;
        GroupsLabels[i] = Counts[7 + i].Label;
    }
    MatrixInputsLabel = Counts[13].Label;
    MatrixOutputsLabel = Counts[14].Label;
    CGLabel = Counts[15].Label;

    InputOrderButton = MakeCentredButton(this, "InputOrderButton", "channel order", OrderLeft, RowY(0), 100, StructureFormButtonHeight, true);
    AuxOrderButton = MakeCentredButton(this, "AuxOrderButton", "aux order", OrderLeft, RowY(1), 100, StructureFormButtonHeight, true);
    GroupOrderButton = MakeCentredButton(this, "GroupOrderButton", "group order", OrderLeft, RowY(2), 100, StructureFormButtonHeight, true);
    // The channel type, which OrderButtonChange hands to the model and to the channel order
    // command.
    InputOrderButton->Tag = ctInputs;
    AuxOrderButton->Tag = ctAuxOutputs;
    GroupOrderButton->Tag = ctGroupOutputs;
    for (tPXButton32* b : {InputOrderButton, AuxOrderButton, GroupOrderButton})
        b->OnChange = [this](TObject* S) { OrderButtonChange(S); };

    MakeText(this, "SpareCaption", "spare:  channel processing", CountLeft, RowY(10) + 7, 200);
    SpareProcessingLabel = MakeText(this, "SpareProcessingLabel", "0", CountLeft + 210, RowY(10) + 7, 64);
    MakeText(this, "SpareBussesCaption", "busses", CountLeft + 290, RowY(10) + 7, 70);
    SpareBussesLabel = MakeText(this, "SpareBussesLabel", "0", CountLeft + 370, RowY(10) + 7, 64);

    std::array<tPXButton32*, std::size(SideButtons)> side{};
    for (size_t i = 0; i < side.size(); ++i) {
        const tSideButton& s = SideButtons[i];
        int32_t top = SideTop + int32_t(i) * SideStep;
        // "clear all" of the channel sets sits beside its title.
        const bool sets = s.Bit == csChannelSets;
        if (sets) MakeText(this, "ChannelSetsCaption", "channel sets", SideLeft, top + 9, 100);
        // The set button is 100 wide and moved right by 110 to leave room for its title; the
        // others take the full 210.
        side[i] = MakeCentredButton(this, s.Name, s.Caption, sets ? SideLeft + 110 : SideLeft, top, sets ? 100 : 210, 40, true);
        side[i]->HelpContext = int32_t(s.Bit);
    }
    ClearSnapshotsButton = side[0];
    ClearAutomationButton = side[1];
    ClearMacrosButton = side[2];
    ClearEncodersButton = side[3];
    ClearPresetsButton = side[4];
    ClearSetsButton = side[5];
    RebuildBanksHorizButton = side[6];
    RebuildBanksVertButton = side[7];
    CargoRackIndicator = side[8];
    WavesIndicator = side[9];
    ChannelMacroIndicator = side[10];
    FourierIndicator = side[11];
    SourcesIndicator = side[12];
    for (size_t i = 0; i < 6; ++i) side[i]->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    // Tag 1 means vertical. Both buttons stand for the same clear bit, so the direction has to be
    // told apart by Tag.
    RebuildBanksHorizButton->Tag = 0;
    RebuildBanksVertButton->Tag = 1;
    for (tPXButton32* b : {RebuildBanksHorizButton, RebuildBanksVertButton})
        b->OnChange = [this](TObject* S) { RebuildBanksButtonChange(S); };
    // These only show clear bits of the model; GetValues sets them.
    for (size_t i = 8; i < side.size(); ++i) side[i]->SetEnabled(false);

    DefaultAllButton = MakeCentredButton(this, "DefaultAllButton", "DEFAULT ALL", 8, 744, 160, 44, true);
    DefaultAllButton->OnChange = [this](TObject* S) { DefaultAllButtonChange(S); };
    OKButton = MakeCentredButton(this, "OKButton", "Restructure   ", 880, 744, 160, 44, true);
    OKButton->SetColor(0x008000);
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    CancelButton = MakeCentredButton(this, "CancelButton", "Cancel        ", 1060, 744, 160, 44, false);
    CancelButton->SetColor(0x000080);
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };

    StructureFormPanel() = this;
    // Subscribed last, since ChangedInputResources refreshes nearly all of the controls and needs
    // them to exist.
    FInputResources = SubscribeSession(InputResourcesChanged, [this] { ChangedInputResources(); });
}

TStructureForm::~TStructureForm() {
    // Covers a panel freed without being closed. The test keeps an older form from clearing the
    // pointer to a newer one.
    if (StructureFormPanel() == this) StructureFormPanel() = nullptr;
}

// Opens the model, then fits the controls to the console type and the equipment, and shows the
// values last. GetValues reads the record that Structure.Open prepares, so it cannot come earlier.
void TStructureForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetVarPointer(&StructureFormPanel());
    SetTitle("Session Structure");
    // 1.
    SetBounds((AreaWidth - Width()) / 2, (StructureFormAreaHeight - Height()) / 2, Width(), Height());
    RevertButton->SetBounds(0, 0, RevertButton->Width(), RevertButton->Height());
    // 2.
    Structure.Open();
    // 3.
    WavesIndicator->SetVisible(SessionExternalCalls().PluginRackActive());
    FourierIndicator->SetVisible(SessionExternalCalls().FourierConnected(false));
    ClearEffectsButton->Font().SetName("Times New Roman");
    ClearEffectsButton->Font().SetStyle(TFontStyles(fsBold | fsItalic));
    // 4.
    const uint8_t type = Session().ConsoleType;
    // Types 14 and 19 keep all four rate buttons. Type 17 is left with 48 kHz and SR96BButton,
    // moved to where SR96AButton was; other types are left with 48 kHz and SR96AButton.
    if (type != 14 && type != 19) {
        for (tPXLabel32* l : MaxBussesLabels) l->SetVisible(false);
        MaxBussesTitle->SetVisible(false);
        SR96CButton->SetVisible(false);
        if (type == 17) {
            SR96BButton->SetBounds(SR96AButton->Left(), SR96AButton->Top(), SR96BButton->Width(), SR96BButton->Height());
            SR96AButton->SetVisible(false);
        } else {
            SR96BButton->SetVisible(false);
        }
    }
    // 5.
    if (type == 18 || type == 27) {
        RebuildBanksHorizButton->SetVisible(false);
        RebuildBanksVertButton->SetBounds(RebuildBanksHorizButton->Left(), RebuildBanksHorizButton->Top(),
                                          RebuildBanksVertButton->Width(), RebuildBanksVertButton->Height());
        RebuildBanksVertButton->SetCaption("rebuild banks");
    }
    // 6.
    SourcesIndicator->SetVisible(ConsoleMapGlobals().BroadcastFlag);
    // 7, 8: the model opened with the matrix input maximum and the input list.
    for (size_t i = 2; i < 6; ++i) AuxesLabels[i]->SetVisible(false);
    GroupsLabels[5]->SetVisible(false);
    for (tCount& c : Counts)
        if (!c.Label->Visible()) c.Indicator->SetVisible(false);
    // The title is edited in this copy; the session's own title stays untouched until a
    // restructure succeeds.
    FTitle = Session().SessionTitle;
    if (ConsoleMapGlobals().TheatreFlag) ClearSnapshotsButton->SetCaption("clear cues");
    GetValues();
}

// Finds the button that carries a clear bit. HelpContext alone is not enough: auto-route buttons
// hold the same bits and rate buttons hold bus modes there, so the name must also begin with
// "Clear". Null when the bit has no such button, as with the indicators.
tPXButton32* TStructureForm::ClearButton(size_t Bit) const {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* b = dynamic_cast<tPXButton32*>(Components(i));
        if (!b || size_t(b->HelpContext) != Bit) continue;
        const std::string& n = b->Name();
        if (n.rfind("Clear", 0) == 0) return b;
    }
    return nullptr;
}

int32_t TStructureForm::StoredCount(const tCount& C) const {
    const tConsoleRec& r = Structure.NewConsoleRec;
    // The record's arrays are indexed by width less one: mono is 0, stereo 1, 5.1 is 5 and 7.1 is
    // 7.
    const size_t w = size_t(C.Width - 1);
    switch (C.Kind) {
        case tStructureCount::Inputs: return r.nInputs[0];
        case tStructureCount::Auxes: return r.nAuxes[w];
        case tStructureCount::Groups: return r.nGroups[w];
        case tStructureCount::MatrixInputs: return r.nMatrixInputs;
        case tStructureCount::MatrixOutputs: return r.nMatrixOutputs;
        case tStructureCount::ControlGroups: return r.nControlGroups;
    }
    return 0;
}

// Shows a count without it being taken for input: both change handlers of the count return while
// ChangingRanges is set.
void TStructureForm::ShowCount(const tCount& C, int32_t Value) {
    // The earlier state is put back and not simply cleared, so a caller that has set the flag for
    // several counts, as GetValues does, keeps it set.
    const bool was = Structure.ChangingRanges;
    Structure.ChangingRanges = true;
    C.Label->SetCaption(std::to_string(Value));
    C.Label->SetValue(Value);
    Structure.ChangingRanges = was;
}

// Brings the controls into line with the model. It is not a pure display: SetClearAll also resets
// the routing and send points that belong to a cleared bit which is off. The lock is applied at
// the end, since several steps before it enable buttons again.
void TStructureForm::GetValues() {
    const tConsoleRec& r = Structure.NewConsoleRec;
    // Rates.
    SR48Button->SetValue(r.SampleFrequency < 50000);
    SR96AButton->SetValue(r.SampleFrequency >= 50000 && r.BussingMode == 4);
    SR96BButton->SetValue(r.SampleFrequency >= 50000 && r.BussingMode == 8);
    SR96CButton->SetValue(r.SampleFrequency >= 50000 && r.BussingMode == 5);
    // Clear bits with the buttons that follow them.
    for (const tClearRow& c : ClearRows) SetClearAll(c.Bit, Structure.ClearSettings.test(c.Bit));
    for (size_t bit : {csSnapshots, csAutomation, csMacros, csEncoders, csPresets, csChannelSets})
        SetClearAll(bit, Structure.ClearSettings.test(bit));
    // The default rack layout is offered only with the newer I/O hardware while the engine
    // drives the I/O.
    const bool newHardware = Globals().OptocoreVersion > 220;
    ClearAudioIO221Button->SetValue(newHardware && Structure.ClearSettings.test(csClearAudioIO));
    const bool engineIO = IOServices().OfflineMode == 0 && ControllerChangeState().EngineLinkOn;
    // With version 221 the button can be used at all times. With 220 it is disabled while the
    // engine drives the I/O and usable otherwise.
    ClearAudioIO221Button->SetEnabled(!engineIO || newHardware);
    CargoRackIndicator->SetValue(Structure.ClearSettings.test(csCargoRack));
    WavesIndicator->SetValue(Structure.ClearSettings.test(csWaves));
    ChannelMacroIndicator->SetValue(Structure.ClearSettings.test(csChannelMacros));
    FourierIndicator->SetValue(Structure.ClearSettings.test(csFourier));
    SourcesIndicator->SetValue(Structure.ClearSettings.test(csSources));
    for (const tAutoRouteRow& a : AutoRouteRows)
        if (auto* b = dynamic_cast<tPXButton32*>(FindComponent(a.Name))) b->SetValue(Structure.AutoRouting.test(a.Bit));
    const bool rebuild = Structure.ClearSettings.test(csRebuildBanks);
    const bool vertical = SessionServices().RebuildBanksVertical;
    RebuildBanksHorizButton->SetValue(rebuild && !vertical);
    RebuildBanksVertButton->SetValue(rebuild && vertical);
    DirectPrePostButton->SetValue(Structure.DirectSendPrePost);
    AuxSendPrePostButton->SetValue(Structure.AuxSendPrePost);
    SessionTitleLabel->SetCaption(FTitle);
    // Counts, then their ranges.
    Structure.ChangingRanges = true;
    for (const tCount& c : Counts) ShowCount(c, StoredCount(c));
    Structure.ChangingRanges = false;
    // Needs the counts of the record and also shows the spare resources, so it follows every full
    // refresh.
    RecalcAudioResources();
    if (!LiveSecurityAllows(StructureSecuritySection)) DisableAll();
}

// Asks the model for the limits that follow from the present counts and puts them on the count
// labels. One count can change the room left for others, so all ranges are renewed and not just
// that of the count that changed.
void TStructureForm::RecalcAudioResources() {
    const tStructureLimits L = Structure.RecalcAudioResources();
    // The stereo group count was raised to keep a master: the order panel's list is stale.
    if (L.StereoGroupForced && ChannelOrderForm()) ChannelOrderPanelCommand(0);
    for (const tCount& c : Counts) {
        const size_t w = size_t(c.Width - 1);
        int32_t lo = 0, hi = 0;
        switch (c.Kind) {
            case tStructureCount::Inputs: lo = L.InputsMin, hi = L.InputsMax; break;
            case tStructureCount::Auxes: hi = L.AuxesMax[w]; break;
            case tStructureCount::Groups:
                // Only stereo groups have a lower limit of their own; the other widths may go down
                // to 0.
                lo = c.Width == 2 ? L.StereoGroupsMin : 0;
                hi = L.GroupsMax[w];
                break;
            case tStructureCount::MatrixInputs: hi = Structure.MatrixInputsMax; break;
            case tStructureCount::MatrixOutputs: hi = L.MatrixOutputsMax; break;
            case tStructureCount::ControlGroups: hi = L.ControlGroupsMax; break;
        }
        c.Label->SetCurveMin(float(lo));
        // Keeps the range from turning over when the resources run out: with a minimum of 1 and a
        // maximum of 0 the label gets 1 to 1.
        c.Label->SetCurveMax(float(std::max(lo, hi)));
        // Shown again from the record, because the recalculation may have raised a count, as it
        // does with the stereo groups.
        ShowCount(c, StoredCount(c));
    }
    SpareProcessingLabel->SetCaption(std::to_string(L.SpareProcessing));
    SpareBussesLabel->SetCaption(std::to_string(L.SpareBusses));
}

// Goes through the form's components, so controls made from the tables are covered without being
// named. Close and cancel stay usable so that a locked panel can still be left.
void TStructureForm::DisableAll() {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Components(i));
        if (!c || c == CloseButton || c == CancelButton || c == SR48Button || c == SR96AButton || c == SR96BButton)
            continue;
        c->SetEnabled(false);
    }
}

// Called when the session's input resources change while the panel is open. An input order list
// would show the old inputs, so it is closed first; the stereo modes are read again before
// GetValues works out the limits.
void TStructureForm::ChangedInputResources() {
    if (ChannelOrderForm() && ChannelOrderForm()->ChannelType == ctInputs) ChannelOrderPanelCommand(0);
    Structure.GetInputStereoModes();
    GetValues();
    Structure.CheckInputStereoModes();
}

// ---- Counts ----

void TStructureForm::CountChange(size_t Index) {
    if (Structure.ChangingRanges || Index >= Counts.size()) return;
    const tCount& c = Counts[Index];
    // The model takes the caption as text and returns the count it has stored, which may differ
    // from what was typed. That result is shown, not the input.
    const int32_t stored = Structure.ChangeCount(c.Kind, c.Width, c.Label->Caption());
    ShowCount(c, stored);
    // Comes after the count is stored, as the new limits are worked out from the model.
    RecalcAudioResources();
    const bool rebuild = Structure.ClearSettings.test(csRebuildBanks);
    const bool vertical = SessionServices().RebuildBanksVertical;
    RebuildBanksHorizButton->SetValue(rebuild && !vertical);
    RebuildBanksVertButton->SetValue(rebuild && vertical);
    DefaultAllButton->SetValue(0);
}

// The first touch gives the count to the touch-turn encoder; a further touch, while it still has
// it, opens it for typing. Label and touch area both lead here, so it does not matter which was
// hit.
void TStructureForm::CountTouch(size_t Index) {
    if (Index >= Counts.size()) return;
    const tCount& c = Counts[Index];
    if (!c.Label->Enabled()) return;
    // An open order list was made for the present counts, so it is closed before one can be
    // changed.
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    if (HasTouchTurn(*c.Label)) {
        // Touched again: the count may be typed.
        if (LiveSecurityAllows(StructureSecuritySection)) c.Label->SetEditable(true);
        return;
    }
    AssignTouchTurn(*c.Label, *c.Indicator, "STRUCTURE");
}

// Moving over a count gives it to the encoder without a touch, and never opens it for typing. A
// count that already has the encoder is left alone, so further movement does not assign it again.
void TStructureForm::CountMouseMove(size_t Index) {
    if (Index >= Counts.size()) return;
    const tCount& c = Counts[Index];
    if (!c.Label->Enabled() || HasTouchTurn(*c.Label)) return;
    // Auxes of three channels and more are not picked up by movement.
    if (c.Kind == tStructureCount::Auxes && c.Width >= 3) return;
    const bool surroundGroup = c.Kind == tStructureCount::Groups && c.Width == 6;
    // While an order panel is open, movement changes nothing, with the 5.1 groups as the one
    // exception.
    if (ChannelOrderForm() && !surroundGroup) return;
    AssignTouchTurn(*c.Label, *c.Indicator, "STRUCTURE");
}

// ---- Rate, clears, routes ----

void TStructureForm::RateButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // The buttons latch one by one, so the radio group is made here: pressing 96 kHz releases 48
    // kHz, and pressing the lit button again leaves it lit.
    for (tPXButton32* r : {SR48Button, SR96AButton, SR96BButton, SR96CButton}) r->SetValue(r == b);
    // The model is told the bus mode and not the rate; mode 1 is the 48 kHz button's.
    Structure.SetSampleRate(static_cast<uint8_t>(b->HelpContext));
    // At 48 kHz new limits are enough; a change to 96 kHz refreshes the whole panel, which
    // includes the limits.
    if (b->Tag < 96000) RecalcAudioResources();
    else GetValues();
}

// Sets one clear bit and everything that depends on it, for a press as well as for GetValues. The
// rule it keeps is that a row can be auto-routed, or given a default send point, only while it is
// being cleared: turning the clear off also drops those choices.
void TStructureForm::SetClearAll(size_t Bit, bool On) {
    Structure.ClearSettings.set(Bit, On);
    // Has to come before the route calls below, which show the button's value from this set.
    if (!On) Structure.AutoRouting.reset(Bit);
    if (tPXButton32* b = ClearButton(Bit)) b->SetValue(On);
    auto route = [this](size_t RouteBit, bool Enabled) {
        for (const tAutoRouteRow& a : AutoRouteRows)
            if (a.Bit == RouteBit)
                if (auto* b = dynamic_cast<tPXButton32*>(FindComponent(a.Name))) {
                    b->SetEnabled(Enabled);
                    b->SetValue(Structure.AutoRouting.test(RouteBit));
                }
    };
    switch (Bit) {
        case csInputs:
            // Cleared inputs have no order to edit, so an open input list is closed, and the order
            // button further down stays disabled until the clear is taken back.
            if (On && ChannelOrderForm() && ChannelOrderForm()->ChannelType == ctInputs) ChannelOrderPanelCommand(0);
            if (!On) Structure.DirectSendPrePost = 0;
            route(csInputs, On);
            DirectPrePostButton->SetEnabled(On);
            DirectPrePostButton->SetValue(Structure.DirectSendPrePost);
            InputOrderButton->SetEnabled(!On);
            break;
        case csAuxes:
            if (!On) Structure.AuxSendPrePost = 0;
            route(csAuxes, On);
            AuxSendPrePostButton->SetEnabled(On);
            AuxSendPrePostButton->SetValue(Structure.AuxSendPrePost);
            break;
        case csGroups:
        case csComms:
        case csMatrixInputs:
        case csMatrixOutputs:
            route(Bit, On);
            break;
        default:
            break;
    }
}

void TStructureForm::ClearButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    const size_t bit = size_t(b->HelpContext);
    SetClearAll(bit, b->Value() != 0);
    // Whether the inputs are kept or cleared affects their stereo modes, and through them the
    // limits, so both are worked out again in that order.
    if (bit == csInputs) {
        Structure.GetInputStereoModes();
        RecalcAudioResources();
    }
    // A choice made by hand means the settings are no longer the full set of defaults.
    DefaultAllOff();
}

void TStructureForm::RebuildBanksButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    const bool on = b->Value() != 0;
    Structure.ClearSettings.set(csRebuildBanks, on);
    // Stored only when switching on; releasing a button leaves the last direction as it was.
    if (on) SessionServices().RebuildBanksVertical = b->Tag == 1;
    // At most one of the two stays lit: pressing vertical while horizontal is lit moves the light,
    // and pressing the lit one again puts both out.
    RebuildBanksHorizButton->SetValue(on && b == RebuildBanksHorizButton);
    RebuildBanksVertButton->SetValue(on && b == RebuildBanksVertButton);
    DefaultAllOff();
}

void TStructureForm::AutoRouteButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    Structure.AutoRouting.set(size_t(b->HelpContext), b->Value() != 0);
    DefaultAllOff();
}

void TStructureForm::SendPointButtonChange(TObject* Sender) {
    if (Sender == DirectPrePostButton)
        Structure.DirectSendPrePost = static_cast<uint8_t>(std::clamp(DirectPrePostButton->Value(), 0, 2));
    else if (Sender == AuxSendPrePostButton)
        Structure.AuxSendPrePost = static_cast<uint8_t>(std::clamp(AuxSendPrePostButton->Value(), 0, 5));
    DefaultAllOff();
}

// Ends the "default all" state in both places that hold it, the model's flag and the button.
void TStructureForm::DefaultAllOff() {
    Structure.DefaultOptions = false;
    DefaultAllButton->SetValue(0);
}

// Kept in the panel only; cancelling drops it with the form.
void TStructureForm::SessionTitleLabelChange(TObject*) { FTitle = Cut(SessionTitleLabel->Caption(), 255); }

// ---- Lists, revert, defaults ----

void TStructureForm::OrderButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // Read before the old list is closed and written back after it, so that the closing cannot
    // change what this press asked for.
    const int32_t state = b->Value();
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    b->SetValue(state);
    if (state == 0) return;
    const auto type = static_cast<uint8_t>(b->Tag);
    // The model could not make a list for this type, so the button is released and no panel opens.
    if (!Structure.PrepareOrderList(type)) {
        b->SetValue(0);
        return;
    }
    // Takes the encoder away from the counts, so they do not change while their order is edited.
    TouchTurnerCalls().TouchTurnerRelease(this);
    CommandList().Execute(ChannelOrderCommand, coPanel, 0, type, true);
}

// Drops the changes made in the panel. The title is reset here because it is held by the form and
// not by the model.
void TStructureForm::RevertButtonChange(TObject*) {
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    Structure.Revert();
    DefaultAllButton->SetValue(0);
    FTitle = Session().SessionTitle;
    GetValues();
}

void TStructureForm::DefaultAllButtonChange(TObject*) {
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    const bool on = DefaultAllButton->Value() != 0;
    Structure.SetDefaultAll(on);
    FTitle = on ? std::string() : Session().SessionTitle;
    // Refreshes everything, since the defaults can touch any setting; the button then shows the
    // state the model really has, not the one pressed.
    GetValues();
    DefaultAllButton->SetValue(Structure.DefaultOptions);
}

// ---- Restructure ----

void TStructureForm::CloseConfirmation() {
    tConfirmForm* open = NewConfirmForm;
    NewConfirmForm = nullptr;
    if (!open) return;
    open->ConfirmEvent = nullptr;
    open->Close();
}

// Asks a question and calls the given method on yes; on no it releases the restructure button so
// that it can be pressed again.
void TStructureForm::Confirm(const std::string& Question, void (TStructureForm::*Yes)()) {
    NewConfirmForm = ShowConfirmForm(this, OKButton->BoundsRect(), Question, nullptr,
                                     [this, Yes](tConfirmForm*, bool Confirmed) {
                                         // Cleared before the next step runs. That step may open a
                                         // question of its own and store it here, or close the
                                         // panel, and FormClose would then try to close this form
                                         // a second time.
                                         NewConfirmForm = nullptr;
                                         if (Confirmed) (this->*Yes)();
                                         else OKButton->SetValue(0);
                                     });
}

// Starts the chain of questions before a restructure: first defaults or copied audio, then the
// engine switch, then StartNewSession. A second press while a question is open withdraws it.
void TStructureForm::OKButtonChange(TObject*) {
    if (OKButton->Value() == 0 || NewConfirmForm) {
        CloseConfirmation();
        OKButton->SetValue(0);
        return;
    }
    if (Structure.DefaultOptions) {
        Confirm(DefaultAllQuestion, &TStructureForm::AskSwitchEngine);
        return;
    }
    // Copies do not survive a change across 96 kHz.
    const bool highNow = ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 96000;
    const bool highNew = Structure.NewConsoleRec.SampleFrequency >= 96000;
    // Going from 48000 to 96000 gives false and true and so may ask; moving between two 96 kHz
    // modes does not. With the audio i/o being cleared anyway, or no copies in use, there is
    // nothing to ask.
    if (highNow != highNew && !Structure.ClearSettings.test(csClearAudioIO) && Structure.CopiedAudioInUse()) {
        Confirm(ClearCopiedAudioQuestion, &TStructureForm::ClearCopiedAudioAndGo);
        return;
    }
    AskSwitchEngine();
}

void TStructureForm::ClearCopiedAudioAndGo() {
    Structure.ClearCopiedAudio();
    AskSwitchEngine();
}

void TStructureForm::AskSwitchEngine() {
    tSessionNetCalls& net = SessionNetCalls();
    // The question makes sense only with a mirrored console connected, the I/O not offline and the
    // partner mirrored. If one of these is missing the restructure starts at once.
    if (!net.MirroredConsoleConnected() || IOServices().OfflineMode != 0 || !net.PartnerMirrored()) {
        StartNewSession();
        return;
    }
    // Either answer restructures; yes moves the audio to the other engine first.
    NewConfirmForm =
        ShowConfirmForm(this, OKButton->BoundsRect(), SwitchEngineQuestion, nullptr, [this](tConfirmForm*, bool Yes) {
            NewConfirmForm = nullptr;
            if (Yes) SessionNetCalls().SwitchAudioToOtherEngine("restructure");
            StartNewSession();
        });
}

// Last step of the chain. The panel's choices are read before NewSession runs; on failure the
// panel stays open with its settings, so the user can change them and try again.
void TStructureForm::StartNewSession() {
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    const bool defaultAll = DefaultAllButton->Value() != 0;
    const std::string title = FTitle;
    // Taken from the button and not from the clear bit, because GetValues shows the button as off
    // on older I/O hardware even when the bit is set.
    Structure.DefaultRackChoice = ClearAudioIO221Button->Value() != 0;
    if (!NewSession(Structure, defaultAll)) {
        OKButton->SetValue(0);
        return;
    }
    // Set only after success, so a failed attempt does not change the title. The length is cut
    // again because a title taken from the session has not been through SessionTitleLabelChange.
    Session().SessionTitle = Cut(title, 255);
    Close();
}

void TStructureForm::CancelButtonChange(TObject*) {
    BringToFront();
    // Closes by way of the panel command with value 0, the same path as any other request to
    // close.
    CommandList().Execute(StructurePanelCommand, 0, 0, 0, true);
}

void TStructureForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // An open question and the order list depend on this form, and the encoder may still be
    // turning one of its counts, so all three are let go before the base class closes it.
    CloseConfirmation();
    if (ChannelOrderForm()) ChannelOrderPanelCommand(0);
    TouchTurnerCalls().TouchTurnerRelease(this);
    TTouchForm::FormClose(Sender, Action);
    // Set after the base class so that its choice does not stand: the panel is freed and built
    // anew at the next opening.
    Action = caFree;
    // Cleared already here, so that a command arriving before the form is freed does not find a
    // closing panel.
    if (StructureFormPanel() == this) StructureFormPanel() = nullptr;
}

// ---- The panel command ----

void StructurePanelCommandValue(int32_t Value) {
    TStructureForm* form = StructureFormPanel();
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
        return;
    }
    if (Value == 1) {
        if (form) return;
        // The browsers share the screen with the panel.
        if (TLoadSessionForm* browser = LoadSessionForm()) browser->Close();
        CommandList().Execute(cmTemplatesPanel, 0, 0, 0, false);
        // The constructor has already entered the form in the panel variable; the local pointer is
        // only for showing it.
        form = CreateForm<TStructureForm>(MainUnit().MainForm);
        form->Show();
        return;
    }
    if (Value == 2 && form) {
        // The channel order panel lies inside the structure panel: the two are on top together.
        TChannelOrderForm* order = ChannelOrderForm();
        if (!form->IsOnTop()) {
            form->BringToFront();
            // Raised second, or the structure panel would cover it.
            if (order) order->BringToFront();
        } else {
            form->Close();
        }
    }
}

void RegisterStructurePanelCommand() {
    EnsureCommandList();
    // Makes a repeated registration harmless: the item is created once.
    if (CommandList().Find(StructurePanelCommand, 0)) return;
    CommandList().CreateItem(StructurePanelCommand, 0, "Session Structure panel", FileMacroGroup,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) {
                                 StructurePanelCommandValue(Value);
                             },
                             0, 1);
}

} // namespace zx
