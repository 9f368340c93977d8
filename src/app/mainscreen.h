// The main screen and its field renderers.
#pragma once

#include "app/options.h"
#include "system/types.h"

void Draw_Main_Screen();
void Display_Selected();
// A flag option's value: Dev OS, Fast Transfer, Double Write, Read Mode, Write Addr.
void Display_Flag(Option_Id id);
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
