// Text output on the colour text screen: cells of the active page, the cursor,
// the blink mode, page copies and the vertical retrace.
#pragma once

#include <initializer_list>

#include "system/types.h"

extern BYTE DOS_Ink;    // 15 at start
extern BYTE DOS_Paper;  // 4 at start

void DOS_Cls();
void DOS_Bar(BYTE X1, BYTE Y1, BYTE X2, BYTE Y2, BYTE Ch);
void DOS_Print(std::initializer_list<const char*> strings);
// Prints like DOS_Print, but every character, the teletype's controls (bell,
// backspace, line feed, carriage return) among them, is drawn as its glyph in
// its own cell in the current colours: for names and the lines that hold them,
// whose bytes must never move the cursor or ring.
void DOS_Print_Name(std::initializer_list<const char*> strings);
// Prints a message of any length from the cursor as DOS_Print_Name does, in
// rows broken at blanks: no word is cut at the screen's edge (only one longer
// than a row), no row starts with the blank it was broken at, and each row
// ends with a line break (a row filled to its end has taken the cursor on).
// The last `keep` characters, a question such as "Replace it? (Y/N)", stay
// on one row where they fit on one.
void DOS_Print_Wrapped(const char* text, WORD keep = 0);
void DOS_Set_Char(BYTE X, BYTE Y, BYTE Ch);
void DOS_Set_Curs(BYTE X, BYTE Y);
BYTE DOS_Get_Curs_X();
void DOS_Curs_On();
void DOS_Curs_Off();
void DOS_Blink_On();
void DOS_Blink_Off();
BYTE DOS_Get_Page();
void DOS_Copy_Page(BYTE Dest, BYTE Source);
void Wait_Retrace();
// The screen a program run from Tolvane starts on: white on black, cleared
// at the next retrace, the cursor at the top-left corner.
void Clear_For_Program();
