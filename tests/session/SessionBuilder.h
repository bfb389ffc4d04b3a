#pragma once
// Writes session family files laid out as the reader expects (header, name strings, the
// sections, end marker) from consoles built in memory, for the tests of the session files,
// the converter and the conversions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "session/Filing.h"

namespace zx::sessiontest {

struct tBuiltSection {
    uint8_t ID = 0;
    std::vector<uint8_t> Bytes;
};

class tSessionBuilder {
public:
    uint8_t Kind = fkSession;
    uint16_t Version = 2219;
    // Its model code goes into the signature.
    uint8_t ConsoleType = 14;
    uint8_t FormatLetter = 'O';
    std::string FileTitle = "Show";
    std::string SessionTitle = "Evening";
    // The header's console record; the running console's record when not given.
    std::optional<tConsoleRec> ConsoleRec;
    // In file order.
    std::vector<tBuiltSection> Sections;

    tSessionBuilder& Add(uint8_t ID, std::vector<uint8_t> Bytes);
    // Sections of the running session state, written as the session writer stores them
    // (with Version as the session version).
    tSessionBuilder& AddRackTable();
    tSessionBuilder& AddConsole();
    tSessionBuilder& AddSnapshotList();
    // A session snapshot taken of the running console now.
    tSessionBuilder& AddSessionSnapshot();
    // Nothing when the session has no banks.
    tSessionBuilder& AddBanks();
    tSessionBuilder& AddLayout();
    // Rack table, console, snapshot list, session snapshot, banks and layout, in catalogue order.
    tSessionBuilder& AddRunningSession();

    tFileHeader Header() const;
    std::vector<uint8_t> Bytes() const;
    // Writes the file and returns its name.
    std::string Write(const std::string& FileName) const;
};

// A console section written out by hand: no socket groups, then an empty "FX" group and an
// empty group of internal socket inputs. Below version 900 group types are stored in the old
// numbering (FX 12, internal socket inputs 40).
std::vector<uint8_t> TinyConsoleSection(uint16_t Version);

// A console of the type built from the record in the running session state.
tConsole& BuildConsole(uint8_t ConsoleType, const tConsoleRec& Rec);

// Groups and channels as text lines: a console tree to compare before and after.
std::vector<std::string> Describe(const tConsole& C);

// An empty folder /tmp/zx-<Name>-<process id> for a test's files.
std::string TempFolder(const std::string& Name);

// Bytes to and from a file.
void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> ReadBytes(const std::string& FileName);

} // namespace zx::sessiontest
