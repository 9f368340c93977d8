// The checks a send makes of its image before the tool runs, and the words a
// watch line says of it.
#pragma once

#include <string>

#include "dialogs/romfile.h"

// A send's image that could not be read ends the send with one line (": is a
// directory", ": cannot be read"); Cli_Go_On for one read, and for one too
// large, which Cli_Check_Image names.
int Cli_Check_Read(const char* host_file, const Image& image);
// An image the cartridge may not run refuses the send with one line, unless
// --force. The type given is never held against the image: a send's tail
// names none. Returns Cli_Go_On or the status to end with.
int Cli_Check_Image(const Image& image);

// What a watch line says of the image before its outcome: "game.bin 4,096
// bytes d438657e 264K: ", the digest left out for a file too large to read,
// the name the reference's database gives it after the type
// ("... 264K "Combat (1977) (Atari)": ").
std::string Cli_Image_Words(const char* file, const Image& image);
