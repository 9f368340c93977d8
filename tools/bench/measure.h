// What the bench's measurements share: clocks, spreads of samples, the
// screen of a program under test, its peers on PATH.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/vterm_session.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

inline double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Samples of one figure; the quantiles by the nearest rank.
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
    // "median / p90" in the unit given, for a table cell.
    std::string cell(const char* unit = "ms", double scale = 1) const {
        if (ms.empty()) return "–";
        char buf[64];
        std::snprintf(buf, sizeof buf, at(0.5) * scale < 10 ? "%.1f / %.1f %s" : "%.0f / %.0f %s", at(0.5) * scale,
                      at(0.9) * scale, unit);
        return buf;
    }
};

// Reads until the child has written nothing for `quiet`; returns the bytes.
inline size_t settle(VtermSession& s, Ms quiet = Ms(150)) {
    const size_t start = s.output().size();
    for (;;) {
        const size_t before = s.output().size();
        s.drain(quiet);
        if (s.output().size() == before) return before - start;
    }
}

inline bool on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace bench
