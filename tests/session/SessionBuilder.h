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
    // Every section the session writer would store for the running session now, in catalogue
    // order: the ones above as above, every other one through its owner's store (the owners
    // must be registered) when its condition holds.
    tSessionBuilder& AddEverySection();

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

// Non-default content in the running session's sections outside the console tree and the
// snapshots (test_session only): each is read through its registered owner from bytes written
// out here: monitor toggles, audio sources, solo mix matrix, I/O devices, copy-audio presets,
// channel names, session notes, surface bank settings, spill sets, live security, gang scope,
// console settings, plug-in rack link (switched on), transform.engine identifier; and the MIDI
// device table's first name.
void FillSections();

// Groups and channels as text lines: a console tree to compare before and after.
std::vector<std::string> Describe(const tConsole& C);

// An empty folder /tmp/zx-<Name>-<process id> for a test's files.
std::string TempFolder(const std::string& Name);

// Bytes to and from a file.
void WriteBytes(const std::string& FileName, const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> ReadBytes(const std::string& FileName);
// A copy of a session file whose header stays sound while the object ID that opens its third
// section is wrong: the header reads, the body fails to load. False when the file is too short
// to hold that section.
bool WriteWithDamagedBody(const std::string& From, const std::string& To);

} // namespace zx::sessiontest
