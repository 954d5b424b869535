// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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

// Decodes UTF-8 into `out`, which has room for `room` units: `n` is always enough (no
// character takes more units than bytes), as is the exact count of valid UTF-8. Returns the units
// written, or -1 at the first byte that is not part of valid UTF-8 (overlong forms, surrogates,
// past U+10FFFF, cut off).
qsizetype Utf8Into(const unsigned char* in, qsizetype n, char16_t* out, qsizetype room) {
    qsizetype i = 0;
    qsizetype o = 0;
    while (i < n) {
#if defined(__SSE2__)
        // ASCII, 16 bytes at a time. A block with other bytes in it is still widened whole, and
        // only its ASCII head is kept.
        while (i + 16 <= n && o + 16 <= room) {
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

// Large texts are decoded in pieces by several threads at once: most of the time goes to the
// memory of the new string, which they fill side by side.
constexpr qsizetype kPieceBytes = qsizetype(8) << 20;
constexpr qsizetype kMaxPieces = 8;

qsizetype PieceCount(qsizetype n) {
    return std::min({kMaxPieces, qsizetype(std::thread::hardware_concurrency()), n / kPieceBytes});
}

// Runs `work(piece)` for every piece, on threads of their own but the first.
void RunPieces(qsizetype pieces, const std::function<void(qsizetype)>& work) {
    std::vector<std::thread> threads;
    qsizetype inline_ = pieces;  // the pieces from here on have no thread
    for (qsizetype p = 1; p < pieces; ++p) {
        try {
            threads.emplace_back(work, p);
        } catch (const std::system_error&) {
            inline_ = p;
            break;
        }
    }
    work(0);
    for (qsizetype p = inline_; p < pieces; ++p) {
        work(p);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// The UTF-16 units of valid UTF-8: one for every byte that is no continuation byte, one more
// for every lead of four bytes.
qsizetype Utf16Units(const unsigned char* in, qsizetype n) {
    qsizetype units = n;
    for (qsizetype i = 0; i < n; ++i) {
        units -= IsContinuation(in[i]);
        units += in[i] >= 0xF0;
    }
    return units;
}

// Valid UTF-8 into `out` (room for `n` units) in pieces that begin where a character begins.
qsizetype Utf8IntoInPieces(const unsigned char* in, qsizetype n, char16_t* out) {
    const qsizetype pieces = PieceCount(n);
    if (pieces < 2) {
        return Utf8Into(in, n, out, n);
    }
    std::vector<qsizetype> start(size_t(pieces + 1), n);
    for (qsizetype p = 0; p < pieces; ++p) {
        qsizetype at = n / pieces * p;
        while (at < n && IsContinuation(in[at])) {
            ++at;
        }
        start[size_t(p)] = at;
    }
    std::vector<qsizetype> units(static_cast<size_t>(pieces));
    RunPieces(pieces, [&](qsizetype p) {
        units[size_t(p)] =
            Utf16Units(in + start[size_t(p)], start[size_t(p + 1)] - start[size_t(p)]);
    });
    std::vector<qsizetype> offset(size_t(pieces + 1), 0);
    for (qsizetype p = 0; p < pieces; ++p) {
        offset[size_t(p + 1)] = offset[size_t(p)] + units[size_t(p)];
    }
    std::atomic<bool> failed{false};
    RunPieces(pieces, [&](qsizetype p) {
        const size_t q = size_t(p);
        // Each piece writes only its own units, so that no two threads write the same place.
        if (Utf8Into(in + start[q], start[q + 1] - start[q], out + offset[q], units[q]) !=
            units[q]) {
            failed = true;
        }
    });
    return failed ? -1 : offset[size_t(pieces)];
}

void Windows1252IntoInPieces(const unsigned char* in, qsizetype n, char16_t* out) {
    const qsizetype pieces = std::max<qsizetype>(1, PieceCount(n));
    RunPieces(pieces, [&](qsizetype p) {
        const qsizetype from = n / pieces * p;
        const qsizetype to = p + 1 == pieces ? n : n / pieces * (p + 1);
        Windows1252Into(in + from, to - from, out + from);
    });
}

// Valid UTF-8 or not: a large text is checked first, so that its pieces can be decoded apart.
qsizetype DecodeUtf8Into(QByteArrayView utf8, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    if (PieceCount(utf8.size()) < 2) {
        return Utf8Into(in, utf8.size(), out, utf8.size());
    }
    return utf8.isValidUtf8() ? Utf8IntoInPieces(in, utf8.size(), out) : -1;
}

const unsigned char* Bytes(QByteArrayView bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    Windows1252IntoInPieces(Bytes(bytes), bytes.size(), reinterpret_cast<char16_t*>(out.data()));
    return out;
}

bool IsValidUtf8(QByteArrayView bytes) {
    // The same rule as the decoding's, without a copy.
    return bytes.isValidUtf8();
}

bool DecodeUtf8(QByteArrayView bytes, QString& text) {
    QString out(bytes.size(), Qt::Uninitialized);
    const qsizetype units = DecodeUtf8Into(bytes, reinterpret_cast<char16_t*>(out.data()));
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
    const qsizetype units = DecodeUtf8Into(utf8, d);
    if (units >= 0) {
        out.truncate(units);
        return out;
    }
    Windows1252IntoInPieces(Bytes(bytes), bytes.size(), d);
    return out;
}
