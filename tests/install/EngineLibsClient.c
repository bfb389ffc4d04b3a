/* A program of its own, in C, using the installed engine libraries through their headers: the
 * card simulator stands in for the card. */
#include <Aurex32.h>
#include <W5DLIB.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                          \
    do {                                                                          \
        if (!(condition)) {                                                       \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                           \
        }                                                                         \
    } while (0)

int main(void) {
    TW5DHandle driver = -1;
    CHECK(Engine_Open(0x4711, &driver) == 0);
    CHECK(driver != -1);
    CHECK(NVR_Detected());
    CHECK(!NVR_Recovering());

    NVR_SetAddress(0x123456);
    CHECK(NVR_GetAddress() == 0x123456);
    const uint8_t written[4] = {0xa1, 0xa2, 0xa3, 0xa4};
    uint8_t read[4] = {0, 0, 0, 0};
    NVR_SetAddress(100);
    NVR_SetData(written, 4);
    NVR_SetAddress(100);
    NVR_GetData(read, 4);
    CHECK(memcmp(read, written, 4) == 0);
    CHECK(NVR_GetAddress() == 104);

    /* A script line: a word to the message register. */
    const uint8_t line[] = "\x07" "0 W 1 5";
    bool inComment = false;
    CHECK(Engine_ExecuteScript(line, &inComment) == 0);
    uint8_t text[256];
    Engine_GetError(text);
    CHECK(text[0] == 0);

    /* W5DLIB straight, on the handle Aurex32 opened. */
    CHECK(W5D_ReverseByte(0x01) == 0x80);
    uint32_t flags = 0;
    CHECK(W5D_WriteControlFlags(&driver, 0x30) == 0);
    CHECK(W5D_ReadControlFlags(&driver, &flags) == 0);
    CHECK(flags == 0x30);

    Engine_Close();
    if (failures == 0) printf("engine libraries: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
