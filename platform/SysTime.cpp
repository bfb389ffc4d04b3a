/*
 * Reads the monotonic and wall clocks and sets the wall clock, turning system time into
 * broken-down local time and back. Reading and setting local time each look first for a
 * replacement function and go to the system only when it is empty. The two replacements are the
 * only state kept here; a reset registered during static initialisation empties both.
 */
#include "platform/SysTime.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/UnitState.h"

namespace zx {

uint32_t GetTickCountMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and cut to 32 last, so it wraps cleanly: 4294968 s gives
    // 4294968000, returned as 704.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// Built on first use, so that it exists even when another unit's static initialisation calls in
// early.
TLocalTimeNowProc& LocalTimeNowHook() {
    static TLocalTimeNowProc proc;
    return proc;
}

} // namespace

TLocalTimeNowProc SetLocalTimeNowProc(TLocalTimeNowProc Proc) { return std::exchange(LocalTimeNowHook(), std::move(Proc)); }

TLocalTime LocalTimeNow() {
    if (const TLocalTimeNowProc& hook = LocalTimeNowHook()) return hook();
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm lt{};
    localtime_r(&ts.tv_sec, &lt);
    // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
}

namespace {

// Whether the process may set the system clock (CAP_SYS_TIME in its effective set).
bool MaySetClock() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // A failed query counts as having no right.
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // CAP_SYS_TIME is 25, so this tests bit 25 of the first word.
    return (data[CAP_SYS_TIME / 32].effective & (1u << (CAP_SYS_TIME % 32))) != 0;
}

// The time is checked before the right, so an impossible date gives EINVAL even to a process that
// may not set the clock.
int SystemSetLocalTime(const TLocalTime& t) {
    if (!IsValidLocalTime(t)) return EINVAL;
    if (!MaySetClock()) return EPERM;
    tm lt{};
    lt.tm_year = t.Year - 1900;
    lt.tm_mon = t.Month - 1;
    lt.tm_mday = t.Day;
    lt.tm_hour = t.Hour;
    lt.tm_min = t.Minute;
    lt.tm_sec = t.Second;
    // Lets mktime work out from the zone's rules whether summer time applies on that date; 0 would
    // claim that it never does.
    lt.tm_isdst = -1;
    const time_t seconds = mktime(&lt);
    if (seconds == time_t(-1)) return EINVAL;
    const timespec ts{seconds, 0};
    return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
}

TSetLocalTimeProc& SetLocalTimeHook() {
    static TSetLocalTimeProc proc;
    return proc;
}

void ResetSysTime() {
    SetLocalTimeHook() = nullptr;
    LocalTimeNowHook() = nullptr;
}

} // namespace

bool IsValidLocalTime(const TLocalTime& t) {
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.Year < 1970 || t.Year > 9999 || t.Month < 1 || t.Month > 12) return false;
    const bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
    // February ends on the 29th in 2000 (divisible by 400) but on the 28th in 2100. The month was
    // checked above, so the index stays within the table.
    const int last = t.Month == 2 && !leap ? 28 : days[t.Month - 1];
    return t.Day >= 1 && t.Day <= last && t.Hour >= 0 && t.Hour <= 23 && t.Minute >= 0 && t.Minute <= 59 &&
           t.Second >= 0 && t.Second <= 59;
}

int SetLocalTime(const TLocalTime& t) {
    const TSetLocalTimeProc& hook = SetLocalTimeHook();
    return hook ? hook(t) : SystemSetLocalTime(t);
}

TSetLocalTimeProc SetSetLocalTimeProc(TSetLocalTimeProc Proc) {
    TSetLocalTimeProc old = std::move(SetLocalTimeHook());
    SetLocalTimeHook() = std::move(Proc);
    return old;
}

[[maybe_unused]] const bool SysTimeResetRegistered = RegisterUnitReset("SysTime", &ResetSysTime);

std::string DateTimeText(const TLocalTime& t) {
    return FormatText("%.2d/%.2d/%.4d %.2d:%.2d:%.2d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
}

std::string NowText() { return DateTimeText(LocalTimeNow()); }

} // namespace zx
