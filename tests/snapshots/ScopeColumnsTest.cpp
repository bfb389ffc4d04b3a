// What each scope column stands for per channel type, and the column descriptions with and
// without the branded processing.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "snapshots/ScopeColumns.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ScopeColumnsTest {

namespace {

// Checks the lookups that turn a scope column into module types, a parameter, a caption, a
// description and a bit mask. The column numbers differ between them: module type and caption
// count from 2 for "input/trim", while description and mask count from 0. Channel type and theatre
// flag together choose the module, and where two columns share a module the parameter tells them
// apart, as 8 and 36 do for the matrix sends. Columns or types with nothing to show give 0 or an
// empty text.
TEST(ScopeColumns, ModuleTypesFollowTheChannelTypeAndTheTheatreExtension) {
    struct tCase {
        int32_t Col;
        uint8_t Type;
        bool Theatre;
        uint8_t Module;
        uint8_t Parameter;
    };
    const tCase cases[] = {
        {2, 3, false, mtInput, 0},          {2, 16, false, mtBussTrim, 0},      {2, 40, false, mtInputSocket, 0},
        {2, 77, false, 0, 0},               {3, 15, false, 0, 0},               {3, 15, true, mtMatrixSend, 8},
        {5, 17, false, mtGraphicEQ, 0},     {6, 24, false, mtCargoRack, 0},     {8, 5, false, mtAuxSend, 0},
        {8, 15, false, mtMatrixSend, 36},   {8, 16, false, 0, 0},               {9, 1, false, mtFader, 33},
        {9, 1, true, mtTheatreFader, 0},    {10, 1, true, mtFader, 34},         {9, 18, false, mtControlGroup, 33},
        {11, 5, false, 0, 0},               {12, 6, false, mtGroupSend, 0},     {13, 100, false, mtOutputSocket, 0},
        {14, 16, false, 0, 0},              {1, 1, false, 0, 0},                {15, 1, false, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Col) + " on type " + std::to_string(c.Type));
        const uint8_t m = ScopeColumnModuleID(c.Col, c.Type, c.Theatre);
        EXPECT_EQ(m, c.Module);
        // Module 0 means that the column does not apply to the type, so there is no parameter to
        // ask for.
        if (m) { EXPECT_EQ(ScopeColumnParameter(c.Col, m), c.Parameter); }
    }
    EXPECT_STREQ(ScopeColumnCaption(2), "input/trim");
    EXPECT_STREQ(ScopeColumnCaption(14), "external");
    // A column past the last gives an empty string and not a null pointer.
    EXPECT_STREQ(ScopeColumnCaption(15), "");
}

TEST(ScopeColumns, DescriptionsGainTheirSuffixOnlyWithTheBrandedProcessing) {
    struct tCase {
        uint8_t Type;
        int32_t Column;
        bool Tamblor;
        const char* Text;
    };
    // Type 20 keeps its plain text even with the flag on, so the suffix depends on type and column
    // as well.
    const tCase cases[] = {
        {1, 0, true, "input routes, trims, phase, channel name, Tamblor insert position & tube/preamp"},
        {6, 0, false, "trims, phase, buss name"},
        {16, 2, true, "high-pass & low-pass filters including Tamblor"},
        {5, 3, true, "four-band equalisers including Tamblor"},
        {20, 3, true, "four-band equaliser"},
        {5, 6, false, "ALL aux send gains, pans, on/off & pre/post switches, for this aux bus"},
        {18, 8, false, "multi and member mutes"},
        {90, 11, false, "analog output pads, digital output SRC"},
        {2, 0, false, ""},
        {1, 13, false, ""},
    };
    for (const tCase& c : cases) EXPECT_EQ(ScopeColumnDescription(c.Type, c.Column, c.Tamblor), c.Text);
}


// Bit n stands for module type n: 0x00000200 is type 9 alone, and 0x80000020 is types 5 and 31.
TEST(ScopeColumns, EachColumnsMaskHoldsTheModuleTypesItSwitchesTogether) {
    // Column 0 ("input/trim") to 12 ("external"), as 32-bit sets of module types.
    const uint32_t masks[] = {0x00020802, 0x00000200, 0x00000080, 0x00008010, 0x80000020, 0x00000100, 0x00000044,
                              0x00411000, 0x00011000, 0x00002000, 0x00000008, 0x00044000, 0x00080000};
    for (int32_t c = 0; c < 13; ++c) EXPECT_EQ(ScopeColumnGlobalMask(c), masks[c]) << c;
    // Both ends are tried, as the column is signed.
    EXPECT_EQ(ScopeColumnGlobalMask(-1), 0u);
    EXPECT_EQ(ScopeColumnGlobalMask(13), 0u);
}

} // namespace

} // namespace zx::test_ScopeColumnsTest
