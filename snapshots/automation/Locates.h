#pragma once
// Locate points: named timecode positions of the session to which the transport can jump. A
// point can be assigned to one of the transport's locate IDs 10 to 16, whose locate time it
// then sets.
#include <cstdint>
#include <memory>

#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

inline constexpr uint16_t LocatesObjectID = 221;
inline constexpr uint16_t LocatePointObjectID = 220;

struct tLocateRec {
    int32_t Timecode = 0;     // quarter frames
    uint8_t ncButton = 0;     // locate ID 10..16; 0 none
    tShortString<31> Name;

    static constexpr size_t RecordSize = 5;   // Timecode and ncButton as stored
};

// The points sorted by time; no two share a time and a locate ID is given to one point at most.
class tLocatesList : public tSortedList<tLocateRec, int32_t>, public tSessionPart {
public:
    tLocatesList();
    // Reads the section body (after its object ID) into a new list. The transport takes the
    // points' times only once the whole load succeeded (ApplyLocateButtonTimes).
    static std::unique_ptr<tLocatesList> Load(tPXStream& S);

    uint8_t Filler = 0;   // stored after the points

    int32_t KeyOf(const tLocateRec& Item) const override { return Item.Timecode; }
    void Store(tPXStream& S) const override;
    std::unique_ptr<tLocateRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tLocateRec& Item) const override;
    std::string ClassName() const override { return "tLocatesList"; }

    // Null out of range.
    tLocateRec* LocatePoint(int32_t Index) const;
    // The position of the point at that time (made when there is none); a button ID other
    // than 0 is then assigned to it.
    int32_t CreateLocatePoint(int32_t aTimecode, uint8_t aButtonID);
    // The locate ID (10..16) moves to the point at Index and takes its time.
    void AssignLocateToButton(int32_t Index, uint8_t aButtonID);
};

tLocatesList& LocatesList();
void ReplaceLocatesList(std::unique_ptr<tLocatesList> Fresh);

// The section: object ID 221, then the list (checked with "LocatesList").
void LoadLocatesSection(tPXStream& S);
// The transport's locate IDs take the times of the running session's points assigned to them.
void ApplyLocateButtonTimes();
void StoreLocatesSection(tPXStream& S);

} // namespace zx
