// Engine scripts and downloads through the loaded Aurex32, against the card simulator: the
// register words each statement moves, the download's header, blocks, checksum and the
// engine's three answers, and the results of bad lines and files.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine_libs/aurex32/Aurex32.h"
#include "platform/EngineCardSimulator.h"
#include "platform/SharedLibraries.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AurexScriptTest {

using namespace zx;

namespace {

#define A(name) Lib->Bind<decltype(name)>(#name)

std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(s.size() + 1);
    t[0] = static_cast<uint8_t>(s.size());
    std::copy(s.begin(), s.end(), t.begin() + 1);
    return t;
}

class AurexScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lib = TSharedLibrary::Open(testsupport::EngineLibsFolder() + "libAurex32.so");
        ASSERT_NE(Lib, nullptr);
        TW5DHandle driver = 0;
        ASSERT_EQ(A(Engine_Open)(0, &driver), 0);
        Folder = ::testing::TempDir() + "aurex_script_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(Folder);
        Card.Log.clear();
        Card.RegisterWrites.clear();
    }
    void TearDown() override {
        A(Engine_Close)();
        uint8_t text[256];
        A(Engine_GetError)(text);
        std::filesystem::remove_all(Folder);
    }
    int32_t Run(const std::string& Line, bool& InComment) {
        const auto t = Text(Line);
        return A(Engine_ExecuteScript)(t.data(), &InComment);
    }
    int32_t Run(const std::string& Line) {
        bool inComment = false;
        return Run(Line, inComment);
    }
    std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) {
        const std::string path = Folder + Name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(Bytes.data(), 1, Bytes.size(), f);
        std::fclose(f);
        return path;
    }
    std::string Writes() const {
        std::string s;
        for (const auto& w : Card.RegisterWrites) {
            char b[16];
            std::snprintf(b, sizeof b, "%s%d:%04x", s.empty() ? "" : " ", w.Register, w.Value);
            s += b;
        }
        return s;
    }

    TEngineCardSimulator Card;
    std::unique_ptr<TSharedLibrary> Lib;
    std::string Folder;
};

TEST_F(AurexScriptTest, StatementsMoveTheirWords) {
    struct TCase {
        const char* Line;
        int32_t Result;
        const char* Writes;   // register:value
        size_t Reads;         // 16-bit reads
    };
    const TCase cases[] = {
        {"0 W 1 0x1234", 0, "4:1234", 0},
        {"0 W 2 0x12345678", 0, "4:5678 4:1234", 0},
        {"\t 1 w 2 70000", 0, "6:1170 6:0001", 0},
        {"2 W 1 65535", 0, "8:ffff", 0},
        {"3 W 1 x", 0, "10:0000", 0},
        {"1 W 82 1.0", 0, "6:0000 6:3f80", 0},
        {"0 W 83 1.5", 0, "4:0000 4:0000 4:0000 4:3ff8", 0},   // all four words of the 64-bit real
        {"0 W 1 5 ; 0 W 1 6", 0, "4:0005", 0},
        {"0 W 1 5 extra words", 0, "4:0005", 0},
        {"3 R 2 X", 0, "", 2},
        {"1 R 1 X", 0, "", 0},
        {"", 0, "", 0},
        {"   { only a comment }  ", 0, "", 0},
        {"2 w 1 70000", 1, "", 0},
        {"2 W 1 -1", 1, "", 0},
        {"4 W 1 5", 1, "", 0},
        {"0 K 1 5", 1, "", 0},
        {"0 W 3 5", 1, "", 0},
        {"0 W 82 0x1", 1, "", 0},
        {"0 W 1 <5", 1, "", 0},
        {"0 W 1 5x", 1, "", 0},
        {"0  W 1 5", 1, "", 0},   // two blanks: an empty operation
        {"0 W 1", 1, "", 0},
    };
    for (const TCase& c : cases) {
        Card.Log.clear();
        Card.RegisterWrites.clear();
        EXPECT_EQ(Run(c.Line), c.Result) << c.Line;
        EXPECT_EQ(Writes(), c.Writes) << c.Line;
        size_t reads = 0;
        for (const auto& r : Card.Log) reads += r.Code == 0x9C402410;
        EXPECT_EQ(reads, c.Reads) << c.Line;
    }
    // The reads of the reset register, as the driver receives them.
    Card.Log.clear();
    Run("3 R 1 X");
    ASSERT_EQ(Card.Log.size(), 1u);
    EXPECT_EQ(ToHex(Card.Log[0].In), "01 00 00 00 0a 00 00 00");
}

TEST_F(AurexScriptTest, CommentsSpanLinesAndPausesWait) {
    bool inComment = false;
    EXPECT_EQ(Run("{ a comment", inComment), 0);
    EXPECT_TRUE(inComment);
    EXPECT_EQ(Run("0 W 1 9", inComment), 0);   // still inside
    EXPECT_EQ(Writes(), "");
    EXPECT_EQ(Run("word } 0 W 1 7", inComment), 0);
    EXPECT_FALSE(inComment);
    EXPECT_EQ(Writes(), "4:0007");
    Card.Log.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("0 P 1 50"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(49));
    EXPECT_TRUE(Card.Log.empty());
}

TEST_F(AurexScriptTest, ADownloadSendsHeaderBlocksAndChecksum) {
    // The name has capitals: it is opened as written.
    const std::string path = Write("Engine.Bin", Hex("aa bb cc"));
    struct TCase {
        std::vector<uint16_t> Replies;
        int32_t Result;
    };
    for (const TCase& c : {TCase{{0x1111, 0x8001, 0x2222, 0x8002}, 0}, TCase{{0x8001, 0x8003}, 6}}) {
        Card.Log.clear();
        Card.RegisterWrites.clear();
        Card.MessageReads.assign(c.Replies.begin(), c.Replies.end());
        EXPECT_EQ(Run("0 D 0x00020001 " + path + " ignored"), c.Result);
        // Header: parameter low, high, length in words (2) low, high; the file as one block
        // (the third byte in the low half of the second word); the checksum
        // 0001 + 0002 + 0002 + 0000 + bbaa + 00cc = bc7b.
        EXPECT_EQ(Writes(), "4:0001 4:0002 4:0002 4:0000 4:bbaa 4:00cc 4:bc7b");
        size_t blocks = 0;
        for (const auto& r : Card.Log)
            if (r.Code == 0x9C40A41C) {
                ++blocks;
                EXPECT_EQ(ToHex(std::vector<uint8_t>(r.In.begin(), r.In.begin() + 16)),
                          "01 00 00 00 04 00 00 00 02 00 00 00 00 00 00 00");
                EXPECT_EQ(ToHex(r.Data), "aa bb cc 00");
            }
        EXPECT_EQ(blocks, 1u);
        EXPECT_TRUE(Card.MessageReads.empty());
    }
}

TEST_F(AurexScriptTest, TheCardJudgesTheChecksumOfABlockLargerThanOne) {
    // 40000 bytes: two blocks (32768 and 7232 bytes), the checksum over every word.
    std::vector<uint8_t> bytes(40000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::string path = Write("big.bin", bytes);
    Card.JudgesDownloads = true;
    EXPECT_EQ(Run("0 D 0x10 " + path), 0);
    size_t blocks = 0;
    for (const auto& r : Card.Log) blocks += r.Code == 0x9C40A41C;
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(Run("0 D 0x11 " + path), 0);   // and the next one
    // Message words written before a download are no part of it.
    EXPECT_EQ(Run("0 W 1 0x55"), 0);
    EXPECT_EQ(Run("0 W 1 0x66"), 0);
    EXPECT_EQ(Run("0 D 0x12 " + path), 0);
    // The same card, told to take a corrupted checksum: rejected.
    Card.Log.clear();
    Card.RegisterWrites.clear();
    Card.MessageReads.assign({0x8001, 0x8003});
    EXPECT_EQ(Run("0 D 0x10 " + path), 6);
}

TEST_F(AurexScriptTest, ADownloadWithoutItsFileOrReadyWordFails) {
    EXPECT_EQ(Run("0 D 1 " + Folder + "missing.bin"), 2);
    EXPECT_TRUE(Card.Log.empty());
    const std::string path = Write("code.bin", Hex("01 02"));
    EXPECT_EQ(Run("0 D 0x1<2 " + path), 1);
    EXPECT_TRUE(Card.Log.empty());
    // No ready word: five seconds, then the result 3 and nothing of the file sent.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("0 D 7 " + path), 3);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    EXPECT_LT(waited, std::chrono::milliseconds(7000));
    EXPECT_EQ(Writes(), "4:0007 4:0000 4:0001 4:0000");
}

TEST_F(AurexScriptTest, AScriptFileStopsAtItsFirstFailingLine) {
    const std::string good = Folder + "good.txt";
    {
        std::FILE* f = std::fopen(good.c_str(), "w");
        std::fputs("{ header\n  comment }\n0 W 1 1\r\n\n1 W 1 2 ; done\n0 W 1 3", f);   // the last line cut short
        std::fclose(f);
    }
    uint32_t lines = 99;
    auto name = Text(good);
    EXPECT_EQ(A(Engine_ExecuteScriptFile)(name.data(), &lines), 0);
    EXPECT_EQ(lines, 6u);
    EXPECT_EQ(Writes(), "4:0001 6:0002 4:0003");

    const std::string bad = Folder + "bad.txt";
    {
        std::FILE* f = std::fopen(bad.c_str(), "w");
        std::fputs("0 W 1 1\n0 W 1 70000\n0 W 1 2\n", f);
        std::fclose(f);
    }
    Card.RegisterWrites.clear();
    name = Text(bad);
    EXPECT_EQ(A(Engine_ExecuteScriptFile)(name.data(), &lines), 1);
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(Writes(), "4:0001");

    for (const std::string& missing : {std::string(), Folder + "none.txt"}) {
        name = Text(missing);
        EXPECT_EQ(A(Engine_ExecuteScriptFile)(name.data(), &lines), 2) << missing;
        EXPECT_EQ(lines, 0u);
    }
}

} // namespace

}  // namespace zx::test_AurexScriptTest
