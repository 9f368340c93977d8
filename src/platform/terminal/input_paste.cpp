// Bracketed paste: the text between the terminal's opening and closing
// sequences becomes pasted keys, line breaks one Enter each, control
// characters dropped, and no more than kPasteKeep of them.
#include <algorithm>

#include "platform/cp437.h"
#include "platform/keymap.h"
#include "platform/terminal/input_decoder.h"

namespace platform::term {

namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

// Inside a bracketed paste everything up to the closing sequence is text.
InputDecoder::Parse InputDecoder::parse_paste() {
    const size_t end = pending_.find(kPasteEnd);
    if (end != std::string::npos) {
        paste_text(std::string_view(pending_).substr(0, end));
        pending_.erase(0, end + kPasteEnd.size());
        in_paste_ = false;
        return Parse::Done;
    }
    // Keep back what may be the start of the closing sequence, and a
    // character cut in the middle.
    size_t keep = 0;
    for (size_t k = std::min(pending_.size(), kPasteEnd.size() - 1); k > 0; --k) {
        if (std::string_view(pending_).substr(pending_.size() - k) == kPasteEnd.substr(0, k)) {
            keep = k;
            break;
        }
    }
    std::string_view body = std::string_view(pending_).substr(0, pending_.size() - keep);
    size_t complete = body.size();
    for (size_t back = 1; back <= 3 && back <= body.size(); ++back) {
        const uint8_t b = static_cast<uint8_t>(body[body.size() - back]);
        if ((b & 0xC0) == 0x80) continue;            // a continuation byte
        if (b >= 0xC0) {
            const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (need > back) complete = body.size() - back;
        }
        break;
    }
    paste_text(body.substr(0, complete));
    pending_.erase(0, complete);
    return Parse::NeedMore;
}

void InputDecoder::start_paste() {
    in_paste_ = true;
    paste_after_cr_ = false;
    paste_kept_ = 0;
    paste_cut_ = false;
}

// The closing sequence never came (a terminal that lost it, or a paste that
// is not one): the paste ends with what it held, and what follows is typed.
void InputDecoder::end_paste_by_silence() {
    paste_text(pending_);
    pending_.clear();
    in_paste_ = false;
}

void InputDecoder::paste_text(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t c = 0;
        int len = cp437::decode_utf8(bytes, c);
        if (len <= 0) len = 1;
        bytes.remove_prefix(static_cast<size_t>(len));
        KeyStroke k;
        bool deliver = true;
        if (c == U'\r' || c == U'\n') {
            // A line break is one Enter, however the text spells it.
            deliver = !(c == U'\n' && paste_after_cr_);
            paste_after_cr_ = c == U'\r';
            k = keys::Enter;
        } else {
            paste_after_cr_ = false;
            if (c == U'\uFFFD') continue;
            if (c < 0x80) {
                if ((c < 0x20 && c != U'\t') || c == 0x7F) continue;  // no control keys from pasted text
                k = keys::for_char(static_cast<uint8_t>(c));
            } else {
                const int code = cp437::from_unicode(c);
                if (code < 0) continue;
                // The glyphs of control codes (a pasted arrow or note) would act
                // as Esc, Enter or Tab; the section and pilcrow signs are text.
                if (code < 0x20 && code != 0x14 && code != 0x15) continue;
                k = {static_cast<uint8_t>(code), 0};
            }
        }
        if (!deliver) continue;
        if (paste_kept_ >= kPasteKeep) {
            if (!paste_cut_) events_.push_back({InputEvent::Kind::PasteCut, {}});
            paste_cut_ = true;
            continue;
        }
        ++paste_kept_;
        events_.push_back({InputEvent::Kind::Paste, k});
    }
}

}  // namespace platform::term
