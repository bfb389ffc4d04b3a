#pragma once
// The diagnostics report: the hardware state the console knows at one moment (engine slot,
// engine boards and their code dates, temperatures and voltages, KPX cards, Optocore loops,
// the computer, the surface links, the local I/O board and, on the Solvane8, the VIDOD boards)
// as indented JSON text. It only reads what the links keep; nothing is sent to a device.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/DiagnosticsBoards.h"

namespace zx {

class tSurfaceLink;

using tJSON = nlohmann::ordered_json;

// Texts of the console's environment that the program only reads: nothing in it fills them
// (they come from the console's start-up outside it). Windows-1252.
struct tConsoleIdentity {
    std::string SerialNumber;   // at most 128 characters are used
    std::string ComputerManufacturer;
    std::string ComputerType;
};
tConsoleIdentity& ConsoleIdentity();


class TDiagnosticsReport {
public:
    virtual ~TDiagnosticsReport() = default;
    virtual tJSON EngineJson();
    virtual tJSON EngineAudioJson() = 0;
    virtual tJSON EnginePCJson() = 0;
    virtual tJSON SurfacesJson() = 0;
    virtual tJSON LocalIOJson() = 0;
    virtual std::string GetDiagnosticsReport();

protected:
    // The finished tree as indented text.
    static std::string FormatReport(const tJSON& Root);
};

class TSolvaneDiagnosticsReport : public TDiagnosticsReport {
public:
    tJSON EngineAudioJson() override;
    tJSON EnginePCJson() override;
    tJSON SurfacesJson() override;
    tJSON LocalIOJson() override;
    // The status members of one surface entry.
    virtual void WriteSurfaceStatus(tJSON& Entry, int32_t i);

    // Each appends one object to the writer's open array.
    void WriteFPGAEntry(int32_t n);
    void WriteSHARCEntry(int32_t n);
    void WriteKPXCardEntry(int32_t s);
    void WriteOptocoreLoopEntry(int32_t L);
    void WriteSurfaceEntry(int32_t i);
    void WriteLocalIOCardEntry(int32_t k);
    tJSON WriteIMXHost();
    static tJSON WriteDualStatus(const tSurfaceLink* Link, uint16_t Side);

protected:
    // The array being filled while one section is built; null between sections.
    tJSON* jWriter = nullptr;
};

class TSv8DiagnosticsReport : public TSolvaneDiagnosticsReport {
public:
    tJSON LocalIOJson() override;
    void WriteSurfaceStatus(tJSON& Entry, int32_t i) override;
    std::string GetDiagnosticsReport() override;
    tJSON SMARCsJson();
};

// The report of this console: the Solvane8 variant for console type 26, else the other one.
std::string MakeDiagnosticsReport();

// The sample rate of an Optocore rate text ("48kHz" 48000, "88.2k" 88200); null for "err" or
// a text without "k". A number part that cannot be read raises EConvertError.
tJSON OptocoreSampleRate(const std::string& RateText);

} // namespace zx
