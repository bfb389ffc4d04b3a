#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace zx::test_ReadFileBytesTest {

namespace fs = std::filesystem;

// Bytes that differ from piece to piece and page to page: a piece read to the wrong place, read
// twice or left out shows.
std::vector<uint8_t> Pattern(size_t Size) {
    std::vector<uint8_t> b(Size);
    uint32_t x = 0x9E3779B9u;
    for (size_t i = 0; i < Size; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

class FileBytesRead : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("zx-readfile-" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) {
        const std::string file = (Folder / Name).string();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        return file;
    }

    fs::path Folder;
};

// Sizes about the pages, the 64 KiB reads and the megabytes.
TEST_F(FileBytesRead, GivesEveryByteOfFilesOfAnySize) {
    constexpr size_t MiB = size_t(1) << 20;
    const size_t sizes[] = {0, 1, 4095, 4096, 65537, MiB - 1, MiB, MiB + 1, 3 * MiB + 123, 8 * MiB + 4097};
    for (const size_t size : sizes) {
        const std::vector<uint8_t> bytes = Pattern(size);
        const std::vector<uint8_t> read = ReadFileBytes(Write(std::string("f").append(std::to_string(size)), bytes));
        ASSERT_EQ(read.size(), size);
        EXPECT_TRUE(read == bytes) << size;
    }
}

// A file whose size is not known ahead (a pipe: its size reads 0) is read to its end all the
// same, its buffer growing as the bytes come.
TEST_F(FileBytesRead, ReadsAPipeOfUnknownSizeToItsEnd) {
    const std::string pipe = (Folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<uint8_t> bytes = Pattern((size_t(5) << 20) / 2 + 77);
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        // In uneven lumps: the reader gets short reads.
        for (size_t at = 0; at < bytes.size();) {
            const size_t lump = std::min<size_t>(bytes.size() - at, 40000 + at % 30011);
            const ssize_t n = ::write(fd, bytes.data() + at, lump);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    std::vector<uint8_t> read;
    EXPECT_NO_THROW(read = ReadFileBytes(pipe));
    writer.join();
    ASSERT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes);
}

// The messages say what failed and name the file as given, with the system's error number.
TEST_F(FileBytesRead, FailuresKeepTheirMessages) {
    const struct {
        std::string Name;
        std::string Message;
        int Error;
    } cases[] = {
        {(Folder / "missing.ses").string(), "Cannot open file " + (Folder / "missing.ses").string(), ENOENT},
        // A folder opens, but its bytes cannot be read.
        {Folder.string(), "Cannot read file " + Folder.string(), EISDIR},
    };
    for (const auto& c : cases) {
        try {
            ReadFileBytes(c.Name);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
            EXPECT_EQ(e.ErrorCode, c.Error) << c.Name;
        }
    }
}

} // namespace zx::test_ReadFileBytesTest
