#pragma once
// What the file browsers show of the sessions and preset libraries of a folder without
// loading them (one record per file, filled from its header), and the file-name helpers the
// browsers and the save dialog share: name checks, the next free numbered name, and the
// companion files that follow a session when it is renamed or deleted.
//
// Every name handled here is a bare name inside a folder: a name that would lead out of it
// ("..", separators, an absolute path, a link to elsewhere) is refused before any file is
// touched.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/PXLists.h"

namespace zx {

// ---- Folder listings ----

// Attribute masks of a listing: plain files, files and sub-folders (each "[" name "]").
inline constexpr int32_t ddlFiles = 0;
inline constexpr int32_t ddlDirectory = 0x0010;

// The names of a folder that match a pattern (a folder followed by a name with "*" and "?",
// letter case ignored), in the system's order.
class tFileList {
public:
    explicit tFileList(int32_t Attributes = ddlFiles) : ddlParam(Attributes) {}

    int32_t ddlParam;
    std::vector<std::string> Items;

    // Adds the listing of Pattern to what is listed.
    void Fill(const std::string& Pattern);
    // Index of the entry equal to Name (letter case ignored), -1 when none.
    int32_t FindString(const std::string& Name) const;
    void Clear() { Items.clear(); }
    int32_t Count() const { return int32_t(Items.size()); }
};

// File names compare with letter case ignored (ASCII letters only: other bytes stay).
std::string LowerFileName(std::string Name);

// Whether Name (no folder) matches a pattern of "*" and "?" (letter case ignored).
bool MatchesFileMask(const std::string& Name, const std::string& Mask);

// ---- Name checks ----

inline constexpr const char* InvalidFileNameMessage =
    "Invalid file name\r\nThe name is invalid because it contains one of these characters\r\n\\ / : * ? > < |";
inline constexpr const char* OutsideFolderMessage =
    "Invalid file name\r\nA file name cannot name a folder or lead out of its folder";

// False when Name holds any of * / : < > ? \ | (the double quote and control characters pass).
bool ValidFileName(const std::string& Name);
// Empty when Name is a bare file name that stays inside Folder (no separator, not "." or "..",
// no NUL, and when the file exists and is a link, the file it leads to lies in Folder too);
// else the message that refuses it.
std::string NameOutsideFolder(const std::string& Folder, const std::string& Name);

// The entry of Folder equal to Name with letter case ignored (an exact match first), as the
// folder spells it; Name itself when there is none.
std::string FolderSpelling(const std::string& Folder, const std::string& Name);
// Whether Folder holds an entry equal to Name with letter case ignored, other than Except
// (the entry being renamed): the console cannot tell such names apart.
bool NameTaken(const std::string& Folder, const std::string& Name, const std::string& Except = {});

// The first name of Pattern (one "*", as "session*.ses") with "*" replaced by 001..999 that
// Folder does not hold (as a file, or with ddlDirectory also as a folder); the 999 name when
// all are taken. Cut to MaxLength characters.
std::string NextFreeFileName(const std::string& Folder, const std::string& Pattern, size_t MaxLength,
                             int32_t Attributes);

// After a session file of Folder was renamed: every file OldName's base + ".M??" follows it
// to NewName's base (keeping its own extension). A base is the name up to its first ".".
// Files that cannot be renamed are skipped.
void RenameCompanionFiles(const std::string& Folder, const std::string& OldName, const std::string& NewName);
// After a session file of Folder was deleted: every file Name's base + "." + 1..3 digits goes.
void DeleteNumberedCompanions(const std::string& Folder, const std::string& Name);

// ---- File details ----

inline constexpr uint8_t arNone = 0;
inline constexpr uint8_t arMarked = 1;   // marked for backup
inline constexpr uint8_t arCopied = 2;   // copied to backup

inline constexpr uint8_t exNone = 0;
inline constexpr uint8_t exTheatre = 2;
inline constexpr uint8_t exBroadcast = 3;

// What a browser row shows of one file.
struct tFileDisplayRec {
    std::string FileName;        // without folder, lower case
    int64_t DateTime = 0;        // last write, seconds since 1970; 0 when unknown
    std::string Title;           // the session title; empty for libraries
    uint8_t FileProduct = 0;     // console type identified from the header, 0 when none
    bool OldFormat = true;       // header unread or rejected, or format letter below "4"
    uint8_t Archive = arNone;
    uint8_t StereoMode = 255;    // 255 when the header was not read
    std::array<uint8_t, 7> Contents{};   // bit n: the file has section 200 + n
    uint8_t FileType = 0;
    int32_t EventCount = 0;
    std::array<uint16_t, 5> nPresets{};  // libraries: inputs, outputs, graphic EQs, matrix inputs, effects
    uint16_t SampleRate = 0;     // kHz
    uint16_t nInputs = 0;
    std::array<uint16_t, 8> nAuxes{};    // by stereo mode 1..8
    std::array<uint16_t, 8> nGroups{};
    uint8_t SoftChannels = 0;
    uint8_t MatrixInputs = 0;
    uint8_t MatrixOutputs = 0;
    uint8_t MultiGroups = 0;
    uint8_t Extension = exNone;

    bool HasSection(uint8_t ObjectID) const {
        const int n = ObjectID - 200;
        return n >= 0 && n < 56 && (Contents[size_t(n / 8)] >> (n % 8) & 1) != 0;
    }
};
using pFileDisplayRec = tFileDisplayRec*;

// Sort orders.
inline constexpr int32_t soNewestFirst = -2;
inline constexpr int32_t soOldestFirst = 2;
inline constexpr int32_t soNameAscending = 1;
inline constexpr int32_t soNameDescending = -1;

class tFileDisplayList;
// Fills the record of a file neither a session nor a library (Suffix: its extension with the dot).
using tFileDisplayListFillEvent =
    std::function<void(tFileDisplayList* Sender, const std::string& Suffix, tFileDisplayRec* FileRec)>;

// The files of one folder with their details, in sort order; owns its records.
class tFileDisplayList : public tSortedList<tFileDisplayRec, const tFileDisplayRec*> {
public:
    tFileDisplayList();

    tFileDisplayListFillEvent OnFill;
    tFileList FileList{ddlFiles};
    int32_t BackupCount = 0;    // listed files marked for backup

    const tFileDisplayRec* KeyOf(const tFileDisplayRec& anItem) const override { return &anItem; }
    std::string ClassName() const override { return "tFileDisplayList"; }

    int32_t SortOrder() const { return FSortOrder; }
    void ChangeSortOrder(int32_t NewOrder);
    // Lists Pattern (folder + mask) afresh, reading every file's header once.
    void Fill(const std::string& Pattern);
    // Puts BackupCount back to the number of records marked for backup.
    void CountBackups();

private:
    int32_t FSortOrder = soNewestFirst;
};

} // namespace zx
