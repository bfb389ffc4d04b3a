/* W5DLIB: user-mode access to the engine card's driver, for programs in C or C++. Each call is
 * one request on the device; the caller owns the handle and the ring descriptors. Request
 * blocks and ring fields carry addresses at the native width. */
#ifndef W5DLIB_H
#define W5DLIB_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Passed by address to the calls below; only W5D_OpenDriver stores a new value in it. */
typedef intptr_t TW5DHandle;

/* The ring descriptor the caller keeps and the driver fills. */
typedef struct TW5DRing {
    /* Owned by the caller. The setup call stores only its address, so it must outlive the use of
       the ring. */
    uint8_t* Buffer;
    /* Counted in elements, not bytes: a ring of 16-bit elements needs a buffer of twice this many
       bytes. */
    uint32_t Size;
    /* Next element to take, moved on by the W5D_FifoRead calls; the ring is empty when it equals
       WriteIndex. */
    uint32_t ReadIndex;
    uint32_t WriteIndex;
    /* Index at which reading goes back to 0. A value of 0 or above Size counts as Size. */
    uint32_t WrapCount;
    /* Created by the setup call; 0 again when the driver refuses the setup. */
    uintptr_t Event;
    /* Bytes per element, 1 or 2, set by the setup call. Read with the W5D_FifoRead call of the
       same width. */
    uint32_t ElementWidth;
} TW5DRing;

/* Returns 1 on success and 0 on failure, the reverse of the calls that return uint32_t, where 0 is
   success. */
int32_t W5D_OpenDriver(TW5DHandle* h);
int32_t W5D_CloseDriver(TW5DHandle* h);
/* Value is stored only on success, so the caller's variable keeps its content after an error. */
uint32_t W5D_ReadPort8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t* Value);
uint32_t W5D_WritePort8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t Value);
uint32_t W5D_ReadPortBuf8(TW5DHandle* h, uint32_t Port, uint8_t Register, uint8_t* Buffer, uint32_t Count);
uint32_t W5D_WritePortBuf8(TW5DHandle* h, uint32_t Port, uint8_t Register, const uint8_t* Buffer, uint32_t Count);
uint32_t W5D_ReadPort16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t* Value);
uint32_t W5D_WritePort16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t Value);
/* Count is in 16-bit words here, in bytes for the 8-bit pair. */
uint32_t W5D_ReadPortBuf16(TW5DHandle* h, uint32_t Port, uint8_t Register, uint16_t* Buffer, uint32_t Count);
uint32_t W5D_WritePortBuf16(TW5DHandle* h, uint32_t Port, uint8_t Register, const uint16_t* Buffer, uint32_t Count);
uint32_t W5D_StartDMA(TW5DHandle* h, uint32_t Value);
uint32_t W5D_GetDMAdata(TW5DHandle* h, uint32_t Value);
uint32_t W5D_WriteAudioEngineMessage(TW5DHandle* h, uint32_t First, uint32_t Second);
/* Result may be null when the answer is not wanted. */
uint32_t W5D_StopDMA(TW5DHandle* h, uintptr_t Value, uint32_t* Result);
uint32_t W5D_SetupTimeCodeFifo(TW5DHandle* h, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size);
/* False when nothing can be taken; Value is then left alone. */
bool W5D_FifoRead8(TW5DRing* Ring, uint8_t* Value);
uint32_t W5D_WriteTimeCodeFifo(TW5DHandle* h, const uint8_t* Data, uint32_t Count);
uint32_t W5D_SetupIsaStreamFifo(TW5DHandle* h, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size);
uint32_t W5D_ReadControlFlags(TW5DHandle* h, uint32_t* Flags);
uint32_t W5D_WriteControlFlags(TW5DHandle* h, uint32_t Flags);
uint32_t W5D_SetupSerialFifo(TW5DHandle* h, uint32_t SerialPort, TW5DRing* Ring, uint8_t* Buffer, uint32_t Size);
uint8_t W5D_ReverseByte(uint8_t Value);
uint32_t W5D_Flash(TW5DHandle* h, const char* Path);
uint32_t W5D_WriteSerialFifo(TW5DHandle* h, uint32_t SerialPort, const uint8_t* Data, uint32_t Count);
bool W5D_FifoRead16(TW5DRing* Ring, uint16_t* Value);
uint32_t W5D_FlushTimeCodeUmFifo(TW5DHandle* h);
uint32_t W5D_FlushTimeCodeKmFifo(TW5DHandle* h);
uint32_t W5D_FlushSerialUmFifo(TW5DHandle* h, uint32_t SerialPort);
uint32_t W5D_FlushSerialKmFifo(TW5DHandle* h, uint32_t SerialPort);
uint32_t W5D_FlushIsaStreamUmFifo(TW5DHandle* h);
uint32_t W5D_FlushAudioEngKmFifo(TW5DHandle* h);
uint32_t W5D_FlushAudioEngHpKmFifo(TW5DHandle* h);
uint32_t W5D_WriteAudioEngineMessageHp(TW5DHandle* h, uint32_t First, uint32_t Second);
uint32_t W5D_SpaceSerialFifo(TW5DHandle* h, uint32_t SerialPort, uint32_t* Space);
uint32_t W5D_ForceFlowControl(TW5DHandle* h);
uint32_t W5D_SetEventFlags(TW5DHandle* h, uint32_t Flags);
uint32_t W5D_GetEventFlags(TW5DHandle* h, uint32_t* Flags);
uint32_t W5D_SpaceAudioEngFifo(TW5DHandle* h, uint32_t* Space);
uint32_t W5D_SpaceAudioEngHpFifo(TW5DHandle* h, uint32_t* Space);
uint32_t W5D_SpaceTimeCodeFifo(TW5DHandle* h, uint32_t* Space);

#ifdef __cplusplus
}
#endif

#endif
