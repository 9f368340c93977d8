// Send File and Cart Dumping: choose the file, record the action; and send again.
#pragma once

void Choose_Cart_Dumping();
void Choose_Send_File();
// Send File of the file last sent or dumped in this run, without the
// selector; nothing before the first. Its DOS name keeps naming that host
// file for the whole run, so this is that file or none.
void Send_Again();
// The same file in the emulator, and back to the main screen as it was;
// nothing before the first.
void Try_Again();

// For tests: no file sent or dumped yet.
void Actions_Reset_State();
