// The reference emulator's database of known images, from the stella along
// PATH: read once in a run, at the first image that asks, from the user's
// cache or from `stella -listrominfo`, and kept until the run ends. Without
// stella everything goes on as before, with nothing known.
#pragma once

#include "rom/known_images.h"
#include "system/types.h"

// The database's entry for an image's md5 (32 lower-case hexadecimal
// digits), or null: an image it does not know, or no database.
const rom::KnownImage* Known_Image(const char* md5);
// Whether there is a database, read at the first call that asks.
BYTE Known_Images_Found();
// Why there is none, as words after "no database was found: " ("stella was
// not found"); "" when there is one.
const char* Known_Images_Missing();

// Forgets what was read, as at the start of a run.
void Known_Images_Reset();
// For tests: `listing` is the database instead of stella's, or with a null
// listing there is none, for the reason `missing`.
void Known_Images_Take(const char* listing, const char* missing);
