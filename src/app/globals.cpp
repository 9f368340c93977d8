#include "app/globals.h"

BYTE X = 0;
BYTE Y = 0;
BYTE I = 0;
STRING TEXT = "";
BYTE MBActive = 0;

void Globals_Reset_State() {
    X = 0;
    Y = 0;
    I = 0;
    TEXT[0] = 0;
    MBActive = 0;
}
