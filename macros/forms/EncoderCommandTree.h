#pragma once
// The tree of everything an encoder command can address, as the encoder editor lists it: the
// selected channel's processing controls, some further channel types' controls, FX controls by
// effect and two groups of console commands. The editor folds, filters and picks from it; the
// same tree names the element a stored command matches.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"

namespace zx {

class tEncoderCommandRec;
struct tModuleLibrary;

using TColor = uint32_t;

class tCommandElement {
public:
    tCommandElement(const std::string& aName, const tControlID& aControlID, uint16_t aCommandGroup,
                    uint16_t aNestedLevel)
        : Name(aName), ControlID(aControlID), CommandGroup(aCommandGroup), NestedLevel(aNestedLevel) {}
    virtual ~tCommandElement() = default;

    bool isHeader = false;
    std::string Name;
    tControlID ControlID;
    // 0 Channel Processing, a channel type, 14 FX, or a console command ID (600, 1550).
    uint16_t CommandGroup = 0;
    uint16_t NestedLevel = 0;
    uint16_t MinSubType = 0, MaxSubType = 0;
    // The ring colour an encoder takes when the element becomes its first command.
    TColor RotaryColour = 0;
};

class tCommandHeader : public tCommandElement {
public:
    tCommandHeader(const std::string& aName, const tControlID& aControlID, uint16_t aCommandGroup,
                   uint16_t aNestedLevel)
        : tCommandElement(aName, aControlID, aCommandGroup, aNestedLevel) {
        isHeader = true;
    }
    bool Collapsed = true;
    tPXList<tCommandElement> Elements{16, "command elements"};
};

// The groups whose commands act on the selected channel.
bool IsSelectedChannelGroup(uint16_t Group);

class tEncoderCommandTree {
public:
    tEncoderCommandTree();

    // Owns the top headers.
    tPXList<tCommandHeader> AvailableCommands{32, "AvailableCommands"};
    // The rows shown, in order.
    std::vector<tCommandElement*> VisibleCommands;
    std::string FilterText;

    // Fills AvailableCommands from the console and the module definitions.
    void BuildCommandTree();
    tCommandElement* FindCommandElement(uint16_t Kind, const tControlID& aControlID, uint16_t SubType) const;

    bool CommandMatchesFilter(const tCommandElement& Element) const;
    bool HasVisibleCommand(const tCommandElement& Node) const;
    // The visible rows again (none without an encoder).
    void FillVisible(bool HaveEncoder = true);
    // Unfolds one more level; returns how many rows appeared above TopRow (the view's first
    // tree row), so that the rows in view stay.
    int32_t ExpandAll(int32_t TopRow);
    void CollapseAll();
    // Folds or unfolds the header at visible row Row; false for an element or no row.
    bool ToggleRow(int32_t Row);
    // Folds everything but the branch of Command (none: everything) and lists the rows again;
    // returns the visible row of the element matching Command's control, or -1.
    int32_t OpenAt(const tEncoderCommandRec* Command);

    // What the editor's command rows show: channel type, from, to, controller.
    std::array<std::string, 4> SelectionTexts(const tEncoderCommandRec& Command) const;

    // The element picked for command CommandIndex of encoder EncoderIndex (a new command is
    // inserted when the index is past the last): the command takes its control, the first
    // command also gives the encoder its ring colour and, while the encoder still carries its
    // made or followed name, its name. Every change goes through the encoder commands.
    void PickElement(int32_t EncoderIndex, int32_t CommandIndex, const tCommandElement& Element) const;

private:
    tControlID FWorking;
    const tModuleLibrary* FDef = nullptr;
    void AddModuleControllers(tCommandHeader& Header, int32_t Number, bool CheckDuplicate, const std::string& Prefix);
    void AddConsoleCommand(tCommandHeader& Header, uint16_t SubID, TColor Colour);
    void AddVisibleCommands(tCommandElement& Node);
};

} // namespace zx
