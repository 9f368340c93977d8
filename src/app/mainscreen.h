// The main screen and its field renderers.
#pragma once

#include "system/types.h"

extern BYTE X;
extern BYTE Y;
extern BYTE I;

void Draw_Main_Screen();
void Display_Selected();
void Display_DevOS();
void Display_Fast();
void Display_Double();
void Display_ReadMode();
void Display_WriteMode();
void Display_LPT();
void Display_Bank();
void Display_Address();
void Display_CommandLine();
void Display_7800_Special();
void Clear_Col();
