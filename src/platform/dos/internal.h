// Private to the DOS layer: how host directories appear as DOS directories,
// how host errors become DOS errors, and the path walk the services share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::dos::detail {

// ---- Names (names.cpp, aliases.cpp, kept_names.cpp, masks.cpp) ------------
// The fields of an 8.3 name.
constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

// DOS attribute bits.
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;

// One host entry as DOS sees it.
struct Entry {
    std::string host_name;  // bytes as the host keeps them
    std::string dos_name;   // code page 437, 8.3 form: the name itself or its alias
    uint8_t attributes = 0;
    uint64_t size = 0;
    uint64_t modified = 0;  // the host's modification time, nanoseconds since 1970
};

// Whether every byte is ASCII: such a name has the same bytes on the host and in DOS.
bool is_ascii(std::string_view text);
// Upper case as DOS folds names (ASCII and the accented letters of code page 437).
uint8_t upcase(uint8_t c);
// Whether two DOS names are one to DOS: equal once folded by upcase. (Host
// names and command-line words compare as ASCII: platform/ascii.h.)
bool same_dos_name(std::string_view a, std::string_view b);
// Whether DOS allows the code page 437 byte in a name.
bool allowed_in_name(uint8_t c);
// Host bytes to code page 437; false when the bytes are not UTF-8 or hold a
// character code page 437 lacks.
bool host_to_cp437(std::string_view host, std::string& cp437);
std::string cp437_to_host(std::string_view cp437);
// Whether a code page 437 name is a valid 8.3 name (not "." or "..").
bool is_valid_83(std::string_view name);
// The DOS names a run has given in one host directory that another file could
// take once this one's file is gone or a new file sorts before it: aliases, and
// names shaped like aliases. Kept for the rest of the run, so that a DOS path
// shown or used once names the same host file however the directory changes.
// A big directory keeps a name for nearly every entry, so they are held
// compactly: eight bytes a name and its bytes in one block, with two sorted
// indexes searched by halves.
class KeptNames {
public:
    // The DOS name kept for a host name, as it was given; false when none is.
    bool dos_of_host(std::string_view host_name, std::string_view& dos_name) const;
    // Whether the DOS name (any case) is kept for a host name other than this one.
    bool taken_from(std::string_view dos_name, std::string_view host_name) const;
    // Each DOS name kept, once without case.
    template <typename Visit>
    void each_dos_name(Visit visit) const {
        for (const uint32_t i : by_dos_) visit(dos_name(pins_[i]));
    }
    // Adds the names not kept yet: a host name kept already keeps its DOS
    // name, and a DOS name kept already (any case) stays its first host's.
    using NameOf = std::function<std::string_view(size_t)>;
    void keep(size_t count, const NameOf& host_name, const NameOf& dos_name);

private:
    struct Pin {
        uint32_t host = 0;  // offset into names_: the host name, then the DOS name
        uint16_t host_length = 0;
        uint16_t dos_length = 0;
    };
    std::string_view host_name(const Pin& pin) const { return {names_.data() + pin.host, pin.host_length}; }
    std::string_view dos_name(const Pin& pin) const {
        return {names_.data() + pin.host + pin.host_length, pin.dos_length};
    }
    // Where the name would stand in by_host_ / by_dos_.
    size_t host_position(std::string_view host_name) const;
    size_t dos_position(std::string_view dos_name) const;
    // The steps of keep: which names are new, their bytes, the two indexes.
    std::vector<size_t> fresh_names(size_t count, const NameOf& host_name, const NameOf& dos_name,
                                    bool& ascending) const;
    void append_pins(const std::vector<size_t>& fresh, const NameOf& host_name, const NameOf& dos_name);
    void index_by_host(std::vector<uint32_t>& added, bool ascending);
    void index_by_dos(std::vector<uint32_t>& added);

    std::vector<Pin> pins_;  // in the order kept
    std::string names_;
    std::vector<uint32_t> by_host_;  // indexes into pins_ by host name, bytewise
    std::vector<uint32_t> by_dos_;   // by DOS name without case, the first host's of each
};
// What this run keeps for a host directory; null while it keeps nothing.
const KeptNames* kept_names(const std::string& host_dir);
// Keeps the names a listing of a host directory gave; names kept before stay.
void keep_names(const std::string& host_dir, const std::vector<Entry>& entries);
void keep_names(const std::string& host_dir, size_t count, const std::function<std::string_view(size_t)>& host_name,
                const std::function<std::string_view(size_t)>& dos_name);
void forget_kept_names();

// Gives every entry its DOS name: valid names as they are, the others unique
// aliases (SUPERM~1.A78) that depend only on the directory's content and on
// the names kept for it: a kept name stays its host name's, and no other
// entry takes it.
// The names are asked for by index, best in host-name order (the order
// aliases are given in), and each DOS name is handed to `set_dos_name`.
void assign_dos_names(std::vector<Entry>& entries, const KeptNames* kept = nullptr);
void assign_dos_names(size_t count, const std::function<std::string_view(size_t)>& host_name,
                      const std::function<void(size_t, std::string_view)>& set_dos_name, const KeptNames* kept);
// The same, spread over `parts` threads by the first byte of the DOS names
// (dos_name_part): an alias of one part never meets a name of another, so each
// part takes its names on a thread of its own, its own names and aliases
// handed to set_dos_name with the part. alias_parts tells how many parts a
// directory of `count` names may take.
void assign_dos_names(size_t count, const std::function<std::string_view(size_t)>& host_name,
                      const std::function<void(unsigned part, size_t, std::string_view)>& set_dos_name,
                      const KeptNames* kept, unsigned parts);
unsigned alias_parts(size_t count);
// The part of a DOS name by its first byte, without case; 0 with one part.
unsigned dos_name_part(std::string_view dos_name, unsigned parts);
// Whether an 8.3 name (or "." / "..") matches a DOS mask, field by field.
bool mask_matches(std::string_view mask, std::string_view name);
// Whether a mask matches every name ("*.*", "????????.???"), so that a search need not look.
bool mask_matches_all(std::string_view mask);

// ---- Listings (listing.cpp) ------------------------------------------------
// Describes one host entry of a directory (DOS name left empty); false when
// it is missing or is nothing DOS lists. Read-only comes from the mode bits
// as they apply to this process and from a read-only mount: a file without
// any write bit is read-only for the superuser too.
bool describe_entry(const std::string& host_dir, const std::string& name, Entry& entry);

// The listing of a host directory, read once per state of the directory and
// kept (listing.h); null, with the errno, when it cannot be read.
class Listing;
std::shared_ptr<const Listing> list_directory(const std::string& host_dir, int& host_errno);
// Whether this run has given the DOS name (any case) in a host directory to a
// host name other than this one, in the listing it keeps or among the names it keeps.
bool given_to_another(const std::string& host_dir, std::string_view dos_name, std::string_view host_name);

// ---- Errors (errors.cpp) ---------------------------------------------------
enum class Direction { read, write };
// The DOS error for a host errno met while reading or writing. While a
// critical handler is set, device faults are offered to it first and the call
// fails with kFailedAfterHandler.
uint16_t dos_error(int host_errno, Direction direction);

// ---- Replacing a file (replace.cpp) ----------------------------------------
// Whether what stands at `path` may be followed to the file it names, when
// that file is then replaced by name rather than opened through the link:
// anything that is no link may, and a link as the kernel's protected links
// follow one on an open: in a sticky folder anyone writes, only a link of this
// user's or of the folder's owner. kForeignLink says why not.
bool may_follow(const std::string& path);
constexpr char kForeignLink[] = "a link another user made in a folder anyone writes";
// A host call that failed: its errno (0 for none), and whether it read or wrote.
struct HostFault {
    int error = 0;
    Direction direction = Direction::write;
};
// The bytes of `from` in place of the file `target` (no link), whole: made in
// the target's directory with its mode and owner where this process may give
// them (as a new file when none is there), synced and renamed over it, so that
// a failure leaves the target as it was. `from` goes once they are in place.
HostFault replace_whole(const std::string& from, const std::string& target);
// `from` itself renamed over `target` in one step (EXDEV from another file
// system), given first the replaced file's mode and owner as replace_whole
// gives them and synced: only for a file of this process's own.
HostFault rename_over(const std::string& from, const std::string& target);

// ---- Paths (paths.cpp) -----------------------------------------------------
// How far a DOS path leads.
enum class Located {
    entry,         // to an entry or a drive's root
    name_missing,  // to the directory of its last name, which is not there
    path_missing,  // nowhere: the drive or a directory on the way is missing
    fault,         // the host failed on the way
};
struct Location {
    std::string host_path;  // where the entry is, or would be when only its name is missing
    char drive = 0;         // 'A' to 'Z'
    bool is_directory = false;
    bool is_root = false;
    Entry entry;            // the entry itself when it exists and is not a root
    uint16_t fault = 0;     // the DOS error of a host fault
};
Located locate(const char* dos_path, Location& where);
// The DOS error a service answers when it needed the entry: kNoError for one,
// kFileNotFound, kPathNotFound or the fault's error.
uint16_t error_of(Located located, const Location& where);
std::string join(const std::string& directory, const std::string& name);

// ---- Drives (drives.cpp) ---------------------------------------------------
// A drive's ('A' to 'Z') current directory, as host names below its root.
const std::vector<std::string>& current_directory_of(char drive);
// The drive kind for a host file system type (statfs f_type) of drives C: and up.
uint8_t kind_for_filesystem(uint64_t filesystem_type);

}  // namespace platform::dos::detail
