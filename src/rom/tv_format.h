// The TV format a 2600 image's file name says it is for, in the emulator's
// words: the field tags its builds and dumps by name ("Game (PAL).a26",
// "Game (E).bin", "game_pal60.bin"), while the bytes say nothing of it.
#pragma once

#include <string_view>

namespace rom {

// "NTSC", "PAL", "SECAM", "NTSC50", "PAL60" or "SECAM60" for a name with one
// of those words (any case, between characters that are not letters or
// digits), "PAL" for a country tag of Europe ("(E)", "(Europe)"); "" when the
// name says nothing, and the emulator decides.
std::string_view tv_format(std::string_view file_name);

}  // namespace rom
