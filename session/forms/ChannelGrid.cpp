/*
 * Lists the console's channels by type and lets the user choose which to keep, and which keep
 * their Tamblor processing, until the session fits the chosen destination console. Channels are
 * not removed here: the choice is a set of marks kept as a part of the session, while fold states
 * and row selection are program-wide. A click goes through GridSelectCell, directly or by way of
 * SelectRow, to the toggle methods, which change marks and switches and then call GetValues. That
 * rebuilds the rows, recounts the Tamblor paths and ends in CheckLegal, which enables or disables
 * saving. FormCreate must have run first, because it makes the row list and connects the grid's
 * handlers.
 */
#include "session/forms/ChannelGrid.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "platform/widgets/Dialogs.h"
#include "platform/MessageProc.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint8_t ctInputType = 1;
constexpr uint8_t ctAux = 5;
constexpr uint8_t ctGroupBuss = 6;
constexpr uint8_t ctTalkbackIn = 12;
constexpr uint8_t ctMatrixOut = 16;
constexpr uint8_t ctFirstNodal = 20;
constexpr uint8_t ctLastNodal = 23;
constexpr uint8_t ctCargo = 24;

// As MasterGroupID this means that no master group is set, so MasterGroupStereoMode skips the
// search for it.
constexpr uint8_t NoMasterGroup = 255;
constexpr int32_t TamblorColumn = 4;
constexpr int32_t KeepColumn = 3;
// Doubles as a signal: GridDrawCell compares the font colour with it to choose the red tick.
// Giving ordinary cell text this same colour would turn ticks red.
constexpr TColor IllegalTextColour = 0x1818C0;
constexpr uint32_t wmHScroll = 276;

// Group order of the rows, and the order in which the legality check walks the types.
constexpr std::array<uint8_t, 12> RowTypeOrder = {1, 20, 5, 6, 15, 16, 10, 18, 12, 17, 14, 24};
// Types 20 and 24 have rows but are missing here, so their counts do not affect whether the
// session may be saved.
constexpr std::array<uint8_t, 10> LegalTypeOrder = {1, 5, 6, 15, 16, 10, 18, 12, 17, 14};

struct tTamblorAllowanceRow {
    uint8_t ConsoleType;
    int32_t Column[2];
};
// Column 0 or 1 is picked by the destination's variant column: type 23 allows 36 paths in the
// first and 48 in the second. A console type without a row here gets an allowance of 0.
constexpr tTamblorAllowanceRow TamblorAllowanceTable[] = {
    {21, {80, 128}}, {23, {36, 48}}, {24, {64, 64}}, {25, {24, 36}}, {26, {128, 128}}, {27, {20, 36}},
};

// Indexed by stereo mode, which is also the number of paths; mode 5 has no text. Modes 7 and 8 lie
// past the end, which is why FillRow checks the index.
const char* const StereoModeTexts[] = {"", "mono", "stereo", "LCR", "LCRS", "", "5.1"};

const char* const NodalQuestion = "This will delete nodal processing for associated nodes, proceed?";
const char* const LargeBussMessage = "Console model does not support larger group buss counts.";

// A channel ID holds its type in the high byte and its number in the low byte: 0x0503 is type 5,
// number 3.
uint8_t TypeOfID(uint16_t ID) { return static_cast<uint8_t>(ID >> 8); }
uint8_t NumberOfID(uint16_t ID) { return static_cast<uint8_t>(ID & 0xFF); }
uint8_t TypeOfChannel(const tChannel* c) { return TypeOfID(c->DataRec.ID); }

// Channels of the Tamblor rows and counts: types 1..6 and 16.
bool HasTamblorColumn(uint8_t t) { return (t >= 1 && t <= 6) || t == ctMatrixOut; }

bool IsMasterGroupBuss(const tChannel* c) {
    return TypeOfChannel(c) == ctGroupBuss && NumberOfID(c->DataRec.ID) == ConsoleMapGlobals().ConsoleRec.MasterGroupID;
}

tGroup* GroupOfType(uint8_t acType) {
    tConsole* console = Console();
    return console ? console->FindGroup(acType) : nullptr;
}

// Does nothing without a console or a group of the type, and skips null items, so callbacks can
// use the channel without a check.
template <class F> void ForEachChannel(uint8_t acType, F&& f) {
    if (tGroup* g = GroupOfType(acType))
        for (int32_t i = 0; i < g->Count(); ++i)
            if (tChannel* c = g->Items(i)) f(c);
}

// The stored value of a controller in the snapshot taken at load; 0 without one.
float SessionSnapshotValue(const tControlID& ID) {
    const tConsoleSnapshot* snap = SessionSnapshot();
    if (!snap) return 0;
    const int32_t i = snap->FindChannelIndex(ID.IDhi());
    if (i < 0) return 0;
    const tChannelSnapshot* cs = snap->Items(i);
    return cs ? cs->GetControllerValue(ID) : 0;
}

// The Tamblor switches a state bit stands for: bit 3 and 7 the two bands of the filters,
// the others the on switch (parameter 2) of module 24 + bit.
struct tTamblorSwitch {
    uint8_t Bit, Module, Band, Parameter;
};
// Bit 7 can serve the second band of module 27 because VantleOn looks no further than module 30,
// which takes bit 6.
constexpr tTamblorSwitch TamblorSwitches[] = {
    {2, 26, 0, 2}, {3, 27, 0, 3}, {7, 27, 1, 3}, {4, 28, 0, 2}, {5, 29, 0, 2}, {6, 30, 0, 2},
};

TColor32 Opaque(TColor c) { return Color32(static_cast<uint32_t>(c)); }

// Whether the channel is marked in Marks. The walks over a group take the session's marks once:
// finding the session part is a search of its own, and the legality checks ask per channel.
bool MarkedIn(const tChannelGridMarks& Marks, const tChannel* aChannel) {
    if (!aChannel) return false;
    const uint8_t t = TypeOfChannel(aChannel);
    if (t < 1 || t > GridChannelTypes) return false;
    return Marks.DeletionSets[size_t(t - 1)].test(NumberOfID(aChannel->DataRec.ID));
}

} // namespace

// ==== State ====

tChannelGridMarks& ChannelGridMarks() { return Session().Part<tChannelGridMarks>(); }

tChannelGridGlobals& ChannelGridGlobals() {
    static tChannelGridGlobals g;
    return g;
}

// Looks the marks up with FindPart and clears them when present, where ChannelGridMarks() would
// ask for the part itself.
void ResetChannelGridGlobals() {
    ChannelGridGlobals() = tChannelGridGlobals{};
    if (tChannelGridMarks* marks = Session().FindPart<tChannelGridMarks>()) *marks = tChannelGridMarks{};
}

// ==== Destination limits ====

int32_t TamblorAllowance(uint8_t DestConsoleType, uint8_t VariantColumn) {
    for (const tTamblorAllowanceRow& r : TamblorAllowanceTable)
        if (r.ConsoleType == DestConsoleType) return r.Column[VariantColumn ? 1 : 0];
    return 0;
}

// Gives the width of the running master group when it can be found. Otherwise it takes the widest
// group width the record has, from 6 down to 3, and 2 when there is none; the record's counts are
// indexed by width minus 1. The 1536 in the lookup is type 6 times 256, the base of the group IDs.
int32_t MasterGroupStereoMode() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    if (tConsole* console = Console(); console && rec.MasterGroupID != NoMasterGroup)
        if (tChannel* c = console->FindChannelID(static_cast<uint16_t>(1536 + rec.MasterGroupID)))
            return c->DataRec.StereoMode;
    for (int32_t mode = 6; mode >= 3; --mode)
        if (rec.nGroups[size_t(mode - 1)] != 0) return mode;
    return 2;
}

// Gives the destination's raw limit for a kind of channel; GetChannelLimit then takes off what
// other kinds use. Kinds 1 to 4 share one limit and are looked up as 4.
int32_t ChannelKindLimit(int32_t Kind) {
    tDestinationChoice& m = DestinationChoice();
    const uint8_t dest = m.DestConsoleType;
    if (Kind >= 1 && Kind <= 4) Kind = 4;
    // At 96 kHz, types 14 and 19 take their limits from the bus mode. A mode other than 4, 5 or 8
    // is replaced by 8 in the shared destination choice, so asking for a limit here can change
    // what later callers see.
    if (m.Dest96kHz && (dest == 14 || dest == 19) && Kind >= 4 && Kind <= 6) {
        if (m.DestBusMode != 4 && m.DestBusMode != 5 && m.DestBusMode != 8) m.DestBusMode = 8;
        return Kind == 4 ? BusModeInputCount(dest, m.DestBusMode) - 1 : BusModeBussCount(dest, m.DestBusMode);
    }
    int32_t limit;
    if ((Kind == 15 || Kind == 16) && (dest == 23 || dest == 25))
        limit = ConsoleVariantChannelLimit(dest, m.DestExtension);
    else
        limit = ChannelLimit(Kind, dest, m.DestVariantColumn);
    // Auxes and groups are allowed the master group's width on top of the table value: with a 5.1
    // master the limit rises by 6. Types 14 and 19 get no such addition.
    if ((Kind == 5 || Kind == 6) && dest != 14 && dest != 19) limit += MasterGroupStereoMode();
    return limit;
}

// ==== The form ====

TChannelGridForm::TChannelGridForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ChannelGridForm");
    SetClientWidth(528);
    SetClientHeight(650);
    Constraints.MinWidth = 170;
    Constraints.MinHeight = 110;
    SetTitle("Channel List");
    BuildImages();
}

TChannelGridForm::~TChannelGridForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (MainUnit().ChannelGridForm == this) MainUnit().ChannelGridForm = nullptr;
}

// Index counts from 0 while grid rows count from 1, with the title in row 0. The result is 0 for a
// channel row as well as for an index out of range, so 0 means "not a group header".
uint8_t TChannelGridForm::EntryType(int32_t Index) const {
    if (!GridList || Index < 0 || Index >= GridList->Count()) return 0;
    return GridList->Items(Index)->HeaderType;
}

tChannel* TChannelGridForm::EntryChannel(int32_t Index) const {
    if (!GridList || Index < 0 || Index >= GridList->Count()) return nullptr;
    return GridList->Items(Index)->Channel;
}

// Works for both sorts of row: a header carries the type itself, a channel row has header type 0
// and falls through to the channel. Title and filler rows give 0.
uint8_t TChannelGridForm::RowType(int32_t ARow) const {
    if (const uint8_t t = EntryType(ARow - 1)) return t;
    if (const tChannel* c = EntryChannel(ARow - 1)) return c->ChannelGroup();
    return 0;
}

int32_t TChannelGridForm::Allowance() const {
    return TamblorAllowance(DestinationChoice().DestConsoleType, DestinationChoice().DestVariantColumn);
}

// ==== Marks ====

bool TChannelGridForm::DeletingChannel(const tChannel* aChannel) const {
    return aChannel && MarkedIn(ChannelGridMarks(), aChannel);
}

// Marks are stored by type and number, not by pointer or row, so they survive a rebuild of the
// list. A null channel or a type outside the marked range is ignored, which lets callers pass a
// partner that was not found.
void TChannelGridForm::SetMark(const tChannel* aChannel, bool Marked) {
    if (!aChannel) return;
    const uint8_t t = TypeOfChannel(aChannel);
    if (t < 1 || t > GridChannelTypes) return;
    ChannelGridMarks().DeletionSets[size_t(t - 1)].set(NumberOfID(aChannel->DataRec.ID), Marked);
}

// Counts paths, not channels: kept channels of widths 1, 2 and 6 make 9. Type 14 is the exception
// and counts 1 per channel whatever its width.
int32_t TChannelGridForm::GetKeepPathCount(uint8_t acType) const {
    int32_t paths = 0;
    const tChannelGridMarks& marks = ChannelGridMarks();
    ForEachChannel(acType, [&](tChannel* c) {
        if (!MarkedIn(marks, c)) paths += acType == 14 ? 1 : c->DataRec.StereoMode;
    });
    return paths;
}

// On types 14 and 19 inputs share their room with the other kinds, so marking an aux, group or
// matrix output raises the input limit. Take a raw limit of 200 with 40 aux, 20 group and 30
// matrix output paths kept. Below bus mode 4 that leaves 200 - 20 - 40 - 30 = 110. From mode 4 up,
// just the groups come off, giving 180, but the four kinds may total at most 255, so the limit
// becomes 165.
int32_t TChannelGridForm::GetChannelLimit(uint8_t acType) const {
    int32_t a = ChannelKindLimit(acType);
    const tDestinationChoice& m = DestinationChoice();
    if (m.DestConsoleType == 14 || m.DestConsoleType == 19) {
        if (acType == 5 || acType == 6) a -= 4;
        if (acType == 1) {
            const int32_t p5 = GetKeepPathCount(5), p6 = GetKeepPathCount(6);
            const int32_t p16 = std::min(GetKeepPathCount(16), ChannelKindLimit(16));
            a -= p6;
            if (m.DestBusMode < 4) a -= p5 + p16;
            else if (a + p6 + p5 + p16 > 255) a = 255 - p6 - p5 - p16;
        }
    }
    // The subtractions above can go below zero; the limit is then shown and compared as 0.
    return std::max(a, 0);
}

// Auxes and groups draw on one pool, so either type is tested with the paths of both added
// together. On console type 24 the inputs, auxes and groups must also fit a common total of 288
// plus the master group's width.
bool TChannelGridForm::LegalChannelCount(uint8_t acType) const {
    int32_t kept = GetKeepPathCount(acType);
    if (acType == 5) kept += GetKeepPathCount(6);
    if (acType == 6) kept += GetKeepPathCount(5);
    bool legal = GetChannelLimit(acType) >= kept;
    if (legal && (acType == 5 || acType == 6)) legal = BussesChecked();
    if (legal && DestinationChoice().DestConsoleType == 24 && acType >= 1 && acType <= 6)
        legal = GetKeepPathCount(1) + GetKeepPathCount(5) + GetKeepPathCount(6) <= 288 + MasterGroupStereoMode();
    return legal;
}

// Tests the kept auxes and groups together against the buss limit, where a channel takes as many
// legs as it is wide. The widest kept group, at least 2, is granted on top. With a limit of 40,
// ten stereo auxes and four 5.1 groups need 20 + 24 = 44 legs and fit, since 40 + 6 - 44 is 2.
bool TChannelGridForm::BussesChecked() const {
    const tDestinationChoice& m = DestinationChoice();
    if (m.DestConsoleType == 14) return true;
    std::array<int32_t, 9> auxes{}, groups{};
    const tChannelGridMarks& marks = ChannelGridMarks();
    auto count = [&](uint8_t acType, std::array<int32_t, 9>& byMode) {
        ForEachChannel(acType, [&](tChannel* c) {
            const uint8_t mode = c->DataRec.StereoMode;
            if (!MarkedIn(marks, c) && mode >= 1 && mode <= 8) ++byMode[mode];
        });
    };
    count(ctAux, auxes);
    count(ctGroupBuss, groups);
    // Searching down from 8 finds the widest group first; mono and stereo groups both leave this
    // at 2.
    int32_t k = 2;
    for (int32_t mode = 8; mode >= 3; --mode)
        if (groups[size_t(mode)] > 0) {
            k = mode;
            break;
        }
    int32_t legs = 0;
    for (int32_t j = 1; j <= 8; ++j) legs += j * (auxes[size_t(j)] + groups[size_t(j)]);
    if (ConsoleBussLimit(m.DestConsoleType) + k - legs < 0) return false;
    // These three console types take no group wider than LCR unless the destination extension is
    // 3, however many legs are free.
    if (k > 3 && (m.DestConsoleType == 16 || m.DestConsoleType == 18 || m.DestConsoleType == 22) &&
        m.DestExtension != 3)
        return false;
    return true;
}

// Decides whether the session may be saved, stopping at the first type over its limit. The Tamblor
// total it reads is the stored one, so GetValues or ChangeTamblorCount must have brought that up
// to date before.
bool TChannelGridForm::CheckLegal() {
    RepaintGrid();
    bool legal = true;
    for (uint8_t t : LegalTypeOrder)
        if (!LegalChannelCount(t)) {
            legal = false;
            break;
        }
    if (legal) legal = ChannelGridMarks().TamblorPathCounts[0] <= Allowance();
    if (TMainForm* main = MainUnit().MainForm) main->SetSaveSessionEnabled(legal);
    return legal;
}

// ==== Deletion ====

tChannel* TChannelGridForm::CargoPartner(const tChannel* aChannel) const {
    tConsole* console = Console();
    if (!console) return nullptr;
    // Partners differ in the lowest bit of their ID, so 6150 and 6151 belong together and the same
    // expression leads from either to the other.
    return console->FindChannelID(static_cast<uint16_t>(aChannel->DataRec.ID ^ 1));
}

bool TChannelGridForm::CargoLinked(const tChannel* aChannel) const {
    const tController* link = aChannel->FindController(31, 0, 63);
    return link && link->OutputValue != 0;
}

// Marks the channel and switches its Tamblor processing off; the channel itself stays in the
// console. A linked cargo partner is marked along with it. The rows are not rebuilt here, so a
// caller that shows the result has to call GetValues.
void TChannelGridForm::DeleteChannel(tChannel* aChannel) {
    if (!aChannel) return;
    SetMark(aChannel, true);
    const uint8_t t = TypeOfChannel(aChannel);
    if (HasTamblorColumn(t)) ClearVantle(aChannel);
    if (t == ctCargo && CargoLinked(aChannel)) SetMark(CargoPartner(aChannel), true);
}

// Flips a channel between kept and marked. With aList set, aDelete is the state wanted and a
// channel already in it is left alone, so a mixed selection ends uniform; without aList, aDelete
// is ignored. The master group and type 12 are not changed.
void TChannelGridForm::ToggleDeletion(tChannel* aChannel, bool aDelete, bool aList) {
    if (!aChannel) return;
    const uint8_t t = TypeOfChannel(aChannel);
    if (IsMasterGroupBuss(aChannel) || t == ctTalkbackIn) return;
    const bool marked = DeletingChannel(aChannel);
    if (aList && marked == aDelete) return;
    if (marked) {
        // A node can come back just when the channels that feed it are kept;
        // CheckNodesAreAvailable tells the user which one to re-enable first.
        if (t < ctFirstNodal || t > ctLastNodal || CheckNodesAreAvailable(aChannel)) {
            SetMark(aChannel, false);
            // RestoreVantle acts on the switches remembered when they were last seen on, and may
            // leave them off when the allowance is used up.
            if (HasTamblorColumn(t)) RestoreVantle(aChannel);
            if (t == ctCargo && CargoLinked(aChannel)) SetMark(CargoPartner(aChannel), false);
        }
    } else {
        bool allowed = true;
        const uint8_t dest = DestinationChoice().DestConsoleType;
        // On these destinations, channels of types 10, 15 and 16 can be marked just while their
        // type is over its limit; once it fits, further marks are refused.
        static constexpr uint8_t RestrictedDestinations[] = {15, 16, 17, 18, 20, 22, 23, 25, 27};
        if ((t == 10 || t == 15 || t == 16) &&
            std::find(std::begin(RestrictedDestinations), std::end(RestrictedDestinations), dest) !=
                std::end(RestrictedDestinations))
            allowed = !LegalChannelCount(t);
        // The count is taken before the mark: 33 kept paths let a mark through, 32 refuse it.
        if (t == ctInputType) allowed = GetKeepPathCount(ctInputType) > 32;
        // Asked last, because it marks the dependent nodes itself when the user agrees. For a list
        // the question is skipped, as SelectRow has put it once for the whole selection.
        if (allowed && t >= 1 && t <= 5) allowed = DeleteAssociatedNodalProcessing(aChannel, aList);
        if (allowed) DeleteChannel(aChannel);
    }
    // Reached after a refusal too, so the rows and the save state are refreshed either way.
    if (TMainForm* main = MainUnit().MainForm) main->CheckMasterGroup();
    GetValues();
}

// ==== Nodal processors ====

namespace {

// Whether the node's input route names the channel (or, for an aux, its aux number).
bool NodeAssociated(const tChannel* Node, const tChannel* aChannel) {
    // The route packs the source type, source number and aux number into its three upper bytes. A
    // route of 0x01050300 names channel 5 of type 1 and aux 3, so the node depends on both; the
    // lowest byte is not read.
    const uint32_t route = static_cast<uint32_t>(Node->DataRec.InputRoute);
    const uint8_t srcType = static_cast<uint8_t>(route >> 24), srcNumber = static_cast<uint8_t>(route >> 16);
    const uint8_t aux = static_cast<uint8_t>(route >> 8);
    const uint8_t t = TypeOfChannel(aChannel), n = NumberOfID(aChannel->DataRec.ID);
    return (srcType == t && srcNumber == n) || (t == ctAux && aux == n);
}

} // namespace

// Nodes already marked are passed over, so the user is not asked about processing that is going
// anyway.
bool TChannelGridForm::CheckChannelHasNodalProcessing(const tChannel* aChannel) const {
    if (!aChannel) return false;
    bool found = false;
    ForEachChannel(ctFirstNodal, [&](tChannel* node) {
        if (!DeletingChannel(node) && NodeAssociated(node, aChannel)) found = true;
    });
    return found;
}

// Returns false just when the user cancels, and then nothing has been marked, because the nodes
// are collected before the question. overrideNodalCheck drops the question but the nodes are still
// marked.
bool TChannelGridForm::DeleteAssociatedNodalProcessing(tChannel* aChannel, bool overrideNodalCheck) {
    if (!aChannel || !GroupOfType(ctFirstNodal)) return true;
    std::vector<tChannel*> nodes;
    ForEachChannel(ctFirstNodal, [&](tChannel* node) {
        if (!DeletingChannel(node) && NodeAssociated(node, aChannel)) nodes.push_back(node);
    });
    if (!overrideNodalCheck && !nodes.empty() && MessageDlg(NodalQuestion, mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    for (tChannel* node : nodes) DeleteChannel(node);
    return true;
}

bool TChannelGridForm::CheckNodesAreAvailable(const tChannel* aChannel) const {
    if (!aChannel) return true;
    tConsole* console = Console();
    if (!console) return true;
    // The upper half of the route is a complete channel ID, type and number together. An ID that
    // finds no channel counts as not marked, so a node without a source passes.
    const uint32_t route = static_cast<uint32_t>(aChannel->DataRec.InputRoute);
    if (DeletingChannel(console->FindChannelID(static_cast<uint16_t>(route >> 16)))) {
        MessageDlg("Re-enable input channel", mtWarning, mbOK);
        return false;
    }
    const uint8_t aux = static_cast<uint8_t>(route >> 8);
    if (DeletingChannel(console->FindChannelID(static_cast<uint16_t>(ctAux * 256 + aux)))) {
        MessageDlg("Re-enable aux channel", mtWarning, mbOK);
        return false;
    }
    return true;
}

// Used by SelectRow to refuse bringing back groups wider than StereoThreshold, which FormCreate
// sets.
bool TChannelGridForm::CheckChannelFulfilsMaxBusCount(const tChannel* aChannel) const {
    return aChannel && TypeOfChannel(aChannel) == ctGroupBuss && aChannel->DataRec.StereoMode > StereoThreshold;
}

// ==== Tamblor processing ====

namespace {

// One byte per channel, 256 for each type: type 6, number 3 is at 5 * 256 + 3 = 1283. Types past
// the stored range have no byte and give null, so callers must check.
uint8_t* TamblorStateOf(const tChannel* aChannel) {
    const uint8_t t = TypeOfChannel(aChannel);
    if (t < 1 || t > TamblorChannelTypes) return nullptr;
    return &ChannelGridMarks().TamblorState[size_t(t - 1) * 256 + NumberOfID(aChannel->DataRec.ID)];
}

} // namespace

bool TChannelGridForm::ControllerOn(const tChannel* aChannel, uint8_t aBandID, uint8_t aModuleID,
                                    uint8_t aParameterID) const {
    // The controller counts as on just at exactly 1; one that is missing counts as off.
    if (!aChannel) return false;
    const tController* c = aChannel->FindController(aModuleID, aBandID, aParameterID);
    return c && c->NextValue == 1.0f;
}

// Tells whether any of modules 26 to 30 is processing, and also records which ones in the
// channel's state byte. Bits are added here and not taken away, so the byte still knows what was
// on after ClearVantle has switched it off. RestoreVantle and the cross in the Tamblor column
// depend on this.
bool TChannelGridForm::VantleOn(tChannel* aChannel) {
    if (!aChannel) return false;
    uint8_t* state = TamblorStateOf(aChannel);
    bool on = false;
    // Only a module's type is read for most of them, each elsewhere in memory: they are asked
    // for a few places ahead, so that the reads overlap.
    constexpr int32_t Ahead = 32;
    const int32_t n = aChannel->Count();
    auto askAhead = [&](int32_t i) {
        if (const tModule* later = aChannel->Items(i)) __builtin_prefetch(&later->ID);
    };
    // The first 32 modules are asked for at once; after that the loop asks for one more at each
    // step, staying 32 ahead and stopping at the end of the channel.
    for (int32_t i = 0; i < std::min(n, Ahead); ++i) askAhead(i);
    for (int32_t i = 0; i < n; ++i) {
        if (i + Ahead < n) askAhead(i + Ahead);
        const tModule* m = aChannel->Items(i);
        if (!m || m->ID.Module < 26 || m->ID.Module > 30 || !m->ProcessingActive()) continue;
        on = true;
        if (!state) continue;
        *state |= static_cast<uint8_t>(1u << (m->ID.Module - 24));
        // The shift above has given module 27 bit 3; its second band needs bit 7 so that
        // RestoreVantle can bring it back separately.
        if (m->ID.Module == 27) {
            if (ControllerOn(aChannel, 0, 27, 3)) *state |= 0x08;
            if (ControllerOn(aChannel, 1, 27, 3)) *state |= 0x80;
        }
    }
    return on;
}

bool TChannelGridForm::SwitchController(tChannel* aChannel, uint8_t aBandID, uint8_t aModuleID, uint8_t aParameterID,
                                        float NewValue) {
    if (!aChannel) return false;
    tController* c = aChannel->FindController(aModuleID, aBandID, aParameterID);
    if (!c) return false;
    // A switch goes on just when the snapshot taken at load had it on, so a restore cannot start
    // processing the loaded session did not use. Without a snapshot nothing is switched on;
    // switching off is not held back.
    if (NewValue != 0 && SessionSnapshotValue(c->ID) == 0) return false;
    c->NonSurfaceInputToAll(0, NewValue);
    return true;
}

// Keeps the total in entry 0 and the count of the type in step between two recounts. Loops such as
// the one in SetDefaultLimits test the total after each channel and would not stop without this.
void TChannelGridForm::ChangeTamblorCount(const tChannel* aChannel, int32_t Delta) {
    tChannelGridMarks& g = ChannelGridMarks();
    g.TamblorPathCounts[0] += Delta;
    const uint8_t t = aChannel->ChannelGroup();
    if (t >= 1 && t <= GridChannelTypes) g.TamblorPathCounts[t] += Delta;
}

void TChannelGridForm::ClearVantle(tChannel* aChannel) {
    // The call to VantleOn does more than test: it stores the active switches before the next line
    // turns them off, which is what makes a later restore possible. A channel that is already off
    // returns here, so its width is not subtracted twice.
    if (!aChannel || !VantleOn(aChannel)) return;
    for (const tTamblorSwitch& s : TamblorSwitches) SwitchController(aChannel, s.Band, s.Module, s.Parameter, 0);
    ChangeTamblorCount(aChannel, -aChannel->DataRec.StereoMode);
}

void TChannelGridForm::RestoreVantle(tChannel* aChannel) {
    if (!aChannel) return;
    const uint8_t* state = TamblorStateOf(aChannel);
    // The test is on the total before this channel is added. At 63 of 64 a stereo channel is let
    // in and makes 65, which CheckLegal then refuses.
    if (ChannelGridMarks().TamblorPathCounts[0] >= Allowance() || !state || *state == 0) return;
    bool switched = false;
    for (const tTamblorSwitch& s : TamblorSwitches)
        if (*state & (1u << s.Bit)) switched |= SwitchController(aChannel, s.Band, s.Module, s.Parameter, 1.0f);
    // The width is counted once however many switches went on, and not when the snapshot held them
    // all back.
    if (switched) ChangeTamblorCount(aChannel, aChannel->DataRec.StereoMode);
}

// Acts for the Tamblor column and channel types that have one. With aList set, aVantle is the
// state wanted and a channel already in it is skipped. Switching on is refused for a channel
// marked for deletion, switching off is not.
void TChannelGridForm::ToggleVantle(tChannel* aChannel, int32_t column, bool aList, bool aVantle) {
    if (column != TamblorColumn || !aChannel || !HasTamblorColumn(TypeOfChannel(aChannel))) return;
    const bool on = VantleOn(aChannel);
    if (aList && on == aVantle) return;
    if (on) ClearVantle(aChannel);
    else if (!DeletingChannel(aChannel)) RestoreVantle(aChannel);
    GetValues();
}

// ==== Main form buttons ====

void TChannelGridForm::SetMaxLCRsurround() {
    // Marks the groups of more than three paths for two destination types; on others it does
    // nothing.
    const uint8_t dest = DestinationChoice().DestConsoleType;
    if (dest != 16 && dest != 18) return;
    tGroup* g = GroupOfType(ctGroupBuss);
    if (!g) return;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    int32_t lcrs = rec.nGroups[3], surround = rec.nGroups[5];
    // Walks from the last group and stops before the first, which is left as it is. The two
    // counters come from the record's counts of widths 4 and 6 and end the walk as soon as that
    // many have been marked.
    for (int32_t i = g->Count() - 1; i >= 1 && lcrs + surround > 0; --i) {
        tChannel* c = g->Items(i);
        if (!c || c->DataRec.StereoMode <= 3) continue;
        DeleteChannel(c);
        if (c->DataRec.StereoMode == 4) --lcrs;
        else if (c->DataRec.StereoMode == 6) --surround;
    }
}

// Marks channels from the end of a group until the type fits the destination, so the lowest places
// are kept longest. It then switches Tamblor processing off in the same order until the total is
// within the allowance.
void TChannelGridForm::SetDefaultLimits(uint8_t acType) {
    const tDestinationChoice& m = DestinationChoice();
    tGroup* g = GroupOfType(acType);
    if (!g) return;
    if (m.DestConsoleType == 18 && m.DestVariantColumn == 0 && acType == ctInputType) {
        // This destination is held to eight inputs wider than mono. The count is taken again after
        // each mark, so with eleven stereo inputs kept the last three are marked, and these marks
        // also count towards the limit tested below.
        auto wideKept = [&] {
            int32_t n = 0;
            for (int32_t i = 0; i < g->Count(); ++i)
                if (const tChannel* c = g->Items(i); c && !DeletingChannel(c) && c->DataRec.StereoMode > 1) ++n;
            return n;
        };
        for (int32_t i = g->Count() - 1; i >= 1 && wideKept() > 8; --i) {
            tChannel* c = g->Items(i);
            if (c && !DeletingChannel(c) && c->DataRec.StereoMode > 1) DeleteChannel(c);
        }
    }
    // The limit is asked again before each step because a mark can lower the count by more than 1.
    // The master group is passed over, so the loop may reach the start with the type still over
    // its limit.
    for (int32_t i = g->Count() - 1; i >= 0 && !LegalChannelCount(acType); --i) {
        tChannel* c = g->Items(i);
        if (c && !DeletingChannel(c) && !IsMasterGroupBuss(c)) DeleteChannel(c);
    }
    if (HasTamblorColumn(acType))
        for (int32_t i = g->Count() - 1; i >= 0 && ChannelGridMarks().TamblorPathCounts[0] > Allowance(); --i)
            ClearVantle(g->Items(i));
}

// Keeps every channel again and, if asked, switches the remembered Tamblor processing back on as
// far as the allowance reaches.
void TChannelGridForm::ClearDeletions(bool IncludingVantle) {
    tChannelGridMarks& g = ChannelGridMarks();
    for (auto& set : g.DeletionSets) set.reset();
    if (IncludingVantle)
        for (uint8_t t : {uint8_t(1), ctAux, ctGroupBuss, ctMatrixOut})
            ForEachChannel(t, [&](tChannel* c) { RestoreVantle(c); });
    // Must come after the restore, which reads these bytes. GetValues then fills them again from
    // what is on now.
    g.TamblorState.fill(0);
    GetValues();
}

// ==== List and rows ====

void TChannelGridForm::ReleaseChannels() {
    // The entries point straight at the console's channels, so the list has to be emptied before
    // those channels go away. Marks are stored by ID and are not affected.
    if (!GridList) return;
    GridList->Clear();
    FillGrid();
}

// Rebuilds the rows and the Tamblor counts from the console as it stands. Folded groups get no
// channel rows but are still walked, so the counts do not depend on what is unfolded. A type
// without channels gets no header.
void TChannelGridForm::GetValues() {
    const tChannelGridGlobals& g = ChannelGridGlobals();
    tChannelGridMarks& marks = ChannelGridMarks();
    if (!GridList) return;
    GridList->Clear();
    marks.TamblorPathCounts.fill(0);
    for (uint8_t t : RowTypeOrder) {
        tGroup* group = GroupOfType(t);
        if (!group || group->Count() == 0) continue;
        GridList->Add(std::make_unique<tChannelGridEntry>(tChannelGridEntry{t, nullptr}));
        // One bit per channel type; the highest type listed, 24, fits the 32-bit set that
        // SelectRow flips.
        const bool expanded = (g.ExpandedKinds >> t) & 1u;
        int32_t paths = 0;
        for (int32_t i = 0; i < group->Count(); ++i) {
            tChannel* c = group->Items(i);
            if (!c) continue;
            if (expanded) GridList->Add(std::make_unique<tChannelGridEntry>(tChannelGridEntry{0, c}));
            if (HasTamblorColumn(t) && VantleOn(c)) paths += c->DataRec.StereoMode;
        }
        if (HasTamblorColumn(t)) {
            marks.TamblorPathCounts[t] = paths;
            marks.TamblorPathCounts[0] += paths;
        }
    }
    // Filled after the counting loop because the header rows print the counts, and before
    // CheckLegal, which judges them.
    FillGrid();
    // GridSelectCell takes row selection off for clicks in the right-hand columns; it is put back
    // here, except while the form is being created.
    if (Grid && !InitChannelGrid) Grid->SetOptions(Grid->Options() | goRowSelect);
    CheckLegal();
}

void TChannelGridForm::FillRow(int32_t aRow) {
    if (!Grid || !GridList || aRow < 1 || aRow > GridList->Count()) return;
    // Cleared first because a row may have held a header with counts before and a channel now. The
    // texts in the keep and Tamblor columns belong to headers; channel rows get drawn ticks there.
    for (int32_t col = 2; col < Grid->ColCount(); ++col) Grid->SetCells(col, aRow, "");
    if (tChannel* c = EntryChannel(aRow - 1)) {
        Grid->SetCells(0, aRow, GetFormattedNumber(*c));
        Grid->SetCells(1, aRow, c->DataRec.Title.str());
        const uint8_t mode = c->DataRec.StereoMode;
        // The range covers types 1 to 6, since 1791 is 6 * 256 + 255; other types show no width.
        if (c->DataRec.ID >= 256 && c->DataRec.ID <= 1791 && mode < std::size(StereoModeTexts))
            Grid->SetCells(2, aRow, StereoModeTexts[mode]);
        return;
    }
    const uint8_t t = EntryType(aRow - 1);
    tGroup* group = GroupOfType(t);
    Grid->SetCells(0, aRow, "");
    Grid->SetCells(1, aRow, group ? group->Name.str() : std::string());
    // Gives texts such as "48 paths (max 96)"; types above 6 leave out the word "paths".
    std::string kept = std::to_string(GetKeepPathCount(t));
    if (t >= 1 && t <= 6) kept += " paths";
    Grid->SetCells(3, aRow, kept + " (max " + std::to_string(GetChannelLimit(t)) + ")");
    if (VantleProcessingEnabled() && HasTamblorColumn(t))
        Grid->SetCells(TamblorColumn, aRow,
                       std::to_string(ChannelGridMarks().TamblorPathCounts[t]) + " (" + std::to_string(Allowance()) +
                           ")");
}

void TChannelGridForm::FillGrid() {
    if (!Grid || !GridList) return;
    const int32_t n = GridList->Count();
    const int32_t fixed = Grid->FixedRows();
    // The grid is at least a page high, so blank rows fill the view below a short list. With one
    // fixed row, 10 entries and a page of 25 there are 26 rows, and rows 11 to 25 are cleared.
    Grid->SetRowCount(std::max(fixed + n, fixed + PageRows()));
    for (int32_t r = 1; r <= n; ++r) FillRow(r);
    for (int32_t r = fixed + n; r < Grid->RowCount(); ++r) Grid->ClearRow(r);
    // After a fold the current row may lie below the last entry; it moves up to that entry.
    if (n > 0 && Grid->Row() > n) Grid->SetRow(n);
    UpdateScroller();
}

// ==== Creation ====

void TChannelGridForm::FormCreate(TObject* Sender) {
    SetLeft(218);
    SetTop(48);
    // Stays set until the handlers are in place, so that GetValues and GridSelectCell leave the
    // grid's row selection option alone during set-up.
    InitChannelGrid = true;
    // Made before the base class's FormCreate runs, with List pointing at the same object;
    // GridList keeps the ownership.
    GridList = std::make_unique<tPXList<tChannelGridEntry>>(256, "ChannelGridList");
    List = GridList.get();
    ChannelGridGlobals().RowSelection[2] = 1;
    // Dragging over the names, Shift+click and Ctrl+click select several rows, whose keep and
    // Tamblor cells then act on all of them.
    Grid->SetOptions(Grid->Options() | goRowSelect | goRangeSelect);
    // The designed columns; the base remembers them as the widths to reset to.
    static constexpr std::array<int32_t, 7> Widths = {50, 160, 48, 168, 50, 80, 2};
    Grid->SetColCount(int32_t(Widths.size()));
    for (size_t c = 0; c < Widths.size(); ++c) Grid->SetColWidths(int32_t(c), Widths[c]);
    DontRescale = true;
    TListForm::FormCreate(Sender);

    static constexpr std::array<const char*, 4> Headers = {"channel name", "width", "keep channel", "Tamblor"};
    for (size_t c = 0; c < Headers.size(); ++c) Grid->SetCells(int32_t(c + 1), 0, Headers[c]);
    Grid->SetCells(5, 0, "");
    Grid->SetCells(6, 0, "");
    Grid->SetColWidths(0, Widths[0] - 5);
    Grid->SetColWidths(TamblorColumn, Widths[TamblorColumn] + 4);
    // Columns 5 and 6 stay in the grid at width 0, so they take no room and show nothing.
    Grid->SetColWidths(5, 0);
    Grid->SetColWidths(6, 0);
    // Done before the handlers below are assigned, so moving to the title row does not reach
    // GridSelectCell as a click.
    Grid->SetRow(0);
    Grid->SetCol(0);
    TextOffset = TPoint{0, 1};

    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState St) {
        GridDrawCell(S, C, R, Rect, St);
    };
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Grid->OnClick = [this](TObject* S) { GridClick(S); };
    Grid->OnTopLeftChanged = [this](TObject* S) { GridTopLeftChanged(S); };
    Grid->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        GridMouseDown(S, B, Sh, X, Y);
    };
    Grid->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { GridMouseMove(S, Sh, X, Y); };
    Grid->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        GridMouseUp(S, B, Sh, X, Y);
    };
    Grid->OnMouseWheelDown = [this](TObject* S, TShiftState Sh, TPoint P, bool& H) { GridMouseWheelDown(S, Sh, P, H); };
    Grid->OnMouseWheelUp = [this](TObject* S, TShiftState Sh, TPoint P, bool& H) { GridMouseWheelUp(S, Sh, P, H); };
    SetMessageHandler(wmHScroll, [this](TMessage& M) { WMHScroll(M); });

    SetVarPointer(&MainUnit().ChannelGridForm);
    InitChannelGrid = false;
    StereoThreshold = 9;
}

void TChannelGridForm::FormResize(TObject* Sender) {
    TListForm::FormResize(Sender);
    // The number of filler rows depends on the page height, so the grid is filled again after a
    // change of size.
    FillGrid();
}

void TChannelGridForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    // The grid lives until the program ends and "help" shows it again: closing only hides it,
    // so it stays the main form's grid with its list and marks, and the notes under it show.
    Action = caHide;
    MainUnit().ChannelGridForm = this;
    if (TMainForm* main = MainUnit().MainForm) main->NotesButton->SetValue(1);
}

void TChannelGridForm::SetActiveRow(int32_t) {}
void TChannelGridForm::GridClick(TObject*) {}
void TChannelGridForm::GridTopLeftChanged(TObject*) {}
bool TChannelGridForm::CellHighlighted(int32_t, int32_t) { return false; }

// ==== Drawing ====

namespace {

// Green and red ticks, a cross and the two fold arrows, drawn once.
void DrawTick(TBitmap32& B, TColor32 Colour) {
    B.SetSize(15, 14);
    B.LineAA(2.5f, 7.5f, 6.0f, 11.0f, Colour, 2.5f);
    B.LineAA(6.0f, 11.0f, 12.5f, 2.5f, Colour, 2.5f);
    // Blending lets the row's colour show around the strokes, so one image serves all row colours.
    B.DrawMode = dmBlend;
}

void DrawCross(TBitmap32& B, TColor32 Colour) {
    B.SetSize(15, 14);
    B.LineAA(3.0f, 2.5f, 12.0f, 11.5f, Colour, 2.5f);
    B.LineAA(12.0f, 2.5f, 3.0f, 11.5f, Colour, 2.5f);
    B.DrawMode = dmBlend;
}

void DrawFold(TBitmap32& B, bool Up) {
    B.SetSize(11, 12);
    const std::vector<TFloatPoint> down = {{1.0f, 3.0f}, {10.0f, 3.0f}, {5.5f, 9.0f}};
    const std::vector<TFloatPoint> up = {{1.0f, 9.0f}, {10.0f, 9.0f}, {5.5f, 3.0f}};
    PolygonFS(B, Up ? up : down, clBlack32);
    B.DrawMode = dmBlend;
}

} // namespace

void TChannelGridForm::BuildImages() {
    FoldBufferImage.SetSize(11, 12);
    DrawFold(FoldDownImage, false);
    DrawFold(FoldUpImage, true);
    DrawTick(GreenTickImage, Color32(0x00, 0xA0, 0x00));
    DrawTick(RedTickImage, Color32(0xD0, 0x00, 0x00));
    DrawCross(CrossImage, Color32(0x80, 0x00, 0x00));
}

void TChannelGridForm::DrawImageCentred(TCanvas& Canvas, const TRect& Rect, const TBitmap32& Image) {
    // Integer division rounds the margin down: an image 15 wide in a column of 168 starts 76 from
    // the left.
    Canvas.Draw(Rect.Left + (Rect.Width() - Image.Width()) / 2, Rect.Top + (Rect.Height() - Image.Height()) / 2, Image);
}

void TChannelGridForm::SetCellFont(TFont& aFont, int32_t aCol, int32_t aRow) {
    if (aRow == 0) {
        aFont.SetSize(8);
        // Silver reads on a dark header; the designed form colour under it may be as pale as silver.
        aFont.SetColor(GreyLevel(HeadColour) >= 128 ? clBlack : clSilver);
        return;
    }
    aFont.SetColor(TextColour);
    const uint8_t t = RowType(aRow);
    if (!t) return;
    const tChannelGridMarks& g = ChannelGridMarks();
    // The whole type turns to the illegal colour, header text and ticks alike, because the limit
    // applies to the type and not to one channel.
    if (aCol == KeepColumn && !LegalChannelCount(t)) aFont.SetColor(IllegalTextColour);
    // The allowance is shared, so when the total is exceeded the types that contribute to it are
    // coloured and those with no Tamblor paths are not.
    if (aCol == TamblorColumn && g.TamblorPathCounts[t] > 0 && g.TamblorPathCounts[0] > Allowance())
        aFont.SetColor(IllegalTextColour);
}

// Paints one cell, and also records whether its row is selected. RowSelection therefore follows
// what the grid has drawn, and a row out of view keeps its old value until it is painted.
// SelectedChannels and the click handling read that array, so these writes cannot be dropped as
// mere drawing.
void TChannelGridForm::GridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State) {
    if (!Grid) return;
    tChannelGridGlobals& g = ChannelGridGlobals();
    TCanvas& canvas = Grid->Canvas();
    tChannel* channel = ARow >= 1 ? EntryChannel(ARow - 1) : nullptr;
    const uint8_t header = ARow >= 1 ? EntryType(ARow - 1) : 0;
    const uint8_t t = RowType(ARow);

    TColor colour = ARow == 0 ? HeadColour : CellColour;
    // A header is the type's colour darkened to 0.75 and a selected channel the colour raised by
    // 1.6; the edge lines derive from the result, so they suit either.
    if (t) colour = ChannelTypeConsts(t).Colour;
    if (header) colour = ScaleColour(colour, 0.75f);
    if (channel && (State & gdSelected)) {
        colour = ScaleColour(colour, 1.6f);
        if (ARow <= GridSelectionRows) g.RowSelection[size_t(ARow)] = 1;
    } else if (ARow >= 1 && ARow <= GridSelectionRows) {
        g.RowSelection[size_t(ARow)] = 0;
    }
    const TColor bright = ScaleColour(colour, 1.4f), dark = ScaleColour(colour, 0.4f);

    canvas.Brush.Color = colour;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    canvas.Pen.Color = bright;
    canvas.MoveTo(Rect.Left, Rect.Top);
    canvas.LineTo(Rect.Right, Rect.Top);
    canvas.Pen.Color = dark;
    canvas.MoveTo(Rect.Left, Rect.Bottom - 1);
    canvas.LineTo(Rect.Right, Rect.Bottom - 1);

    canvas.Font = Grid->Font();
    SetCellFont(canvas.Font, ACol, ARow);
    const std::string text = Grid->Cells(ACol, ARow);
    if (!text.empty()) {
        const int32_t width = canvas.TextWidth(text);
        // Text is centred when it fits and starts at the left edge when it does not. The 2 taken
        // off here balances the 2 added when the text is put out.
        const int32_t offset = width < Rect.Width() ? (Rect.Width() - width) / 2 - 2 : 0;
        canvas.Brush.Style = bsClear;
        canvas.TextOut(Rect.Left + offset + 2, Rect.Top + 3 + (ARow > 0 ? TextOffset.Y : 0), text);
    }

    if (header && ACol == 0) {
        // The arrow is first drawn on a buffer filled with the row's colour, then the finished
        // buffer goes to the cell.
        FoldBufferImage.Clear(Opaque(colour));
        const TBitmap32& fold = ((g.ExpandedKinds >> header) & 1u) ? FoldUpImage : FoldDownImage;
        fold.DrawTo(FoldBufferImage, 0, 0);
        DrawImageCentred(canvas, Rect, FoldBufferImage);
    }
    if (channel && ACol == KeepColumn) {
        // A cross means marked for deletion, a red tick kept while the type is over its limit, a
        // green tick kept and within it. The master group does not turn red, as it cannot be given
        // up to get below the limit.
        if (DeletingChannel(channel)) DrawImageCentred(canvas, Rect, CrossImage);
        else if (canvas.Font.Color() == IllegalTextColour && !IsMasterGroupBuss(channel))
            DrawImageCentred(canvas, Rect, RedTickImage);
        else DrawImageCentred(canvas, Rect, GreenTickImage);
    }
    if (channel && ACol == TamblorColumn && HasTamblorColumn(TypeOfChannel(channel))) {
        const uint8_t* state = TamblorStateOf(channel);
        // VantleOn comes first and refreshes the state byte. A channel that is off but has bits
        // stored shows a cross, meaning it was on before; one never seen on shows nothing.
        if (VantleOn(channel))
            DrawImageCentred(canvas, Rect, ChannelGridMarks().TamblorPathCounts[0] > Allowance() ? RedTickImage : GreenTickImage);
        else if (state && *state != 0)
            DrawImageCentred(canvas, Rect, CrossImage);
    }
}

// ==== Clicks ====

namespace {

// Starts at entry 1 because entry 0 stands for the title row.
int32_t MarkedRowCount() {
    const auto& sel = ChannelGridGlobals().RowSelection;
    return int32_t(std::count_if(sel.begin() + 1, sel.end(), [](uint8_t b) { return b != 0; }));
}

bool InMultiRowSelection(int32_t ARow) {
    return ARow >= 1 && ARow <= GridSelectionRows && ChannelGridGlobals().RowSelection[size_t(ARow)] &&
           MarkedRowCount() > 1;
}

} // namespace

void TChannelGridForm::ClearRowSelection() { ChannelGridGlobals().RowSelection.fill(0); }

// Gives the channels a click acts on: the whole selection when the clicked row is part of it,
// otherwise that row's channel alone. Headers inside the selection are skipped, and a header
// clicked on its own gives an empty result.
std::vector<tChannel*> TChannelGridForm::SelectedChannels(int32_t aRow) const {
    std::vector<tChannel*> result;
    const auto& sel = ChannelGridGlobals().RowSelection;
    const int32_t n = GridList ? GridList->Count() : 0;
    if (aRow >= 1 && aRow <= GridSelectionRows && sel[size_t(aRow)])
        for (int32_t r = 1; r <= std::min(n, GridSelectionRows); ++r)
            if (sel[size_t(r)])
                if (tChannel* c = EntryChannel(r - 1)) result.push_back(c);
    if (result.empty())
        if (tChannel* c = EntryChannel(aRow - 1)) result.push_back(c);
    return result;
}

void TChannelGridForm::GridSelectCell(TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    const int32_t n = GridList ? GridList->Count() : 0;
    tChannel* channel = ARow >= 1 && ARow <= n ? EntryChannel(ARow - 1) : nullptr;
    // The first three columns select the row; the name column does so in any Action, the other two
    // just when Action is 0. Clicks further right act on the channel and leave the selection where
    // it was.
    const bool selectable = (Action == 0 || ACol == 1) && channel && ACol < KeepColumn;
    CanSelect = selectable;
    if (selectable) {
        if (!InitChannelGrid) Grid->SetOptions(Grid->Options() | goRowSelect);
        SelectRow(ACol, ARow);
        return;
    }
    // Without this the grid would treat a click on a tick as choosing the whole row. GetValues or
    // the next selecting click turns the option on again.
    Grid->SetOptions(Grid->Options() & ~goRowSelect);
    if (InMultiRowSelection(ARow)) {
        // A click in the keep or Tamblor column of a selected row acts on the whole selection.
        if (channel && (ACol == KeepColumn || ACol == TamblorColumn)) SelectRow(ACol, ARow);
        return;
    }
    // A click outside a multiple selection replaces it with this one row and toggles the channel
    // directly. The aList argument is false here, so the channel simply flips and the question
    // about nodes is asked by ToggleDeletion.
    ClearRowSelection();
    if (ARow >= 1 && ARow <= GridSelectionRows) ChannelGridGlobals().RowSelection[size_t(ARow)] = 1;
    Grid->SetSelection(TGridRect{0, ARow, 2, ARow});
    if (!channel) return;
    if (ACol == KeepColumn) ToggleDeletion(channel, false, false);
    else if (ACol == TamblorColumn) ToggleVantle(channel, TamblorColumn, false, false);
}

void TChannelGridForm::SelectRow(int32_t aCol, int32_t aRow) {
    const int32_t n = GridList ? GridList->Count() : 0;
    if (aRow < 1 || aRow > n) return;
    if (const uint8_t t = EntryType(aRow - 1)) {
        // Flipping the type's bit folds or unfolds the group; the rows appear or go when GetValues
        // rebuilds the list.
        ChannelGridGlobals().ExpandedKinds ^= 1u << t;
        SetAction(0);
        GetValues();
        return;
    }
    tChannel* clicked = EntryChannel(aRow - 1);
    if (!clicked) return;
    // Channels are collected before anything is toggled, because each toggle may rebuild the list
    // and move or free its entries. Row numbers or entries held across the loop would no longer be
    // valid.
    const std::vector<tChannel*> targets = SelectedChannels(aRow);
    if (aCol == KeepColumn) {
        // The clicked row decides for all: if it is kept, the whole selection gets marked,
        // otherwise the whole selection is kept again. It is read once, as the first toggle may
        // change it.
        const bool deleting = !DeletingChannel(clicked);
        const bool nodal = std::any_of(targets.begin(), targets.end(),
                                       [&](const tChannel* c) { return CheckChannelHasNodalProcessing(c); });
        const bool tooWide = std::any_of(targets.begin(), targets.end(),
                                         [&](const tChannel* c) { return CheckChannelFulfilsMaxBusCount(c); });
        // One question covers the selection; the loop below passes true for aList, so
        // ToggleDeletion marks the nodes without asking again.
        if (deleting && nodal && MessageDlg(NodalQuestion, mtConfirmation, mbOK | mbCancel) != mrOk) {
            // cancelled: nothing changes
        } else if (!deleting && tooWide) {
            CallMessageProc(LargeBussMessage);
        } else {
            for (tChannel* c : targets) ToggleDeletion(c, deleting, true);
        }
    } else if (aCol == TamblorColumn) {
        if (HasTamblorColumn(TypeOfChannel(clicked))) {
            // As with the keep column, the clicked channel sets the state for the selection, read
            // before the loop changes it.
            const bool vantle = !VantleOn(clicked);
            for (tChannel* c : targets) ToggleVantle(c, TamblorColumn, true, vantle);
        }
    } else {
        ActiveRow = aRow;
    }
    ClearRowSelection();
}

// ==== Mouse and scrolling ====

void TChannelGridForm::MarkSelectedRange() {
    // Adds the grid's selected block to RowSelection during a drag. It starts at row 2, since row
    // 0 is the title and row 1 the first group's header, and it adds rows without clearing others.
    const TGridRect sel = Grid->Selection();
    // A row that Ctrl+click took out of the block is not marked again.
    for (int32_t r = std::max(sel.Top, 2); r <= std::min(sel.Bottom, GridSelectionRows); ++r)
        if (Grid->SelectedRow(r)) ChannelGridGlobals().RowSelection[size_t(r)] = 1;
}

void TChannelGridForm::GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    ChannelGridGlobals().MouseDown = true;
    // A press on a channel row has been acted on by the grid's cell selection already; one on
    // a group header (which cannot be selected) or on the title row is the list base's touch,
    // which folds and unfolds the group.
    int32_t col = 0, row = 0;
    const bool channelRow = Grid->MouseToCell(X, Y, col, row) && EntryChannel(row - 1);
    // Selecting a cell can scroll the grid sideways; the first column is brought back at once, and
    // again while dragging.
    Grid->SetLeftCol(0);
    if (Button == mbLeft && !channelRow) TListForm::GridMouseDown(Sender, Button, Shift, X, Y);
}

void TChannelGridForm::GridMouseMove(TObject*, TShiftState, int32_t, int32_t) {
    if (ChannelGridGlobals().MouseDown) Grid->SetLeftCol(0);
    MarkSelectedRange();
}

void TChannelGridForm::GridMouseUp(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    ChannelGridGlobals().MouseDown = false;
}

void TChannelGridForm::GridMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) {
    // The wheel moves the scroller by one step within its range. Reporting the event as handled
    // keeps the grid from scrolling by itself as well.
    if (Scroller) Scroller->SetValue(std::min(Scroller->Value() + 1, Scroller->MaxValue()));
    Handled = true;
}

void TChannelGridForm::GridMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
    if (Scroller) Scroller->SetValue(std::max(Scroller->Value() - 1, Scroller->MinValue()));
    Handled = true;
}

void TChannelGridForm::WMHScroll(TMessage& Message) {
    // The low word is the scroll code; codes 0 to 5, the line, page and thumb movements, are
    // dropped so that the columns stay put. Other codes go on to the default handling.
    if ((Message.WParam & 0xFFFF) <= 5) return;
    DefaultHandler(Message);
}

// Registers the reset while the program starts, before main runs. The constant exists for that
// effect and is not read, hence the attribute.
[[maybe_unused]] const bool ChannelGridResetRegistered = RegisterUnitReset("ChannelGrid", &ResetChannelGridGlobals);

} // namespace zx
