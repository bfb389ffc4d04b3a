/*
 * Holds an INI file in memory as sections with their entries, in file order, and answers reads
 * from there. A write changes the memory first and then has Save write the whole file again,
 * unless FUpdating holds it back until EndUpdate. Names are matched without regard to case, and
 * both loading and writing look for an existing name before adding one, so none occurs twice.
 * Comments and lines without a section or "=" are not kept, so a saved file does not contain them.
 */
#include "platform/IniFiles.h"

#include <strings.h>

#include <cstdlib>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace zx {

namespace {
// The sizes are compared first because strncasecmp looks at a.size() characters only: "Key" would
// otherwise match "KeyName".
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Also takes off the "\r" that stays on a line when Reload splits CRLF text at "\n".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
} // namespace

TIniFile::TIniFile(const std::string& fileName) : FFileName(fileName) { Reload(); }

// A file that is missing or fails to read leaves the object empty, and reads then give their
// defaults.
void TIniFile::Reload() {
    FSections.clear();
    if (!FileExists(FFileName)) return;
    std::vector<uint8_t> data;
    try {
        data = ReadFileBytes(FFileName);
    } catch (const Exception&) {
        return;
    }
    std::string text(data.begin(), data.end());
    TSection* current = nullptr;
    size_t pos = 0;
    // The last line may lack a "\n": pos is then set to size + 1, which ends the loop. For "a=1"
    // that is 4, past the size of 3.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        std::string line = Trim(text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos));
        pos = eol == std::string::npos ? text.size() + 1 : eol + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // For "[Main]" close is 5, so 4 characters from index 1 are taken; without a "]" the
            // rest of the line is the name.
            std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A section that comes up again goes on filling the first one of that name.
            current = FindSection(name);
            if (!current) {
                FSections.push_back({name, {}});
                current = &FSections.back();
            }
            continue;
        }
        if (!current) continue;
        // Split at the first "=", so "a=b=c" gives the key "a" and the value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        bool found = false;
        for (auto& e : current->Entries)
            if (SameText(e.Key, key)) { found = true; break; }   // the first one wins
        if (!found) current->Entries.push_back({key, value});
    }
}

bool TIniFile::EndUpdate() {
    FUpdating = false;
    return Save();
}

// True means written or held back by FUpdating. On failure the memory is loaded from disk again,
// which drops the changes not yet saved and leaves earlier section pointers invalid, so callers
// return straight after it.
bool TIniFile::Save() {
    if (FUpdating) return true;
    std::string out;
    for (const auto& s : FSections) {
        out += "[" + s.Name + "]\r\n";
        for (const auto& e : s.Entries) out += e.Key + "=" + e.Value + "\r\n";
        out += "\r\n";
    }
    try {
        std::string folder = ExtractFilePath(FFileName);
        if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
        WriteFileAtomic(FFileName, out.data(), out.size());
        return true;
    } catch (const Exception&) {
        Reload();   // keep the view in step with what is on disk
        return false;
    }
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& name) const {
    for (const auto& s : FSections)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const std::string& name) {
    for (auto& s : FSections)
        if (SameText(s.Name, name)) return &s;
    return nullptr;
}

// A key with an empty value gives "", not def. One matching pair of quotes is taken off the result
// while the entry keeps it, so Save writes the quotes back. The size check keeps a lone quote from
// counting as its own partner.
std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    if (const TSection* s = FindSection(section))
        for (const auto& e : s->Entries)
            if (SameText(e.Key, key)) {
                const std::string& v = e.Value;
                if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                    return v.substr(1, v.size() - 2);
                return v;
            }
    return def;
}

// Takes decimal, "$1F" and "0x1F". Asking for "" as the default makes a missing key and an empty
// value both end in def.
int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    std::string v = ReadString(section, key, "");
    if (v.empty()) return def;
    const char* p = v.c_str();
    char* end = nullptr;
    long long n;
    if (v.size() > 1 && (v[0] == '$')) n = std::strtoll(p + 1, &end, 16);
    else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) n = std::strtoll(p + 2, &end, 16);
    else n = std::strtoll(p, &end, 10);
    // The whole text has to be a number, so "12px" gives def. Values up to UINT32_MAX pass and
    // wrap in the cast: "$FFFFFFFF" becomes -1.
    if (!end || *end != 0 || n < INT32_MIN || n > UINT32_MAX) return def;
    return static_cast<int32_t>(n);
}

// Any number but 0 is true; a word such as "true" is no number and gives def.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// As with integers, left-over characters give def. strtod expects the decimal sign of the current
// C locale.
double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
    std::string v = ReadString(section, key, "");
    if (v.empty()) return def;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    return (end && *end == 0) ? d : def;
}

// An existing entry keeps its place and the spelling of its key; new ones go to the end. After
// false the new value is gone from memory too, unless the file already held it.
bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    TSection* s = FindSection(section);
    if (!s) {
        FSections.push_back({section, {}});
        s = &FSections.back();
    }
    bool found = false;
    for (auto& e : s->Entries)
        if (SameText(e.Key, key)) { e.Value = value; found = true; break; }
    if (!found) s->Entries.push_back({key, value});
    return Save();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    // %g keeps six significant digits: 3.14159265 is stored as 3.14159.
    return WriteString(section, key, FormatText("%g", value));
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

// True for a key with an empty value as well, which ReadString with a default of "" cannot tell
// from a missing one.
bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    if (const TSection* s = FindSection(section))
        for (const auto& e : s->Entries)
            if (SameText(e.Key, key)) return true;
    return false;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> out;
    for (const auto& s : FSections) out.push_back(s.Name);
    return out;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> out;
    if (const TSection* s = FindSection(section))
        for (const auto& e : s->Entries) out.push_back(e.Key);
    return out;
}

// A section that is not there counts as success, and the file is not written.
bool TIniFile::EraseSection(const std::string& section) {
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if (SameText(it->Name, section)) {
            FSections.erase(it);
            return Save();
        }
    return true;
}

bool TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    if (TSection* s = FindSection(section))
        for (auto it = s->Entries.begin(); it != s->Entries.end(); ++it)
            if (SameText(it->Key, key)) {
                // The iterator is invalid after erase, so the loop is left at once. The section
                // stays, even without entries.
                s->Entries.erase(it);
                return Save();
            }
    return true;
}

} // namespace zx
