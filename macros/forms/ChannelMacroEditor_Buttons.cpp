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
#include "links/LocalIOInterface.h"
#include "macros/forms/ChannelMacroEditor.h"
#include "macros/forms/MacroValueEditing.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SpillSets.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/ChannelListTally.h"
#include "ui/KeyPad.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Rows captured from controllers carry their channel type as the group, so groups 1 to 24 mark
// them. Receive_Command passes over such rows, whose address bytes are not a command number.
bool CmeIsControllerGroup(uint16_t G) { return G >= 1 && G <= 24; }

} // namespace

// ---- The editor's channel and its slot buttons ----

void TChannelMacroEditorForm::SetChannelID(uint16_t ChannelID) {
    // The ID is resolved to a channel that can carry the slots: a bus gives way to its main
    // channel, a multi to the member its OnTopIndex names. A multi without such a member stays as
    // it is.
    tConsole* console = Console();
    tChannel* ch = console ? console->FindChannelID(ChannelID) : nullptr;
    // An unknown ID or an FX channel leaves the earlier channel in place, and the rest of the
    // method then refreshes that one. With no earlier channel nothing is touched.
    if (ch && ch->ChannelGroup() != ctFX) MacroChannel = ch;
    if (!MacroChannel) return;
    if (MacroChannel->ChannelGroup() == ctBusses) MacroChannel = GetMainChannel(*MacroChannel);
    else if (MacroChannel->ChannelGroup() == ctMultis)
        if (tChannel* member = GetMultiMember(*MacroChannel, MacroChannel->DataRec.OnTopIndex)) MacroChannel = member;
    if (!MacroChannel) return;
    UpdateMacroButtons();
    ChannelNumLabel->SetCaption(std::string(ChannelTypeConsts(MacroChannel->ChannelGroup()).ShortPrefix) +
                                std::to_string(MacroChannel->DataRec.nLogicalChannel));
    // The previous channel's tally goes before a new one is made, so that ChannelName is not fed
    // by two channels. A channel without a LabelControl gets its title once and no tally.
    FChannelNameTally.Reset();
    if (tController* label = MacroChannel->LabelControl) {
        auto tally = std::make_shared<tChannelListTally>(*ChannelName, false);
        tally->Attach(label);
        ChannelName->SetCaption(MacroChannel->DataRec.Title.str());
        // The subscription's function holds the shared pointer, which keeps the tally alive until
        // it has been detached.
        FChannelNameTally = tSubscription([tally] { tally->Detach(); });
    } else {
        ChannelName->SetCaption(MacroChannel->DataRec.Title.str());
    }
    // The ID is kept as it was passed in, not that of the main channel or member it led to.
    ChMacroCommandsGlobals().ChMacroEditorChannelID = ChannelID;
}

// Redraws the slot buttons from the channel's stored ButtonMacros. MacroButtonChange paints its
// button by itself before the command goes out, so this is the way back to what is really stored.
void TChannelMacroEditorForm::UpdateMacroButtons() {
    if (!MacroChannel) return;
    for (int32_t i = 0; i < ChMacroButtonCount; ++i) {
        tChMacroButton& b = *Buttons[size_t(i)];
        b.SetEnabled(true);
        const tItemRef& ref = MacroChannel->DataRec.ButtonMacros[size_t(i)];
        const tChMacroRec* m = ChMacroSlotEmpty(ref) ? nullptr : dynamic_cast<const tChMacroRec*>(ref.Item);
        // A slot whose item is of another type, or is no longer in ChMacrosList, shows as empty:
        // no caption and the colour of the first template button.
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

// Lifts the buttons but leaves SelectedButtonIdx as it was; a caller that wants no slot selected
// has to reset that itself.
void TChannelMacroEditorForm::ClearSelectionButtons() {
    for (tChMacroButton* b : Buttons) b->SetValue(0);
}

void TChannelMacroEditorForm::DrawMacroButtonImage(tPXButton32& Button, const std::string& Name) {
    // The colour button shows the macro's key in small: its colour and its name's lines.
    auto image = std::make_shared<TBitmap32>(33, 25);
    image->Clear(clTransparent32);
    // The macro's colour with alpha 0, its corners opaque black.
    const TColor32 fill = Color32(Button.Color()) & 0x00FFFFFFu;
    // The right and bottom edges are excluded, so the fill covers x 4 to 28 and y 3 to 20. The
    // four corner pixels set next lie just inside those limits.
    image->FillRect(TRect{4, 3, 29, 21}, fill);
    for (const auto& [x, y] : {std::pair{4, 3}, std::pair{28, 3}, std::pair{4, 20}, std::pair{28, 20}})
        image->SetPixel(x, y, Color32(0, 0, 0));
    std::vector<std::string> lines;
    // The name is cut to 31 characters before it is split, and just the first two commas split it:
    // "A,B,C,D" gives the lines "A", "B" and "C,D".
    const std::string name = Name.substr(0, 31);
    const size_t c1 = name.find(',');
    if (c1 == std::string::npos) lines = {name};
    else {
        const size_t c2 = name.find(',', c1 + 1);
        if (c2 == std::string::npos) lines = {name.substr(0, c1), name.substr(c1 + 1)};
        else lines = {name.substr(0, c1), name.substr(c1 + 1, c2 - c1 - 1), name.substr(c2 + 1)};
    }
    // The row is picked by the number of lines and the column by the line, and 3 is added for the
    // top edge. One line is drawn at y 8, two at 5 and 12, three at 2, 9 and 15.
    const int32_t offsets[3][3] = {{5, 0, 0}, {2, 9, 0}, {-1, 6, 12}};
    for (size_t i = 0; i < lines.size(); ++i) {
        image->Font.Assign(Button.Font());
        // A third line is set one size smaller than the others.
        image->Font.SetSize(i == 2 ? 4 : 5);
        image->Font.SetColor(clBlack);
        const int32_t w = image->TextWidth(lines[i]);
        // Text narrower than 26 pixels is centred in the 25 pixel fill: a width of 10 gives 4 + 15
        // / 2 = 11. Wider text starts at 3 and runs on to the right.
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

// A press works as a toggle: a slot that already holds the current macro is emptied, while an
// empty slot or one with another macro takes the current one.
void TChannelMacroEditorForm::MacroButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tChMacroButton*>(Sender);
    bool handled = false;
    if (pressed && MacroChannel && CurrentChMacro) {
        handled = true;
        pressed->SetValue(1);
        SelectedButtonIdx = pressed->ButtonNum;
        const int32_t slot = pressed->ButtonNum;
        const tItemRef& ref = MacroChannel->DataRec.ButtonMacros[size_t(slot)];
        // The channel ID goes in the upper 16 bits and the slot in the lower: channel ID 3 with
        // slot 2 gives 196610. The macro's position travels as a separate argument.
        const int32_t value = int32_t(MacroChannel->DataRec.ID) * 65536 + slot;
        if (!ChMacroSlotEmpty(ref) && ref.Item == CurrentChMacro) {
            // The button is painted in its new state before the command is sent, here as an empty
            // black one.
            pressed->SetColor(clBlack);
            pressed->SetCaption("");
            ChMacroSlotCommand(cmcUnassignSlot, MacroPosition(), value, true, true);
        } else {
            pressed->SetColor(CurrentChMacro->LEDColour);
            UpdateCaption(*pressed, CurrentChMacro->Name.str());
            ChMacroSlotCommand(cmcAssignSlot, MacroPosition(), value, true, true);
        }
    }
    // Just one button stays down. When the press could not be used, for want of a channel or a
    // current macro, the pressed button is lifted too and no slot stays selected.
    for (tChMacroButton* b : Buttons)
        if (!handled || b != pressed) {
            b->SetValue(0);
            b->Invalidate();
        }
    if (!handled) SelectedButtonIdx = -1;
}

// ---- Capture ----

void TChannelMacroEditorForm::Receive_ControllerChange(tController& Controller) {
    // Runs for controller changes whether or not capture is on, so it leaves at once unless the
    // capture button is down and there is a macro to write to.
    if (CaptureButton->Value() == 0 || !CurrentChMacro) return;
    if (Controller.ID.ChannelType == ctBusses || !Controller.Lib || Controller.Lib->MacroFlag == 0) return;
    tControlID key = Controller.ID;
    int32_t index = 0;
    uint16_t subType = 0;
    if (const tChannel* ch = Controller.GetChannel()) {
        // The row is addressed by channel type and logical number, through ChannelIDOfIndex,
        // instead of by the controller's own upper ID. The search below must compare with this
        // key, not with Controller.ID.
        key.SetIDhi(ChannelIDOfIndex(key.ChannelType, ch->DataRec.nLogicalChannel));
        index = ch->DataRec.nLogicalChannel;
        if (key.ChannelType == ctFX) subType = uint16_t(EffectType(*ch));
    }
    // A controller with no element in the command tree cannot become a row. For an FX channel the
    // effect type takes part in the lookup, so the same address may be found for one effect and
    // not for another.
    const tCommandElement* element = FindElement(key.ChannelType, key, subType);
    if (!element) return;
    const bool alwaysOn = key.ChannelType == ctFX && key.Parameter == 84;
    tChMacroCommandList& commands = *CurrentChMacro->CommandList;
    // A controller that already has a row updates it, so moving a fader through many values leaves
    // one row holding the last value, not a row per step.
    for (int32_t r = 0; r < commands.Count(); ++r) {
        const tControlID id = commands.Items(r)->ControlID();
        if (id.ChannelType != key.ChannelType || id.IDhi() != key.IDhi() || id.Band != key.Band || id.IDlo() != key.IDlo())
            continue;
        // The change is made on a copy and reaches the stored row through cmcEditCommand. Writing
        // to the row directly would leave the other consoles behind.
        tChMacroCommandRec record = *commands.Items(r);
        // Parameter 84 of an FX channel is stored as 1.0 whatever the controller reads. For
        // parameter 254 of output routing a value of 0 is not taken over, and the row keeps the
        // value it had.
        if (alwaysOn) record.SetFloatValue(1.0f);
        else if (!(key.Module == mtOutputRouting && key.Parameter == 254 && Controller.OutputValue == 0))
            record.SetFloatValue(Controller.OutputValue);
        // The macro's position is in the upper 16 bits and the row, counted from 0, in the lower:
        // macro 2, row 5 gives 131077. The other list commands of this editor pack their target in
        // the same way.
        ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + r, &record, true, true);
        FillSelectionGridRow(r + SelectionGrid->FixedRows());
        return;
    }
    tChMacroCommandRec record;
    record.SetCommandGroup(key.ChannelType);
    record.SetControlID(key);
    record.SetChannelCount(0);
    // The range of sub types comes from the tree element, so the row covers what the element
    // covers and not just the effect that was moved.
    record.SetMinSubType(element->MinSubType);
    record.SetMaxSubType(element->MaxSubType);
    record.SetIndex(index);
    if (Controller.Lib->DataType == mdtString) {
        // Captured text is cut to 5 characters, whereas text typed by hand may have up to 31.
        record.SetStringValue(GetStringValue(Controller, false, Controller.OutputValue).str().substr(0, 5));
    } else {
        record.SetDataType(mdtFloat);
        record.SetFloatValue(alwaysOn ? 1.0f : Controller.OutputValue);
    }
    // Count is read before the insertion, so it is the position just behind the last row and the
    // new command is appended.
    ChMacroCommandListCommand(cmcInsertCommand, MacroPosition() * 65536 + commands.Count(), &record, true, true);
    FillSelectionGrid();
    // Count now includes the new command. With one heading row that is also its grid row; the
    // limit keeps the selection inside the grid.
    SelectionGrid->SetRow(std::min(SelectionGrid->RowCount() - 1, commands.Count()));
    FillChannelGrid();
}

void TChannelMacroEditorForm::Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value) {
    if (CaptureButton->Value() == 0 || !CurrentChMacro || Command.MacroHidden) return;
    tChMacroCommandList& commands = *CurrentChMacro->CommandList;
    // A command whose limits are both -1 is captured as text, its value written out in digits;
    // others are stored as integers.
    const bool text = Command.MinValue == -1 && Command.MaxValue == -1;
    for (int32_t r = 0; r < commands.Count(); ++r) {
        tChMacroCommandRec& row = *commands.Items(r);
        const tControlID id = row.ControlID();
        // A row matches on ID, sub ID and index. For command 1910 the index is left out, so one
        // row follows that command whatever index it is executed with.
        if (CmeIsControllerGroup(row.CommandGroup()) || id.IDhi() != Command.ID || id.IDlo() != Command.SubID ||
            (Command.ID != 1910 && row.Index() != Index))
            continue;
        // Only this console's row follows: nothing is sent.
        if (row.DataType() == mdtString) {
            row.SetStringValue(std::to_string(Value).substr(0, 5));
        } else {
            row.SetIntValue(Value);
            // An integer row takes over the index as well, which matters for command 1910, where
            // it may differ. A text row keeps the index it has.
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
    // Groups 200 to 205 are stored with band 1 and the rest with 0. The search above does not
    // compare the band.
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
        // The new row goes in before the selected one: with one heading row, grid row 3 gives
        // position 2. Grid row 0 means append, and a row past the end is brought back to the end.
        const int32_t at = std::clamp(row == 0 ? CommandCount() : row - fixed, 0, CommandCount());
        ChMacroCommandListCommand(cmcInsertCommand, MacroPosition() * 65536 + at, nullptr, true, true);
        SizeSelectionGrid();
        FillSelectionGrid();
        FFilling = true;
        SelectionGrid->SetRow(std::min(at + fixed, CommandCount()));
        FFilling = false;
        // The inserted record now stands at this position, and the command that was there has
        // moved down by one. The pointer is set here because the row was moved with FFilling
        // raised.
        CurrentCommand = CurrentChMacro->CommandList->Items(at);
        SetHeadings(SelectionGrid->Row());
        CommandGrid->SetTopRow(CommandGrid->FixedRows());
    }
    InsertButton->SetValue(0);
}

void TChannelMacroEditorForm::RemoveButtonChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row();
    // Heading rows and rows below the last command have nothing to remove; the button is just
    // lifted again.
    if (CurrentChMacro && row >= fixed && row <= CommandCount() + fixed - 1) {
        int32_t top = SelectionGrid->TopRow();
        // Worked out before the removal so that the page stays full afterwards. With 10 commands,
        // a page of 5 and top row 6, 11 exceeds 10 and the top becomes 5; the 9 commands left then
        // fill rows 5 to 9.
        if (top + SelectionPageRows() > CommandCount()) top = std::max(fixed, top - 1);
        ChMacroCommandListCommand(cmcRemoveCommand, MacroPosition() * 65536 + row - fixed, nullptr, true, true);
        // The record it pointed to has been removed, so the pointer is cleared before the grid is
        // filled again.
        CurrentCommand = nullptr;
        SizeSelectionGrid();
        FillSelectionGrid();
        SelectionGrid->SetTopRow(top);
        // When the last command was removed the selection moves up to the new last one, or to the
        // first row under the heading if none is left. Otherwise the next command has moved into
        // the same row, and the tree is set to match it.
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

namespace {

// The shared value rules work on the macro editor's rows: a channel macro row is handed over
// as one (its fields, its value bytes or text) and read back.
tMacroCommandRec CmeAsMacroRow(const tChMacroCommandRec& C) {
    tMacroCommandRec r;
    r.SetCommandGroup(C.CommandGroup());
    r.SetControlID(C.ControlID());
    r.SetIndex(C.Index());
    if (C.DataType() == mdtString) {
        r.SetStringValue(C.StringValue());
    } else {
        r.SetIntValue(C.IntValue());
    }
    // There is no branch for floats: their bytes go across through IntValue, and the data type set
    // last tells how they are to be read.
    r.SetDataType(C.DataType());
    return r;
}

// The channel count and the sub type range have no part in the exchange, so the channel macro row
// keeps its own.
void CmeTakeMacroRow(tChMacroCommandRec& C, const tMacroCommandRec& R) {
    C.SetCommandGroup(R.CommandGroup());
    C.SetControlID(R.ControlID());
    C.SetIndex(R.Index());
    if (R.DataType() == mdtString) {
        C.SetStringValue(R.StringValue());
    } else {
        C.SetDataType(R.DataType());
        C.SetIntValue(R.IntValue());
    }
}

} // namespace

tValueEditContext TChannelMacroEditorForm::ValueEditContext() {
    tValueEditContext x = ConsoleValueEditContext(SpillSetsInUse, HighestLayer());
    // Example controllers are looked up by this form instead of the console's default. The
    // function holds a plain pointer to the form, so the context must not be kept longer than the
    // form lives.
    x.ExampleController = [this](const tControlID& ID) { return FindExampleController(ID); };
    return x;
}

// Carries out what the shared rules decided about an edit. Record is the caller's working copy,
// not the stored row, and the callers have already checked that ARow lies on a command.
void TChannelMacroEditorForm::ApplyValueEdit(int32_t ARow, tChMacroCommandRec& Record, const tMacroCommandRec& Edited,
                                             const tValueEdit& Edit) {
    const int32_t at = ARow - SelectionGrid->FixedRows();
    switch (Edit.Action) {
        case tValueEdit::veNone: return;
        case tValueEdit::veRefill: FillSelectionGridRow(ARow); return;
        case tValueEdit::veString:
            CmeTakeMacroRow(Record, Edited);
            ChangeCommandString(ARow, Edit.Text);
            return;
        case tValueEdit::veSend:
            CmeTakeMacroRow(Record, Edited);
            // The row is shown first, then sent.
            FillSelectionGridRow(ARow);
            ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + at, &Record, true, true);
            break;
    }
    // The command may have changed the list or replaced the record, so the position is checked and
    // the pointer fetched again before the row is shown.
    if (!CurrentChMacro || at >= CommandCount()) return;
    CurrentCommand = CurrentChMacro->CommandList->Items(at);
    FillSelectionGridRow(ARow);
}

void TChannelMacroEditorForm::ChangeCommandString(int32_t ARow, const std::string& Text) {
    const int32_t at = ARow - SelectionGrid->FixedRows();
    // The text is put into a fresh copy of the stored row, so an edit made for a row that has
    // since gone is dropped here.
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    // A text of L characters, L above 4, makes the record L + 21 bytes, else 26.
    tChMacroCommandRec record = *CurrentChMacro->CommandList->Items(at);
    record.SetStringValue(Text.substr(0, 31));
    ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + at, &record, true, true);
    // The stored record may have been replaced.
    CurrentCommand = at < CommandCount() ? CurrentChMacro->CommandList->Items(at) : nullptr;
    FillSelectionGridRow(ARow);
}

void TChannelMacroEditorForm::EditorExit(int32_t ACol, int32_t ARow) {
    // The base form finishes its own part first; after that the cell's text is read and judged by
    // the column's rules. ValueLabelChange comes this way too, having put the label's text into
    // the cell.
    TListForm::EditorExit(ACol, ARow);
    const int32_t at = ARow - SelectionGrid->FixedRows();
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    CurrentCommand = CurrentChMacro->CommandList->Items(at);
    tChMacroCommandRec record = *CurrentCommand;
    tMacroCommandRec row = CmeAsMacroRow(record);
    const tValueEdit edit = EnterCommandValue(row, ACol, SelectionGrid->Cells(ACol, ARow), ValueEditContext());
    ApplyValueEdit(ARow, record, row, edit);
}

void TChannelMacroEditorForm::StepValue(int32_t Step) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row(), col = SelectionGrid->Col();
    const int32_t at = row - fixed;
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    // The column must be editable and have a heading. The headings are set for the selected row,
    // so an empty one stops the step even in an editable column.
    if (!InByteSet(SelectionEditColumns, col) || SelectionGrid->Cells(col, 0).empty()) return;
    CurrentCommand = CurrentChMacro->CommandList->Items(at);
    tChMacroCommandRec record = *CurrentCommand;
    tMacroCommandRec edited = CmeAsMacroRow(record);
    tValueEditContext context = ValueEditContext();
    // Unlike the macro editor, an FX row's parameter 84 steps here too: the shared rules see it
    // under another channel type byte, its example controller found by its own address.
    const tControlID id = record.ControlID();
    const bool fx84 = col == 4 && record.CommandGroup() == ctFX && id.ChannelType == ctFX && id.Parameter == 84;
    if (fx84) {
        tControlID masked = id;
        masked.ChannelType = 0;
        edited.SetControlID(masked);
        // The rules will ask with the masked address, which is ignored here in favour of the real
        // one kept in id.
        context.ExampleController = [this, id](const tControlID&) { return FindExampleController(id); };
    }
    const tValueEdit edit = StepCommandValue(edited, col, Step, context);
    // The real address is restored before the edit is applied; otherwise the row would be stored
    // with channel type 0.
    if (fx84) edited.SetControlID(id);
    ApplyValueEdit(row, record, edited, edit);
    ValueLabel->SetCaption(SelectionGrid->Cells(col, row));
}

void TChannelMacroEditorForm::IncValue() { StepValue(1); }
void TChannelMacroEditorForm::DecValue() { StepValue(-1); }

// The first step is made at once. Further ones come from RepeatTimerEvent as long as the button is
// touched, with RepeatCount starting anew at 30 for each touch.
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

// Just lifts the button. The repeat timer is not stopped here: RepeatTimerEvent switches it off
// when it finds none of the four buttons touched.
void TChannelMacroEditorForm::ButtonRelease(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TChannelMacroEditorForm::ValueLabelValueChange(TObject*) {
    const int32_t v = ValueLabel->Value();
    if (v == 128) return;
    // Back to the rest position first, quietly: the step's refill may set the label again.
    TNotifyEvent handler = std::move(ValueLabel->OnValueChange);
    // 128 is the rest position, and setting it with the handler taken away keeps this method from
    // calling itself.
    ValueLabel->SetValue(128);
    ValueLabel->OnValueChange = std::move(handler);
    // Just the direction counts, not the distance: 129 and 140 both make a single step up, and 120
    // a single step down.
    if (v < 128) DecValue();
    else IncValue();
}

void TChannelMacroEditorForm::ValueLabelChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = SelectionGrid->Row(), col = SelectionGrid->Col();
    if (InByteSet(SelectionEditColumns, col) && row - fixed >= 0 && row - fixed < CommandCount()) {
        SelectionGrid->SetCells(col, row, ValueLabel->Caption());
        EditorExit(col, row);
        // Columns 3 and 4 can alter more than their own cell, so the whole grid is filled again
        // and the label takes the text as it was accepted, which may differ from what was typed.
        if ((col == 3 || col == 4) && row >= fixed && row < SelectionGrid->RowCount()) {
            FillSelectionGrid();
            ValueLabel->SetCaption(SelectionGrid->Cells(col, row));
        }
    } else {
        ValueLabel->SetCaption("");
    }
}

void TChannelMacroEditorForm::AssignTouchTurn() {
    TouchTurnerCalls().TouchTurnerAssign(ValueLabel, ValueIndicator);
    TouchTurnerCalls().TouchTurnerSetLCD("CH MACRO", "VALUE", "", "");
}

void TChannelMacroEditorForm::ValueIndicatorMouseMove(TObject*) {
    // Moving over the indicator takes the encoder for the value label, but not again on each move
    // once it has it.
    if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn();
}

void TChannelMacroEditorForm::ValueIndicatorTouch(TObject*) {
    // Touching the indicator while the encoder is already on the label makes the label editable;
    // otherwise the touch takes the encoder first. The editor is opened in both cases.
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) ValueLabel->SetEditable(true);
    else AssignTouchTurn();
    if (!ValueLabel->Editor) ValueLabel->Edit();
    if (ValueLabel->Editor) KeyPadAllowNegative(ValueLabel->Editor);
}

void TChannelMacroEditorForm::RepeatTimerEvent(TObject*) {
    // RepeatTick works on RepeatCount and decides whether this tick makes a step. If several
    // buttons are held, the increase goes before the decrease and both before the colour.
    if (!RepeatTick(RepeatCount)) return;
    if (IncButton->TouchCount >= 1) IncValue();
    else if (DecButton->TouchCount >= 1) DecValue();
    else if (ColourRightButton->TouchCount >= 1 || ColourLeftButton->TouchCount >= 1) {
        ChangeColour(ColourRightButton->TouchCount >= 1 ? 1 : -1);
        // The colour is not left repeating at a count of 0 as the values are; it is put back to 2,
        // so that single colours can still be picked out.
        if (RepeatCount == 0) RepeatCount = 2;
    } else {
        RepeatTimer->SetEnabled(false);
    }
}

void TChannelMacroEditorForm::ChangeColour(int32_t Step) {
    if (!CurrentChMacro) return;
    // The macro's colour need not be a palette entry, so stepping starts from the nearest one.
    // Entry 0 counts as 1.
    const int32_t i = std::clamp<int32_t>(NearestLCDColourIndex(CurrentChMacro->LEDColour), 1, 26);
    // Stepping runs round the entries 1..25.
    int32_t n = i + Step;
    // From 25 a step up leads to 1, and from 1 a step down leads to 25. Entry 26 can be a start
    // but is never reached: up from it leads to 1, down to 25.
    if (n > 25) n = 1;
    if (n < 1) n = 25;
    ChMacroColourCommand(MacroPosition(), int32_t(LCDPalette[size_t(n)]), true);
}

// ---- Macros ----

int32_t TChannelMacroEditorForm::FindMacroRow(const std::string& Name, bool Backward) const {
    const tMacroDisplayList* d = ChMacroDisplayList();
    // Grid rows count from 1, so list position i is row i + 1. Row 1 is also the answer for an
    // empty list.
    if (!d || d->Count() == 0) return 1;
    // The direction matters for duplicate names: with A, B, B a forward search for B gives row 2
    // and a backward one row 3. With SortColumn 0 the search is forward in either case.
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
    // The list's count as position puts the new macro at the end.
    ChMacroListCommand(cmcNewMacro, ChMacrosList().Count(), 0, true, true);
    NewButton->SetValue(0);
    ShowAddedMacro();
}

void TChannelMacroEditorForm::DuplicateButtonChange(TObject*) {
    // Lifted before the check, so the button does not stay down when there is no macro to copy.
    DuplicateButton->SetValue(0);
    if (!CurrentChMacro) return;
    ChMacroListCommand(cmcDuplicateMacro, Grid->Row() - Grid->FixedRows(), 0, true, true);
    ShowAddedMacro();
}

void TChannelMacroEditorForm::ShowAddedMacro() {
    // The macro made is the display list's last; it stays the edited one in the display order.
    const tMacroDisplayList* d = ChMacroDisplayList();
    // The pointer has to be taken before the sorting below, which can move the macro away from the
    // last place; its row is then found through the pointer.
    tChMacroRec* added = d && d->Count() > 0 ? d->Items(d->Count() - 1) : nullptr;
    if (!added) return;
    if (tMacroDisplayList* list = ChMacroDisplayList()) list->ChangeSortOrder(SortColumn);
    FillGrid();
    const int32_t row = DisplayRowOf(added);
    SetActiveRow(row);
    // The macro is made current before the other grids are sized and filled, since they show the
    // current macro's commands and channels.
    SetChMacro(row - Grid->FixedRows());
    SizeSelectionGrid();
    FillCommandGrid();
    UpdateCommandGridFromSelection(SelectionGrid->FixedRows());
    FillSelectionGrid();
    FillChannelGrid();
}

// Nothing is deleted yet: this just sets the form's action. The picked macros go when
// SelectConfirmChange calls DeleteSelection.
void TChannelMacroEditorForm::DeleteButtonChange(TObject*) { SetAction(cmcDeleteMacro); }

void TChannelMacroEditorForm::DeleteSelection() {
    // Each picked macro by its place in the channel macro list at that moment (the grid shows
    // the display order).
    std::weak_ptr<bool> alive = AliveToken();
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        // Looked up anew for each macro because a deletion moves the later ones: after position 2
        // is deleted, the macro from position 5 is at 4. One that is no longer in the list is
        // skipped.
        const int32_t index = ChMacrosList().IndexOf(reinterpret_cast<const tChMacroRec*>(item));
        if (index >= 0) ChMacroListCommand(cmcDeleteMacro, index, 0, true, true);
        // The form may be gone once the command has run, and then no member may be touched, not
        // even for the next turn of the loop.
        if (!alive.lock()) return;
    }
    SelectConfirmButton->SetValue(0);
    ActiveRow = 0;
    FillGrid();
}

void TChannelMacroEditorForm::SelectConfirmChange(TObject*) {
    // DeleteSelection returns without a result even when the form has gone, so this method needs a
    // token of its own to find out.
    std::weak_ptr<bool> alive = AliveToken();
    DeleteSelection();
    if (!alive.lock()) return;
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
    ChMacroName->SetCaption("");
    // The first macro in display order becomes the current one, position 0 being grid row 1. With
    // no macros left neither is set, and the name stays blank.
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
    // The macro's position and the selected row less one are packed as for the edits: macro 2 with
    // row 4 gives 131075. No record goes along, since nothing is stored.
    if (CurrentChMacro) ChMacroCommandListCommand(cmcRecallMacro, MacroPosition() * 65536 + SelectionGrid->Row() - 1,
                                                  nullptr, false, true);
}

} // namespace zx
