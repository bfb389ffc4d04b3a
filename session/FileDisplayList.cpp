// File details of a folder's sessions and libraries, and the shared file-name helpers.
#include "session/FileDisplayList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "session/Filing.h"
#include "snapshots/Presets.h"

namespace zx {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool FileDisplayListSameText(const std::string& a, const std::string& b) { return LowerFileName(a) == LowerFileName(b); }

// Walks name and mask together and recurses at each star. For "show1.ses" against "show*.ses" the
// star first tries the rest "1.ses", then ".ses", which matches. Both texts must end in a NUL, the
// only stop the loops have.
bool MatchFrom(const char* n, const char* m) {
    for (; *m; ++m, ++n) {
        if (*m == '*') {
            // The rest may be empty too, so "a*" matches "a"; the end of the name is tested only
            // after that last try.
            for (const char* rest = n;; ++rest) {
                if (MatchFrom(rest, m + 1)) return true;
                if (!*rest) return false;
            }
        }
        // Comes before the "?" test: a "?" needs a real character, and n must not step past the
        // terminator.
        if (!*n) return false;
        if (*m != '?' && Lower(*m) != Lower(*n)) return false;
    }
    // The mask is used up, so the name must be as well: "a.ses" does not match "a.se".
    return !*n;
}

// The name up to its first "." and the rest (from that "." on, empty without one).
std::string BaseOf(const std::string& Name) { return Name.substr(0, Name.find('.')); }
std::string RestOf(const std::string& Name) {
    const size_t dot = Name.find('.');
    return dot == std::string::npos ? std::string() : Name.substr(dot);
}

// Low byte first: the bytes 0x34 0x12 give 0x1234, whatever the byte order of the machine.
uint16_t Word(const tFileHeader::tBytes& b, size_t Offset) { return uint16_t(b[Offset] | b[Offset + 1] << 8); }

// The bits are put together low byte first and then copied into the float, since reading them
// through a cast pointer would break the aliasing rules. The bytes 00 00 80 3F give 1.0.
float Single(const tFileHeader::tBytes& b, size_t Offset) {
    float f;
    const uint32_t v = uint32_t(b[Offset]) | uint32_t(b[Offset + 1]) << 8 | uint32_t(b[Offset + 2]) << 16 |
                       uint32_t(b[Offset + 3]) << 24;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// File offsets of what a row shows.
constexpr size_t foFormatLetter = 21;
constexpr size_t foStereoMode = 36;
constexpr size_t foExtensions = 37;
constexpr size_t foInputs = 38;
// Eight two-byte words, 54 to 69, so they end right where the groups' eight words begin.
constexpr size_t foAuxes = 54;
constexpr size_t foGroups = 70;
constexpr size_t foSampleFrequency = 119;
constexpr size_t foArchive = 137;
constexpr size_t foSoftChannels = 146;
constexpr size_t foMatrixOutputs = 147;
constexpr size_t foMultiGroups = 149;
constexpr size_t foMatrixInputs = 150;
constexpr uint8_t TheatreBit = 0x04;
constexpr uint8_t BroadcastBit = 0x08;
constexpr uint8_t AutomationEventsID = 241;

// Compares character codes: "3" is old, while "4" and letters such as "A" are not.
bool OldFormatLetter(const tFileHeader::tBytes& b) { return b[foFormatLetter] < '4'; }

void FillSessionFields(tFileDisplayRec& r, const tFileHeader& Header) {
    const tFileHeader::tBytes b = Header.ToBytes();
    r.FileProduct = IdentifyConsoleType(Header);
    r.OldFormat = OldFormatLetter(b);
    r.Archive = b[foArchive];
    r.StereoMode = b[foStereoMode];
    const uint8_t ext = b[foExtensions];
    // The theatre bit is tested first and wins when both are set: 0x0C gives exTheatre.
    r.Extension = (ext & TheatreBit) ? exTheatre : (ext & BroadcastBit) ? exBroadcast : exNone;
    r.nInputs = Word(b, foInputs);
    for (size_t i = 0; i < 8; ++i) {
        r.nAuxes[i] = Word(b, foAuxes + 2 * i);
        r.nGroups[i] = Word(b, foGroups + 2 * i);
    }
    const float rate = Single(b, foSampleFrequency);
    // From Hz to whole kHz: 44100 gives 44. The upper bound keeps the rounded value within 65535,
    // the most the field holds; NaN, infinity, zero and negative rates give 0.
    r.SampleRate = std::isfinite(rate) && rate > 0 && rate < 65535000.0f ? uint16_t(std::lround(rate / 1000.0f)) : 0;
    r.SoftChannels = b[foSoftChannels];
    r.MatrixOutputs = b[foMatrixOutputs];
    r.MultiGroups = b[foMultiGroups];
    r.MatrixInputs = b[foMatrixInputs];
    // The section's length in tens, less one: 50 bytes give 5 and so 4 events. A length below 10
    // gives 0, which must not become -1.
    const int32_t events = SectionLength(AutomationEventsID, Header) / 10;
    r.EventCount = events > 0 ? events - 1 : 0;
    // Entry 0 is passed over, and the first zero ID ends the directory in use.
    for (int32_t i = 1; i < DirectoryEntries && Header.ObjectIDs[size_t(i)] != 0; ++i) {
        const int n = Header.ObjectIDs[size_t(i)] - 200;
        // ID 213 gives n = 13, so bit 5 of byte 1. HasSection takes the same steps back; IDs
        // outside 200..255 have no bit in the seven bytes and are skipped.
        if (n >= 0 && n < 56) r.Contents[size_t(n / 8)] |= uint8_t(1u << (n % 8));
    }
}

// The library's header (for its format letter and mark) and its preset counts.
bool FillLibraryFields(tFileDisplayRec& r, const std::string& FileName) {
    tPresetCounts counts;
    // Returns before the record is touched, so Fill can still hand the file to OnFill.
    if (CountLibraryPresets(FileName, counts) != frLoaded) return false;
    uint8_t kind = fkLibrary;
    uint8_t type = 0;
    tFileHeader header;
    std::string title;
    ReadSessionHeader(FileName, kind, type, header, title);
    const tFileHeader::tBytes b = header.ToBytes();
    r.OldFormat = OldFormatLetter(b);
    r.Archive = b[foArchive];
    r.nPresets = {counts.Inputs, counts.Outputs, counts.GraphicEQs, counts.MatrixInputs, counts.Effects};
    return true;
}

int CompareNewestFirst(const tFileDisplayRec* const& a, const tFileDisplayRec* const& b) {
    return a->DateTime > b->DateTime ? -1 : a->DateTime < b->DateTime ? 1 : 0;
}
int CompareOldestFirst(const tFileDisplayRec* const& a, const tFileDisplayRec* const& b) {
    // Turning the sign round leaves equal times at 0, so a stable sort keeps their order in both
    // directions.
    return -CompareNewestFirst(a, b);
}
int CompareNameAscending(const tFileDisplayRec* const& a, const tFileDisplayRec* const& b) {
    // Compares bytes; letter case plays no part because Fill stores the names in lower case.
    const int c = a->FileName.compare(b->FileName);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
int CompareNameDescending(const tFileDisplayRec* const& a, const tFileDisplayRec* const& b) {
    return -CompareNameAscending(a, b);
}

// An unknown order falls back to newest first, the order a new list starts with.
tFileDisplayList::TCompare CompareOf(int32_t Order) {
    switch (Order) {
    case soOldestFirst: return CompareOldestFirst;
    case soNameAscending: return CompareNameAscending;
    case soNameDescending: return CompareNameDescending;
    default: return CompareNewestFirst;
    }
}

} // namespace

// ---- Listings ----

std::string LowerFileName(std::string Name) {
    for (char& c : Name) c = Lower(c);
    return Name;
}

bool MatchesFileMask(const std::string& Name, const std::string& Mask) { return MatchFrom(Name.c_str(), Mask.c_str()); }

void tFileList::Fill(const std::string& Pattern) {
    const std::string folder = ExtractFilePath(Pattern);
    const std::string mask = ExtractFileName(Pattern);
    // A pattern without a folder lists the current one.
    for (const TFolderEntry& e : ListFolder(folder.empty() ? "." : folder)) {
        if (e.IsFolder) {
            // Folders are listed whatever the mask says, except those whose name starts with a
            // dot, which also keeps out "." and "..".
            if ((ddlParam & ddlDirectory) != 0 && e.Name[0] != '.') Items.push_back("[" + e.Name + "]");
        } else if (MatchesFileMask(e.Name, mask)) {
            Items.push_back(e.Name);
        }
    }
}

int32_t tFileList::FindString(const std::string& Name) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (FileDisplayListSameText(Items[i], Name)) return int32_t(i);
    return -1;
}

// ---- Names ----

bool ValidFileName(const std::string& Name) {
    // strchr also finds the terminator of the set, so without the NUL test a NUL in the name would
    // count as one of the characters.
    for (const char c : Name)
        if (std::strchr("*/:<>?\\|", c) && c != '\0') return false;
    return true;
}

std::string NameOutsideFolder(const std::string& Folder, const std::string& Name) {
    if (Name.empty() || Name == "." || Name == ".." || Name.find('\0') != std::string::npos ||
        Name.find('/') != std::string::npos || Name.find('\\') != std::string::npos)
        return OutsideFolderMessage;
    const std::string path = IncludeTrailingPathDelimiter(Folder) + Name;
    // The text of the name is fine by now; what is left is a link. If "a.ses" in "/shows" leads to
    // "/other/a.ses", its folder "/other/" differs from "/shows/" and the name is refused.
    const std::string target = CanonicalFileName(path);
    if (target.empty()) return {};   // not there: a name without separators stays in the folder
    // The folder is resolved as well: if it is itself reached through a link, comparing its plain
    // spelling would refuse every file in it.
    const std::string folder = CanonicalFileName(Folder);
    if (folder.empty() || ExtractFilePath(target) != IncludeTrailingPathDelimiter(folder)) return OutsideFolderMessage;
    return {};
}

std::string FolderSpelling(const std::string& Folder, const std::string& Name) {
    // Where the file system tells "A.ses" from "a.ses" both may exist, and the search below would
    // return whichever is listed first.
    if (FileExists(IncludeTrailingPathDelimiter(Folder) + Name)) return Name;
    for (const TFolderEntry& e : ListFolder(Folder))
        if (FileDisplayListSameText(e.Name, Name)) return e.Name;
    return Name;
}

bool NameTaken(const std::string& Folder, const std::string& Name, const std::string& Except) {
    // Except is compared exactly, so "a.ses" may become "A.ses", while another entry spelled
    // "A.SES" still counts as taken.
    for (const TFolderEntry& e : ListFolder(Folder))
        if (e.Name != Except && FileDisplayListSameText(e.Name, Name)) return true;
    return false;
}

// Lists the folder once and tries the numbers against that list. With "session001.ses" and
// "Session002.ses" there, "session*.ses" gives "session003.ses".
std::string NextFreeFileName(const std::string& Folder, const std::string& Pattern, size_t MaxLength,
                             int32_t Attributes) {
    tFileList list(Attributes);
    // The folder as the file system spells it: only the names are compared without case.
    list.Fill(IncludeTrailingPathDelimiter(Folder) + Pattern);
    const size_t star = Pattern.find('*');
    const std::string stem = Pattern.substr(0, star);
    const std::string ext = ExtractFileExt(Pattern);
    std::string candidate;
    for (int n = 1; n <= 999; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", n);
        candidate = stem + digits + ext;
        // tFileList puts folders in brackets, so a folder of that name is found only in this form.
        const bool taken = list.FindString(candidate) >= 0 ||
                           ((Attributes & ddlDirectory) != 0 && list.FindString("[" + candidate + "]") >= 0);
        if (!taken) break;
    }
    return candidate.substr(0, MaxLength);
}

void RenameCompanionFiles(const std::string& Folder, const std::string& OldName, const std::string& NewName) {
    const std::string folder = IncludeTrailingPathDelimiter(Folder);
    const std::string oldBase = BaseOf(OldName);
    const std::string newBase = BaseOf(NewName);
    for (const TFolderEntry& e : ListFolder(folder)) {
        const std::string rest = RestOf(e.Name);
        // The rest must be a dot, then "m" or "M" and at most two more characters, none of them a
        // dot. When "show.ses" becomes "tour.ses", "show.M01" becomes "tour.M01", while "show.ses"
        // and "show.m.x" are left alone.
        if (e.IsFolder || !FileDisplayListSameText(BaseOf(e.Name), oldBase) || rest.size() < 2 || rest.size() > 4 ||
            Lower(rest[1]) != 'm' || rest.find('.', 1) != std::string::npos)
            continue;
        RenameFileNoReplace(folder + e.Name, folder + newBase + rest);
    }
}

void DeleteNumberedCompanions(const std::string& Folder, const std::string& Name) {
    const std::string folder = IncludeTrailingPathDelimiter(Folder);
    const std::string base = BaseOf(Name);
    for (const TFolderEntry& e : ListFolder(folder)) {
        const std::string rest = RestOf(e.Name);
        // The lower bound matters: for "show" or "show." there is nothing after the dot, and the
        // digit test below is true for an empty range.
        if (e.IsFolder || !FileDisplayListSameText(BaseOf(e.Name), base) || rest.size() < 2 || rest.size() > 4) continue;
        // ".7" and ".001" go; ".ses" and ".M01" hold a letter and stay.
        if (std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            DeleteFileName(folder + e.Name);
    }
}

// ---- The details list ----

tFileDisplayList::tFileDisplayList()
    : tSortedList<tFileDisplayRec, const tFileDisplayRec*>(64, "FileDisplayList", CompareNewestFirst) {}

void tFileDisplayList::ChangeSortOrder(int32_t NewOrder) {
    FSortOrder = NewOrder;
    Compare = CompareOf(NewOrder);
    // Stable, so records that compare equal keep the order they had: after sorting by name and
    // then by date, files of the same time stay in name order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const auto& a, const auto& b) { return Compare(a.get(), b.get()) < 0; });
    MarkChanged();
}

void tFileDisplayList::CountBackups() {
    // Counts afresh from the records, for when their Archive marks change after Fill has counted
    // them.
    BackupCount = int32_t(std::count_if(begin(), end(), [](const tFileDisplayRec* r) { return r->Archive == arMarked; }));
}

void tFileDisplayList::Fill(const std::string& Pattern) {
    Clear();
    BackupCount = 0;
    FileList.Clear();
    FileList.Fill(Pattern);
    const std::string folder = ExtractFilePath(Pattern);
    uint8_t kind = fkDetect;   // the kind found for one file is asked of the next
    for (const std::string& listed : FileList.Items) {
        const std::string name = LowerFileName(listed);
        if (name == "_session.ses") continue;   // the auto-save file
        auto r = std::make_unique<tFileDisplayRec>();
        r->FileName = name;
        // Built from the name as listed, not the lower-case one, which a case-sensitive file
        // system would not find.
        const std::string path = folder + listed;
        r->DateTime = std::max<int64_t>(FileModifiedTime(path), 0);
        const std::string ext = ExtractFileExt(name);
        tFileHeader header;
        uint8_t type = 0;
        // A copy is passed, so a file that is rejected cannot change the kind asked of the next
        // one.
        uint8_t fileKind = kind;
        std::string title;
        if (ext == ".ses" && ReadSessionHeader(path, fileKind, type, header, title) == frLoaded) {
            kind = fileKind;
            r->Title = title;
            FillSessionFields(*r, header);
        } else if (ext == ".pre" && FillLibraryFields(*r, path)) {
        } else if (OnFill) {
            // Also reached by a ".ses" or ".pre" file that could not be read, not just by other
            // extensions. The suffix keeps the letter case of the listing.
            OnFill(this, ExtractFileExt(listed), r.get());
        }
        // Comes after the branches above, since OnFill may set the mark too.
        if (r->Archive == arMarked) ++BackupCount;
        // Added last, when the date and name that the sort orders compare are in place; r is empty
        // afterwards.
        Add(std::move(r));
    }
}

} // namespace zx
