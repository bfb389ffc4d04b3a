/*
 * Turns the compile-time definition tables into linked records on the first lookup, then answers
 * each later lookup from that one store. Build works through the blocks in table order: it expands
 * every row into one controller record per position, puts them in the block's controller list and
 * registers the finished definition. A block may start from the list of an earlier one, so the
 * order of the tables matters. Lookups go through the index by module type and take the first
 * entry whose variants match. A mistake in a table ends in a thrown logic_error that names the
 * block.
 */
#include "modules/ModuleDefinitions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "modules/ModuleDefinitionRows.h"

namespace zx {

namespace {

// Pairs a built definition with the table block it came from. The block stays needed after
// building, since its variant mask decides in Find whether the entry answers a request. Block is
// not owned and must point into a table that lives as long as the store.
struct tEntry {
    // Not owned: the address of an element in one of the constexpr tables.
    const tDefinitionBlock* Block = nullptr;
    std::unique_ptr<tModuleLibrary> Definition;
};

// Owns all that the lookups hand out. Definitions and controller records sit behind unique_ptr, so
// growing the vectors or moving the whole store leaves the raw pointers in the controller lists
// valid.
struct tStore {
    // Definitions hold plain pointers to these records, and a definition with a base points to the
    // base's records too. Owning them here, once each, keeps a shared record from being freed
    // twice.
    std::vector<std::unique_ptr<tControllerLibrary>> Records; // every controller record, owned
    std::vector<tEntry> Entries;                              // in table order
    // The places in Entries of each module type's entries, in table order: every module made
    // looks its definition up.
    std::array<std::vector<uint16_t>, 256> OfType;
};

// The one exit for table mistakes found at run time. It throws while the store is being built, so
// the caller of a lookup receives the exception and no half-built store is ever returned.
[[noreturn]] void Fault(const tDefinitionBlock& Block, const std::string& What) {
    throw std::logic_error("module definition \"" + std::string(Block.Name) + "\" (type " +
                           std::to_string(Block.TypeID) + "): " + What);
}

// Goes through the entries of one module type and returns the first that answers the variant, or
// null. The order counts: an "any" block placed before a numbered one of the same type would hide
// it. Build calls this too, on a store that is still growing, and then sees only the blocks
// already finished.
tModuleLibrary* Find(const tStore& Store, uint8_t ModuleType, uint8_t Variant) {
    // OfType has 256 places, so any uint8_t type is a valid index; a type without definitions has
    // an empty list and falls through to null.
    for (const uint16_t i : Store.OfType[ModuleType]) {
        const tEntry& e = Store.Entries[i];
        // For "0 and 2" the mask is 1 + 4 = 5, so variants 0 and 2 match and 1 does not. A variant
        // of 32 or more can match only an "any" block.
        if (e.Block->Variants.Matches(Variant)) return e.Definition.get();
    }
    return nullptr;
}

// Names of the members of a run: with two members both are given, with more the final
// number of the first name counts up and must end at the last name.
std::vector<std::string> RunNames(const tDefinitionBlock& Block, const tDefinitionRow& Row) {
    // Never 0, because an empty position list already fails to compile.
    const size_t n = Row.Pos.Count;
    if (!Row.LastName) {
        // Without a last name the row must stand for exactly one controller, otherwise several
        // records would silently carry the same name.
        if (n != 1) Fault(Block, "run without a last name at position " + std::to_string(Row.Pos.Items[0]));
        return {Row.Name};
    }
    if (n < 2) Fault(Block, "single controller with a last name: " + std::string(Row.Name));
    // Two names are taken as written because their numbers need not be neighbours: "eq freq 1" and
    // "eq freq 5" form a run for bands 0 and 4, where counting up would give "eq freq 2".
    if (n == 2) return {Row.Name, Row.LastName};
    const std::string first = Row.Name;
    // Walks back over the final digits, so that digits ends as the index of the first of them. For
    // "eq curve 1", ten characters long, it stops at 9, which gives the prefix "eq curve " and the
    // start number 1.
    size_t digits = first.size();
    while (digits > 0 && first[digits - 1] >= '0' && first[digits - 1] <= '9') --digits;
    // If the index has not moved, the name ends in something other than a digit and there is
    // nothing to count up.
    if (digits == first.size()) Fault(Block, "run name without a number: " + first);
    const std::string prefix = first.substr(0, digits);
    // Only the value is kept, so zeros in front of the number would not come back in the names
    // made from it.
    const int start = std::stoi(first.substr(digits));
    std::vector<std::string> names;
    for (size_t k = 0; k < n; ++k) names.push_back(prefix + std::to_string(start + int(k)));
    // Ties the number of positions to the names: "eq curve 1" with four positions must end at "eq
    // curve 4". A position left out or added in the table shows up here instead of shifting the
    // names.
    if (names.back() != Row.LastName) Fault(Block, "run " + first + " does not end at " + Row.LastName);
    return names;
}

// Makes one definition from one block and adds it to the store. The steps are: take over the base
// list if there is one, let the rows fill or replace places, check that no place is empty, then
// register. Registering comes last, so a block cannot find itself as its own base and a definition
// that fails a check is never listed.
void Build(tStore& Store, const tDefinitionBlock& Block) {
    auto def = std::make_unique<tModuleLibrary>();
    def->TypeID = Block.TypeID;
    def->Name = Block.Name;
    def->nControllers = Block.nControllers;
    // Null marks a place not filled yet; the check after the rows relies on it.
    def->Controllers.assign(Block.nControllers, nullptr);

    // With a base, the rows only need to give what differs. Type 13 variant 1 has a single row,
    // for position 2, which changes the default of "LCR blend" from 0 to 1; its other six places
    // point to the records of variant 0.
    if (Block.Base.TypeID != 0) {
        const tModuleLibrary* base = Find(Store, Block.Base.TypeID, Block.Base.Variant);
        // The base must stand earlier in table order than the block that uses it, as only finished
        // blocks can be found.
        if (!base) Fault(Block, "base definition not built yet");
        // Positions are the only link between the two lists, so both must have the same length.
        // The copied list also takes the place of the one sized above and has to keep nControllers
        // entries.
        if (base->Controllers.size() != Block.nControllers) Fault(Block, "base definition of another length");
        def->Controllers = base->Controllers; // the records stay shared
    }

    // Kept apart from the pointers because inherited places are already filled: a non-null pointer
    // there may rightly be replaced once, while the same position given twice within this block is
    // a mistake.
    std::vector<bool> placed(Block.nControllers, false);
    for (const tDefinitionRow& row : Block.Rows) {
        const size_t n = row.Pos.Count;
        // Positions and bands are paired by their order in the cells. With positions "40, 41" and
        // bands "2, 1", position 40 gets band 2 and position 41 gets band 1.
        if (row.Band.Count != n) Fault(Block, "band and position counts differ for " + std::string(row.Name));
        // One default serves the whole run, or there is one for each member; any other count would
        // leave members with the zeros that fill the unused part of Values.
        if (row.Default.Count != 1 && row.Default.Count != n)
            Fault(Block, "default count does not fit the run " + std::string(row.Name));
        const std::vector<std::string> names = RunNames(Block, row);
        // Member k takes the k-th position, band and name. In the "comp attack 1" run at "7, 16,
        // 25", k = 1 gives position 16, band 1, the name "comp attack 2" and the default 0.005.
        // ID, type, units, flags, colour and response are the same for the whole run.
        for (size_t k = 0; k < n; ++k) {
            const uint8_t pos = row.Pos.Items[k];
            // Checked before placed and Controllers are indexed, since neither operator[] checks
            // its range.
            if (pos >= Block.nControllers) Fault(Block, "position " + std::to_string(pos) + " beyond the list");
            if (placed[pos]) Fault(Block, "position " + std::to_string(pos) + " given twice");
            placed[pos] = true;

            // A text longer than its field would be cut without a word.
            if (names[k].size() > decltype(tControllerLibrary::Name)::Capacity ||
                std::string_view(row.Units).size() > decltype(tControllerLibrary::Units)::Capacity)
                Fault(Block, "text too long at position " + std::to_string(pos));

            // A new record is made even for a place that came from the base. Writing into the
            // inherited record instead would change the base definition as well.
            auto rec = std::make_unique<tControllerLibrary>();
            rec->DataType = row.Type;
            // A single default sits at index 0 and is used for every k; otherwise the index
            // follows the member.
            rec->DefaultValue = row.Default.Values[row.Default.Count == 1 ? 0 : k];
            rec->BandID = row.Band.Items[k];
            rec->ControllerID = row.ID;
            rec->Name = names[k];
            rec->Units = row.Units;
            rec->AutoFlags = row.Flags.AutoFlags;
            rec->SnapshotType = row.Flags.SnapshotType;
            rec->GangFlag = row.Flags.GangFlag;
            rec->MacroFlag = row.Flags.MacroFlag;
            rec->Colour = row.Colour;
            // Seed and table are both derived from the same cell of the row, so the two cannot
            // name different responses.
            rec->ResponseSeed = ResponseSeedOf(row.Seed);
            rec->ResponseLUT = ResponseLUTOf(row.Seed);
            rec->DataFlags = row.Flags.DataFlags;
            // The pointer is taken before the record moves into Records, as the move leaves rec
            // null. Only this definition's list changes; the base has its own vector and keeps its
            // old pointer.
            def->Controllers[pos] = rec.get();
            Store.Records.push_back(std::move(rec));
        }
    }
    // Without a base, the rows must cover every position from 0 to nControllers - 1. With one, the
    // inherited pointers already fill the gaps, so a short list of rows passes.
    for (size_t pos = 0; pos < def->Controllers.size(); ++pos)
        if (!def->Controllers[pos]) Fault(Block, "no controller at position " + std::to_string(pos));

    // The size before the push is the index the new entry is about to get, so this line must stay
    // ahead of the next. The index is kept in 16 bits, enough for 65536 entries.
    Store.OfType[Block.TypeID].push_back(static_cast<uint16_t>(Store.Entries.size()));
    // Keeps the address of the block, so Build must be given the table element itself and not a
    // temporary copy.
    Store.Entries.push_back({&Block, std::move(def)});
}

// Builds the store on the first call and returns the same one afterwards. The language makes the
// initialisation of a local static safe against threads that arrive together: the others wait
// until it is done. If a table check throws, the static stays uninitialised and the next call
// builds from the start again.
const tStore& Store() {
    static const tStore store = [] {
        tStore s;
        // The loop variable is a reference because Build stores its address; a copy would leave
        // every entry with a dangling Block pointer. The channel blocks go first, so the further
        // blocks may use them as a base, but not the other way round.
        for (const tDefinitionBlock& b : ChannelModuleDefinitionBlocks()) Build(s, b);
        for (const tDefinitionBlock& b : FurtherModuleDefinitionBlocks()) Build(s, b);
        return s;
    }();
    return store;
}

} // namespace

// For type 12 and variant 1, Find passes over the first block, whose mask is 1, and stops at the
// second, whose mask is 2. The store keeps ownership, so the result must not be deleted. It is not
// const, and a change made through it is seen by everyone who looks up the same definition.
tModuleLibrary* StaticModuleDefinition(uint8_t ModuleType, uint8_t Variant) {
    return Find(Store(), ModuleType, Variant);
}

// Fills a new vector on every call, while the pointers in it stay owned by the store. Going
// through the controllers of all definitions meets shared records more than once: variant 1 of
// type 12 has 50 of its 51 in common with variant 0.
std::vector<tModuleLibrary*> StaticModuleDefinitions() {
    std::vector<tModuleLibrary*> list;
    for (const tEntry& e : Store().Entries) list.push_back(e.Definition.get());
    return list;
}

} // namespace zx
