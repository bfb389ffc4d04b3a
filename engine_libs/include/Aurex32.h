/* Aurex32: the engine card's interface library, for programs in C or C++. Texts are
 * length-prefixed 8-bit strings: a length byte, then up to 255 characters. */
#ifndef AUREX32_H
#define AUREX32_H

#include <stdbool.h>
#include <stdint.h>

#include "W5DLIB.h"

#ifdef __cplusplus
extern "C" {
#endif

void Engine_Reset(void);
int32_t Engine_Open(uintptr_t Window, TW5DHandle* DriverHandle);
void Engine_Close(void);
void Engine_SendFloat(uint32_t First, float Value);
void Engine_SendMessage(uint32_t First, uint32_t Second);
bool Engine_OutputFiFo(void);
uint8_t Engine_FiFoSpaceUsed(void);
bool Engine_Open_DMA(uint16_t LengthInWords);
void Engine_Close_DMA(void);
bool Engine_Get_DMA(uint32_t Value, bool Restart);
/* Runs one script line and returns 0 on success, 1 for a line that cannot be parsed, 2 for a
   missing file and 3 to 6 for a download that failed. InComment is read as well as written: set it
   to false before the first line, then pass the same variable for each following line, so that a
   brace comment can span several. */
int32_t Engine_ExecuteScript(const uint8_t* Line, bool* InComment);
/* Runs the lines of a file in order, stops at the first result other than 0 and returns it. Lines
   gets the number of lines processed, the failing one included. It is 0 when the file cannot be
   opened. */
int32_t Engine_ExecuteScriptFile(const uint8_t* FileName, uint32_t* Lines);
void Engine_StartISA(void);
bool Engine_ISArunning(void);
bool Engine_Running(void);
void Engine_DirectMessage(uint32_t First, uint32_t Second);
uint16_t Engine_GetISAmessage(uint16_t* Buffer);
void Engine_GetError(uint8_t* Text);
void Engine_Start(void);
void Engine_Stop(void);
void Engine_SendWord(uint16_t Word);
uint16_t Engine_ReadWord(void);
void NVR_SetAddress(uint32_t Address);
uint32_t NVR_GetAddress(void);
void NVR_SetData(const uint8_t* Buffer, uint16_t Count);
void NVR_GetData(uint8_t* Buffer, uint16_t Count);
uint32_t NVR_CreateAudioMessage(uint32_t Key, uint32_t Value);
void NVR_StoreAudioMessage(uint32_t Address, uint32_t Value);
void NVR_CreateSnapshot(uint32_t Value, uint16_t Number);
void NVR_RetrieveSnapshot(uint32_t* Value, uint16_t* Number);
void NVR_CreateAutoSnap(uint32_t Value, uint16_t Number);
void NVR_RetrieveAutoSnap(uint32_t* Value, uint16_t* Number);
void NVR_StoreByte(uint32_t Address, uint8_t Value);
void NVR_WriteByte(uint8_t Value);
uint8_t NVR_ReadByte(void);
bool NVR_Detected(void);
bool NVR_Recovering(void);
void NVR_Update(void);
void NVR_StoreSnapshotIndex(uint16_t Index);
void NVR_RetrieveSnapshotIndex(uint16_t* Index);

#ifdef __cplusplus
}
#endif

#endif
