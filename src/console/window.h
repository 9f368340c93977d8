// Framed windows with a see-through shadow, and push buttons.
#pragma once

#include "system/types.h"

void DOS_Window(BYTE X1, BYTE Y1, BYTE X2, BYTE Y2, BYTE Ink, BYTE Paper, BYTE Shadow);
void DOS_Draw_Button_Shape(const char* Text, BYTE X, BYTE Y, BYTE Ink, BYTE Paper, BYTE Select, BYTE Flag,
                           BYTE Hotkey_Pos, BYTE Hotkey_Ink, BYTE Activity, BYTE Sleep_Ink, BYTE Sleep_Paper,
                           BYTE Select_Ink);
