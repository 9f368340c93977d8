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

// The grid's twenty codes and a null, from the table of cartridge types:
// entry row × 2 + col.
extern const char* const* const BankModeOp;
// The code at a place of the grid; four blanks for the empty slot and places off it.
const char* Bank_Mode_Code(BYTE col, BYTE row);
// 1 when the place holds a type that can be chosen now: never the empty slot,
// and while Dev OS is on no type it cannot send.
BYTE Bank_Mode_Available(BYTE col, BYTE row);
extern const char* const activeOp[3];
extern const char* const ReadModeOp[3];
extern const char* const WriteModeOp[3];

extern WORD File_Handle;

void Load_Config();
void Save_Config();
// After the save: one line on what became of a damaged settings file, or of
// one that is no file, or nullptr when the file was whole.
const char* Settings_File_Notice();
// What has the name TOLVANE.CFG when it is no file, as the load found it ("a
// FIFO", "a directory", ...): it is neither read nor replaced. Empty otherwise.
const char* Settings_File_Kind();
// 1 when the settings file loaded did not have its layout: the next save
// keeps it whole as TOLVANE.BAK before it writes the settings.
BYTE Settings_File_Damaged();

// Every setting at its default: at program start, and for tests.
void Settings_Reset_State();
