// The reverb parameter list read from program resource blocks written out byte by byte: the
// key's fields, the sort order, duplicates, the end of the block and the look-ups.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/ReverbParameters.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ReverbParametersTest {

using namespace zx;

namespace {

struct tExpected {
    uint8_t Signal, Parameter, Band;
    int32_t IntValue;
};

std::vector<tExpected> Contents(const tReverbParameterList& List) {
    std::vector<tExpected> out;
    for (int i = 0; i < List.Count(); ++i) {
        const tReverbParameterRec* r = List.Parameter(i);
        EXPECT_EQ(r->filler, 0) << i;
        out.push_back({r->Signal, r->Parameter, r->Band, r->IntValue});
    }
    return out;
}

bool operator==(const tExpected& a, const tExpected& b) {
    return a.Signal == b.Signal && a.Parameter == b.Parameter && a.Band == b.Band && a.IntValue == b.IntValue;
}

void PrintTo(const tExpected& e, std::ostream* os) {
    *os << "{" << int(e.Signal) << "," << int(e.Parameter) << "," << int(e.Band) << "," << e.IntValue << "}";
}

TEST(ReverbParameterList, BlocksReadUpToTheirZeroKeyInKeyOrder) {
    struct Case {
        const char* Name;
        std::string Block;
        std::vector<tExpected> Records;   // in list order
    } cases[] = {
        {"a zero first word", "00 00 00 00  01 00 00 00  01 00 03 01  00 00 80 3f", {}},
        {"an empty block", "", {}},
        {"by band, then parameter, then signal",
         "01 00 03 01  00 00 80 3f"     // tap 3's time, signal 1: 1.0
         "02 00 00 00  00 40 1c 46"     // band 0's low-pass: 10000.0
         "01 00 03 00  2a 00 00 00"     // tap 3's time, signal 0
         "01 00 00 00  ff ff ff ff"     // tap 0's time: -1
         "00 00 00 00  00 00 00 00"
         "05 00 00 00  01 00 00 00",    // after the end: never read
         {{0, 1, 0, -1}, {0, 2, 0, 0x461C4000}, {0, 1, 3, 42}, {1, 1, 3, 0x3F800000}}},
        {"signal bits above 1 count as 0; bits 8-15 and 28-31 are not read",
         "07 ff 02 05  01 00 00 00"     // signal 5
         "07 00 01 f1  02 00 00 00"     // signal 1 under the top nibble
         "07 12 01 02  03 00 00 00"     // signal 2
         "00 01 00 00  04 00 00 00",    // only bits 8-15: not the end, a record of key 0
         {{0, 0, 0, 4}, {0, 7, 1, 3}, {1, 7, 1, 2}, {0, 7, 2, 1}}},
        {"without its zero key the block ends at its last whole entry",
         "14 00 01 00  00 00 7a 44"
         "14 00 00 00  00 40 9c 45"
         "01 00 00",
         {{0, 20, 0, 0x459C4000}, {0, 20, 1, 0x447A0000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> block = Hex(c.Block);
        tReverbParameterList list(block);
        EXPECT_EQ(Contents(list), c.Records);
    }
}

TEST(ReverbParameterList, IsASortedListOwningItsRecords) {
    tReverbParameterList list;
    EXPECT_EQ(list.Description.str(), "ReverbParamList");
    EXPECT_TRUE(list.AutoFree);
    EXPECT_EQ(list.Count(), 0);
    // The key is the record's first four bytes, little-endian.
    EXPECT_EQ(ReverbParameterKey(1, 2, 3), 0x00030201);
    EXPECT_EQ(ReverbParameterKey(0, 255, 255), 0x00FFFF00);
    tReverbParameterRec rec;
    rec.Signal = 1;
    rec.Parameter = 3;
    rec.Band = 9;
    rec.filler = 0x5A;
    rec.SetFloatValue(-0.5f);
    list.AddParameter(rec);
    rec.IntValue = 7;   // the list keeps a copy
    ASSERT_EQ(list.Count(), 1);
    const tReverbParameterRec* stored = list.Parameter(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &rec);
    EXPECT_EQ(stored->filler, 0);
    EXPECT_EQ(stored->FloatValue(), -0.5f);
    EXPECT_EQ(uint32_t(stored->IntValue), 0xBF000000u);
    EXPECT_EQ(list.Parameter(-1), nullptr);
    EXPECT_EQ(list.Parameter(1), nullptr);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ReverbParameterList, LookUpsFindTheFirstOfEqualKeys) {
    // Two entries for tap 4's level, signal 0 (the second differs only in bits 8-15), one for
    // signal 1, one for tap 5.
    const std::vector<uint8_t> block = Hex("03 00 04 00  00 00 00 3f"
                                           "03 80 04 00  00 00 80 3e"
                                           "03 00 04 01  00 00 40 3f"
                                           "03 00 05 00  00 00 80 3f"
                                           "00 00 00 00  00 00 00 00");
    tReverbParameterList list(block);
    ASSERT_EQ(list.Count(), 4);
    struct Query {
        uint8_t Signal, Parameter, Band;
        int Index;   // -1: none
    } queries[] = {{0, 3, 4, 0}, {1, 3, 4, 2}, {0, 3, 5, 3}, {1, 3, 5, -1}, {0, 2, 4, -1}, {0, 3, 6, -1},
                   {0, 0, 0, -1}};
    for (const Query& q : queries) {
        SCOPED_TRACE(int(q.Signal) * 10000 + int(q.Parameter) * 100 + int(q.Band));
        const tReverbParameterRec* found = list.FindParameter(q.Signal, q.Parameter, q.Band);
        EXPECT_EQ(found, q.Index < 0 ? nullptr : list.Parameter(q.Index));
    }
    // Both duplicates are kept; the same one is found every time.
    EXPECT_EQ(list.Parameter(0)->Band, list.Parameter(1)->Band);
    const float first = list.FindParameter(0, 3, 4)->FloatValue();
    EXPECT_TRUE(first == 0.5f || first == 0.25f);
    EXPECT_EQ(list.FindParameter(0, 3, 4), list.FindParameter(0, 3, 4));
    EXPECT_FLOAT_EQ(list.FindParameter(1, 3, 4)->FloatValue(), 0.75f);
}

} // namespace

} // namespace zx::test_ReverbParametersTest
