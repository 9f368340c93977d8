// The TV format a file name tags, in the emulator's words.
#include <gtest/gtest.h>

#include "rom/tv_format.h"

namespace {

TEST(TvFormat, FromTheNamesTags) {
    struct Case {
        const char* name;
        const char* format;
    };
    const Case cases[] = {
        {"Game (PAL).a26", "PAL"},
        {"Game (pal).bin", "PAL"},
        {"game_pal.bin", "PAL"},
        {"game-PAL60.bin", "PAL60"},
        {"Game (SECAM).bin", "SECAM"},
        {"Game [NTSC].bin", "NTSC"},
        {"game.ntsc50.bin", "NTSC50"},
        {"Game (E).a26", "PAL"},
        {"Game (Europe) (Rev 1).a26", "PAL"},
        {"Game (PAL) (NTSC hack).bin", "PAL"},  // the first tag counts
        // Words that only hold the letters, and tags of other things, say nothing.
        {"Palace.bin", ""},
        {"Napalm.bin", ""},
        {"Game (USA).a26", ""},
        {"E.T. (E-version).bin", ""},
        {"Game E.bin", ""},
        {"game.pal", ""},  // an extension is no tag
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rom::tv_format(c.name), c.format) << c.name;
    }
}

}  // namespace
