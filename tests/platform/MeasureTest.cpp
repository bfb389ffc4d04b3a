// The plain copy the benchmarks compare a conversion with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Measure.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MeasureTest {

namespace {

using namespace zx;
namespace fs = std::filesystem;

std::vector<uint8_t> Read(const fs::path& Name) {
    std::ifstream in(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& Name, const std::vector<uint8_t>& Bytes) {
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

// Every byte arrives, across the buffer's edges too, over a longer file that was there; a
// source that cannot be read leaves the target alone.
TEST(Measure, ThePlainCopyWritesTheSourceBytesExactly) {
    const fs::path base = fs::temp_directory_path() / ("zx-plain-copy-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path source = base / "source", target = base / "target";
    for (size_t size : {size_t(0), size_t(7), size_t(128 * 1024), size_t(300 * 1024 + 5)}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 251);
        Write(source, bytes);
        Write(target, std::vector<uint8_t>(400 * 1024, 0xEE));
        CopyFilePlain(source.string(), target.string());
        EXPECT_EQ(Read(target), bytes);
    }
    Write(target, {0x12, 0x34});
    EXPECT_THROW(CopyFilePlain((base / "missing").string(), target.string()), EInOutError);
    EXPECT_EQ(Read(target), (std::vector<uint8_t>{0x12, 0x34}));
    fs::remove_all(base);
}

}  // namespace

} // namespace zx::test_MeasureTest
