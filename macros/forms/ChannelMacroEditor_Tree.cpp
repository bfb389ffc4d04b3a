// The channel macro editor's command tree: every controller of the channel types a channel
// macro can set, the FX controls and the console commands of the macro groups, folded by
// header; and the command grid that lists, filters and picks from it.
#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/Utils.h"
#include "macros/ChMacroCommands.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/forms/ChannelMacroEditor.h"

namespace zx {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// holds for bytes above 127. It works byte by byte, so multi-byte characters are not folded as a
// whole.
std::string CmeLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The special groups of console commands and their headers' names.
constexpr struct {
    uint16_t Group;
    const char* Name;
} CmeSpecialGroups[] = {{200, "System"}, {201, "Filing"}, {202, "Layout"}, {203, "Viewing"}, {205, "MIDI"},
                     {212, "Murren"}};

// The groups that get a header of their own by another step of Build: 200 to 203, 205 and 212 from
// CmeSpecialGroups, 209 and 210 from the fixed list, 204 as the snapshot scope. The step for all
// other groups skips these, or they would be listed twice.
bool CmeIsSpecialGroup(uint16_t G) { return (G >= 200 && G <= 205) || G == 209 || G == 210 || G == 212; }

// The groups whose stored channel names only the type: looked up under the channel's main type.
bool CmeFollowsChannelType(uint16_t G) { return G <= 6 || G == 12 || G == 16 || G == 18; }

// Fills the caller's tree once and is then thrown away. Headers go into the tree before their
// elements, because the duplicate check searches the tree itself and must see what was just added.
class CmetTreeBuilder {
public:
    explicit CmetTreeBuilder(tPXList<tCommandHeader>& Tree) : FTree(Tree) {}
    void Build();

private:
    tPXList<tCommandHeader>& FTree;
    // The module definition being listed: AddChannelType sets it before each call of AddModuleSet,
    // which adds nothing while it is null.
    const tModuleLibrary* FDef = nullptr;
    tControlID FWorking;

    // The tree takes ownership, but the header object stays where it is on the heap, so the
    // returned reference remains good while more headers are added.
    tCommandHeader& AddTop(const std::string& Name, const tControlID& ID, uint16_t Group) {
        auto h = std::make_unique<tCommandHeader>(Name, ID, Group, 0);
        tCommandHeader& r = *h;
        FTree.Add(std::move(h));
        return r;
    }
    void AddModuleSet(tCommandHeader& Header, uint8_t ChannelType, int32_t InsertLetter, const tChannel* Target,
                      bool CheckDuplicate);
    void AddChannelType(uint8_t ChannelType);
    void AddCommand(tCommandHeader& Header, const tCommandRec& Command, uint8_t Band);
};

// A console command has its ID in the high word and its SubID in the low word of the control ID.
// The header's group goes into the element, so a later pick knows which rules apply to it.
void CmetTreeBuilder::AddCommand(tCommandHeader& Header, const tCommandRec& Command, uint8_t Band) {
    tControlID id;
    id.SetIDhi(Command.ID);
    id.SetIDlo(Command.SubID);
    id.Band = Band;
    auto e = std::make_unique<tCommandElement>(Command.Description.str(), id, Header.CommandGroup, 1);
    e->RotaryColour = 0xFFFFFF;
    Header.Elements.Add(std::move(e));
}

// Turns the marked controllers of FDef into elements of one header. Target is the destination of a
// send, or null for other modules; InsertLetter counts only for inserts, 0 for A and 1 for B.
void CmetTreeBuilder::AddModuleSet(tCommandHeader& Header, uint8_t ChannelType, int32_t InsertLetter,
                                const tChannel* Target, bool CheckDuplicate) {
    if (!FDef) return;
    const uint8_t type = FDef->TypeID;
    for (const tControllerLibrary* d : FDef->Controllers) {
        if (!d || d->MacroFlag == 0) continue;
        // Of a matrix input's input module only controllers 0 and 240 of band 0 are offered.
        if (ChannelType == ctMatrixInputs && type == mtInput && !(d->BandID == 0 && (d->ControllerID == 0 || d->ControllerID == 240)))
            continue;
        tControlID id;
        id.ChannelType = ChannelType;
        id.Module = type;
        id.Parameter = d->ControllerID;
        id.Band = d->BandID;
        std::string name = d->Name.str();
        if (d->DataType == 2 || (type == mtFader && d->ControllerID == 4)) name += " *";
        switch (type) {
            case mtGroupSend: {
                const tConsole* console = Console();
                // Bands count from 0 and group outputs from 1, so band 0 looks up group output 1.
                // Without such a channel the library's name follows "to ".
                const tChannel* g = console ? console->FindChannel(ctGroupOutputs, d->BandID + 1) : nullptr;
                name = "to " + (g ? g->DataRec.Title.str() : name);
                break;
            }
            case mtDynamics: case mtTamblorDyn1: case mtTamblorDyn2:
                // Cuts the five characters of "gate " or "comp ", as the module's own name is put
                // in front on the next line. A controller "gate attack" ends in just "attack".
                if (name.rfind("gate ", 0) == 0 || name.rfind("comp ", 0) == 0) name.erase(0, 5);
                name = (type == mtDynamics ? "ZX " : "") + FDef->Name.str() + " " + name;
                break;
            case mtInsert:
                name = std::string("insert ") + char('A' + InsertLetter) + " " + name;
                // The letter becomes the band, which keeps the same control of insert A and insert
                // B apart. CmeFindUnder compares the band of inserts for this reason.
                id.Band = static_cast<uint8_t>(InsertLetter);
                break;
            case mtSoft: name = "external " + name; break;
            case mtEffect: name = " " + name; break;
            case mtTamblorFilters: name = "Tamblor + " + name; break;
            default: break;
        }
        if (Target) {
            name = Target->DataRec.Title.str() + " " + name;
            // The low byte of the destination's ID replaces the library band, so one send control
            // yields a distinct ID for each destination.
            id.Band = static_cast<uint8_t>(Target->DataRec.ID & 0xFF);
        }
        // The first element with the same module, band and parameter wins and later ones are
        // dropped. The header is already in the tree, so elements added earlier in this same loop
        // count too.
        if (CheckDuplicate && FindChMacroCommandElement(FTree, Header.CommandGroup, id, Header.MinSubType)) continue;
        auto e = std::make_unique<tCommandElement>(name, id, Header.CommandGroup, 1);
        e->MinSubType = Header.MinSubType;
        e->MaxSubType = Header.MaxSubType;
        e->RotaryColour = d->Colour;
        Header.Elements.Add(std::move(e));
    }
}

// Adds one top header for the type and walks its modules, given as a string with one module type
// per byte. A type may occur twice in that string, as the inserts and dynamics of the talkback
// input do.
void CmetTreeBuilder::AddChannelType(uint8_t ChannelType) {
    std::string modules;
    switch (ChannelType) {
        case ctSolo: modules = {char(mtSolo), char(mtInsert), char(mtFader), char(mtOutputRouting)}; break;
        case ctTalkbackInput:
            modules = {char(mtInput), char(mtDelay), char(mtInputFilters), char(mtInsert), char(mtEQ), char(mtDynamics),
                       char(mtDynamics), char(mtInsert)};
            break;
        case ctMatrixInputs: modules = {char(mtInput), char(mtMatrixSend)}; break;
        default: modules = ChannelModuleTypes(ChannelType); break;
    }
    tControlID headerID;
    headerID.ChannelType = ChannelType;
    tCommandHeader& header = AddTop(ChannelTypeConsts(ChannelType).DisplayName, headerID, ChannelType);
    // Indexed by module type, which is one byte, so 256 entries cover any value the string can
    // hold.
    std::array<int32_t, 256> seen{};
    int32_t inserts = 0;
    const tConsole* console = Console();
    for (const char c : modules) {
        const auto m = static_cast<uint8_t>(c);
        // The second of a module type is its variant 1, unless the channel type makes its
        // modules from another variant (as the channels themselves do).
        tControlID probe;
        probe.ChannelType = ChannelType;
        probe.Module = m;
        probe.Band = seen[m]++ > 0 ? 1 : 0;
        FDef = ModuleTypeDefinition(m, ModuleVariant(nullptr, probe));
        if (!FDef) continue;
        // A destination's band hides the library band, so send controls that differ in the library
        // band alone get equal IDs. With the check the first of them stays; matrix sends are added
        // without it and keep them all.
        const bool check = m != mtMatrixSend;
        if (m == mtAuxSend || m == mtMatrixSend) {
            // Without a console or the output group there is no destination, and the sends add
            // nothing.
            const tGroup* g = console ? console->FindGroup(m == mtAuxSend ? ctAuxOutputs : ctMatrixOutputs) : nullptr;
            if (g)
                for (const tChannel* target : *g) AddModuleSet(header, ChannelType, 0, target, check);
        } else {
            // The first insert passes 0 and any further one passes 1, so a third insert would
            // share the letter B with the second.
            AddModuleSet(header, ChannelType, m == mtInsert ? std::min(inserts++, 1) : 0, nullptr, check);
        }
    }
}

// Clearing the tree destroys its elements, and VisibleCommands and SelectedElement are bare
// pointers to them. After a build the form has to refill the list and set its selection anew
// before it uses either.
void CmetTreeBuilder::Build() {
    FTree.Clear();
    tConsole* console = Console();
    // 1. The channel types.
    std::string previous;
    for (uint8_t t = 1; t <= 24; ++t) {
        if (t == ctBusses || t == ctFX || t == ctMultis) continue;
        // Soft channels appear only where the console map has some, so the tree depends on the map
        // loaded at the time of the build.
        if (t == ctSoftChannels && ConsoleMapGlobals().ConsoleRec.nSoftChannels == 0) continue;
        const std::string name = ChannelTypeConsts(t).DisplayName;
        // Neighbouring types with one display name share a single header, that of the first type.
        if (name == previous) continue;
        previous = name;
        AddChannelType(t);
    }
    // 2. FX: the marked controllers of every FX channel's modules.
    if (const tGroup* fx = console ? console->FindGroup(ctFX) : nullptr; fx && fx->Count() > 0) {
        tControlID id;
        id.ChannelType = ctFX;
        tCommandHeader& header = AddTop("FX", id, ctFX);
        for (const tChannel* ch : *fx)
            for (const tModule* module : *ch)
                for (const tController* c : *module) {
                    if (!c || !c->Lib || c->Lib->MacroFlag == 0) continue;
                    // The ID comes from the live controller, not from the library, and names its
                    // FX channel by logical number. Two FX channels with the same effect therefore
                    // list their controls separately, and no duplicate check is made.
                    tControlID e = c->ID;
                    e.Channel = static_cast<uint8_t>(ch->DataRec.nLogicalChannel & 0xFF);
                    auto el = std::make_unique<tCommandElement>(c->Lib->Name.str(), e, ctFX, 1);
                    el->RotaryColour = c->Lib->Colour;
                    header.Elements.Add(std::move(el));
                }
    }
    const tCommandList& commands = CommandList();
    // 3. The special groups.
    for (const auto& s : CmeSpecialGroups) {
        tControlID id;
        id.Band = 1;
        id.ChannelType = static_cast<uint8_t>(s.Group);
        // The header is added even if no command follows. CmeMatches hides a header without
        // commands, so an empty group never shows in the grid.
        tCommandHeader& header = AddTop(s.Name, id, s.Group);
        for (const tCommandRec* c : commands)
            if (c->MacroGroup == s.Group && !c->MacroHidden) AddCommand(header, *c, 1);
    }
    // 4. Fixed commands by SubID.
    const struct {
        const char* Name;
        uint16_t Group, ID;
        std::vector<uint16_t> SubIDs;
    } fixed[] = {{"MacroOSC", 209, 1090, {0, 1, 4, 5}},
                 {"Brightness", 600, 600, {1, 2, 6, 3, 4, 140, 141, 143, 144}},
                 {"Sound Devices", 210, 4070, {3}}};
    for (const auto& f : fixed) {
        tControlID id;
        id.SetIDhi(f.ID);
        tCommandHeader& header = AddTop(f.Name, id, f.Group);
        for (const uint16_t sub : f.SubIDs)
            if (const tCommandRec* c = commands.Find(f.ID, sub)) {
                tControlID e = id;
                e.SetIDlo(sub);
                auto el = std::make_unique<tCommandElement>(c->Description.str(), e, f.Group, 1);
                el->RotaryColour = 0xFFFFFF;
                header.Elements.Add(std::move(el));
            }
    }
    // 5. Every other group, one header per run of its commands in the list. The header and its
    // commands carry the macro group itself: a list position would change with the registry and
    // could equal a channel type.
    tCommandHeader* open = nullptr;
    uint16_t openGroup = 0;
    for (const tCommandRec* c : commands) {
        const uint16_t g = c->MacroGroup;
        // Skipped commands leave open and openGroup alone, so they don't end a run. Groups 300,
        // 300, 0, 300, 310, 300 give three headers: 300 with three commands, 310 with one, and 300
        // again with one.
        if (c->MacroHidden || g == 0 || CmeIsSpecialGroup(g) || g == 204) continue;
        if (!open || g != openGroup) {
            tControlID id;
            id.SetIDhi(c->ID);
            // The header takes the name and ID of the first command in its run; for groups 208 and
            // 115 the SubID is set to 0.
            id.SetIDlo(g == 208 || g == 115 ? 0 : c->SubID);
            open = &AddTop(c->Description.str(), id, g);
            openGroup = g;
        }
        AddCommand(*open, *c, 0);
    }
    // 6. Snapshot scope.
    {
        tControlID id;
        id.ChannelType = 204 & 0xFF;
        tCommandHeader& header = AddTop("Snapshot Scope", id, 204);
        for (const tCommandRec* c : commands)
            if (c->MacroGroup == 204 && !c->MacroHidden) AddCommand(header, *c, 0);
    }
    FDef = nullptr;
}

// A command element under a header, by the rules of its kind.
tCommandElement* CmeFindUnder(const tCommandHeader& Top, uint16_t G, const tControlID& C) {
    if (C == Top.ControlID) return const_cast<tCommandHeader*>(&Top);
    const tCommandHeader* current = &Top;
    if (G <= 24) {
        // Goes down through sub-headers that fit the module until the first fitting child is a
        // plain command or none fits. The trees built above hold commands directly under their top
        // headers, so here the walk ends in its first round.
        for (;;) {
            const tCommandElement* child = nullptr;
            for (const tCommandElement* e : current->Elements) {
                if (e->ControlID.Module != C.Module) continue;
                if (C.Module == mtInsert && e->ControlID.Band != C.Band) continue;
                // Band 3 belongs to children with a band other than 0, while any other band leads
                // to children with band 0.
                if (C.Module == mtDynamics && (C.Band == 3 ? e->ControlID.Band == 0 : e->ControlID.Band != 0)) continue;
                child = e;
                break;
            }
            if (!child || !child->isHeader) break;
            current = static_cast<const tCommandHeader*>(child);
        }
    }
    for (tCommandElement* e : current->Elements) {
        if (e->isHeader) continue;
        const tControlID& id = e->ControlID;
        if (G >= 200 && G <= 205) {
            if (id.IDhi() == C.IDhi() && id.IDlo() == C.IDlo()) return e;
        } else if (G == ctFX) {
            if (id.IDhi() == C.IDhi() && id.IDlo() == C.IDlo() && id.Band == C.Band) return e;
        } else if (G > 24) {
            if (id.IDhi() == C.IDhi() && id.IDlo() == C.IDlo()) return e;
        } else if (id.Module == C.Module && id.Band == C.Band && id.Parameter == C.Parameter) {
            return e;
        }
    }
    return nullptr;
}

} // namespace

// Replaces whatever the list held. The result reflects the console, its channel titles and the
// command registry at this moment; later changes need a new build.
void BuildChMacroCommandTree(tPXList<tCommandHeader>& AvailableCommands) { CmetTreeBuilder(AvailableCommands).Build(); }

// Finds the element for a stored command. The sub-type takes no part in the search.
tCommandElement* FindChMacroCommandElement(const tPXList<tCommandHeader>& AvailableCommands, uint16_t CommandGroup,
                                           const tControlID& ControlID, uint16_t /*MinSubType*/) {
    uint16_t g = CommandGroup;
    // For these groups the stored group isn't trusted to name the header; the main type is worked
    // out from the channel type and channel in the ID.
    if (CmeFollowsChannelType(g)) g = MainChannelType(ControlID.IDhi());
    // A group of console commands split into runs has a header per run: each is searched.
    for (const tCommandHeader* top : AvailableCommands) {
        if (top->CommandGroup != g) continue;
        if (tCommandElement* e = CmeFindUnder(*top, g, ControlID)) return e;
        // Channel types and groups 200 to 205 have a single header each, so a miss there is final.
        // Other groups go on to the header of their next run.
        if (g <= 24 || (g >= 200 && g <= 205)) return nullptr;
    }
    return nullptr;
}

// ---- The command grid ----

namespace {

// Filter must already be in lower case, because only the name is converted here. A header is
// judged by its commands alone: typing a header's own name finds nothing unless a command below it
// matches too, and a header without commands fails even with an empty filter.
bool CmeMatches(const tCommandElement& E, const std::string& Filter) {
    if (!E.isHeader) return Filter.empty() || CmeLower(E.Name).find(Filter) != std::string::npos;
    for (const tCommandElement* c : static_cast<const tCommandHeader&>(E).Elements)
        if (CmeMatches(*c, Filter)) return true;
    return false;
}

// Appends rows in display order, each header before its children. A folded header with a match
// below it is listed but stays folded, so filtering never changes the fold state.
void CmeListVisible(tCommandElement& E, const std::string& Filter, std::vector<tCommandElement*>& Out) {
    if (!CmeMatches(E, Filter)) return;
    Out.push_back(&E);
    if (!E.isHeader) return;
    auto& h = static_cast<tCommandHeader&>(E);
    if (h.Collapsed) return;
    for (tCommandElement* c : h.Elements) CmeListVisible(*c, Filter, Out);
}

} // namespace

// Counts the whole rows that fit below the heading. A height of 222 with a heading and rows of 20
// gives (222 - 2 - 20) / 20 = 10. The result is at least 1, and a row height of 0 can't cause a
// division by zero.
int32_t TChannelMacroEditorForm::CommandPageRows() const {
    return std::max(1, (CommandGrid->Height() - 2 - CommandGrid->RowHeights(0)) / std::max(1, CommandGrid->DefaultRowHeight()));
}

// Rebuilds the flat row list from the tree, the folds and the filter; row FixedRows + k of the
// grid shows VisibleCommands[k]. It has to run after a change to any of these. Without a current
// macro the list is empty. Setting the top row is left to the callers, which do it afterwards.
void TChannelMacroEditorForm::FillCommandGrid() {
    VisibleCommands.clear();
    if (CurrentChMacro) {
        const std::string filter = CmeLower(CommandFilterLabel->Caption());
        for (tCommandHeader* h : AvailableCommands) CmeListVisible(*h, filter, VisibleCommands);
    }
    const int32_t fixed = CommandGrid->FixedRows(), page = CommandPageRows();
    const int32_t n = static_cast<int32_t>(VisibleCommands.size());
    // Short lists are padded to a full page. The padding rows have no entry in VisibleCommands, so
    // each handler checks its index before using it.
    CommandGrid->SetRowCount(fixed + std::max(page, n));
    for (int32_t r = fixed; r < CommandGrid->RowCount(); ++r)
        CommandGrid->SetCells(0, r, r - fixed < n ? VisibleCommands[size_t(r - fixed)]->Name : "");
    CommandScroller->SetPageSize(page);
    CommandScroller->SetCurveMin(0);
    // The scroller's range is the row count, not the highest top row: 25 commands on a page of 10
    // give a maximum of 25 with a page size of 10. CommandScrollerChange clamps what lies beyond.
    CommandScroller->SetCurveMax(float(std::max(page, n)));
    CommandGrid->Invalidate();
}

void TChannelMacroEditorForm::CommandGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                  TGridDrawState) {
    TCanvas& c = CommandGrid->Canvas();
    const int32_t fixed = CommandGrid->FixedRows();
    const int32_t k = ARow - fixed;
    // Command rows are drawn from the element and not from the cell text, as level, kind and fold
    // state are needed. Padding rows get null and show only the background and lines.
    const tCommandElement* e = k >= 0 && k < int32_t(VisibleCommands.size()) ? VisibleCommands[size_t(k)] : nullptr;
    // The selection is a pointer comparison, so it follows its element when folding or filtering
    // moves the row.
    const bool selected = e && e == SelectedElement;
    c.Brush.Style = bsSolid;
    c.Brush.Color = selected ? ActiveColour : ScaleColour(ARow < fixed ? HeadColour : CellColour, 1.1f);
    c.FillRect(Rect);
    c.Font.Assign(CommandGrid->Font());
    c.Brush.Style = bsClear;
    const int32_t shift = selected ? 1 : 0;
    if (ARow < fixed) {
        c.Font.SetSize(10);
        c.Font.SetColor(ScaleColour(TextColour, 0.8f));
        c.TextRect(Rect, Rect.Left + 4, Rect.Top + 1, CommandGrid->Cells(ACol, ARow));
    } else if (e) {
        // Each level indents by 18 pixels and a header gives up 18 more for its fold mark. An
        // unselected top header's text and its level 1 commands thus both start at Left + 22.
        int32_t x = Rect.Left + 4 + 18 * e->NestedLevel + shift;
        if (e->isHeader) {
            x += 18;
            c.Font.SetColor(ScaleColour(clWhite, 0.7f));
            // The fold mark: down while folded, up while open.
            const bool folded = static_cast<const tCommandHeader*>(e)->Collapsed;
            const int32_t mx = x - 14, my = (Rect.Top + Rect.Bottom) / 2;
            c.Pen.Style = psSolid;
            c.Pen.Color = ScaleColour(clWhite, 0.7f);
            // Five horizontal lines of 9, 7, 5, 3 and 1 pixels form a triangle, drawn downwards
            // when folded and upwards when open.
            for (int32_t i = 0; i < 5; ++i) {
                const int32_t y = folded ? my - 2 + i : my + 2 - i;
                c.MoveTo(mx + i, y);
                c.LineTo(mx + 9 - i, y);
            }
        } else {
            c.Font.SetColor(clWhite);
        }
        c.TextRect(Rect, x, Rect.Top + 3 + shift, e->Name);
    }
    c.Pen.Style = psSolid;
    c.Pen.Color = DarkColour;
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
}

// Translates the click by hand: with a heading and rows of 20 and top row 7, Y = 65 gives 45 / 20
// = 2, so row 9. Clicks on the heading come out negative and are ignored.
void TChannelMacroEditorForm::CommandGridMouseDown(TObject*, TMouseButton Button, TShiftState, int32_t, int32_t Y) {
    const int32_t y = Y - CommandGrid->RowHeights(0);
    if (Button != mbLeft || y < 0) return;
    UpdateCommandGridByRow(y / std::max(1, CommandGrid->DefaultRowHeight()) + CommandGrid->TopRow());
}

// Lets the selection rest on commands only, not on headers or padding rows. It just moves the
// mark; the macro is edited by UpdateCommandGridByRow.
void TChannelMacroEditorForm::CommandGridSelectCell(TObject*, int32_t, int32_t ARow, bool& CanSelect) {
    const int32_t k = ARow - CommandGrid->FixedRows();
    CanSelect = k >= 0 && k < int32_t(VisibleCommands.size()) && !VisibleCommands[size_t(k)]->isHeader;
    if (CanSelect) SelectedElement = VisibleCommands[size_t(k)];
}

void TChannelMacroEditorForm::CommandGridMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
    if (CommandGrid->Row() > CommandGrid->RowCount()) Handled = true;
}

// The inverse of CommandScrollerChange: the scroller counts from 0, the grid from its first
// unfixed row. While FFilling is set the grid is being moved by code and the scroller must not
// follow the passing position.
void TChannelMacroEditorForm::CommandGridTopLeftChanged(TObject*) {
    if (FFilling) return;
    CommandScroller->SetValue(CommandGrid->TopRow() - CommandGrid->FixedRows());
}

void TChannelMacroEditorForm::CommandScrollerChange(TObject*) {
    const int32_t fixed = CommandGrid->FixedRows();
    // The last top row that still fills the page: 25 commands, one fixed row and a page of 10 give
    // 16, which shows rows 16 to 25. If all commands fit, the grid stays at its first row.
    const int32_t last = std::max(fixed, int32_t(VisibleCommands.size()) + fixed - CommandPageRows());
    CommandGrid->SetTopRow(std::clamp(CommandScroller->Value() + fixed, fixed, last));
}

void TChannelMacroEditorForm::CommandFilterLabelChange(TObject*) {
    FillCommandGrid();
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
}

void TChannelMacroEditorForm::CommandFilterLabelRelease(TObject*) {
    // The caption is the filter, so it is emptied before the grid is filled again.
    CommandFilterLabel->SetCaption("");
    CommandFilterLabel->Font().SetColor(clBlack);
    CommandFilterLabel->Font().SetStyle(0);
    CommandFilterLabel->Edit();
    FillCommandGrid();
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
}

void TChannelMacroEditorForm::ExpandAllAction(TObject*) {
    // Headers opened above the grid's top row push the rows in view down by their children.
    const int32_t top = CommandGrid->TopRow();
    int32_t count = 0, shift = 0;
    // Counts rows in their old layout and sums the children of headers opened above the top row.
    // With folded headers of 4 commands each and top row 3, headers 1 and 2 add 8, and the third
    // header, once at row 3, is again on top at row 11.
    auto walk = [&](auto& self, tCommandHeader& h) -> void {
        if (h.Collapsed) {
            ++count;
            h.Collapsed = false;
            if (count < top) shift += h.Elements.Count();
            return;
        }
        count += 1 + h.Elements.Count();
        for (tCommandElement* child : h.Elements)
            if (child->isHeader) self(self, static_cast<tCommandHeader&>(*child));
    };
    for (tCommandHeader* h : AvailableCommands) walk(walk, *h);
    // Must come before the new top row is set: both the grid's row count and the limit below
    // depend on the refilled list.
    FillCommandGrid();
    const int32_t fixed = CommandGrid->FixedRows();
    const int32_t last = std::max(fixed, int32_t(VisibleCommands.size()) + fixed - CommandPageRows());
    CommandGrid->SetTopRow(std::clamp(CommandGrid->TopRow() + shift, fixed, last));
    ExpandAll->SetValue(0);
}

void TChannelMacroEditorForm::CollapseAllAction(TObject*) {
    auto fold = [](auto& self, tCommandHeader& h) -> void {
        h.Collapsed = true;
        for (tCommandElement* child : h.Elements)
            if (child->isHeader) self(self, static_cast<tCommandHeader&>(*child));
    };
    for (tCommandHeader* h : AvailableCommands) fold(fold, *h);
    // Blanks the old rows first, because the refill may lower the row count and then writes only
    // the rows that remain.
    for (int32_t r = CommandGrid->FixedRows(); r < CommandGrid->RowCount(); ++r) CommandGrid->SetCells(0, r, "");
    FillCommandGrid();
    CommandGrid->SetTopRow(CommandGrid->FixedRows());
    CollapseAll->SetValue(0);
}

// Acts on a clicked row. A header flips its fold; a command is written into the macro command
// selected in SelectionGrid, or into a new one if the selected row lies after the last command.
void TChannelMacroEditorForm::UpdateCommandGridByRow(int32_t ARow) {
    const int32_t fixed = CommandGrid->FixedRows();
    const int32_t k = ARow - fixed;
    if (!CurrentChMacro || k < 0 || k >= int32_t(VisibleCommands.size())) return;
    tCommandElement* e = VisibleCommands[size_t(k)];
    if (e->isHeader) {
        auto* h = static_cast<tCommandHeader*>(e);
        h->Collapsed = !h->Collapsed;
        const int32_t top = CommandGrid->TopRow();
        FillCommandGrid();
        CommandGrid->SetTopRow(std::max(fixed, std::min(top, int32_t(VisibleCommands.size()) - CommandPageRows())));
        return;
    }
    SelectedElement = e;
    CommandGrid->SetRow(ARow);
    const int32_t sFixed = SelectionGrid->FixedRows();
    if (SelectionGrid->Row() - sFixed >= CommandCount()) {
        // The grid's top row is saved across the insert and put back, so the list doesn't jump
        // away from the clicked command.
        const int32_t top = CommandGrid->TopRow();
        SelectionGrid->SetRow(std::max(sFixed, CommandCount() + sFixed));
        InsertButtonChange(InsertButton);
        CommandGrid->SetTopRow(top);
    }
    const int32_t at = SelectionGrid->Row() - sFixed;
    tChMacroCommandList& commands = *CurrentChMacro->CommandList;
    // Still out of range means that nothing was inserted, and there is no command to edit.
    if (at < 0 || at >= commands.Count()) return;
    // Works on a copy. The stored command changes only through ChMacroCommandListCommand below,
    // and fields not set here keep their old values.
    tChMacroCommandRec cmd = *commands.Items(at);
    tControlID id = e->ControlID;
    const uint16_t group = e->CommandGroup;
    cmd.SetMinSubType(e->MinSubType);
    cmd.SetMaxSubType(e->MaxSubType);
    cmd.SetIntValue(0);
    cmd.SetCommandGroup(group);
    cmd.SetChannelCount(0);
    // The starting index. The ID rules below replace it for certain console commands, first match
    // first; an ID not named there keeps this value.
    cmd.SetIndex(group == MacroOSCGroup ? MacroOSCDeviceID() : 1);
    const tCommandRec* registered = group > 24 ? CommandList().Find(id.IDhi(), id.IDlo()) : nullptr;
    if (group != ctFX) {
        if (group > 24) {
            const uint16_t ID = id.IDhi(), Sub = id.IDlo();
            if (ID == 1882 || (ID == 3201 && group == 203) || (ID == 1550 && Sub == 2)) cmd.SetIndex(0);
            else if (ID == 660 && Sub == 2) cmd.SetIndex(3);
            else if (ID == 3420 || (ID == 1816 && (Sub == 121 || Sub == 122)) || (ID == 1910 && Sub == 220) || ID == 1920)
                cmd.SetIndex(1);
            else if (ID == 3500 || ID == 925) cmd.SetIndex(-1);
            else if ((ID == 1700 && Sub == 12) || ID == 4070) cmd.SetIndex(65537);
        } else {
            // 0 stands for groups that follow the channel's type, 1 picks the first channel of a
            // fixed type. FX elements already carry their channel, so the enclosing test leaves
            // them alone.
            id.Channel = CmeFollowsChannelType(group) ? 0 : 1;
        }
    }
    // Stored only now, after the channel byte has been settled.
    cmd.SetControlID(id);
    if (group > 24) {
        const uint8_t type = registered ? registered->DataType : 0;
        if (registered && type == mdtString) cmd.SetStringValue("");
        else if (!registered) cmd.SetIntValue(0);
        else {
            // A new console command starts at its registered minimum; a float starts at 0 and a
            // string empty.
            cmd.SetDataType(type);
            if (type == mdtFloat) cmd.SetFloatValue(0.0f);
            else cmd.SetIntValue(registered->MinValue);
        }
    }
    // One number carries both positions, the macro in the upper part and the command in the lower
    // 16 bits: command 2 of macro 3 is 3 * 65536 + 2 = 196610.
    ChMacroCommandListCommand(cmcEditCommand, MacroPosition() * 65536 + at, &cmd, true, true);
    CurrentCommand = commands.Items(at);
    FillSelectionGrid();
    CommandGrid->Invalidate();
}

// The opposite direction of UpdateCommandGridByRow: shows in the tree the command that a
// SelectionGrid row holds. A row without a command clears the mark and scrolls to the top.
void TChannelMacroEditorForm::UpdateCommandGridFromSelection(int32_t ARow) {
    const int32_t at = ARow - SelectionGrid->FixedRows();
    const int32_t fixed = CommandGrid->FixedRows();
    if (!CurrentChMacro || at < 0 || at >= CommandCount()) {
        SelectedElement = nullptr;
        CommandGrid->SetTopRow(fixed);
        CommandGrid->Invalidate();
        return;
    }
    const tChMacroCommandRec& cmd = *CurrentChMacro->CommandList->Items(at);
    const tControlID id = cmd.ControlID();
    const bool hasControl = id.ID32() != 0;
    uint16_t group = cmd.CommandGroup();
    if (CmeFollowsChannelType(group)) group = MainChannelType(id.IDhi());
    for (tCommandHeader* top : AvailableCommands) {
        // Opens just the headers of the command's group and folds the rest; a group split into
        // runs has all its headers opened. A command with an all-zero ID folds everything.
        top->Collapsed = !(hasControl && top->CommandGroup == group);
        if (top->Collapsed) continue;
        for (tCommandElement* child : top->Elements)
            if (child->isHeader) static_cast<tCommandHeader*>(child)->Collapsed = child->ControlID.Module != id.Module;
    }
    // The filter is dropped before the refill, or it could hide the very command being looked for.
    CommandFilterLabel->SetCaption("");
    FillCommandGrid();
    SelectedElement = nullptr;
    // Console commands and FX compare the whole ID. Channel types can't: a pick stores channel 0
    // or 1, which the tree's element lacks, so they compare the control and its sub-type range.
    const bool byID = (group >= 200 && group <= 205) || group == ctFX || group > 24;
    for (size_t i = 0; i < VisibleCommands.size(); ++i) {
        tCommandElement* e = VisibleCommands[i];
        if (e->isHeader) continue;
        const tControlID& c = e->ControlID;
        const bool same = byID ? c.ID32() == id.ID32()
                               : c.Parameter == id.Parameter && c.Module == id.Module && c.Band == id.Band &&
                                     e->MinSubType == cmd.MinSubType() && e->MaxSubType == cmd.MaxSubType();
        if (!same) continue;
        SelectedElement = e;
        const int32_t row = int32_t(i) + fixed, page = CommandPageRows();
        FFilling = true;
        CommandGrid->SetRow(row);
        FFilling = false;
        // Puts the command near the middle of the page: row 40 with a page of 10 asks for top row
        // 35, then the limits of the list apply. FFilling is off again, so the scroller follows
        // this final position.
        CommandGrid->SetTopRow(std::max(fixed, std::min(row - page / 2, int32_t(VisibleCommands.size()) + fixed - page)));
        break;
    }
    if (!SelectedElement) CommandGrid->SetTopRow(fixed);
    CommandGrid->Invalidate();
}

} // namespace zx
