#pragma once
// Tick count and local time.
#include <cstdint>
#include <functional>
#include <string>

namespace zx {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick count.
uint32_t GetTickCountMs();
// Sleeps the calling thread.
void SleepMs(uint32_t ms);

struct TLocalTime {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
TLocalTime LocalTimeNow();
// What LocalTimeNow reads; replaced by tests that need a fixed time. Returns the one before; an
// empty one restores the system's clock.
using TLocalTimeNowProc = std::function<TLocalTime()>;
TLocalTimeNowProc SetLocalTimeNowProc(TLocalTimeNowProc Proc);
// Sets the computer's clock to a local time (its milliseconds ignored). 0 when the clock was
// set, else the system's error number: a time that does not exist is refused (EINVAL), and the
// clock is set only where the program has the right to set it (EPERM otherwise).
int SetLocalTime(const TLocalTime& t);
// What SetLocalTime calls; replaced by tests so that nothing sets the real clock. Returns the
// one before; an empty one restores the system's.
using TSetLocalTimeProc = std::function<int(const TLocalTime&)>;
TSetLocalTimeProc SetSetLocalTimeProc(TSetLocalTimeProc Proc);
// A valid local time: month 1..12, the day within its month, hour, minute and second in range.
bool IsValidLocalTime(const TLocalTime& t);
// Short date and long time as the platform formats them by default ("dd/mm/yyyy hh:nn:ss").
std::string DateTimeText(const TLocalTime& t);
std::string NowText();

} // namespace zx
