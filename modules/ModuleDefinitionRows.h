#pragma once
// Row layout of the static module definition tables (used only by the definition units).
// One row stands for one controller or for a run of like controllers, one per band; the
// text cells ("3, 16, 29, 42", "0-3", "c s1 g3 m1 d2") are checked and converted while compiling.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "foundation/ModuleLibrary.h"
#include "modules/ResponseSeeds.h"

namespace zx {

enum tRowDataType : uint8_t { dtInt = 0, dtFloat = 1, dtRoute = 2, dtMeter = 3, dtString = 4 };

namespace rowtext {
consteval bool IsDigit(char c) { return c >= '0' && c <= '9'; }
consteval void SkipSpaces(const char* t, size_t& i) {
    while (t[i] == ' ') ++i;
}
consteval unsigned ReadNumber(const char* t, size_t& i) {
    if (!IsDigit(t[i])) throw "number expected";
    unsigned v = 0;
    while (IsDigit(t[i])) v = v * 10 + unsigned(t[i++] - '0');
    return v;
}
} // namespace rowtext

// Positions or bands: "7", "3, 16, 29, 42", "0-3" or "2, 1".
struct tNumberList {
    std::array<uint8_t, 32> Items{};
    uint8_t Count = 0;

    consteval tNumberList(const char* Text) {
        size_t i = 0;
        rowtext::SkipSpaces(Text, i);
        while (Text[i]) {
            const unsigned first = rowtext::ReadNumber(Text, i);
            unsigned last = first;
            if (Text[i] == '-') {
                ++i;
                last = rowtext::ReadNumber(Text, i);
                if (last < first) throw "falling range";
            }
            for (unsigned v = first; v <= last; ++v) {
                if (v > 255 || Count >= Items.size()) throw "list too long";
                Items[Count++] = uint8_t(v);
            }
            rowtext::SkipSpaces(Text, i);
            if (Text[i] == ',') ++i;
            else if (Text[i]) throw "comma expected";
            rowtext::SkipSpaces(Text, i);
        }
        if (Count == 0) throw "empty list";
    }
};

// The flags cell: AutoFlags as letters (x bit 0, r bit 5, c bit 6, "-" none), then sN gN mN dN.
struct tFlagsCell {
    uint8_t AutoFlags = 0;
    uint8_t SnapshotType = 0;
    uint8_t GangFlag = 0;
    uint8_t MacroFlag = 0;
    uint8_t DataFlags = 0;

    consteval tFlagsCell(const char* Text) {
        size_t i = 0;
        if (Text[i] == '-') ++i;
        else {
            if (Text[i] == ' ' || !Text[i]) throw "auto flags expected";
            for (; Text[i] && Text[i] != ' '; ++i) {
                if (Text[i] == 'x') AutoFlags |= 0x01;
                else if (Text[i] == 'r') AutoFlags |= 0x20;
                else if (Text[i] == 'c') AutoFlags |= 0x40;
                else throw "unknown auto flag";
            }
        }
        SnapshotType = Field(Text, i, 's');
        GangFlag = Field(Text, i, 'g');
        MacroFlag = Field(Text, i, 'm');
        DataFlags = Field(Text, i, 'd');
        if (Text[i]) throw "text after the data flags";
    }

private:
    static consteval uint8_t Field(const char* t, size_t& i, char letter) {
        if (t[i] != ' ' || t[i + 1] != letter) throw "flag field out of order";
        i += 2;
        const unsigned v = rowtext::ReadNumber(t, i);
        if (v > 255) throw "flag value too large";
        return uint8_t(v);
    }
};

// The default cell: one value for every member of a run, or one per member.
struct tDefaultCell {
    std::array<float, 8> Values{};
    uint8_t Count = 0;

    constexpr tDefaultCell(std::initializer_list<float> List) {
        for (float v : List) {
            if (Count >= Values.size()) throw "too many defaults";
            Values[Count++] = v;
        }
        if (Count == 0) throw "default expected";
    }
};

// Variants a definition answers: "any", "1" or "0 and 2".
struct tVariantCell {
    bool Any = false;
    uint32_t Mask = 0;

    consteval tVariantCell(const char* Text) {
        if (Text[0] == 'a' && Text[1] == 'n' && Text[2] == 'y' && !Text[3]) {
            Any = true;
            return;
        }
        size_t i = 0;
        while (Text[i]) {
            const unsigned v = rowtext::ReadNumber(Text, i);
            if (v >= 32) throw "variant too large";
            Mask |= 1u << v;
            if (Text[i] == ' ' && Text[i + 1] == 'a' && Text[i + 2] == 'n' && Text[i + 3] == 'd' && Text[i + 4] == ' ')
                i += 5;
            else if (Text[i]) throw "variant list";
        }
    }
    constexpr bool Matches(uint8_t Variant) const { return Any || (Variant < 32 && (Mask >> Variant) & 1u); }
};

struct tDefinitionRow {
    tNumberList Pos;
    uint8_t ID;
    tNumberList Band;
    const char* Name;     // the first name of a run
    const char* LastName; // the last name of a run; null for a single controller
    tRowDataType Type;
    tDefaultCell Default;
    const char* Units;
    tSeedRef Seed;
    tFlagsCell Flags;
    TColor Colour;        // $00BBGGRR
};

// The definition another one starts from: its list, with this block's rows put in their places.
struct tBaseRef {
    uint8_t TypeID = 0; // 0: none
    uint8_t Variant = 0;
};

struct tDefinitionBlock {
    uint8_t TypeID;
    tVariantCell Variants;
    const char* Name;
    uint16_t nControllers;
    std::span<const tDefinitionRow> Rows;
    tBaseRef Base{};
};

// The blocks of module types 1..14 and 15..253, in table order.
std::span<const tDefinitionBlock> ChannelModuleDefinitionBlocks();
std::span<const tDefinitionBlock> FurtherModuleDefinitionBlocks();

} // namespace zx
