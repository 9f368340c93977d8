// A most-significant-first sort over eight bytes at a time: the names are
// sorted by their first eight bytes as one number, then each run of names
// that share them by the next eight, and so on. A run whose names all share
// the next bytes steps over them without sorting, so a prefix common to a
// whole folder, or to one group of titles in it, costs one pass over the
// names and no comparison of strings. A big folder is first dealt into
// buckets by its names' first two bytes, in place, which the processors
// then sort side by side.
#include "platform/dos/name_sort.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/fork_join.h"

namespace platform::dos::detail {

namespace {

// Eight bytes of the name from `depth` as one number, NULs past its end: a
// name that ends sorts before every name that goes on.
uint64_t key_at(const NameBlocks& names, const NameToSort& item, size_t depth) {
    const char* name = names.at(item.offset);
    if (depth + 8 <= item.length) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, name + depth, sizeof bytes);
        return __builtin_bswap64(bytes);  // the first byte the most significant
    }
    uint64_t key = 0;
    for (size_t i = depth; i < depth + 8; ++i) {
        key = key << 8 | (i < item.length ? static_cast<uint8_t>(name[i]) : 0);
    }
    return key;
}

// Runs below this size go by insertion on the keys.
constexpr size_t kInsertionBelow = 16;
// Folders from this size on are dealt into buckets first.
constexpr size_t kBucketsFrom = 16384;
constexpr unsigned kBucketBits = 16;

void sort_by_key(NameToSort* begin, NameToSort* end) {
    if (static_cast<size_t>(end - begin) < kInsertionBelow) {
        for (NameToSort* i = begin + 1; i < end; ++i) {
            const NameToSort item = *i;
            NameToSort* j = i;
            for (; j > begin && item.key < (j - 1)->key; --j) *j = *(j - 1);
            *j = item;
        }
        return;
    }
    std::sort(begin, end, [](const NameToSort& a, const NameToSort& b) { return a.key < b.key; });
}

// Equal keys that end within themselves are equal names.
bool name_goes_on(uint64_t key) { return (key & 0xFF) != 0; }

void sort_run(const NameBlocks& names, NameToSort* begin, NameToSort* end, size_t depth);

// Sorts names that share their first `depth` bytes and carry their keys from there.
void sort_keyed(const NameBlocks& names, NameToSort* begin, NameToSort* end, size_t depth) {
    if (end - begin < 2) return;
    sort_by_key(begin, end);
    for (NameToSort* run = begin; run < end;) {
        NameToSort* run_end = run + 1;
        while (run_end < end && run_end->key == run->key) ++run_end;
        if (run_end - run > 1 && name_goes_on(run->key)) sort_run(names, run, run_end, depth + 8);
        run = run_end;
    }
}

// Sorts names that share their first `depth` bytes.
void sort_run(const NameBlocks& names, NameToSort* begin, NameToSort* end, size_t depth) {
    while (end - begin > 1) {
        bool all_same = true;
        for (NameToSort* i = begin; i < end; ++i) {
            i->key = key_at(names, *i, depth);
            all_same = all_same && i->key == begin->key;
        }
        if (!all_same) break;
        if (!name_goes_on(begin->key)) return;
        depth += 8;
    }
    sort_keyed(names, begin, end, depth);
}

// Deals the keyed items into buckets by the top bits of their keys, in
// order of the buckets and where they stand (each item goes straight to the
// next free place of its bucket, taking the one it finds there along):
// a second array of the items would be the peak of a big folder's memory.
// `starts` gets where each bucket begins, and one past the last.
void deal_into_buckets(std::vector<NameToSort>& items, std::vector<uint32_t>& starts) {
    constexpr unsigned shift = 64 - kBucketBits;
    starts.assign((size_t{1} << kBucketBits) + 1, 0);
    for (const NameToSort& item : items) ++starts[(item.key >> shift) + 1];
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    const size_t buckets = starts.size() - 1;
    for (size_t b = 0; b < buckets; ++b) {
        while (next[b] < starts[b + 1]) {
            NameToSort item = items[next[b]];
            for (size_t home = item.key >> shift; home != b; home = item.key >> shift) {
                std::swap(item, items[next[home]++]);
            }
            items[next[b]++] = item;
        }
    }
}

}  // namespace

void sort_names(const NameBlocks& names, std::vector<NameToSort>& items) {
    if (items.size() < kBucketsFrom) {
        sort_run(names, items.data(), items.data() + items.size(), 0);
        return;
    }
    fork_join(items.size(), kBucketsFrom, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) items[i].key = key_at(names, items[i], 0);
    });
    std::vector<uint32_t> starts;
    deal_into_buckets(items, starts);
    // Each slice of the items sorts the buckets that begin in it.
    NameToSort* const base = items.data();
    const size_t buckets = starts.size() - 1;
    fork_join(items.size(), kBucketsFrom, [&](size_t begin, size_t end) {
        size_t b = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end() - 1, begin) - starts.begin());
        for (; b < buckets && starts[b] < end; ++b) {
            if (starts[b] < begin) continue;
            sort_keyed(names, base + starts[b], base + starts[b + 1], 0);
        }
    });
}

}  // namespace platform::dos::detail
