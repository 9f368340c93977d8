// The private tree of a DOS program's run.
#include "platform/dos/dos_stage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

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

// The mode a program's new file gets: 666 less the user's mask.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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

bool may_place_at(const std::string& target, std::string& error) {
    struct stat link{};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    const fs::path folder_path = fs::path(target).parent_path();
    struct stat folder{};
    if (::stat(folder_path.empty() ? "." : folder_path.c_str(), &folder) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid) return true;
    error = "a link another user made in a folder anyone writes";
    return false;
}

bool put_in_place(const std::string& staged, const std::string& target, std::string& error) {
    if (!may_place_at(target, error)) return false;
    std::string into = target;
    struct stat link{};
    struct stat file{};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(target.c_str(), &file) == 0 &&
        S_ISREG(file.st_mode)) {
        std::error_code ec;
        const fs::path real = fs::canonical(target, ec);
        if (!ec) into = real.string();
    }
    if (::rename(staged.c_str(), into.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = std::strerror(errno);
        return false;
    }
    // Another file system: a copy beside the target takes its place in one step.
    std::string beside = into + ".tolvane-XXXXXX";
    std::vector<char> name(beside.begin(), beside.end());
    name.push_back('\0');
    const Fd out(::mkstemp(name.data()));
    if (!out.valid()) {
        error = std::strerror(errno);
        return false;
    }
    std::error_code ec;
    fs::copy_file(staged, name.data(), fs::copy_options::overwrite_existing, ec);
    if (!ec && ::fsync(out.get()) == 0 && ::fchmod(out.get(), new_file_mode()) == 0 &&
        ::rename(name.data(), into.c_str()) == 0) {
        return true;
    }
    error = ec ? ec.message() : std::strerror(errno);
    ::unlink(name.data());
    return false;
}

}  // namespace platform::dos::detail
