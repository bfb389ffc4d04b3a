#pragma once
// The session report: a printable description of the loaded session (identity, structure,
// notes and, when asked for, channels, audio I/O and snapshots), as lines of styled text laid
// out in columns by tab stops. The report panel shows it; it is saved as rich text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/SysTime.h"

namespace zx {

// A stretch of text in one style; Size in points, 0 for the editor's own size.
struct tReportRun {
    std::string Text;
    TFontStyles Style = 0;
    int32_t Size = 0;
    friend bool operator==(const tReportRun&, const tReportRun&) = default;
};

struct tReportLine {
    std::vector<tReportRun> Runs;
    int32_t TabSet = 0;   // index into the report's tab stop sets
    std::string Text() const;
};

struct tSessionReport {
    // Tab stop sets in points, in the order the report set them.
    std::vector<std::vector<int32_t>> TabSets;
    std::vector<tReportLine> Lines;
    // The lines' texts joined by CR LF.
    std::string PlainText() const;
    // The report as a rich-text (RTF) document, its text in the Windows-1252 code page.
    std::string RichText() const;
};

// Which optional sections the report holds: unit-wide, off at start-up, kept while the panel
// is closed.
struct tSessionReportIncludes {
    bool Channels = false;
    bool AudioIO = false;
    bool Snapshots = false;
    bool Diagnostics = false;
};
tSessionReportIncludes& SessionReportIncludes();

// The report's font: Arial 11 px.
TFont ReportFont();
// The name without its last characters until it is at most 84 pixels wide in the report's font.
std::string TruncateName(const std::string& Name);

// The text operations the report is written with.
class tReportWriter {
public:
    explicit tReportWriter(tSessionReport& Report) : FReport(Report) {}
    // A paragraph of its own, in the current style and size (a text with line breaks gives
    // one paragraph per line).
    void AddLine(const std::string& Text);
    // Text at the end of the open paragraph (a new one when none is open).
    void Insert(const std::string& Text);
    // The text in the style, then two empty lines; the style is plain afterwards.
    void Heading(const std::string& Text, TFontStyles Style);
    void SetStyle(TFontStyles Style) { FStyle = Style; }
    void SetSize(int32_t Size) { FSize = Size; }
    void SetTabStops(std::vector<int32_t> Stops);

private:
    tSessionReport& FReport;
    TFontStyles FStyle = 0;
    int32_t FSize = 0;
    bool FOpen = false;
};

// The diagnostics section: the hardware state the links keep, as lines of text.
void ReportDiagnostics(tReportWriter& W);

// The whole report for the loaded session; Now is the time its title shows.
tSessionReport BuildSessionReport(const tSessionReportIncludes& Includes, const TLocalTime& Now);

// Where the report of a session file is saved: the file name without its extension and with
// ".rtf"; empty when the name has no extension (or its last "." lies in a folder's name).
std::string SessionReportFileName(const std::string& SessionFile);
// Writes the report to the file, whole or not at all; false (errno kept) on failure.
bool SaveSessionReport(const tSessionReport& Report, const std::string& FileName);

} // namespace zx
