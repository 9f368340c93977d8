#include "bench/watch_latency.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/digest.h"
#include "process_figures.h"

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr size_t kImageSize = 4096;
constexpr size_t kMarkSize = 8;
constexpr size_t kEndMarkAt = 0xFF0;  // the last bytes hold the reset vector

double Now_Seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "v0000012": eight bytes that tell version 12.
std::string Mark(int v) {
    char mark[24];
    std::snprintf(mark, sizeof mark, "v%07d", v % 10000000);
    return std::string(mark, kMarkSize);
}

// Version `v` of a 4K 2600 image, its mark at its start and near its end, so
// that a tool that got two versions' halves shows it.
std::string Image(int v) {
    std::string bytes(kImageSize, '\xEA');
    bytes.replace(0, kMarkSize, Mark(v));
    bytes.replace(kEndMarkAt, kMarkSize, Mark(v));
    bytes[0xFFC] = '\x00';
    bytes[0xFFD] = '\xF0';
    return bytes;
}

std::string Md5_Head(const std::string& bytes) {
    platform::Digest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.md5_hex().substr(0, 8);
}

struct Start {
    double at = 0;
    std::string marks;  // the start mark and the end mark, joined by '/'
};

std::vector<Start> Starts(const fs::path& log) {
    std::vector<Start> starts;
    std::ifstream in(log);
    for (Start s; in >> s.at >> s.marks;) starts.push_back(s);
    return starts;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double P90(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

using Command = std::function<std::vector<std::string>(const std::string& tool)>;

struct Peer {
    Peer(std::string n, fs::path d, Command c) : name(std::move(n)), dir(std::move(d)), command(std::move(c)) {}
    std::string name;
    fs::path dir;
    Command command;
    pid_t pid = -1;
    std::vector<double> in_place, renamed, all;  // ms from the close to the tool's start, -1 for none
    int torn = 0, missed = 0;
};

pid_t Spawn_In(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setpgid(0, 0);
    if (::chdir(dir.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
        ::_exit(126);
    }
    ::setenv("WATCH_BENCH_LOG", (dir / "starts.txt").c_str(), 1);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// One write of version `v`, in place or renamed over the file; the time of
// the writer's close() or rename().
double Write(const fs::path& dir, int v, bool rename) {
    const std::string bytes = Image(v);
    if (!rename) {
        std::ofstream(dir / "game.bin", std::ios::binary | std::ios::trunc) << bytes;
        return Now_Seconds();
    }
    std::ofstream(dir / "game.tmp", std::ios::binary) << bytes;
    fs::rename(dir / "game.tmp", dir / "game.bin");
    return Now_Seconds();
}

// Writes version `v` for the peer and notes when its tool started and what it got.
void Time_One(Peer& p, int v, bool rename) {
    const size_t before = Starts(p.dir / "starts.txt").size();
    const double closed = Write(p.dir, v, rename);
    std::vector<Start> starts;
    for (int wait = 0; wait < 400; ++wait) {
        starts = Starts(p.dir / "starts.txt");
        if (starts.size() > before) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (starts.size() <= before) {
        ++p.missed;
        p.all.push_back(-1);
        return;
    }
    const Start& s = starts[before];
    const double ms = (s.at - closed) * 1000;
    (rename ? p.renamed : p.in_place).push_back(ms);
    p.all.push_back(ms);
    if (s.marks != Mark(v) + "/" + Mark(v)) ++p.torn;
    // Whatever else this write set off (a second run) is let pass before the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// The watch's lines that say sent for an image other than the one its tool got.
int Wrong_Sent(const fs::path& out, int first, int last) {
    std::vector<std::string> heads;
    for (int v = first; v <= last; ++v) heads.push_back(Md5_Head(Image(v)));
    int wrong = 0;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 6 || line.compare(line.size() - 6, 6, ": sent") != 0) continue;
        bool named = false;
        for (const std::string& h : heads) named = named || line.find(" " + h + " ") != std::string::npos;
        wrong += named ? 0 : 1;
    }
    return wrong;
}

std::string Cell(const std::vector<double>& v) {
    std::vector<double> got;
    for (const double ms : v) {
        if (ms >= 0) got.push_back(ms);
    }
    if (got.empty()) return "–";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f / %.1f ms (%zu)", Median(got), P90(got), got.size());
    return buf;
}

// The median of the per-write ratios of two peers written in the same rounds.
std::string Ratio(const Peer& a, const Peer& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(a.all.size(), b.all.size()); ++i) {
        if (a.all[i] > 0 && b.all[i] > 0) ratios.push_back(a.all[i] / b.all[i]);
    }
    if (ratios.empty()) return "–";
    char buf[32];
    std::snprintf(buf, sizeof buf, "×%.2f", Median(ratios));
    return buf;
}

std::vector<Peer> Peers(const std::string& tolvane, const fs::path& root) {
    std::vector<Peer> peers;
    peers.emplace_back("Tolvane", root / "tolvane", [tolvane](const std::string&) {
                         return std::vector<std::string>{tolvane, "watch", "game.bin"};
                     });
    if (std::system("command -v entr >/dev/null 2>&1") == 0) {
        peers.emplace_back("entr", root / "entr", [](const std::string& tool) {
                             return std::vector<std::string>{
                                 "/bin/sh", "-c", "echo game.bin | exec entr -np '" + tool + "' /_"};
                         });
    } else {
        std::printf("entr is not installed: left out (apt-get install entr)\n");
    }
    if (std::system("command -v inotifywait >/dev/null 2>&1") == 0) {
        peers.emplace_back("inotifywait -m loop", root / "inotifywait", [](const std::string& tool) {
                             return std::vector<std::string>{
                                 "/bin/sh", "-c",
                                 "inotifywait -m -q -e close_write -e moved_to --format %f . | while read -r f; do "
                                 "[ \"$f\" = game.bin ] && '" + tool + "' \"$PWD/game.bin\"; done"};
                         });
    } else {
        std::printf("inotifywait is not installed: left out (apt-get install inotify-tools)\n");
    }
    return peers;
}

}  // namespace

int note_tool_start(int argc, char** argv) {
    const double at = Now_Seconds();
    const char* file = std::getenv("TOLVANE_FILE");
    if (file == nullptr || file[0] == 0) file = argc > 1 ? argv[argc - 1] : "";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = bytes.substr(0, std::min(bytes.size(), kMarkSize));
    const std::string end = bytes.size() >= kEndMarkAt + kMarkSize ? bytes.substr(kEndMarkAt, kMarkSize) : "-";
    std::ofstream log(std::getenv("WATCH_BENCH_LOG"), std::ios::app);
    char line[96];
    std::snprintf(line, sizeof line, "%.6f %s/%s\n", at, head.empty() ? "-" : head.c_str(), end.c_str());
    log << line;
    return 0;
}

void watch_figures(const std::string& tolvane, const std::string& tool, const fs::path& root, int writes,
                   int idle_seconds) {
    std::vector<Peer> peers = Peers(tolvane, root);
    for (Peer& p : peers) {
        fs::create_directories(p.dir);
        fs::create_symlink(tool, p.dir / "7800CTRL.EXE");
        std::ofstream(p.dir / "game.bin", std::ios::binary) << Image(0);
        p.pid = Spawn_In(p.dir, p.command(tool), p.dir / "out.txt");
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // Tolvane's first send, the peers' first watch
    // Round after round, each peer written in turn, the first of a round moving on each time.
    for (int i = 1; i <= writes; ++i) {
        for (size_t k = 0; k < peers.size(); ++k) Time_One(peers[(k + static_cast<size_t>(i)) % peers.size()], i, i % 2 == 0);
    }
    const figures::Sample before = figures::sample(peers[0].pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const figures::Sample after = figures::sample(peers[0].pid);
    for (Peer& p : peers) Stop(p.pid);
    const int wrong = Wrong_Sent(peers[0].dir / "out.txt", 0, writes);

    std::printf("\n| `watch`: writer's close() → tool start (median / p90) | In place | Renamed into place | All | "
                "Ratio to entr | Torn, missed |\n|---|---|---|---|---|---|\n");
    const Peer* entr = nullptr;
    for (const Peer& p : peers) {
        if (p.name == "entr") entr = &p;
    }
    for (const Peer& p : peers) {
        std::printf("| %s | %s | %s | %s | %s | %d, %d |\n", p.name.c_str(), Cell(p.in_place).c_str(),
                    Cell(p.renamed).c_str(), Cell(p.all).c_str(), entr != nullptr ? Ratio(p, *entr).c_str() : "–",
                    p.torn, p.missed);
    }
    std::printf("\nGoal: Tolvane ≤ 10 ms and ≤ ×0.2 of entr, 0 torn; its lines that say \"sent\" for another image: %d "
                "(goal 0); its wake-ups while idle for %d s: %ld (goal 0).\n",
                wrong, idle_seconds, after.switches - before.switches);
    std::fflush(stdout);
}

}  // namespace bench
