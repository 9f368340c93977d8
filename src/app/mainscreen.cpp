#include "app/mainscreen.h"

#include "app/globals.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/version.h"
#include "console/input.h"
#include "console/screen.h"
#include "console/window.h"
#include "rom/cart_types.h"
#include "system/strings.h"

namespace {

constexpr BYTE kFullBlock = 0xDB;

// The grid's label column for each console's column of types.
constexpr BYTE kLabelCols[2] = {4, 51};

// A grid row is one string from column 4: the VCS 2600 label, and blanks
// carrying it to the 7800 label at column 51 when that label is always drawn
// alike; the labels that Dev OS greys are drawn by Display_7800_Special.
void Compose_Grid_Row(char* text, BYTE row) {
    const rom::CartType* vcs = rom::cart_type_at(0, row);
    Str_Copy(text, vcs != nullptr ? vcs->label : "");
    const rom::CartType* atari = rom::cart_type_at(1, row);
    if (atari == nullptr || !atari->devos) return;
    Str_Complement_Right(text, kLabelCols[1] - kLabelCols[0], ' ');
    Str_Add(text, {atari->label, nullptr});
}

// The notice fills the 24 cells from column 54.
constexpr BYTE kNoticeWidth = 24;

// The value fields' ink: dark grey marks an option that Dev OS locks.
BYTE Field_Ink(const Option& option) { return option.devos_locks == 1 && DevOS1 == 1 ? 8 : 15; }

// Prints one option's value field in paper 3 with the mouse pointer kept off
// it. The text is padded with blanks to the field's width, so that a short
// value from a damaged settings file still covers the whole field.
void Print_Field(Option_Id id, std::initializer_list<const char*> pieces) {
    const Option& option = kOptions[id];
    STRING text = "";
    Str_Add(text, pieces);
    Str_Complement_Right(text, option.field_width, ' ');
    text[option.field_width] = 0;
    DOS_Paper = 3;
    DOS_Ink = Field_Ink(option);
    DOS_Mouse_Off();
    DOS_Set_Curs(option.field_col, option.row);
    DOS_Print({text, nullptr});
    DOS_Mouse_On();
}

// A label row is one string from column 4: each field's label at its column,
// blanks between them.
constexpr BYTE kLabelRowCol = 4;
void Compose_Label_Row(char* text, BYTE row) {
    Str_Copy(text, "");
    for (const Option& option : kOptions) {
        if (option.look != Look_Field || option.row != row) continue;
        Str_Complement_Right(text, static_cast<BYTE>(option.label_col - kLabelRowCol), ' ');
        Str_Add(text, {option.label, nullptr});
    }
}

BYTE Marker_Col() { return static_cast<BYTE>(BankCol * 47 + 1); }
BYTE Marker_Row() { return static_cast<BYTE>(BankRow + kGridTop); }

void Print_Marker(BYTE col, BYTE row) {
    DOS_Ink = 15;
    DOS_Paper = 15;
    DOS_Set_Curs(col, row);
    DOS_Print({"->", nullptr});
}

void Draw_Buttons() {
    for (const Option& option : kOptions) {
        if (option.look != Look_Button) continue;
        DOS_Draw_Button_Shape(option.label, option.label_col, option.row, 15, 5, 0, 2, option.hotkey_pos, 14, 1, 1, 1,
                              1);
    }
}

}  // namespace

void Clear_Col() {
    DOS_Ink = 7;
    DOS_Bar(1, 5, 2, 14, kFullBlock);
    DOS_Bar(48, 5, 49, 14, kFullBlock);
}

void Display_Selected() {
    // The settings loader keeps BankCol 0 to 1 and BankRow 0 to 9, so this stays inside the table.
    Str_Copy(BankModeName, Bank_Mode_Code(BankCol, BankRow));
    DOS_Paper = 3;
    DOS_Ink = 15;
    DOS_Mouse_Off();
    DOS_Set_Curs(kOptions[Opt_Cart].field_col, kOptions[Opt_Cart].row);
    DOS_Print({" ", BankModeName, " ", nullptr});
    Clear_Col();
    Print_Marker(Marker_Col(), Marker_Row());
    DOS_Mouse_On();
    MBActive = 1;
}

void Display_Flag(Option_Id id) {
    // The settings loader keeps every flag at 0 or 1, the two entries of each list.
    Print_Field(id, {kOptions[id].texts[*kOptions[id].value], nullptr});
    MBActive = 1;
}

void Display_DevOS() { Display_Flag(Opt_DevOS); }

void Display_Fast() { Display_Flag(Opt_Fast); }

void Display_Double() { Display_Flag(Opt_Double); }

void Display_ReadMode() { Display_Flag(Opt_ReadMode); }

void Display_WriteMode() { Display_Flag(Opt_WriteMode); }

void Display_LPT() {
    Num_To_String(TEXT, LPT);
    Print_Field(Opt_LPT, {"  LPT", TEXT, "  ", nullptr});
    MBActive = 1;
}

void Display_Bank() { Print_Field(Opt_Bank, {"  ", Bank, "  ", nullptr}); }

void Display_Address() { Print_Field(Opt_Address, {" ", Address, " ", nullptr}); }

void Display_CommandLine() {
    // Both labels are 20 characters, so either covers the other; the L stands
    // apart in yellow.
    const Option& label = kOptions[Opt_Echo];
    DOS_Paper = 4;
    DOS_Ink = 15;
    DOS_Mouse_Off();
    DOS_Set_Curs(label.label_col, label.row);
    DOS_Print({CommandLine == 1 ? "Display Command  ine" : "  Hide Command  ine ", nullptr});
    DOS_Ink = 14;
    DOS_Set_Curs(static_cast<BYTE>(label.label_col + (CommandLine == 1 ? 16 : 15)), label.row);
    DOS_Print({"L", nullptr});
    DOS_Mouse_On();
}

void Display_7800_Special() {
    DOS_Paper = 7;
    DOS_Ink = DevOS1 == 1 ? 8 : 1;
    DOS_Mouse_Off();
    for (const rom::CartType& type : rom::cart_types()) {
        if (type.devos) continue;
        DOS_Set_Curs(kLabelCols[type.col], static_cast<BYTE>(type.row + kGridTop));
        DOS_Print({type.label, nullptr});
    }
    DOS_Mouse_On();
}

namespace {

// Grey paper, with the red bars of the title and the bottom row.
void Draw_Background() {
    DOS_Ink = 7;
    DOS_Paper = 7;
    DOS_Bar(0, 1, 79, 23, kFullBlock);
    DOS_Ink = 4;
    DOS_Bar(0, 0, 79, 0, kFullBlock);
    DOS_Bar(0, 24, 79, 24, kFullBlock);
}

// The column headers and the ten rows of cartridge types.
void Draw_Type_Grid() {
    for (const Grid_Column& column : kGridColumns) {
        DOS_Paper = column.paper;
        DOS_Ink = column.ink;
        DOS_Set_Curs(column.col, 3);
        DOS_Print({column.header, nullptr});
    }
    DOS_Paper = 7;
    DOS_Ink = 1;
    for (Y = 0; Y < 10; ++Y) {
        STRING row;
        Compose_Grid_Row(row, Y);
        DOS_Set_Curs(4, static_cast<BYTE>(Y + kGridTop));
        DOS_Print({row, nullptr});
    }
}

void Draw_Option_Labels() {
    DOS_Ink = 0;
    for (BYTE row : {17, 19, 21}) {
        STRING labels;
        Compose_Label_Row(labels, row);
        DOS_Set_Curs(kLabelRowCol, row);
        DOS_Print({labels, nullptr});
    }
}

void Draw_Option_Values() {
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
}

// The close box, the title and the notice on the red top bar.
void Draw_Title_Bar() {
    DOS_Ink = 14;
    DOS_Paper = 4;
    DOS_Set_Curs(kOptions[Opt_Close].label_col, kOptions[Opt_Close].row);
    DOS_Print({kOptions[Opt_Close].label, nullptr});
    DOS_Set_Curs(6, 0);
    DOS_Print({"Tolvane - Version ", Version, nullptr});
    STRING notice = "";
    Str_Add(notice, {"  Tolvane ", Version, " (C) 2026", nullptr});
    Str_Complement_Right(notice, kNoticeWidth, ' ');
    notice[kNoticeWidth] = 0;
    DOS_Set_Curs(54, 0);
    DOS_Print({notice, nullptr});
}

// Quit on the bottom bar, its hot key in yellow.
void Draw_Quit_Label() {
    const Option& quit = kOptions[Opt_Quit];
    DOS_Ink = 15;
    DOS_Set_Curs(static_cast<BYTE>(quit.label_col + 1), quit.row);
    DOS_Print({quit.label + 1, nullptr});
    DOS_Ink = 14;
    DOS_Set_Curs(quit.label_col, quit.row);
    DOS_Print({"Q", nullptr});
}

}  // namespace

void Draw_Main_Screen() {
    DOS_Curs_Off();
    Draw_Background();
    Draw_Type_Grid();
    Draw_Option_Labels();
    Display_7800_Special();
    Draw_Buttons();
    X = Marker_Col();
    Y = Marker_Row();
    Print_Marker(X, Y);
    Draw_Option_Values();
    Draw_Title_Bar();
    Draw_Quit_Label();
    Display_CommandLine();
}
