#include <gtest/gtest.h>

#include "platform/Bytes.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BytesTest {

using namespace zx;

TEST(Bytes, WriterIsLittleEndianAndReaderRaisesWhenShort) {
    std::vector<uint8_t> out;
    tByteWriter w(out);
    w.U16(0x1234);
    w.I32(-2);
    w.Short(tShortString<3>("abcdef"));
    EXPECT_EQ(out, (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 3, 'a', 'b', 'c'}));
    tByteReader r(out, 0x100);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I32(), -2);
    tShortString<3> s;
    r.Short(s);
    EXPECT_EQ(s.str(), "abc");
    try {
        r.U8();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Damaged file: unexpected end of data at position 0000010A");
    }
}

TEST(Bytes, ShortStringCutsOnAssignAndBoundsStoredLength) {
    tShortString<2> s = "xyz";
    EXPECT_EQ(s.str(), "xy");
    uint8_t stored[3] = {200, 'p', 'q'};   // a damaged length byte
    s.FromBytes(stored);
    EXPECT_EQ(s.str(), "pq");
}

}  // namespace zx::test_BytesTest
