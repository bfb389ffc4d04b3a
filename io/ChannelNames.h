#pragma once
// Channel names: the built-in words and the console's custom list of 120 names that the
// channel names keyboards offer, the custom list's stored form (section 235) and its command.
//
// Names are 8-bit text of the console's code page (Windows-1252) and stay as their bytes;
// only the screen converts them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

class tChannel;

inline constexpr uint16_t ChannelNamesObjectID = 235;
inline constexpr uint16_t ChannelNamesCommandSection = 130;
inline constexpr int32_t ChannelNamesCount = 120;
// Grid of the keyboard: line n is cell (n div 12, n mod 12).
inline constexpr int32_t ChannelNamesColumns = 10;
inline constexpr int32_t ChannelNamesRows = 12;
// A custom name is kept to this many characters.
inline constexpr size_t MaxCustomNameLength = 255;

// The built-in words, sorted.
const std::array<const char*, ChannelNamesCount>& BuiltInChannelNames();

// Capitalisation modes (the console record's Capitals byte).
inline constexpr uint8_t cmAsStored = 0;
inline constexpr uint8_t cmInitialCapital = 1;
inline constexpr uint8_t cmAllCapitals = 2;
// A word as the keyboard shows it: a first letter a..z raised, or every letter a..z raised.
std::string CapitalisedName(const std::string& Word, uint8_t Mode);

// The custom names of the session: always 120 lines.
class tChannelNamesList : public tSessionPart {
public:
    tChannelNamesList();
    std::array<std::string, ChannelNamesCount> Lines;

    // Every line followed by CR LF.
    std::string Text() const;
    // Takes a text as its lines (split at CR LF, CR or LF; no line after a final break);
    // false, with the list left as it was, when the text does not give exactly 120 lines.
    bool SetText(const std::string& aText);
    // A line with its line breaks taken out and cut to MaxCustomNameLength; nothing outside
    // 0..119.
    void SetLine(int32_t Line, const std::string& Name);

    // Line changed (the open keyboards that show the list listen).
    tListenerList<int32_t> Changed{"Custom channel names"};
};

// The running session's list (120 empty lines, made on first use: CreateChannelNamesListBox).
tChannelNamesList& ChannelNamesList();
// A fresh list of 120 empty lines in place of the running one.
void CreateChannelNamesListBox();

// Section 235: a 2-byte length and the text. A text that does not give 120 lines leaves the
// list of 120 empty lines; a length of 0 leaves the list as it was.
void LoadChannelNamesSection(tPXStream& S);
void StoreChannelNamesSection(tPXStream& S);
// Whether a save writes the section: the list's text is not empty.
bool ChannelNamesWritten();

// Command 130/1 "Custom Channel Name": stores the name in line Line and, when Local, passes it on.
void CustomChannelNameCommand(int32_t Line, const std::string& Name, bool Local);
void RegisterChannelNamesCommands();

// Names the channel (at most 31 characters) when its name controller's security allows; a
// local input socket also names its partner output socket of the same index.
void CallSetName(tChannel& Channel, const std::string& NewName, int32_t Screen);

// The keyboard's naming rules, without its controls: the title the channel gets.
class tChannelNamer {
public:
    explicit tChannelNamer(std::string CurrentTitle = {}) : Title(std::move(CurrentTitle)) {}
    std::string Title;
    bool NameFirstClicked = false;

    // A word of the grid: the first click names, later ones append after a blank. An empty
    // word does nothing. Returns whether the title changed.
    bool ClickWord(const std::string& Word);
    // "0".."9", "L", "R": appended, after a blank unless the title is empty or ends in a digit.
    void AppendButton(const std::string& Caption);
    // "CLEAR".
    void Clear();
};

} // namespace zx
