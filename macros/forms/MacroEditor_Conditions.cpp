// The macro editor's advanced page: the conditions on channels that fire a macro, their list
// and their values.
#include "macros/forms/MacroEditor.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <set>
#include <optional>
#include <system_error>
#include <string>

#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Layout.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "links/LocalIOInterface.h"
#include "snapshots/BridgeCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SpillSets.h"
#include "ui/KeyPad.h"
#include "ui/TouchTurnerCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroFormCalls.h"
#include "modules/ModuleTypes.h"
#include "macros/forms/MacrosForm.h"
#include "platform/UnitState.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "session/forms/MainUnit.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/MacroLabelText.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/WarningForms.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "ui/TouchFram.h"
#include "ui/TouchServices.h"

namespace zx {

// ---- Conditions ----

namespace {
// The condition controllers: module and parameter.
constexpr uint8_t FaderModule = 12, FaderParameter = 33, MuteParameter = 34, SoloParameter = 3;
// Mute (34) and solo (3) are conditions with two states, so they take the on/off kinds instead of
// a threshold. The module isn't looked at here; callers pass the parameter of a condition's
// controller.
bool IsSwitchParameter(uint8_t P) { return P == SoloParameter || P == MuteParameter; }
// Kind 0 is a condition whose comparison isn't chosen yet, the state it gets back each time its
// controller changes; it reads "empty" in the list.
const char* ConditionKindText(uint8_t Kind) {
    switch (Kind) {
        case mtkRises: return "greater than";
        case mtkFalls: return "less than";
        case mtkSwitchedOn: return "is on";
        case mtkSwitchedOff: return "is off";
        default: return "empty";
    }
}
// Parameter 48 is shared by two meter points, so the module decides: module 12 gives "pre-fader",
// module 1 gives "post-trim". These are the same pairs that AreaFrameSelectButtonChange stores.
const char* ConditionControllerText(const tControlID& ID) {
    switch (ID.Parameter) {
        case 3: return "solo";
        case 32: return "pre-trim";
        case 33: return "fader";
        case 34: return "mute";
        case 48: return ID.Module == 12 ? "pre-fader" : "post-trim";
        case 64: return "post-fader";
        default: return "n/a";
    }
}
const char* ChannelPrefix(uint8_t Type) {
    // Indexed directly by channel type, 0 to 24, so the order of the entries matters: type 5 gives
    // "A" and type 24 gives "XR". A higher type gets no prefix instead of reading past the end.
    static constexpr const char* prefixes[25] = {"",   "",   "",   "",   "",   "A",  "G",  "B", "CR",
                                                 "TB", "CG", "So", "Ti", "SC", "FX", "Mi", "M", "GE",
                                                 "MG", "V",  "N",  "N",  "N",  "N",  "XR"};
    return Type <= 24 ? prefixes[Type] : "";
}
} // namespace

// The low byte of a conditional trigger value: 1 for ALL, 0 for ANY. SetAssignment reads it back
// from the macro's AssignedIndex.
int32_t TMacroEditorForm::AllButtonState() const { return AllFaderStartButton->Value() != 0 ? 1 : 0; }

// Switching on assigns a conditional type to the macro, and switching off assigns type 0. Both
// ways end in one AssignTrigger call, so the branches only prepare AssigningChannelMacro and the
// buttons. The FSetting test drops the changes that SetQuietly makes while the form shows a state.
void TMacroEditorForm::FaderStartsButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (FaderStartsButton->Value() != 0) {
        FaderStartsPanel->Show();
        // The first condition becomes current, so that the type and controller buttons below have
        // a condition to show.
        if (CurrentMacro->TriggerList && CurrentMacro->TriggerList->Count() > 0)
            CurrentTrigger = CurrentMacro->TriggerList->Items(0);
        const uint8_t t = CurrentMacro->AssignedType;
        // A macro that is already conditional keeps its type, and the channel list is opened so
        // that touched channels become conditions. ChannelSelectWasVisible notes whether the list
        // was already open before that.
        if (IsConditionalType(t)) {
            AssigningChannelMacro = t;
            ChannelSelectWasVisible = (ChannelSelectForm() != nullptr);
            // The form is opened through the command, so ChannelSelectForm() is asked again
            // afterwards and may still give null.
            if (!ChannelSelectWasVisible) CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 1, true);
            if (TChannelSelectForm* select = ChannelSelectForm()) select->SwitchEditing(false);
        } else {
            // A macro without a conditional type starts with mtkRises. This is the macro's own
            // type; each condition keeps its comparison in its own AssignedType.
            AssigningChannelMacro = mtkRises;
            if (CurrentTrigger) {
                SetConditionTypeButton(CurrentTrigger->AssignedType);
                SetConditionControlButton(CurrentTrigger->ControlID);
            }
        }
        FaderStartsButton->SetCaption("enabled");
    } else {
        FaderStartsButton->SetCaption("disabled");
        AssigningChannelMacro = 0;
    }
    // The value packs the type in the second byte and ANY/ALL in the lowest: type T with ALL is T
    // * 256 + 1.
    AssignTrigger(AssigningChannelMacro * 256 + AllButtonState());
}

// The two buttons work as a pair. The pressed one is forced on, so pressing the lit button again
// can't leave both off, and both are set quietly so that this handler doesn't run again for its
// own changes.
void TMacroEditorForm::AnyOrAllChannelChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    SetQuietly(pressed, true);
    SetQuietly(pressed == AllFaderStartButton ? AnyFaderStartButton : AllFaderStartButton, false);
    // While no conditional type is being assigned, only the buttons change; the choice goes out
    // with a later assignment through AllButtonState.
    if (AssigningChannelMacro != 0) AssignTrigger(AssigningChannelMacro * 256 + (pressed == AllFaderStartButton ? 1 : 0));
}

// Adds a condition for a channel. The channel ID goes in the upper 16 bits and the usual type and
// ANY/ALL value in the lower 16: ID 0x0503 with 0x2A01 gives 0x05032A01.
void TMacroEditorForm::AssignChannelMacro(tChannel* aChannel) {
    if (!aChannel || !CurrentMacro) return;
    const uint8_t type = MainChannelType(aChannel->DataRec.ID);
    // Channels of types 11, 12 and 20 can't be added as conditions.
    if (type == 11 || type == 12 || type == 20) return;
    int32_t value = AssigningChannelMacro * 256 + AllButtonState();
    // With type 0 and ANY the lower half would be 0, which elsewhere in the editor stands for
    // clearing the assignment. 255 keeps it apart: type 0 with index 255.
    if (value == 0) value = 255;
    AssignTrigger(value + int32_t(uint32_t(aChannel->DataRec.ID) << 16));
    // Condition rows count from 1, below the heading, so the list's count is also the row of its
    // last condition.
    ConditionRowCommand(ConditionalChannelList.Count(), true);
}

// Turns the pressed comparison into a new kind and value for the current condition. The order is
// fixed: refuse a duplicate first, then take the old trigger off the list, then send a changed
// copy. Releasing the lit button leaves kind 0, which makes the condition "empty" again.
void TMacroEditorForm::ConditionTypeButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    AssigningChannelMacro = int32_t(pressed->MessageHeader);
    // Without a current condition only the macro's type is assigned. CurrentTrigger is tested
    // again below, because the assignment can refresh the list and select a row.
    if (!CurrentTrigger) AssignTrigger(AssigningChannelMacro * 256 + AllButtonState());
    for (tPXButton32* b : {ConditionEqualToButton, ConditionGreaterThanButton, ConditionLessThanButton})
        if (b != pressed) SetQuietly(b, false);
    if (!CurrentTrigger) return;
    uint8_t kind = 0;
    float value = CurrentTrigger->ConditionalValue;
    const bool isSwitch = IsSwitchParameter(CurrentTrigger->ControlID.Parameter);
    // The same two buttons serve both sorts of controller: "greater than" doubles as "on" and
    // "less than" as "off" when the controller is a switch.
    if (ConditionGreaterThanButton->Value() != 0) kind = isSwitch ? mtkSwitchedOn : mtkRises;
    else if (ConditionLessThanButton->Value() != 0) kind = isSwitch ? mtkSwitchedOff : mtkFalls;
    // The switch kinds have fixed values, 1 for on and 0 for off. SetConditionTypeButton reads
    // these values back to decide which button to light.
    if (kind == mtkSwitchedOn) value = 1.0f;
    if (kind == mtkSwitchedOff) value = 0.0f;
    if (kind != 0) {
        // Tested before anything is changed, so a refused choice leaves the condition and its
        // registration as they were.
        const tMacrosList::TTriggerExists exists = MacrosList().ContainsTrigger(CurrentTrigger->ControlID, kind, value);
        if (exists.Found) {
            ShowInformation("trigger already exists in Macro:" + (exists.Macro ? exists.Macro->Name.str() : std::string()),
                            0);
            // The buttons already show the refused choice; these two calls set them back to the
            // stored kind.
            SetAssignment();
            SetConditionTypeButton(CurrentTrigger->AssignedType);
            return;
        }
    }
    // Taken off with the record as it still is, before the kind and value change, since the
    // removal is given the old contents.
    RemoveTriggerFromList(*CurrentTrigger);
    // The change is made in a copy. The listed record keeps its kind and value until the command
    // is handed the new ones.
    tMacroTriggerRec changed = *CurrentTrigger;
    changed.AssignedType = kind;
    changed.ConditionalValue = value;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    // The index packs the macro in the upper 16 bits and the condition's place, from 0, in the
    // lower: macro 3, place 2 is 196610.
    ConditionTypeCommand(CurrentListIndex * 65536 + row, &changed, true);
}

// Sets captions, enabling and lit state of the comparison buttons from the kind and from the
// current condition's controller. CurrentTrigger must therefore be set before this is called.
void TMacroEditorForm::SetConditionTypeButton(uint8_t ConditionType) {
    ConditionEqualToButton->SetEnabled(false);
    const bool isSwitch = CurrentTrigger && IsSwitchParameter(CurrentTrigger->ControlID.Parameter);
    bool enabled = true;
    if (ConditionType == mtkRises || ConditionType == mtkFalls) {
        ConditionGreaterThanButton->SetCaption("greater than");
        ConditionLessThanButton->SetCaption("less than");
    } else if (ConditionType == mtkSwitchedOn || ConditionType == mtkSwitchedOff) {
        if (isSwitch) {
            ConditionGreaterThanButton->SetCaption("on");
            ConditionLessThanButton->SetCaption("off");
            // A switch has no value to step. ChangeConditonalChannel enables the two step buttons
            // again when a condition with a value is selected.
            ConditionsIncButton->SetEnabled(false);
            ConditionsDecButton->SetEnabled(false);
        }
    } else if (isSwitch) {
        // No kind is chosen yet, so the controller alone decides which words the buttons carry.
        ConditionGreaterThanButton->SetCaption("on");
        ConditionLessThanButton->SetCaption("off");
    } else if (CurrentTrigger && macroeditor::IsLevelParameter(CurrentTrigger->ControlID.Parameter)) {
        ConditionGreaterThanButton->SetCaption("greater than");
        ConditionLessThanButton->SetCaption("less than");
    } else {
        // Without a kind, and with neither a switch nor a level controller, there is nothing to
        // compare.
        enabled = false;
    }
    ConditionGreaterThanButton->SetEnabled(enabled);
    ConditionLessThanButton->SetEnabled(enabled);
    bool greater = ConditionType == mtkRises, less = ConditionType == mtkFalls;
    if ((ConditionType == mtkSwitchedOn || ConditionType == mtkSwitchedOff) && isSwitch) {
        // For a switch the lit button follows the stored value, not the kind. Any value other than
        // exactly 1 or 0 leaves the buttons as they are.
        if (CurrentTrigger->ConditionalValue == 1.0f) greater = true;
        else if (CurrentTrigger->ConditionalValue == 0.0f) less = true;
        else {
            greater = ConditionGreaterThanButton->Value() != 0;
            less = ConditionLessThanButton->Value() != 0;
        }
    }
    SetQuietly(ConditionEqualToButton, false);
    SetQuietly(ConditionGreaterThanButton, greater);
    SetQuietly(ConditionLessThanButton, less);
}

// Lights the controller button and the meter point of a condition. Parts of it read the module and
// channel type from CurrentTrigger instead of the argument, so callers pass the current
// condition's own ControlID, or an empty one when there is none.
void TMacroEditorForm::SetConditionControlButton(const tControlID& ControlID) {
    const uint8_t p = ControlID.Parameter;
    SetQuietly(ConditionalSoloButton, p == SoloParameter);
    SetQuietly(ConditionalFaderButton, p == FaderParameter);
    SetQuietly(ConditionalMuteButton, p == MuteParameter);
    SetQuietly(ConditionalMeterButton, p == 32 || p == 48 || p == 64);
    const char* meter = "meter";
    if (p == 32) meter = "pre-trim";
    else if (p == 48) meter = CurrentTrigger && CurrentTrigger->ControlID.Module == 12 ? "pre-fader" : "post-trim";
    else if (p == 64) meter = "post-fader";
    ConditionalMeterButton->SetCaption(meter);
    const bool current = CurrentTrigger != nullptr;
    // The meter positions: pre-trim, post-trim, pre-fader, post-fader.
    const bool preFader = p == 48 && current && CurrentTrigger->ControlID.Module == 12;
    // The order matches the module and parameter tables in AreaFrameSelectButtonChange. Module 12
    // with parameter 48 lights the third place alone.
    const bool positions[4] = {current && p == 32, current && p == 48 && !preFader, preFader, current && p == 64};
    for (int32_t k = 0; k < 4; ++k) SetQuietly(AreaFrame->SelectButtons[size_t(k)], positions[k]);
    for (tPXButton32* b : {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton, ConditionalMeterButton})
        b->SetEnabled(current);
    if (!current) return;
    const uint8_t type = CurrentTrigger->ControlID.ChannelType;
    // Channel types 10 and 18 offer no meter condition. This comes after the loop above, which
    // enables all four buttons for any current condition.
    if (type == 10 || type == 18) ConditionalMeterButton->SetEnabled(false);
    if (type == 11) {
        ConditionalMuteButton->SetEnabled(false);
        ConditionalSoloButton->SetEnabled(false);
        for (int32_t k = 0; k < 4; ++k) AreaFrame->SelectButtons[size_t(k)]->SetEnabled(false);
    }
}

// Gives the current condition another controller. Pressing the controller it already has clears it
// to module 0, parameter 0, so the buttons work as toggles.
void TMacroEditorForm::ConditionalControlChange(TObject* Sender) {
    if (FSetting || !CurrentMacro || !CurrentTrigger) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    uint8_t parameter = 0;
    if (pressed == ConditionalFaderButton) parameter = FaderParameter;
    else if (pressed == ConditionalMuteButton) parameter = MuteParameter;
    else if (pressed == ConditionalSoloButton) parameter = SoloParameter;
    else return;
    // Done while the record still holds the old controller, by which it was entered.
    RemoveTriggerFromList(*CurrentTrigger);
    tMacroTriggerRec changed = *CurrentTrigger;
    if (changed.ControlID.Parameter == parameter && changed.ControlID.Module == FaderModule) {
        changed.ControlID.Parameter = 0;
        changed.ControlID.Module = 0;
    } else {
        changed.ControlID.Parameter = parameter;
        changed.ControlID.Module = FaderModule;
        ConditionalControlID = changed.ControlID;
    }
    changed.ControlID.Band = 0;
    // A kind and value for the old controller mean nothing for the new one: "less than" doesn't
    // fit a mute. The user chooses the comparison again.
    changed.AssignedType = 0;
    changed.ConditionalValue = 0;
    // The row takes the controller first: the command remaps it from the stored address.
    CurrentTrigger->ControlID = changed.ControlID;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    ConditionControlCommand(CurrentListIndex * 65536 + row, &changed, true);
}

// Writes the current condition's value into the label. Without a condition, or when its controller
// isn't found on the console, the label is emptied.
void TMacroEditorForm::ConditionalValueChange() {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    if (!c) {
        ConditionValueLabel->SetCaption("");
        return;
    }
    const float v = CurrentTrigger->ConditionalValue;
    // Values of data type 3 are stored as meter pixel positions, so they are rounded to a whole
    // position and turned into a level by the console's meter standard. Position 1 reads "sp";
    // other levels get two decimals.
    if (c->Lib && c->Lib->DataType == 3) {
        char text[32];
        if (v == 1.0f) ConditionValueLabel->SetCaption("sp");
        else {
            std::snprintf(text, sizeof text, "%-1.2f",
                          double(MeterPixelsToValue(int32_t(std::lround(v)), ConsoleMapGlobals().ConsoleRec.MeterStandard)));
            ConditionValueLabel->SetCaption(text);
        }
        return;
    }
    ConditionValueLabel->SetCaption(GetStringValue(*c, false, v).str());
}

// ---- The condition list ----

void TMacroEditorForm::FillChannelListGrid() {
    const int32_t page = ConditionPageRows;
    const int32_t conditions = CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
    // One heading row plus the conditions, but at least a page, so a short list still fills the
    // grid with empty rows.
    ChannelListGrid->SetRowCount(std::max(conditions + 1, page));
    tConsole* console = Console();
    // Runs over at least a page, so that text left in rows by a longer list is blanked.
    const int32_t rows = std::max(page - 1, ConditionalChannelList.Count());
    for (int32_t r = 1; r <= rows && r < ChannelListGrid->RowCount(); ++r) {
        // ConditionalChannelList runs parallel to the macro's TriggerList: SetAssignment adds one
        // entry per condition, null when the channel isn't found. Row r is entry r - 1 in both.
        const tChannel* ch = r <= ConditionalChannelList.Count() ? ConditionalChannelList.Items(r - 1) : nullptr;
        if (!ch || r > conditions) {
            for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, r, "");
            continue;
        }
        const tMacroTriggerRec& t = *CurrentMacro->TriggerList->Items(r - 1);
        ChannelListGrid->SetCells(0, r, std::string(ChannelPrefix(MainChannelType(ch->DataRec.ID))) +
                                            std::to_string(ch->DataRec.nLogicalChannel) + " " + ch->DataRec.Title.str());
        ChannelListGrid->SetCells(1, r, ConditionControllerText(t.ControlID));
        ChannelListGrid->SetCells(2, r, ConditionKindText(t.AssignedType));
        std::string value;
        // A switch condition has no value text, as its kind already says "is on" or "is off".
        if (macroeditor::IsLevelParameter(t.ControlID.Parameter) && console)
            if (const tController* c = console->FindControllerID(t.ControlID)) value = GetStringValue(*c, false, t.ConditionalValue).str();
        ChannelListGrid->SetCells(3, r, value);
    }
    // Selects the grid's row again, so CurrentTrigger and the buttons follow the list as it now
    // is.
    ChangeConditonalChannel(ChannelListGrid->Row());
    ChannelListScroller->SetCurveMax(float(std::max(page - 1, ConditionalChannelList.Count())));
    ChannelListGridTopLeftChanged(ChannelListGrid);
}

int32_t TMacroEditorForm::ConditionCount() const {
    return CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
}

// Whole rows that fit below the heading: a height of 202 with a heading of 20 and rows of 20 gives
// (202 - 20 - 2) / 20 = 9. The max keeps a row height of 0 from dividing by zero.
int32_t TMacroEditorForm::ConditionRowsShown() const {
    return (ChannelListGrid->Height() - ChannelListGrid->RowHeights(0) - 2) / std::max(1, ChannelListGrid->DefaultRowHeight());
}

void TMacroEditorForm::ChannelListScrollerChange(TObject* /*Sender*/) {
    // The scroller counts conditions from 0 while the grid's top row counts the heading too, hence
    // the added FixedRows. With 12 conditions and 5 visible rows the last start is 8.
    const int32_t last = std::max(0, ConditionCount() - ChannelListGrid->VisibleRowCount() + 1);
    ChannelListGrid->SetTopRow(std::clamp(ChannelListScroller->Value(), 0, last) + ChannelListGrid->FixedRows());
}

void TMacroEditorForm::ChannelListGridTopLeftChanged(TObject* /*Sender*/) {
    // The scroller counts from the first condition row, as its change handler does.
    const int32_t v = ChannelListGrid->TopRow() - ChannelListGrid->FixedRows();
    // Set only when different. The scroller's handler moves the grid and the grid's handler moves
    // the scroller, so this test ends the round trip.
    if (ChannelListScroller->Value() != v) ChannelListScroller->SetValue(v);
}

// After a removal, pulls the list down when empty rows would show at its end. With 9 conditions, 1
// heading row and 8 rows shown, v is 2: a top row of 5 is moved back to 2, while a top row of 1
// stays.
void TMacroEditorForm::ChannelListSetScroller() {
    const int32_t v = ConditionCount() + ChannelListGrid->FixedRows() - ConditionRowsShown();
    if (v < ChannelListGrid->TopRow()) ChannelListScrollGrid(v);
}

// First is clamped so that the last page stays full; a negative number, as for a list shorter than
// a page, goes to the first condition.
void TMacroEditorForm::ChannelListScrollGrid(int32_t First) {
    const int32_t last = std::max(0, ConditionCount() - ConditionRowsShown());
    ChannelListGrid->SetTopRow(std::clamp(First, 0, last) + ChannelListGrid->FixedRows());
}

void TMacroEditorForm::ClearChannelListGrid() {
    // With the rows emptied no condition is current. The loop starts at 1 to keep the heading.
    CurrentTrigger = nullptr;
    for (int32_t r = 1; r < ChannelListGrid->RowCount(); ++r)
        for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, r, "");
}

// Makes a grid row the current condition and sets the buttons and the value label from it. Row 0
// and rows past the last condition mean no condition: the buttons are cleared and the value
// controls disabled.
void TMacroEditorForm::ChangeConditonalChannel(int32_t Row) {
    const int32_t conditions = CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
    if (Row >= 1 && Row <= conditions) {
        tMacroTriggerRec* t = CurrentMacro->TriggerList->Items(Row - 1);
        // This points at the record in the macro's list, not at a copy, so it must be dropped
        // before that record is removed.
        CurrentTrigger = t;
        SetConditionTypeButton(t->AssignedType);
        SetConditionControlButton(t->ControlID);
        const bool hasValue = !IsSwitchParameter(t->ControlID.Parameter);
        for (TControl* c : std::initializer_list<TControl*>{ConditionsIncButton, ConditionsDecButton, ConditionValueLabel,
                                                            ConditionValueIndicator})
            c->SetEnabled(hasValue);
    } else {
        CurrentTrigger = nullptr;
        SetConditionTypeButton(0);
        SetConditionControlButton(tControlID{});
        for (TControl* c : std::initializer_list<TControl*>{ConditionsIncButton, ConditionsDecButton, ConditionValueLabel,
                                                            ConditionValueIndicator})
            c->SetEnabled(false);
    }
    // Comes last because it reads the CurrentTrigger set above.
    ConditionalValueChange();
}

void TMacroEditorForm::AddChannelButtonChange(TObject* /*Sender*/) {
    ChangeConditonalChannel(ChannelListGrid->Row());
    // For a macro that is already conditional the earlier note is kept, because by now the channel
    // list may be open on the editor's own account.
    if (!CurrentMacro || !IsConditionalType(CurrentMacro->AssignedType)) ChannelSelectWasVisible = (ChannelSelectForm() != nullptr);
    if (AddChannel->Value() != 0) {
        if (!(ChannelSelectForm() != nullptr)) CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 1, true);
        // Touching channels there adds conditions.
        if (TChannelSelectForm* select = ChannelSelectForm()) select->SwitchEditing(false);
    } else if ((ChannelSelectForm() != nullptr)) {
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 0, true);
    }
}

void TMacroEditorForm::RemoveChannelChange(TObject* /*Sender*/) {
    if (CurrentMacro && CurrentTrigger && ChannelListGrid->Row() >= 1) {
        const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
        // Dropped before the command removes the record, so nothing that runs during the command
        // can use a pointer to a removed condition.
        CurrentTrigger = nullptr;
        // The command may end in this form being destroyed. The token tells that without touching
        // a member, and the method leaves at once if so.
        std::weak_ptr<bool> alive = AliveToken();
        ConditionRemoveCommand(CurrentListIndex * 65536 + row, true);
        if (!alive.lock()) return;
        // The list's end stays in view; the selection goes to the one-pixel column, so no row shows it.
        ChannelListSetScroller();
        ChannelListGrid->SetCol(4);
        ChangeConditonalChannel(0);
        ChannelListGrid->Invalidate();
    }
    // The button doesn't latch: it is released whether or not a condition was removed.
    RemoveChannel->SetValue(0);
}


// ---- Condition values ----

void TMacroEditorForm::SendConditionValue(float Value) {
    if (!CurrentMacro || !CurrentTrigger || !CurrentMacro->TriggerList) return;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    // The pointer is no longer in the macro's list, so there is no row to address.
    if (row < 0) return;
    tMacroTriggerRec changed = *CurrentTrigger;
    changed.ConditionalValue = Value;
    ConditionValueCommand(CurrentListIndex * 65536 + row, &changed, true);
    // Shows the value as stored after the command, in the label's own format, in place of the text
    // that was typed.
    ConditionalValueChange();
}

// Moves the current condition's value one step up or down. The next value comes from the
// controller's response table if it has one, otherwise from SetNextControllerValue; meter values
// then get their own move below.
void TMacroEditorForm::StepConditionValue(int32_t Step) {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    // Channel ID controllers and parameter 4 of the fader module can't be stepped.
    if (!c || !c->Lib || c->Lib->DataType == mdtChannelID || (c->ID.Module == mtFader && c->ID.Parameter == 4)) return;
    float v = CurrentTrigger->ConditionalValue;
    if (const tResponseLUT* table = c->Lib->ResponseLUT) {
        // Neighbouring table entries may be equal, so the index moves on until the value differs.
        // If entries 10 to 12 all hold 0.5, a step up from index 10 lands on 13. At either end of
        // the table the index stops.
        int32_t i = ResponseLUTIndex(*table, 255, v);
        if (Step > 0)
            while (i < 255 && (*table)[size_t(i)] == v) ++i;
        else
            while (i > 0 && (*table)[size_t(i)] == v) --i;
        v = (*table)[size_t(i)];
    } else {
        zx::SetNextControllerValue(*c, v, Step);
    }
    if (c->Lib->DataType == 3) {
        // A meter moves one position; from below its range it starts at the range's bottom.
        if (Step > 0) {
            const float floor = float(MeterConditionFloor());
            if (v < floor) v = floor;
            v += 1.0f;
        } else {
            v -= 1.0f;
        }
    }
    SendConditionValue(v);
}

void TMacroEditorForm::ConditionsIncValue() { StepConditionValue(1); }

void TMacroEditorForm::ConditionsDecValue() { StepConditionValue(-1); }

void TMacroEditorForm::ConditionsIncDecButtonChange(TObject* Sender) {
    // The first step is taken at once, before the repeat is started.
    StepConditionValue(Sender == ConditionsIncButton ? 1 : -1);
    StartRepeat();
}

// The label's value serves as a turn control that rests at 128: below is a step down, above a step
// up. 131 and 200 both give one step up, as the distance isn't used.
void TMacroEditorForm::ProcessConditionalValueChange() {
    const int32_t v = ConditionValueLabel->Value();
    if (v == 128) return;
    // The handler is taken off while the label goes back to rest, so that the reset doesn't count
    // as another turn.
    TNotifyEvent handler = std::move(ConditionValueLabel->OnValueChange);
    ConditionValueLabel->SetValue(128);
    ConditionValueLabel->OnValueChange = std::move(handler);
    StepConditionValue(v < 128 ? -1 : 1);
}

// Takes a typed value. The label is set back to the stored value when the text isn't a number, and
// a meter level is turned into a pixel position, the reverse of ConditionalValueChange.
void TMacroEditorForm::ConditionValueLabelChange(TObject* /*Sender*/) {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    if (!c) return;
    const std::string text = ConditionValueLabel->Caption();
    double number = 0;
    // from_chars doesn't accept a leading plus sign, so it is skipped by hand.
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, text.data() + text.size(), number);
    // Not a number: nothing changes.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(number)) {
        ConditionalValueChange();
        return;
    }
    float v = float(number);
    // The condition stores meter levels as pixel positions, so the typed level is converted before
    // it is sent.
    if (c->Lib && c->Lib->DataType == 3) v = float(MeterValueToPixels(ConsoleMapGlobals().ConsoleRec.MeterStandard, v));
    SendConditionValue(v);
}

void TMacroEditorForm::CancelConditionalValueEdit() {
    if (ConditionValueLabel->Editor) {
        tPXEdit32* editor = ConditionValueLabel->Editor;
        // The modified flag is cleared before the exit, so that the editor closes without handing
        // its text over as a new value.
        editor->SetModified(false);
        ConditionValueLabel->EditorExit(editor);
    }
    ConditionValueLabel->SetCaption("");
}

// Opens or closes the choice of meter points and leaves the condition alone.
void TMacroEditorForm::ConditionalMeterButtonChange(TObject* /*Sender*/) {
    if (FSetting) return;
    AreaFrame->SetVisible(!AreaFrame->Visible());
    // What was being typed belongs to the old controller: dropped, not entered.
    CancelConditionalValueEdit();
    const tControlID id = CurrentTrigger ? CurrentTrigger->ControlID : tControlID{};
    // The press changed the button's own state; this puts the lit state back to what the condition
    // really holds.
    SetConditionControlButton(id);
}

// Gives the current condition one of the four meter points, in the same order of steps as
// ConditionalControlChange. Pressing the point already chosen clears the controller.
void TMacroEditorForm::AreaFrameSelectButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro || !CurrentTrigger) return;
    // The two tables are read together by button number: button 2 is module 12 with parameter 48,
    // the pre-fader point. Modules 1 and 12 share parameter 48, so both parts have to be compared
    // and stored.
    static constexpr uint8_t modules[4] = {1, 1, 12, 14}, parameters[4] = {32, 48, 48, 64};
    const auto* pressed = static_cast<tPXButton32*>(Sender);
    const uint32_t k = pressed->MessageHeader;
    if (k >= 4) return;
    RemoveTriggerFromList(*CurrentTrigger);
    tMacroTriggerRec changed = *CurrentTrigger;
    if (changed.ControlID.Parameter == parameters[k] && changed.ControlID.Module == modules[k]) {
        changed.ControlID.Parameter = 0;
        changed.ControlID.Module = 0;
    } else {
        changed.ControlID.Parameter = parameters[k];
        changed.ControlID.Module = modules[k];
    }
    changed.ControlID.Band = 0;
    changed.AssignedType = 0;
    changed.ConditionalValue = 0;
    // The listed record gets the new address before the command runs, as in
    // ConditionalControlChange.
    CurrentTrigger->ControlID = changed.ControlID;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    ConditionControlCommand(CurrentListIndex * 65536 + row, &changed, true);
}


} // namespace zx
