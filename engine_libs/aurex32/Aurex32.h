/*
 * Declares the calls by which a host program runs the card: the Engine group for its running,
 * messages and transfers, the NVR group for its non-volatile memory. Both work on the one driver
 * handle that Engine_Open sets, so that call comes before the others.
 */
#pragma once
// Aurex32: the engine card's interface library. Exported by name with C linkage; texts are
// length-prefixed 8-bit strings (length byte, up to 255 characters).
#include <cstdint>

#include "engine_libs/aurex32/AurexRegisters.h"

AUREX_EXPORT void Engine_Reset();
AUREX_EXPORT int32_t Engine_Open(uintptr_t Window, TW5DHandle* DriverHandle);
AUREX_EXPORT void Engine_Close();
AUREX_EXPORT void Engine_SendFloat(uint32_t First, float Value);
AUREX_EXPORT void Engine_SendMessage(uint32_t First, uint32_t Second);
// Has to be called repeatedly, since it sends only what is queued at the time.
AUREX_EXPORT bool Engine_OutputFiFo();
AUREX_EXPORT uint8_t Engine_FiFoSpaceUsed();
AUREX_EXPORT bool Engine_Open_DMA(uint16_t LengthInWords);
AUREX_EXPORT void Engine_Close_DMA();
// Meant for polling between Engine_Open_DMA and Engine_Close_DMA; it does not wait.
AUREX_EXPORT bool Engine_Get_DMA(uint32_t Value, bool Restart);
AUREX_EXPORT int32_t Engine_ExecuteScript(const uint8_t* Line, bool* InComment);
AUREX_EXPORT int32_t Engine_ExecuteScriptFile(const uint8_t* FileName, uint32_t* Lines);
AUREX_EXPORT void Engine_StartISA();
AUREX_EXPORT bool Engine_ISArunning();
AUREX_EXPORT bool Engine_Running();
AUREX_EXPORT void Engine_DirectMessage(uint32_t First, uint32_t Second);
AUREX_EXPORT uint16_t Engine_GetISAmessage(uint16_t* Buffer);
AUREX_EXPORT void Engine_GetError(uint8_t* Text);
AUREX_EXPORT void Engine_Start();
AUREX_EXPORT void Engine_Stop();
AUREX_EXPORT void Engine_SendWord(uint16_t Word);
AUREX_EXPORT uint16_t Engine_ReadWord();

// Sets where the following data and byte calls begin; consecutive accesses rely on the card moving
// the address on.
AUREX_EXPORT void NVR_SetAddress(uint32_t Address);
AUREX_EXPORT uint32_t NVR_GetAddress();
AUREX_EXPORT void NVR_SetData(const uint8_t* Buffer, uint16_t Count);
AUREX_EXPORT void NVR_GetData(uint8_t* Buffer, uint16_t Count);
// Returns the address that NVR_StoreAudioMessage takes to change the value later.
AUREX_EXPORT uint32_t NVR_CreateAudioMessage(uint32_t Key, uint32_t Value);
AUREX_EXPORT void NVR_StoreAudioMessage(uint32_t Address, uint32_t Value);
AUREX_EXPORT void NVR_CreateSnapshot(uint32_t Value, uint16_t Number);
AUREX_EXPORT void NVR_RetrieveSnapshot(uint32_t* Value, uint16_t* Number);
AUREX_EXPORT void NVR_CreateAutoSnap(uint32_t Value, uint16_t Number);
AUREX_EXPORT void NVR_RetrieveAutoSnap(uint32_t* Value, uint16_t* Number);
AUREX_EXPORT void NVR_StoreByte(uint32_t Address, uint8_t Value);
AUREX_EXPORT void NVR_WriteByte(uint8_t Value);
AUREX_EXPORT uint8_t NVR_ReadByte();
AUREX_EXPORT bool NVR_Detected();
// True when the last opening found the memory still marked as open.
AUREX_EXPORT bool NVR_Recovering();
AUREX_EXPORT void NVR_Update();
AUREX_EXPORT void NVR_StoreSnapshotIndex(uint16_t Index);
AUREX_EXPORT void NVR_RetrieveSnapshotIndex(uint16_t* Index);

namespace zx::aurex {
// The memory check that opening the engine runs.
void CheckNvram();
} // namespace zx::aurex
