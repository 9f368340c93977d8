#include "app/options.h"

#include "app/settings.h"

const Grid_Column kGridColumns[2] = {
    {"                 VCS 2600                ", 2, 1, 11},
    {"          ATARI 7800         ", 49, 2, 14},
};

// clang-format off
const Option kOptions[Opt_Count] = {
    // look       label                   col row zone    field  lock hot press                left              right              value            texts        left key   right key  hex field   command line: form, name, value, help
    {Look_Field,  "Dev OS 0.1",           7,  17, 7,  22, 18, 5, 0, 0, Press_Any,              Act_Switch_DevOS, Act_Switch_DevOS,  &DevOS1,         activeOp,    {0, 0x3C}, {0, 0}, nullptr, 0, {Form_Switch, "dev-os",     nullptr,         "Dev OS 0.1, with the screen's locks", Changes_Both}},
    {Look_Field,  "Cart",                 28, 17, 28, 38, 33, 6, 0, 0, Press_Alone,            Act_Next_Type,    Act_Previous_Type, nullptr,         nullptr,     {'+', 0},  {'-', 0}, nullptr, 0, {Form_Type,   "type",       "CODE",          "the type a dump names; auto is TEST", Changes_Dump}},
    {Look_Field,  "Read Mode",            42, 17, 42, 59, 52, 8, 1, 0, Press_Any,              Act_Toggle,       Act_Toggle,        &ReadMode,       ReadModeOp,  {0, 0x3F}, {0, 0}, nullptr, 0, {Form_Choice, "read-mode",  "normal|bank",   "Read Mode of a dump", Changes_Dump}},
    {Look_Field,  "Fast Transfer",        4,  19, 4,  22, 18, 5, 1, 0, Press_Any,              Act_Toggle,       Act_Toggle,        &fast_transfert, activeOp,    {0, 0x3D}, {0, 0}, nullptr, 0, {Form_Switch, "fast",       nullptr,         "Fast Transfer", Changes_Both}},
    {Look_Field,  "Bank",                 28, 19, 28, 38, 33, 6, 1, 0, Press_Any,              Act_Edit_Bank,    Act_Edit_Bank,     nullptr,         nullptr,     {0, 0x42}, {0, 0}, Bank,    2, {Form_Hex,    "bank",       "HH",            "bank of a Read Mode Bank dump", Changes_Dump}},
    {Look_Field,  "Write Addr",           41, 19, 41, 59, 52, 8, 1, 0, Press_Any,              Act_Toggle,       Act_Toggle,        &WriteMode,      WriteModeOp, {0, 0x40}, {0, 0}, nullptr, 0, {Form_Choice, "write-addr", "auto|custom",   "Write Addr of a send", Changes_Send}},
    {Look_Field,  "Double Write",         5,  21, 5,  22, 18, 5, 1, 0, Press_Any,              Act_Toggle,       Act_Toggle,        &double_bank,    activeOp,    {0, 0x3E}, {0, 0}, nullptr, 0, {Form_Switch, "double",     nullptr,         "Double Write of a send", Changes_Send}},
    {Look_Field,  "Address",              25, 21, 25, 38, 33, 6, 1, 0, Press_Any,              Act_Edit_Address, Act_Edit_Address,  nullptr,         nullptr,     {0, 0x43}, {0, 0}, Address, 4, {Form_Hex,    "address",    "HHHH",          "address of a Bank dump or a Custom send", Changes_Both}},
    {Look_Field,  "LPT Port",             43, 21, 44, 58, 52, 8, 0, 0, Press_Alone,            Act_Next_Port,    Act_Previous_Port, nullptr,         nullptr,     {0, 0x41}, {0, 0x5A}, nullptr, 0, {Form_Port,   "port",       "1|2|3",         "LPT port", Changes_Both}},
    {Look_Button, "   Send File  ",       63, 17, 63, 76, 0,  0, 0, 3, Press_Any,              Act_Send,         Act_Send,          nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
    {Look_Button, " Cart Dumping ",       63, 19, 63, 76, 0,  0, 0, 1, Press_Any,              Act_Dump,         Act_Dump,          nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
    {Look_Button, "   Reset LPT  ",       63, 21, 63, 76, 0,  0, 0, 3, Press_Any,              Act_Reset_Port,   Act_Reset_Port,    nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
    {Look_Mark,   "Display Command Line", 30, 24, 30, 49, 0,  0, 0, 0, Press_Any,              Act_Switch_Echo,  Act_Switch_Echo,   nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
    {Look_Mark,   "Quit",                 73, 24, 73, 76, 0,  0, 0, 0, Press_Released_Columns, Act_Quit,         Act_Quit,          nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
    {Look_Mark,   "[-]",                  1,  0,  2,  2,  0,  0, 0, 0, Press_Released,         Act_Quit,         Act_Quit,          nullptr,         nullptr,     {0, 0},    {0, 0}, nullptr, 0, {Form_None,   nullptr,      nullptr,         nullptr, Changes_None}},
};
// clang-format on
