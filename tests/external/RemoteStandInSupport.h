#pragma once
// The remote-control library's stand-in beside the program for a test: put there, bound with
// the interface created (Load), its record of calls, and the console's callbacks called through
// it (on the test's thread or on the stand-in's own).
#include <cstdint>
#include <string>

#include "external/CorvexRemoteLib.h"
#include "tests/external/ExternalTestSupport.h"

namespace externaltest {

inline const std::string RemoteLib = "CorvexRemoteLib";

class tRemoteStandIn {
public:
    // Short: the build that lacks the library's last name.
    explicit tRemoteStandIn(bool Put = true, bool Short = false) {
        if (Put && Short) StandIns.PutAs("CorvexRemoteLibShort", RemoteLib);
        else if (Put) StandIns.Put(RemoteLib);
        Present = Put;
    }
    // Bound and the interface created, without the start-up path's messages.
    bool Load() { return zx::BindRemoteInterfaceForTests(); }

    std::string Calls() { return StandIns.Calls(RemoteLib); }
    void Clear() { StandIns.Clear(RemoteLib); }
    void SetBindingVersion(int32_t Version) {
        StandIns.Bind<void(int32_t)>(RemoteLib, "StandInSetBindingVersion")(Version);
    }
    void SetVersionInfo(int32_t Major, int32_t Minor, int32_t Release, int32_t Build, int32_t Result = 0) {
        StandIns.Bind<void(int32_t, int32_t, int32_t, int32_t, int32_t)>(RemoteLib, "StandInSetVersionInfo")(
            Major, Minor, Release, Build, Result);
    }
    // Table 0 commands, 1 surfaces, 2 sockets, 3 video; Args "|"-separated (see the stand-in).
    std::string Callback(int32_t Table, int32_t Entry, const std::string& Args = "") {
        return StandIns.Bind<const char*(int32_t, int32_t, const char*)>(RemoteLib, "StandInCallback")(Table, Entry,
                                                                                                       Args.c_str());
    }
    void CallbackOnThread(int32_t Table, int32_t Entry, const std::string& Args = "") {
        StandIns.Bind<void(int32_t, int32_t, const char*)>(RemoteLib, "StandInCallbackOnThread")(Table, Entry,
                                                                                                  Args.c_str());
    }
    std::string JoinCallback() { return StandIns.Bind<const char*()>(RemoteLib, "StandInJoinCallback")(); }

    tStandIns StandIns;
    bool Present = false;
};

} // namespace externaltest
