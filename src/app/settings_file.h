// Private to the settings' load and save: the files' names, and what the
// load found of TOLVANE.CFG, which the save then acts on.
#pragma once

#include "system/types.h"

constexpr char Settings_Config_Name[] = "TOLVANE.CFG";
// A damaged settings file is kept whole under this name before the save replaces it.
constexpr char Settings_Backup_Name[] = "TOLVANE.BAK";
// The new settings are written here first and then renamed over the old file,
// so that a failed or interrupted save (a full disk, a power loss) leaves the
// old file whole.
constexpr char Settings_New_Name[] = "TOLVANE.NEW";

// What became of a settings file that did not have the layout.
enum class Settings_Damage : BYTE { None, Found, Kept, Not_Kept };
extern Settings_Damage Settings_File_Damage;

// What has the name TOLVANE.CFG when it is no file that can be read and
// replaced: "a FIFO", "a character device", "a directory", "a link to
// nothing"...; empty for a file (or a link to one) and for nothing.
extern STRING Settings_File_Kind_Found;
// Looks again, into Settings_File_Kind_Found.
void Settings_Look_At_File();
