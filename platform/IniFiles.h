#pragma once
// INI files with Windows semantics: section and key names compare case-insensitively,
// values are trimmed, every write rewrites the whole file (atomically).
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

class TIniFile {
public:
    explicit TIniFile(const std::string& fileName);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    double ReadFloat(const std::string& section, const std::string& key, double def) const;

    // Writes return false when the file cannot be written (the old file is then untouched).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int32_t value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);
    bool WriteFloat(const std::string& section, const std::string& key, double value);

    // Between BeginUpdate and EndUpdate writes only change the file's image; EndUpdate writes
    // it once, atomically (false when it cannot be written: the old file is then untouched).
    void BeginUpdate() { FUpdating = true; }
    bool EndUpdate();

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;   // key names
    bool EraseSection(const std::string& section);
    bool DeleteKey(const std::string& section, const std::string& key);

private:
    struct TEntry { std::string Key, Value; };
    struct TSection { std::string Name; std::vector<TEntry> Entries; };
    void Reload();
    bool Save();
    const TSection* FindSection(const std::string& name) const;
    TSection* FindSection(const std::string& name);

    std::string FFileName;
    std::vector<TSection> FSections;
    bool FUpdating = false;
};

} // namespace zx
