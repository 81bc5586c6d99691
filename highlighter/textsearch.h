// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef TEXTSEARCH_H
#define TEXTSEARCH_H

#include <QtAlgorithms>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>

// PYSH_PORTABLE_SEARCH builds the plain loop where SSE2 would be used, so
// that the path of other processors is built and tested here too.
#if defined(__SSE2__) && !defined(PYSH_PORTABLE_SEARCH)
#define PYSH_SEARCH_SSE2 1
#include <emmintrin.h>
#endif

namespace Pysh {

// Where the first of the code units lies in text from from on, up to length,
// or -1. Reads nothing outside the text.
template<size_t N>
Q_ALWAYS_INLINE qsizetype indexOfAny(const char16_t *text, qsizetype length, qsizetype from,
                                     const std::array<char16_t, N> &units)
{
    static_assert(N > 0);
    qsizetype i = from;
#ifdef PYSH_SEARCH_SSE2
    // Eight code units at a time.
    __m128i wide[N];
    for (size_t k = 0; k < N; ++k)
        wide[k] = _mm_set1_epi16(short(units[k]));
    // Two bits per code unit of the eight from at on that is one of the units.
    const auto matches = [&](qsizetype at) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        __m128i equal = _mm_cmpeq_epi16(eight, wide[0]);
        for (size_t k = 1; k < N; ++k)
            equal = _mm_or_si128(equal, _mm_cmpeq_epi16(eight, wide[k]));
        return uint(_mm_movemask_epi8(equal));
    };
    for (; i + 8 <= length; i += 8) {
        const uint found = matches(i);
        if (found != 0)
            return i + qCountTrailingZeroBits(found) / 2;
    }
    if (i < length && length >= 8) {
        // The last eight code units, less those before i.
        const uint found = matches(length - 8) >> (2 * (i - (length - 8)));
        return found != 0 ? i + qCountTrailingZeroBits(found) / 2 : -1;
    }
#endif
    for (; i < length; ++i) {
        for (const char16_t unit : units) {
            if (text[i] == unit)
                return i;
        }
    }
    return -1;
}

// Where the first code unit other than unit lies in text from from on, up to
// length, or length when there is none.
inline qsizetype indexOfOther(const char16_t *text, qsizetype length, qsizetype from, char16_t unit)
{
    qsizetype i = from;
#ifdef PYSH_SEARCH_SSE2
    const __m128i wide = _mm_set1_epi16(short(unit));
    for (; i + 8 <= length; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const uint same = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, wide)));
        if (same != 0xffff)
            return i + qCountTrailingZeroBits(~same) / 2;
    }
#endif
    while (i < length && text[i] == unit)
        ++i;
    return std::min(i, length);
}

// Where the text first holds needle from from on, or -1.
inline qsizetype indexOfText(const char16_t *text, qsizetype length, qsizetype from,
                             const char16_t *needle, qsizetype needleLength)
{
    const std::array<char16_t, 1> first{needle[0]};
    for (qsizetype at = indexOfAny(text, length, from, first);
         at >= 0 && at <= length - needleLength; at = indexOfAny(text, length, at + 1, first)) {
        qsizetype k = 1;
        while (k < needleLength && text[at + k] == needle[k])
            ++k;
        if (k == needleLength)
            return at;
    }
    return -1;
}

} // namespace Pysh

#endif // TEXTSEARCH_H
