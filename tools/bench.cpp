// The performance figures of the real program, measured through a
// pseudo-terminal: key and mouse latency on each screen, wake-ups and
// processor time while idle, bytes sent, big directories, memory, start-up;
// vim, dialog and ls measured alike where they are installed.
//
//   bench [idle seconds, default 10] [program, default build/tolvane beside tools/]
//
// Prints one Markdown table. No figure is judged here: the goals stand in
// the table beside the figures, for a person to read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"
#include "process_figures.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;
namespace fs = std::filesystem;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Spread {
    std::vector<double> ms;
    double at(double q) const {
        if (ms.empty()) return -1;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
    }
    std::string text() const {
        if (ms.empty()) return "no answer";
        char buf[96];
        std::snprintf(buf, sizeof buf, "median %.2f ms, p90 %.2f, min %.2f, max %.2f (%zu)", at(0.5), at(0.9),
                      at(0), at(1), ms.size());
        return buf;
    }
};

struct Row {
    std::string what;
    std::string tolvane;
    std::string goal;
    std::string others;
};
std::vector<Row> g_rows;

void add(const std::string& what, const std::string& value, const std::string& goal, const std::string& others = "") {
    g_rows.push_back({what, value, goal, others});
    std::fprintf(stderr, "  %s: %s\n", what.c_str(), value.c_str());
}

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Reads until the child has written nothing for `quiet`; returns the bytes.
size_t settle(VtermSession& s, Ms quiet = Ms(150)) {
    const size_t start = s.output().size();
    for (;;) {
        const size_t before = s.output().size();
        s.drain(quiet);
        if (s.output().size() == before) return before - start;
    }
}

// Time from sending `bytes` to the first byte of the answer; the answer is
// then read to its end. Returns the milliseconds, or nothing when no byte came.
std::optional<double> answer_time(VtermSession& s, const std::string& bytes, size_t* answer_bytes = nullptr) {
    s.clear_output();
    const auto t0 = Clock::now();
    s.send(bytes);
    if (!s.wait_for([](const VtermSession& v) { return !v.output().empty(); }, Ms(3000))) return std::nullopt;
    const double ms = ms_since(t0);
    s.wait_for([](const VtermSession&) { return false; }, Ms(30));
    if (answer_bytes) *answer_bytes = s.output().size();
    return ms;
}

// Alternates between two inputs that each change the picture.
Spread latency(VtermSession& s, const std::string& a, const std::string& b, int count, size_t* bytes_each = nullptr) {
    Spread out;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        size_t n = 0;
        if (auto ms = answer_time(s, i % 2 ? b : a, &n)) out.ms.push_back(*ms);
        total += n;
    }
    if (bytes_each && count > 0) *bytes_each = total / static_cast<size_t>(count);
    return out;
}

struct Idle {
    double wakeups_per_second = 0;
    long ticks = 0;
};

Idle idle(pid_t pid, int seconds, VtermSession* s) {
    const figures::Sample a = figures::sample(pid);
    const auto t0 = Clock::now();
    if (s) s->drain(Ms(seconds * 1000));
    else std::this_thread::sleep_for(Ms(seconds * 1000));
    const figures::Sample b = figures::sample(pid);
    const double wall = ms_since(t0) / 1000.0;
    return {static_cast<double>(b.switches - a.switches) / wall, b.ticks - a.ticks};
}

std::string idle_text(const Idle& i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f /s, %ld ticks", i.wakeups_per_second, i.ticks);
    return buf;
}

bool write_file(const fs::path& p, const std::string& content = "") {
    std::ofstream f(p, std::ios::binary);
    f << content;
    return static_cast<bool>(f);
}

void make_files(const fs::path& dir, int count, const char* pattern) {
    fs::create_directories(dir);
    char name[64];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// What the kernel and a sort alone take for a directory: the floor of any lister.
double read_and_sort_ms(const fs::path& dir) {
    const auto t0 = Clock::now();
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return ms_since(t0);
}

std::optional<double> ls_ms(const fs::path& dir) {
    if (::access("/usr/bin/ls", X_OK) != 0) return std::nullopt;
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl("/usr/bin/ls", "ls", "-1", dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return ms_since(t0);
}

std::string ms_text(std::optional<double> ms) { return ms ? fmt("%.1f ms", *ms) : std::string("no answer"); }

// Time from the key to the first picture that shows `expect`.
std::optional<double> until_shown(VtermSession& s, const std::string& bytes, const std::string& expect,
                                  Ms timeout = Ms(60000)) {
    s.clear_output();
    const auto t0 = Clock::now();
    s.send(bytes);
    if (!s.wait_contains(expect, timeout)) {
        std::fprintf(stderr, "no \"%s\" on the screen:\n%s", expect.c_str(), s.dump().c_str());
        return std::nullopt;
    }
    const double ms = ms_since(t0);
    settle(s, Ms(100));
    return ms;
}

// The path field of the selector: opened with P, emptied, typed into.
// Keys that come together enter one at a time, and the type-ahead holds 15:
// the keys go one by one, a few milliseconds apart.
void type_path(VtermSession& s, const std::string& path) {
    s.send("p");
    settle(s, Ms(100));
    std::vector<std::string> keys = {"\x1b[F"};  // End
    for (int i = 0; i < 82; ++i) keys.push_back("\x7f");
    for (const char c : path) keys.push_back(std::string(1, c));
    for (const std::string& k : keys) {
        s.send(k);
        s.drain(Ms(5));
    }
    settle(s, Ms(100));
}

bool on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

void vim_figures(const fs::path& root, int idle_seconds, std::string& latency_text, std::string& idle_out) {
    if (!on_path("vim")) return;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\n";
    write_file(root / "vim.txt", lines);
    VtermSession v;
    if (!v.start({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", (root / "vim.txt").string()}, {}, root.string())) return;
    settle(v, Ms(500));
    latency_text = "vim " + fmt("%.2f ms", latency(v, "j", "k", 40).at(0.5));
    idle_out = "vim " + idle_text(idle(v.pid(), idle_seconds, &v));
    v.send("\x1b:qa!\r");
    v.wait_exit(Ms(2000));
}

void dialog_figures(const fs::path& root, const fs::path& big, int idle_seconds, std::string& open_text,
                    std::string& idle_out) {
    if (!on_path("dialog")) return;
    {
        VtermSession d;
        if (!d.start({"dialog", "--msgbox", "idle", "6", "20"}, {}, root.string())) return;
        settle(d, Ms(500));
        idle_out = "dialog " + idle_text(idle(d.pid(), idle_seconds, &d));
    }
    VtermSession d;
    const auto t0 = Clock::now();
    if (!d.start({"dialog", "--fselect", big.string() + "/", "20", "70"}, {}, root.string())) return;
    if (d.wait_contains("file0", Ms(60000))) open_text = "dialog --fselect " + fmt("%.0f ms", ms_since(t0));
}

// The largest image the selector's row reads: an A78 header and 144K of data.
std::string largest_image(unsigned seed) {
    std::string image(128 + 144 * 1024, '\0');
    image[0] = 3;
    image.replace(1, 9, "ATARI7800");
    image[50] = 0x02;  // 147456, big-endian at 49-52
    image[51] = 0x40;
    image[54] = 0x0A;  // SuperGame, ROM at $4000
    for (size_t i = 128; i < image.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        image[i] = static_cast<char>(seed >> 16);
    }
    return image;
}

struct BigFigures {
    std::optional<double> short_names, reopen, long_names, numbered, folder;
    double rss_mb = 0;
};

// In the file selector: D: (8.3 names), C:, D: again, E: (long names), F:
// (100,000 numbered), then the aliased folder in E: through the path field.
void big_figures(VtermSession& s, BigFigures& f) {
    f.short_names = until_shown(s, "d", ".DDD");
    f.rss_mb = static_cast<double>(figures::rss_kb(s.pid())) / 1024.0;
    until_shown(s, "c", "START1.TXT");
    f.reopen = until_shown(s, "d", ".DDD");
    f.long_names = until_shown(s, "e", ".A26");
    f.numbered = until_shown(s, "f", ".BIN", Ms(120000));
    until_shown(s, "c", "START1.TXT");
    until_shown(s, "e", ".A26");
    type_path(s, "E:\\ALONGF~1\\*.*");
    f.folder = until_shown(s, "\r", "INSIDE.TXT");
    s.send("\x1b");
    settle(s, Ms(300));
}

}  // namespace

int main(int argc, char** argv) {
    const int idle_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::string program;
    if (argc > 2) {
        program = fs::absolute(argv[2]).string();
    } else {
        program = (fs::absolute(argv[0]).parent_path().parent_path() / "tolvane").string();
    }
    TempDir tmp("bench");
    if (tmp.path.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmp.path;
    const fs::path start = root / "start";
    const fs::path short_names = root / "short";
    const fs::path long_names = root / "long";
    const fs::path numbered = root / "numbered";
    fs::create_directories(start);
    fs::create_directories(root / "home");
    for (int i = 1; i <= 30; ++i) write_file(start / ("START" + std::to_string(i) + ".TXT"), "x");
    std::fprintf(stderr, "Making the directories under %s ...\n", root.c_str());
    make_files(short_names, 60000, "S%07d.DDD");
    make_files(long_names, 60000, "some long name %05d.a26");
    fs::create_directories(long_names / "a long folder name");
    write_file(long_names / "a long folder name" / "INSIDE.TXT", "x");
    make_files(numbered, 100000, "file%06d.bin");
    // Two directories, which the selector's row does not read, then two images it does.
    const fs::path roms = root / "roms";
    fs::create_directories(roms / "A1");
    fs::create_directories(roms / "A2");
    write_file(roms / "B1.A78", largest_image(1));
    write_file(roms / "B2.A78", largest_image(2));

    const std::string drives = "C=" + start.string() + ";D=" + short_names.string() + ";E=" + long_names.string() +
                               ";F=" + numbered.string() + ";G=" + roms.string();
    const VtermSession::Env env = {{"TOLVANE_DRIVES", drives}, {"HOME", (root / "home").string()},
                                   {"ESCDELAY", "100"}};

    std::string vim_latency, vim_idle, dialog_open, dialog_idle;
    vim_figures(root, idle_seconds, vim_latency, vim_idle);
    dialog_figures(root, numbered, idle_seconds, dialog_open, dialog_idle);

    VtermSession s;
    const auto t0 = Clock::now();
    if (!s.start({program}, env, start.string())) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return 1;
    }
    if (!s.wait_contains("Quit", Ms(5000))) {
        std::fprintf(stderr, "no main screen:\n%s", s.dump().c_str());
        return 1;
    }
    double last_byte_ms = ms_since(t0);
    size_t first_frame = s.output().size();
    for (;;) {
        const size_t before = s.output().size();
        s.drain(Ms(150));
        if (s.output().size() == before) break;
        first_frame = s.output().size();
        last_byte_ms = ms_since(t0) - 150;
    }
    add("Start to full first frame", fmt("%.1f ms, ", last_byte_ms) + std::to_string(first_frame) + " bytes",
        "keep (7.7 ms, 5,827 bytes)");

    size_t key_bytes = 0;
    const Spread main_keys = latency(s, "\x1b[B", "\x1b[A", 60, &key_bytes);
    add("Key to the first byte of the changed picture, main screen", main_keys.text(), "median <= 2 ms, p90 <= 5 ms",
        vim_latency);
    add("Bytes for one key, main screen", std::to_string(key_bytes) + " bytes", "");
    const Spread moves = latency(s, "\x1b[<35;11;11M", "\x1b[<35;12;11M", 40);
    add("Mouse move to the moved pointer, main screen", moves.text(), "as keys");
    add("Idle wake-ups and CPU over " + std::to_string(idle_seconds) + " s, main screen",
        idle_text(idle(s.pid(), idle_seconds, &s)), "0 /s, 0 ticks", vim_idle);

    // The file selector over C:, the focus moved to the list.
    s.send("s");
    s.wait_contains("START1.TXT");
    s.send("\t");
    settle(s);
    add("Key to the changed picture, file selector", latency(s, "\x1b[B", "\x1b[A", 60).text(), "keep (0.3 ms)");
    add("Idle wake-ups and CPU, file selector", idle_text(idle(s.pid(), idle_seconds, &s)), "0 /s, 0 ticks",
        dialog_idle);

    // The host-name row ends with the type of the file under the cursor: the
    // same keys between two directories (nothing read) and two 144K images.
    type_path(s, "G:\\*.*");
    s.send("\r");
    s.wait_contains("B2.A78");
    s.send("\x1b[Z");  // Shift+Tab: from Path to the list
    settle(s);
    const Spread without_type = latency(s, "\x1b[B", "\x1b[A", 60);
    s.send("\x1b[B");
    settle(s);
    s.send("\x1b[B");
    s.wait_contains("144K 78S9");
    settle(s);
    add("Key to the changed picture, file selector, host-name row with the type of a 144K image",
        latency(s, "\x1b[B", "\x1b[A", 60).text(), "as without", "between two directories " + without_type.text());
    type_path(s, "C:\\*.*");
    s.send("\r");
    s.wait_contains("START1.TXT");
    settle(s);

    // The line editor of the path field.
    s.send("p");
    settle(s);
    s.send("\x1b[F");
    settle(s);
    add("Key to the changed picture, line editor (Path)", latency(s, "x", "\x7f", 60).text(),
        "median <= 2 ms, p90 <= 5 ms");
    add("Idle wake-ups and CPU, line editor", idle_text(idle(s.pid(), idle_seconds, &s)), "0 /s, 0 ticks");
    s.send("\x1b");
    settle(s, Ms(300));

    // The big directories, each listed from its drive letter: in this
    // program and in two more started afresh, the median of the three.
    std::vector<BigFigures> big(1);
    big_figures(s, big[0]);
    // "Press a Key to Quit" after q.
    s.send("q");
    s.wait_contains("Press a Key");
    settle(s);
    add("Idle wake-ups and CPU, \"Press a Key\" prompt", idle_text(idle(s.pid(), idle_seconds, &s)), "0 /s, 0 ticks");
    s.send(" ");
    s.wait_exit(Ms(3000));

    for (int run = 1; run < 3; ++run) {
        VtermSession again;
        if (!again.start({program}, env, start.string()) || !again.wait_contains("Quit", Ms(5000))) break;
        settle(again);
        again.send("s");
        again.wait_contains("START1.TXT");
        settle(again);
        big.emplace_back();
        big_figures(again, big.back());
    }
    const auto median = [&](std::optional<double> BigFigures::*field) {
        Spread spread;
        for (const BigFigures& f : big) {
            if (f.*field) spread.ms.push_back(*(f.*field));
        }
        if (spread.ms.empty()) return std::string("no answer");
        return fmt("%.1f ms", spread.at(0.5)) + fmt(" (%.1f", spread.at(0)) + fmt("-%.1f)", spread.at(1));
    };
    const std::string ls_short = ms_text(ls_ms(short_names)), ls_long = ms_text(ls_ms(long_names)),
                      ls_numbered = ms_text(ls_ms(numbered));
    add("Open D: with 60,000 8.3 names (key to the first frame with names), median (min-max) of " +
            std::to_string(big.size()),
        median(&BigFigures::short_names), "<= 100 ms",
        "ls " + ls_short + "; readdir + sort " + fmt("%.1f ms", read_and_sort_ms(short_names)));
    add("RSS with the 60,000-entry list open", fmt("%.1f MB", big[0].rss_mb), "<= 25 MB");
    add("Reopen an unchanged big directory (D: again)", median(&BigFigures::reopen), "<= 20 ms");
    add("Same, 60,000 long names that need aliases (E:)", median(&BigFigures::long_names), "<= 100 ms",
        "ls " + ls_long + "; readdir + sort " + fmt("%.1f ms", read_and_sort_ms(long_names)));
    add("100,000 files named file000001.bin ... (F:)", median(&BigFigures::numbered), "<= 150 ms",
        "ls " + ls_numbered + (dialog_open.empty() ? "" : "; " + dialog_open));
    add("Enter an aliased folder that sits in a 60,000-entry folder", median(&BigFigures::folder), "<= 100 ms");

    // One alias looked up in the program's own DOS layer, first cold and then
    // again, as a typed or chosen name is.
    std::string error;
    if (platform::dos::configure_drives(drives.c_str(), error)) {
        std::string host;
        auto t = Clock::now();
        platform::dos::resolve("E:\\SOMELO~9.A26", host);
        const double cold = ms_since(t);
        // As many lookups as a second holds, at most 100.
        t = Clock::now();
        int rounds = 0;
        while (rounds < 100 && (rounds == 0 || ms_since(t) < 1000)) {
            platform::dos::resolve("E:\\SOMELO~9.A26", host);
            ++rounds;
        }
        const double warm = ms_since(t) / rounds;
        t = Clock::now();
        platform::dos::resolve("D:\\S0000009.DDD", host);
        add("Look up one alias in a 60,000-entry directory (SOMELO~9.A26, in process)",
            fmt("first %.2f ms, ", cold) + fmt("then %.3f ms", warm), "<= 1 ms",
            "8.3 name " + fmt("%.3f ms", ms_since(t)));
    }

    std::printf("Measured on %u cores.\n\n", std::thread::hardware_concurrency());
    std::printf("| What | Tolvane | Goal | Alongside |\n|---|---|---|---|\n");
    for (const Row& r : g_rows) {
        std::printf("| %s | %s | %s | %s |\n", r.what.c_str(), r.tolvane.c_str(), r.goal.c_str(), r.others.c_str());
    }
    return 0;
}
