#pragma once
// Streams over hand-written bytes, a clean state, the command rows and the console lock double
// for the macro, encoder and channel macro tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleLockCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "macros/MacroData.h"
#include "tests/UpwardDoubles.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"

namespace zx::macrotest {

// A stream for reading the bytes, as a file of that version wrote them.
class tReading : public tPXStream {
public:
    explicit tReading(const std::string& HexText, uint16_t Version = 2219) : tPXStream(Hex(HexText)) {
        Context.FileVersion = Version;
    }
};

// The bytes a store writes.
template <class F> std::vector<uint8_t> Written(F Store) {
    tPXStream S;
    Store(S);
    return S.Bytes();
}

// A name as stored: the length byte, the characters, zeros up to 31 characters.
inline std::string NameHex(const std::string& Text) {
    std::string h;
    char b[4];
    std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned>(Text.size()));
    h += b;
    for (size_t i = 0; i < 31; ++i) {
        std::snprintf(b, sizeof b, "%02x ", i < Text.size() ? static_cast<unsigned char>(Text[i]) : 0u);
        h += b;
    }
    return h;
}

class MacroFixture : public treetest::TreeFixture {};

// A controller command of group 1 (the fader module's fader unless told), of a macro or a
// channel macro row type.
template <class tRec>
tRec ControllerRow(uint8_t T, uint8_t C, int32_t Index, float Value, uint8_t P, uint8_t M, uint8_t B) {
    tRec r;
    r.SetCommandGroup(1);
    tControlID id;
    id.Parameter = P;
    id.Module = M;
    id.Band = B;
    id.Channel = C;
    id.ChannelType = T;
    r.SetControlID(id);
    r.SetIndex(Index);
    r.SetDataType(mdtFloat);
    r.SetFloatValue(Value);
    return r;
}

// A console command: group 201, command ID and sub-ID, an integer value.
template <class tRec>
tRec ConsoleRow(uint16_t ID, uint16_t Sub, int32_t Index, int32_t Value) {
    tRec r;
    r.SetCommandGroup(201);
    tControlID id;
    id.SetIDhi(ID);
    id.SetIDlo(Sub);
    r.SetControlID(id);
    r.SetIndex(Index);
    r.SetDataType(mdtInteger);
    r.SetIntValue(Value);
    return r;
}

// The console lock: notes the sections asked for and answers Allow.
struct tLockDouble : tConsoleLockCalls {
    testsupport::tUpwardOverride<tConsoleLockCalls> Registered{this};
    bool Allow = true;
    std::vector<int32_t> Sections;
    bool CheckLiveSecurity(tController*, int32_t Section, int32_t) override {
        Sections.push_back(Section);
        return Allow;
    }
};

} // namespace zx::macrotest
