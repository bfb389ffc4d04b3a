/*
 * Builds a printable report of the session in memory, then renders it as plain text or RTF and
 * writes it to disk. BuildSessionReport drives a tReportWriter through the title, console
 * structure and notes, then through the optional sections the caller's switches ask for. The
 * writer turns text into paragraphs of styled runs, each paragraph remembering the index of the
 * tab stops in force when it was made. Tab stops therefore have to be set before the lines that
 * need them, and a section that changes them puts a suitable set back. Every column of a table is
 * a tab, so headings and rows must agree on their number.
 */
#include "settings/SessionReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Utils.h"
#include "modules/ControlGroup.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "session/ConsoleDrives.h"
#include "session/SessionNotes.h"
#include "snapshots/MIDIList.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceBankLCDs.h"

namespace zx {

namespace {

// A local static is made on first use, so it is ready whatever order the program's static objects
// are initialised in.
tSessionReportIncludes& IncludesState() {
    static tSessionReportIncludes i;
    return i;
}

// The constant exists only for the registration its initialiser performs; a reset puts the
// switches back to their defaults.
[[maybe_unused]] const bool SessionReportResetRegistered =
    RegisterUnitReset("SessionReport", [] { IncludesState() = tSessionReportIncludes{}; });

// The widest a name may measure in ReportFont before TruncateName shortens it.
constexpr int32_t MaxNameWidth = 84;

// Stops are in points; RichText multiplies them by 20 for the twips RTF wants, so 30 becomes 600.
const std::vector<int32_t> StartTabStops{30, 96, 162, 228, 294, 360, 426};
const std::vector<int32_t> AudioIOTabStops{10, 70, 130, 190, 250, 310, 370, 430, 490};
const std::vector<int32_t> LaterTabStops{30, 96, 162, 228, 294, 360, 426, 492};

// The channel groups of the channels section, in report order.
constexpr uint8_t ReportedChannelTypes[] = {ctInputs,         ctAuxOutputs, ctGroupOutputs,  ctMatrixInputs, ctMatrixOutputs,
                                            ctControlGroups, ctMultis,     ctSoftChannels, ctTalkbackInput};

bool Bit(uint32_t Value, int32_t n) { return (Value >> n) & 1u; }

// A channel without the controller gives an empty text, which leaves its column blank while the
// row's tabs stay in place.
std::string ControllerText(const tChannel& Channel, uint8_t Module, uint8_t Band, uint8_t Parameter) {
    const tController* c = Channel.FindController(Module, Band, Parameter);
    return c ? TruncateName(GetStringValue(*c, false, c->Value).str()) : std::string();
}

// The cast gives null both for no item and for an item of another kind, and either way the name is
// empty.
std::string PresetName(const tListItem* Item) {
    const auto* preset = dynamic_cast<const tPreset*>(Item);
    return preset ? TruncateName(preset->Name.str()) : std::string();
}

bool IsRouteType(uint8_t Type) { return (Type >= ctInputs && Type <= 4) || Type == ctTalkbackInput || Type == ctMatrixInputs; }

bool IsMergeType(uint8_t Type) { return Type == ctAuxOutputs || Type == ctGroupOutputs || Type == ctMatrixOutputs; }

// Row n of a channel's columns, each column ended by a tab.
std::string ChannelRow(const tChannel& Channel, int32_t n) {
    const uint8_t type = Channel.ChannelGroup();
    std::string row;
    // The row number doubles as the band: row 0 shows the first input band and row 1 the second.
    // Merge types have a text in row 0 only.
    if (n <= 1 && IsRouteType(type)) row += ControllerText(Channel, mtInput, static_cast<uint8_t>(n), 0);
    else if (n == 0 && IsMergeType(type)) row += ControllerText(Channel, 11, 1, 0);
    row += '\t';
    if (n <= 1) {
        // Both insert columns read parameter 254 in row 0 and parameter 0 in row 1, so one insert
        // spreads over two rows.
        const uint8_t parameter = n == 0 ? 254 : 0;
        row += ControllerText(Channel, 8, 0, parameter) + '\t';
        row += ControllerText(Channel, 8, 1, parameter) + '\t';
    } else {
        // The two empty insert columns are still written, or the outputs of later rows would slide
        // to the left.
        row += "\t\t";
    }
    const tIntegerList* sockets = Channel.OutputSockets.get();
    if (sockets && n < sockets->Count()) {
        // The channel ID is in the upper 16 bits of an entry: 0x0F000002 names channel 0x0F00. An
        // ID that no longer finds a channel leaves the column blank.
        const uint32_t entry = static_cast<uint32_t>(sockets->Items(n));
        const tConsole* console = Console();
        const tChannel* socket = console ? console->FindChannelID(static_cast<uint16_t>(entry >> 16)) : nullptr;
        if (socket) row += TruncateName(socket->DataRec.Title.str());
    }
    row += '\t';
    if (n == 0) {
        row += PresetName(Channel.DataRec.Preset.Item);
        // Matrix inputs have no layout column, and ColumnHeading leaves it out for them too.
        if (type != ctMatrixInputs) row += '\t' + ChannelLayoutText(Channel);
    }
    return row;
}

void ReportChannel(tReportWriter& W, const tChannel& Channel) {
    const uint8_t type = Channel.ChannelGroup();
    std::string line = GetFormattedNumber(Channel) + '\t' + TruncateName(Channel.DataRec.Title.str()) + '\t';
    if (type == ctControlGroups || type == ctMultis) {
        // The members hang on the channel's first module; a channel without modules, or with
        // another kind there, gets a line with just its number and name.
        const auto* group = Channel.Count() > 0 ? dynamic_cast<const tControlGroup*>(Channel.Items(0)) : nullptr;
        int32_t written = 0;
        if (group && group->GroupMembers) {
            for (const tModule* member : group->GroupMembers->Present()) {
                const tChannel* ch = member->Channel();
                if (!ch || ch->ChannelGroup() == ctBusses) continue;
                line += TruncateName(ch->DataRec.Title.str()) + '\t';
                // Skipped members do not count towards the six. Eight reported members give one
                // line of six and a second of two, which starts with two tabs to pass the number
                // and name columns.
                if (++written % 6 == 0) {
                    W.AddLine(line);
                    line = "\t\t";
                }
            }
        }
        W.AddLine(line);
    } else {
        W.AddLine(line + ChannelRow(Channel, 0));
    }
    const int32_t outputs = Channel.OutputSockets ? Channel.OutputSockets->Count() : 0;
    // Row 1 is tried even without outputs, since it also carries the second input band and the
    // inserts' other parameter. Four outputs give rows 1 to 3.
    for (int32_t n = 1; n < std::max(2, outputs); ++n) {
        const std::string row = "\t\t" + ChannelRow(Channel, n);
        // Six tabs are the two leading ones and the four ChannelRow writes for a row without any
        // text; such a row is dropped.
        if (row != "\t\t\t\t\t\t") W.AddLine(row);
    }
    W.AddLine("");
}

// The columns must follow those of ReportChannel and ChannelRow. The number column has no heading,
// hence the leading tab.
std::string ColumnHeading(uint8_t Type) {
    std::string h = "\tname\t";
    if (Type == ctSoftChannels) return h;
    if (Type == ctInputs || Type == ctTalkbackInput || Type == ctMatrixInputs) h += "input route";
    else if (IsMergeType(Type)) h += "merge input";
    else h += "members...";
    // Six tabs carry the underline across the six member columns.
    if (Type == ctControlGroups || Type == ctMultis) h += "\t\t\t\t\t\t";
    else if (Type == ctMatrixInputs) h += "\t\t\t\tpreset\t";
    else h += "\tinsert A\tinsert B\toutputs\tpreset\tlayer/bank\t";
    return h;
}

void ReportChannels(tReportWriter& W) {
    const tConsole* console = Console();
    for (uint8_t type : ReportedChannelTypes) {
        const tGroup* group = console ? console->FindGroup(type) : nullptr;
        // An empty group gets no heading, though the blank line after each type is still written.
        if (group && group->Count() > 0) {
            W.SetStyle(fsBold);
            W.Insert(group->Name.str());
            W.SetStyle(0);
            W.AddLine("");
            W.SetStyle(fsUnderline);
            W.AddLine(ColumnHeading(type));
            W.SetStyle(0);
            for (int32_t i = 0; i < group->Count(); ++i)
                if (const tChannel* ch = group->Items(i)) ReportChannel(W, *ch);
            W.AddLine("");
        }
        W.AddLine("");
    }
}

void ReportRackSockets(tReportWriter& W, int32_t Rack, bool Outputs) {
    const tConsole* console = Console();
    // Socket groups are found by number, from 28 for inputs and from 78 for outputs: rack 2 uses
    // groups 30 and 80.
    const tGroup* group = console ? console->FindGroup(static_cast<uint8_t>(Rack + (Outputs ? 78 : 28))) : nullptr;
    if (!group) return;
    W.SetStyle(fsBold);
    W.Insert("Rack " + std::to_string(Rack) + " " + (Outputs ? "outputs" : "inputs") + ": " + group->Name.str());
    W.SetStyle(0);
    W.AddLine("");
    const tRackRec& rec = RackTable().Racks[static_cast<size_t>(Rack)];
    std::string heading;
    // Sockets run down the columns, so this sets both the length of a column and the step from one
    // column to the next. It has to match the ranges named in the heading.
    int32_t rows = 8;
    if (rec.Kind == IOServices().PluginRackKind) {
        heading = "\t1 - 16\t17 - 32\t33 - 48\t49 - 64";
        rows = 16;
    } else if (rec.Kind == 6) {
        heading = "\t1 - 8\t9 - 16";
    } else {
        heading = "\t1 - 8\t9 - 16\t17 - 24";
        // Rack 0 keeps the three columns up to 24; the other racks go on to 32 or 56.
        if (Rack >= 1) {
            if (rec.Kind >= 3 && rec.Kind <= 5) {
                heading += "\t25 - 32";
            } else {
                heading += "\t25 - 32\t33 - 40\t41 - 48\t49 - 56";
                // The mask ignores the lowest bit, so stream codes 64 and 65 both add the eighth
                // column.
                if ((rec.StreamCode & 0xFE) == 64) heading += "\t57 - 64";
            }
        }
    }
    W.SetStyle(fsUnderline);
    W.AddLine(heading + '\t');
    W.SetStyle(0);
    for (int32_t r = 0; r < rows; ++r) {
        std::string line = "\t";
        for (int32_t c = 0; c < 8; ++c) {
            // With 8 rows, column 2 and row 3 give index 19, the twentieth socket, under the
            // heading 17 - 24.
            const int32_t socket = c * rows + r;
            // Later columns have higher indexes still, so nothing more follows on this row. A null
            // channel within the count differs: it keeps its tab.
            if (socket >= group->Count()) continue;
            if (const tChannel* ch = group->Items(socket)) line += TruncateName(ch->DataRec.Title.str());
            line += '\t';
        }
        W.AddLine(line);
        W.AddLine("");
    }
}

void ReportAudioIO(tReportWriter& W) {
    W.SetTabStops(AudioIOTabStops);
    for (int32_t rack = 0; rack < RackCount; ++rack) {
        // Rack 0 is reported whatever its kind; any other rack of kind 0 is left out.
        if (rack > 0 && RackTable().Racks[static_cast<size_t>(rack)].Kind == 0) continue;
        ReportRackSockets(W, rack, false);
        W.AddLine("");
        ReportRackSockets(W, rack, true);
        W.AddLine("");
    }
    // Snapshots follow on these stops. When this section is not included they stay on
    // StartTabStops, whose seven stops are the same.
    W.SetTabStops(LaterTabStops);
}

// Each part brings its own separator at the end, so parts can be added or left out independently;
// the last separator is blanked before returning.
std::string PropertyLine(const tConsoleSnapshot& S, const tSnapshotList& List) {
    const uint16_t scope = S.MiscScope;
    const auto tc = [](int32_t Count, bool Alternative) {
        // Negative times are raised to 0 before the cast, as -1 would otherwise become 4294967295.
        return TimecodeText(static_cast<uint32_t>(std::max(0, Count)), Alternative);
    };
    std::string line;
    if (S.IsGrouped())
        line += "Group " + std::to_string(S.GroupNumber) + " " +
                (List.Groups ? List.Groups->GroupName(S.GroupNumber) : std::string()) + "; ";
    if (S.SkipPrevNext) line += "Skipped; ";
    if (Bit(scope, 3)) line += "Duration: " + tc(S.Duration, Bit(ConsoleMapGlobals().ConsoleRec.MiscOptions, 1)) + "; ";
    if (Bit(scope, 7)) line += "Recalled at: " + tc(S.RecallAt, false) + "; ";
    if (S.CrossFadeTime != 0) line += "Crossfades included; ";
    // Stopping outranks playing, and either one hides the play range, even when bits 4 and 5 are
    // set as well.
    if (Bit(scope, 10)) {
        line += "Stops; ";
    } else if (Bit(scope, 11)) {
        line += "Plays; ";
    } else {
        if (Bit(scope, 4)) line += "Plays From: " + tc(S.PlayFrom, false) + "; ";
        if (Bit(scope, 5)) line += "Plays To: " + tc(S.PlayTo, false) + "; ";
    }
    if (Bit(scope, 6)) line += "Locates To: " + tc(S.LocateTo, false) + "; ";
    if (Bit(scope, 2) || Bit(scope, 9)) {
        line += "Recalls ";
        if (Bit(scope, 2)) line += "Banks, ";
        if (Bit(scope, 9)) line += "Gangs, ";
    }
    if (S.MIDIcontrolNumber != 0) {
        // The low byte is the controller and the rest its value: 0x4007 reads as controller 7
        // value 64.
        const std::string numbers =
            std::to_string(S.MIDIcontrolNumber & 0xFF) + " value " + std::to_string(S.MIDIcontrolNumber >> 8) + "; ";
        // The break is added only when there is text before it and at least one MIDI part will
        // follow. AddLine later turns it into a new paragraph.
        if (!line.empty() && (List.MIDIcontrol || List.MIDIoutput)) line += "\r\n";
        if (List.MIDIcontrol) line += "Fired by MIDI controller " + numbers;
        if (List.MIDIoutput) line += "Sends MIDI controller " + numbers;
    }
    // The last part's separator becomes a blank.
    if (line.size() >= 2) line[line.size() - 2] = ' ';
    return line;
}

std::string MIDIEventText(const std::string& Message) {
    std::string text = "\t" + TruncateName(MIDIListCellText(Message, mlcDevice)) + "\t" +
                       MIDIListCellText(Message, mlcPort) + MIDIListCellText(Message, mlcChannel) + "\t" +
                       MIDIListCellText(Message, mlcCommand) + "\t" + MIDIListCellText(Message, mlcData1);
    // An empty second data cell adds neither the tab nor the word, so the row simply ends earlier.
    const std::string second = MIDIListCellText(Message, mlcData2);
    if (!second.empty()) text += "\tvalue " + second;
    return text;
}

void ReportSnapshots(tReportWriter& W) {
    const std::string& word = Globals().SnapshotWord;
    W.Heading(word + " List", fsBold);
    const tSnapshotList& list = SnapshotList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const tConsoleSnapshot* s = list.Snapshot(i);
        if (!s) continue;
        W.SetSize(10);
        W.SetStyle(fsUnderline);
        W.Insert(word + " " + SnapshotNumberToStr(s->Number) + "\t");
        // Insert left the paragraph open, so the name joins the number on one line, in its own
        // style. Heading then closes it and sets the style back to plain.
        W.Heading("  " + TruncateName(s->Name.str()), s->NotesFontStyle);
        W.SetSize(8);
        if (!s->Notes.empty()) {
            W.SetStyle(s->NotesFontStyle);
            W.AddLine(s->Notes);
            W.SetStyle(0);
            W.AddLine("");
        }
        const std::string properties = PropertyLine(*s, list);
        if (!properties.empty()) W.AddLine(properties);
        // A negative index means the snapshot holds nothing for channel 3840, and no preset line
        // is written.
        const int32_t matrix = s->FindChannelIndex(3840);
        if (matrix >= 0)
            if (const tChannelSnapshot* cs = s->Items(matrix); cs && cs->ChannelPreset)
                W.AddLine("Matrix Preset: " + PresetName(cs->ChannelPreset));
        W.AddLine("");
        const int32_t events = s->MIDIlist ? s->MIDIlist->Count() : 0;
        for (int32_t m = 0; m < events; ++m) {
            // Only the first event carries the label, which says inactive when bit 0 of the scope
            // is clear. The label runs past the first tab stop, so the other rows need an extra
            // tab to line up with it.
            const std::string prefix =
                m > 0 ? std::string("\t") : Bit(s->MiscScope, 0) ? "MIDI Events:" : "MIDI Events: (inactive)";
            W.AddLine(prefix + MIDIEventText(s->MIDIlist->GetMessage(m)));
        }
        if (events > 0) W.AddLine("");
        W.AddLine("");
    }
}

std::string ModelName() {
    // A display name set in the globals takes precedence over the model table.
    if (!Globals().ConsoleDisplayName.empty()) return Globals().ConsoleDisplayName;
    const tConsoleModel& m = ConsoleModel(Session().ConsoleType);
    // A std::string must not be made from a null pointer, so a model without a name gives an empty
    // text.
    return m.DisplayName ? m.DisplayName : "";
}

std::string RtfEscaped(const std::string& Text) {
    std::string out;
    for (const char ch : Text) {
        // As unsigned, bytes from 0x80 up reach the hex branch; as negative chars they would count
        // as control characters and be dropped.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c == '\t') {
            // The blank ends the control word and is not shown as text.
            out += "\\tab ";
        } else if (c < 0x20) {
            // Line breaks are dropped here too; AddLine has already made paragraphs of those in
            // its text.
            continue;
        } else if (c >= 0x80) {
            char hex[8];
            // The byte 0xE9 becomes \'e9, read in code page 1252 as the header declares. Four
            // characters and the terminator fit the buffer.
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

std::string tReportLine::Text() const {
    std::string text;
    for (const tReportRun& r : Runs) text += r.Text;
    return text;
}

std::string tSessionReport::PlainText() const {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) {
        // Breaks go between lines, so the text does not end with one.
        if (i) text += "\r\n";
        text += Lines[i].Text();
    }
    return text;
}

std::string tSessionReport::RichText() const {
    // Arial 11 px is 8.25 points: 16 half-points.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n";
    rtf += "\\viewkind4\\uc1\\f0\\fs16\r\n";
    for (const tReportLine& line : Lines) {
        // \pard clears the tab stops of the paragraph before, so every paragraph states its own.
        // One with TabSet -1 gets none.
        rtf += "\\pard";
        if (line.TabSet >= 0 && static_cast<size_t>(line.TabSet) < TabSets.size())
            for (int32_t stop : TabSets[static_cast<size_t>(line.TabSet)]) rtf += "\\tx" + std::to_string(stop * 20);
        rtf += ' ';
        // Braces confine the style and size to the run, so nothing has to be switched off after
        // it.
        for (const tReportRun& run : line.Runs) {
            std::string words;
            if (run.Style & fsBold) words += "\\b";
            if (run.Style & fsItalic) words += "\\i";
            if (run.Style & fsUnderline) words += "\\ul";
            if (run.Style & fsStrikeOut) words += "\\strike";
            // RTF counts sizes in half-points: 10 becomes \fs20. A size of 0 keeps the 16
            // half-points set at the top.
            if (run.Size > 0) words += "\\fs" + std::to_string(run.Size * 2);
            // A blank ends the last control word; without one it would be text.
            rtf += '{' + words + (words.empty() ? "" : " ") + RtfEscaped(run.Text) + '}';
        }
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}

// Callers get the shared switches themselves and may change them. BuildSessionReport does not read
// them; it uses the set it is passed.
tSessionReportIncludes& SessionReportIncludes() { return IncludesState(); }

TFont ReportFont() {
    TFont f;
    f.SetName("Arial");
    // A negative height asks for the height of the characters rather than of the whole cell.
    f.SetHeight(-11);
    return f;
}

// Cuts one byte at a time from the end and measures again until the name fits, in the worst case
// down to an empty text. The font is made once, as this runs for nearly every cell.
std::string TruncateName(const std::string& Name) {
    static const TFont font = ReportFont();
    std::string name = Name;
    while (!name.empty() && TextWidthOf(font, name) > MaxNameWidth) name.pop_back();
    return name;
}

// Never appends to a paragraph Insert left open: it closes that one and starts a new one. After
// Insert, an empty AddLine therefore leaves a blank line below the text.
void tReportWriter::AddLine(const std::string& Text) {
    FOpen = false;
    size_t start = 0;
    // Each line of a text with line breaks is a paragraph of its own.
    while (true) {
        size_t end = Text.find_first_of("\r\n", start);
        const std::string part = Text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        tReportLine line;
        // The index of the newest set, or -1 while no stops have been set.
        line.TabSet = static_cast<int32_t>(FReport.TabSets.size()) - 1;
        // An empty part still makes a paragraph, only without runs. A text ending in a break thus
        // adds a blank line: "a\n" gives "a" and an empty one.
        if (!part.empty()) line.Runs.push_back({part, FStyle, FSize});
        FReport.Lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        // A carriage return with its line feed counts as one break; either alone is a break as
        // well.
        if (Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

void tReportWriter::Insert(const std::string& Text) {
    // Successive calls add runs to the same paragraph until AddLine closes it, which is how one
    // line gets mixed styles. Line breaks are not split here.
    if (!FOpen) {
        tReportLine line;
        line.TabSet = static_cast<int32_t>(FReport.TabSets.size()) - 1;
        FReport.Lines.push_back(std::move(line));
        FOpen = true;
    }
    if (!Text.empty()) FReport.Lines.back().Runs.push_back({Text, FStyle, FSize});
}

// Leaves the text followed by two blank lines and the style at plain, not at what it was before
// the call.
void tReportWriter::Heading(const std::string& Text, TFontStyles Style) {
    FStyle = Style;
    Insert(Text);
    AddLine("");
    AddLine("");
    FStyle = 0;
}

void tReportWriter::SetTabStops(std::vector<int32_t> Stops) {
    // Sets are only added, never replaced, because earlier lines refer to them by index.
    FReport.TabSets.push_back(std::move(Stops));
    // Later lines are laid out by the new stops; the open paragraph too.
    if (FOpen && !FReport.Lines.empty()) FReport.Lines.back().TabSet = static_cast<int32_t>(FReport.TabSets.size()) - 1;
}

tSessionReport BuildSessionReport(const tSessionReportIncludes& Includes, const TLocalTime& Now) {
    tSessionReport report;
    tReportWriter w(report);
    const tSessionState& session = Session();
    const tConsoleMapGlobals& map = ConsoleMapGlobals();
    const tConsoleRec& rec = map.ConsoleRec;

    // 1.
    w.SetTabStops(StartTabStops);
    w.AddLine("");
    // 2.
    std::string title = ("Corvex " + ModelName()).substr(0, 38);
    // The letters are added after the cut to 38 characters, so a long model name cannot push them
    // out.
    if (map.TheatreFlag) title += "T";
    if (map.BroadcastFlag) title += "B";
    w.Heading(title + "    " + DateTimeText(Now), fsBold | fsUnderline);
    // 3.
    w.Insert("Session: " + ConsoleFormOf(session.SessionFileName) + "    ");
    w.Heading(session.SessionTitle, fsBold);
    // 4.
    uint16_t build = 0;
    std::string version;
    GetFileVersionText("", build, version);
    // The limit covers the whole line; the label takes 18 characters and leaves 31 for the
    // version.
    w.AddLine(("Software Version: " + version).substr(0, 49));
    const tConsole* console = Console();
    w.AddLine("Audio Sync: " + (console ? console->GetAudioSyncDescription() : std::string()));
    if (IOServices().OptocoreLoop)
        w.AddLine("Optocore Version: " + std::to_string(Globals().OptocoreVersion) +
                  ",  ID: " + std::to_string(IOServices().OptocoreOwnID[0] + 1));
    // 5.
    w.AddLine("");
    w.Heading("Console Structure", fsUnderline);
    w.AddLine("Input Channels: " + std::to_string(rec.nInputs[0]));
    w.AddLine("Aux Outputs: " + std::to_string(rec.nAuxes[0]) + " mono, " + std::to_string(rec.nAuxes[1]) + " stereo");
    // Mono and stereo counts are written even when 0; the wider formats are named only when the
    // console has some.
    std::string groups =
        "Group Outputs: " + std::to_string(rec.nGroups[0]) + " mono, " + std::to_string(rec.nGroups[1]) + " stereo";
    if (rec.nGroups[2] != 0) groups += ", " + std::to_string(rec.nGroups[2]) + " LCR";
    if (rec.nGroups[3] != 0) groups += ", " + std::to_string(rec.nGroups[3]) + " LCRS";
    if (rec.nGroups[5] != 0) groups += ", " + std::to_string(rec.nGroups[5]) + " x 5.1";
    w.AddLine(groups);
    w.AddLine("Matrix: " + std::to_string(rec.nMatrixInputs) + " into " + std::to_string(rec.nMatrixOutputs));
    w.AddLine("Control Groups: " + std::to_string(rec.nControlGroups));
    // 6.
    w.AddLine("");
    w.Heading("Notes", fsUnderline);
    const std::string& notes = SessionNotesText();
    if (!notes.empty()) w.AddLine(notes);
    w.AddLine("");
    w.AddLine("");
    // 7.
    if (Includes.Channels) ReportChannels(w);
    if (Includes.AudioIO) ReportAudioIO(w);
    if (Includes.Snapshots) ReportSnapshots(w);
    if (Includes.Diagnostics) ReportDiagnostics(w);
    return report;
}

// Scans back to the last dot or separator, whichever comes first. "show.abc" gives "show.rtf"; a
// name without an extension, a dot only in a folder name, or a dot as the very first character
// gives an empty text, which callers must treat as no name.
std::string SessionReportFileName(const std::string& SessionFile) {
    for (size_t i = SessionFile.size(); i-- > 0;) {
        const char c = SessionFile[i];
        if (c == '\\' || c == '/') return {};
        if (c == '.') return i > 0 ? SessionFile.substr(0, i) + ".rtf" : std::string();
    }
    return {};
}

bool SaveSessionReport(const tSessionReport& Report, const std::string& FileName) {
    const std::string rtf = Report.RichText();
    try {
        WriteFileAtomic(FileName, rtf.data(), rtf.size());
        return true;
    } catch (const EInOutError& e) {
        // The error code is handed on in errno for the caller to report. Only EInOutError becomes
        // false; other exceptions pass through.
        errno = e.ErrorCode;
        return false;
    }
}

} // namespace zx
