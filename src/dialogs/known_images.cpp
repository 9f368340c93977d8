#include "dialogs/known_images.h"

#include <utility>

#include "platform/dos/program_listing.h"
#include "system/strings.h"

namespace {

rom::KnownImages Known_Database;
BYTE Known_Read = 0;  // 1 once asked for, found or not
STRING Known_Missing = "";

void Known_Read_Once() {
    if (Known_Read) return;
    Known_Read = 1;
    platform::dos::ListingRequest request;
    request.program = "stella";
    request.args = {"-listrominfo"};
    // It opens no window and no sound device to print its table.
    request.environment = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    // Its database, not the user's settings: nothing of it is written in their home.
    request.own_home = true;
    request.cache_dir = platform::dos::tolvane_cache_dir();
    request.kind = "stella-listrominfo";
    request.accept = rom::KnownImages::is_listing;
    platform::dos::ProgramListing listing = platform::dos::listing_of(request);
    Known_Database = rom::KnownImages::parse(std::move(listing.text));
    Str_Left(Known_Missing, listing.why.c_str(), 80);
}

}  // namespace

const rom::KnownImage* Known_Image(const char* md5) {
    Known_Read_Once();
    return md5 != nullptr ? Known_Database.find(md5) : nullptr;
}

BYTE Known_Images_Found() {
    Known_Read_Once();
    return Known_Database.size() > 0 ? 1 : 0;
}

const char* Known_Images_Missing() {
    Known_Read_Once();
    return Known_Missing;
}

void Known_Images_Reset() {
    Known_Database = rom::KnownImages();
    Known_Read = 0;
    Known_Missing[0] = 0;
}

void Known_Images_Take(const char* listing, const char* missing) {
    Known_Database = rom::KnownImages::parse(listing != nullptr ? listing : "");
    Known_Read = 1;
    Str_Left(Known_Missing, missing != nullptr ? missing : "", 80);
}
