// The performance figures of the real program, measured through a
// pseudo-terminal: key and mouse latency on each screen, wake-ups and
// processor time while idle, bytes sent, start-up, an alias looked up; key
// latencies beside vim, less and dialog, sampled in turn (tools/bench/keys.cpp);
// the watch's close-to-tool-start beside entr and an inotifywait loop
// (tools/bench/watch_latency.cpp); tolvane info over 300 ROM images beside
// md5sum (tools/bench/rom_info.cpp);
// then directories of 1,000 to 500,000 entries opened beside ls, dialog and mc
// (tools/bench/directories.cpp); a send to the DOS tool under dosbox
// (tools/bench/dos_tool.cpp).
//
//   bench [--quick] [idle seconds, default 5] [program, default build/tolvane beside tools/] [rounds, default 3]
//
// --quick: fewer folders, one round, 100 keys a session, idle 2 s.
//
// Prints Markdown tables. No figure is judged here: the goals stand in the
// table beside the figures, for a person to read.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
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

#include "bench/directories.h"
#include "bench/dos_tool.h"
#include "bench/keys.h"
#include "bench/rom_info.h"
#include "bench/watch_latency.h"
#include "bench/measure.h"
#include "platform/dos/dos.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"
#include "process_figures.h"

namespace {

using namespace bench;
namespace fs = std::filesystem;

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

bool write_file(const fs::path& p, const std::string& content = "") {
    std::ofstream f(p, std::ios::binary);
    f << content;
    return static_cast<bool>(f);
}

void vim_figures(const fs::path& root, int idle_seconds, std::string& idle_out) {
    if (!on_path("vim")) return;
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(i) + "\n";
    write_file(root / "vim.txt", lines);
    VtermSession v;
    if (!v.start({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", (root / "vim.txt").string()}, {}, root.string())) return;
    settle(v, Ms(500));
    idle_out = "vim " + idle_text(idle(v.pid(), idle_seconds, &v));
    v.send("\x1b:qa!\r");
    v.wait_exit(Ms(2000));
}

void dialog_idle(const fs::path& root, int idle_seconds, std::string& idle_out) {
    if (!on_path("dialog")) return;
    VtermSession d;
    if (!d.start({"dialog", "--msgbox", "idle", "6", "20"}, {}, root.string())) return;
    settle(d, Ms(500));
    idle_out = "dialog " + idle_text(idle(d.pid(), idle_seconds, &d));
}

struct Options {
    bool quick = false;
    int idle_seconds = 5;
    std::string program;
    int rounds = 3;
    int key_samples = 300;
};

Options options(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--quick") {
        o.quick = true;
        o.idle_seconds = 2;
        o.rounds = 1;
        o.key_samples = 100;
        args.erase(args.begin());
    }
    if (args.size() > 0) o.idle_seconds = std::max(1, std::atoi(args[0].c_str()));
    if (args.size() > 1 && !args[1].empty()) {
        o.program = fs::absolute(args[1]).string();
    } else {
        o.program = (fs::absolute(argv[0]).parent_path().parent_path() / "tolvane").string();
    }
    if (args.size() > 2) o.rounds = std::max(1, std::atoi(args[2].c_str()));
    return o;
}

// Start-up: the time to the last byte of the first frame, and its bytes.
bool start_figures(VtermSession& s, const Options& o, const VtermSession::Env& env, const fs::path& start) {
    const auto t0 = Clock::now();
    if (!s.start({o.program}, env, start.string())) {
        std::fprintf(stderr, "cannot start %s\n", o.program.c_str());
        return false;
    }
    if (!s.wait_contains("Quit", Ms(5000))) {
        std::fprintf(stderr, "no main screen:\n%s", s.dump().c_str());
        return false;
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
    return true;
}

void main_screen_figures(VtermSession& s, const Options& o, const std::string& vim_idle) {
    const Spread moves = latency(s, "\x1b[<35;11;11M", "\x1b[<35;12;11M", 40);
    add("Mouse move to the moved pointer, main screen", moves.text(), "as keys");
    add("Idle wake-ups and CPU over " + std::to_string(o.idle_seconds) + " s, main screen",
        idle_text(idle(s.pid(), o.idle_seconds, &s)), "0 /s, 0 ticks", vim_idle);
}

// The file selector over C: with the focus on the list, then its path field.
void selector_figures(VtermSession& s, const Options& o, const std::string& dialog_idle_text) {
    s.send("s");
    s.wait_contains("START1.TXT");
    s.send("\t");
    settle(s);
    add("Idle wake-ups and CPU, file selector", idle_text(idle(s.pid(), o.idle_seconds, &s)), "0 /s, 0 ticks",
        dialog_idle_text);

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
    s.send("p");
    settle(s);
    s.send("\x1b[F");
    settle(s);
    add("Idle wake-ups and CPU, line editor", idle_text(idle(s.pid(), o.idle_seconds, &s)), "0 /s, 0 ticks");
    s.send("\x1b");
    settle(s, Ms(300));
    s.send("\x1b");
    settle(s, Ms(300));
}

void quit_figures(VtermSession& s, const Options& o) {
    s.send("q");
    s.wait_contains("Press a Key");
    settle(s);
    add("Idle wake-ups and CPU, \"Press a Key\" prompt", idle_text(idle(s.pid(), o.idle_seconds, &s)), "0 /s, 0 ticks");
    s.send(" ");
    s.wait_exit(Ms(3000));
}

// One alias looked up in the program's own DOS layer, first cold and then
// again, as a typed or chosen name is.
void alias_figures(const fs::path& long_names, const fs::path& short_names) {
    const std::string drives = "C=" + short_names.string() + ";E=" + long_names.string();
    if (!platform::dos::configure_drives(drives.c_str()).ok()) return;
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
    platform::dos::resolve("C:\\S0000009.DDD", host);
    add("Look up one alias in a 60,000-entry directory (SOMELO~9.A26, in process)",
        fmt("first %.2f ms, ", cold) + fmt("then %.3f ms", warm), "<= 1 ms", "8.3 name " + fmt("%.3f ms", ms_since(t)));
}

// The machine and its load, which the figures depend on.
void print_machine(const char* when) {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int count = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    std::printf("\n%s: %u processors, %d of them usable by the bench; load average %s.\n", when,
                std::thread::hardware_concurrency(), count, load.c_str());
}

// The rows added since the last call, as one table.
void print_rows() {
    std::printf("\n| What | Tolvane | Goal | Alongside |\n|---|---|---|---|\n");
    for (const Row& r : g_rows) {
        std::printf("| %s | %s | %s | %s |\n", r.what.c_str(), r.tolvane.c_str(), r.goal.c_str(), r.others.c_str());
    }
    g_rows.clear();
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = options(argc, argv);
    TempDir tmp("bench");
    if (tmp.path.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmp.path;
    const fs::path start = root / "start";
    fs::create_directories(start);
    fs::create_directories(root / "home");
    for (int i = 1; i <= 30; ++i) write_file(start / ("START" + std::to_string(i) + ".TXT"), "x");
    // Two directories, which the selector's row does not read, then two images it does.
    const fs::path roms = root / "roms";
    fs::create_directories(roms / "A1");
    fs::create_directories(roms / "A2");
    write_file(roms / "B1.A78", largest_image(1));
    write_file(roms / "B2.A78", largest_image(2));
    const VtermSession::Env env = {{"TOLVANE_DRIVES", "C=" + start.string() + ";G=" + roms.string()},
                                   {"HOME", (root / "home").string()},
                                   {"ESCDELAY", "100"}};

    print_machine("Started");
    std::string vim_idle, dialog_idle_text;
    vim_figures(root, o.idle_seconds, vim_idle);
    dialog_idle(root, o.idle_seconds, dialog_idle_text);
    {
        VtermSession s;
        if (!start_figures(s, o, env, start)) return 1;
        main_screen_figures(s, o, vim_idle);
        selector_figures(s, o, dialog_idle_text);
        quit_figures(s, o);
    }
    print_rows();
    bench::dos_tool_figures(o.program, root, o.quick ? 2 : 5);
    bench::key_figures(o.program, root, o.key_samples);
    bench::watch_figures(o.program, (fs::absolute(argv[0]).parent_path() / "watch_bench").string(), root / "watch",
                         o.quick ? 20 : 60, o.idle_seconds);
    bench::rom_info_figures(o.program, root / "rom-info", o.rounds);
    // The folders take a minute to make: kept between runs under TOLVANE_BENCH_FOLDERS when set.
    const char* kept = std::getenv("TOLVANE_BENCH_FOLDERS");
    const fs::path folders = kept && kept[0] ? fs::path(kept) : root / "directories";
    bench::directory_figures(o.program, folders, o.rounds, o.quick);
    alias_figures(folders / "l60k", folders / "n60k");
    print_rows();
    print_machine("Finished");
    return 0;
}
