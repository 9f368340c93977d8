#include "app/mainscreen.h"

#include "app/mainloop.h"
#include "app/settings.h"
#include "app/transfer.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "system/strings.h"

BYTE X = 0;
BYTE Y = 0;
BYTE I = 0;

namespace {

constexpr BYTE kFullBlock = 0xDB;

// The grid's labels by row; the 7800 labels that Dev OS greys are drawn by
// Display_7800_Special, so their rows have none here.
struct Grid_Row {
    const char* vcs;
    const char* atari;
};
const Grid_Row kGridRows[10] = {
    {"2K Game", "16K Game"},
    {"4K Game", "32K Game"},
    {"Pitfall II", "48K Game"},
    {"F8 Bankswitch Game (Atari Standard 8K)", nullptr},
    {"E0 Bankswitch Game (Parker Brothers)", nullptr},
    {"FA Bankswitch Game (CBS)", nullptr},
    {"F6 Bankswitch Game (Atari Standard 16K)", "Super Game 128K"},
    {"E7 Bankswitch Game (M-Network)", nullptr},
    {"F4 Bankswitch Game (Atari Standard 32K)", nullptr},
    {"F0 Bankswitch Game (Megaboy)", "Auto Detect (2600/7800)"},
};

// A grid row is one string from column 4, blanks carrying it to the 7800
// label at column 51.
void Compose_Grid_Row(char* row, const Grid_Row& labels) {
    Str_Copy(row, labels.vcs);
    if (labels.atari == nullptr) return;
    Str_Complement_Right(row, 51 - 4, ' ');
    Str_Add(row, {labels.atari, nullptr});
}

const char kTitle[] = "Tolvane - Version 1.0";
const char kNotice[] = "  Tolvane 1.0 (C) 2026  ";  // fills the 24 cells from column 54
static_assert(sizeof(kNotice) - 1 == 24);

// The value fields' ink: dark grey marks an option that Dev OS locks.
BYTE Field_Ink(bool locked_by_devos) { return locked_by_devos && DevOS1 == 1 ? 8 : 15; }

// Prints one value field in paper 3 with the mouse pointer kept off it.
// The text is padded with blanks to the field's width, so that a short value
// from a damaged settings file still covers the whole field.
void Print_Field(BYTE col, BYTE row, BYTE width, bool locked_by_devos, std::initializer_list<const char*> pieces) {
    STRING text = "";
    Str_Add(text, pieces);
    Str_Complement_Right(text, width, ' ');
    text[width] = 0;
    DOS_Paper = 3;
    DOS_Ink = Field_Ink(locked_by_devos);
    DOS_Mouse_Off();
    DOS_Set_Curs(col, row);
    DOS_Print({text, nullptr});
    DOS_Mouse_On();
}

// The settings loader keeps every flag at 0 or 1, the two entries of each list.
const char* Option_Text(const char* const* list, BYTE value) { return list[value]; }

BYTE Marker_Col() { return static_cast<BYTE>(BankCol * 47 + 1); }
BYTE Marker_Row() { return static_cast<BYTE>(BankRow + 5); }

void Print_Marker(BYTE col, BYTE row) {
    DOS_Ink = 15;
    DOS_Paper = 15;
    DOS_Set_Curs(col, row);
    DOS_Print({"->", nullptr});
}

void Draw_Buttons() {
    DOS_Draw_Button_Shape("   Send File  ", 63, 17, 15, 5, 0, 2, 3, 14, 1, 1, 1, 1);
    DOS_Draw_Button_Shape(" Cart Dumping ", 63, 19, 15, 5, 0, 2, 1, 14, 1, 1, 1, 1);
    DOS_Draw_Button_Shape("   Reset LPT  ", 63, 21, 15, 5, 0, 2, 3, 14, 1, 1, 1, 1);
}

}  // namespace

void Clear_Col() {
    DOS_Ink = 7;
    DOS_Bar(1, 5, 2, 14, kFullBlock);
    DOS_Bar(48, 5, 49, 14, kFullBlock);
}

void Display_Selected() {
    // The settings loader keeps BankCol 0 to 1 and BankRow 0 to 9, so this stays inside the table.
    Str_Copy(BankModeName, BankModeOp[BankRow * 2 + BankCol]);
    DOS_Paper = 3;
    DOS_Ink = 15;
    DOS_Mouse_Off();
    DOS_Set_Curs(33, 17);
    DOS_Print({" ", BankModeName, " ", nullptr});
    Clear_Col();
    Print_Marker(Marker_Col(), Marker_Row());
    DOS_Mouse_On();
    MBActive = 1;
}

void Display_DevOS() {
    Print_Field(18, 17, 5, false, {Option_Text(activeOp, DevOS1), nullptr});
    MBActive = 1;
}

void Display_Fast() {
    Print_Field(18, 19, 5, true, {Option_Text(activeOp, fast_transfert), nullptr});
    MBActive = 1;
}

void Display_Double() {
    Print_Field(18, 21, 5, true, {Option_Text(activeOp, double_bank), nullptr});
    MBActive = 1;
}

void Display_ReadMode() {
    Print_Field(52, 17, 8, true, {Option_Text(ReadModeOp, ReadMode), nullptr});
    MBActive = 1;
}

void Display_WriteMode() {
    Print_Field(52, 19, 8, true, {Option_Text(WriteModeOp, WriteMode), nullptr});
    MBActive = 1;
}

void Display_LPT() {
    Num_To_String(TEXT, LPT);
    Print_Field(52, 21, 8, false, {"  LPT", TEXT, "  ", nullptr});
    MBActive = 1;
}

void Display_Bank() { Print_Field(33, 19, 6, true, {"  ", Bank, "  ", nullptr}); }

void Display_Address() { Print_Field(33, 21, 6, true, {" ", Address, " ", nullptr}); }

void Display_CommandLine() {
    DOS_Paper = 4;
    DOS_Ink = 15;
    DOS_Mouse_Off();
    DOS_Set_Curs(30, 24);
    DOS_Print({CommandLine == 1 ? "Display Command  ine" : "  Hide Command  ine ", nullptr});
    DOS_Ink = 14;
    DOS_Set_Curs(CommandLine == 1 ? 46 : 45, 24);
    DOS_Print({"L", nullptr});
    DOS_Mouse_On();
}

void Display_7800_Special() {
    DOS_Paper = 7;
    DOS_Ink = DevOS1 == 1 ? 8 : 1;
    DOS_Mouse_Off();
    DOS_Set_Curs(51, 8);
    DOS_Print({"Absolute E. Bankswitch Game", nullptr});
    DOS_Set_Curs(51, 9);
    DOS_Print({"Activision Bankswitch Game", nullptr});
    DOS_Set_Curs(51, 10);
    DOS_Print({"Super Game 64K", nullptr});
    DOS_Set_Curs(51, 12);
    DOS_Print({"Super Game 144K", nullptr});
    DOS_Mouse_On();
}

void Draw_Main_Screen() {
    DOS_Curs_Off();

    DOS_Ink = 7;
    DOS_Paper = 7;
    DOS_Bar(0, 1, 79, 23, kFullBlock);
    DOS_Ink = 4;
    DOS_Bar(0, 0, 79, 0, kFullBlock);
    DOS_Bar(0, 24, 79, 24, kFullBlock);

    DOS_Paper = 1;
    DOS_Ink = 11;
    DOS_Set_Curs(2, 3);
    DOS_Print({"                 VCS 2600                ", nullptr});
    DOS_Paper = 2;
    DOS_Ink = 14;
    DOS_Set_Curs(49, 3);
    DOS_Print({"          ATARI 7800         ", nullptr});

    DOS_Paper = 7;
    DOS_Ink = 1;
    for (Y = 0; Y < 10; ++Y) {
        STRING row;
        Compose_Grid_Row(row, kGridRows[Y]);
        DOS_Set_Curs(4, static_cast<BYTE>(Y + 5));
        DOS_Print({row, nullptr});
    }

    DOS_Ink = 0;
    DOS_Set_Curs(4, 17);
    DOS_Print({"   Dev OS 0.1           Cart          Read Mode", nullptr});
    DOS_Set_Curs(4, 19);
    DOS_Print({"Fast Transfer           Bank         Write Addr", nullptr});
    DOS_Set_Curs(4, 21);
    DOS_Print({" Double Write        Address           LPT Port", nullptr});

    Display_7800_Special();
    Draw_Buttons();

    X = Marker_Col();
    Y = Marker_Row();
    Print_Marker(X, Y);

    DOS_Ink = 15;
    DOS_Paper = 3;
    Display_DevOS();
    Display_Fast();
    Display_Double();
    Display_Selected();
    Display_LPT();
    Display_ReadMode();
    Display_WriteMode();
    Display_Bank();
    Display_Address();

    DOS_Ink = 14;
    DOS_Paper = 4;
    DOS_Set_Curs(1, 0);
    DOS_Print({"[-]", nullptr});
    DOS_Set_Curs(6, 0);
    DOS_Print({kTitle, nullptr});
    DOS_Set_Curs(54, 0);
    DOS_Print({kNotice, nullptr});
    DOS_Ink = 15;
    DOS_Set_Curs(74, 24);
    DOS_Print({"uit", nullptr});
    DOS_Ink = 14;
    DOS_Set_Curs(73, 24);
    DOS_Print({"Q", nullptr});

    Display_CommandLine();
}
