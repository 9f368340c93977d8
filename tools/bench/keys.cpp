#include "bench/keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDown = "\x1b[B";
constexpr const char* kUp = "\x1b[A";
// dialog asks for the keypad's application mode, in which xterm sends these.
constexpr const char* kAppDown = "\x1bOB";
constexpr const char* kAppUp = "\x1bOA";
constexpr int kMenuItems = 1000;

struct Session {
    std::string what;
    std::string a, b;  // the two keys sent in turn, each changing the picture
    std::string goal;
    std::unique_ptr<VtermSession> s = std::make_unique<VtermSession>();
    Spread spread;
    size_t bytes = 0;
    long writes = 0;  // the write system calls of the keys, from /proc/PID/io
    bool ready = false;
};

// 1,000 files of 4K, each a different image, for the selector's list.
void make_images(const fs::path& dir) {
    if (fs::exists(dir)) return;
    fs::create_directories(dir);
    std::string image(4096, '\0');
    char name[32];
    for (int i = 0; i < 1000; ++i) {
        for (size_t b = 0; b < image.size(); ++b) image[b] = static_cast<char>((b * 7 + static_cast<size_t>(i)) & 0xFF);
        std::snprintf(name, sizeof name, "GAME%04d.BIN", i);
        std::ofstream(dir / name, std::ios::binary) << image;
    }
}

bool start_tolvane(Session& t, const std::string& program, const fs::path& root, const fs::path& c_dir) {
    const VtermSession::Env env = {{"TOLVANE_DRIVES", "C=" + c_dir.string() + ";E=" + (root / "start").string()},
                                   {"HOME", (root / "home").string()},
                                   {"ESCDELAY", "100"}};
    return t.s->start({program}, env, (root / "start").string()) && t.s->wait_contains("Quit", Ms(5000));
}

void open_selector(Session& t, const char* shown) {
    t.s->send("s");
    t.s->wait_contains(shown, Ms(5000));
    t.s->send("\t");
    settle(*t.s);
}

std::vector<Session> sessions(const std::string& program, const fs::path& root) {
    struct Described {
        const char *what, *a, *b, *goal;
    };
    const Described described[] = {
        {"Tolvane, main screen (Down, Up)", kDown, kUp, "≤ vim, ≤ less"},
        {"Tolvane, selector over 1,000 images (Down, Up: entries seen)", kDown, kUp, "≤ vim, ≤ less"},
        {"Tolvane, selector over 1,000 images (Down through entries not seen)", kDown, kDown, "≤ dialog --menu"},
        {"Tolvane, line editor (x, Backspace)", "x", "\x7f", "≤ vim, ≤ less"},
        {"vim (j, k)", "j", "k", ""},
        {"less (j, k)", "j", "k", ""},
        {"dialog --menu over 1,000 items (Down, Up)", kAppDown, kAppUp, ""},
    };
    std::vector<Session> all(std::size(described));
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].what = described[i].what;
        all[i].a = described[i].a;
        all[i].b = described[i].b;
        all[i].goal = described[i].goal;
    }
    const fs::path images = root / "images1k";
    make_images(images);
    all[0].ready = start_tolvane(all[0], program, root, root / "start");
    for (Session* t : {&all[1], &all[2]}) {
        t->ready = start_tolvane(*t, program, root, images);
        if (t->ready) open_selector(*t, "GAME0001.BIN");
    }
    all[3].ready = start_tolvane(all[3], program, root, root / "start");
    if (all[3].ready) {
        all[3].s->send("s");
        all[3].s->wait_contains("START1.TXT");
        all[3].s->send("p");
        settle(*all[3].s);
        all[3].s->send("\x1b[F");
    }
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "line " + std::to_string(i) + "\n";
    std::ofstream(root / "keys.txt") << lines;
    const std::string text = (root / "keys.txt").string();
    const VtermSession::Env env = {{"HOME", (root / "home").string()}};
    if (on_path("vim")) all[4].ready = all[4].s->start({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", text}, env, root.string());
    if (on_path("less")) all[5].ready = all[5].s->start({"less", text}, env, root.string());
    if (on_path("dialog")) {
        std::vector<std::string> argv = {"dialog", "--menu", "Pick one", "22", "70", "16"};
        for (int i = 1; i <= kMenuItems; ++i) {
            argv.push_back(std::to_string(i));
            argv.push_back("Item number " + std::to_string(i));
        }
        all[6].ready = all[6].s->start(argv, env, root.string());
    }
    for (Session& t : all) {
        if (t.ready) settle(*t.s, Ms(300));
        if (t.ready && !t.s->running()) {
            std::fprintf(stderr, "  %s ended before its keys:\n%s", t.what.c_str(), t.s->dump().c_str());
            t.ready = false;
        }
    }
    return all;
}

// The write system calls the process has made (syscw of /proc/PID/io).
long write_calls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string field;
    long value = 0;
    while (io >> field >> value) {
        if (field == "syscw:") return value;
    }
    return 0;
}

const Spread* find(const std::vector<Session>& all, size_t i) { return all[i].spread.ms.empty() ? nullptr : &all[i].spread; }

std::string ratio(const Spread& a, const Spread* b) {
    if (!b || a.ms.empty()) return "–";
    return fmt("×%.2f", a.at(0.5) / b->at(0.5));
}

}  // namespace

void key_figures(const std::string& program, const fs::path& root, int samples) {
    std::fprintf(stderr, "Key latencies, %d samples a session, in turn ...\n", samples);
    std::vector<Session> all = sessions(program, root);
    std::vector<long> writes_before;
    for (const Session& t : all) writes_before.push_back(t.ready ? write_calls(t.s->pid()) : 0);
    for (int i = 0; i < samples; ++i) {
        for (Session& t : all) {
            if (!t.ready || !t.s->running()) continue;
            size_t n = 0;
            if (auto ms = answer_time(*t.s, i % 2 ? t.b : t.a, &n)) t.spread.ms.push_back(*ms);
            t.bytes += n;
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].ready && all[i].s->running()) all[i].writes = write_calls(all[i].s->pid()) - writes_before[i];
    }
    const Spread* vim = find(all, 4);
    const Spread* less = find(all, 5);
    const Spread* dialog = find(all, 6);
    std::printf("\nKeys, every session sampled in turn (%d keys each), key to the first byte of the changed picture:\n\n",
                samples);
    std::printf("| Screen | median / p90 | min / max | bytes a key | writes a key | ÷ vim | ÷ less | ÷ dialog --menu | Goal |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Session& t : all) {
        if (t.spread.ms.empty()) {
            std::printf("| %s | no answer | | | | | | | %s |\n", t.what.c_str(), t.goal.c_str());
            continue;
        }
        std::printf("| %s | %s | %.2f / %.2f ms | %zu | %s | %s | %s | %s | %s |\n", t.what.c_str(),
                    (fmt("%.2f", t.spread.at(0.5)) + fmt(" / %.2f ms", t.spread.at(0.9))).c_str(), t.spread.at(0),
                    t.spread.at(1), t.bytes / t.spread.ms.size(),
                    fmt("%.1f", static_cast<double>(t.writes) / static_cast<double>(t.spread.ms.size())).c_str(),
                    ratio(t.spread, vim).c_str(), ratio(t.spread, less).c_str(), ratio(t.spread, dialog).c_str(),
                    t.goal.c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
