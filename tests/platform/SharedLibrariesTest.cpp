// Outside libraries beside the program: their file names, their versions from the names
// their links lead to, and files that are missing or no library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/SharedLibraries.h"
#include "platform/Version.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SharedLibrariesTest {

namespace {

struct SharedLibraries : ::testing::Test {
    SharedLibraries() {
        char name[] = "/tmp/zx_libs_XXXXXX";
        Folder = std::string(::mkdtemp(name)) + "/";
        SetProgramFolder(Folder);
    }
    ~SharedLibraries() override {
        SetProgramFolder("");
        std::filesystem::remove_all(Folder);
    }
    std::string Folder;
};

TEST_F(SharedLibraries, FileNamesBesideTheProgram) {
    EXPECT_EQ(SharedLibraryFileName("CueRelay.dll"), Folder + "libCueRelay.so");
    EXPECT_EQ(SharedLibraryFileName("REMOTEMULTIRACKAG.DLL"), Folder + "libREMOTEMULTIRACKAG.so");
}

TEST(SharedLibraryEntries, DecoratedNamesBindToTheirPlainSymbols) {
    const struct {
        const char* Name;
        const char* Symbol;
    } cases[] = {
        {"_EApiLibInitialize@0", "EApiLibInitialize"}, {"_EApiGPIOSetLevel@12", "EApiGPIOSetLevel"},
        {"CueRelayOpen", "CueRelayOpen"}, {"_Name", "_Name"}, {"_Name@", "_Name@"}, {"_Na@x1", "_Na@x1"},
        {"Name@8", "Name@8"}, {"_@8", "_@8"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SharedLibraryEntryName(c.Name), c.Symbol) << c.Name;
}

TEST_F(SharedLibraries, VersionsFromTheNameTheLinkLeadsTo) {
    std::ofstream(Folder + "libX.so.1.2.3.2232") << "x";
    std::filesystem::create_symlink(Folder + "libX.so.1.2.3.2232", Folder + "libX.so");
    std::ofstream(Folder + "libY.so") << "y";
    const std::optional<TFileVersion> v = FileVersionOf(Folder + "libX.so");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Major, 1);
    EXPECT_EQ(v->Minor, 2);
    EXPECT_EQ(v->Release, 3);
    EXPECT_EQ(v->Build, 2232);
    EXPECT_FALSE(FileVersionOf(Folder + "libY.so"));
    EXPECT_FALSE(FileVersionOf(Folder + "libZ.so"));
}

TEST_F(SharedLibraries, MissingFilesAndNonLibrariesOpenToNothing) {
    std::string why;
    EXPECT_EQ(TSharedLibrary::Open(Folder + "libNone.so", &why), nullptr);
    EXPECT_EQ(why, "file not found");
    std::ofstream(Folder + "libText.so") << "not a library";
    EXPECT_EQ(TSharedLibrary::Open(Folder + "libText.so", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

} // namespace

}  // namespace zx::test_SharedLibrariesTest
