#pragma once
// The log written into a folder of the test's own while it lives; the program folder and the
// logged-once notes are put back afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Upward.h"

namespace testsupport {

class tLogCapture {
public:
    tLogCapture() : OldFolder(zx::Globals().ProgramFolder) {
        char name[] = "/tmp/zx_calls_XXXXXX";
        Folder = ::mkdtemp(name);
        zx::Globals().ProgramFolder = Folder + "/";
        zx::ResetUnregisteredCallNotes();
    }
    ~tLogCapture() {
        zx::Globals().ProgramFolder = OldFolder;
        zx::ResetUnregisteredCallNotes();
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    tLogCapture(const tLogCapture&) = delete;
    tLogCapture& operator=(const tLogCapture&) = delete;

    // The log lines that end with Tail.
    std::vector<std::string> LinesEndingWith(const std::string& Tail) const {
        std::vector<std::string> found;
        std::ifstream in(Folder + "/Log.txt");
        for (std::string l; std::getline(in, l);)
            if (l.ends_with(Tail)) found.push_back(l);
        return found;
    }
    // How many times the log says that Name was called unregistered.
    size_t UnregisteredNotes(const std::string& Name) const {
        return LinesEndingWith("No handler registered for " + Name).size();
    }

private:
    std::string OldFolder;
    std::string Folder;
};

} // namespace testsupport
