// The Error byte: 0 for success, else the code the last file, directory,
// drive or launch operation left, or the dialogs' cancel.
#pragma once

#include "platform/dos/dos.h"
#include "system/types.h"

extern BYTE Error;

// The codes of the system's own. A DOS error number or a device error is kept
// as itself above a base, so that a caller reads both from one byte.
const BYTE Error_Launch_Refused = 1;    // Exec: the loader answered invalid function
const BYTE Error_Cancelled = 2;         // the line editor or the file selector was cancelled
const BYTE Error_End_Of_File = 9;       // nothing left to read, or fewer bytes written (a full disk)
const BYTE Error_Device_Base = 10;      // + the device error the critical-error trap met: 10 to 22, 25
const BYTE Error_Check_Refused = 13;    // Check_File: the platform answered invalid function
const BYTE Error_Line_Too_Long = 15;    // File_Read_String: more than 80 characters
const BYTE Error_Dos_Base = 22;         // + the DOS error number of a failed platform call: 23 and up

// The DOS errors the front end tells apart.
const BYTE Error_File_Not_Found = Error_Dos_Base + platform::dos::kFileNotFound;
const BYTE Error_Path_Not_Found = Error_Dos_Base + platform::dos::kPathNotFound;
const BYTE Error_Sharing_Violation = Error_Dos_Base + platform::dos::kSharingViolation;  // a writer holds the file

// The shared error rule, after a platform call that answered `dos_error`: a
// code already in Error was written by the trap during the call and stays.
void File_Set_Error(WORD dos_error);
