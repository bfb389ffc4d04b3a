// libFuzzer target: arbitrary bytes as a session file through the header check (every file
// kind), the directory look-ups and a whole load with its section loop and every section's
// reader. Nothing may crash, read outside a buffer or let an exception escape; a failed load
// must leave the running session in place. What loads must save, and what is saved must load
// again: a session the console accepted is never one the converter cannot write back. The first byte chooses the running console type (14 to 27), the rest is
// the file; seeds come from fuzz/seeds/MakeSessionSeeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/WavesLink.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "fuzz/FuzzInput.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "platform/nonbuf_filestream.h"
#include "session/Filing.h"

using namespace zx;

namespace {

// One folder per fuzzing process, so that parallel workers do not share its files.
const std::string& WorkFolder() {
    static const std::string name = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("zx-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return name;
}

const std::string& SavedFile() {
    static const std::string name = (std::filesystem::path(WorkFolder()) / "saved.ses").string();
    return name;
}

// The last message the program showed.
std::string& LastMessage() {
    static std::string text;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    SetMessageProc([](const std::string& Text) { LastMessage() = Text; });
    // The program's build goes into what it saves, as the main window sets it at start.
    std::string versionText;
    GetFileVersionText("", Shared().ProgramBuild, versionText);
    Session().ConsoleType = 14;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    if (Size == 0) return 0;
    // As the program starts: the model's header code goes to the writer's templates.
    SetConsoleFolder(static_cast<uint8_t>(14 + Data[0] % 14), WorkFolder());
    const uint8_t settings = static_cast<uint8_t>(Data[0] / 14);
    Shared().NoAutomation = (settings & 1) == 0;
    WavesLink().WavesEnabled = (settings & 2) != 0;
    const std::vector<uint8_t> bytes(Data + 1, Data + Size);

    for (uint8_t kind = fkDetect; kind <= fkMix; ++kind) {
        tPXStream S(bytes);
        uint8_t k = kind, type = 0;
        tFileHeader h;
        const int32_t r = CheckSessionHeader(S, k, type, h);
        if (r != frLoaded && r != frNotSessionFile && r != frIncompatible) std::abort();
        for (uint8_t id : {uint8_t{201}, uint8_t{210}, uint8_t{243}}) {
            const int32_t i = FindSection(id, h);
            if (i < 0 || i >= DirectoryEntries || SectionLength(id, h) < 0) std::abort();
        }
    }

    const tSessionState* running = &Session();
    tPXStream S(bytes);
    const int32_t r = LoadSessionStream(S, "fuzz.ses", fkDetect, false);
    if (r != frLoaded && &Session() != running) std::abort();
    if (r == frLoaded) {
        LastMessage().clear();
        if (SaveSessionFile(SavedFile(), fkSession) != 0) {
            // A session with every optional section needs more directory entries than the
            // file has: the save says so and writes nothing.
            if (LastMessage() != DirectoryFullMessage || std::filesystem::exists(SavedFile())) std::abort();
            SwapSession(nullptr);
            return 0;
        }
        const std::vector<uint8_t> saved = ReadFileBytes(SavedFile());
        tPXStream again(saved);
        LastMessage().clear();
        if (const int32_t back = LoadSessionStream(again, "fuzz-saved.ses", fkDetect, false); back != frLoaded) {
            std::fprintf(stderr, "the saved session does not load back (%d): %s\n", int(back), LastMessage().c_str());
            std::abort();
        }
        std::filesystem::remove(SavedFile());
    }
    // What the input loaded ends with it, while the unit state its console tree uses is
    // still there: at exit the statics go in an order the tree cannot rely on.
    SwapSession(nullptr);
    return 0;
}
