#pragma once
// Channel banks: named sets of up to 12 channel strips that a control surface shows side
// by side, kept in one list per session (stored as section 243).
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/PXLists.h"
#include "platform/ShortString.h"

namespace zx {

inline constexpr int32_t BankStrips = 12;
// BankLocked of a record that is free for reuse.
inline constexpr uint8_t BankFree = 255;

// One bank: 361 bytes, packed, little-endian, stored whole as a data-list item.
struct tChannelBankRec {
    static constexpr size_t StoredSize = 361;
    using tBytes = std::array<uint8_t, StoredSize>;

    uint16_t Size = StoredSize;
    uint16_t Key = 0;
    tShortString<15> Name;
    uint8_t AssignedStrip = 0;
    int16_t AssignedSend = 0;
    int16_t SendScrollIndex = 0;
    uint8_t OverviewSize = 0;
    int32_t OverviewX = 0, OverviewY = 0;          // OverviewPosition; -1, -1 = not placed
    uint8_t OverviewVisible = 0;                   // 0 hidden; 1 or 3 shown
    std::array<uint16_t, BankStrips> ChannelIDs{}; // 0 = empty strip; strip s at [s - 1]
    // Run-time references to open forms; never meaningful in a stored record.
    std::array<uint32_t, BankStrips> ChannelForms{};
    // Per strip four control IDs (Parameter | Module shl 8 | Band shl 16) of the locked rows.
    std::array<std::array<uint32_t, 4>, BankStrips> LockedRowIDs{};
    std::array<uint8_t, BankStrips> LockedRows{};
    tShortString<15> SubName;
    uint32_t LCDColour = 0;
    uint8_t BankLocked = 0;                        // 0 or 1 in use; 255 free
    std::array<uint8_t, BankStrips> AssignedSendCol{};
    uint32_t BankOverviewForm = 0;                 // run-time only
    uint8_t ViewOptions = 0;
    std::array<uint8_t, BankStrips> ChannelViewOptions{};

    tBytes ToBytes() const;
    static tChannelBankRec FromBytes(const tBytes& b);
};

// The banks of the session; records are found by their list index, the bank index.
class tChannelBanks : public tSortedList<tChannelBankRec, uint16_t> {
public:
    tChannelBanks();

    // The last bank that BuildBanks created; banks after it were added by the user.
    int32_t LastFixedBankIndex = -1;

    uint16_t KeyOf(const tChannelBankRec& anItem) const override { return anItem.Key; }

    // The record, or null outside 0..Count - 1.
    tChannelBankRec* Bank(int32_t BankIndex) const;
    // True for a missing bank, a free record or a bank without channels.
    bool BankEmpty(int32_t BankIndex) const;
    // A free record reused as a new one (its key kept), else a new zero-filled one keyed by the
    // count; CopyBank's names, colour, channels and locked rows copied when given.
    tChannelBankRec* CreateBank(const tChannelBankRec* CopyBank);
    // Closes the bank's forms, empties it and marks the record free (it stays in the list).
    void ClearBank(int32_t BankIndex);
    void ClearBankChannels(int32_t BankIndex);
    void ClearAllBankChannels();
    void ClearBankForm(int32_t BankIndex);
    // Drops channels the console no longer has; banks left empty are cleared and taken
    // off every bank layout.
    void CheckClearedBanks();

    // The bank at the selected position of the current row of surface layout SurfaceIndex
    // (-1..6); null when there is none.
    tChannelBankRec* CurrentBank(int32_t SurfaceIndex) const;
    // Whether every used position (1..BankRowCount) of row aLayer of layout aSurface refers
    // to an empty bank / to a bank that is not empty. Outside the layouts: empty, not full.
    bool LayerEmpty(int32_t aSurface, int32_t aLayer) const;
    bool LayerFull(int32_t aSurface, int32_t aLayer) const;
    // The next strip from From (0: before the first strip) in direction Dir (+1 or -1) that
    // shows a channel of its own: empty strips, solo and soft channels are passed over, a
    // multi only counts while its strip form shows the member panel. From when none.
    int32_t FindNextChannelStrip(int32_t anIndex, int32_t From, int32_t Dir) const;
    // True when the bank sits on the spill row of a surface in use.
    bool IsSpillBank(int32_t BankIndex) const;

    // Reads one stored record and brings it up to date for the session version. A stored
    // record longer than ours is cut, a shorter one arrives zero-filled behind its end.
    std::unique_ptr<tChannelBankRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChannelBankRec& Item) const override;
    std::string ClassName() const override { return "tChannelBanks"; }
};

// The session's banks; null when none exist.
tChannelBanks* ChannelBanks();
// A new empty list in place of the old one.
tChannelBanks& RecreateChannelBanks();

// ---- The banks' section of a session file ----

inline constexpr uint16_t ChannelBanksObjectID = 243;

// Object ID 243, then the list (4-byte count, 361 bytes per bank).
void StoreChannelBanksSection(tPXStream& S, const tChannelBanks& Banks);
// Checks the object ID ("ChannelBanks") and reads a new list; the running one is left
// alone so that a failed load changes nothing.
std::unique_ptr<tChannelBanks> LoadChannelBanksSection(tPXStream& S);

// ---- Bank placement settings of a console type ----

// Positions per bank row: 6 on console types 14, 21 and 26, 5 on 19, 20 and 24, else 4.
void SetBankRows(uint8_t ConsoleType);
// The highest row for fixed banks a session of the console type is saved with: 5 on
// types 21 and 26, else 2.
int32_t HighestFixedBankRowFor(uint8_t ConsoleType);

} // namespace zx
