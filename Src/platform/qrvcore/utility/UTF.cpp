// Implements qrvcore/utility/UTF.h.
#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace utility {

namespace {

// Converts text between encodings by way of code points. UTF8to16 repeatedly calls DecodeUTF8,
// which moves the index itself, and passes each result to AppendUTF16; UTF16to8 joins surrogate
// pairs and passes the result to AppendUTF8. Malformed input yields kReplacement and the loop goes
// on, so conversion does not stop at an error. AsciiToUTF16 only widens bytes.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUTF8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUTF16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // The code less 0x10000 fits in 20 bits, ten for each surrogate: U+1F600 leaves 0xF600,
        // which gives 0xD83D and 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (code >> 10));
        out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at text[i]; advances i past what it consumed.
// Overlong forms, surrogates and values above U+10FFFF are malformed; a
// malformed sequence consumes its first byte only.
char32_t DecodeUTF8(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t at) {
        return static_cast<unsigned char>(text[at]);
    };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    char32_t code;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Checked before any continuation byte is read, so the loop below stays inside the text. Only
    // the lead is consumed, and the bytes after it are decoded by themselves: E2 82 at the end of
    // the text gives two replacements.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80. Four bytes can
    // carry values up to 0x1FFFFF, so the upper limit needs its own test.
    if (code < minimum || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return code;
}

}  // namespace

std::u16string AsciiToUTF16(const char* text, std::size_t length) {
    std::u16string out;
    if (!text) return out;
    out.reserve(length);
    // Going through unsigned char keeps byte 0xE9 as 0x00E9; where char is signed, a direct cast
    // would give 0xFFE9.
    for (std::size_t i = 0; i < length; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    return out;
}

std::string UTF16to8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // A pair uses up two units, so i advances here and again in the loop header. D83D DE00
        // becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            unit = kReplacement;
        }
        AppendUTF8(out, unit);
    }
    return out;
}

std::u16string UTF8to16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUTF16(out, DecodeUTF8(text, i));
    return out;
}

}  // namespace utility
}  // namespace qrvcore
