#include "platform/SysTime.h"

#include <ctime>
#include <thread>

#include "platform/Exceptions.h"

namespace zx {

uint32_t GetTickCountMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TLocalTime LocalTimeNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm lt{};
    localtime_r(&ts.tv_sec, &lt);
    return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
}

std::string DateTimeText(const TLocalTime& t) {
    return FormatText("%.2d/%.2d/%.4d %.2d:%.2d:%.2d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
}

std::string NowText() { return DateTimeText(LocalTimeNow()); }

} // namespace zx
