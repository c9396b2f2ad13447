#include "store/postgres/CopyRowFields.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// Bit i set where byte i of the sixteen at `at` is `mark`.
unsigned positionsOf(const char* at, __m128i mark) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, mark)));
}
#endif

} // namespace

bool CopyRowFields::split(QByteArrayView row) {
    const char* at = row.data();
    begin_ = at;
    end_ = at + row.size();
    // A row has fewer tabs than bytes: the room is made once for the longest.
    if (tabs_.size() < std::size_t(row.size()))
        tabs_.resize(std::size_t(row.size()));
    tabCount_ = 0;
    bool backslash = false;
#ifdef __SSE2__
    if (row.size() >= 16) {
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i slash = _mm_set1_epi8('\\');
        const auto take = [&](const char* from, unsigned tabs, unsigned slashes) {
            backslash = backslash || slashes != 0;
            for (; tabs; tabs &= tabs - 1)
                tabs_[tabCount_++] = from + std::countr_zero(tabs);
        };
        for (; end_ - at >= 16; at += 16)
            take(at, positionsOf(at, tab), positionsOf(at, slash));
        // The last bytes are read as the end of the row's last sixteen,
        // from which those read already are shifted out.
        if (const int rest = int(end_ - at); rest > 0) {
            const char* last = end_ - 16;
            const int seen = 16 - rest;
            take(at, positionsOf(last, tab) >> seen, positionsOf(last, slash) >> seen);
        }
        return backslash;
    }
#endif
    for (; at < end_; ++at) {
        if (*at == '\t')
            tabs_[tabCount_++] = at;
        backslash = backslash || *at == '\\';
    }
    return backslash;
}
