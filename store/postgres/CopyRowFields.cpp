#include "store/postgres/CopyRowFields.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

bool CopyRowFields::split(QByteArrayView row) {
    const char* at = row.data();
    begin_ = at;
    end_ = at + row.size();
    tabs_.clear();
    bool backslash = false;
#ifdef __SSE2__
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i slash = _mm_set1_epi8('\\');
    for (; end_ - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        backslash = backslash || _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slash)) != 0;
        for (unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tab))); found;
             found &= found - 1)
            tabs_.push_back(at + std::countr_zero(found));
    }
#endif
    for (; at < end_; ++at) {
        if (*at == '\t')
            tabs_.push_back(at);
        backslash = backslash || *at == '\\';
    }
    return backslash;
}
