// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/TextCodec.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1 control of the same code.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void Windows1252Into(const unsigned char* in, qsizetype n, char16_t* out) {
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = in[i];
        out[i] = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    }
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Decodes UTF-8 into `out`, which has room for `n` units (never more are needed: no character
// takes more units than bytes). Returns the units written, or -1 at the first byte that is not
// part of valid UTF-8 (overlong forms, surrogates, past U+10FFFF, cut off).
qsizetype Utf8Into(const unsigned char* in, qsizetype n, char16_t* out) {
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#if defined(__SSE2__)
        // ASCII, 16 bytes at a time. A block with other bytes in it is still widened whole
        // (there is room: `o` never passes `i`), and only its ASCII head is kept.
        while (i + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8),
                             _mm_unpackhi_epi8(block, zero));
            const unsigned high = unsigned(_mm_movemask_epi8(block));
            if (high == 0) {
                i += 16;
                o += 16;
                continue;
            }
            const int ascii = std::countr_zero(high);
            i += ascii;
            o += ascii;
            break;
        }
        if (i >= n) {
            break;
        }
#endif
        const unsigned char b = in[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            if (i + 1 >= n || !IsContinuation(in[i + 1])) {
                return -1;
            }
            out[o++] = char16_t(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= n) {
                return -1;
            }
            const unsigned char c1 = in[i + 1];
            // E0 with less than A0 would be overlong, ED with A0 or more a surrogate.
            const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = b == 0xED ? 0x9F : 0xBF;
            if (c1 < low || c1 > high || !IsContinuation(in[i + 2])) {
                return -1;
            }
            out[o++] = char16_t(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (in[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 >= n) {
                return -1;
            }
            const unsigned char c1 = in[i + 1];
            // F0 with less than 90 would be overlong, F4 with 90 or more past U+10FFFF.
            const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
            if (c1 < low || c1 > high || !IsContinuation(in[i + 2]) || !IsContinuation(in[i + 3])) {
                return -1;
            }
            const char32_t c = (char32_t(b & 0x07) << 18) | (char32_t(c1 & 0x3F) << 12) |
                               (char32_t(in[i + 2] & 0x3F) << 6) | char32_t(in[i + 3] & 0x3F);
            out[o++] = char16_t(0xD7C0 + (c >> 10));
            out[o++] = char16_t(0xDC00 | (c & 0x3FF));
            i += 4;
            continue;
        }
        // A continuation byte without its lead, C0 and C1 (always overlong), F5 and above.
        return -1;
    }
    return o;
}

const unsigned char* Bytes(QByteArrayView bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    Windows1252Into(Bytes(bytes), bytes.size(), reinterpret_cast<char16_t*>(out.data()));
    return out;
}

bool IsValidUtf8(QByteArrayView bytes) {
    // The same rule as the decoding's, without a copy.
    return bytes.isValidUtf8();
}

bool DecodeUtf8(QByteArrayView bytes, QString& text) {
    QString out(bytes.size(), Qt::Uninitialized);
    const qsizetype units =
        Utf8Into(Bytes(bytes), bytes.size(), reinterpret_cast<char16_t*>(out.data()));
    if (units < 0) {
        return false;
    }
    out.truncate(units);
    text = std::move(out);
    return true;
}

QString DecodeFileBytes(QByteArrayView bytes) {
    // One string of the bytes' length holds either reading: UTF-8 never takes more units than
    // bytes, Windows-1252 exactly as many.
    QString out(bytes.size(), Qt::Uninitialized);
    auto* d = reinterpret_cast<char16_t*>(out.data());
    QByteArrayView utf8 = bytes;
    for (int mark = 0; mark < 2 && utf8.startsWith("\xef\xbb\xbf"); ++mark) {
        utf8 = utf8.sliced(3);
    }
    const qsizetype units = Utf8Into(Bytes(utf8), utf8.size(), d);
    if (units >= 0) {
        out.truncate(units);
        return out;
    }
    Windows1252Into(Bytes(bytes), bytes.size(), d);
    return out;
}
