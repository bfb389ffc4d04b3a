#pragma once
// Tick count and local time.
#include <cstdint>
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
// Short date and long time as the platform formats them by default ("dd/mm/yyyy hh:nn:ss").
std::string DateTimeText(const TLocalTime& t);
std::string NowText();

} // namespace zx
