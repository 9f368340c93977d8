// The fuzzer's bytes as the values a target needs: texts are taken from the
// front, numbers from the back, so that the fuzzer can change one without
// shifting the other. Past the end every number is its minimum and every text
// empty. Needs nothing but the standard library, so that the seed replays of
// `make test` build with any compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_; }

    // A number from min to max: as many bytes from the back as the range needs.
    template <typename T>
    T integer_in(T min, T max) {
        static_assert(std::is_integral_v<T>);
        const uint64_t range = static_cast<uint64_t>(max) - static_cast<uint64_t>(min);
        uint64_t value = 0;
        for (size_t shift = 0; shift < sizeof(T) * 8 && (range >> shift) != 0 && size_ != 0; shift += 8) {
            --size_;
            value = (value << 8) | data_[size_];
        }
        if (range != UINT64_MAX) value %= range + 1;
        return static_cast<T>(static_cast<uint64_t>(min) + value);
    }
    uint8_t byte() { return integer_in<uint8_t>(0, 255); }
    bool boolean() { return (byte() & 1) != 0; }

    // A text of up to max bytes from the front, ended by a backslash and any
    // other byte; two backslashes stand for one.
    std::string text(size_t max) {
        std::string out;
        while (out.size() < max && size_ != 0) {
            char c = take_front();
            if (c == '\\' && size_ != 0) {
                c = take_front();
                if (c != '\\') break;
            }
            out += c;
        }
        return out;
    }
    // Exactly n bytes from the front, or what is left.
    std::string bytes(size_t n) {
        if (n > size_) n = size_;
        std::string out(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return out;
    }
    std::string rest() { return bytes(size_); }

private:
    char take_front() {
        const char c = static_cast<char>(*data_);
        ++data_;
        --size_;
        return c;
    }

    const uint8_t* data_;
    size_t size_;
};
