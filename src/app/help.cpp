#include "app/help.h"

#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "system/strings.h"

namespace {

// The window's corners; its shadow takes the two columns to the right and
// the row below, all on the screen.
constexpr BYTE kLeft = 2;
constexpr BYTE kTop = 1;
constexpr BYTE kRight = 77;
constexpr BYTE kBottom = 22;
constexpr BYTE kTextCol = 4;
constexpr BYTE kFirstLine = 3;
constexpr BYTE kPromptRow = 21;

const char kTitle[] = "   Keys and Clicks   ";
const char kPrompt[] = "*** Press a Key to Close ***";

// Lines that start in their first cell are headings, in yellow; the others
// are indented and white. Each keeps a blank cell before the right border.
constexpr const char* kLines[] = {
    "Main screen: click a field or a button, or press its key",
    "  S  Send File            C  Cart Dumping            Q  Quit",
    "  a  send the file last sent or dumped again, with the settings now",
    "  R  Reset LPT  L  show/hide command line  T  that file in the emulator",
    "  Arrows, Home, End  cartridge type (-t of a dump)   +  -  next, back",
    "  F2  Dev OS 0.1         F3  Fast Transfer: -f    F4  Double Write: -d",
    "  F5  Read Mode Bank: a dump reads bank Bank from Address (-n -w)",
    "  F6  Write Addr Custom: a send writes from Address (-w)",
    "  F7  LPT Port up, Shift+F7 down (-l)   F8  Bank   F9  Address",
    "  Left and right clicks on Cart and on LPT Port step up and down.",
    "Dev OS 0.1 on: Fast Transfer, Double Write, Read Mode, Write Addr,",
    "  Bank and Address are off and locked (grey), as are four 7800 types.",
    "File selector: T tries the file under the cursor in the emulator",
    "  Tab, Shift+Tab  focus      Up, Down, PgUp, PgDn, Home, End  the list",
    "  Enter  open or choose      P Path  O Ok  A to F Disk  Q or Esc  Quit",
    "  The wheel over it scrolls the list; F1 empties the path being edited.",
    "F1 or ?  this page",
};
static_assert(kFirstLine + sizeof(kLines) / sizeof(kLines[0]) <= kPromptRow - 1);

constexpr bool Lines_Keep_Off_The_Border() {
    for (const char* line : kLines) {
        int length = 0;
        while (line[length] != '\0') ++length;
        if (kTextCol + length > kRight - 1) return false;
    }
    return true;
}
static_assert(Lines_Keep_Off_The_Border());

void Print_At(BYTE col, BYTE row, const char* text) {
    DOS_Set_Curs(col, row);
    DOS_Print({text, nullptr});
}

void Draw_Page() {
    DOS_Window(kLeft, kTop, kRight, kBottom, 15, 1, 1);
    DOS_Ink = 15;
    DOS_Paper = 1;
    const BYTE middle = (kLeft + kRight + 1) / 2;
    Print_At(static_cast<BYTE>(middle - Str_Len(kTitle) / 2), kTop, kTitle);
    BYTE row = kFirstLine;
    for (const char* line : kLines) {
        DOS_Ink = line[0] == ' ' ? 15 : 14;
        Print_At(kTextCol, row++, line);
    }
    DOS_Ink = 11;
    Print_At(static_cast<BYTE>(middle - Str_Len(kPrompt) / 2), kPromptRow, kPrompt);
}

}  // namespace

void Show_Help() {
    const BYTE ink = DOS_Ink;
    const BYTE paper = DOS_Paper;
    // The screen under the page is kept on page 7, as the file selector keeps it.
    DOS_Mouse_Off();
    DOS_Copy_Page(7, DOS_Get_Page());
    Draw_Page();
    DOS_Mouse_On();
    // A key typed before the page showed does not close it unseen.
    Clear_Key();
    Wait_Key();
    DOS_Mouse_Off();
    DOS_Copy_Page(DOS_Get_Page(), 7);
    DOS_Mouse_On();
    DOS_Ink = ink;
    DOS_Paper = paper;
}
