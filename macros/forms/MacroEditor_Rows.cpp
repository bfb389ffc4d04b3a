// The macro editor's rows and trigger pages: loading a macro, choosing and filling its rows,
// the smart key, external, snapshot and other trigger pages.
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

namespace {

// Snapshot command "Macro Index": a snapshot's link to the macro it fires.
constexpr uint16_t SnapshotSection = 1800, SnapshotMacroIndexSubID = 194;
// Rows with this ID keep address and argument together in their string value and the device in
// their index; FillRow splits them over the columns.
constexpr uint16_t OSCCommandID = 1090;

// Other numbers give an empty text, which ControllerValueText takes as the sign to print the
// number itself.
std::string EdSwitchText(int32_t Value) {
    switch (Value) {
        case -1: return "toggle";
        case 0: return "off";
        case 1: return "on";
        default: return {};
    }
}

// A float in the shortest text that reads back as it.
std::string EdFloatText(float Value) {
    // The shortest text of a float fits well within 32 characters. to_chars writes no terminating
    // zero, so the string is built from the range it returns.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, r.ptr);
}

} // namespace

// ---- Loading a macro and choosing rows ----

void TMacroEditorForm::SetMacro(int32_t Index) {
    tMacrosList& macros = MacrosList();
    // The old list's row is left while the old list is still the shown one.
    if (List) Grid->SetRow(0);
    // An index without a macro gives null, and the editor then shows an empty list; the steps
    // below test for that.
    CurrentMacro = macros.Macro(Index);
    CurrentListIndex = Index;
    if (CurrentMacro) {
        MacroNameLabel->SetCaption(CurrentMacro->Name.str());
        List = CurrentMacro->CommandList.get();
    } else {
        List = nullptr;
    }
    // CurrentCommand is set from the new list before the grid's row moves, so that nothing works
    // on a command of the old macro.
    SetActiveRow(0);
    Grid->SetCol(0);
    Grid->SetRow(0);
    Grid->Invalidate();
    CommandGrid->Invalidate();
    // Must come before SetAssignment, which writes the macro link of each selected snapshot.
    // Snapshots left from the old macro would otherwise be linked to the new one or lose their
    // link.
    SelectedSnapshots.Clear();
    FillGrid();
    SetAssignment();
    if (CurrentMacro) {
        tSnapshotList& snapshots = SnapshotList();
        // The selection is rebuilt from the snapshots themselves: those that name this macro as
        // their MacroIndex are the selected ones.
        for (int32_t s = 0; s < snapshots.Count(); ++s) {
            if (snapshots.Items(s)->MacroIndex != Index) continue;
            SelectedSnapshots.Add(snapshots.Items(s));
            CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, Index, true);
        }
    }
    // SetAssignment drew the snapshot grid while the selection was still empty, so it is drawn
    // again with the snapshots found.
    SetSnapshotGrid();
    ValueLabel->SetCaption("");
    EditColumns.reset();
    // With more than one condition, and the same trigger among them, ALL can't be chosen; the
    // button is disabled and released.
    const bool sameTrigger = CurrentMacro && CurrentMacro->TriggerList && CurrentMacro->TriggerList->Count() > 1 &&
                             macros.ContainsSameAssignedTrigger(CurrentMacro);
    AllFaderStartButton->SetEnabled(!sameTrigger);
    if (sameTrigger) AllFaderStartButton->SetValue(0);
}

// Shows the macro again after a change of its contents. The command lists follow only when a row
// is active, since they mark that row's command.
void TMacroEditorForm::GetValues() {
    FillGrid();
    SetHeadings(Grid->Row());
    if (CurrentMacro && CurrentCommand) {
        SetCommandGrid();
        SetSubCommandGrid();
    }
}

void TMacroEditorForm::FillGrid() {
    // Without a macro the shown list is dropped first, so the base class fills an empty grid.
    if (!CurrentMacro) List = nullptr;
    TListForm::FillGrid();
    // Runs after each fill, because the commands in the list decide whether the audio master
    // buttons may be used.
    CheckAudioMasterButtons();
    CheckReservedForTransport();
}

// A touch below the last command adds one. With 3 commands, a touch on row 6 runs the insert, and
// the row is then taken from the new count, 4, so the selection lands on the last command and not
// on the empty row touched.
void TMacroEditorForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (!List) return;
    if (ARow > List.Count()) {
        InsertButtonChange(InsertButton);
        ARow = List.Count();
    }
    TListForm::SelectRow(ACol, ARow);
}

// Makes a row the active one and brings everything that depends on it into line: CurrentCommand,
// the group shown in the command lists, the headings and the marks in both lists. Row 0 or a row
// past the end leaves no current command.
void TMacroEditorForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    const int32_t count = List.Count();
    CurrentCommand = ARow >= 1 && ARow <= count && CurrentMacro
                         ? CurrentMacro->CommandList->Items(ARow - 1)
                         : nullptr;
    // A command of another group switches the command lists to that group. The filter text is
    // emptied before the refill, so it doesn't act on the new group. A row without a group leaves
    // the lists as they are.
    if (CurrentCommand && CurrentCommand->CommandGroup() != 0 && CurrentCommand->CommandGroup() != CurrentType) {
        CommandFilterLabel->SetCaption("");
        CurrentType = CurrentCommand->CommandGroup();
        FillCommandGrid();
        FillSubCommandGrid();
    }
    SetHeadings(ARow);
    SetCommandGrid();
    // For effects the second list is filled again even when the group stays the same, before its
    // mark is set.
    if (CurrentCommand && CurrentCommand->CommandGroup() == ctFX) FillSubCommandGrid();
    SetSubCommandGrid();
    CommandGrid->Invalidate();
}

// Decides whether a touched cell may be selected and edited. It relies on SetHeadings for the
// row's EditColumns and headings, and sets the grid's editing option cell by cell. Heading, empty
// rows and rows without a command are refused.
void TMacroEditorForm::GridSelectCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, bool& CanSelect) {
    WatchEditorExit();
    CanSelect = List && ARow >= 1 && ARow <= List.Count();
    // The editable columns are those of the row the cell is in (also on the first touch of a row).
    if (CanSelect && (ARow != Grid->Row() || ARow != ActiveRow)) SetHeadings(ARow);
    if (Grid->EditorMode()) {
        // The grid's Col and Row are still those of the cell being left, so the open editor is
        // closed for its old cell.
        if (CanSelect) EditorExit(Grid->Col(), Grid->Row());
        else if (ARow == Grid->Row() && ACol == Grid->Col() + 1 && Grid->Row() + 1 < Grid->RowCount())
            Grid->SetRow(Grid->Row() + 1);
    }
    // The list is compared first, so that a command is only fetched while the grid shows this
    // macro's own commands.
    const tMacroCommandRec* command =
        CanSelect && CurrentMacro && List == CurrentMacro->CommandList.get() ? CurrentMacro->CommandList->Items(ARow - 1)
                                                                             : nullptr;
    if (!command) CanSelect = false;
    // Text values stand in column 3, which is accepted here even when the row's EditColumns leave
    // it out.
    const bool stringColumn = command && command->DataType() == mdtString && ACol == 3;
    if (CanSelect && (InByteSet(EditColumns, ACol) || stringColumn)) {
        const std::string text = Grid->Cells(ACol, ARow);
        // Column 0 and text rows have no value to turn, so the value label stays empty for them.
        if (ACol == 0 || command->DataType() == mdtString) ValueLabel->SetCaption("");
        else ValueLabel->SetCaption(text);
        if (command && macroeditor::RowCommandID(*command) == OSCCommandID && !macroeditor::IsControllerGroup(command->CommandGroup())) {
            // An OSC row with a text argument shows just its device, column 4, in the value label;
            // the other OSC types show columns 1 to 4.
            const bool shows = macroeditor::RowCommandSubID(*command) != mcStringOSC ? ACol >= 1 && ACol <= 4 : ACol == 4;
            ValueLabel->SetCaption(shows ? text : "");
        }
        // A column without a heading isn't used by this kind of row, so its cells can't be
        // selected.
        CanSelect = !Grid->Cells(ACol, 0).empty();
        Grid->SetOptions(Grid->Options() | goEditing);
    } else {
        Grid->SetOptions(Grid->Options() & ~goEditing);
        ValueLabel->SetCaption("");
    }
}

void TMacroEditorForm::SetCellFont(TFont& AFont, int32_t /*ACol*/, int32_t ARow) {
    if (ARow == 0) {
        AFont.SetColor(clWhite);
        // Eight points at 96 pixels per inch, scaled to the screen: at 144 the size becomes 12.
        AFont.SetSize(8 * TouchServices().PixelsPerInch / 96);
    } else {
        AFont.SetColor(TextColour);
    }
}

void TMacroEditorForm::MacroNameLabelChange(TObject* /*Sender*/) {
    if (!CurrentMacro) return;
    // The name is cut to MacroNameLength before it is sent; a shorter one goes out whole.
    MacroNameCommand(CurrentListIndex, MacroNameLabel->Caption().substr(0, MacroNameLength), true);
}

void TMacroEditorForm::CloseButtonChange(TObject* /*Sender*/) {
    // Ending the list form's edit action closes the editor through its own action change.
    if (TMacrosForm* list = MacrosForm(); list && list->Action == maEdit) {
        list->SetAction(maFire);
        return;
    }
    Close();
}

// ---- Rows ----

tController* TMacroEditorForm::FindExampleController(const tControlID& ID) {
    // Finds a controller that can stand for the row's address, to take names, value texts and the
    // data type from. The result may be null; FillRow then shows "<empty>" and SetHeadings locks
    // the value column.
    tConsole* console = Console();
    if (!console) return nullptr;
    switch (ID.ChannelType) {
        case 1: case 5: case 6: case 10: case 11: case 16: case 18:
            // Channel 0 addresses a whole group and is no real channel, so the group's first
            // channel serves as the example. An empty group has none.
            if (ID.Channel == 0) {
                const tGroup* group = console->FindGroup(ID.ChannelType);
                if (!group || group->Count() == 0) return nullptr;
                return group->Items(0)->FindController(ID);
            }
            break;
        default: break;
    }
    return console->FindController(ID);
}

namespace {

// The value text of a controller row.
std::string ControllerValueText(const tController& Example, const tMacroCommandRec& C) {
    // Turns a controller row's stored value into text. Sockets and the toggle switch have their
    // own forms; everything else is formatted by the example controller.
    const tControlID id = C.ControlID();
    const float v = C.FloatValue();
    if ((id.Module == 14 && (id.Parameter == 63 || id.Parameter == 254)) || (id.Module == 24 && id.Parameter == 111)) {
        // A socket: its number is the value's bit pattern.
        const int32_t bits = C.IntValue();
        const tConsole* console = Console();
        // The absolute value of INT32_MIN doesn't fit in an int32_t, so it is replaced by
        // INT32_MAX.
        const int32_t socket = bits == INT32_MIN ? INT32_MAX : std::abs(bits);
        // The sign comes from the same bits read as a float. Bits of 5 are a tiny positive float
        // and give "+"; bits of -5 form a NaN, which isn't greater than 0, and give "-". The whole
        // text is kept to 31 characters.
        return (std::string(v > 0 ? "+" : "-") + (console ? console->FindSocketName(socket) : std::string())).substr(0, 31);
    }
    if (id.Module == 3 && id.Parameter == 9) {
        const int32_t r = int32_t(std::nearbyint(v));
        // -1, 0 and 1 read "toggle", "off" and "on". The value is rounded first, so a float
        // slightly off a whole number still finds its word.
        const std::string s = EdSwitchText(r);
        return s.empty() ? std::to_string(r) : s;
    }
    return GetStringValue(Example, false, v).str();
}

// The recorder's OSC commands by sub-ID 1..8.
const char* MurrenCommandText(uint16_t SubID) {
    // The sub-ID counts from 1 and the table from 0; a sub-ID outside 1 to 8 gives an empty text.
    static constexpr const char* texts[8] = {"/transport_play", "/transport_stop",   "/rewind",     "/ffwd",
                                             "/goto_start",     "/rec_enable_toggle", "/add_marker", "/marker"};
    return SubID >= 1 && SubID <= 8 ? texts[SubID - 1] : "";
}

} // namespace

// Writes one command into the five columns. What a column means depends on the command, so the
// layout here must agree with the headings and editable columns that SetHeadings sets for the same
// group and ID. Rows count from 1; a row without a command is left alone.
void TMacroEditorForm::FillRow(int32_t ARow) {
    if (!CurrentMacro || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    const tMacroCommandRec& c = *CurrentMacro->CommandList->Items(ARow - 1);
    const auto cell = [this, ARow](int32_t Col, const std::string& Text) { Grid->SetCells(Col, ARow, Text); };
    // All five cells are emptied first, as the branches below write just the cells their command
    // uses.
    for (int32_t col = 0; col < 5; ++col) cell(col, "");
    const uint16_t group = c.CommandGroup();
    const uint16_t id = macroeditor::RowCommandID(c), sub = macroeditor::RowCommandSubID(c);
    if (macroeditor::IsControllerGroup(group)) {
        const tControlID cid = c.ControlID();
        const tController* example = FindExampleController(cid);
        if (!example) {
            cell(0, "<empty>");
            return;
        }
        cell(0, ChannelTypeName(cid.ChannelType));
        const int32_t first = ChannelIndexOfID(cid);
        // 0 stands for all channels of the type: "from" shows "*" and "to" stays empty.
        cell(1, first == 0 ? "*" : std::to_string(first));
        cell(2, first == 0 ? "" : std::to_string(c.Index()));
        cell(3, GetName(*example, true, false).str());
        // Text values are shown as they are; numbers go through ControllerValueText for their unit
        // and wording.
        cell(4, c.DataType() == mdtString ? c.StringValue() : ControllerValueText(*example, c));
    } else if (const tCommandRec* command = CommandList().Find(id, sub); !command) {
        cell(0, "<empty>");
        return;
    } else {
        cell(0, command->Description.str());
        // A range of exactly 0 to 1 marks a switch command, whose value is shown as a word instead
        // of a number.
        const bool onOff = command->MinValue == 0 && command->MaxValue == 1;
        if (id == 913) {
            cell(1, std::to_string(c.Index()));
            cell(2, std::to_string(c.IntValue()));
        } else if (id == OSCCommandID) {
            // The string holds address and argument together. The address takes the place of the
            // command's name, or "<osc>" while there is none.
            const std::string address = OSCAddressPart(c.StringValue());
            cell(0, address.empty() ? "<osc>" : address);
            cell(2, sub == mcStringOSC ? "s" : sub == mcIntegerOSC ? "i" : sub == mcFloatOSC ? "f" : "");
            cell(3, OSCArgumentPart(c.StringValue()));
            // Index -1 means that no device is chosen.
            cell(4, c.Index() == -1 ? "n/a" : std::to_string(c.Index()));
        } else if (id == 2012) {
            if (sub != 201) cell(1, std::to_string(c.Index() + 1));
        } else if (id == 3420) {
            // One index holds port and channel, counted from 1 with 16 channels to a port. Index
            // 18 gives (18 - 1) / 16 = 1, port B, and (18 - 1) % 16 + 1 = 2, channel 2.
            cell(1, std::string(1, char('A' + (c.Index() - 1) / 16)));
            if (sub != 240) cell(2, std::to_string((c.Index() - 1) % 16 + 1));
            if (sub == 240) {
                cell(3, MIDIBytesToHex(c.StringValue()));
            } else {
                // A three-byte message keeps its first data byte in the upper 16 bits and its
                // second in the lower: 0x003C0064 shows 60 and 100. A two-byte message has its
                // single data byte in the lower half, so column 3 stays empty.
                if (MIDIDataByteCount(uint8_t(sub)) == 3) cell(3, std::to_string(uint32_t(c.IntValue()) >> 16));
                int32_t v = c.IntValue() & 65535;
                const tMIDIDeviceRec* device = MIDIDevice(c.Index());
                // For a program change, some devices number their programs from 1. This changes
                // the shown number, not the stored one.
                if (sub == 192 && device && (device->Options & mdoCountFromOne)) ++v;
                cell(4, std::to_string(v));
            }
        } else if (id == 4070) {
            cell(0, "Fire Zurozu Macro");
            // The lower 16 bits are the device and the upper 16 the command: 0x00050002 shows
            // device 2, command 5.
            cell(2, std::to_string(c.Index() & 65535));
            cell(3, std::to_string(uint32_t(c.Index()) >> 16));
        } else if (id == 4072 && sub < 1000) {
            cell(0, MurrenCommandText(sub));
            // Sub-ID 8 carries a text, shown as "mark" when empty. The other recorder commands
            // show a fixed integer 1 as their argument.
            if (sub == 8) {
                cell(2, "s");
                cell(3, c.StringValue().empty() ? "mark" : c.StringValue());
            } else {
                cell(2, "i");
                cell(3, "1");
            }
        } else if (id == 4072) {
            if (onOff) cell(4, EdSwitchText(c.IntValue()));
        } else if (id == 1700 && sub == 12) {
            // The index packs the screen in the upper 16 bits, then the layer from 0, then the
            // bank, one byte each. 0x00020103 is screen 2, layer 2, bank 3.
            const int32_t screen = int32_t(uint32_t(c.Index()) >> 16);
            const std::vector<std::string>& names = BankScreenNames();
            // The screen number comes from stored data, so it is tested against the list of names
            // before it is used as an index.
            cell(2, screen >= LowestBankScreen && screen < int32_t(names.size()) ? names[size_t(screen)] : "---");
            cell(3, std::to_string(((c.Index() >> 8) & 255) + 1));
            cell(4, std::to_string(c.Index() & 255));
        } else {
            // Solo numbers are stored from 0 and shown from 1, while the commands in the next test
            // show their index as it is.
            if (id == 3201 && group == 203) cell(1, std::to_string(c.Index() + 1));
            if ((id == 1816 && (sub == 121 || sub == 122)) || (id == 1910 && sub == 220) || id == 1920)
                cell(1, std::to_string(c.Index()));
            switch (c.DataType()) {
                case mdtFloat: cell(4, EdFloatText(c.FloatValue())); break;
                case mdtChannelID: {
                    // A channel that isn't on the console is shown by its ID in eight hex digits,
                    // so the row still tells what it refers to.
                    const tChannel* ch = Console() ? Console()->FindChannelID(c.ChannelIDValue()) : nullptr;
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "%08X", unsigned(c.IntValue()));
                    cell(4, ch ? ch->DataRec.Title.str() : std::string(hex));
                    break;
                }
                case mdtString: cell(3, c.StringValue()); break;
                case mdtInteger: {
                    const int32_t v = c.IntValue();
                    // The command's own value names come first. Without a name for the value, a
                    // switch command shows a word and any other command the number.
                    if (v >= 0 && v < int32_t(command->ValueNames.size())) {
                        cell(4, command->ValueNames[size_t(v)].str());
                    } else if (!onOff) {
                        cell(4, std::to_string(v));
                        // The name column is filled from the snapshot number; it is for reading,
                        // and SetHeadings leaves it out of the editable columns.
                        if (id == 1800 && sub == 202) cell(3, SnapshotNameByNumber(v));
                    } else {
                        cell(4, EdSwitchText(v));
                    }
                    break;
                }
                default: break;
            }
        }
    }
    // The value label mirrors the cell being edited.
    const int32_t col = Grid->Col();
    // Limited to the active row, since a fill passes through all rows and would otherwise leave
    // the label with the text of another one.
    if (InByteSet(EditColumns, col) && ARow == ActiveRow && c.DataType() != mdtString)
        ValueLabel->SetCaption(Grid->Cells(col, ARow));
    // For OSC rows with a text argument only the device column is mirrored, by the same rule as in
    // GridSelectCell.
    if (id == OSCCommandID && !macroeditor::IsControllerGroup(group) && InByteSet(EditColumns, col) && col != 0 &&
        ARow == Grid->Row())
        ValueLabel->SetCaption(sub != mcStringOSC || col == 4 ? Grid->Cells(col, ARow) : "");
}

// Names the columns for the command in a row and sets which of them can be edited. GridSelectCell
// and FillRow read EditColumns and the headings back, so this has to run for a row before its
// cells are touched. A column with an empty heading can't be selected.
void TMacroEditorForm::SetHeadings(int32_t ARow) {
    const tMacroCommandRec* c =
        CurrentMacro && ARow >= 1 && ARow <= CurrentMacro->CommandList->Count() ? CurrentMacro->CommandList->Items(ARow - 1)
                                                                               : nullptr;
    const auto headings = [this](const char* a, const char* b, const char* c, const char* d, const char* e) {
        const char* h[5] = {a, b, c, d, e};
        for (int32_t col = 0; col < 5; ++col) Grid->SetCells(col, 0, h[col]);
    };
    const auto heading = [this](int32_t Col, const char* Text) { Grid->SetCells(Col, 0, Text); };
    const auto columns = [this](std::initializer_list<int32_t> Cols) {
        // The set is replaced, not added to, so a later call for the same row overrides an earlier
        // one; the cases at the end depend on this.
        EditColumns.reset();
        for (int32_t col : Cols) EditColumns.set(size_t(col));
    };
    if (!c || c->CommandGroup() == 0) {
        // Blank headings are enough to lock the row: GridSelectCell refuses a column without one.
        headings("", "", "", "", "");
        return;
    }
    const uint16_t group = c->CommandGroup(), id = macroeditor::RowCommandID(*c), sub = macroeditor::RowCommandSubID(*c);
    if (macroeditor::IsControllerGroup(group)) {
        headings("channel type", "from", "to", "controller", "value");
        columns({1, 2, 4});
        // The value can be edited only when the controller is known, has a type description and
        // doesn't hold a channel ID. The low ID 4 * 256 + 12 = 1036 is locked as well. "from" and
        // "to" stay editable.
        const tController* example = FindExampleController(c->ControlID());
        if (!example || !example->Lib || example->Lib->DataType == mdtChannelID || c->ControlID().IDlo() == 4 * 256 + 12)
            EditColumns.reset(4);
        return;
    }
    switch (group) {
        case 205:
            // The sub-ID is the MIDI status byte. 240, system exclusive, has no channel and takes
            // its bytes as hex; messages of two bytes have one value; the rest have a note or
            // controller number as well.
            if (sub == 240) {
                headings("command", "port", "", "hex", "");
                columns({1, 3});
            } else if (MIDIDataByteCount(uint8_t(sub)) == 2) {
                headings("command", "port", "chan", "", "value");
                columns({1, 2, 4});
            } else {
                headings("command", "port", "chan", "note/controller", "value");
                columns({1, 2, 3, 4});
            }
            return;
        case 208:
            if (sub == 201) {
                headings("command", "", "", "", "");
                columns({});
                // This command has nothing to edit, so an editor still open from another row is
                // closed.
                Grid->SetEditorMode(false);
            } else {
                headings("command", "num", "", "", "");
                columns({1});
            }
            return;
        case MacroOSCGroup:
            headings("OSC address", "", "type", "data", "device");
            // The type column is shown but can't be edited, because FillRow derives it from the
            // sub-ID.
            columns({0, 3, 4});
            return;
        case 210:
            headings("macro", "", "device", "command", "");
            columns({2, 3});
            return;
        case 212:
            if (sub < 1000) {
                headings("OSC command", "", "type", "value", "");
                // Of these commands only sub-ID 8, the marker, takes a text of its own; the rest
                // have a fixed argument.
                if (sub == 8) columns({3});
                else columns({});
            } else {
                headings("command", "", "", "", "value");
                if (sub == 1000) columns({4});
                else columns({});
            }
            return;
        default: break;
    }
    // The layout for the remaining commands. The cases below change just the columns in which a
    // command differs.
    headings("command", "", "", "", "value");
    columns({4});
    switch (id) {
        case 411: case 419: case 421: case 431: case 432: case 436:
            // The value is a file name. It is shown in the wider text column 3, where FillRow puts
            // string values, so the value column loses its heading.
            heading(3, "filename");
            heading(4, "");
            columns({3});
            break;
        case 913:
            heading(1, "x");
            heading(2, "y");
            // Both coordinates stand in columns 1 and 2, so the value column isn't used.
            heading(4, "");
            columns({1, 2});
            break;
        case 1700:
            if (sub == 12) {
                heading(2, "screen");
                heading(3, "layer");
                heading(4, "bank");
                columns({2, 3, 4});
            }
            break;
        case 1800:
            // Only the heading is added. The name follows from the snapshot number in column 4,
            // which stays the editable one.
            if (sub == 202) heading(3, "name");
            break;
        case 1816:
            if (sub == 121 || sub == 122) {
                heading(1, "GPO");
                columns({1, 4});
            }
            break;
        case 1910:
            if (sub == 220) {
                heading(1, "set");
                columns({1, 4});
            }
            break;
        case 1920:
            heading(1, "CG");
            columns({1, 4});
            break;
        case 3201:
            heading(1, "solo");
            columns({1, 4});
            break;
        default: break;
    }
}

// ---- Trigger pages ----

int32_t TMacroEditorForm::PageOfTrigger(uint8_t AssignedType) {
    // The page that carries the tick for a trigger type. Types 128 to 154, MIDI channels and
    // Zurozu devices, belong to the external page, and any unlisted type falls back to page 0.
    switch (AssignedType) {
        case matGPIOn: case matGPIOff: case matOSCOn: case matOSCOff: return 1;
        case matSmartKeyOn: case matSmartKeyOff: return 0;
        case matFKey: case matPrevNext: case matAudioMaster: return 3;
        case mtkRises: case mtkFalls: case mtkSwitchedOn: case mtkSwitchedOff: return 4;
        case matSnapshots: return 2;
        default: return AssignedType >= 128 && AssignedType <= 154 ? 1 : 0;
    }
}

// Value holds the trigger type in the second byte and its index in the lowest, with a channel ID
// above them when a condition is added. 0 clears the assignment.
void TMacroEditorForm::AssignTrigger(int32_t Value) {
    if (!CurrentMacro) return;
    CommandList().Execute(MacroCommandSection, mcAssignMacro, CurrentListIndex, Value, true);
}

// Sets a button without its change handler acting, as the handlers return while FSetting is on.
// The earlier flag is put back instead of being cleared, so a call made while the form is already
// setting doesn't end that state too soon.
void TMacroEditorForm::SetQuietly(tPXButton32* Button, bool On) {
    const bool keep = FSetting;
    FSetting = true;
    Button->SetValue(On ? 1 : 0);
    FSetting = keep;
}

// Shows the macro's trigger on all pages, from its AssignedType and AssignedIndex. It is more than
// a redraw: it also sends the macro links of the selected snapshots and enters or removes the
// macro's conditions in the trigger list. Without a macro, type and index count as 0.
void TMacroEditorForm::SetAssignment() {
    CheckReservedForTransport();
    const uint8_t t = CurrentMacro ? CurrentMacro->AssignedType : 0;
    const uint8_t i = CurrentMacro ? CurrentMacro->AssignedIndex : 0;
    // For these two sources the type itself carries a number: 128 to 143 are MIDI channels 1 to
    // 16, and from 144 on the Zurozu devices, with 144 as device 1.
    const bool midi = t >= 128 && t <= 143, zurozu = t >= 144 && t <= 154;
    // 3. The ON/OFF buttons of both pages.
    if (IsSmartKey(t)) {
        SetQuietly(ActionOnButton, t == matSmartKeyOn);
        SetQuietly(ActionOffButton, t == matSmartKeyOff);
    }
    // Other types have no on or off edge, and the buttons keep their last state.
    if ((t >= 1 && t <= 4) || IsOSCButton(t)) {
        SetQuietly(ActionOnExternalButton, t == matGPIOn || t == matOSCOn);
        SetQuietly(ActionOffExternalButton, t == matGPIOff || t == matOSCOff);
    }
    // 4. The smart keys.
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    // The shown bank follows the assigned key: with 10 keys to a bank, index 25 is in bank 2. The
    // test for n keeps a surface without macro keys from dividing by zero.
    if (IsSmartKey(t) && n > 0) SmartKeyBank = i / n;
    SetSmartKeys(IsSmartKey(t), i);
    // 5. The colour.
    MacroColourButton->SetColor(CurrentMacro ? CurrentMacro->Colour : 0x404040);
    MacroColourButton->SetCaption("");
    DrawMacroLabelText(*MacroColourButton, "");
    // 6. The source buttons.
    SetQuietly(GPIMacroButton, t == matGPIOn || t == matGPIOff);
    SetQuietly(OSCMacroButton, IsOSCButton(t));
    SetQuietly(MIDIMacroButton, midi);
    SetQuietly(SoundDevicesMacroButton, zurozu);
    // Remembers the source in use, which ChangeGPI lights again when no source button is on. With
    // no source lit, the last one is kept.
    for (tPXButton32* b : {OSCMacroButton, GPIMacroButton, MIDIMacroButton, SoundDevicesMacroButton})
        if (b->Value() != 0) {
            LastGPIOSCButton = b;
            break;
        }
    // 7. The number labels.
    if ((t >= 1 && t <= 2) || IsOSCButton(t) || midi) GPIValueLabel->SetCaption(std::to_string(i + 1));
    // The two labels change roles for Zurozu: the MIDI label shows the command, index + 1, and the
    // GPI label the device. Type 146 with index 4 reads device 3, command 5. For MIDI, type 130
    // with index 4 reads channel 3, program 5.
    if (zurozu) MIDIChannelLabel->SetCaption(std::to_string(i + 1));
    if (midi) MIDIChannelLabel->SetCaption(std::to_string(t - 127));
    else if (zurozu) GPIValueLabel->SetCaption(std::to_string(t - 143));
    else MIDIChannelLabel->SetCaption("");
    // 8. A fader bank trigger: where the macro sits on the bank layouts.
    BankLabel1->SetCaption("");
    BankLabel2->SetCaption("");
    if (t == matBank && CurrentMacro)
        if (const tChannelBanks* banks = ChannelBanks())
            if (const tChannelBankRec* bank = banks->Bank(i))
                for (int32_t strip = 1; strip <= BankStrips; ++strip) {
                    // Banks hold macros among their channel IDs, moved up by 0x8000: macro ID 5 is
                    // stored as 0x8005. The sum is cut to 16 bits to compare like with like.
                    if (bank->ChannelIDs[size_t(strip - 1)] != uint16_t(CurrentMacro->ID + 0x8000)) continue;
                    int32_t layout = 0, row = 0, position = 0;
                    if (FindInBankLayouts(int16_t(i), layout, row, position)) {
                        // Two layouts have letters, -1 "LM" and 0 "UM"; the rest show their
                        // number. Row 0, position 2, strip 3 on layout 0 reads "UM-1-2-3".
                        const std::string l = layout == -1 ? "LM" : layout == 0 ? "UM" : std::to_string(layout);
                        BankLabel1->SetCaption(bank->Name.str());
                        BankLabel2->SetCaption(l + "-" + std::to_string(row + 1) + "-" + std::to_string(position) +
                                               "-" + std::to_string(strip));
                    }
                    // The first strip with the macro is the one shown, even when the bank isn't on
                    // any layout and the labels stay empty.
                    break;
                }
    // 9. The other page.
    for (int32_t k = 0; k < FKeyCount; ++k) SetQuietly(FunctionKeyButtons[size_t(k)], t == matFKey && i == k);
    // These types use the index to tell their buttons apart: 0 is the first of the pair and 1 the
    // second.
    SetQuietly(MacroPrevButton, t == matPrevNext && i == 0);
    SetQuietly(MacroNextButton, t == matPrevNext && i == 1);
    SetQuietly(MacroAudioMasterAButton, t == matAudioMaster && i == 0);
    SetQuietly(MacroAudioMasterBButton, t == matAudioMaster && i == 1);
    // 10., 11. The snapshots that fire the macro.
    ConditionalChannelList.Clear();
    if (CurrentMacro) {
        const tSnapshotList& snapshots = SnapshotList();
        // While the macro is fired by snapshots, the selected ones are linked to it; with any
        // other trigger their link is set to -1. The selection itself stays, so switching back
        // links the same snapshots again. One that is no longer in the list is skipped.
        for (const tConsoleSnapshot* s : SelectedSnapshots) {
            const int32_t at = snapshots.IndexOf(s);
            if (at >= 0)
                CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, at,
                                      t == matSnapshots ? CurrentListIndex : -1, true);
        }
    }
    SetQuietly(Snaposhots, t == matSnapshots);
    SetSnapshotGrid();
    Snaposhots->SetCaption(t == matSnapshots ? "enabled" : "disabled");
    MacroAssignedToLabel->SetCaption(
        t == matNone || !CurrentMacro
            ? std::string("Unassigned")
            : ("Assigned to: " + MacrosList().GetAssignedString(CurrentMacro)).substr(0, 44));
    // 12. The external page: the MIDI channel row at its home, shown in the ON/OFF buttons'
    // place for a program change or a Zurozu command.
    const bool numbered = midi || zurozu;
    // Everything is hidden and put back at its home place first, because the shift further down is
    // relative to the present position. Without this each refresh would move the controls another
    // 100 pixels to the left.
    for (TControl* c : std::initializer_list<TControl*>{MIDIChannelCaption, MIDIChannelLabel, MIDIChannelIndicator,
                                                        MidiChanIncButton, MidiChanDecButton})
        c->Hide();
    MidiChanIncButton->SetLeft(macroeditor::ExtMIDIButtonsLeft);
    MidiChanDecButton->SetLeft(macroeditor::ExtMIDIButtonsLeft);
    MIDIChannelLabel->SetLeft(macroeditor::ExtMIDILabelLeft);
    MIDIChannelIndicator->SetLeft(macroeditor::ExtMIDIIndicatorLeft);
    MIDIChannelCaption->SetLeft(macroeditor::ExtMIDICaptionLeft);
    ExternalValueLabel->SetLeft(macroeditor::ExtSourceCaptionLeft);
    ExternalValueLabel->SetWidth(40);
    ExternalActionCaption->Show();
    // MIDI and Zurozu triggers have no on or off, so these buttons make room for the second
    // number.
    ActionOnExternalButton->SetVisible(!numbered);
    ActionOffExternalButton->SetVisible(!numbered);
    ExternalActionCaption->SetVisible(!numbered);
    if (numbered) {
        for (TControl* c : std::initializer_list<TControl*>{MIDIChannelLabel, MIDIChannelIndicator, MidiChanIncButton,
                                                            MidiChanDecButton}) {
            c->SetLeft(c->Left() - 100);
            c->Show();
        }
        // The caption's shift depends on its text: 100 pixels for "MIDI Channel", 95 for the
        // shorter "Command".
        MIDIChannelCaption->SetLeft(MIDIChannelCaption->Left() - (midi ? 100 : 95));
        MIDIChannelCaption->Show();
    }
    ExternalValueLabel->SetCaption(t == matGPIOn || t == matGPIOff ? "GPI"
                                   : IsOSCButton(t)                 ? "OSC"
                                   : midi                           ? "PC"
                                   : zurozu                         ? "Device"
                                                                    : "");
    MIDIChannelCaption->SetCaption(midi ? "MIDI Channel" : zurozu ? "Command" : "MIDI channel");
    // 13. Another macro with the same external trigger.
    bool alsoUsed = false;
    if (CurrentMacro && ((t >= 1 && t <= 2) || IsOSCButton(t) || (t >= 128 && t <= 154))) {
        const tMacrosList& macros = MacrosList();
        // Stops at the first other macro with the same type and index; this macro's own place in
        // the list is passed over.
        for (int32_t k = 0; k < macros.Count() && !alsoUsed; ++k)
            alsoUsed = k != CurrentListIndex && macros.Items(k)->AssignedType == t && macros.Items(k)->AssignedIndex == i;
    }
    MacroAlreadyMappedLabel->SetCaption(alsoUsed ? "this trigger is also used by another macro" : "");
    MacroAlreadyMappedLabel->SetVisible(alsoUsed);
    // 14. The conditions' channels.
    if (CurrentMacro && CurrentMacro->TriggerList) {
        tConsole* console = Console();
        // One entry is added for every condition, null when the channel can't be found. Leaving
        // one out would shift the rows in FillChannelListGrid, which reads both lists by the same
        // index.
        for (tMacroTriggerRec* c : *CurrentMacro->TriggerList)
            ConditionalChannelList.Add(console ? console->FindChannelID(c->ChannelID()) : nullptr);
    }
    if (CurrentMacro && CurrentMacro->TriggerList) {
        // Conditions are entered in the trigger list only while the macro's type is conditional
        // and the enable button is on. With another type they are taken out, though the macro
        // keeps them in its own TriggerList.
        if (IsConditionalType(t) && FaderStartsButton->Value() != 0)
            for (tMacroTriggerRec* c : *CurrentMacro->TriggerList) AddToMacroTriggerList(CurrentMacro, *c);
        if (!IsConditionalType(t) && CurrentMacro->TriggerList->Count() > 0) RemoveFromMacroTriggerList(CurrentMacro);
    }
    FillChannelListGrid();
    // 18., 19. ANY/ALL, and the conditional trigger button by the type.
    const bool sameSwitch = CurrentMacro && MacrosList().ContainsSameAssignedTrigger(CurrentMacro);
    if (IsConditionalType(t)) {
        SetQuietly(AnyFaderStartButton, i == 0);
        SetQuietly(AllFaderStartButton, i == 1);
        if (FaderStartsPanel->Visible()) {
            AssigningChannelMacro = t;
            SetQuietly(FaderStartsButton, true);
            FaderStartsButton->SetCaption("enabled");
        }
    } else {
        FaderStartsPanel->Show();
        SetQuietly(FaderStartsButton, false);
        FaderStartsButton->SetCaption("disabled");
    }
    if (sameSwitch) {
        SetQuietly(AllFaderStartButton, false);
        SetQuietly(AnyFaderStartButton, true);
        // Written straight into the macro, so the stored choice agrees with the buttons, which now
        // show ANY.
        if (IsConditionalType(t)) CurrentMacro->AssignedIndex = 0;
    }
    AllFaderStartButton->SetEnabled(!sameSwitch);
    // 15., 16. The tick on the page of the trigger and the assigned-to colour.
    ActivePage = PageOfTrigger(t);
    // The tick on the tabs depends on the type, so they are drawn again when it has changed. This
    // has to be compared before the new type is noted.
    if (t != ConditionalAssignedType) PageControl1->Invalidate();
    ConditionalAssignedType = t;
    PageControl1->SetActivePageIndex(PageControl1->ActivePageIndex());
    MacroAssignedToLabel->SetColor(t != matNone ? ScaleColour(FormColour, 1.2f) : TColor(0x8080FF));
    // 17.
    AreaFrame->Hide();
}

// Opens the page that belongs to a trigger type. A type without a page leaves the present page
// open, unlike PageOfTrigger, which falls back to page 0.
void TMacroEditorForm::SetPageControl(uint8_t AssignedType) {
    int32_t page = -1;
    switch (AssignedType) {
        case 0: case matSmartKeyOn: case matSmartKeyOff: page = 0; break;
        case matGPIOn: case matGPIOff: case matOSCOn: case matOSCOff: page = 1; break;
        case matFKey: case matPrevNext: case matAudioMaster: page = 3; break;
        case mtkRises: case mtkFalls: case mtkSwitchedOn: case mtkSwitchedOff: page = 4; break;
        case matSnapshots: page = 2; break;
        default: if (AssignedType >= 128 && AssignedType <= 154) page = 1; break;
    }
    if (page >= 0) PageControl1->SetActivePageIndex(page);
    // Called directly, so the page is sent out even when its index didn't change.
    PageControl1Change(PageControl1);
}

void TMacroEditorForm::PageControl1Change(TObject* /*Sender*/) {
    // Keeps a page that was set by ShowTriggerPage from being sent out again as if the user had
    // chosen it.
    if (FSetting) return;
    TriggerPageCommand(PageControl1->ActivePageIndex(), true);
}

// ---- Smart keys ----

void TMacroEditorForm::CheckReservedForTransport() {
    // One bit for each bank. If the shown bank is reserved, the bank below is shown instead, or
    // bank 1 in place of bank 0: with bit 2 set, bank 2 becomes bank 1. Buttons of reserved banks
    // can't be pressed.
    const uint16_t reserved = MacrosList().ReservedForTransport;
    if (SmartKeyBank >= 0 && SmartKeyBank < 16 && (reserved >> SmartKeyBank) & 1) SmartKeyBank = SmartKeyBank == 0 ? 1 : SmartKeyBank - 1;
    for (int32_t b = 0; b < 8; ++b) MacroButtons[size_t(b)]->SetEnabled(((reserved >> b) & 1) == 0);
}

// Lights the shown bank's button and, if the macro is on a smart key of that bank, the key itself.
// IsType tells whether the macro's trigger is of the kind now shown; without it no key lights,
// whatever the index.
void TMacroEditorForm::SetSmartKeys(bool IsType, int32_t Index) {
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    for (int32_t b = 0; b < 8; ++b) SetQuietly(MacroButtons[size_t(b)], SmartKeyBank == b);
    for (int32_t k = 0; k < ShownSmartKeys; ++k) {
        // The index counts keys through all banks: with 10 keys to a bank, index 23 is key 3 of
        // bank 2. n is tested first, so the divisions aren't reached when it is 0.
        const bool on = n > 0 && IsType && Index / n == SmartKeyBank && Index % n == k;
        SmartBevels[size_t(k)]->SetColor(on ? TColor(0x00FFFF) : TColor(0x1E1E1E));
        SetQuietly(SmartKeyButtons[size_t(k)], on);
    }
    DrawSmartKeys();
}

// Draws name and colour of the macros on the shown bank's keys. On and off are separate
// assignments, so the OFF button chooses which of the two sets is seen.
void TMacroEditorForm::DrawSmartKeys() {
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    if (n <= 0) return;
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    std::array<bool, ShownSmartKeys> taken{};
    for (const tMacroRec* m : MacrosList()) {
        if (m->AssignedType != shown || m->AssignedIndex / n != SmartKeyBank) continue;
        const int32_t k = m->AssignedIndex % n;
        // A surface may have more keys to a bank than the editor draws.
        if (k >= ShownSmartKeys) continue;
        taken[size_t(k)] = true;
        SmartKeyButtons[size_t(k)]->SetColor(m->Colour);
        DrawMacroLabelText(*SmartKeyButtons[size_t(k)], m->Name.str());
    }
    // Keys that no macro took are blanked, so names from the bank shown before don't remain. Keys
    // beyond the surface's own number are left alone.
    for (int32_t k = 0; k < std::min(n, ShownSmartKeys); ++k) {
        if (taken[size_t(k)]) continue;
        SmartKeyButtons[size_t(k)]->SetColor(0x181818);
        DrawMacroLabelText(*SmartKeyButtons[size_t(k)], "");
    }
}

void TMacroEditorForm::MacroButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    // The button's MessageHeader is the bank number. This only changes the view; the assignment
    // changes when a key is pressed.
    SmartKeyBank = int32_t(static_cast<tPXButton32*>(Sender)->MessageHeader);
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    SetSmartKeys(CurrentMacro->AssignedType == shown, CurrentMacro->AssignedIndex);
}

void TMacroEditorForm::ActionOnOffButtonChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    // The other button gets the opposite state, so one of the pair is on whether this one was
    // pressed or released. The macro keeps its assignment: the pair chooses which set of keys is
    // shown and which type the next key press assigns.
    SetQuietly(pressed == ActionOnButton ? ActionOffButton : ActionOnButton, pressed->Value() == 0);
    if (!CurrentMacro) return;
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    SetSmartKeys(CurrentMacro->AssignedType == shown, CurrentMacro->AssignedIndex);
}

void TMacroEditorForm::SmartKeyButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    auto* key = static_cast<tPXButton32*>(Sender);
    // Releasing the lit key removes the assignment.
    if (key->Value() == 0) {
        AssignTrigger(0);
        return;
    }
    if (n <= 0) return;
    const uint8_t type = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    // The key's number within the bank becomes an index through all banks: 10 keys, bank 2, key 3
    // gives 23. SetSmartKeys splits it again the same way.
    AssignTrigger(MacroTriggerValue(type, uint8_t(n * SmartKeyBank + int32_t(key->MessageHeader))));
}

void TMacroEditorForm::ChangeColour(int32_t Dir) {
    if (!CurrentMacro) return;
    // Steps from the palette entry nearest to the present colour, so a colour outside the palette
    // moves onto it. The clamp holds the ends, 1 and 25, without wrapping, and entry 0 isn't
    // offered.
    const int32_t index = std::clamp(int32_t(NearestLCDColour(CurrentMacro->Colour)) + Dir, 1, 25);
    // Set in the macro at once as well as sent, so the next step starts from the new colour.
    CurrentMacro->Colour = LCDPalette[size_t(index)];
    MacroColourCommand(CurrentListIndex, int32_t(CurrentMacro->Colour), true);
    MacroColourButton->SetColor(CurrentMacro->Colour);
}

// ---- External triggers ----

void TMacroEditorForm::GPIOSCMacroButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    const uint8_t t = CurrentMacro->AssignedType;
    // Pressing the source that the macro already uses removes the assignment.
    if ((pressed == GPIMacroButton && (t == matGPIOn || t == matGPIOff)) || (pressed == OSCMacroButton && IsOSCButton(t))) {
        AssignTrigger(0);
        return;
    }
    // An open number editor is closed first, while the source that its number belongs to is still
    // the lit one.
    for (tPXLabel32* l : {GPIValueLabel, MIDIChannelLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    SetQuietly(pressed == GPIMacroButton ? OSCMacroButton : GPIMacroButton, false);
    SetQuietly(MIDIMacroButton, false);
    LastGPIOSCButton = pressed;
    // Step 0 assigns the chosen source. As the macro's present type is of another source,
    // ChangeGPI starts at the first input.
    ChangeGPI(0);
}

void TMacroEditorForm::MIDIMacroButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (CurrentMacro->AssignedType >= 128 && CurrentMacro->AssignedType <= 143) {
        AssignTrigger(0);
        return;
    }
    if (GPIValueLabel->Editor) GPIValueLabel->EditorExit(GPIValueLabel->Editor);
    // ChangeGPI reads the channel from this label, so it is set to 1 first; a number left by
    // another source would otherwise become the MIDI channel.
    MIDIChannelLabel->SetCaption("1");
    SetQuietly(OSCMacroButton, false);
    SetQuietly(GPIMacroButton, false);
    LastGPIOSCButton = MIDIMacroButton;
    ChangeGPI(0);
}

void TMacroEditorForm::SoundDevicesMacroButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (CurrentMacro->AssignedType >= 144 && CurrentMacro->AssignedType <= 154) {
        AssignTrigger(0);
        return;
    }
    if (GPIValueLabel->Editor) GPIValueLabel->EditorExit(GPIValueLabel->Editor);
    // Both labels start at 1, and ChangeGPI reads the device from the GPI label: 143 + 1 gives
    // type 144.
    MIDIChannelLabel->SetCaption("1");
    GPIValueLabel->SetCaption("1");
    SetQuietly(OSCMacroButton, false);
    SetQuietly(GPIMacroButton, false);
    // ChangeGPI takes the first lit button in the order GPI, OSC, MIDI, Zurozu, so the other three
    // must be off for this source to be chosen.
    SetQuietly(MIDIMacroButton, false);
    LastGPIOSCButton = SoundDevicesMacroButton;
    ChangeGPI(0);
}

namespace {
// A label's whole number, or nothing.
std::optional<int32_t> LabelNumber(const tPXLabel32& Label) {
    // The whole text has to be a number: "12" gives 12, while "12a", " 12", "+12" and an empty
    // label give nothing.
    const std::string& text = Label.Caption();
    int32_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}
} // namespace

// Assigns the lit source, with its index moved by Dir. 0 assigns the present index again or starts
// a newly chosen source. The source sets a type for on, a type for off and the number of inputs;
// for MIDI and Zurozu both types are the same, made from the channel or device label.
void TMacroEditorForm::ChangeGPI(int32_t Dir) {
    if (!CurrentMacro || !LastGPIOSCButton) return;
    tPXButton32* const sources[4] = {GPIMacroButton, OSCMacroButton, MIDIMacroButton, SoundDevicesMacroButton};
    // Assigning 0 turns all four buttons off; the source used last is then lit again, so the
    // number controls still have something to step.
    if (std::none_of(std::begin(sources), std::end(sources), [](tPXButton32* b) { return b->Value() != 0; }))
        SetQuietly(LastGPIOSCButton, true);
    int32_t onType = 0, offType = 0, count = 0;
    if (GPIMacroButton->Value() != 0) {
        onType = matGPIOn, offType = matGPIOff, count = LinkCalls().LocalIORelayCount();
    } else if (OSCMacroButton->Value() != 0) {
        onType = matOSCOn, offType = matOSCOff, count = 256;
    } else if (MIDIMacroButton->Value() != 0) {
        if (MIDIChannelLabel->Caption().empty()) MIDIChannelLabel->SetCaption("1");
        // The channel is part of the type: channel 3 gives 130. A label that isn't a number counts
        // as 1, and the clamp keeps the type within 128 to 143.
        onType = offType = 127 + std::clamp(LabelNumber(*MIDIChannelLabel).value_or(1), 1, 16);
        count = 128;
    } else if (SoundDevicesMacroButton->Value() != 0) {
        if (MIDIChannelLabel->Caption().empty()) MIDIChannelLabel->SetCaption("1");
        // The device comes from the GPI label, since the two labels change roles for this source.
        // Device 10 gives type 153.
        onType = offType = 143 + std::clamp(LabelNumber(*GPIValueLabel).value_or(1), 1, 10);
        count = 256;
    } else {
        return;
    }
    int32_t type = CurrentMacro->AssignedType, index = CurrentMacro->AssignedIndex;
    if (type == onType || type == offType) {
        // c is the input counted from 1. At the top it stays: with 8 inputs, index 7 and one step
        // up, c is 8 and the index remains 7.
        const int32_t c = std::clamp(index + 1 + Dir, 0, count);
        if (c > 0) {
            index = c - 1;
        } else {
            // A step below the first input goes on at the end, with the off type: from index 0 of
            // 8 the next is index 7, off. A single input stays at index 0.
            type = offType;
            if (index + 1 >= count) index = 0;
            else if (index <= 0) index = count - 1;
        }
    } else {
        type = ActionOffButton->Value() != 0 ? offType : onType;
        // A source the macro doesn't use yet starts at its first input, or at its last when
        // stepping down.
        index = Dir < 0 ? count - 1 : 0;
    }
    // No inputs of the kind: nothing to assign.
    if (count <= 0) return;
    AssignTrigger(MacroTriggerValue(uint8_t(type), uint8_t(std::clamp(index, 0, 255))));
}

void TMacroEditorForm::GPIValueLabelChange(TObject* /*Sender*/) {
    // For Zurozu this label is the device, which is part of the type and not the index.
    if (SoundDevicesMacroButton->Value() != 0) {
        ChangeSoundDevicesDeviceID(0);
        return;
    }
    if (!CurrentMacro) return;
    if (const std::optional<int32_t> n = LabelNumber(*GPIValueLabel)) {
        // The typed number counts from 1 and the index from 0. It is put in the macro first
        // because ChangeGPI starts from there: step 0 then limits it to the inputs there are and
        // sends it.
        CurrentMacro->AssignedIndex = uint8_t(*n - 1);
        ChangeGPI(0);
    } else {
        // Text that isn't a number is treated as a step below the first input.
        CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
    }
}

void TMacroEditorForm::GPIValueLabelValueChange(TObject* /*Sender*/) {
    const int32_t v = GPIValueLabel->Value();
    // 128 is the label's rest position, not a turn.
    if (v == 128) return;
    // Without the handler the way back to 128 doesn't raise another change; it is put back before
    // the step is made.
    TNotifyEvent handler = std::move(GPIValueLabel->OnValueChange);
    GPIValueLabel->SetValue(128);
    GPIValueLabel->OnValueChange = std::move(handler);
    const int32_t dir = v < 128 ? -1 : 1;
    // The label steps what it shows: the device, held in the type, for Zurozu, and the index for
    // the other sources.
    if (SoundDevicesMacroButton->Value() != 0) ChangeSoundDevicesDeviceID(dir);
    else ChangeGPI(dir);
}

void TMacroEditorForm::MIDIChannelLabelChange(TObject* /*Sender*/) {
    // Outside Zurozu the label is the MIDI channel, part of the type, and step 0 assigns it as
    // typed. For Zurozu it is the command number and goes into the index, as GPIValueLabelChange
    // does for the other sources.
    if (!CurrentMacro || SoundDevicesMacroButton->Value() == 0) {
        ChangeMIDIChannel(0);
        return;
    }
    if (const std::optional<int32_t> n = LabelNumber(*MIDIChannelLabel)) {
        CurrentMacro->AssignedIndex = uint8_t(*n - 1);
        ChangeGPI(0);
    } else {
        CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
    }
}

void TMacroEditorForm::MIDIChannelLabelValueChange(TObject* /*Sender*/) {
    const int32_t v = MIDIChannelLabel->Value();
    if (v == 128) return;
    TNotifyEvent handler = std::move(MIDIChannelLabel->OnValueChange);
    MIDIChannelLabel->SetValue(128);
    MIDIChannelLabel->OnValueChange = std::move(handler);
    const int32_t dir = v < 128 ? -1 : 1;
    // The reverse of GPIValueLabelValueChange: for Zurozu this label steps the index, otherwise
    // the channel.
    if (SoundDevicesMacroButton->Value() != 0) ChangeGPI(dir);
    else ChangeMIDIChannel(dir);
}

void TMacroEditorForm::NumberLabelMove(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    // A finger moving on a label hands it to the turn control, unless the label already has it.
    if (TouchTurnerCalls().TouchTurnerControl() != aLabel) AssignTouchTurn(aLabel, anIndicator);
}

// The first touch gives the label to the turn control; a touch on a label that already has it
// opens the editor for typing.
void TMacroEditorForm::NumberLabelTouch(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    if (TouchTurnerCalls().TouchTurnerControl() != aLabel) {
        AssignTouchTurn(aLabel, anIndicator);
        return;
    }
    aLabel->SetEditable(true);
    aLabel->Edit();
    // Levels (fader and meter points) are typed in dB, below zero too.
    if (aLabel == ConditionValueLabel && CurrentTrigger && macroeditor::IsLevelParameter(CurrentTrigger->ControlID.Parameter) &&
        aLabel->Editor)
        KeyPadAllowNegative(aLabel->Editor);
}

// Works the assign button of the macro list's form from here. The new value is set first, since
// the handler called next works with the button as it stands.
void TMacroEditorForm::BankLabelTouch(TObject* /*Sender*/) {
    TMacrosForm* list = MacrosForm();
    if (!list || !list->AssignButton) return;
    const bool on = list->AssignButton->Value() == 0;
    list->AssignButton->SetValue(on ? 1 : 0);
    list->AssignButtonChange(list->AssignButton);
    AssignMessage->SetCaption(on ? "press a channel LCD button to assign to" : "");
}

// Channel and program are both read from the labels, not from the macro, so the step applies to
// what is shown. Channel 3 with program 10 gives (127 + 3) * 256 + 9 = 33289. The channel stops at
// 1 and 16.
void TMacroEditorForm::ChangeMIDIChannel(int32_t Dir) {
    const std::optional<int32_t> program = LabelNumber(*GPIValueLabel), channel = LabelNumber(*MIDIChannelLabel);
    // Without two numbers there is no value to build, so the index is reset and ChangeGPI chooses
    // the trigger.
    if (!program || !channel) {
        if (CurrentMacro) CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
        return;
    }
    const int32_t c = std::clamp(Dir + *channel, 1, 16);
    AssignTrigger((127 + c) * 256 + ((*program - 1) & 0xFF));
}

// The counterpart of ChangeMIDIChannel, with the labels in their other roles. Device 2 with
// command 5 gives (143 + 2) * 256 + 4 = 37124. The device stops at 1 and 10.
void TMacroEditorForm::ChangeSoundDevicesDeviceID(int32_t Dir) {
    const std::optional<int32_t> command = LabelNumber(*MIDIChannelLabel), device = LabelNumber(*GPIValueLabel);
    if (!command || !device) {
        if (CurrentMacro) CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
        return;
    }
    const int32_t d = std::clamp(Dir + *device, 1, 10);
    AssignTrigger((143 + d) * 256 + ((*command - 1) & 0xFF));
}

void TMacroEditorForm::ChangeGPIorMIDI(int32_t Dir, bool IsGPI) {
    // ChangeGPI moves the index, whatever the source. The other number is part of the trigger type
    // and has its own method for each source.
    if (IsGPI) ChangeGPI(Dir);
    else if (CurrentMacro && SoundDevicesMacroButton->Value() != 0) ChangeSoundDevicesDeviceID(Dir);
    else ChangeMIDIChannel(Dir);
}

// On and off are two trigger types with the same index. A press on either button changes to the
// other type, as the macro's present type decides and not the button.
void TMacroEditorForm::ExternalOnOffButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    const uint8_t t = CurrentMacro->AssignedType;
    uint8_t to = t;
    switch (t) {
        case matGPIOn: to = matGPIOff; break;
        case matGPIOff: to = matGPIOn; break;
        case matOSCOn: to = matOSCOff; break;
        case matOSCOff: to = matOSCOn; break;
        // Other sources have no off type, so the pressed button is released and nothing is
        // assigned.
        default: SetQuietly(static_cast<tPXButton32*>(Sender), false); return;
    }
    AssignTrigger(MacroTriggerValue(to, CurrentMacro->AssignedIndex));
}

// ---- Other triggers, snapshots, firing ----

void TMacroEditorForm::OtherTriggerButtonChange(TObject* Sender, uint8_t Type) {
    if (FSetting || !CurrentMacro) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    // The button's MessageHeader is the index within the type, such as the number of the function
    // key. Releasing the button clears the assignment.
    AssignTrigger(b->Value() != 0 ? MacroTriggerValue(Type, uint8_t(b->MessageHeader)) : 0);
}

void TMacroEditorForm::SnaposhotsChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    Snaposhots->SetCaption(Snaposhots->Value() != 0 ? "enabled" : "disabled");
    // The index isn't used for this type. Which snapshots fire the macro is kept in the snapshots,
    // as SetAssignment links the selected ones.
    AssignTrigger(Snaposhots->Value() != 0 ? MacroTriggerValue(matSnapshots, 0) : 0);
}

void TMacroEditorForm::RecallButtonChange(TObject* /*Sender*/) {
    // Capture is released first, so that it is off by the time the macro's commands run.
    CaptureButton->SetValue(0);
    if (CurrentMacro) CommandList().Execute(MacroCommandSection, mcRecallMacro, CurrentListIndex, 0, true);
}

// Takes a new selection of snapshots and brings their links into line. Snapshots are linked only
// while the macro's trigger is the snapshot type; otherwise the selection is just kept for later.
void TMacroEditorForm::UpdateSnapshotsSelected(const std::vector<const tConsoleSnapshot*>& aList) {
    if (!CurrentMacro) return;
    SelectedSnapshots.Clear();
    tSnapshotList& snapshots = SnapshotList();
    // Each entry is looked up in the snapshot list, so one that has been deleted is left out.
    for (const tConsoleSnapshot* s : aList)
        if (const int32_t at = snapshots.IndexOf(s); at >= 0) SelectedSnapshots.Add(snapshots.Items(at));
    const bool assigned = CurrentMacro->AssignedType == matSnapshots;
    for (int32_t s = 0; s < snapshots.Count(); ++s) {
        tConsoleSnapshot* snapshot = snapshots.Items(s);
        const bool listed = SelectedSnapshots.IndexOf(snapshot) >= 0;
        // A snapshot that is selected gets this macro. One that isn't, but still points here, is
        // set to -1. Links to other macros aren't touched unless their snapshot is selected.
        if (listed && assigned) CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, CurrentListIndex, true);
        else if (snapshot->MacroIndex == CurrentListIndex)
            CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, -1, true);
    }
    SetSnapshotGrid();
    // With no snapshot left to fire it, the macro loses its snapshot trigger.
    if (SelectedSnapshots.Count() == 0 && assigned) AssignTrigger(0);
}

void TMacroEditorForm::EditSnapshotsListChange(TObject* /*Sender*/) {
    if (FSetting) return;
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, EditSnapshotsList->Value() != 0 ? 1 : 0,
                          true);
}

void TMacroEditorForm::OpenSnapshotList() {
    // One list at a time: while it is open, another call does nothing.
    if (MacroEditorImportList()) return;
    // The list works on this copy through a pointer, so SnapshotSelection is a member and stays in
    // place after this method ends. The editor's own selection changes when the list reports back.
    SnapshotSelection.assign(SelectedSnapshots.begin(), SelectedSnapshots.end());
    auto* list = CreateForm<TImportSnapshotsForm>(Owner(), &SnapshotList(), &SnapshotSelection, true);
    MacroEditorImportList() = list;
    // The list can outlast the editor, so both callbacks test the token before they use it.
    std::weak_ptr<bool> alive = AliveToken();
    list->OnSelectionChanged = [this, alive] {
        if (!alive.lock()) return;
        // The list changed its own selection: it is not shown the selection again.
        FSelectionFromList = true;
        UpdateSnapshotsSelected(SnapshotSelection);
        FSelectionFromList = false;
    };
    list->OnListClosed = [this, alive] {
        // The button goes off quietly, so that closing the list doesn't send the command to close
        // it.
        if (alive.lock()) SetQuietly(EditSnapshotsList, false);
    };
    // Beside the editor, on its left.
    list->SetBounds(std::max(0, Left() - list->Width()), Top(), list->Width(), list->Height());
    SetQuietly(EditSnapshotsList, true);
    list->Show();
}

// Fills the snapshot grid from SelectedSnapshots, in the snapshot order, and passes the selection
// on to the open list. The scope column gets no text, as DrawSnapshotScope paints it.
void TMacroEditorForm::SetSnapshotGrid() {
    const char* headings[4] = {"num", "name", "scope", "group"};
    SnapshotGrid->SetTopRow(0);
    for (int32_t r = 0; r < SnapshotGrid->RowCount(); ++r) SnapshotGrid->ClearRow(r);
    for (int32_t c = 0; c < 4; ++c) SnapshotGrid->SetCells(c, 0, headings[c]);
    std::vector<const tConsoleSnapshot*> sorted(SelectedSnapshots.begin(), SelectedSnapshots.end());
    // Stable, so snapshots that compare as equal keep the order in which they were selected.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const tConsoleSnapshot* a, const tConsoleSnapshot* b) { return CompareSnapshotOrder(a, b) < 0; });
    // The grid grows when needed but isn't made smaller; rows that are no longer used were cleared
    // above.
    if (int32_t(sorted.size()) + 1 > SnapshotGrid->RowCount()) SnapshotGrid->SetRowCount(int32_t(sorted.size()) + 1);
    const tSnapshotList& snapshots = SnapshotList();
    // Keeps the snapshot behind each row, row r at r - 1, for the cell drawing.
    SnapshotRows = sorted;
    for (size_t k = 0; k < sorted.size(); ++k) {
        const tConsoleSnapshot& snapshot = *sorted[k];
        const int32_t row = int32_t(k) + 1;
        const bool grouped = snapshot.IsGrouped();
        // A plus sign marks a snapshot that belongs to a group.
        SnapshotGrid->SetCells(0, row, std::string(grouped ? "+" : "").append(snapshots.SnapshotNumber(snapshots.IndexOf(&snapshot))));
        SnapshotGrid->SetCells(1, row, snapshot.Name.str());
        if (grouped && snapshots.Groups)
            SnapshotGrid->SetCells(3, row, std::to_string(snapshot.GroupNumber) + " " +
                                               snapshots.Groups->GroupName(snapshot.GroupNumber));
    }
    const int32_t page = std::max(1, SnapshotGrid->VisibleRowCount());
    SnapshotGridScroller->SetPageSize(page);
    // The range is at least a page, so a short list gives the scroller a valid end: 3 snapshots
    // with 8 visible rows give 7.
    SnapshotGridScroller->SetCurveMax(float(std::max(int32_t(sorted.size()), page) - 1));
    SnapshotGridScroller->SetValue(SnapshotGrid->TopRow());
    // The open list shows the same selection.
    if (TImportSnapshotsForm* list = MacroEditorImportList(); list && list->OnMacroEditor()) {
        // A change the list made itself is only drawn again there (its selection is already it).
        if (FSelectionFromList) {
            list->FillGrid();
            list->RepaintGrid();
        } else {
            // A change from elsewhere is copied into the list's selection before the list is shown
            // again. After a change by the list itself that copy is skipped, because the list is
            // still working on it.
            SnapshotSelection.assign(sorted.begin(), sorted.end());
            list->ShowList(&SnapshotList(), &SnapshotSelection);
            list->Show();
        }
    }
}

void TMacroEditorForm::SnapshotGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                            TGridDrawState State) {
    TCanvas& c = SnapshotGrid->Canvas();
    const std::string text = SnapshotGrid->Cells(ACol, ARow);
    // The pressed look needs more than the grid's selection: the cell has text, and the active
    // row's command belongs to the group shown.
    const bool pressed = (State & gdSelected) && CurrentType != 0 && !text.empty() && CurrentCommand &&
                         CurrentCommand->CommandGroup() == CurrentType;
    const TColor colour = SnapshotGrid->Color();
    c.Brush.Style = bsSolid;
    c.Brush.Color = ScaleColour(colour, pressed ? 1.3f : 1.8f);
    c.FillRect(Rect);
    c.Pen.Color = ScaleColour(colour, pressed ? 2.0f : 0.9f);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Right, Rect.Top);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Left, Rect.Bottom);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    // The text moves one pixel with the pressed look.
    const int32_t inset = pressed ? 4 : 3;
    c.Font = SnapshotGrid->Font();
    // A clear brush lets the text be drawn over the fill without a background box of its own.
    c.Brush.Style = bsClear;
    if (!text.empty()) c.TextOut(Rect.Left + inset, Rect.Top + inset, text);
    // A snapshot deleted since the grid was filled is not looked at.
    if (ACol == SnapshotScopeColumn && ARow >= 1 && ARow <= int32_t(SnapshotRows.size()) &&
        SnapshotList().IndexOf(SnapshotRows[size_t(ARow - 1)]) >= 0)
        DrawSnapshotScope(*SnapshotRows[size_t(ARow - 1)], ARow, Rect);
}

namespace {

// One cell: filled, four edges, and its text set in by Inset pixels.
void DrawEdgedCell(TCanvas& c, const TStringGrid& Grid, const TRect& Rect, const std::string& Text, TColor Fill,
                   TColor TopLeft, TColor BottomRight, int32_t Inset) {
    // The fill comes first, then the edges over it, top and left in one colour, bottom and right
    // in another. Right and bottom lie just outside the rectangle, so those edges are drawn one
    // pixel in.
    c.Brush.Style = bsSolid;
    c.Brush.Color = Fill;
    c.FillRect(Rect);
    c.Pen.Color = TopLeft;
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Right, Rect.Top);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Left, Rect.Bottom);
    c.Pen.Color = BottomRight;
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    c.Font = Grid.Font();
    c.Brush.Style = bsClear;
    if (!Text.empty()) c.TextOut(Rect.Left + Inset, Rect.Top + Inset, Text);
}

} // namespace

void TMacroEditorForm::CommandGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                           TGridDrawState State) {
    // Both command lists share this handler; any sender other than the second list is drawn as the
    // first.
    TStringGrid& g = Sender == SubCommandGrid ? *SubCommandGrid : *CommandGrid;
    const std::string text = g.Cells(ACol, ARow);
    // The commands grid shows its choice only while the active row's command is of the shown group.
    const bool pressed = (State & gdSelected) && CurrentType != 0 && !text.empty() &&
                         (&g == CommandGrid || (CurrentCommand && CurrentCommand->CommandGroup() == CurrentType));
    const TColor colour = g.Color();
    // A pressed cell swaps its edge colours, dark at the top left and light at the bottom right,
    // so it looks sunk in. Its text is set in one pixel further.
    if (pressed)
        DrawEdgedCell(g.Canvas(), g, Rect, text, ScaleColour(colour, 1.3f), ScaleColour(colour, 0.4f),
                      ScaleColour(colour, 1.6f), 4);
    else
        DrawEdgedCell(g.Canvas(), g, Rect, text, colour, ScaleColour(colour, 1.6f), ScaleColour(colour, 0.4f), 3);
}

void TMacroEditorForm::ChannelListGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                               TGridDrawState State) {
    TStringGrid& g = *ChannelListGrid;
    const std::string text = g.Cells(ACol, ARow);
    const TColor colour = g.Color();
    // The grid always has a selected row, so the mark also depends on a current condition. After a
    // removal CurrentTrigger is null and no row looks chosen.
    if ((State & gdSelected) && CurrentTrigger)
        DrawEdgedCell(g.Canvas(), g, Rect, text, ScaleColour(colour, 1.3f), ScaleColour(colour, 0.4f),
                      ScaleColour(colour, 1.6f), 4);
    else
        DrawEdgedCell(g.Canvas(), g, Rect, text, ARow == 0 ? ScaleColour(colour, 0.8f) : colour, colour, colour, 3);
}

// Paints the scope column as a row of coloured squares, one place for each scope, so the same
// scope lines up through all rows.
void TMacroEditorForm::DrawSnapshotScope(const tConsoleSnapshot& Snapshot, int32_t ARow, const TRect& Rect) {
    // The overview's pictures, in its order; a scope that is off leaves its place blank.
    constexpr int32_t size = TSnapshotOverviewForm::IconSize, shown = 10, cueEngine = 12;
    TCanvas& c = SnapshotGrid->Canvas();
    // The selected row's pictures move by one pixel.
    const int32_t shift = ARow == SnapshotGrid->Row() ? 1 : 0;
    const int32_t top = Rect.Top + (Rect.Height() - size) / 2 + shift;
    const uint32_t icons = TSnapshotOverviewForm::ScopeIcons(Snapshot);
    const auto draw = [&](int32_t Position, int32_t X) {
        // Places count from 1 and bits from 0: place 3 is bit 2.
        if (!(icons & (1u << (Position - 1)))) return;
        c.Brush.Style = bsSolid;
        c.Brush.Color = TSnapshotOverviewForm::IconColour(Position);
        c.FillRect(TRect{X + 1, top + 1, X + size - 1, top + size - 1});
    };
    int32_t x = Rect.Left + 6 + shift;
    // x moves on even when nothing is drawn, which is what keeps the blank places.
    for (int32_t p = 1; p <= shown; ++p, x += size + 1) draw(p, x);
    // Place 12 follows directly after the tenth with one extra pixel of space, and only where that
    // control is available.
    if (TransformSnapshotControl()) draw(cueEngine, x + 1);
}

bool TMacroEditorForm::TransformSnapshotControl() { return MacroFormCalls().TransformSnapshotControl(); }

// A macro that contains command 660 with sub-ID 2 may not be fired by the audio master buttons: an
// assignment of that type is cleared and both buttons are disabled. Controller rows are passed
// over before their IDs are read.
void TMacroEditorForm::CheckAudioMasterButtons() {
    bool switches = false;
    if (CurrentMacro)
        for (const tMacroCommandRec* c : *CurrentMacro->CommandList)
            if (!macroeditor::IsControllerGroup(c->CommandGroup()) && macroeditor::RowCommandID(*c) == 660 && macroeditor::RowCommandSubID(*c) == 2) switches = true;
    if (switches && CurrentMacro->AssignedType == matAudioMaster) AssignTrigger(0);
    MacroAudioMasterAButton->SetEnabled(!switches);
    MacroAudioMasterBButton->SetEnabled(!switches);
}

// A negative row refreshes the pages and leaves the selection alone. Otherwise the list is filled
// first, by SetAssignment, because the row can only be selected once the grid has enough rows.
void TMacroEditorForm::ConditionsChanged(int32_t CurrentRow, bool /*ShowValue*/, bool /*RefillList*/) {
    if (CurrentRow >= 0) ActiveConditionalRow = CurrentRow;
    SetAssignment();
    if (CurrentRow >= 0) {
        // The heading can't be selected, so row 0 moves the grid to row 1, while
        // ChangeConditonalChannel still gets 0 and clears the current condition.
        if (ChannelListGrid->RowCount() > CurrentRow) ChannelListGrid->SetRow(std::max(CurrentRow, 1));
        ChangeConditonalChannel(CurrentRow);
    }
}

void TMacroEditorForm::SelectConditionRow(int32_t Row) {
    // The grid is enlarged if the row isn't there yet, so the row can be set even before the list
    // has been filled with it.
    if (ChannelListGrid->RowCount() < Row + 1) ChannelListGrid->SetRowCount(Row + 1);
    ActiveConditionalRow = Row;
    // A heading row isn't set in the grid, but it still goes to ChangeConditonalChannel, which
    // then leaves no current condition.
    if (Row >= ChannelListGrid->FixedRows()) ChannelListGrid->SetRow(Row);
    ChangeConditonalChannel(Row);
    ChannelListGrid->Invalidate();
}

void TMacroEditorForm::ShowTriggerPage(int32_t Page) {
    // Shown as asked: nothing goes back to the network.
    const bool keep = FSetting;
    FSetting = true;
    PageControl1->SetActivePageIndex(Page);
    FSetting = keep;
    // Runs with the flag back at its earlier state, so the pages are refreshed in the same way as
    // after any other change.
    SetAssignment();
}


} // namespace zx
