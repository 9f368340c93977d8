// The settings, the cartridge-type table, the option texts and TOLVANE.CFG.
#pragma once

#include "system/types.h"

extern BYTE BankCol;
extern BYTE BankRow;
extern BYTE LPT;
extern BYTE DevOS1;
extern BYTE double_bank;
extern BYTE fast_transfert;
extern BYTE ReadMode;
extern BYTE WriteMode;
extern STRING Bank;
extern STRING Address;
extern BYTE CommandLine;

extern STRING BankModeName;
extern BYTE BankModeSelected;

extern const char* const BankModeOp[21];
extern const char* const activeOp[3];
extern const char* const ReadModeOp[3];
extern const char* const WriteModeOp[3];

extern WORD File_Handle;

void Load_Config();
void Save_Config();
// After the save: one line on what became of a damaged settings file, or
// nullptr when the file was whole.
const char* Settings_File_Notice();

// Every setting at its default: at program start, and for tests.
void Settings_Reset_State();
