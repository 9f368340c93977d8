// The private tree of a DOS program's run.
#include "platform/dos/dos_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/dos/internal.h"
#include "platform/fd.h"
#include "platform/private_copy.h"

namespace fs = std::filesystem;

namespace platform::dos::detail {

namespace {

// Whether an emulator's configuration can name the directory: its mount
// lines quote paths, so a quote or a control byte would end them early.
bool quotable(std::string_view dir) {
    for (const unsigned char c : dir) {
        if (c < 0x20 || c == '"' || c == 0x7F) return false;
    }
    return true;
}

// The user's runtime directory (a tmpfs only they may enter) where the host
// has one, else the place for temporary files.
std::string base_directory() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* dir = std::getenv(name);
        struct stat st{};
        if (dir != nullptr && dir[0] == '/' && quotable(dir) && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(dir, W_OK | X_OK) == 0) {
            return dir;
        }
    }
    return "/tmp";
}

bool make_directory(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

bool write_all(int fd, const char* at, size_t left) {
    while (left > 0) {
        const ssize_t wrote = retry_on_signal([&] { return ::write(fd, at, left); });
        if (wrote <= 0) return false;
        at += wrote;
        left -= static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

Stage::Stage(std::string root, Fd held, bool utf8_names)
    : root_(std::move(root)),
      control_(root_ + "/control"),
      home_(root_ + "/home"),
      held_(std::move(held)),
      utf8_names_(utf8_names) {}

std::unique_ptr<Stage> Stage::create(bool utf8_names, std::string& error) {
    const std::string base = base_directory();
    std::string root;
    Fd held;
    // A run killed outright leaves its tree, the tool and the image in it:
    // the next run removes it.
    if (!make_run_directory(base, "tolvane-dos.", root, held)) {
        error = base + "/tolvane-dos.*: " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<Stage> stage(new Stage(std::move(root), std::move(held), utf8_names));
    for (const char* dir : {"/drives", "/control", "/home"}) {
        if (!make_directory(stage->root_ + dir, error)) return nullptr;
    }
    return stage;
}

Stage::~Stage() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string Stage::drive(char letter) {
    const std::string dir = root_ + "/drives/" + letter;
    std::string ignored;
    make_directory(dir, ignored);
    return dir;
}

// DOS folds names to upper case, and so does the emulator's DOS when the
// program creates a file: the tree holds each name as DOS would.
std::string Stage::host_name(std::string_view dos_name) const {
    std::string folded(dos_name);
    for (char& c : folded) c = static_cast<char>(upcase(static_cast<uint8_t>(c)));
    return utf8_names_ ? cp437_to_host(folded) : folded;
}

bool Stage::place(std::string_view dos_path, std::string& host_path, std::string& error) {
    const auto refuse = [&](const char* why) {
        error = cp437_to_host(dos_path) + ": " + why;
        return false;
    };
    if (dos_path.size() < 4 || dos_path[1] != ':' || dos_path[2] != '\\') return refuse("not a drive's full path");
    const char letter = static_cast<char>(upcase(static_cast<uint8_t>(dos_path[0])));
    if (letter < 'A' || letter > 'Z') return refuse("names no drive");
    std::string at = drive(letter);
    std::string_view rest = dos_path.substr(3);
    for (;;) {
        const size_t cut = rest.find('\\');
        const std::string_view name = rest.substr(0, cut);
        if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != name.npos) {
            return refuse("holds a name that is no file's");
        }
        at += "/" + host_name(name);
        if (cut == std::string_view::npos) break;
        if (!make_directory(at, error)) return false;
        rest = rest.substr(cut + 1);
    }
    host_path = at;
    return true;
}

bool Stage::copy_in(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    // The copy is the program's to open as it likes, whatever the file's own bits.
    if (!ec) fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (!ec) return true;
    error = ec.message();
    return false;
}

bool Stage::write_file(const std::string& path, std::string_view bytes, std::string& error) {
    const Fd fd(retry_on_signal(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600); }));
    if (fd.valid() && write_all(fd.get(), bytes.data(), bytes.size())) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

namespace {

// A link to a file is written through, as the program would have written it.
// One that leads nowhere, or to what is no file, is replaced itself.
std::string file_named_by(const std::string& target) {
    struct stat link {};
    struct stat file {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || ::stat(target.c_str(), &file) != 0 ||
        !S_ISREG(file.st_mode)) {
        return target;
    }
    std::error_code ec;
    const fs::path real = fs::canonical(target, ec);
    return ec ? target : real.string();
}

}  // namespace

bool put_in_place(const std::string& staged, const std::string& target, std::string& error) {
    if (!may_follow(target)) {
        error = kForeignLink;
        return false;
    }
    const std::string into = file_named_by(target);
    HostFault fault = rename_over(staged, into);
    // Another file system: a copy beside the target takes its place in one step.
    if (fault.error == EXDEV) fault = replace_whole(staged, into);
    if (fault.error == 0) return true;
    error = std::strerror(fault.error);
    return false;
}

}  // namespace platform::dos::detail
