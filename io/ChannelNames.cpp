// Channel names: the built-in words, the custom list with its section and command, and the
// naming rules of the channel names keyboard.
#include "io/ChannelNames.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "platform/Exceptions.h"
#include "session/Filing.h"

namespace zx {

namespace {

// Twelve rows of ten words. The array's size is fixed, so a word taken out without another put in
// leaves a null pointer at the end.
constexpr std::array<const char*, ChannelNamesCount> BuiltIn = {
    "12 string", "ac", "acoustic", "alto", "amp", "audience", "backing", "backup", "band", "baritone",
    "bass", "bongo", "booth", "bot", "boys", "brass", "bv", "cab", "cd", "cello",
    "centre", "choir", "chorus", "circle", "clarinet", "click", "conga", "crash", "cymbals", "di",
    "direct", "double", "drums", "far", "feed", "fill", "floor", "flute", "front", "fx",
    "girls", "glock", "gong", "gtr", "guitar", "hand", "harmony", "harp", "hat", "head",
    "hi", "hi-hat", "horn", "keys", "kick", "kit", "l&r", "lead", "left", "lfe",
    "line", "lo", "loops", "lower", "madi", "main", "master", "md", "mic", "mid",
    "midi", "mono", "mp3", "near", "noise", "o/h", "oboe", "opto", "orchestra", "organ",
    "perc", "piano", "princ", "prog", "rack", "rear", "record", "reverb", "rhythm", "ride",
    "right", "sax", "seq", "side", "snare", "soprano", "spare", "speaker", "stage", "stalls",
    "strings", "sub", "surr", "sync", "synth", "tenor", "timpani", "tom", "top", "track",
    "trombone", "trumpet", "upper", "viola", "violin", "vocal", "vox", "wind", "woodwind", "xylophone",
};

// Raises a..z alone, whatever the locale, so accented Windows-1252 letters keep their bytes.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A line of the list holds no line break: one would shift every later line when read back.
std::string CleanLine(const std::string& Name) {
    // The limit counts only the characters kept: line breaks that are skipped use up none of the
    // 255.
    std::string s;
    s.reserve(std::min(Name.size(), MaxCustomNameLength));
    for (char c : Name) {
        if (c == '\r' || c == '\n') continue;
        if (s.size() == MaxCustomNameLength) break;
        s += c;
    }
    return s;
}

// The text split as a list box takes it: CR LF, CR or LF end a line; no line after a final break.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < Text.size()) {
        size_t j = i;
        while (j < Text.size() && Text[j] != '\r' && Text[j] != '\n') ++j;
        lines.push_back(Text.substr(i, j - i));
        // Testing CR and then LF takes CR LF as one break. "a\r\n\r\nb" gives "a", "" and "b",
        // while LF CR counts as two breaks.
        if (j < Text.size() && Text[j] == '\r') ++j;
        if (j < Text.size() && Text[j] == '\n') ++j;
        i = j;
    }
    return lines;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

const std::array<const char*, ChannelNamesCount>& BuiltInChannelNames() { return BuiltIn; }

// A first character outside a..z stays as it is, so "12 string" is unchanged by cmInitialCapital
// while "hi-hat" becomes "Hi-hat". A mode that is neither of the two returns the word as stored.
std::string CapitalisedName(const std::string& Word, uint8_t Mode) {
    std::string s = Word;
    if (Mode == cmInitialCapital) {
        if (!s.empty()) s[0] = Upper(s[0]);
    } else if (Mode == cmAllCapitals) {
        std::transform(s.begin(), s.end(), s.begin(), Upper);
    }
    return s;
}

// ==== The custom list ====

tChannelNamesList::tChannelNamesList() = default;

// The break after the last line is what lets SetText read 120 lines back, even when the last names
// are empty.
std::string tChannelNamesList::Text() const {
    std::string s;
    for (const std::string& l : Lines) s += l + "\r\n";
    return s;
}

bool tChannelNamesList::SetText(const std::string& aText) {
    std::vector<std::string> lines = SplitLines(aText);
    // The count is checked before a line is written, so a refused text changes nothing. Unlike
    // SetLine, a text that is taken is not announced through Changed.
    if (lines.size() != static_cast<size_t>(ChannelNamesCount)) return false;
    for (size_t i = 0; i < lines.size(); ++i) Lines[i] = CleanLine(lines[i]);
    return true;
}

void tChannelNamesList::SetLine(int32_t Line, const std::string& Name) {
    if (Line < 0 || Line >= ChannelNamesCount) return;
    Lines[static_cast<size_t>(Line)] = CleanLine(Name);
    // Announced even when the name equals the old one.
    Changed.Announce(Line);
}

tChannelNamesList& ChannelNamesList() { return Session().Part<tChannelNamesList>(); }

void CreateChannelNamesListBox() { Session().Parts.Replace<tChannelNamesList>(std::make_unique<tChannelNamesList>()); }

// ==== Section 235 ====

void LoadChannelNamesSection(tPXStream& S) {
    // Taken before the length is read, so that the error for a short section gives the place where
    // the section's data starts.
    const int64_t at = S.Position();
    const uint16_t n = S.ReadValue<uint16_t>();
    if (n > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    // Only the lines are copied from the session being replaced. Without such a session, or when
    // it has no list, the current list stays as it is.
    if (n == 0) {
        // Nothing stored: the running names stay.
        if (tSessionState* running = SessionBeingReplaced())
            if (const tChannelNamesList* kept = running->FindPart<tChannelNamesList>())
                ChannelNamesList().Lines = kept->Lines;
        return;
    }
    std::string text(n, '\0');
    S.ReadBytes(text.data(), n);
    // Filled aside and then put in as a whole, so the old list stays in place until the text has
    // been read.
    auto fresh = std::make_unique<tChannelNamesList>();
    fresh->SetText(text);   // a text of another line count leaves 120 empty lines
    Session().Parts.Replace<tChannelNamesList>(std::move(fresh));
}

void StoreChannelNamesSection(tPXStream& S) {
    const std::string text = ChannelNamesList().Text();
    // Lines cut by CleanLine give at most 120 * 257 = 30840 bytes, which fits the 2-byte length.
    // The limit only matters for lines put into the list without it.
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF));
    S.WriteValue<uint16_t>(n);
    S.WriteBytes(text.data(), n);
}

// Each line adds its CR LF, so 120 empty names still make a text of 240 bytes and count as
// something to write.
bool ChannelNamesWritten() { return !ChannelNamesList().Text().empty(); }

// ==== Command ====

void CustomChannelNameCommand(int32_t Line, const std::string& Name, bool Local) {
    // SetLine has the same check, but without this one a line outside the list would still be
    // broadcast.
    if (Line < 0 || Line >= ChannelNamesCount) return;
    ChannelNamesList().SetLine(Line, Name);
    if (Local) LinkCalls().NetBroadcastCommandText(ChannelNamesCommandSection, 1, Line, Name);
}

void RegisterChannelNamesCommands() {
    EnsureCommandList();
    // The name comes as the command's text; the index is the line.
    pCommandRec c = CommandList().CreateTextItem(ChannelNamesCommandSection, 1, "Custom Channel Name", 0,
                                                 [](tCommandList*, uint16_t, int32_t Index, const std::string& Text,
                                                    bool Local) { CustomChannelNameCommand(Index, Text, Local); });
    c->MinValue = 0;
    c->MaxValue = 0;
}

// ==== Naming ====

void CallSetName(tChannel& Channel, const std::string& NewName, int32_t Screen) {
    if (Channel.LabelControl && !Channel.LabelControl->SecurityCheck(Screen)) return;
    // Cut once here, so that the channel and its partner get the same 31 characters.
    const std::string name = NewName.substr(0, 31);
    // The ID has the group in its high byte and the index in its low byte, so adding 50 * 256
    // moves to the partner's group at the same index. The name goes from input to output only;
    // naming the output leaves the input alone.
    SetChannelName(Channel, name);
    // A local input socket and the local output of the same index carry one name.
    if ((Channel.DataRec.ID >> 8) == ctLocalSocketInputs)
        if (tConsole* c = Console())
            if (tChannel* partner = c->FindChannelID(static_cast<uint16_t>(Channel.DataRec.ID + 50 * 256)))
                SetChannelName(*partner, name);
}

bool tChannelNamer::ClickWord(const std::string& Word) {
    if (Word.empty()) return false;
    // Until something has been clicked the title is still the channel's old name, so the first
    // word replaces it.
    if (!NameFirstClicked) Title = Word;
    else Title += " " + Word;
    NameFirstClicked = true;
    return true;
}

void tChannelNamer::AppendButton(const std::string& Caption) {
    // Keeps digits together: "kick" and then "1", "2", "L" gives "kick 1", "kick 12", "kick 12L".
    // The old title is kept here, and a word clicked afterwards is appended.
    if (!Title.empty() && !IsDigit(Title.back())) Title += ' ';
    Title += Caption;
    NameFirstClicked = true;
}

void tChannelNamer::Clear() {
    Title.clear();
    NameFirstClicked = false;
}

} // namespace zx
