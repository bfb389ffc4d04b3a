#pragma once
// The per-snapshot times set by command 1813: the duration and the recall-at time (quarter
// frames), each with its active bit, and the option that gives snapshots made while the
// transport runs its position as their recall time. Positions follow the current setlist.
#include <cstdint>
#include <vector>

namespace zx {

class tConsoleSnapshot;

inline constexpr uint16_t SnapshotTimingCommandSection = 1813;
inline constexpr uint16_t stTimingForm = 0;
inline constexpr uint16_t stDuration = 170;            // Duration := value, duration active
inline constexpr uint16_t stRecallAt = 181;            // RecallAt := value, recall-at active
inline constexpr uint16_t stStoreRecallAt = 182;       // RecallAt := value, its bit left alone
inline constexpr uint16_t stCaptureRecallTimes = 185;  // RecordRecallTimes; -1 toggles
inline constexpr uint16_t stUpdateRecallTime = 223;    // answered by the open timing form only

// The quarter frames of one day at the session's frame rate.
int32_t TimecodeDayUnits();

// What a recall offset would do to the recall times of the given snapshots.
enum class tRecallOffsetCheck : uint8_t { Valid, NoSelection, BeforeDayStart, PastDayEnd };
// Each new time is the stored one taken modulo the day, plus Offset (negative: earlier). Times
// gets the new time of each snapshot when the whole offset is valid.
tRecallOffsetCheck CheckRecallOffset(const std::vector<const tConsoleSnapshot*>& Snapshots, int32_t Offset,
                                     std::vector<int32_t>* Times = nullptr);

// A time typed into the recall times grid: the duration (else the recall-at time) of the
// snapshot at the shown list's Position, its active bit left alone and not passed on.
void StoreTypedSnapshotTime(int32_t Position, bool IsDuration, int32_t Value);

// Registers 1813/170, 181, 182 and 185 (once; the list must exist).
void RegisterSnapshotTimingCommands();

} // namespace zx
