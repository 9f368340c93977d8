#include "app/settings.h"

#include "system/strings.h"

// Placeholder until the settings file lands: the defaults only.
BYTE BankCol = 1;
BYTE BankRow = 9;
BYTE LPT = 1;
BYTE DevOS1 = 0;
BYTE double_bank = 0;
BYTE fast_transfert = 1;
BYTE ReadMode = 0;
BYTE WriteMode = 0;
STRING Bank = "00";
STRING Address = "F000";
BYTE CommandLine = 0;
STRING BankModeName = "";
BYTE BankModeSelected = 255;
const char* const BankModeOp[21] = {"262K", "7816", "264K", "7832", "26P2", "7848", "26F8", "78AB", "26E0", "78AC",
                                    "26FA", "78S4", "26F6", "78SG", "26E7", "78S9", "26F4", "    ", "26F0", "TEST",
                                    nullptr};
const char* const activeOp[3] = {"  NO ", " YES ", nullptr};
const char* const ReadModeOp[3] = {" Normal ", "  Bank  ", nullptr};
const char* const WriteModeOp[3] = {"  Auto  ", " Custom ", nullptr};
WORD File_Handle = 0;

void Load_Config() {}
void Save_Config() {}
void Settings_Reset_State() {}
