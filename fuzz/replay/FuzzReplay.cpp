// Runs one fuzz target's entry on the inputs named (files, or folders of them; a name that does
// not exist is passed over) the way libFuzzer runs a target on files: its initialisation once,
// each input once, then exit() with every static destructor. Built with the tests, with every
// target's entry under a name of its own, so that the regression inputs and seeds run in every
// test run; a target that faults on an input or leaves something behind that faults on the way
// out ends with a sanitizer report.
//   FuzzReplay <target> <file or folder>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define X(Name)                                                                                                \
    extern "C" int Name##Initialize(int*, char***);                                                            \
    extern "C" int Name##TestOneInput(const uint8_t*, size_t);
ZX_FUZZ_TARGETS
#undef X

namespace {

struct tTarget {
    const char* Name;
    int (*Initialize)(int*, char***);
    int (*TestOneInput)(const uint8_t*, size_t);
};

#define X(Name) {#Name, Name##Initialize, Name##TestOneInput},
const tTarget Targets[] = {ZX_FUZZ_TARGETS};
#undef X

std::vector<std::filesystem::path> Inputs(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path p = argv[i];
        // A target without regression inputs or seeds of a kind has no such folder.
        if (!std::filesystem::exists(p)) continue;
        if (std::filesystem::is_directory(p)) {
            const size_t first = files.size();
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
        } else {
            files.push_back(p);
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    const tTarget* target = nullptr;
    for (const tTarget& t : Targets)
        if (argc > 1 && std::strcmp(argv[1], t.Name) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: FuzzReplay <target> <file or folder>...\n");
        return 2;
    }
    const std::vector<std::filesystem::path> files = Inputs(argc, argv);
    int n = argc;
    target->Initialize(&n, &argv);
    for (const std::filesystem::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // As libFuzzer hands it over: a copy of its own, so that a read past the end is caught.
        const std::unique_ptr<uint8_t[]> copy = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        target->TestOneInput(copy.get(), bytes.size());
    }
    std::printf("FuzzReplay %s: %zu inputs\n", target->Name, files.size());
    std::exit(0);
}
