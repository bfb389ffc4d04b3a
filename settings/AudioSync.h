#pragma once
// The console's audio clock: the primary and backup sync sources (one of them active), the
// sample rate and the video frame rate, the commands of section 1500 that set them, and the
// switch-over that tells the KPX cards and the engine. The settings live in the session's
// option and console records.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t AudioSyncCommandSection = 1500;
enum : uint16_t { asAudioSyncPanel = 0, asSyncSource = 1, asSampleRate = 2, asVideoFrameRate = 3, asBackupSyncSource = 4 };

// Sync source codes.
inline constexpr uint16_t ssMaster = 0, ssAESEBU = 10, ssWordClock = 12, ssVideo = 13, ssOptocore = 14,
                          ssInternalCard = 15, ssKPX1 = 32, ssKPX2 = 33;
// MADI port n (1 to 8) is code 256 × n.
inline constexpr uint16_t ssMADI(int32_t Port) { return static_cast<uint16_t>(256 * Port); }

// Index 0 sets the primary source, any other the backup; the active slot's new code is sent.
void SyncSourceCommand(int32_t Index, int32_t Value);
// -1 toggles; else the backup is active when Value is not 0.
void BackupSyncSourceCommand(int32_t Value);
void SampleRateCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 29 stands for 29.97.
void VideoFrameRateCommand(int32_t Index, int32_t Value, bool ToNetwork);
// Tells the KPX cards and the engine, and logs the switch.
void SetSyncSource(uint16_t Code);
// The code of the active slot.
uint16_t ActiveSyncSource();
// The engine's frame-rate code: 0 for 24, 2 for 29.97, 3 for 30, 1 for any other.
uint32_t VideoFrameRateCode(int32_t Value);

// The sync settings changed (the audio sync form shows them again).
tListenerList<>& AudioSyncChanged();
// The sync source or the sample rate changed (the info bars show the console status again).
tListenerList<>& SyncStatusChanged();

// The audio sync as the console model asks for it (tIOCalls.SelectSyncSource).
void SelectSyncSource();

} // namespace zx
