// The macro file: the macro list as comma-separated 8-bit text, written and read back.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Globals_Names.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "platform/Files.h"

namespace zx {

namespace {

// A macro line fills the first four columns, a command line the ones from GROUP on. The import
// skips the first line whatever it holds, so the header must stay in the file or the first macro
// would be lost.
constexpr const char* CSVHeader = "MACRO,NAME,TRIG-TYPE,TRIG-NUM,GROUP,CH-TYPE,CH-FROM,BAND,MODULE,PARAM,CH-TO,DATATYPE,VALUE";
constexpr const char* CSVLineEnd = "\r\n";
// Four empty columns mark a command line. A macro line begins with the macro's index instead,
// which is how the import tells the two apart.
constexpr std::string_view CommandLineStart = ",,,,";
// The columns of a command line.
constexpr size_t GroupColumn = 4, ChannelTypeColumn = 5, ChannelColumn = 6, BandColumn = 7, ModuleColumn = 8,
                 ParameterColumn = 9, IndexColumn = 10, DataTypeColumn = 11, ValueColumn = 12;

std::string Replaced(std::string Text, char From, char To) {
    std::replace(Text.begin(), Text.end(), From, To);
    return Text;
}

// Floats with a "." whatever the locale, as short as still reads back the same value.
std::string FloatText(float Value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Returns a view into the caller's text, so it is valid just as long as that text is.
std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
    return Text;
}

// A decimal integer field within Min..Max; anything else reads as 0.
int64_t NumberField(std::string_view Text, int64_t Min, int64_t Max) {
    Text = Trimmed(Text);
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    // The whole field has to be used up: "12x" and "1.5" give 0. A number out of range gives 0 too
    // and is not clamped, so 300 in a field of 0 to 255 reads as 0.
    if (ec != std::errc() || end != Text.data() + Text.size() || v < Min || v > Max) return 0;
    return v;
}

// A float field with a "."; anything else, and a value that is no finite number, reads as 0.
float FloatField(std::string_view Text) {
    Text = Trimmed(Text);
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v, std::chars_format::general);
    // std::from_chars also reads "inf" and "nan" as floats, which is why the result is tested for
    // being finite.
    if (ec != std::errc() || end != Text.data() + Text.size() || !std::isfinite(v)) return 0;
    return v;
}

// One line cut at every comma. A column past the line's last reads as its last field.
class tCSVLine {
public:
    // Even an empty line yields one field, so Field can rely on size() - 1. FStarts has one entry
    // fewer than FFields: "a,b,c" gives three fields and the starts 2 and 4.
    explicit tCSVLine(std::string_view Line) : FLine(Line) {
        size_t from = 0;
        for (;;) {
            const size_t comma = Line.find(',', from);
            if (comma == std::string_view::npos) {
                FFields.push_back(Line.substr(from));
                break;
            }
            FFields.push_back(Line.substr(from, comma - from));
            FStarts.push_back(comma + 1);
            from = comma + 1;
        }
    }
    std::string_view Field(size_t Column) const { return FFields[std::min(Column, FFields.size() - 1)]; }
    // Column and every character after it, commas included; a text value is the line's last
    // column, so a text holding commas comes back whole.
    std::string_view Rest(size_t Column) const {
        // Column 0 has no entry in FStarts, and a column past the end has no start at all, so both
        // go through Field.
        if (Column == 0 || Column >= FFields.size()) return Field(Column);
        return FLine.substr(FStarts[Column - 1]);
    }
    int64_t Number(size_t Column, int64_t Min, int64_t Max) const { return NumberField(Field(Column), Min, Max); }

private:
    // The views point into the caller's line, so an object of this class must not outlive that
    // text.
    std::string_view FLine;
    std::vector<std::string_view> FFields;
    std::vector<size_t> FStarts;   // where field n + 1 starts
};

// Fields that cannot be read become 0 and the record is still made; a damaged line does not stop
// the import.
std::unique_ptr<tMacroCommandRec> CommandFromLine(const tCSVLine& L) {
    auto rec = std::make_unique<tMacroCommandRec>();
    rec->SetCommandGroup(static_cast<uint16_t>(L.Number(GroupColumn, 0, UINT16_MAX)));
    tControlID id;
    id.ChannelType = static_cast<uint8_t>(L.Number(ChannelTypeColumn, 0, UINT8_MAX));
    id.Channel = static_cast<uint8_t>(L.Number(ChannelColumn, 0, UINT8_MAX));
    id.Band = static_cast<uint8_t>(L.Number(BandColumn, 0, UINT8_MAX));
    id.Module = static_cast<uint8_t>(L.Number(ModuleColumn, 0, UINT8_MAX));
    id.Parameter = static_cast<uint8_t>(L.Number(ParameterColumn, 0, UINT8_MAX));
    rec->SetControlID(id);
    // The full signed range is read because a negative Index has a meaning:
    // ApplyMacroCommandToChannel then offers the channel to the bridge instead of setting a value.
    rec->SetIndex(static_cast<int32_t>(L.Number(IndexColumn, INT32_MIN, INT32_MAX)));
    const auto type = static_cast<uint8_t>(L.Number(DataTypeColumn, 0, UINT8_MAX));
    switch (type) {
        case mdtInteger:
        case mdtChannelID: rec->SetIntValue(static_cast<int32_t>(L.Number(ValueColumn, INT32_MIN, INT32_MAX))); break;
        case mdtFloat: rec->SetFloatValue(FloatField(L.Field(ValueColumn))); break;
        case mdtString: rec->SetStringValue(std::string(L.Rest(ValueColumn))); break;
        default: break;   // no value column: the value stays 0
    }
    // Set after the value, so the record ends with the type in the file whatever the value setters
    // do to it. Integer and channel ID share one setter and differ just by this type.
    rec->SetDataType(type);
    return rec;
}

} // namespace

// An index outside the list gives an empty string. The value is always the last column, and a text
// goes there unquoted with its commas; tCSVLine::Rest takes it back whole.
std::string tMacroCommandList::GetCommandCSV(int32_t anIndex) const {
    if (anIndex < 0 || anIndex >= Count()) return {};
    const tMacroCommandRec& c = *Items(anIndex);
    const tControlID id = c.ControlID();
    std::string line(CommandLineStart);
    // The loop's list needs a single element type, so the narrower fields are widened to int32_t.
    // Their order must match the column constants above.
    for (int32_t v : {int32_t{c.CommandGroup()}, int32_t{id.ChannelType}, int32_t{id.Channel}, int32_t{id.Band},
                      int32_t{id.Module}, int32_t{id.Parameter}, c.Index(), int32_t{c.DataType()}})
        line += std::to_string(v) + ",";
    switch (c.DataType()) {
        // A channel ID is written as its integer too, so that it reads back.
        case mdtInteger:
        case mdtChannelID: line += std::to_string(c.IntValue()); break;
        case mdtFloat: line += FloatText(c.FloatValue()); break;
        case mdtString: line += c.StringValue(); break;
        default: break;
    }
    return line;
}

// A comma in the name would shift the trigger columns, so it is written as an underscore. A null
// macro gives an empty string.
std::string tMacrosList::GetMacroCSV(const tMacroRec* aMacro) const {
    if (!aMacro) return {};
    return std::to_string(IndexOf(aMacro)) + "," + Replaced(aMacro->Name.str(), ',', '_') + "," +
           std::to_string(aMacro->AssignedType) + "," + std::to_string(aMacro->AssignedIndex);
}

// Each macro line is followed at once by its command lines. This order is the only link between
// them, since a command line does not name its macro.
void tMacrosList::ExportCSV(const std::string& aFilename) const {
    std::string text = std::string(CSVHeader) + CSVLineEnd;
    for (const tMacroRec* m : *this) {
        text += GetMacroCSV(m) + CSVLineEnd;
        if (!m->CommandList) continue;
        for (int32_t i = 0; i < m->CommandList->Count(); ++i) text += m->CommandList->GetCommandCSV(i) + CSVLineEnd;
    }
    WriteFileAtomic(aFilename, text.data(), text.size());
}

void tMacrosList::ImportCSV(const std::string& aFilename) {
    const std::vector<uint8_t> bytes = ReadFileBytes(aFilename);
    ImportCSVText(std::string(bytes.begin(), bytes.end()));
}

// Adds the macros of the text after those already in the list and returns how many were added.
// Lines may end in LF or CR LF.
int32_t tMacrosList::ImportCSVText(const std::string& Text) {
    int32_t added = 0;
    tMacroRec* macro = nullptr;
    size_t from = 0;
    bool header = true;
    while (from < Text.size()) {
        size_t end = Text.find('\n', from);
        // A last line without a line end runs to the end of the text; from then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = Text.size();
        std::string_view line(Text.data() + from, end - from);
        from = end + 1;
        // A CR left on the line would become part of the last field: a text value would keep it,
        // and "5" with a CR would read as 0.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            header = false;
            continue;
        }
        // Must come before the test for a leading comma below, which would pass over command lines
        // as well. The record parsed here lives only until the end of the statement that hands it
        // to CreateItem.
        if (line.starts_with(CommandLineStart)) {
            // Commands before any macro belong to none.
            if (macro) macro->CommandList->CreateItem(macro->CommandList->Count(), CommandFromLine(tCSVLine(line)).get());
            continue;
        }
        // Neither a macro nor a command: passed over.
        if (line.empty() || line.front() == ',') continue;
        const tCSVLine l(line);
        // The index in the file's first column is not used; the macro goes to the end of the list.
        // It also becomes the owner of the command lines that follow.
        macro = CreateItem(Count());
        macro->Name = Replaced(std::string(l.Field(1)), '_', ',').substr(0, MacroNameLength);
        macro->AssignedType = static_cast<uint8_t>(l.Number(2, 0, UINT8_MAX));
        macro->AssignedIndex = static_cast<uint8_t>(l.Number(3, 0, UINT8_MAX));
        ++added;
    }
    tMacroData* session = SessionData();
    // Done once after the loop, not per macro, and left out when the text held no macro.
    if (added > 0 && session) {
        SetSessionModified(true);
        if (!session->ListChanged.Empty()) session->ListChanged.Announce(tMacroListChange{-1, true});
    }
    return added;
}

} // namespace zx
