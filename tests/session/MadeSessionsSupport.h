#pragma once
// Sessions the test builder wrote, kept for the process by what made them: building a console
// to write a session costs about as much as loading it, and many tests write the same one.
// With ZX_CHECK_MADE_SESSIONS=1 every session is made anew on a fixed clock and a test whose
// bytes differ from the kept ones fails: its key misses something that changes the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/SysTime.h"
#include "tests/session/SessionBuilder.h"

namespace zx::sessiontest {

inline bool CheckingMadeSessions() {
    static const bool checking = [] {
        const char* v = std::getenv("ZX_CHECK_MADE_SESSIONS");
        return v && std::strcmp(v, "1") == 0;
    }();
    return checking;
}

struct tKeptSession {
    std::vector<uint8_t> Bytes;
    std::string MadeBy;  // the test that made it
};

inline std::map<std::string, tKeptSession>& MadeSessions() {
    static std::map<std::string, tKeptSession> made;
    return made;
}

// One session to be written at Path: a kept copy when one was made under Key, else the caller
// makes it and keeps it. Made beside a running console it is neither copied nor kept: the
// running session's state goes into what is made.
class tMadeSession {
public:
    tMadeSession(std::string Key, std::string Path, bool Clean)
        : FKey(std::move(Key)), FPath(std::move(Path)), FClean(Clean) {
        if (!FClean) return;
        if (CheckingMadeSessions()) {
            // Time stamps in the file would differ between two makings.
            FClock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 1, 20, 0, 0, 0}; });
            FClockSet = true;
            return;
        }
        const auto it = MadeSessions().find(FKey);
        if (it == MadeSessions().end()) return;
        WriteBytes(FPath, it->second.Bytes);
        FCopied = true;
    }
    ~tMadeSession() {
        if (FClockSet) SetLocalTimeNowProc(std::move(FClock));
    }
    tMadeSession(const tMadeSession&) = delete;
    tMadeSession& operator=(const tMadeSession&) = delete;

    bool Copied() const { return FCopied; }

    // Keeps the session the caller has just written.
    void Keep() {
        if (!FClean) return;
        std::vector<uint8_t> bytes = ReadBytes(FPath);
        const auto it = MadeSessions().find(FKey);
        if (it == MadeSessions().end()) {
            MadeSessions().emplace(FKey, tKeptSession{std::move(bytes), TestName()});
            return;
        }
        size_t at = 0;
        const std::vector<uint8_t>& kept = it->second.Bytes;
        while (at < bytes.size() && at < kept.size() && bytes[at] == kept[at]) ++at;
        if (kept != bytes) {
            WriteBytes("/tmp/zx-made-session-kept", kept);
            WriteBytes("/tmp/zx-made-session-again", bytes);
        }
        EXPECT_TRUE(kept == bytes) << "the session made under the key " << FKey << " by " << it->second.MadeBy
                                   << " differs from this one at byte " << at
                                   << " (both in /tmp/zx-made-session-kept and -again)";
    }

private:
    static std::string TestName() {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        return t ? std::string(t->test_suite_name()) + "." + t->name() : std::string();
    }

    std::string FKey, FPath;
    bool FClean, FCopied = false, FClockSet = false;
    TLocalTimeNowProc FClock;
};

// A key's text for a record's bytes.
template <class TBytes> std::string KeyOfBytes(const TBytes& Bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : Bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

} // namespace zx::sessiontest
