// The selector's entries as the files they stand for: the host name of each,
// and the size and type of the image in each file, found once and kept while
// the list gives the entry the same size and time, so that moving back over
// entries already seen reads no file.
#pragma once

#include "system/types.h"

// Forgets every entry seen.
void Entry_Cache_Clear();

// dest = the host name of list entry `entry`, whose DOS path is `path`;
// Error set, dest empty, when the name is gone.
void Entry_Host_Name(char* dest, const char* path, WORD entry);

// dest = the row's size and type (Image_Row_Text) of the image of list entry
// `entry`, whose DOS path is `path`, and known = the name the reference's
// database gives the image, in code page 437 ("" for one it does not know),
// read once and kept for the entry's size and time; 0 and both empty when
// the file cannot be read, which is tried again next time.
BYTE Entry_Row_Text(char* dest, char* known, const char* path, WORD entry);
