// The channel macro editor's working side: the editor's channel and its slot buttons, capture
// of moved controllers and executed commands, inserting and removing rows, values typed and
// stepped, the held buttons' repeat, the colour, new / duplicate / delete and the trigger.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Names.h"
#include "foundation/LCDPalette.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/Utils.h"
#include "macros/ChMacroCommands.h"
#include "macros/MacroCommands.h"
#include "macros/forms/ChannelMacroEditor.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/ChannelListTally.h"

namespace zx {

namespace {

bool CmeIsControllerGroup(uint16_t G) { return G >= 1 && G <= 24; }

std::optional<float> CmeReadNumber(const std::string& Text) {
    size_t a = 0;
    while (a < Text.size() && Text[a] == ' ') ++a;
    if (a < Text.size() && Text[a] == '+') ++a;
    float v = 0;
    const auto r = std::from_chars(Text.data() + a, Text.data() + Text.size(), v);
    if (r.ec != std::errc() || a == Text.size()) return std::nullopt;
    return v;
}

// The held buttons' repeat fires at these counts of the 50 ms timer.
bool CmeRepeatTick(int32_t Count) {
    switch (Count) {
        case 0: case 2: case 4: case 6: case 10: case 14: case 18: case 24: return true;
        default: return false;
    }
}

} // namespace

// ---- The editor's channel and its slot buttons ----

void TChannelMacroEditorForm::SetChannelID(uint16_t ChannelID) {
    tConsole* console = Console();
    tChannel* ch = console ? console->FindChannelID(ChannelID) : nullptr;
    if (ch && ch->ChannelGroup() != ctFX) MacroChannel = ch;
    if (!MacroChannel) return;
    if (MacroChannel->ChannelGroup() == ctBusses) MacroChannel = GetMainChannel(*MacroChannel);
    else if (MacroChannel->ChannelGroup() == ctMultis)
        if (tChannel* member = GetMultiMember(*MacroChannel, MacroChannel->DataRec.OnTopIndex)) MacroChannel = member;
    if (!MacroChannel) return;
    UpdateMacroButtons();
    ChannelNumLabel->SetCaption(std::string(ChannelTypeConsts(MacroChannel->ChannelGroup()).ShortPrefix) +
                                std::to_string(MacroChannel->DataRec.nLogicalChannel));
    FChannelNameTally.Reset();
    if (tController* label = MacroChannel->LabelControl) {
        auto tally = std::make_shared<tChannelListTally>(*ChannelName, false);
        tally->Attach(label);
        ChannelName->SetCaption(MacroChannel->DataRec.Title.str());
        FChannelNameTally = tSubscription([tally] { tally->Detach(); });
    } else {
        ChannelName->SetCaption(MacroChannel->DataRec.Title.str());
    }
    ChMacroCommandsGlobals().ChMacroEditorChannelID = ChannelID;
}

void TChannelMacroEditorForm::UpdateMacroButtons() {
    if (!MacroChannel) return;
    for (int32_t i = 0; i < ChMacroButtonCount; ++i) {
        tChMacroButton& b = *Buttons[size_t(i)];
        b.SetEnabled(true);
        const tItemRef& ref = MacroChannel->DataRec.ButtonMacros[size_t(i)];
        const tChMacroRec* m = ChMacroSlotEmpty(ref) ? nullptr : dynamic_cast<const tChMacroRec*>(ref.Item);
        if (!m || ChMacrosList().IndexOf(m) < 0) {
            b.SetCaption("");
            b.SetColor(MacroButtons[0]->Color());
        } else {
            b.SetColor(m->LEDColour);
            UpdateCaption(b, m->Name.str());
        }
        b.Invalidate();
    }
}

void TChannelMacroEditorForm::ClearSelectionButtons() {
    for (tChMacroButton* b : Buttons) b->SetValue(0);
}

void TChannelMacroEditorForm::DrawMacroButtonImage(tPXButton32& Button, const std::string& Name) {
    // The colour button shows the macro's key in small: its colour and its name's lines.
    auto image = std::make_shared<TBitmap32>(33, 25);
    image->Clear(clTransparent32);
    // The macro's colour with alpha 0, its corners opaque black.
    const TColor32 fill = Color32(Button.Color()) & 0x00FFFFFFu;
    image->FillRect(TRect{4, 3, 29, 21}, fill);
    for (const auto& [x, y] : {std::pair{4, 3}, std::pair{28, 3}, std::pair{4, 20}, std::pair{28, 20}})
        image->SetPixel(x, y, Color32(0, 0, 0));
    std::vector<std::string> lines;
    const std::string name = Name.substr(0, 31);
    const size_t c1 = name.find(',');
    if (c1 == std::string::npos) lines = {name};
    else {
        const size_t c2 = name.find(',', c1 + 1);
        if (c2 == std::string::npos) lines = {name.substr(0, c1), name.substr(c1 + 1)};
        else lines = {name.substr(0, c1), name.substr(c1 + 1, c2 - c1 - 1), name.substr(c2 + 1)};
    }
    const int32_t offsets[3][3] = {{5, 0, 0}, {2, 9, 0}, {-1, 6, 12}};
    for (size_t i = 0; i < lines.size(); ++i) {
        image->Font.Assign(Button.Font());
        image->Font.SetSize(i == 2 ? 4 : 5);
        image->Font.SetColor(clBlack);
        const int32_t w = image->TextWidth(lines[i]);
        const int32_t x = w < 26 ? 4 + (25 - w) / 2 : 3;
        image->Textout(x, 3 + offsets[lines.size() - 1][i], lines[i]);
    }
    image->DrawMode = dmBlend;
    Button.SetGlyphs(image);
    Button.SetNumGlyphs(1);
    Button.SetGlyphLeft(0);
    Button.SetGlyphTop(0);
    Button.Invalidate();
}

void TChannelMacroEditorForm::MacroButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tChMacroButton*>(Sender);
    bool handled = false;
    if (pressed && MacroChannel && CurrentChMacro) {
        handled = true;
        pressed->SetValue(1);
        SelectedButtonIdx = pressed->ButtonNum;
        const int32_t slot = pressed->ButtonNum;
        const tItemRef& ref = MacroChannel->DataRec.ButtonMacros[size_t(slot)];
        const int32_t value = int32_t(MacroChannel->DataRec.ID) * 65536 + slot;
        if (!ChMacroSlotEmpty(ref) && ref.Item == CurrentChMacro) {
            pressed->SetColor(clBlack);
            pressed->SetCaption("");
            ChMacroSlotCommand(cmcUnassignSlot, MacroPosition(), value, true, true);
        } else {
            pressed->SetColor(CurrentChMacro->LEDColour);
            UpdateCaption(*pressed, CurrentChMacro->Name.str());
            ChMacroSlotCommand(cmcAssignSlot, MacroPosition(), value, true, true);
        }
    }
    for (tChMacroButton* b : Buttons)
        if (!handled || b != pressed) {
            b->SetValue(0);
            b->Invalidate();
        }
    if (!handled) SelectedButtonIdx = -1;
}

// ---- Capture ----

void TChannelMacroEditorForm::Receive_ControllerChange(tController& Controller) {
    if (CaptureButton->Value() == 0 || !CurrentChMacro) return;
    if (Controller.ID.ChannelType == ctBusses || !Controller.Lib || Controller.Lib->MacroFlag == 0) return;
    tControlID key = Controller.ID;
    int32_t index = 0;
    uint16_t subType = 0;
    if (const tChannel* ch = Controller.GetChannel()) {
        key.SetIDhi(ChannelIDOfIndex(key.ChannelType, ch->DataRec.nLogicalChannel));
        index = ch->DataRec.nLogicalChannel;
        if (key.ChannelType == ctFX) subType = uint16_t(EffectType(*ch));
    }
    const tCommandElement* element = FindElement(key.ChannelType, key, subType);
    if (!element) return;
    const bool alwaysOn = key.ChannelType == ctFX && key.Parameter == 84;
    tChMacroCommandList& commands = *CurrentChMacro->CommandList;
    for (int32_t r = 0; r < commands.Count(); ++r) {
        const tControlID id = commands.Items(r)->ControlID();
        if (id.ChannelType != key.ChannelType || id.IDhi() != key.IDhi() || id.Band != key.Band || id.IDlo() != key.IDlo())
            continue;
        tChMacroCommandRec record = *commands.Items(r);
        if (alwaysOn) record.SetFloatValue(1.0f);
        else if (!(key.Module == mtOutputRouting && key.Parameter == 254 && Controller.OutputValue == 0))
            record.SetFloatValue(Controller.OutputValue);
        ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + r, &record, true, true);
        FillSelectionGridRow(r + SelectionGrid->FixedRows());
        return;
    }
    tChMacroCommandRec record;
    record.SetCommandGroup(key.ChannelType);
    record.SetControlID(key);
    record.SetChannelCount(0);
    record.SetMinSubType(element->MinSubType);
    record.SetMaxSubType(element->MaxSubType);
    record.SetIndex(index);
    if (Controller.Lib->DataType == mdtString) {
        record.SetStringValue(GetStringValue(Controller, false, Controller.OutputValue).str().substr(0, 5));
    } else {
        record.SetDataType(mdtFloat);
        record.SetFloatValue(alwaysOn ? 1.0f : Controller.OutputValue);
    }
    ChMacroCommandListCommand(cmcInsertCommand, MacroPosition() * 65536 + commands.Count(), &record, true, true);
    FillSelectionGrid();
    SelectionGrid->SetRow(std::min(SelectionGrid->RowCount() - 1, commands.Count()));
    FillChannelGrid();
}

void TChannelMacroEditorForm::Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value) {
    if (CaptureButton->Value() == 0 || !CurrentChMacro || Command.MacroHidden) return;
    tChMacroCommandList& commands = *CurrentChMacro->CommandList;
    const bool text = Command.MinValue == -1 && Command.MaxValue == -1;
    for (int32_t r = 0; r < commands.Count(); ++r) {
        tChMacroCommandRec& row = *commands.Items(r);
        const tControlID id = row.ControlID();
        if (CmeIsControllerGroup(row.CommandGroup()) || id.IDhi() != Command.ID || id.IDlo() != Command.SubID ||
            (Command.ID != 1910 && row.Index() != Index))
            continue;
        // Only this console's row follows: nothing is sent.
        if (row.DataType() == mdtString) {
            row.SetStringValue(std::to_string(Value).substr(0, 5));
        } else {
            row.SetIntValue(Value);
            row.SetIndex(Index);
        }
        FillSelectionGridRow(r + SelectionGrid->FixedRows());
        return;
    }
    tChMacroCommandRec record;
    record.SetCommandGroup(Command.MacroGroup);
    tControlID id;
    id.SetIDhi(Command.ID);
    id.SetIDlo(Command.SubID);
    id.Band = Command.MacroGroup >= 200 && Command.MacroGroup <= 205 ? 1 : 0;
    record.SetControlID(id);
    record.SetIndex(Index);
    if (text) {
        record.SetStringValue(std::to_string(Value).substr(0, 5));
    } else {
        record.SetDataType(mdtInteger);
        record.SetIntValue(Value);
    }
    ChMacroCommandListCommand(cmcInsertCommand, MacroPosition() * 65536 + commands.Count(), &record, true, true);
    FillSelectionGrid();
    SelectionGrid->SetRow(std::min(SelectionGrid->RowCount() - 1, commands.Count()));
    FillChannelGrid();
}

// ---- Rows ----

void TChannelMacroEditorForm::InsertButtonChange(TObject*) {
    if (CurrentChMacro) {
        const int32_t fixed = SelectionGrid->FixedRows();
        const int32_t row = SelectionGrid->Row();
        const int32_t at = std::clamp(row == 0 ? CommandCount() : row - fixed, 0, CommandCount());
        ChMacroCommandListCommand(cmcInsertCommand, MacroPosition() * 65536 + at, nullptr, true, true);
        SizeSelectionGrid();
        FillSelectionGrid();
        FFilling = true;
        SelectionGrid->SetRow(std::min(at + fixed, CommandCount()));
        FFilling = false;
        CurrentCommand = CurrentChMacro->CommandList->Items(at);
        SetHeadings(SelectionGrid->Row());
        CommandGrid->SetTopRow(CommandGrid->FixedRows());
    }
    InsertButton->SetValue(0);
}

void TChannelMacroEditorForm::RemoveButtonChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row();
    if (CurrentChMacro && row >= fixed && row <= CommandCount() + fixed - 1) {
        int32_t top = SelectionGrid->TopRow();
        if (top + SelectionPageRows() > CommandCount()) top = std::max(fixed, top - 1);
        ChMacroCommandListCommand(cmcRemoveCommand, MacroPosition() * 65536 + row - fixed, nullptr, true, true);
        CurrentCommand = nullptr;
        SizeSelectionGrid();
        FillSelectionGrid();
        SelectionGrid->SetTopRow(top);
        if (row - fixed >= CommandCount()) {
            FFilling = true;
            SelectionGrid->SetRow(std::max(fixed, CommandCount()));
            FFilling = false;
        } else {
            UpdateCommandGridFromSelection(row);
        }
        SetHeadings(SelectionGrid->Row());
    }
    RemoveButton->SetValue(0);
}

// ---- Values ----

void TChannelMacroEditorForm::EditorExit(int32_t ACol, int32_t ARow) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t at = ARow - fixed;
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    tChMacroCommandRec cmd = *CurrentChMacro->CommandList->Items(at);
    const std::string text = SelectionGrid->Cells(ACol, ARow);
    const std::optional<float> number = CmeReadNumber(text);
    const uint16_t group = cmd.CommandGroup();
    tControlID id = cmd.ControlID();
    if (CmeIsControllerGroup(group)) {
        if ((ACol == 1 || ACol == 2) && group != ctFX) {
            // "*" or 0: the channel fired from.
            const int32_t n = number ? int32_t(std::lround(*number)) : 0;
            if (ACol == 1) {
                if (n <= 0) id.Channel = 0;
                else {
                    id.SetIDhi(ChannelIDOfIndex(uint8_t(group), n));
                    if (cmd.Index() < n) cmd.SetIndex(n);
                }
            } else if (id.Channel != 0) {
                cmd.SetIndex(std::max(n, ChannelIndexOfID(id)));
            }
            cmd.SetControlID(id);
        } else if (ACol == 4) {
            if (!number) return;
            cmd.SetFloatValue(*number);
        } else {
            return;
        }
    } else {
        const tCommandRec* registered = CommandList().Find(id.IDhi(), id.IDlo());
        if (!registered) return;
        if (ACol == 4 || (ACol == 3 && cmd.DataType() == mdtString)) {
            if (cmd.DataType() == mdtString) {
                cmd.SetStringValue(text.substr(0, 31));
            } else if (cmd.DataType() == mdtFloat) {
                cmd.SetFloatValue(number.value_or(0.0f));
            } else {
                std::string low = text.substr(0, 2);
                std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                int32_t v;
                if (registered->MinValue == 0 && registered->MaxValue == 1) {
                    if (low == "to" || low == "-1") v = -1;
                    else if (low == "on" || low == "1") v = 1;
                    else v = 0;
                } else {
                    if (!number) return;
                    v = std::clamp(int32_t(std::lround(*number)), registered->MinValue, registered->MaxValue);
                }
                cmd.SetIntValue(v);
            }
        } else if (ACol == 1 && number) {
            cmd.SetIndex(int32_t(std::lround(*number)) - (id.IDhi() == 3201 && group == 203 ? 1 : 0));
        } else {
            return;
        }
    }
    ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + at, &cmd, true, true);
    CurrentCommand = CurrentChMacro->CommandList->Items(at);
    FillSelectionGridRow(ARow);
}

void TChannelMacroEditorForm::StepValue(int32_t Step) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row(), col = SelectionGrid->Col();
    const int32_t at = row - fixed;
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    if (!InByteSet(SelectionEditColumns, col) || SelectionGrid->Cells(col, 0).empty()) return;
    tChMacroCommandRec cmd = *CurrentChMacro->CommandList->Items(at);
    const uint16_t group = cmd.CommandGroup();
    if (CmeIsControllerGroup(group) && col == 4) {
        tController* example = FindExampleController(cmd.ControlID());
        if (!example || !example->CurrentResponseLUT) return;
        const tResponseLUT& table = *example->CurrentResponseLUT;
        const int32_t i = ResponseLUTIndex(table, 255, cmd.FloatValue());
        cmd.SetFloatValue(table[size_t(std::clamp(i + Step, 0, 255))]);
    } else if (CmeIsControllerGroup(group) && (col == 1 || col == 2)) {
        tControlID id = cmd.ControlID();
        const int32_t first = id.Channel == 0 ? 0 : ChannelIndexOfID(id);
        if (col == 1) {
            const int32_t n = std::max(0, first + Step);
            if (n == 0) id.Channel = 0;
            else id.SetIDhi(ChannelIDOfIndex(uint8_t(group), n));
            cmd.SetControlID(id);
            if (n > cmd.Index()) cmd.SetIndex(n);
        } else if (id.Channel != 0) {
            cmd.SetIndex(std::max(first, cmd.Index() + Step));
        }
    } else if (!CmeIsControllerGroup(group) && col == 4) {
        const tCommandRec* registered = CommandList().Find(cmd.ControlID().IDhi(), cmd.ControlID().IDlo());
        if (!registered || cmd.DataType() != mdtInteger) return;
        cmd.SetIntValue(std::clamp(cmd.IntValue() + Step, registered->MinValue, registered->MaxValue));
    } else {
        return;
    }
    ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + at, &cmd, true, true);
    CurrentCommand = CurrentChMacro->CommandList->Items(at);
    FillSelectionGridRow(row);
    ValueLabel->SetCaption(SelectionGrid->Cells(col, row));
}

void TChannelMacroEditorForm::IncValue() { StepValue(1); }
void TChannelMacroEditorForm::DecValue() { StepValue(-1); }

void TChannelMacroEditorForm::IncButtonTouch(TObject*) {
    IncValue();
    RepeatTimer->SetEnabled(true);
    RepeatCount = 30;
}

void TChannelMacroEditorForm::DecButtonTouch(TObject*) {
    DecValue();
    RepeatTimer->SetEnabled(true);
    RepeatCount = 30;
}

void TChannelMacroEditorForm::ColourButtonTouch(TObject* Sender) {
    ChangeColour(Sender == ColourRightButton ? 1 : -1);
    RepeatTimer->SetEnabled(true);
    RepeatCount = 30;
}

void TChannelMacroEditorForm::ButtonRelease(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelMacroEditorForm::ValueLabelValueChange(TObject*) {
    const int32_t v = ValueLabel->Value();
    if (v < 128) DecValue();
    else if (v > 128) IncValue();
    ValueLabel->SetValue(128);
}

void TChannelMacroEditorForm::ValueLabelChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row(), col = SelectionGrid->Col();
    if (InByteSet(SelectionEditColumns, col) && row - fixed >= 0 && row - fixed < CommandCount()) {
        SelectionGrid->SetCells(col, row, ValueLabel->Caption());
        EditorExit(col, row);
        if ((col == 3 || col == 4) && row >= fixed && row < SelectionGrid->RowCount()) {
            FillSelectionGrid();
            ValueLabel->SetCaption(SelectionGrid->Cells(col, row));
        }
    } else {
        ValueLabel->SetCaption("");
    }
}

void TChannelMacroEditorForm::RepeatTimerEvent(TObject*) {
    if (RepeatCount > 0) --RepeatCount;
    if (!CmeRepeatTick(RepeatCount)) return;
    if (IncButton->TouchCount >= 1) IncValue();
    else if (DecButton->TouchCount >= 1) DecValue();
    else if (ColourRightButton->TouchCount >= 1 || ColourLeftButton->TouchCount >= 1) {
        ChangeColour(ColourRightButton->TouchCount >= 1 ? 1 : -1);
        if (RepeatCount == 0) RepeatCount = 2;
    } else {
        RepeatTimer->SetEnabled(false);
    }
}

void TChannelMacroEditorForm::ChangeColour(int32_t Step) {
    if (!CurrentChMacro) return;
    const int32_t i = std::clamp<int32_t>(NearestLCDColourIndex(CurrentChMacro->LEDColour), 1, 26);
    // Stepping runs round the entries 1..25.
    int32_t n = i + Step;
    if (n > 25) n = 1;
    if (n < 1) n = 25;
    ChMacroColourCommand(MacroPosition(), int32_t(LCDPalette[size_t(n)]), true);
}

// ---- Macros ----

int32_t TChannelMacroEditorForm::FindMacroRow(const std::string& Name, bool Backward) const {
    const tMacroDisplayList* d = ChMacroDisplayList();
    if (!d || d->Count() == 0) return 1;
    if (!Backward || SortColumn == 0) {
        for (int32_t i = 0; i < d->Count(); ++i)
            if (d->Items(i)->Name.str() == Name) return i + 1;
        return 1;
    }
    for (int32_t i = d->Count() - 1; i >= 0; --i)
        if (d->Items(i)->Name.str() == Name) return i + 1;
    return ChMacrosList().Count() - 1;
}

void TChannelMacroEditorForm::NewButtonChange(TObject*) {
    ChMacroListCommand(cmcNewMacro, ChMacrosList().Count(), 0, true, true);
    NewButton->SetValue(0);
    const tMacroDisplayList* d = ChMacroDisplayList();
    CurrentChMacro = d && d->Count() > 0 ? d->Items(d->Count() - 1) : nullptr;
    if (!CurrentChMacro) return;
    const std::string name = CurrentChMacro->Name.str();
    ApplySort();
    SetActiveRow(FindMacroRow(name, false));
    SetChMacro(ActiveRow - Grid->FixedRows());
    FillCommandGrid();
    FillSelectionGrid();
    FillChannelGrid();
}

void TChannelMacroEditorForm::DuplicateButtonChange(TObject*) {
    DuplicateButton->SetValue(0);
    if (!CurrentChMacro) return;
    ChMacroListCommand(cmcDuplicateMacro, Grid->Row() - Grid->FixedRows(), 0, true, true);
    const tMacroDisplayList* d = ChMacroDisplayList();
    CurrentChMacro = d && d->Count() > 0 ? d->Items(d->Count() - 1) : nullptr;
    if (!CurrentChMacro) return;
    const std::string name = CurrentChMacro->Name.str();
    ApplySort();
    SetActiveRow(FindMacroRow(name, true));
    SetChMacro(ActiveRow - Grid->FixedRows());
    FillCommandGrid();
    FillSelectionGrid();
    FillChannelGrid();
}

void TChannelMacroEditorForm::DeleteButtonChange(TObject*) { SetAction(cmcDeleteMacro); }

void TChannelMacroEditorForm::SelectConfirmChange(TObject*) {
    std::weak_ptr<bool> alive = AliveToken();
    DeleteSelection();
    if (!alive.lock()) return;
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
    ChMacroName->SetCaption("");
    if (ChMacrosList().Count() > 0) {
        SetChMacro(0);
        SetActiveRow(1);
    }
    if (CurrentChMacro) {
        FillSelectionGrid();
        FillChannelGrid();
    }
    TListForm::SelectConfirmButtonChange(SelectConfirmButton);
    DeleteButton->SetValue(0);
}

void TChannelMacroEditorForm::TestButtonChange(TObject*) {
    TestButton->SetValue(0);
    if (CurrentChMacro) ChMacroCommandListCommand(cmcRecallMacro, MacroPosition() * 65536 + SelectionGrid->Row() - 1,
                                                  nullptr, false, true);
}

} // namespace zx
