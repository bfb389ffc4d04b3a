// The macro editor's command catalogue, capture, row editing and the values of the current
// cell.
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

// ---- Catalogue ----

void TMacroEditorForm::FXChanged() {
    // Only the FX sub-list is built from every channel of its type, so a change there can alter
    // which controllers exist. The refill drops items that point at the old ones, and the values
    // are then read again.
    if (CurrentType != ctFX) return;
    FillSubCommandGrid();
    GetValues();
}

namespace {
// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Lower(std::string Text) {
    for (char& c : Text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}
// Gives the fixed captions for groups above the channel types. A number outside 200 to 212 gives
// an empty text, never null, so the result can go straight into a string.
const char* SpecialGroupName(uint16_t Group) {
    switch (Group) {
        case 200: return "System";
        case 201: return "Filing";
        case 202: return "Layout";
        case 203: return "Viewing";
        case 204: return "Snapshot Scope";
        case 205: return "MIDI";
        case 206: return "Console";
        case 207: return "Meters";
        case 208: return "Presets";
        case 209: return "MacroOSC";
        case 210: return "Sound Devices";
        case 211: return "Data Extension";
        case 212: return "Murren";
        default: return "";
    }
}
// These two are named because FillCommandGrid treats them apart: the scope group is put at the
// very end, and the presets group takes a fixed caption instead of its first command's
// description.
constexpr uint16_t ScopeGroup = 204, PresetsGroup = 208;
// Controllers that a macro row does not offer.
bool Excluded(const tControlID& ID) {
    const uint8_t t = ID.ChannelType, m = ID.Module, p = ID.Parameter;
    // Each test is an independent veto, and an ID that passes all of them is offered. Parameters
    // 60 to 63 of module 14 are dropped only for these five channel types.
    if ((t == 5 || t == 6 || t == 9 || t == 11 || t == 16) && m == 14 && p >= 60 && p <= 63) return true;
    if ((t == 11 || t == 12) && (m == 2 || m == 3 || m == 6 || m == 12)) return true;
    if (t == 11 && (m == 4 || m == 5 || m == 9 || m == 11 || (m >= 26 && m <= 30))) return true;
    if (t >= 20 && t <= 23 && m == 4 && p == 129) return true;
    // Of module 1 on type 15 only band 0 with parameter 0 or 240 survives: band 0, parameter 240
    // is offered, while band 0, parameter 5 or band 1, parameter 0 is not.
    if (t == 15 && m == 1 && (ID.Band != 0 || (p != 0 && p != 240))) return true;
    return false;
}
} // namespace

// Case is ignored and the filter may match anywhere in the description. Group 0 and hidden
// commands fail even with an empty filter, so callers need no separate check for them.
bool TMacroEditorForm::CommandMatchesFilter(const tCommandRec& Command) const {
    if (Command.MacroGroup == 0 || Command.MacroHidden) return false;
    const std::string filter = Lower(CommandFilterLabel->Caption());
    return filter.empty() || Lower(Command.Description.str()).find(filter) != std::string::npos;
}

// Appends to the list without clearing it, so the caller starts from an empty one. A null command
// means no row is being edited, and the type is then judged by its first channel.
void TMacroEditorForm::AddControllerCommands(const tMacroCommandRec* aCommand, uint16_t aType,
                                             tPXList<tSubCommandItem>& aList) {
    tConsole* console = Console();
    // The range check also keeps the later cast of the type to one byte from cutting off a larger
    // group number: 200 and above stop here.
    if (!console || aType < 1 || aType > 24) return;
    std::vector<tChannel*> sources;
    // A row that already holds a controller of this type is offered the controllers of channel 1.
    // Otherwise the first channel in the group stands for the whole type, except for FX, where
    // each channel adds its own controllers.
    if (aCommand && aCommand->ControlID().IDhi() != 0 && aCommand->CommandGroup() == aType && aType != ctFX) {
        tChannel* one = console->FindChannel(CurrentType, 1);
        if (!one) return;
        sources.push_back(one);
    } else {
        tGroup* group = console->FindGroup(uint8_t(aType));
        if (!group || group->Count() == 0) return;
        if (aType == ctFX) for (tChannel* c : *group) sources.push_back(c);
        else sources.push_back(group->Items(0));
    }
    const std::string filter = Lower(CommandFilterLabel->Caption());
    for (tChannel* channel : sources)
        for (tModule* module : *channel)
            for (tController* c : *module) {
                // The cheap checks come first, so a name is built and compared only for
                // controllers that a macro could take at all.
                if (!c->Lib || c->Lib->MacroFlag == 0 || Excluded(c->ID)) continue;
                if (!filter.empty() && Lower(GetName(*c, true, false).str()).find(filter) == std::string::npos) continue;
                auto item = std::make_unique<tSubCommandItem>();
                // The item refers to the console's own controller, not a copy, so the list is good
                // only while that controller exists.
                item->Controller = c;
                aList.Add(std::move(item));
            }
}

// Rows come in a fixed order: channel types, special groups, groups found in the command registry,
// then the scope group. CommandGridGroups is filled in step with the grid and is what turns a
// touched row back into a group.
void TMacroEditorForm::FillCommandGrid() {
    CommandGrid->SetTopRow(0);
    const bool filtering = !CommandFilterLabel->Caption().empty();
    // Holds the groups with at least one match below them. It stays empty without a filter, when
    // every group is shown anyway.
    std::set<uint16_t> wanted;
    if (filtering) {
        for (uint16_t t = 1; t <= 24; ++t) {
            // A trial list that is thrown away: only whether it has an item matters. It uses the
            // same search as the sub-list, so a type is not shown for a filter that finds nothing
            // in it.
            tPXList<tSubCommandItem> found;
            AddControllerCommands(nullptr, t, found);
            if (found.Count() > 0) wanted.insert(t);
        }
        const tCommandList& registry = CommandList();
        for (int32_t k = 0; k < registry.Count(); ++k)
            if (CommandMatchesFilter(*registry.Command(k))) wanted.insert(registry.Command(k)->MacroGroup);
    }
    const auto shown = [&](uint16_t Group) { return !filtering || wanted.count(Group) > 0; };
    std::vector<std::pair<std::string, uint16_t>> rows;
    // Type 7 gets no row, and capture ignores it as well. Types without a channel on this console
    // are left out, and without a console there are no channel rows at all.
    if (tConsole* console = Console())
        for (uint16_t t = 1; t <= 24; ++t)
            if (t != 7 && console->ChannelCount(uint8_t(t)) > 0 && shown(t)) rows.emplace_back(ChannelTypeName(uint8_t(t)), t);
    // This adds 200 to 203, 205, 209, 210 and 212. Groups 206 to 208 are left to the registry loop
    // below, and 204 is added last.
    for (uint16_t g = 200; g <= 212; ++g)
        if (g != ScopeGroup && g != 211 && (g < 206 || g > PresetsGroup) && shown(g)) rows.emplace_back(SpecialGroupName(g), g);
    const tCommandList& registry = CommandList();
    uint16_t last = 0;
    for (int32_t k = 0; k < registry.Count(); ++k) {
        const tCommandRec& c = *registry.Command(k);
        const uint16_t g = c.MacroGroup;
        // Only a repeat of the group added last is skipped, so a single row per group relies on
        // the registry keeping a group's commands next to each other.
        if (g == last || g == 0 || (g >= 200 && g <= 212 && g != 206 && g != 207 && g != PresetsGroup)) continue;
        if (!shown(g) || c.MacroHidden) continue;
        // The caption is the description of the group's first command that is not hidden, since
        // hidden ones are passed over before the row is made.
        rows.emplace_back(g == PresetsGroup ? std::string("Copy Audio Presets") : c.Description.str(), g);
        last = g;
    }
    if (shown(ScopeGroup)) rows.emplace_back(SpecialGroupName(ScopeGroup), ScopeGroup);
    // The grid only grows here. After a shorter result the surplus rows stay, and the loop below
    // blanks them and gives them group 0, which a touch ignores.
    if (int32_t(rows.size()) > CommandGrid->RowCount()) CommandGrid->SetRowCount(int32_t(rows.size()));
    CommandGridGroups.assign(size_t(CommandGrid->RowCount()), 0);
    for (int32_t r = 0; r < CommandGrid->RowCount(); ++r) {
        const bool used = r < int32_t(rows.size());
        CommandGrid->SetCells(0, r, used ? rows[size_t(r)].first : std::string());
        CommandGridGroups[size_t(r)] = used ? rows[size_t(r)].second : 0;
    }
    // The scroller's top value is the index of the last row. With 3 rows found it is still
    // CatalogueRows - 1 if that is larger, so a short list does not shrink the travel.
    CommandScroller->SetCurveMax(float(std::max<int32_t>(int32_t(rows.size()), macroeditor::CatalogueRows) - 1));
}

// Item k of SubCommandList is always shown in grid row k. Selection and touch both use the row
// number as the list index, so the two must be filled together.
void TMacroEditorForm::FillSubCommandGrid() {
    SubCommandList.Clear();
    SubCommandGrid->SetTopRow(0);
    if (macroeditor::IsControllerGroup(CurrentType)) {
        AddControllerCommands(CurrentCommand, CurrentType, SubCommandList);
    } else {
        const tCommandList& registry = CommandList();
        for (int32_t k = 0; k < registry.Count(); ++k) {
            tCommandRec* c = registry.Command(k);
            if (c->MacroGroup != CurrentType || !CommandMatchesFilter(*c)) continue;
            auto item = std::make_unique<tSubCommandItem>();
            item->Command = c;
            SubCommandList.Add(std::move(item));
        }
    }
    const int32_t n = SubCommandList.Count();
    // Unlike the command grid this one also shrinks, but never below CatalogueRows. The rows past
    // the last item are written as empty text.
    SubCommandGrid->SetRowCount(std::max(n, macroeditor::CatalogueRows));
    for (int32_t r = 0; r < SubCommandGrid->RowCount(); ++r) {
        std::string text;
        if (r < n) {
            const tSubCommandItem& item = *SubCommandList.Items(r);
            // The fill sets either the controller or the command of an item, so a missing
            // controller means the command is there to read.
            text = item.Controller ? GetName(*item.Controller, true, false).str() : item.Command->Description.str();
        }
        SubCommandGrid->SetCells(0, r, text);
    }
    SubCommandScroller->SetCurveMax(float(std::max(n, macroeditor::CatalogueRows) - 1));
}

void TMacroEditorForm::SetCommandGrid() {
    // Blank rows carry group 0, so searching for type 0 would select an empty row.
    if (CurrentType == 0) return;
    // If the filter has removed the current group, nothing matches and the grid keeps the row it
    // had.
    for (size_t r = 0; r < CommandGridGroups.size(); ++r)
        if (CommandGridGroups[r] == CurrentType) {
            CommandGrid->SetRow(int32_t(r));
            break;
        }
}

// Finds the list item that the current row's record stands for. It must run after
// FillSubCommandGrid, because it searches the list that was just built.
void TMacroEditorForm::SetSubCommandGrid() {
    if (!CurrentCommand || CurrentCommand->CommandGroup() == 0) return;
    const tControlID id = CurrentCommand->ControlID();
    int32_t found = -1;
    for (int32_t k = 0; k < SubCommandList.Count() && found < 0; ++k) {
        const tSubCommandItem& item = *SubCommandList.Items(k);
        if (item.Controller && macroeditor::IsControllerGroup(CurrentType)) {
            const tControlID& c = item.Controller->ID;
            // The channel is not compared here: outside FX the list comes from a single channel,
            // so the low ID and the band are enough to tell the items apart.
            if (c.IDlo() != id.IDlo() || c.Band != id.Band) continue;
            // FX items come from several channels and may share the same low ID. The record stores
            // the logical channel number, so that is what the controller's channel is compared by.
            if (CurrentType == ctFX && (!item.Controller->GetChannel() || item.Controller->GetChannel()->DataRec.nLogicalChannel != id.Channel))
                continue;
            found = k;
        } else if (item.Command && item.Command->ID == id.IDhi() && item.Command->SubID == id.IDlo()) {
            found = k;
        }
    }
    if (found >= 0) SubCommandGrid->SetRow(found);
    SubCommandGrid->Invalidate();
}

void TMacroEditorForm::ChangeCommandType(uint16_t Group) {
    // The type must be set first, as both calls below read it. The row's record is left as it is
    // until a sub-command is chosen.
    CurrentType = Group;
    FillSubCommandGrid();
    SetSubCommandGrid();
}

// Turns the chosen list item into the record of the active row. Rows count from 1 because the grid
// has a heading row, while the command list counts from 0.
void TMacroEditorForm::ChangeSubCommand(int32_t Item) {
    if (!CurrentCommand || !CurrentMacro || ActiveRow < 1 || ActiveRow > CurrentMacro->CommandList->Count()) return;
    if (Item < 0 || Item >= SubCommandList.Count()) return;
    // Taken before the grid is refilled, since it is needed below to see whether the macro was
    // named after this row.
    const std::string oldText = Grid->Cells(0, ActiveRow);
    // The changes go into a copy, and the stored record is altered only through the edit command
    // further down.
    tMacroCommandRec record = *CurrentCommand;
    const tSubCommandItem& item = *SubCommandList.Items(Item);
    if (macroeditor::IsControllerGroup(CurrentType) && item.Controller) {
        const tController& c = *item.Controller;
        tControlID id = c.ID;
        record.SetCommandGroup(id.ChannelType);
        if (CurrentType == ctFX) {
            // The controller's own ID carries the channel's place in the console. It is replaced
            // by the logical number, the form in which SetSubCommandGrid looks the row up again.
            if (const tChannel* ch = Console() ? Console()->FindChannelID(id.IDhi()) : nullptr)
                id.Channel = uint8_t(ch->DataRec.nLogicalChannel);
            record.SetIndex(id.Channel);
        } else {
            // Other channel types always start at channel 1, whichever channel the list was built
            // from.
            id.Channel = 1;
            record.SetIndex(1);
        }
        record.SetControlID(id);
        if (c.Lib && c.Lib->DataType == mdtString) {
            record.SetDataType(mdtString);
        } else {
            record.SetDataType(mdtFloat);
            record.SetFloatValue(id.Module == ctFX && id.Parameter == 84 ? 1.0f : (c.Lib ? c.Lib->DefaultValue : 0.0f));
        }
    } else if (item.Command) {
        const tCommandRec& c = *item.Command;
        record.SetCommandGroup(c.MacroGroup);
        tControlID id;
        // A command is stored in the same ID field as a controller: its ID in the high part and
        // its sub-ID in the low part. SetSubCommandGrid and Receive_Command match rows by these
        // two halves.
        id.SetIDhi(c.ID);
        id.SetIDlo(c.SubID);
        record.SetControlID(id);
        if (c.MacroGroup == MacroOSCGroup) record.SetIndex(MacroOSCDeviceID());
        // Both limits at -1 mark a command that takes text instead of a number.
        if (c.MinValue == -1 && c.MaxValue == -1) {
            record.SetDataType(mdtString);
            record.SetStringValue("");
        } else {
            record.SetDataType(c.MacroGroup == MacroOSCGroup && c.SubID == 2 ? mdtFloat : mdtInteger);
            // A command with the range 0 to 1 starts at -1, outside its range, while others start
            // at their minimum: 0 to 1 gives -1, 1 to 8 gives 1.
            record.SetIntValue(c.MinValue == 0 && c.MaxValue == 1 ? -1 : c.MinValue);
        }
    } else {
        return;
    }
    // The target packs the macro's list index above the row index. For list index 3 and active row
    // 2 it is 3 * 65536 + 1 = 196609.
    MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ActiveRow - 1, &record, true);
    // The edit may have replaced the stored record, so the pointer is fetched again before the
    // headings use it.
    CurrentCommand = CurrentMacro->CommandList->Items(ActiveRow - 1);
    FillGrid();
    SetHeadings(ActiveRow);
    // A macro with its default name, or named after this row's old command, follows the row.
    const std::string name = CurrentMacro->Name.str();
    if (name.empty() || name == "macro " + std::to_string(CurrentMacro->ID) || name == oldText)
        MacroNameCommand(CurrentListIndex, Grid->Cells(0, ActiveRow), true);
}

// Each grid is filled before its row is selected. The current type does not change, so the
// sub-list keeps its group even if the filter hides that group on the left.
void TMacroEditorForm::CommandFilterLabelChange(TObject* /*Sender*/) {
    FillCommandGrid();
    SetCommandGrid();
    FillSubCommandGrid();
    SetSubCommandGrid();
}

void TMacroEditorForm::CommandGridTouched(int32_t /*X*/, int32_t Y) {
    // The row height is kept at 1 or more to avoid a division by zero. With height 20, top row 3
    // and Y 45 the touched row is 45 / 20 + 3 = 5.
    const int32_t row = Y / std::max(1, CommandGrid->DefaultRowHeight()) + CommandGrid->TopRow();
    if (row < 0 || row >= int32_t(CommandGridGroups.size()) || CommandGridGroups[size_t(row)] == 0) return;
    CommandGrid->SetRow(row);
    if (CommandGridGroups[size_t(row)] != CurrentType) ChangeCommandType(CommandGridGroups[size_t(row)]);
    CommandGrid->Invalidate();
}

void TMacroEditorForm::SubCommandGridTouched(int32_t /*X*/, int32_t Y) {
    if (!CurrentMacro) return;
    // In an empty macro a touch first inserts a blank row for the command to go into. The next
    // check then stops the touch if no row has become active.
    if (CurrentMacro->CommandList->Count() == 0) InsertButtonChange(InsertButton);
    if (ActiveRow < 1 || ActiveRow > CurrentMacro->CommandList->Count()) return;
    const int32_t row = Y / std::max(1, SubCommandGrid->DefaultRowHeight()) + SubCommandGrid->TopRow();
    if (row < 0 || row >= SubCommandList.Count()) return;
    SubCommandGrid->SetRow(row);
    ChangeSubCommand(row);
}

void TMacroEditorForm::ChannelListGridTouched(int32_t /*X*/, int32_t Y) {
    // The heading has its own height, so it is taken off before dividing by the normal row height,
    // and touches on it do nothing.
    const int32_t header = ChannelListGrid->RowHeights(0);
    if (Y < header) return;
    const int32_t row = (Y - header) / std::max(1, ChannelListGrid->DefaultRowHeight()) + ChannelListGrid->TopRow();
    if (row >= 1 && row <= ConditionalChannelList.Count()) ChannelListGrid->SetRow(row);
    // Takes the grid's row, not the computed one, so a touch below the last channel applies the
    // already selected channel again.
    ChangeConditonalChannel(ChannelListGrid->Row());
    ChannelListGrid->Invalidate();
}

// ---- Capture ----

void TMacroEditorForm::Receive_ControllerChange(tController& Controller) {
    // Follows a control moved while capture is on: the row that already holds this controller
    // takes the new value, and only a controller without a row gets a new one.
    if (CaptureButton->Value() == 0 || !CurrentMacro || Controller.ID.ChannelType == 7) return;
    tControlID key = Controller.ID;
    int32_t index = 0;
    if (const tChannel* channel = Controller.GetChannel()) {
        // Rows name channels by logical number, so the key is converted before it is compared or
        // stored. A controller without a channel keeps its own ID and index 0.
        key.SetIDhi(ChannelIDOfIndex(key.ChannelType, channel->DataRec.nLogicalChannel));
        index = channel->DataRec.nLogicalChannel;
    }
    const bool alwaysOn = key.ChannelType == ctFX && key.Parameter == 84;
    tMacroCommandList& rows = *CurrentMacro->CommandList;
    for (int32_t r = 0; r < rows.Count(); ++r) {
        const tControlID id = rows.Items(r)->ControlID();
        if (id.ChannelType != key.ChannelType || id.IDhi() != key.IDhi() || id.Band != key.Band || id.IDlo() != key.IDlo())
            continue;
        tMacroCommandRec record = *rows.Items(r);
        // A zero from module 14, parameter 254 does not overwrite the captured value, though the
        // row is still sent and redrawn. FX parameter 84 is recorded as 1 whatever it reads.
        if (alwaysOn) record.SetFloatValue(1.0f);
        else if (!(key.Module == 14 && key.Parameter == 254 && Controller.OutputValue == 0))
            record.SetFloatValue(Controller.OutputValue);
        MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + r, &record, true);
        FillRow(r + 1);
        return;
    }
    tMacroCommandRec record;
    record.SetCommandGroup(key.ChannelType);
    record.SetControlID(key);
    record.SetIndex(index);
    if (Controller.Lib && Controller.Lib->DataType == mdtString) {
        record.SetDataType(mdtString);
        // Only the first five characters of the text are kept in a captured row.
        record.SetStringValue(GetStringValue(Controller, false, Controller.OutputValue).str().substr(0, 5));
    } else {
        record.SetDataType(mdtFloat);
        record.SetFloatValue(alwaysOn ? 1.0f : Controller.OutputValue);
    }
    // Row numbers count from 1 and list places from 0, so using ActiveRow unchanged puts the new
    // row just after the active one: with row 2 active it becomes row 3. With no active row it
    // goes to the front.
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + ActiveRow, &record, true);
    FillGrid();
    SetActiveRow(std::min(ActiveRow + 1, rows.Count()));
}

// The counterpart of Receive_ControllerChange for commands: it updates the row with the same
// command and index, or inserts a new one after the active row.
void TMacroEditorForm::Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value) {
    if (CaptureButton->Value() == 0 || !CurrentMacro || Command.MacroHidden) return;
    tMacroCommandList& rows = *CurrentMacro->CommandList;
    for (int32_t r = 0; r < rows.Count(); ++r) {
        tMacroCommandRec& row = *rows.Items(r);
        // Command 1910 matches with any index, so repeated use changes one row instead of adding a
        // row per index. Controller rows are skipped first because their ID fields mean something
        // else.
        if (macroeditor::IsControllerGroup(row.CommandGroup()) || macroeditor::RowCommandID(row) != Command.ID ||
            macroeditor::RowCommandSubID(row) != Command.SubID || (Command.ID != 1910 && row.Index() != Index))
            continue;
        // Only this console's row follows: nothing is sent.
        if (row.DataType() == mdtString) {
            row.SetStringValue(std::to_string(Value).substr(0, 5));
        } else {
            row.SetIntValue(Value);
            // Matters for command 1910, whose row may have been found under another index: a row
            // with index 4 becomes 7 when the command arrives with 7.
            row.SetIndex(Index);
        }
        FillRow(r + 1);
        return;
    }
    tMacroCommandRec record;
    record.SetCommandGroup(Command.MacroGroup);
    tControlID id;
    id.SetIDhi(Command.ID);
    id.SetIDlo(Command.SubID);
    record.SetControlID(id);
    record.SetIndex(Index);
    if (Command.MinValue == -1 && Command.MaxValue == -1) {
        record.SetDataType(mdtString);
        record.SetStringValue(std::to_string(Value).substr(0, 5));
    } else {
        record.SetDataType(mdtInteger);
        record.SetIntValue(Value);
    }
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + ActiveRow, &record, true);
    FillGrid();
    SetActiveRow(std::min(ActiveRow + 1, rows.Count()));
    // The name is taken from the first row of the macro, not from the captured one, so it is read
    // after FillGrid has redrawn the rows.
    std::string text = Grid->Cells(0, 1);
    if ((Command.ID == 1910 && Command.SubID == 220) || Command.ID == 1920) text += " " + std::to_string(Index);
    const std::string name = CurrentMacro->Name.str();
    if (name.empty() || name == "macro " + std::to_string(CurrentMacro->ID) || name == text)
        MacroNameCommand(CurrentListIndex, text, true);
}

// ---- Row editing ----

void TMacroEditorForm::InsertButtonChange(TObject* /*Sender*/) {
    if (!CurrentMacro) return;
    // Ends capture first, so that moving controls no longer writes into the rows while they are
    // edited by hand.
    CaptureButton->SetValue(0);
    Grid->SetEditorMode(false);
    const int32_t count = CurrentMacro->CommandList->Count();
    // The new row goes after the active one, or at the end if none is active. With 5 rows, active
    // row 2 gives place 2 and grid row 3, and no active row gives place 5 and grid row 6.
    const int32_t at = ActiveRow >= 1 && ActiveRow <= count ? ActiveRow : count;
    const tMacroCommandRec empty;
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + at, &empty, true);
    FillGrid();
    // The limit keeps the selection inside the list if the insert did not add a row.
    TListForm::SelectRow(Grid->Col(), std::min(at + 1, CurrentMacro->CommandList->Count()));
    InsertButton->SetValue(0);
}

void TMacroEditorForm::RemoveButtonChange(TObject* /*Sender*/) {
    if (CurrentMacro && ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()) {
        MacroCommandListCommand(mcRemoveCommand, CurrentListIndex * 65536 + ActiveRow - 1, nullptr, true);
        FillGrid();
        // No row stays active after a removal, so a second press does not take out the next row by
        // accident.
        SetActiveRow(0);
        // An emptied macro gets its default name back, so the next command put into it can name it
        // again.
        if (CurrentMacro && CurrentMacro->CommandList->Count() == 0)
            CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, CurrentListIndex,
                                      "macro " + std::to_string(CurrentMacro->ID), true);
    }
    RemoveButton->SetValue(0);
}

// ---- Values ----

tValueEditContext TMacroEditorForm::ValueEditContext() {
    tValueEditContext x = ConsoleValueEditContext(SpillSetsInUse, HighestLayer());
    // The callback holds this form, so the context must not outlive it. The callers here build a
    // new one for each edit.
    x.ExampleController = [this](const tControlID& ID) { return FindExampleController(ID); };
    return x;
}

int32_t TMacroEditorForm::CombineBankTarget(int8_t Screen, int8_t Layer, int8_t Bank) {
    return zx::CombineBankTarget(Screen, Layer, Bank, HighestLayer());
}

float TMacroEditorForm::GetMatchedStringValue(const tController& Controller, const std::string& Text) {
    return zx::GetMatchedStringValue(Controller, Text, CurrentCommand ? CurrentCommand->FloatValue() : 0.0f,
                                     ValueEditContext());
}

void TMacroEditorForm::SetNextControllerValue(const tController& Controller, float& Value, int32_t Step) {
    // The zx:: prefix is needed: without it the name would mean this method itself, which would
    // call itself without end.
    zx::SetNextControllerValue(Controller, Value, Step);
}

void TMacroEditorForm::SetCommandValue(const std::string& Text) {
    // Changes the current record in place. Unlike ApplyValueEdit this neither issues an edit
    // command nor redraws the row.
    if (CurrentCommand) zx::SetCommandValue(*CurrentCommand, Text);
}

void TMacroEditorForm::ChangeCommandValue(int32_t Step) {
    if (CurrentCommand) zx::ChangeCommandValue(*CurrentCommand, Step);
}

// A text can make the record longer, so a new record is built as bytes and sent in place of the
// old one.
void TMacroEditorForm::ChangeCommandString(int32_t ARow, const std::string& Text) {
    if (!CurrentMacro || !CurrentCommand || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    // The first 20 bytes of the row, the new size and the text from byte 14 on.
    const std::string text = Text.substr(0, 255);
    // The fixed part takes 14 bytes and the length byte one more. A text of 10 characters needs 25
    // bytes, while one of 3 needs 18 and is raised to the minimum of 20.
    std::vector<uint8_t> bytes(std::max<size_t>(tMacroCommandRec::MinSize, 15 + text.size()), 0);
    const tMacroCommandRec& old = *CurrentMacro->CommandList->Items(ARow - 1);
    std::copy_n(old.Bytes(), std::min<size_t>(tMacroCommandRec::MinSize, old.Capacity()), bytes.begin());
    // Must follow the copy, which brought the old record's size along in these first two bytes.
    tPXStream::ToLE(uint16_t(bytes.size()), bytes.data());
    // Clears the old value that the copy carried in behind the header, so no remains of it follow
    // a shorter text.
    std::fill(bytes.begin() + tMacroCommandRec::HeaderSize, bytes.end(), 0);
    bytes[tMacroCommandRec::HeaderSize] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + tMacroCommandRec::HeaderSize + 1);
    // Bytes that do not make a record give null, and the row then stays as it was.
    const std::unique_ptr<tMacroCommandRec> record = tMacroCommandRec::FromReceived(bytes);
    if (!record) return;
    MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ARow - 1, record.get(), true);
    // The stored record was replaced.
    if (!CurrentMacro) return;
    // The old pointer must not be used after the edit. It is set from ActiveRow, not from ARow,
    // because the edited row need not be the active one.
    CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                         ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                         : nullptr;
    FillRow(ARow);
}

// Carries out what EnterCommandValue or StepCommandValue decided. Record is the caller's altered
// copy and is used only by veSend; a text goes through ChangeCommandString, which works out the
// new size.
void TMacroEditorForm::ApplyValueEdit(int32_t ARow, const tMacroCommandRec& Record, const tValueEdit& Edit) {
    switch (Edit.Action) {
        case tValueEdit::veNone: return;
        case tValueEdit::veRefill: FillRow(ARow); return;
        case tValueEdit::veString:
            // The warning does not reject the entry: the text is stored just as it was typed.
            if (Edit.InvalidMIDI)
                ShowWarning("Invalid MIDI Message\r\nThis is not a valid MIDI message.\r\nSys-Ex messages should start "
                            "with F0 and end with F7",
                            0);
            ChangeCommandString(ARow, Edit.Text);
            return;
        case tValueEdit::veSend:
            MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ARow - 1, &Record, true);
            if (!CurrentMacro) return;
            CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                                 ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                                 : nullptr;
            FillRow(ARow);
            return;
    }
}

void TMacroEditorForm::EditorExit(int32_t ACol, int32_t ARow) {
    TListForm::EditorExit(ACol, ARow);
    if (!CurrentMacro || !CurrentCommand || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    // The entry is worked out on a copy, so a result of veNone or veRefill leaves the stored row
    // untouched.
    tMacroCommandRec record = *CurrentMacro->CommandList->Items(ARow - 1);
    const tValueEdit edit = EnterCommandValue(record, ACol, Grid->Cells(ACol, ARow), ValueEditContext());
    ApplyValueEdit(ARow, record, edit);
}

void TMacroEditorForm::WatchEditorExit() {
    TEdit* editor = Grid->InplaceEditor();
    // An existing handler is left alone, so this can be called at each key or focus change without
    // attaching twice.
    if (editor && !editor->OnExit) editor->OnExit = [this](TObject* S) { GridExit(S); };
}

void TMacroEditorForm::GridExit(TObject* /*Sender*/) {
    // The focus may still leave the rows while the components go.
    if (Destroying()) return;
    // The in-place editor is made the first time it is shown, when the focus goes to it.
    WatchEditorExit();
    const TWinControl* now = FocusedControl();
    TEdit* editor = Grid->InplaceEditor();
    // Between the grid and its own editor the focus stays within the rows.
    if (now == Grid || (editor && now == editor)) return;
    // With no editor open there is no typed text to apply, so leaving the grid changes nothing.
    if (!Grid->EditorShown()) return;
    const int32_t col = Grid->Col(), row = Grid->Row();
    // Applying the value can run code that ends the form. The token is local, so it can still be
    // asked afterwards whether the grid may be touched.
    std::weak_ptr<bool> alive = AliveToken();
    EditorExit(col, row);
    if (alive.lock()) Grid->SetEditorMode(false);
}

void TMacroEditorForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    WatchEditorExit();
    // Only Enter and Escape in an open editor are handled here. Everything else goes to the base
    // form.
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !Grid->EditorShown()) {
        TListForm::GridKeyDown(Sender, Key, Shift);
        return;
    }
    const bool escape = Key == VK_ESCAPE;
    const int32_t col = Grid->Col(), row = Grid->Row();
    // Escape discards what was typed: the cell reads the row again first.
    if (escape) FillRow(row);
    // Clearing the key marks it as used, so it does not act a second time elsewhere.
    Key = 0;
    // The editor is closed before the value is applied. If the focus moves because of this,
    // GridExit finds no editor shown and does not apply the same entry again.
    Grid->SetEditorMode(false);
    std::weak_ptr<bool> alive = AliveToken();
    EditorExit(col, row);
    if (alive.lock() && escape) FillRow(row);
}

void TMacroEditorForm::StepValue(int32_t Step) {
    const int32_t row = Grid->Row(), col = Grid->Col();
    if (!CurrentMacro || !CurrentCommand || row < 1 || row > CurrentMacro->CommandList->Count()) return;
    // A column without a heading has no value for the current command, so it cannot be stepped
    // even if the column is editable.
    if (!InByteSet(EditColumns, col) || Grid->Cells(col, 0).empty()) return;
    tMacroCommandRec record = *CurrentMacro->CommandList->Items(row - 1);
    const tValueEdit edit = StepCommandValue(record, col, Step, ValueEditContext());
    ApplyValueEdit(row, record, edit);
}

void TMacroEditorForm::IncValue() { StepValue(1); }

void TMacroEditorForm::DecValue() { StepValue(-1); }

// The label works as a spring-loaded control resting at 128. Only the direction counts: 131 and
// 200 both give one step up, 127 one step down.
void TMacroEditorForm::ProcessValueChange() {
    const int32_t v = ValueLabel->Value();
    if (v == 128) return;
    // Back to the rest position first: the step's refill may set the label again.
    TNotifyEvent handler = std::move(ValueLabel->OnValueChange);
    ValueLabel->SetValue(128);
    ValueLabel->OnValueChange = std::move(handler);
    if (v < 128) DecValue();
    else IncValue();
}

void TMacroEditorForm::ValueLabelValueChange(TObject* /*Sender*/) { ProcessValueChange(); }

void TMacroEditorForm::ValueLabelChange(TObject* /*Sender*/) {
    const int32_t col = Grid->Col(), row = Grid->Row();
    // EditorExit reads the text from the grid cell, so the label's caption has to be written there
    // before it is called.
    if (InByteSet(EditColumns, col)) Grid->SetCells(col, row, ValueLabel->Caption());
    EditorExit(col, row);
}

void TMacroEditorForm::AssignTouchTurn(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    TouchTurnerCalls().TouchTurnerAssign(aLabel, anIndicator);
    DisplayTouchTurn();
}

void TMacroEditorForm::DisplayTouchTurn() {
    // The display text follows the control that is being driven. For the number label, which
    // several macro kinds share, the pressed button decides the wording.
    const TControl* driven = TouchTurnerCalls().TouchTurnerControl();
    if (driven == ValueLabel) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "VALUE", "", "");
    else if (driven == MIDIChannelLabel) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "MIDI", "CHANNEL", "");
    else if (driven == GPIValueLabel) {
        if (GPIMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "GPI", "NUMBER", "");
        else if (OSCMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "OSC", "NUMBER", "");
        else if (MIDIMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "MIDI", "PROGRAM", "");
    }
}

void TMacroEditorForm::ValueIndicatorMove(TObject* /*Sender*/) {
    if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn(ValueLabel, ValueIndicator);
}

void TMacroEditorForm::ValueIndicatorTouch(TObject* /*Sender*/) {
    // The first touch only takes over the turner. A further touch, with the label already
    // assigned, opens it for typing.
    if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) {
        AssignTouchTurn(ValueLabel, ValueIndicator);
        return;
    }
    ValueLabel->SetEditable(true);
    ValueLabel->Decimal = true;
    ValueLabel->Edit();
    // The editor may not exist even after Edit, so it is checked before negative numbers are
    // allowed on the key pad.
    if (ValueLabel->Editor) KeyPadAllowNegative(ValueLabel->Editor);
}

void TMacroEditorForm::StartRepeat() {
    // Loads the count anew on each press, so every press starts with the same delay before
    // repeating.
    RepeatTimer->SetEnabled(true);
    RepeatCount = RepeatStartCount;
}

void TMacroEditorForm::IncDecButtonTouch(TObject* Sender) {
    if (Sender == IncButton) IncValue();
    else if (Sender == DecButton) DecValue();
    // The first step is made at once by the press itself, and the timer adds the later ones while
    // the button is held.
    StartRepeat();
}

void TMacroEditorForm::IncDecButtonRelease(TObject* Sender) {
    // Only the button's look is reset. The repeat ends at the next timer tick, when no button is
    // found touched.
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TMacroEditorForm::RepeatTimerEvent(TObject* /*Sender*/) {
    const bool serve = RepeatTick(RepeatCount);
    // With sound devices selected the two button pairs swap roles, as the flag passed to
    // ChangeGPIorMIDI is reversed for both.
    const bool zurozu = SoundDevicesMacroButton->Value() != 0;
    const struct {
        tPXButton32* Button;
        std::function<void()> Step;
    } held[] = {
        {IncButton, [this] { IncValue(); }},
        {DecButton, [this] { DecValue(); }},
        {GPIIncButton, [this, zurozu] { ChangeGPIorMIDI(1, !zurozu); }},
        {GPIDecButton, [this, zurozu] { ChangeGPIorMIDI(-1, !zurozu); }},
        {MidiChanIncButton, [this, zurozu] { ChangeGPIorMIDI(1, zurozu); }},
        {MidiChanDecButton, [this, zurozu] { ChangeGPIorMIDI(-1, zurozu); }},
        {ColourRightButton, [this] { ChangeColour(1); }},
        {ColourLeftButton, [this] { ChangeColour(-1); }},
        {ConditionsIncButton, [this] { StepConditionValue(1); }},
        {ConditionsDecButton, [this] { StepConditionValue(-1); }},
    };
    // The order of the table is the priority: the first held button is served and the rest wait,
    // so two held buttons never step in the same tick.
    for (const auto& h : held) {
        if (h.Button->TouchCount < 1) continue;
        if (!serve) return;
        // Read before the step, so that whatever the step does to the count cannot affect the test
        // below.
        const bool atFullSpeed = RepeatCount == 0;
        h.Step();
        // At full speed the colour steps on every second tick.
        if (atFullSpeed && (h.Button == ColourRightButton || h.Button == ColourLeftButton)) RepeatCount = 2;
        return;
    }
    // Reached only when no listed button is held, which is what stops the repeat.
    RepeatTimer->SetEnabled(false);
}


} // namespace zx
