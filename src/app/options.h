// The main screen's controls: the two columns of the type grid, and the
// options, buttons and marks below it. For each: where it is drawn, where the
// mouse takes it, whether Dev OS locks it, what its clicks do and the keys
// that do the same. The screen is drawn from these tables and the main loop
// acts from them, so that a control is drawn where it is clicked and a key
// does exactly what the click does.
#pragma once

#include "system/types.h"

// The grid's rows 0 to 9 stand on screen rows 5 to 14.
constexpr BYTE kGridTop = 5;

// A column of the type grid. Its mouse zone is the columns of its header, on
// the grid's ten rows.
struct Grid_Column {
    const char* header;
    BYTE col;
    BYTE paper;
    BYTE ink;
};
extern const Grid_Column kGridColumns[2];  // by BankCol: VCS 2600, ATARI 7800

enum Option_Action : BYTE {
    Act_Next_Type,
    Act_Previous_Type,
    Act_Switch_DevOS,
    Act_Toggle,
    Act_Next_Port,
    Act_Previous_Port,
    Act_Edit_Bank,
    Act_Edit_Address,
    Act_Send,
    Act_Dump,
    Act_Reset_Port,
    Act_Switch_Echo,
    Act_Quit,
};

// The presses a control takes; every one only while no action has taken the
// press that is down (MBActive 0).
enum Option_Press : BYTE {
    Press_Any,              // any buttons: the left action
    Press_Alone,            // the left button alone: the left action; the right alone: the right action
    Press_Released,         // the left button alone, acting once it is up over the control
    Press_Released_Columns, // the same, with the release counted anywhere on the control's columns
};

enum Option_Look : BYTE {
    Look_Field,   // a label on the label rows and a value field in paper 3
    Look_Button,  // a push button
    Look_Mark,    // text drawn by its own renderer at its place
};

// A key that works a control as a click does: a character, or an extended
// key by its scan code with character 0; {0, 0} for none.
struct Option_Key {
    BYTE ch;
    BYTE scan;
};

// How the command line gives an option's setting, for this run only.
enum Option_Form : BYTE {
    Form_None,    // not a setting of the command line
    Form_Switch,  // --NAME sets it to 1, --no-NAME to 0
    Form_Choice,  // --NAME WORD: one of its two value texts, without blanks or case
    Form_Type,    // --NAME CODE: a code of the type grid
    Form_Port,    // --NAME N: the port's number
    Form_Hex,     // --NAME H...: up to hex_digits hexadecimal digits
};

// The transfers whose tail a setting changes: a command that makes only one
// of them takes only the options that change it.
enum Option_Changes : BYTE {
    Changes_None = 0,
    Changes_Send = 1,
    Changes_Dump = 2,
    Changes_Both = 3,
};

// The option as the command line, its --help, the manual and the completion name it.
struct Option_Word {
    Option_Form form;
    const char* name;   // without the leading --
    const char* value;  // what --help shows for the value, or null
    const char* help;
    Option_Changes changes;
};

struct Option {
    Option_Look look;
    const char* label;  // the label, or the button's face
    BYTE label_col;
    BYTE row;
    BYTE from_col;  // the mouse zone, on the row
    BYTE to_col;
    BYTE field_col;  // the value field
    BYTE field_width;
    BYTE devos_locks;  // 1: with Dev OS on the value is grey and the control does nothing
    BYTE hotkey_pos;   // the button's hot-key letter
    Option_Press press;
    Option_Action left;
    Option_Action right;
    BYTE* value;                // a flag option's setting, 0 or 1
    const char* const* texts;   // a flag option's value texts
    Option_Key left_key;        // does the left action
    Option_Key right_key;       // does the right action
    char* hex_value;            // a hexadecimal field's setting
    BYTE hex_digits;
    Option_Word word;
};

enum Option_Id : BYTE {
    Opt_DevOS,
    Opt_Cart,
    Opt_ReadMode,
    Opt_Fast,
    Opt_Bank,
    Opt_WriteMode,
    Opt_Double,
    Opt_Address,
    Opt_LPT,
    Opt_Send,
    Opt_Dump,
    Opt_Reset,
    Opt_Echo,
    Opt_Quit,
    Opt_Close,
    Opt_Count
};

// By Option_Id; the fields of each label row stand left to right.
extern const Option kOptions[Opt_Count];
