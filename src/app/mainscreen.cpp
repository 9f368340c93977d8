#include "app/mainscreen.h"

// Placeholder until the main screen lands.
BYTE X = 0;
BYTE Y = 0;
BYTE I = 0;

void Draw_Main_Screen() {}
void Display_Selected() {}
void Display_DevOS() {}
void Display_Fast() {}
void Display_Double() {}
void Display_ReadMode() {}
void Display_WriteMode() {}
void Display_LPT() {}
void Display_Bank() {}
void Display_Address() {}
void Display_CommandLine() {}
void Display_7800_Special() {}
void Clear_Col() {}
