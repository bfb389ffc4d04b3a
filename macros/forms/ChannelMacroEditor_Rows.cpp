// The channel macro editor's selection grid (the current macro's commands, one per row, with
// headings and editable columns that follow the current row) and its channel grid (the
// channels whose slots carry the macro).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/forms/ChannelMacroEditor.h"
#include "macros/forms/MacroValueEditing.h"

namespace zx {

namespace {

// Without a precision argument, std::to_chars gives the shortest text that reads back as the same
// float, so 0.1f shows as "0.1" rather than a long run of digits. It writes no terminating zero,
// so the string must be built up to r.ptr.
std::string CmeFloatText(float Value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, r.ptr);
}

// Besides off and on, -1 stands for toggle. Other numbers are shown as they are, so 7 gives "7"
// and an unexpected value stays visible.
std::string CmeSwitchText(int32_t V) {
    switch (V) {
        case -1: return "toggle";
        case 0: return "off";
        case 1: return "on";
        default: return std::to_string(V);
    }
}

// Pads with zeros to eight upper-case digits, so 255 becomes "000000FF". The buffer needs nine
// bytes including the terminator.
std::string CmeHex8(uint32_t V) {
    char b[12];
    std::snprintf(b, sizeof b, "%.8X", V);
    return b;
}

// The lookup uses just the low 16 bits, while the fallback prints the full 32-bit value. With
// 0x00010005 the channel sought is 5, and if there is no console or no such channel the text is
// "00010005".
std::string CmeChannelTitleOrHex(int32_t Value) {
    const tConsole* console = Console();
    const tChannel* ch = console ? console->FindChannelID(uint16_t(Value & 0xFFFF)) : nullptr;
    return ch ? ch->DataRec.Title.str() : CmeHex8(uint32_t(Value));
}

// Splits rows into two kinds: groups 1 to 24 address a controller on a channel, the rest are read
// as commands through IDhi and IDlo. Headings, row text and cell selection share this test, so
// they must agree on the range.
bool CmeRowsControllerGroup(uint16_t G) { return G >= 1 && G <= 24; }

// The value of a registered command as its data type shows it.
std::string CmeRegisteredValueText(const tCommandRec& R, const tChMacroCommandRec& C) {
    switch (R.DataType) {
        case mdtFloat: return CmeFloatText(C.FloatValue());
        case mdtChannelID: return CmeChannelTitleOrHex(C.IntValue());
        case mdtString: return C.StringValue();
        default: {
            const int32_t v = C.IntValue();
            // The order of these tests matters. A named value wins over the range checks; a 0 to 1
            // range then reads as a switch, so -1 becomes "toggle"; a range of 0 to 0 means there
            // is no value to show and the cell stays blank.
            if (v >= 0 && v < int32_t(R.ValueNames.size())) return R.ValueNames[size_t(v)].str();
            if (R.MinValue == 0 && R.MaxValue == 1) return CmeSwitchText(v);
            if (R.MinValue == 0 && R.MaxValue == 0) return "";
            return std::to_string(v);
        }
    }
}

// Indexed directly by the low ID of a 4072 command, which runs from 1 to 8. The blank entry at 0
// keeps the others aligned, so entries must not be reordered.
constexpr const char* CmeMurrenAddresses[9] = {"",           "/transport_play", "/transport_stop", "/rewind",
                                            "/ffwd",      "/goto_start",     "/rec_enable_toggle",
                                            "/add_marker", "/marker"};

} // namespace

// Gives 0 when there is no macro or no list. A row that passes a check against this count can
// therefore use CurrentChMacro and its CommandList without further null tests.
int32_t TChannelMacroEditorForm::CommandCount() const {
    return CurrentChMacro && CurrentChMacro->CommandList ? CurrentChMacro->CommandList->Count() : 0;
}

// Counts the whole rows that fit below the heading. A height of 202 with a 20 pixel heading and 18
// pixel rows gives (202 - 2 - 20) / 18 = 10. Both limits of 1 matter: one avoids division by zero,
// the other keeps a page of at least one row in a very small grid.
int32_t TChannelMacroEditorForm::SelectionPageRows() const {
    return std::max(1, (SelectionGrid->Height() - 2 - SelectionGrid->RowHeights(0)) /
                           std::max(1, SelectionGrid->DefaultRowHeight()));
}

// The grid gets at least a page of rows, so a short macro still fills the visible area. With 3
// commands and a page of 10 there are 10 rows below the heading, 7 of them without a command, and
// the scroller's maximum is 10 as well.
void TChannelMacroEditorForm::SizeSelectionGrid() {
    const int32_t fixed = SelectionGrid->FixedRows(), page = SelectionPageRows();
    const int32_t rows = std::max(page, CommandCount());
    SelectionGrid->SetRowCount(fixed + rows);
    SelectionScroller->SetPageSize(page);
    SelectionScroller->SetCurveMin(0);
    SelectionScroller->SetCurveMax(float(rows));
}

// Starts below the fixed rows, so the headings survive. FillSelectionGrid calls this before
// resizing, which means the rows of the previous macro are the ones cleared.
void TChannelMacroEditorForm::ClearSelectionCells() {
    for (int32_t r = SelectionGrid->FixedRows(); r < SelectionGrid->RowCount(); ++r) SelectionGrid->ClearRow(r);
}

// Finds a controller that can stand for the ID when its value is formatted or its type is checked.
// Channel 0 means no particular channel (the grid shows "*"), so for the listed types the first
// channel of the group answers. The result is null without a console, for a missing or empty
// group, or when the lookup finds nothing, and callers must handle that.
tController* TChannelMacroEditorForm::FindExampleController(const tControlID& ID) {
    tConsole* console = Console();
    if (!console) return nullptr;
    if (ID.Channel == 0) {
        switch (ID.ChannelType) {
            case 1: case 5: case 6: case 16: case 18: {
                const tGroup* group = console->FindGroup(ID.ChannelType);
                if (!group || group->Count() == 0) return nullptr;
                return group->Items(0)->FindController(ID);
            }
            default: break;
        }
    }
    return console->FindController(ID);
}

// Sets both the heading texts and SelectionEditColumns, the set that decides which cells may be
// edited. It takes the row as an argument because SelectionGridSelectCell calls it while the grid
// still reports the old row. For a row without a command it returns early, leaving the previous
// headings and columns in force.
void TChannelMacroEditorForm::SetHeadings(int32_t ARow) {
    const int32_t at = ARow - SelectionGrid->FixedRows();
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    const tChMacroCommandRec& c = *CurrentChMacro->CommandList->Items(at);
    // A null pointer leaves that heading as it was, while an empty string blanks it.
    const auto heads = [this](const char* a, const char* b, const char* d, const char* e, const char* f) {
        const char* h[5] = {a, b, d, e, f};
        for (int32_t col = 0; col < 5; ++col)
            if (h[col]) SelectionGrid->SetCells(col, 0, h[col]);
    };
    // Replaces the whole set instead of adding to it, so a later call for a special command fully
    // overrides the default columns.
    const auto edit = [this](std::initializer_list<int32_t> Cols) {
        SelectionEditColumns.reset();
        for (int32_t k : Cols) SelectionEditColumns.set(size_t(k));
    };
    const uint16_t group = c.CommandGroup();
    const tControlID id = c.ControlID();
    if (group == 0) {
        heads("", "", "", "", "");
        edit({});
        return;
    }
    if (CmeRowsControllerGroup(group)) {
        heads("Channel Type", "From", "To", "Controller", "Value");
        if (group == ctFX) edit({4});
        else edit({1, 2, 4});
        // The value column loses its editing again when no example controller exists, when that
        // controller's Lib has data type 2, or for parameter 4 of the fader module. This must
        // follow the edit calls above, since they rebuild the set.
        const tController* example = FindExampleController(id);
        if (!example || (example->Lib && example->Lib->DataType == 2) || (id.Module == mtFader && id.Parameter == 4))
            SelectionEditColumns.reset(4);
        return;
    }
    const uint16_t ID = id.IDhi(), Sub = id.IDlo();
    switch (group) {
        case 205:
            // Sub 240 is tested first because it has its own hex column and must not fall through
            // to the byte count. For the others, a count of 2 from MIDIDataByteCount drops the
            // fourth column from both the headings and the editable set.
            if (Sub == 240) {
                heads("Command", "Port", "", "Hex", "");
                edit({1, 3});
            } else if (MIDIDataByteCount(uint8_t(Sub & 0xFF)) == 2) {
                heads("Command", "Port", "Chan", "", "Value");
                edit({1, 2, 4});
            } else {
                heads("Command", "Port", "Chan", "Note/Controller", "Value");
                edit({1, 2, 3, 4});
            }
            return;
        case 208:
            if (Sub == 201) {
                heads("Command", "", nullptr, nullptr, nullptr);
                edit({});
                SelectionGrid->SetEditorMode(false);
            } else {
                heads("Command", "Num", nullptr, nullptr, nullptr);
                edit({1});
            }
            return;
        case MacroOSCGroup:
            heads("OSC Address", nullptr, "Type", "Data", "Device");
            edit({0, 3, 4});
            return;
        case 210:
            heads("Macro", "", "Device", "Command", "");
            edit({2, 3});
            return;
        case 212:
            heads("OSC command", "", "type", "value", "");
            if (Sub == 8) edit({3});
            else edit({});
            return;
        default: break;
    }
    // General layout for the remaining commands. The branches below change just the headings that
    // differ and, where needed, call edit again; ID 411, for example, moves editing from column 4
    // to column 3 for its file name.
    heads("Command", "", "", "", "Value");
    edit({4});
    if ((group == 203 && ID == 3201) || ID == 3201) {
        SelectionGrid->SetCells(1, 0, "Solo");
        edit({1, 4});
    } else if (ID == 411 || ID == 419 || ID == 421 || ID == 431 || ID == 432 || ID == 436) {
        SelectionGrid->SetCells(3, 0, "Filename");
        SelectionGrid->SetCells(4, 0, "");
        edit({3});
    } else if (ID == 913) {
        SelectionGrid->SetCells(1, 0, "X");
        SelectionGrid->SetCells(2, 0, "Y");
        SelectionGrid->SetCells(4, 0, "");
        edit({1, 2});
    } else if (ID == 1700 && Sub == 12) {
        SelectionGrid->SetCells(2, 0, "Screen");
        SelectionGrid->SetCells(3, 0, "Layer");
        SelectionGrid->SetCells(4, 0, "Bank");
        edit({2, 3, 4});
    } else if (ID == 1800 && Sub == 202) {
        SelectionGrid->SetCells(3, 0, "Name");
    } else if (ID == 1816 && (Sub == 121 || Sub == 122)) {
        SelectionGrid->SetCells(1, 0, "GPO");
        edit({1, 4});
    } else if (ID == 1910 && Sub == 220) {
        SelectionGrid->SetCells(1, 0, "Set");
        edit({1, 4});
    } else if (ID == 1920) {
        SelectionGrid->SetCells(1, 0, "CG");
        edit({1, 4});
    }
}

// Rebuilds the grid from the current macro, then brings the value label, CurrentCommand and the
// headings in line with the selected row. Column texts come from two places: this method writes
// names and channel numbers, and FillSelectionGridRow writes the values, so the order of the calls
// decides which text remains.
void TChannelMacroEditorForm::FillSelectionGrid() {
    ClearSelectionCells();
    if (CurrentChMacro) {
        SizeSelectionGrid();
        const int32_t fixed = SelectionGrid->FixedRows();
        tChMacroCommandList& commands = *CurrentChMacro->CommandList;
        for (int32_t i = 0; i < commands.Count(); ++i) {
            tChMacroCommandRec& c = *commands.Items(i);
            const int32_t row = i + fixed;
            const tControlID id = c.ControlID();
            const tCommandElement* e = FindElement(c.CommandGroup(), id, c.MinSubType());
            // A command without an element is not necessarily empty. In a controller group
            // FillSelectionGridRow can still name it from an example controller, and it writes
            // "<empty>" itself if that fails.
            if (!e) {
                if (CmeRowsControllerGroup(c.CommandGroup())) FillSelectionGridRow(row);
                else SelectionGrid->SetCells(0, row, "<empty>");
                continue;
            }
            if (e->CommandGroup > 24) {
                // Filling can modify the macro: an OSC command with another data type is switched
                // to mdtString here, before its row is built from its string value.
                if (e->CommandGroup == MacroOSCGroup && c.DataType() != mdtString) c.SetDataType(mdtString);
                // A temporary setting while the row is filled. The assignment after the loop
                // points CurrentCommand back to the selected row.
                CurrentCommand = &c;
                FillSelectionGridRow(row);
                // Written after FillSelectionGridRow so that the element's name replaces the
                // registered description in column 0. OSC rows are left out because their column 0
                // holds the address.
                if (e->CommandGroup != MacroOSCGroup) SelectionGrid->SetCells(0, row, e->isHeader && e->CommandGroup == 0 ? "<empty>" : e->Name);
            } else {
                SelectionGrid->SetCells(0, row, ChannelTypeConsts(uint8_t(c.CommandGroup())).DisplayName);
                SelectionGrid->SetCells(3, row, e->isHeader && e->CommandGroup == 0 ? "<empty>" : e->Name);
                // A non-zero channel shows its index and the record's Index as the From and To
                // columns. Channel 0 shows "*" and an empty To.
                if (id.Channel != 0) {
                    SelectionGrid->SetCells(1, row, std::to_string(ChannelIndexOfID(id)));
                    SelectionGrid->SetCells(2, row, std::to_string(c.Index()));
                } else {
                    SelectionGrid->SetCells(1, row, "*");
                    SelectionGrid->SetCells(2, row, "");
                }
                FillSelectionGridRow(row);
            }
        }
        const int32_t col = SelectionGrid->Col(), at = SelectionGrid->Row() - fixed;
        if ((col == 0 || col == 3 || col == 4) && at >= 0 && at < commands.Count()) {
            const uint16_t g = commands.Items(at)->CommandGroup();
            // For these groups the label repeats the value in column 4, even when the selected
            // cell is in column 0 or 3. For other groups it is cleared.
            const bool follows = g <= 6 || g == 12 || g == 16 || g == 18;
            ValueLabel->SetCaption(follows ? SelectionGrid->Cells(4, SelectionGrid->Row()) : "");
        }
        // The selection may sit on a filler row below the last command, in which case there is no
        // current command.
        CurrentCommand = at >= 0 && at < commands.Count() ? commands.Items(at) : nullptr;
    }
    SetHeadings(SelectionGrid->Row());
    SelectionGrid->Invalidate();
}

// Writes the texts of one row by one of two routes: controller groups return early after their
// value, and other commands go on to the layouts chosen by ID. It depends on SelectionEditColumns
// only for the label update at the end.
void TChannelMacroEditorForm::FillSelectionGridRow(int32_t ARow) {
    const int32_t at = ARow - SelectionGrid->FixedRows();
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) return;
    const tChMacroCommandRec& c = *CurrentChMacro->CommandList->Items(at);
    const uint16_t group = c.CommandGroup();
    const tControlID id = c.ControlID();
    // Cells written through this helper are cut to 31 characters.
    const auto set = [this, ARow](int32_t Col, const std::string& T) { SelectionGrid->SetCells(Col, ARow, T.substr(0, 31)); };
    if (CmeRowsControllerGroup(group)) {
        const tCommandElement* e = FindElement(group, id, c.MinSubType());
        // The stored ID carries a channel index, so outside the FX group the high part is replaced
        // by the channel ID derived from group and index before the lookup. With channel 0 the
        // unchanged ID is passed on, which lets FindExampleController choose a channel of that
        // type.
        tControlID lookup = id;
        if (group != ctFX) lookup.SetIDhi(ChannelIDOfIndex(uint8_t(group), id.Channel));
        tController* example = FindExampleController(id.Channel == 0 ? id : lookup);
        if (!e) {
            if (!example) {
                set(0, "<empty>");
                for (int32_t k = 1; k <= 4; ++k) set(k, "");
                return;
            }
            set(0, ChannelTypeConsts(id.ChannelType).DisplayName);
            set(3, GetName(*example, true, false).str());
            set(1, id.Channel != 0 ? std::to_string(ChannelIndexOfID(id)) : "*");
            set(2, id.Channel != 0 ? std::to_string(c.Index()) : "");
        }
        const float v = c.FloatValue();
        if ((id.Module == mtOutputRouting && (id.Parameter == 63 || id.Parameter == 254)) ||
            (id.Module == mtCR && id.Parameter == 111)) {
            // The float's storage holds an integer here, so its bits are copied and not converted.
            // The sign gives the prefix and the magnitude the socket. Bits of -5 read as a float
            // are not a number, so v > 0 is false and the text is "-" plus the name of socket 5;
            // bits of 5 are a tiny positive float and give "+". Without a console the sign stands
            // alone.
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            const tConsole* console = Console();
            set(4, std::string(v > 0 ? "+" : "-") + (console ? console->FindSocketName(std::abs(bits)) : ""));
        } else if (id.Module == mtGroupSend && id.Parameter == 9) {
            set(4, CmeSwitchText(int32_t(std::lround(v))));
        } else if (example) {
            set(4, c.DataType() == mdtString ? c.StringValue() : GetStringValue(*example, false, v).str());
        } else {
            set(4, CmeSwitchText(int32_t(std::lround(v))));
            // No controller to ask: the row read as a console command, when there is one.
            if (const tCommandRec* registered = CommandList().Find(id.IDhi(), id.IDlo())) {
                set(4, CmeRegisteredValueText(*registered, c));
            } else if (e) {
                const int32_t k = CommandGrid->Row() - CommandGrid->FixedRows();
                if (VisibleCommands.empty()) set(3, "???");
                else if (k >= 0 && k < int32_t(VisibleCommands.size())) set(3, VisibleCommands[size_t(k)]->Name);
            }
        }
        return;
    }
    const uint16_t ID = id.IDhi(), Sub = id.IDlo();
    const tCommandRec* registered = CommandList().Find(ID, Sub);
    // Clears what an earlier command left in these columns, since the branches below fill only
    // some of them. Column 0 is not cleared here.
    for (int32_t k = 1; k <= 4; ++k) set(k, "");
    if (ID == 1090) {
        const std::string address = OSCAddressPart(c.StringValue());
        set(0, address.empty() ? "<osc>" : address);
        set(2, Sub == mcStringOSC ? "s" : Sub == mcIntegerOSC ? "i" : Sub == mcFloatOSC ? "f" : "");
        set(3, OSCArgumentPart(c.StringValue()));
        set(4, c.Index() == -1 ? "n/a" : std::to_string(c.Index()));
    } else if (ID == 4070) {
        set(0, "Fire Zurozu Macro");
        set(2, std::to_string(c.Index() & 65535));
        set(3, std::to_string(uint32_t(c.Index()) >> 16));
    } else if (ID == 4072) {
        // The range check guards the address table, which has entries up to index 8. Sub 8 is the
        // one that carries text; the others show a fixed integer argument of 1.
        if (Sub >= 1 && Sub <= 8) set(0, CmeMurrenAddresses[Sub]);
        if (Sub == 8) {
            set(2, "s");
            set(3, c.StringValue().empty() ? "<marker>" : c.StringValue());
        } else {
            set(2, "i");
            set(3, "1");
        }
    } else if (ID == 1700 && Sub == 12) {
        // Index holds the screen in its high 16 bits, the layer in bits 8 to 15 and the bank in
        // the low 8. For 0x00010203 that is screen 1, layer 3 (stored as 2, shown from 1) and bank
        // 3. A screen beyond the known names shows "---".
        const uint32_t screen = uint32_t(c.Index()) >> 16;
        set(2, screen < BankScreenNames().size() ? std::to_string(screen) : "---");
        set(3, std::to_string(((c.Index() >> 8) & 255) + 1));
        set(4, std::to_string(c.Index() & 255));
    } else {
        if (registered) set(0, registered->Description.str());
        // This one is stored from 0 and shown from 1, while the commands in the next branch show
        // Index unchanged.
        if (ID == 3201 && group == 203) set(1, std::to_string(c.Index() + 1));
        else if ((ID == 1816 && (Sub == 121 || Sub == 122)) || (ID == 1910 && Sub == 220) || ID == 1920)
            set(1, std::to_string(c.Index()));
        // Strings go to column 3 and other values to column 4, matching the file name and value
        // headings that SetHeadings gives.
        if (registered) {
            const std::string text = CmeRegisteredValueText(*registered, c);
            set(registered->DataType == mdtString ? 3 : 4, text);
        }
    }
    const int32_t col = SelectionGrid->Col();
    // The label follows the selected cell, so filling another row must not touch it, nor must a
    // cell that cannot be edited. For OSC the address column clears it, and for a string argument
    // just the device column is shown.
    if (ARow == SelectionGrid->Row() && InByteSet(SelectionEditColumns, col)) {
        if (ID == 1090) {
            const bool shows = col != 0 && (Sub != mcStringOSC || col == 4);
            ValueLabel->SetCaption(shows ? SelectionGrid->Cells(col, ARow) : "");
        } else if (c.DataType() != mdtString) {
            ValueLabel->SetCaption(SelectionGrid->Cells(col, ARow));
        }
    }
}

// Rows past the last command get a background and grid lines but no text. The highlight covers the
// one selected cell, not its row, and moves the text by one pixel right and down.
void TChannelMacroEditorForm::SelectionGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                    TGridDrawState) {
    TCanvas& c = SelectionGrid->Canvas();
    const bool commandRow = ARow >= SelectionGrid->FixedRows() && ARow - SelectionGrid->FixedRows() < CommandCount();
    const bool current = commandRow && ACol == SelectionGrid->Col() && ARow == SelectionGrid->Row();
    c.Brush.Style = bsSolid;
    c.Brush.Color = current ? ActiveColour : ScaleColour(ARow == 0 ? HeadColour : CellColour, 1.1f);
    c.FillRect(Rect);
    // The canvas font is shared between cells. Assigning the grid's font again undoes the smaller
    // size and dimmed colour set for a heading cell.
    c.Font.Assign(SelectionGrid->Font());
    c.Brush.Style = bsClear;
    const int32_t shift = current ? 1 : 0;
    if (ARow == 0) {
        c.Font.SetSize(10);
        c.Font.SetColor(ScaleColour(TextColour, 0.8f));
        c.TextRect(Rect, Rect.Left + TextOffset.X + 3, Rect.Top + TextOffset.Y + 2, SelectionGrid->Cells(ACol, ARow));
    } else if (commandRow) {
        c.Font.SetColor(TextColour);
        c.TextRect(Rect, Rect.Left + TextOffset.X + 2 + shift, Rect.Top + TextOffset.Y + 3 + shift,
                   SelectionGrid->Cells(ACol, ARow));
    }
    c.Pen.Style = psSolid;
    c.Pen.Color = DarkColour;
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
}

// Runs before the grid moves its selection, so ARow and ACol are the new cell while Row() is still
// the old one. It closes an open editor, updates the headings for the new row and then switches
// editing on or off for the cell.
void TChannelMacroEditorForm::SelectionGridSelectCell(TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    if (FFilling) return;
    const int32_t fixed = SelectionGrid->FixedRows();
    // The <= lets the row just after the last command be selected, where a new command can be
    // added. With 3 commands and one fixed row, rows up to 4 pass. That row has no record, hence
    // the checks of at against CommandCount() below.
    CanSelect = CurrentChMacro && ARow - fixed <= CommandCount();
    if (!CanSelect) return;
    if (SelectionGrid->EditorMode()) {
        SelectionGrid->SetEditorMode(false);
        FillSelectionGrid();
    }
    // Must come before the column test, because SelectionEditColumns still describes the old row
    // until this call.
    if (ARow != SelectionGrid->Row()) SetHeadings(ARow);
    const int32_t at = ARow - fixed;
    if (InByteSet(SelectionEditColumns, ACol)) {
        SelectionGrid->SetOptions(SelectionGrid->Options() | goEditing);
        ValueLabel->SetCaption(SelectionGrid->Cells(ACol, ARow));
        if (at < CommandCount()) {
            const tChMacroCommandRec& c = *CurrentChMacro->CommandList->Items(at);
            const uint16_t sub = c.ControlID().IDlo();
            const bool osc = c.ControlID().IDhi() == 1090 && !CmeRowsControllerGroup(c.CommandGroup());
            // Clears the label for string commands, except in the OSC cells that
            // FillSelectionGridRow also shows there. The two conditions need to stay in step.
            if (!(osc && ACol != 0 && (sub != mcStringOSC || ACol == 4)) && c.DataType() == mdtString)
                ValueLabel->SetCaption("");
            CurrentCommand = CurrentChMacro->CommandList->Items(at);
        }
    } else {
        SelectionGrid->SetOptions(SelectionGrid->Options() & ~goEditing);
        ValueLabel->SetCaption("");
        if (at < CommandCount()) CurrentCommand = CurrentChMacro->CommandList->Items(at);
    }
    UpdateCommandGridFromSelection(ARow);
}

// A click below the last command acts as an insert. The row is worked out from the pixel position:
// with a 20 pixel heading, 18 pixel rows and top row 1, Y = 60 gives 40 / 18 + 1 = 3, which lies
// past the end of a two-command macro with one fixed row. Clicks on existing commands return
// without effect.
void TChannelMacroEditorForm::SelectionGridMouseDown(TObject*, TMouseButton, TShiftState, int32_t, int32_t Y) {
    const int32_t y = Y - SelectionGrid->RowHeights(0);
    if (!CurrentChMacro || y < 0) return;
    const int32_t fixed = SelectionGrid->FixedRows();
    const int32_t row = y / std::max(1, SelectionGrid->DefaultRowHeight()) + SelectionGrid->TopRow();
    if (row - fixed < CommandCount()) return;
    // If the commands fill the grid there is no row after the last one, so the selection is held
    // at the bottom row.
    SelectionGrid->SetRow(std::min(SelectionGrid->RowCount() - 1, CommandCount() + fixed));
    InsertButtonChange(InsertButton);
}

// The scroller counts from 0 and the grid from its first unfixed row. SelectionScrollerChange
// applies the reverse offset.
void TChannelMacroEditorForm::SelectionGridTopLeftChanged(TObject*) {
    SelectionScroller->SetValue(SelectionGrid->TopRow() - SelectionGrid->FixedRows());
}

void TChannelMacroEditorForm::SelectionScrollerChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    // The last top row that still leaves a full page: 25 commands, a page of 10 and one fixed row
    // give 16, showing rows 16 to 25. The max keeps the upper bound from falling below the lower
    // one, which std::clamp requires.
    const int32_t last = std::max(fixed, CommandCount() + fixed - SelectionPageRows());
    SelectionGrid->SetTopRow(std::clamp(SelectionScroller->Value() + fixed, fixed, last));
}

// Handles Enter and Escape while a cell is being edited. Column and row are read before the editor
// closes, and clearing Key marks the keystroke as handled.
void TChannelMacroEditorForm::SelectionGridKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !SelectionGrid->EditorMode()) return;
    TEdit* editor = SelectionGrid->InplaceEditor();
    // Clearing the modified flag first marks the typed text as unchanged before the editor closes
    // and EditorExit runs.
    if (Key == VK_ESCAPE && editor) editor->SetModified(false);
    const int32_t col = SelectionGrid->Col(), row = SelectionGrid->Row();
    const bool escape = Key == VK_ESCAPE;
    Key = 0;
    SelectionGrid->SetEditorMode(false);
    // Escape discards what was typed: the cell reads the row again first.
    if (escape) FillSelectionGridRow(row);
    // The form may be destroyed during EditorExit. The weak token is taken beforehand, and members
    // are touched afterwards only if it can still be locked.
    std::weak_ptr<bool> alive = AliveToken();
    EditorExit(col, row);
    if (alive.lock() && escape) FillSelectionGridRow(row);
}

// ---- The channel grid ----

void TChannelMacroEditorForm::FillChannelGrid() {
    // Clearing comes first, so the early returns below leave an empty grid and not the channels of
    // the previous macro.
    for (int32_t r = ChannelGrid->FixedRows(); r < ChannelGrid->RowCount(); ++r) ChannelGrid->ClearRow(r);
    const auto* index = ChMacroData().ChMacroChannelsIndex.get();
    if (!CurrentChMacro || !index) return;
    const auto it = index->find(CurrentChMacro);
    if (it == index->end()) return;
    const tChMacroChannels& entry = it->second;
    const tConsole* console = Console();
    const int32_t fixed = ChannelGrid->FixedRows();
    const int32_t page = std::max(1, (ChannelGrid->Height() - 2 - ChannelGrid->RowHeights(0)) / std::max(1, ChannelGrid->DefaultRowHeight()));
    if (entry.NumChannels <= 0) return;
    ChannelGrid->SetRowCount(std::max(fixed + entry.NumChannels, fixed + page));
    // Bounded by both the stated count and the array's real size, in case the two differ.
    for (int32_t i = 0; i < entry.NumChannels && i < int32_t(entry.ChMacroChannelsArray.size()); ++i) {
        const uint16_t chID = entry.ChMacroChannelsArray[size_t(i)];
        const tChannel* ch = console && chID != 0 ? console->FindChannelID(chID) : nullptr;
        // A zero or unknown channel ID leaves its row blank. Later channels keep their own
        // positions because the row comes from i.
        if (!ch) continue;
        const int32_t row = fixed + i;
        ChannelGrid->SetCells(0, row, std::string(ChannelTypeConsts(ch->ChannelGroup()).ShortPrefix) +
                                          std::to_string(ch->DataRec.nLogicalChannel));
        ChannelGrid->SetCells(1, row, ch->DataRec.Title.str());
        std::string slots;
        // Collects a letter for each button slot that holds this macro: slots 0 and 2 give "a, c".
        for (size_t s = 0; s < ch->DataRec.ButtonMacros.size(); ++s)
            if (ch->DataRec.ButtonMacros[s].Item == CurrentChMacro) slots += (slots.empty() ? "" : ", ") + std::string(1, char('a' + s));
        ChannelGrid->SetCells(2, row, slots.substr(0, 31));
    }
    ChannelScroller->SetPageSize(page);
    ChannelScroller->SetCurveMin(0);
    // The maximum is at least one page, so a short channel list still gives the scroller a valid
    // range. Selection, scroller and top row are then reset to the first channel.
    ChannelScroller->SetCurveMax(float(std::max(page, entry.NumChannels)));
    ChannelGrid->SetRow(fixed);
    ChannelScroller->SetValue(0);
    ChannelGrid->SetTopRow(fixed);
    ChannelGrid->Invalidate();
}

// Looks up the channel count again for the current macro, with 0 when there is no index or entry,
// and draws text just for rows up to that count. The comparison with ARow counts one heading row.
void TChannelMacroEditorForm::ChannelGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                  TGridDrawState) {
    TCanvas& c = ChannelGrid->Canvas();
    int32_t shown = 0;
    if (const auto* index = ChMacroData().ChMacroChannelsIndex.get(); index && CurrentChMacro)
        if (const auto it = index->find(CurrentChMacro); it != index->end()) shown = it->second.NumChannels;
    const bool current = CurrentChMacro && ARow >= 1 && ACol == ChannelGrid->Col() && ARow == ChannelGrid->Row();
    c.Brush.Style = bsSolid;
    c.Brush.Color = current ? ActiveColour : ScaleColour(ARow == 0 ? HeadColour : CellColour, 1.1f);
    c.FillRect(Rect);
    c.Font.Assign(ChannelGrid->Font());
    c.Brush.Style = bsClear;
    const int32_t shift = current ? 1 : 0;
    if (ARow == 0) {
        c.Font.SetSize(10);
        c.Font.SetColor(ScaleColour(TextColour, 0.8f));
        c.TextRect(Rect, Rect.Left + TextOffset.X + 3, Rect.Top + TextOffset.Y + 2, ChannelGrid->Cells(ACol, ARow));
    } else if (ARow <= shown) {
        c.Font.SetColor(TextColour);
        c.TextRect(Rect, Rect.Left + TextOffset.X + 2 + shift, Rect.Top + TextOffset.Y + 3 + shift,
                   ChannelGrid->Cells(ACol, ARow));
    }
    c.Pen.Style = psSolid;
    c.Pen.Color = DarkColour;
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
}

void TChannelMacroEditorForm::ChannelGridTopLeftChanged(TObject*) {
    ChannelScroller->SetValue(ChannelGrid->TopRow() - ChannelGrid->FixedRows());
}

// Reverses the offset used in ChannelGridTopLeftChanged. The lower bound keeps the heading row out
// of the scrolled area.
void TChannelMacroEditorForm::ChannelScrollerChange(TObject*) {
    const int32_t fixed = ChannelGrid->FixedRows();
    ChannelGrid->SetTopRow(std::max(fixed, ChannelScroller->Value() + fixed));
}

} // namespace zx
