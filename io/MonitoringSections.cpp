/*
 * Reads and writes the monitoring data as session sections, with one load and one store function
 * for each. RegisterMonitoringSectionOwners hands these pairs to the filing code, which calls them
 * by section ID. The lists and the matrix are read into a fresh object first and moved into the
 * running session only afterwards. The toggle table is a plain block of bytes, which is converted
 * first when it comes from an older file version.
 */
#include "io/MonitoringSections.h"

#include <memory>

#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "io/SoloMatrix.h"
#include "io/UpMixPresets.h"
#include "session/Filing.h"

namespace zx {

namespace {

// The running list takes the items of one read in full, so a damaged section never leaves
// a half-read list behind.
template <class L> void TakeItems(L& To, L& From) {
    // The old items go first, then the new ones change owner one by one. Extract takes an item out
    // of From, so the count falls on every turn and the loop ends with From empty.
    To.Clear();
    while (From.Count() > 0) To.Add(From.Extract(From.First()));
}

} // namespace

// ---- Monitor toggles

std::array<uint8_t, MonitorTogglesSize> MonitorTogglesToBytes(const tMonitorToggleTable& Table) {
    std::array<uint8_t, MonitorTogglesSize> b{};
    // Toggles follow each other in blocks of 14 bytes, so toggle 2, entry 3 (both from 0) is byte
    // 2 × 14 + 3 = 31. MonitorTogglesFromBytes must use the same formula.
    for (size_t t = 0; t < Table.size(); ++t)
        for (size_t e = 0; e < Table[t].size(); ++e) b[t * MonitorToggleEntries + e] = Table[t][e];
    return b;
}

tMonitorToggleTable MonitorTogglesFromBytes(const std::array<uint8_t, MonitorTogglesSize>& Bytes) {
    tMonitorToggleTable table{};
    for (size_t t = 0; t < table.size(); ++t)
        for (size_t e = 0; e < table[t].size(); ++e) table[t][e] = Bytes[t * MonitorToggleEntries + e];
    return table;
}

void ConvertOldMatrixBlock(std::array<uint8_t, MonitorTogglesSize>& Bytes) {
    // The last toggle moves first because the blocks shift upwards. Toggle 1 goes from bytes
    // 13..25 to 14..26, and byte 26 is where the old toggle 2 began, so that one must have moved
    // already.
    for (int32_t k = MonitorToggleCount - 1; k >= 0; --k) {
        const size_t from = static_cast<size_t>(k) * MonitorTogglesOldEntries;
        const size_t to = static_cast<size_t>(k) * MonitorToggleEntries;
        // Source and target overlap within a toggle as well, so the bytes are copied from the end
        // down.
        std::copy_backward(Bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           Bytes.begin() + static_cast<std::ptrdiff_t>(from + MonitorTogglesOldEntries),
                           Bytes.begin() + static_cast<std::ptrdiff_t>(to + MonitorTogglesOldEntries));
        // The old layout had no delay entry: what lies there now is a byte of the next
        // toggle, which would switch the speaker delay unasked.
        Bytes[to + MonitorTogglesOldEntries] = 0;
    }
}

void LoadMonitorTogglesSection(tPXStream& S) {
    std::array<uint8_t, MonitorTogglesSize> b{};
    S.ReadLen(b.data(), MonitorTogglesSize);
    // Must run before the bytes are unpacked, since unpacking assumes 14 entries for a toggle.
    if (S.Context.FileVersion < 605) ConvertOldMatrixBlock(b);
    MonitorToggleTable() = MonitorTogglesFromBytes(b);
}

void StoreMonitorTogglesSection(tPXStream& S) {
    const std::array<uint8_t, MonitorTogglesSize> b = MonitorTogglesToBytes(MonitorToggleTable());
    S.WriteLen(b.data(), MonitorTogglesSize);
}

// ---- Monitor sources

void LoadSourcesSection(tPXStream& S) {
    S.CheckObjectID(SourcesListObjectID, "SourcesList");
    tSourcesList read;
    read.LoadSources(S);
    TakeItems(MonitorSources(), read);
}

void StoreSourcesSection(tPXStream& S) {
    S.WriteObjectID(SourcesListObjectID);
    MonitorSources().Store(S);
}

// ---- Speaker sets

void LoadSpeakersSection(tPXStream& S) {
    S.CheckObjectID(SpeakersListObjectID, "SpeakersList");
    tSpeakersList read;
    read.LoadSpeakers(S);
    tSpeakersList& sets = SpeakerSets();
    TakeItems(sets, read);
    // The last ID is a field of the list and not an item, so TakeItems does not bring it along.
    sets.LastAssignedID = read.LastAssignedID;
}

void StoreSpeakersSection(tPXStream& S) {
    S.WriteObjectID(SpeakersListObjectID);
    SpeakerSets().Store(S);
}

// ---- Up-mix presets

void LoadUpMixPresetsSection(tPXStream& S) {
    S.CheckObjectID(UpMixPresetsObjectID, "UpMixPresets");
    auto read = std::make_unique<tUpMixPresetsList>();
    read->LoadPresets(S);
    // Ownership passes over only after the whole list has been read.
    ReplaceUpMixPresets(std::move(read));
}

void StoreUpMixPresetsSection(tPXStream& S) {
    S.WriteObjectID(UpMixPresetsObjectID);
    UpMixPresets().Store(S);
}

// ---- Solo mix matrix

void LoadSoloMixMatrixSection(tPXStream& S) {
    S.CheckObjectID(SoloMixMatrixObjectID, "SoloMixMatrix");
    ReplaceSoloMixMatrix(std::make_unique<tSoloMixMatrix>(S));
}

void StoreSoloMixMatrixSection(tPXStream& S) {
    S.WriteObjectID(SoloMixMatrixObjectID);
    SoloMixMatrix().Store(S);
}

void RegisterMonitoringSectionOwners() {
    // The toggles have a section ID of their own and no object ID in their data. The other four
    // are filed under the same ID that their writer puts first and their reader checks.
    RegisterSectionOwner(MonitorTogglesSectionID, {&LoadMonitorTogglesSection, &StoreMonitorTogglesSection, {}});
    RegisterSectionOwner(SourcesListObjectID, {&LoadSourcesSection, &StoreSourcesSection, {}});
    RegisterSectionOwner(SpeakersListObjectID, {&LoadSpeakersSection, &StoreSpeakersSection, {}});
    RegisterSectionOwner(UpMixPresetsObjectID, {&LoadUpMixPresetsSection, &StoreUpMixPresetsSection, {}});
    RegisterSectionOwner(SoloMixMatrixObjectID, {&LoadSoloMixMatrixSection, &StoreSoloMixMatrixSection, {}});
}

} // namespace zx
