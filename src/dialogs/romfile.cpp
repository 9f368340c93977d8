#include "dialogs/romfile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dialogs/known_images.h"
#include "platform/digest.h"
#include "platform/dos/host_read.h"
#include "system/drives.h"
#include "system/errors.h"
#include "system/strings.h"

namespace {

// A name that a search could match more than one file with, or none at all,
// names no image: the selector's path field may still hold a mask.
BYTE Names_One_File(const char* name) {
    if (name[0] == 0) return 0;
    for (const char* c = name; *c != 0; ++c) {
        if (*c == '*' || *c == '?') return 0;
    }
    return 1;
}

// Where a read lands before it is known to fit: one byte past the limit, so
// that a file that grew past it since it was looked at shows it.
BYTE Rom_Buffer[Rom_File_Limit + 1];

// The digests and the verdict of the bytes read whole, by the host's name.
void Place_Read(Image& image, const char* host_name) {
    platform::Digest digest;
    digest.add(image.bytes.data(), image.bytes.size());
    std::snprintf(image.md5, sizeof image.md5, "%s", digest.md5_hex().c_str());
    std::snprintf(image.crc32, sizeof image.crc32, "%s", digest.crc32_hex().c_str());
    image.verdict = rom::identify(host_name, image.bytes, Known_Image(image.md5));
}

// A file too large to read: its first bytes tell a movie cartridge. Its
// size is the host's, past what a DOS size holds; one that grew past the
// limit while it was read is one byte past it, for all that is known.
void Place_Too_Large(Image& image, const char* host_name, const BYTE* head, DWORD head_size, std::uint64_t size) {
    if (size == 0) size = Rom_File_Limit + 1;
    image.verdict = rom::identify_too_large(host_name, {head, head_size}, static_cast<std::size_t>(size));
}

const char* Base_Name(const char* path, char separator) {
    const char* last = std::strrchr(path, separator);
    return last != nullptr ? last + 1 : path;
}

}  // namespace

Image Look_At_Image(const char* dos_path) {
    Image image;
    if (std::strlen(dos_path) >= sizeof image.path) {
        image.result = Image_No_File;  // no DOS path is that long
        return image;
    }
    std::strcpy(image.path, dos_path);
    if (Names_One_File(Image_Name(image)) == 0) {
        image.result = Image_Unnamed;
        return image;
    }
    File_Unlisted_Kind(image.kind, dos_path);
    if (image.kind[0] != 0) {
        image.result = Image_Not_A_File;
        return image;
    }
    const BYTE attributes = File_Attributes(dos_path);
    if (Error != 0) {
        image.result = Image_No_File;
    } else if (attributes & Attr_Directory) {
        image.result = Image_Directory;
    } else {
        image.size = File_Size(dos_path);
        if (Error != 0) {
            image.result = Image_Failed;
        } else {
            image.result = image.size > Rom_File_Limit ? Image_Too_Large : Image_File;
        }
    }
    return image;
}

Image Read_Image(const char* dos_path) {
    Image image = Look_At_Image(dos_path);
    if (image.result == Image_File) {
        // To its end rather than to the size the look gave, which may be a moment old.
        const DWORD read = File_Read_Whole(dos_path, Rom_Buffer, sizeof Rom_Buffer);
        if (Error != 0) {
            image.result = Error == Error_Sharing_Violation ? Image_Locked : Image_Failed;
        } else if (read > Rom_File_Limit) {
            // It grew while it was read: how large it is now is not known.
            image.result = Image_Too_Large;
            image.size = 0;
        } else {
            image.size = read;
            image.bytes.assign(Rom_Buffer, Rom_Buffer + read);
        }
    }
    if (image.result != Image_File && image.result != Image_Too_Large) return image;
    // The extension that may decide the scheme is the host name's: an
    // alias (SUPERG~1.F8S) may have cut it short.
    char host_path[4096];
    const char* name = Base_Name(dos_path, '\\');
    if (Disk_Host_Path(host_path, sizeof host_path, dos_path) == 1) name = Base_Name(host_path, '/');
    if (image.result == Image_File) {
        Place_Read(image, name);
        return image;
    }
    // A grown file's first bytes are in the buffer already; a file too large
    // by its size gives them now.
    DWORD head = image.size == 0 ? static_cast<DWORD>(rom::kHeadBytes) : 0;
    if (image.size != 0) {
        head = File_Read_Whole(dos_path, Rom_Buffer, static_cast<DWORD>(rom::kHeadBytes));
        if (Error != 0) head = 0;
        Error = 0;
    }
    Place_Too_Large(image, name, Rom_Buffer, head, image.size);
    return image;
}

Image Read_Host_Image(const char* host_path) {
    Image image;
    using Result = platform::dos::HostFile::Result;
    platform::dos::HostFile file = platform::dos::read_host_file(host_path, Rom_File_Limit, rom::kHeadBytes);
    image.size = file.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(file.size);
    switch (file.result) {
    case Result::file: image.result = Image_File; break;
    case Result::too_large: image.result = Image_Too_Large; break;
    case Result::missing: image.result = Image_No_File; return image;
    case Result::directory: image.result = Image_Directory; return image;
    case Result::not_a_file:
        image.result = Image_Not_A_File;
        Str_Left(image.kind, file.kind.c_str(), 80);
        return image;
    case Result::locked: image.result = Image_Locked; return image;
    case Result::failed: image.result = Image_Failed; return image;
    }
    const char* name = Base_Name(host_path, '/');
    if (image.result == Image_Too_Large) {
        Place_Too_Large(image, name, file.bytes.data(), static_cast<DWORD>(file.bytes.size()), file.size);
        return image;
    }
    image.bytes = std::move(file.bytes);
    Place_Read(image, name);
    return image;
}

const char* Image_Name(const Image& image) {
    const char* last = std::strrchr(image.path, '\\');
    return last != nullptr ? last + 1 : image.path;
}

void Image_Fault(char* dest, const Image& image) {
    switch (image.result) {
    case Image_Unnamed:
    case Image_No_File: Str_Copy(dest, ": no such file"); break;
    case Image_Directory: Str_Copy(dest, ": is a directory"); break;
    case Image_Not_A_File:
        Str_Copy(dest, ": is ");
        Str_Add(dest, {image.kind, ", not a file", nullptr});
        break;
    case Image_Too_Large:
        Str_Copy(dest, ": ");
        // A directory search tells sizes up to 4 GB - 1; a file of that size may be larger still.
        if (image.size != 0) {
            Str_Add(dest, {rom::grouped(image.size).c_str(), image.size == 0xFFFFFFFFu ? " bytes or more, " : " bytes, ",
                           nullptr});
        }
        Str_Add(dest, {"more than any ROM image", nullptr});
        break;
    case Image_Failed: Str_Copy(dest, ": cannot be read"); break;
    case Image_Locked: Str_Copy(dest, ": is locked by another program"); break;
    default: Str_Copy(dest, ""); break;
    }
}

void Image_Row_Text(char* dest, const Image& image) { Str_Left(dest, rom::row_text(image.verdict).c_str(), 70); }
