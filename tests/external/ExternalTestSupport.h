#pragma once
// Streams over hand-written bytes as a file of a given version would present them, and the
// bytes a writer stores; the stand-in libraries put beside the program for a test.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/Files.h"
#include "platform/SharedLibraries.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"

namespace externaltest {

struct tReadStream : zx::tPXStream {
    tReadStream(const std::vector<uint8_t>& Bytes, uint16_t Version) : zx::tPXStream(Bytes) {
        Context.FileVersion = Version;
    }
};

template <class F> std::vector<uint8_t> Stored(F&& Store) {
    zx::tPXStream S;
    Store(S);
    return S.Bytes();
}

// A program folder of the test's own holding the named stand-ins (library name, the file
// its version links to); the program folder comes back afterwards.
class tStandIns {
public:
    tStandIns() {
        char name[] = "/tmp/zx_standins_XXXXXX";
        Folder = ::mkdtemp(name);
        Folder += "/";
        zx::SetProgramFolder(Folder);
    }
    ~tStandIns() {
        Libraries.clear();
        zx::SetProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    tStandIns(const tStandIns&) = delete;
    tStandIns& operator=(const tStandIns&) = delete;

    // Copies the stand-in of Library ("CueRelay") beside the program; with a Version, as the
    // file lib<Library>.so.<Version> that lib<Library>.so links to.
    void Put(const std::string& Library, const std::string& Version = "") {
        namespace fs = std::filesystem;
        const std::string built = testsupport::StandInsFolder() + "lib" + Library + ".so";
        const std::string plain = Folder + "lib" + Library + ".so";
        if (Version.empty()) {
            fs::copy_file(built, plain);
        } else {
            const std::string versioned = plain + "." + Version;
            fs::copy_file(built, versioned);
            fs::create_symlink(versioned, plain);
        }
        // A library once loaded may stay in the process: each test starts it afresh.
        Clear(Library);
        SetResult(Library, 1);
    }
    // Copies the stand-in built as Built beside the program under Library's file name.
    void PutAs(const std::string& Built, const std::string& Library) {
        std::filesystem::copy_file(testsupport::StandInsFolder() + "lib" + Built + ".so", Folder + "lib" + Library + ".so");
        Clear(Library);
        SetResult(Library, 1);
    }
    // What the stand-in was asked since the last Clear, one call a line.
    std::string Calls(const std::string& Library) { return Entry<const char*()>(Library, "StandInCalls")(); }
    void Clear(const std::string& Library) { Entry<void()>(Library, "StandInClear")(); }
    void SetResult(const std::string& Library, int32_t Result) {
        Entry<void(int32_t)>(Library, "StandInSetResult")(Result);
    }

    // Any other test entry of a stand-in.
    template <class F> F* Bind(const std::string& Library, const char* Name) { return Entry<F>(Library, Name); }

    std::string Folder;

private:
    template <class F> F* Entry(const std::string& Library, const char* Name) {
        auto& lib = Libraries[Library];
        if (!lib) lib = zx::TSharedLibrary::Open(Folder + "lib" + Library + ".so");
        return lib->Bind<F>(Name);
    }
    std::map<std::string, std::unique_ptr<zx::TSharedLibrary>> Libraries;
};

} // namespace externaltest
