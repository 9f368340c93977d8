// How terminal input bytes become the PC's keys, mouse reports and pasted keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/terminal/input_decoder.h"

namespace {

using platform::KeyStroke;
using platform::term::InputDecoder;
using platform::term::InputEvent;
using Kind = InputEvent::Kind;
namespace keys = platform::keys;

const platform::Clock::time_point t0{};
constexpr auto kDelay = InputDecoder::kDefaultEscapeDelay;

std::string describe(const std::vector<InputEvent>& events) {
    std::string out;
    char buf[64];
    for (const InputEvent& e : events) {
        if (e.kind == Kind::Mouse) {
            std::snprintf(buf, sizeof buf, "[mouse %d,%d b%d w%d]", e.col, e.row, e.buttons, e.wheel);
        } else if (e.kind == Kind::PasteCut) {
            std::snprintf(buf, sizeof buf, "[paste cut]");
        } else {
            std::snprintf(buf, sizeof buf, "[%s %02X/%02X]", e.kind == Kind::Key ? "key" : "paste", e.key.ch,
                          e.key.scan);
        }
        out += buf;
    }
    return out;
}

std::vector<InputEvent> typed(std::initializer_list<KeyStroke> strokes) {
    std::vector<InputEvent> out;
    for (KeyStroke k : strokes) out.push_back({Kind::Key, k});
    return out;
}

// Feeds everything at once, then lets the escape delay pass.
std::vector<InputEvent> decode(std::string_view bytes, bool backspace_sends_del = true) {
    InputDecoder d(backspace_sends_del, kDelay);
    d.feed(bytes, t0);
    d.expire(t0 + kDelay);
    return d.take();
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<KeyStroke> keys;
};

TEST(TerminalInput, KeysBecomeBiosPairs) {
    const std::vector<KeyCase> cases = {
        {"letter", "a", {{'a', 0x1E}}},
        {"capital", "Q", {{'Q', 0x10}}},
        {"digit", "7", {{'7', 0x08}}},
        {"punctuation", "/", {{'/', 0x35}}},
        {"space", " ", {{' ', 0x39}}},
        {"enter", "\r", {keys::Enter}},
        {"tab", "\t", {keys::Tab}},
        {"shift tab", "\x1b[Z", {{0, 0x0F}}},
        {"lone esc", "\x1b", {keys::Esc}},
        {"ctrl a", "\x01", {{0x01, 0x1E}}},
        {"ctrl z", "\x1a", {{0x1A, 0x2C}}},
        {"ctrl j", "\x0a", {{0x0A, 0x24}}},
        {"ctrl space", std::string(1, '\0'), {{0, 0x03}}},
        {"ctrl close bracket", "\x1d", {{0x1D, 0x1B}}},
        {"ctrl backslash", "\x1c", {{0x1C, 0x2B}}},
        {"alt x", "\x1bx", {{0, 0x2D}}},
        {"alt shift x", "\x1bX", {{0, 0x2D}}},
        {"alt shift o, which starts key sequences", "\x1bO", {{0, 0x18}}},
        {"alt 1", "\x1b" "1", {{0, 0x78}}},
        {"alt 0", "\x1b" "0", {{0, 0x81}}},
        {"up csi", "\x1b[A", {keys::Up}},
        {"down ss3", "\x1bOB", {keys::Down}},
        {"right", "\x1b[C", {keys::Right}},
        {"left", "\x1bOD", {keys::Left}},
        {"home xterm", "\x1b[H", {keys::Home}},
        {"home ss3", "\x1bOH", {keys::Home}},
        {"home vt", "\x1b[1~", {keys::Home}},
        {"home rxvt", "\x1b[7~", {keys::Home}},
        {"end", "\x1b[F", {keys::End}},
        {"end vt", "\x1b[4~", {keys::End}},
        {"ins", "\x1b[2~", {keys::Ins}},
        {"del", "\x1b[3~", {keys::Del}},
        {"pgup", "\x1b[5~", {keys::PgUp}},
        {"pgdn", "\x1b[6~", {keys::PgDn}},
        {"f1 ss3", "\x1bOP", {keys::F(1)}},
        {"f2 ss3", "\x1bOQ", {keys::F(2)}},
        {"f3 ss3", "\x1bOR", {keys::F(3)}},
        {"f4 ss3", "\x1bOS", {keys::F(4)}},
        {"f1 vt", "\x1b[11~", {keys::F(1)}},
        {"f2 vt", "\x1b[12~", {keys::F(2)}},
        {"f3 vt", "\x1b[13~", {keys::F(3)}},
        {"f4 vt", "\x1b[14~", {keys::F(4)}},
        {"f5", "\x1b[15~", {keys::F(5)}},
        {"f6", "\x1b[17~", {keys::F(6)}},
        {"f7", "\x1b[18~", {keys::F(7)}},
        {"f8", "\x1b[19~", {keys::F(8)}},
        {"f9", "\x1b[20~", {keys::F(9)}},
        {"f10", "\x1b[21~", {keys::F(10)}},
        {"f16 is no f10", "\x1b[29~", {}},
        {"f1 linux console", "\x1b[[A", {keys::F(1)}},
        {"f5 linux console", "\x1b[[E", {keys::F(5)}},
        {"shift f1", "\x1b[1;2P", {{0, 0x54}}},
        {"shift f7", "\x1b[18;2~", {{0, 0x5A}}},
        {"ctrl f5", "\x1b[15;5~", {{0, 0x62}}},
        {"alt f10", "\x1b[21;3~", {{0, 0x71}}},
        {"f11 is extended only", "\x1b[23~", {}},
        {"ctrl left", "\x1b[1;5D", {{0, 0x73}}},
        {"ctrl right", "\x1b[1;5C", {{0, 0x74}}},
        {"ctrl home", "\x1b[1;5H", {{0, 0x77}}},
        {"ctrl end", "\x1b[1;5F", {{0, 0x75}}},
        {"ctrl pgup", "\x1b[5;5~", {{0, 0x84}}},
        {"ctrl pgdn", "\x1b[6;5~", {{0, 0x76}}},
        {"shift up is up", "\x1b[1;2A", {keys::Up}},
        {"alt up is extended only", "\x1b[1;3A", {}},
        {"keypad 0", "\x1bOp", {{'0', 0x52}}},
        {"keypad 1", "\x1bOq", {{'1', 0x4F}}},
        {"keypad 2", "\x1bOr", {{'2', 0x50}}},
        {"keypad 3", "\x1bOs", {{'3', 0x51}}},
        {"keypad 4 with num lock", "\x1bOt", {{'4', 0x4B}}},
        {"keypad 5", "\x1bOu", {{'5', 0x4C}}},
        {"keypad 6", "\x1bOv", {{'6', 0x4D}}},
        {"keypad 7", "\x1bOw", {{'7', 0x47}}},
        {"keypad 8", "\x1bOx", {{'8', 0x48}}},
        {"keypad 9", "\x1bOy", {{'9', 0x49}}},
        {"keypad slash", "\x1bOo", {{'/', 0x35}}},
        {"keypad point", "\x1bOn", {{'.', 0x53}}},
        {"keypad enter", "\x1bOM", {keys::Enter}},
        {"keypad minus", "\x1bOm", {{'-', 0x4A}}},
        {"keypad plus", "\x1bOk", {{'+', 0x4E}}},
        {"keypad star", "\x1bOj", {{'*', 0x37}}},
        {"e acute", "\xc3\xa9", {{0x82, 0}}},
        {"section sign", "\xc2\xa7", {{0x15, 0}}},
        {"box line", "\xe2\x95\x90", {{0xCD, 0}}},
        {"no cp437 glyph", "\xe2\x82\xac", {}},
        {"invalid utf-8", "\xff" "a", {{'a', 0x1E}}},
        {"two keys in one read", "\x1b[Ax", {keys::Up, {'x', 0x2D}}},
        {"esc esc", "\x1b\x1b", {keys::Esc, keys::Esc}},
        {"esc then up", "\x1b\x1b[A", {keys::Esc, keys::Up}},
        {"focus report ignored", "\x1b[I", {}},
        {"unknown csi ignored", "\x1b[99x", {}},
        {"device answer ignored", "\x1b[?1;2c", {}},
        {"endless parameters dropped, not typed", "\x1b[" + std::string(100, '1'), {}},
    };
    for (const KeyCase& c : cases) {
        std::vector<InputEvent> want;
        for (KeyStroke k : c.keys) want.push_back({Kind::Key, k});
        const auto got = decode(c.bytes);
        EXPECT_EQ(got, want) << c.name << ": got " << describe(got) << " want " << describe(want);
    }
}

TEST(TerminalInput, BackspaceFollowsWhatTheTerminalSends) {
    struct Case {
        bool backspace_sends_del;
        std::string bytes;
        KeyStroke key;
    };
    const Case cases[] = {
        {true, "\x7f", keys::Backspace},
        {true, "\x08", keys::CtrlBackspace},
        {false, "\x08", keys::Backspace},
        {false, "\x7f", keys::CtrlBackspace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes, c.backspace_sends_del), typed({c.key}))
            << "kbs is DEL: " << c.backspace_sends_del << ", byte " << int(c.bytes[0]);
    }
}

TEST(TerminalInput, EscWaitsForTheRestOfASequence) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b", t0);
    EXPECT_TRUE(d.take().empty());
    ASSERT_TRUE(d.deadline().has_value());
    EXPECT_EQ(*d.deadline(), t0 + kDelay);
    d.expire(t0 + kDelay - std::chrono::milliseconds(1));
    EXPECT_TRUE(d.take().empty()) << "Esc delivered before the delay passed";

    // The rest arrives in time, split over reads: one key, no Esc.
    d.feed("[", t0 + std::chrono::milliseconds(20));
    d.feed("1;5", t0 + std::chrono::milliseconds(30));
    d.feed("D", t0 + std::chrono::milliseconds(40));
    EXPECT_EQ(d.take(), typed({{0, 0x73}}));
    EXPECT_FALSE(d.deadline().has_value());
}

TEST(TerminalInput, AnUnfinishedSequenceIsEscAndTypingAfterTheDelay) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b[", t0);
    d.expire(t0 + kDelay);
    EXPECT_EQ(d.take(), typed({keys::Esc, {'[', 0x1A}}));
}

TEST(TerminalInput, ACharacterSplitAcrossReadsIsDecodedWhole) {
    InputDecoder d(true, kDelay);
    d.feed("\xc3", t0);
    EXPECT_TRUE(d.take().empty());
    d.feed("\xa9", t0);
    EXPECT_EQ(d.take(), typed({{0x82, 0}}));
}

struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
};

InputEvent mouse(int col, int row, uint8_t buttons, int wheel = 0) {
    InputEvent e;
    e.kind = Kind::Mouse;
    e.col = col;
    e.row = row;
    e.buttons = buttons;
    e.wheel = wheel;
    return e;
}

TEST(TerminalInput, MouseReportsGivePositionAndButtonBits) {
    const std::vector<MouseCase> cases = {
        {"hover", "\x1b[<35;11;6M", {mouse(10, 5, 0)}},
        {"left click", "\x1b[<0;1;1M\x1b[<0;1;1m", {mouse(0, 0, 1), mouse(0, 0, 0)}},
        {"right", "\x1b[<2;80;25M", {mouse(79, 24, 2)}},
        {"middle", "\x1b[<1;5;5M", {mouse(4, 4, 4)}},
        {"left and right", "\x1b[<0;3;3M\x1b[<2;3;3M", {mouse(2, 2, 1), mouse(2, 2, 3)}},
        {"drag with left", "\x1b[<0;3;3M\x1b[<32;4;3M", {mouse(2, 2, 1), mouse(3, 2, 1)}},
        {"motion without buttons mends a lost release", "\x1b[<0;3;3M\x1b[<35;4;3M",
         {mouse(2, 2, 1), mouse(3, 2, 0)}},
        // The wheel: a position and a notch, away from the user (up) or towards;
        // its buttons 6 and 7 (a tilt) turn nothing; a held button stays held.
        {"wheel up", "\x1b[<64;9;9M", {mouse(8, 8, 0, -1)}},
        {"wheel down", "\x1b[<65;9;9M", {mouse(8, 8, 0, 1)}},
        {"wheel up with shift", "\x1b[<68;9;9M", {mouse(8, 8, 0, -1)}},
        {"wheel tilted", "\x1b[<66;9;9M\x1b[<67;9;9M", {mouse(8, 8, 0), mouse(8, 8, 0)}},
        {"wheel released, which turns nothing", "\x1b[<65;9;9m", {mouse(8, 8, 0)}},
        {"wheel while the left button is held", "\x1b[<0;3;3M\x1b[<65;3;3M", {mouse(2, 2, 1), mouse(2, 2, 1, 1)}},
        {"legacy wheel", "\x1b[M`!!\x1b[Ma!!", {mouse(0, 0, 0, -1), mouse(0, 0, 0, 1)}},
        {"with ctrl held", "\x1b[<16;2;2M", {mouse(1, 1, 1)}},
        {"legacy press and release", "\x1b[M !!\x1b[M#!!", {mouse(0, 0, 1), mouse(0, 0, 0)}},
        {"legacy right", std::string("\x1b[M\"") + char(33 + 79) + char(33 + 24), {mouse(79, 24, 2)}},
    };
    for (const MouseCase& c : cases) {
        const auto got = decode(c.bytes);
        EXPECT_EQ(got, c.events) << c.name << ": got " << describe(got) << " want " << describe(c.events);
    }
}

TEST(TerminalInput, PasteBecomesKeysForThePasteQueue) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<InputEvent> events;
    };
    auto pasted = [](std::initializer_list<KeyStroke> strokes) {
        std::vector<InputEvent> out;
        for (KeyStroke k : strokes) out.push_back({Kind::Paste, k});
        return out;
    };
    const Case cases[] = {
        {"path", {"\x1b[200~C:\\A\x1b[201~"}, pasted({{'C', 0x2E}, {':', 0x27}, {'\\', 0x2B}, {'A', 0x1E}})},
        {"split everywhere",
         {"\x1b[20", "0~x\xc3", "\xa9\x1b[2", "01", "~y"},
         [&] {
             auto v = pasted({{'x', 0x2D}, {0x82, 0}});
             v.push_back({Kind::Key, {'y', 0x15}});
             return v;
         }()},
        {"line breaks are one enter each", {"\x1b[200~a\r\nb\nc\rd\x1b[201~"},
         pasted({{'a', 0x1E}, keys::Enter, {'b', 0x30}, keys::Enter, {'c', 0x2E}, keys::Enter, {'d', 0x20}})},
        {"escape sequences inside are text", {"\x1b[200~\x1b[A\x1b[201~"}, pasted({{'[', 0x1A}, {'A', 0x1E}})},
        {"control bytes dropped, tab kept", {"\x1b[200~\x01\t\x7f\x1b[201~"}, pasted({keys::Tab})},
        // The glyphs of control codes would reach the program as Esc, Enter and Tab.
        {"glyphs of control codes dropped, the section and pilcrow signs kept",
         {"\x1b[200~a\xe2\x86\x90\xe2\x99\xaa\xe2\x97\x8b\xe2\x80\xa2\xc2\xa7\xc2\xb6" "b\x1b[201~"},
         pasted({{'a', 0x1E}, {0x15, 0}, {0x14, 0}, {'b', 0x30}})},
    };
    for (const Case& c : cases) {
        InputDecoder d(true, kDelay);
        for (const std::string& r : c.reads) d.feed(r, t0);
        const auto got = d.take();
        EXPECT_EQ(got, c.events) << c.name << ": got " << describe(got) << " want " << describe(c.events);
    }
}

TEST(TerminalInput, APasteIsNotCutShortByTheEscapeDelay) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b[200~ab\x1b[20", t0);
    EXPECT_EQ(d.deadline(), t0 + InputDecoder::kPasteSilence) << "only a second of silence ends a paste";
    const auto later = t0 + InputDecoder::kPasteSilence - std::chrono::milliseconds(1);
    d.expire(later);
    d.feed("1~", later);
    EXPECT_EQ(d.take().size(), 2u);
    d.feed("q", t0);
    EXPECT_EQ(d.take(), typed({{'q', 0x10}}));
}

}  // namespace

namespace {

std::vector<InputEvent> pasted_keys(const std::string& text) {
    std::vector<InputEvent> out;
    for (char c : text) out.push_back({Kind::Paste, keys::for_char(static_cast<uint8_t>(c))});
    return out;
}

TEST(TerminalInput, APasteKeepsItsFirstCharactersAndMarksTheCutOnce) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b[200~", t0);
    for (int i = 0; i < 100; ++i) d.feed(std::string(100, 'x'), t0);  // 10,000 characters
    d.feed("\x1b[201~q\x1b[200~ab\x1b[201~", t0);
    auto want = pasted_keys(std::string(InputDecoder::kPasteKeep, 'x'));
    want.push_back({Kind::PasteCut, {}});
    want.push_back({Kind::Key, {'q', 0x10}});
    for (const InputEvent& e : pasted_keys("ab")) want.push_back(e);  // the next paste is kept again
    const auto got = d.take();
    EXPECT_TRUE(got == want) << describe(got);
}

TEST(TerminalInput, APasteWithoutItsEndEndsAfterASecondOfSilence) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b[200~ab", t0);
    d.feed("c\x1b[2", t0 + std::chrono::milliseconds(500));
    d.expire(t0 + std::chrono::milliseconds(1499));
    EXPECT_TRUE(d.take() == pasted_keys("abc"));
    EXPECT_EQ(d.deadline(), t0 + std::chrono::milliseconds(1500));
    d.expire(t0 + std::chrono::milliseconds(1500));
    EXPECT_TRUE(d.take() == pasted_keys("[2")) << "what it held is pasted";
    EXPECT_FALSE(d.deadline().has_value());
    d.feed("q\x1b[A", t0 + std::chrono::seconds(2));
    EXPECT_EQ(d.take(), typed({{'q', 0x10}, keys::Up})) << "and what follows is typed";
}

// Everything fed at once, then the escape delay let pass.
std::vector<InputEvent> decode_in_reads(const std::vector<std::string>& reads) {
    InputDecoder d(true, kDelay);
    for (const std::string& r : reads) d.feed(r, t0);
    d.expire(t0 + kDelay);
    return d.take();
}

// The bytes cut into reads at random places; every byte in some read.
std::vector<std::string> cut_at_random(const std::string& bytes, std::mt19937& random) {
    std::vector<std::string> reads;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t len = std::uniform_int_distribution<size_t>(1, std::min<size_t>(bytes.size() - at, 12))(random);
        reads.push_back(bytes.substr(at, len));
        at += len;
    }
    return reads;
}

std::vector<std::string> byte_by_byte(const std::string& bytes) {
    std::vector<std::string> reads;
    for (char c : bytes) reads.emplace_back(1, c);
    return reads;
}

TEST(TerminalInput, OverLongSequencesAreDroppedWholeHoweverTheyAreCut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<InputEvent> events;
    };
    const Case cases[] = {
        {"csi", "\x1b[" + std::string(70, '1') + "~x", typed({{'x', 0x2D}})},
        {"csi with intermediates", "\x1b[" + std::string(40, '1') + std::string(40, ' ') + "qx", typed({{'x', 0x2D}})},
        {"ss3", "\x1bO" + std::string(70, '1') + "Px", typed({{'x', 0x2D}})},
        {"a key after one", "\x1b[" + std::string(70, ';') + "~\x1b[A", typed({keys::Up})},
    };
    for (const Case& c : cases) {
        const auto whole = decode_in_reads({c.bytes});
        EXPECT_EQ(whole, c.events) << c.name << ": got " << describe(whole);
        const auto bytewise = decode_in_reads(byte_by_byte(c.bytes));
        EXPECT_EQ(bytewise, c.events) << c.name << " byte by byte: got " << describe(bytewise);
    }
}

TEST(TerminalInput, AnOverLongSequenceWhoseEndNeverComesEndsAfterTheDelay) {
    InputDecoder d(true, kDelay);
    d.feed("\x1b[" + std::string(70, '1'), t0);
    ASSERT_TRUE(d.deadline().has_value());
    d.expire(t0 + kDelay);
    EXPECT_FALSE(d.deadline().has_value());
    d.feed("5x", t0 + kDelay);
    EXPECT_EQ(d.take(), typed({{'5', 0x06}, {'x', 0x2D}}));
}

// Any input, cut into reads anyhow within the escape delay, gives the events
// it gives in one read.
TEST(TerminalInput, TheCuttingOfTheBytesChangesNoEvent) {
    const std::string fragments[] = {
        "\x1b", "[", "O", "M", "<", ";", "1", "2", "0", "~", "a", "Q", "\r", "\n", "\t", "\x7f",
        "\x1b[A", "\x1b[1;5D", "\x1bOP", "\x1b[<0;3;3M", "\x1b[<0;3;3m", "\x1b[M !!", "\x1b[[A",
        "\x1b[200~", "\x1b[201~", "\x1b[20", "\xc3\xa9", "\xe2\x95\x90", "\xc3", "\xe2\x95", "\xff",
        "\x80", std::string(30, '1'), std::string(30, ';'), std::string(20, ' '), std::string(1, '\0'),
    };
    std::mt19937 random(20261223);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = std::uniform_int_distribution<int>(1, 24)(random);
        for (int i = 0; i < count; ++i) bytes += fragments[pick(random)];
        const auto whole = decode_in_reads({bytes});
        auto show = [&] {
            std::string hex;
            char buf[4];
            for (unsigned char c : bytes) {
                std::snprintf(buf, sizeof buf, "%02X ", c);
                hex += buf;
            }
            return hex;
        };
        const auto bytewise = decode_in_reads(byte_by_byte(bytes));
        ASSERT_TRUE(bytewise == whole) << "byte by byte: " << show() << "\n got " << describe(bytewise)
                                   << "\nwant " << describe(whole);
        const auto reads = cut_at_random(bytes, random);
        const auto cut = decode_in_reads(reads);
        ASSERT_TRUE(cut == whole) << "in " << reads.size() << " reads: " << show() << "\n got " << describe(cut)
                              << "\nwant " << describe(whole);
    }
}

}  // namespace
