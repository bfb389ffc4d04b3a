/*
 * Builds the tree of controls and console commands that an encoder can be given, flattens it into
 * the rows to show, and writes a picked element into an encoder. BuildCommandTree fills
 * AvailableCommands, which owns all elements; VisibleCommands holds bare pointers into it and is
 * remade by FillVisible after each change of fold, filter or tree. While building, FDef and
 * FWorking carry the current module definition and control ID from BuildCommandTree to
 * AddModuleControllers. OpenAt leads from a stored command to its row, PickElement from an element
 * to the stored command, and SelectionTexts names a command through FindCommandElement.
 */
#include "macros/forms/EncoderCommandTree.h"

#include <algorithm>
#include <cctype>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/ModuleLibrary.h"
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"

namespace zx {

namespace {

std::string LowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Gives 0 without a console or group, so the loops over output channels simply do nothing.
int32_t ChannelCount(uint8_t ChannelType) {
    const tConsole* console = Console();
    const tGroup* g = console ? console->FindGroup(ChannelType) : nullptr;
    return g ? g->Count() : 0;
}

// The FX sub-headers: name, effect-type range, and the programs filling them (the first
// without the duplicate check).
struct tFXRow {
    const char* Name;
    // Both ends belong to the range. FindCommandElement uses it to choose the sub-header: sub-type
    // 20247 lies in 20246 to 20249 and leads to Chorus.
    uint16_t Min, Max;
    // The number is the variant asked of ModuleTypeDefinition, the text a prefix for the control
    // names. At least one entry is needed, as the first is read without a check.
    std::vector<std::pair<uint8_t, const char*>> Programs;
};

} // namespace

// The groups that share the Channel Processing header, which has group 0. Lookups map them to 0
// first; a pick gives them channel 0, meaning whichever channel is selected.
bool IsSelectedChannelGroup(uint16_t Group) {
    return Group <= 6 || Group == 10 || Group == 12 || Group == 16 || Group == 18;
}

tEncoderCommandTree::tEncoderCommandTree() = default;

// Both lists are cleared together, since the visible rows point into the tree. The rows stay empty
// until FillVisible or a method that calls it runs.
void tEncoderCommandTree::BuildCommandTree() {
    AvailableCommands.Clear();
    VisibleCommands.clear();
    FWorking = tControlID{};

    // Channel Processing: buss trim first, then an input channel's modules.
    {
        auto top = std::make_unique<tCommandHeader>("Channel Processing", tControlID{}, 0, 0);
        tCommandHeader& processing = *top;
        AvailableCommands.Add(std::move(top));
        const std::string inputModules = ChannelModuleTypes(ctInputs);
        std::string walk = std::string(1, static_cast<char>(11)) + inputModules;
        std::array<bool, 256> seen{};
        for (const char c : walk) {
            const auto m = static_cast<uint8_t>(c);
            if (m == 3 || m == 10) continue;
            // The first module of a type takes variant 0, any later one variant 1. That is how a
            // second dynamics module becomes "Dynamics 2" and a second module 8 gets the suffix "
            // B".
            const uint8_t variant = seen[m] ? 1 : 0;
            seen[m] = true;
            FDef = ModuleTypeDefinition(m, variant);
            if (!FDef) continue;
            // Set before the header is made, because the header's ID is taken from here and
            // AddModuleControllers later reads the band back from that header.
            FWorking.Module = m;
            FWorking.Band = variant;
            std::string name = FDef->Name.str();
            if (m == 1) name = "Input/Trim";
            else if (m == 5) name = "Dynamics " + std::to_string(variant + 1);
            else if (m == 8) name += variant == 0 ? " A" : " B";
            else if (m == 11) name = "Buss Trim";
            auto sub = std::make_unique<tCommandHeader>(name, FWorking, 0, 1);
            tCommandHeader& header = *sub;
            processing.Elements.Add(std::move(sub));
            // Module 2 is listed once per aux output, numbered from 1; a number of 0 means a
            // module without destinations.
            if (m == 2)
                for (int32_t n = 1; n <= ChannelCount(ctAuxOutputs); ++n) AddModuleControllers(header, n, false, "");
            else
                AddModuleControllers(header, 0, false, "");
        }
    }

    // Channel types whose controls neither the selected channel nor the FX cover.
    for (const uint8_t c : {8, 11, 13, 15, 17, 20, 24}) {
        if (c == 13 && ConsoleMapGlobals().ConsoleRec.nSoftChannels == 0) continue;
        // Reset for each type, so no module, band or parameter of the previous header gets into
        // this one's ID.
        FWorking = tControlID{};
        FWorking.ChannelType = c;
        std::string modules;
        if (c == 11) modules = {static_cast<char>(23), static_cast<char>(8)};
        else if (c == 15) modules = {static_cast<char>(6)};
        else modules = ChannelModuleTypes(c);
        auto top = std::make_unique<tCommandHeader>(ChannelTypeConsts(c).DisplayName, FWorking, c, 0);
        tCommandHeader& header = *top;
        AvailableCommands.Add(std::move(top));
        std::array<bool, 256> seen{};
        for (const char ch : modules) {
            const auto m = static_cast<uint8_t>(ch);
            const uint8_t variant = seen[m] ? 1 : 0;
            seen[m] = true;
            FDef = ModuleTypeDefinition(m, variant);
            if (!FDef) continue;
            FWorking.Module = m;
            FWorking.Band = variant;
            if (m == 6)
                for (int32_t n = 1; n <= ChannelCount(ctMatrixOutputs); ++n) AddModuleControllers(header, n, false, "");
            else
                AddModuleControllers(header, 0, false, "");
        }
    }

    // FX, by effect.
    if (ChannelCount(ctFX) > 0) {
        FWorking = tControlID{};
        FWorking.Module = 21;
        FWorking.ChannelType = ctFX;
        auto top = std::make_unique<tCommandHeader>("FX", FWorking, ctFX, 0);
        tCommandHeader& fx = *top;
        AvailableCommands.Add(std::move(top));
        const tFXRow rows[] = {
            {"Delay", 20253, 20255, {{254, "delay"}, {253, "ten tap"}}},
            {"Enhancer", 20229, 20229, {{229, "enhancer"}}},
            {"Chorus", 20246, 20249, {{246, "chorus"}}},
            {"Pitch Shift", 20234, 20239, {{234, "pitch"}}},
            {"Reverb", 20151, 20175, {{151, "reverb"}, {171, "reverb"}, {172, "reverb"}, {174, "reverb"}}},
        };
        for (const tFXRow& row : rows) {
            FDef = ModuleTypeDefinition(21, row.Programs.front().first);
            // The first program decides: without its definition the whole sub-header is left out,
            // while a later program without one is just passed over.
            if (!FDef) continue;
            auto sub = std::make_unique<tCommandHeader>(row.Name, FWorking, ctFX, 1);
            sub->MinSubType = row.Min;
            sub->MaxSubType = row.Max;
            tCommandHeader& header = *sub;
            fx.Elements.Add(std::move(sub));
            // The first program adds all its usable controls, the others only what is still
            // lacking. Under Reverb, program 171 contributes just the controls that 151 didn't
            // have, so shared ones appear once.
            AddModuleControllers(header, 0, false, row.Programs.front().second);
            for (size_t i = 1; i < row.Programs.size(); ++i) {
                FDef = ModuleTypeDefinition(21, row.Programs[i].first);
                if (FDef) AddModuleControllers(header, 0, true, row.Programs[i].second);
            }
        }
    }

    // Console commands.
    const struct {
        const char* Name;
        uint16_t ID;
        std::vector<uint16_t> SubIDs;
        TColor Colour;
    } commandGroups[] = {
        {"Brightness", 600, {1, 2, 6, 3, 4, 140, 141, 143, 144}, 0xFFFFFF},
        {"Oscillator", 1550, {1, 2}, 10409718},
    };
    for (const auto& g : commandGroups) {
        tControlID id;
        id.SetIDhi(g.ID);
        // The command ID doubles as the group. Both are above 24, which makes FindCommandElement
        // search the header's children directly.
        auto top = std::make_unique<tCommandHeader>(g.Name, id, g.ID, 0);
        tCommandHeader& header = *top;
        AvailableCommands.Add(std::move(top));
        for (const uint16_t subID : g.SubIDs) AddConsoleCommand(header, subID, g.Colour);
    }
    FDef = nullptr;
}

// Adds the usable controllers of FDef to Header. FWorking must already hold the module and channel
// type; band and parameter are filled in here. Number is the destination of a send, counted from
// 1, or 0.
void tEncoderCommandTree::AddModuleControllers(tCommandHeader& Header, int32_t Number, bool CheckDuplicate,
                                               const std::string& Prefix) {
    if (!FDef) return;
    const tConsole* console = Console();
    for (const tControllerLibrary* d : FDef->Controllers) {
        // Two conditions apply: the controller must be marked for macros and must have a response
        // seed.
        if (!d || d->MacroFlag == 0 || !d->ResponseSeed) continue;
        FWorking.Band = Header.ControlID.Band;
        // The header's band is the default, so controls under the second module 8 get band 1. A
        // library band other than 0 goes first, and module 5 takes the library band even when it
        // is 0, which FindCommandElement relies on.
        if (d->BandID != 0 || FWorking.Module == 5) FWorking.Band = d->BandID;
        FWorking.Parameter = d->ControllerID;
        std::string name = d->Name.str();
        const uint8_t type = FDef->TypeID;
        if (type == 5 || type == 29 || type == 30) {
            if (name.rfind("gate ", 0) == 0 || name.rfind("comp ", 0) == 0) name.erase(0, 5);
            name = (type == 5 ? "ZX " : "") + FDef->Name.str() + " " + name;
        } else if (type == 8) {
            name = Header.Name + " " + name;
            // The name holds at least the space just added, so there is a first character to
            // convert.
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        } else if (type == 20) {
            name = "external " + name;
        } else if (type == 21) {
            name = Prefix + " " + name;
        } else if (type == 26) {
            name = "Tamblor + " + name;
        }
        if (Number != 0) {
            FWorking.Band = static_cast<uint8_t>(Number);
            const tChannel* ch = nullptr;
            if (console && FWorking.Module == 2) {
                ch = console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(Number));
            } else if (console && FWorking.Module == 6) {
                // Matrix sends count their bands from 0 and aux sends from 1: output 3 is band 2
                // for the matrix and band 3 for an aux.
                FWorking.Band = static_cast<uint8_t>(Number - 1);
                // The matrix sends' delay controls belong to the theatre layout.
                if (!((FWorking.Parameter == 7 || FWorking.Parameter == 8) && !ConsoleMapGlobals().TheatreFlag))
                    ch = console->FindChannel(ctMatrixOutputs, static_cast<uint16_t>(Number));
            }
            // Reached with null if the output doesn't exist or the control was ruled out above;
            // either way the control isn't listed.
            if (!ch) continue;
            name = ch->DataRec.Title.str() + " " + name;
        }
        // The sub-type steers the search into this header's own range, so an equal control under
        // another effect is no duplicate.
        if (CheckDuplicate && FindCommandElement(Header.CommandGroup, FWorking, Header.MinSubType)) continue;
        auto e = std::make_unique<tCommandElement>(name, FWorking, Header.CommandGroup,
                                                   static_cast<uint16_t>(Header.NestedLevel + 1));
        e->MinSubType = Header.MinSubType;
        e->MaxSubType = Header.MaxSubType;
        e->RotaryColour = d->Colour;
        Header.Elements.Add(std::move(e));
    }
}

// The command ID comes from the header, so only the SubID is passed. One that isn't registered is
// left out without notice.
void tEncoderCommandTree::AddConsoleCommand(tCommandHeader& Header, uint16_t SubID, TColor Colour) {
    const tCommandRec* command = CommandList().Find(Header.ControlID.IDhi(), SubID);
    if (!command) return;
    tControlID id = Header.ControlID;
    id.SetIDlo(SubID);
    auto e = std::make_unique<tCommandElement>(command->Description.str(), id, Header.CommandGroup,
                                               static_cast<uint16_t>(Header.NestedLevel + 1));
    e->RotaryColour = Colour;
    Header.Elements.Add(std::move(e));
}

// Finds the element or header for a stored command, or null. Only module, band and parameter are
// compared, so the channel in the ID doesn't matter. The exception is the first test, where the
// complete ID of the top header returns that header.
tCommandElement* tEncoderCommandTree::FindCommandElement(uint16_t Kind, const tControlID& aControlID,
                                                         uint16_t SubType) const {
    if (IsSelectedChannelGroup(Kind)) Kind = 0;
    const tCommandHeader* top = nullptr;
    for (tCommandHeader* h : AvailableCommands)
        if (h->CommandGroup == Kind) {
            top = h;
            break;
        }
    if (!top) return nullptr;
    if (aControlID == top->ControlID) return const_cast<tCommandHeader*>(top);
    const uint8_t M = aControlID.Module, B = aControlID.Band, P = aControlID.Parameter;
    const tCommandHeader* current = top;
    int start = 0;
    if (Kind <= 24) {
        for (;;) {
            const tCommandElement* found = nullptr;
            int at = -1;
            for (int i = 0; i < current->Elements.Count(); ++i) {
                const tCommandElement* e = current->Elements.Items(i);
                if (e->ControlID.Module != M || SubType < e->MinSubType || SubType > e->MaxSubType) continue;
                if (M == 8 && e->ControlID.Band != B) continue;
                // Band 3 goes to the child with a band other than 0 and the rest to the one with
                // band 0. In Channel Processing this sends band 3 to Dynamics 2 and band 0 to
                // Dynamics 1.
                if (M == 5 && (e->ControlID.Band != 0) != (B == 3)) continue;
                found = e;
                at = i;
                break;
            }
            if (!found) return nullptr;
            if (!found->isHeader) {
                // The commands lie directly under this header. Those before the first fit are
                // ruled out already, so the exact search starts here.
                start = at;
                break;
            }
            current = static_cast<const tCommandHeader*>(found);
        }
    }
    for (int i = start; i < current->Elements.Count(); ++i) {
        tCommandElement* e = current->Elements.Items(i);
        if (e->ControlID.Module == M && e->ControlID.Band == B && e->ControlID.Parameter == P) return e;
    }
    return nullptr;
}

bool tEncoderCommandTree::CommandMatchesFilter(const tCommandElement& Element) const {
    return FilterText.empty() || LowerCase(Element.Name).find(LowerCase(FilterText)) != std::string::npos;
}

// A header's own name isn't searched; it shows only if some command below it passes. Headers left
// empty, such as the aux sends of a console without aux outputs, stay hidden for the same reason.
bool tEncoderCommandTree::HasVisibleCommand(const tCommandElement& Node) const {
    if (!Node.isHeader) return CommandMatchesFilter(Node);
    for (const tCommandElement* child : static_cast<const tCommandHeader&>(Node).Elements)
        if (HasVisibleCommand(*child)) return true;
    return false;
}

// Lists a header before its children and stops at a folded one, which still shows when a command
// inside it matches.
void tEncoderCommandTree::AddVisibleCommands(tCommandElement& Node) {
    if (!HasVisibleCommand(Node)) return;
    VisibleCommands.push_back(&Node);
    if (!Node.isHeader) return;
    auto& header = static_cast<tCommandHeader&>(Node);
    if (header.Collapsed) return;
    for (tCommandElement* child : header.Elements) AddVisibleCommands(*child);
}

// Without an encoder there is nothing to assign to, so the list is left empty.
void tEncoderCommandTree::FillVisible(bool HaveEncoder) {
    VisibleCommands.clear();
    if (!HaveEncoder) return;
    for (tCommandHeader* h : AvailableCommands) AddVisibleCommands(*h);
}

// Returns how many rows the caller must add to its top row to keep the same rows in view. A folded
// header opens without touching the headers inside it: after CollapseAll, the first call shows the
// module headers of Channel Processing and the second their controls.
int32_t tEncoderCommandTree::ExpandAll(int32_t TopRow) {
    int32_t r = 0, a = 0;
    auto step = [&](auto& self, tCommandHeader& h) -> void {
        if (h.Collapsed) {
            ++r;
            h.Collapsed = false;
            // r numbers the old rows from 1, so only headers above TopRow count. If headers 1 and
            // 2 of 4 commands each are opened above row 3, the result is 8.
            if (r < TopRow) a += h.Elements.Count();
            return;
        }
        r += h.Elements.Count() + 1;
        for (tCommandElement* child : h.Elements)
            if (child->isHeader) self(self, static_cast<tCommandHeader&>(*child));
    };
    for (tCommandHeader* h : AvailableCommands) step(step, *h);
    FillVisible();
    return a;
}

// Folds the inner headers as well, so a top header opened later shows its sub-headers closed.
void tEncoderCommandTree::CollapseAll() {
    auto fold = [](auto& self, tCommandHeader& h) -> void {
        h.Collapsed = true;
        for (tCommandElement* child : h.Elements)
            if (child->isHeader) self(self, static_cast<tCommandHeader&>(*child));
    };
    for (tCommandHeader* h : AvailableCommands) fold(fold, *h);
    FillVisible();
}

// Row is an index into VisibleCommands, without any heading rows of a grid. False means that
// nothing was folded: the row is a command or out of range.
bool tEncoderCommandTree::ToggleRow(int32_t Row) {
    if (Row < 0 || Row >= static_cast<int32_t>(VisibleCommands.size())) return false;
    tCommandElement* e = VisibleCommands[static_cast<size_t>(Row)];
    if (!e->isHeader) return false;
    auto& h = static_cast<tCommandHeader&>(*e);
    h.Collapsed = !h.Collapsed;
    FillVisible();
    return true;
}

// Unfolds the tree to the given command and returns its row in VisibleCommands, or -1. A null
// command, or one whose parameter, module, band and channel are all zero, folds everything.
int32_t tEncoderCommandTree::OpenAt(const tEncoderCommandRec* Command) {
    const tControlID id = Command ? Command->ControlID() : tControlID{};
    uint16_t kind = Command ? Command->CommandGroup() : 0;
    if (IsSelectedChannelGroup(kind)) kind = 0;
    const bool hasControl = Command && (id.Parameter || id.Module || id.Band || id.Channel);
    for (tCommandHeader* top : AvailableCommands) {
        top->Collapsed = !(hasControl && top->CommandGroup == kind);
        if (top->Collapsed) continue;
        // Sub-headers open by module alone, so both dynamics headers open together, and so do all
        // effects, which share module 21.
        for (tCommandElement* child : top->Elements)
            if (child->isHeader)
                static_cast<tCommandHeader*>(child)->Collapsed = child->ControlID.Module != id.Module;
    }
    // Cleared before the refill, or an old filter could hide the command and make the search fail.
    FilterText.clear();
    FillVisible();
    if (!hasControl) return -1;
    for (size_t i = 0; i < VisibleCommands.size(); ++i) {
        const tCommandElement* e = VisibleCommands[i];
        // Channel and channel type are left out, because PickElement stores a channel that the
        // tree's element doesn't have. The sub-type range tells equal controls of different
        // effects apart.
        if (!e->isHeader && e->ControlID.Parameter == id.Parameter && e->ControlID.Module == id.Module &&
            e->ControlID.Band == id.Band && e->MinSubType == Command->MinSubType() &&
            e->MaxSubType == Command->MaxSubType())
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The four texts are the group, the first channel, the last channel and the command. A command
// that isn't in the tree gives "<empty>" and three blanks.
std::array<std::string, 4> tEncoderCommandTree::SelectionTexts(const tEncoderCommandRec& Command) const {
    std::array<std::string, 4> t;
    const uint16_t group = Command.CommandGroup();
    const tControlID id = Command.ControlID();
    const tCommandElement* e = FindCommandElement(group, id, Command.MinSubType());
    if (!e) {
        t[0] = "<empty>";
        return t;
    }
    if (e->CommandGroup > 24) {
        tControlID top = id;
        // With the SubID cleared the ID equals that of the group's header, whose name is wanted
        // here, such as "Brightness".
        top.SetIDlo(0);
        if (const tCommandElement* h = FindCommandElement(group, top, Command.MinSubType())) t[0] = h->Name;
    } else if (const int32_t first = ChannelIndexOfID(id); first != 0 && group != 0) {
        t[0] = ChannelTypeConsts(static_cast<uint8_t>(group)).DisplayName;
        t[1] = std::to_string(first);
        // ChannelCount holds the channels beyond the first: first channel 3 with a count of 2
        // reads 3 to 5.
        t[2] = std::to_string(first + Command.ChannelCount());
    } else {
        t[0] = "(any selected)";
        t[1] = "*";
    }
    // A command with an all-zero control finds the Channel Processing header.
    t[3] = e->isHeader && e->CommandGroup == 0 ? "<empty>" : e->Name;
    return t;
}

// Writes Element into one command of an encoder. An unknown encoder or a negative index does
// nothing, and an index past the end appends a command.
void tEncoderCommandTree::PickElement(int32_t EncoderIndex, int32_t CommandIndex, const tCommandElement& Element) const {
    tEncodersList& list = EncodersList();
    tEncoderRec* encoder = list.Encoder(EncoderIndex);
    if (!encoder || !encoder->CommandList || CommandIndex < 0) return;
    tEncoderCommandList& commands = *encoder->CommandList;
    if (CommandIndex >= commands.Count()) {
        // Pulled back to the end of the list, so that a pick far below the last command leaves no
        // gap.
        CommandIndex = commands.Count();
        EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(EncoderIndex, CommandIndex), nullptr, true,
                                  true);
    }
    // Read before the edit, since it is compared with the encoder's name at the end, when the old
    // command is already gone.
    const std::string oldController = commands.Count() > 0 ? SelectionTexts(*commands.Items(0))[3] : "";
    // A copy again: the list itself changes only through the list commands, here and below.
    tEncoderCommandRec cmd = *commands.Items(CommandIndex);
    const uint16_t oldGroup = cmd.CommandGroup();
    const uint8_t keptChannel = cmd.ControlID().Channel;
    tControlID id = Element.ControlID;
    cmd.SetControlID(id);
    cmd.SetMinSubType(Element.MinSubType);
    cmd.SetMaxSubType(Element.MaxSubType);
    // The encoder shows the colour of its first command, so picks for later commands leave it
    // alone.
    if (CommandIndex == 0)
        EncoderListCommand(ecEncoderColour, EncoderIndex, static_cast<int32_t>(Element.RotaryColour), true, true);
    // A console command's ID bytes are no channel type: it never counts as the selected channel's.
    const bool nowSelected = Element.CommandGroup <= 24 && IsSelectedChannelGroup(id.ChannelType);
    // From channel type 8 to 11 both lie outside the selected-channel groups, so channel and
    // channel count survive. From 8 to Channel Processing the kind changes, and the channel goes
    // back to 0. A command with group 0 always takes the other branch.
    if (oldGroup != 0 && IsSelectedChannelGroup(oldGroup) == nowSelected) {
        // The command keeps its channel.
        cmd.SetCommandGroup(Element.CommandGroup);
        id.Channel = keptChannel;
    } else {
        cmd.SetCommandGroup(Element.CommandGroup);
        cmd.SetChannelCount(0);
        if (Element.CommandGroup == ctFX) {
            const tConsole* console = Console();
            if (const tChannel* ch = console ? console->FindChannelID(id.IDhi()) : nullptr)
                id.Channel = static_cast<uint8_t>(ch->DataRec.nLogicalChannel & 0xFF);
        } else if (Element.CommandGroup <= 24) {
            id.Channel = IsSelectedChannelGroup(Element.CommandGroup) ? 0 : 1;
        }
    }
    // Set a second time because the channel byte was decided after the first.
    cmd.SetControlID(id);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(EncoderIndex, CommandIndex), &cmd, true, true);
    if (CommandIndex != 0) return;
    // The encoder follows its first command's name until the user renames it.
    const std::string name = encoder->Name.str();
    // Encoder 7 is renamed while it is called "encoder 7" or still bears its previous command's
    // name; any other name was chosen by the user and stays. The new name is read after the edit,
    // so it belongs to the new command.
    if (name == "encoder " + std::to_string(encoder->ID) || name == oldController)
        RenameEncoderCommand(EncoderIndex, SelectionTexts(*commands.Items(0))[3], true);
}

} // namespace zx
