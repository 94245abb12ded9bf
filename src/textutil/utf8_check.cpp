#include "textutil/utf8_check.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "textutil/encoding.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QM_UTF8_VECTORS 1
#endif

namespace qm {
namespace {

// The offset of the first byte of 0x80 or above among the sixteen at `at`, or 16 when there is none.
std::size_t firstHighByteOfSixteen(const unsigned char* at) {
  std::uint64_t low, high;
  std::memcpy(&low, at, 8);
  std::memcpy(&high, at + 8, 8);
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  if (((low | high) & kHighBits) == 0) return 16;
  return (low & kHighBits) != 0 ? std::countr_zero(low & kHighBits) / 8 : 8 + std::countr_zero(high & kHighBits) / 8;
}

// The length of the two- or three-byte sequence that begins the four bytes at `at` when it is
// well-formed (no overlong form, no surrogate), else 0: the sequences of Chinese text, checked
// without a call or a branch per byte.
std::size_t commonUtf8Sequence(const unsigned char* at) {
  std::uint32_t bytes;
  std::memcpy(&bytes, at, 4);
  if ((bytes & 0xC0C0F0u) == 0x8080E0u) {
    // The code point without its last six bits: from 0x20 up, and not among the surrogates.
    const std::uint32_t high = (bytes & 0x0Fu) << 6 | (bytes >> 8 & 0x3Fu);
    return high >= 0x20 && (high & 0x3E0u) != 0x360u ? 3 : 0;
  }
  return (bytes & 0xC0E0u) == 0x80C0u && (bytes & 0xFFu) >= 0xC2u ? 2 : 0;
}

#ifdef QM_UTF8_VECTORS

// Each pair of neighbouring bytes is looked up by the first byte's two halves and the second
// byte's high half; the three entries, and-ed, leave a bit for each way the pair can be wrong.
// A continuation that should be the third or fourth byte of a sequence is checked apart.
constexpr std::uint8_t kTooShort = 1 << 0;   // a lead without its continuation
constexpr std::uint8_t kTooLong = 1 << 1;    // a continuation after ASCII
constexpr std::uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;   // F4 90.. and above
constexpr std::uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5.. 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;   // two continuations: right only inside a long sequence
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;

alignas(16) constexpr std::uint8_t kFirstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
alignas(16) constexpr std::uint8_t kFirstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
    kLarge | kSurrogate, kLarge, kLarge};
constexpr std::uint8_t kAfterLead = kTooLong | kOverlong2 | kTwoConts;
alignas(16) constexpr std::uint8_t kSecondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kAfterLead | kOverlong3 | kTooLarge1000 | kOverlong4, kAfterLead | kOverlong3 | kTooLarge,
    kAfterLead | kSurrogate | kTooLarge, kAfterLead | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};
// A block whose last bytes open a sequence it does not finish.
alignas(16) constexpr std::uint8_t kMostComplete[16] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};

#define QM_WIDE __attribute__((target("avx2")))

QM_WIDE inline __m256i table(const std::uint8_t (&entries)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
}

QM_WIDE inline __m256i highHalves(__m256i bytes) { return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F)); }

// The block `input` moved up by N bytes, with the last N of `previous` in front.
template <int N>
QM_WIDE inline __m256i before(__m256i input, __m256i previous) {
  return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

QM_WIDE inline __m256i blockErrors(__m256i input, __m256i previous) {
  const __m256i prev1 = before<1>(input, previous);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(table(kFirstHigh), highHalves(prev1)),
                       _mm256_shuffle_epi8(table(kFirstLow), _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
      _mm256_shuffle_epi8(table(kSecondHigh), highHalves(input)));
  // Two bytes after a lead of three or four, three after a lead of four: a continuation is due.
  const __m256i due = _mm256_and_si256(
      _mm256_or_si256(_mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80))),
                      _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)))),
      _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(special, due);
}

QM_WIDE inline bool noErrors(__m256i errors) { return _mm256_testz_si256(errors, errors) != 0; }

// What the blocks read so far left: their errors, the last block, and the sequence it left open.
struct WideState {
  __m256i previous;
  __m256i unfinished;
  __m256i errors;
};

QM_WIDE inline void checkBlock(WideState& state, __m256i input) {
  if (_mm256_movemask_epi8(input) == 0) {
    state.errors = _mm256_or_si256(state.errors, state.unfinished);
    state.unfinished = _mm256_setzero_si256();
  } else {
    state.errors = _mm256_or_si256(state.errors, blockErrors(input, state.previous));
    const __m256i mostComplete =
        _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>(0xFF)), _mm_load_si128(reinterpret_cast<const __m128i*>(kMostComplete)));
    state.unfinished = _mm256_subs_epu8(input, mostComplete);
  }
  state.previous = input;
}

QM_WIDE bool isWellFormedUtf8Wide(std::string_view bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  WideState state{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  for (int blocks = 0; left >= 32; at += 32, left -= 32) {
    checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    // A text that is not UTF-8 (most often GBK) is given up early.
    if (++blocks % 4 == 0 && !noErrors(state.errors)) return false;
  }
  if (left > 0) {
    alignas(32) unsigned char last[32] = {};  // zeros are ASCII: a sequence cut at the end shows
    std::memcpy(last, at, left);
    checkBlock(state, _mm256_load_si256(reinterpret_cast<const __m256i*>(last)));
  }
  return noErrors(_mm256_or_si256(state.errors, state.unfinished));
}

bool haveWideVectors() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

#endif

}  // namespace

bool isWellFormedUtf8WithoutVectors(std::string_view data) {
  const auto* at = reinterpret_cast<const unsigned char*>(data.data());
  const auto* const end = at + data.size();
  while (at < end) {
    if (end - at >= 16) {
      const std::size_t ascii = firstHighByteOfSixteen(at);
      at += ascii;
      if (ascii == 16) continue;
    } else if (*at < 0x80) {
      ++at;
      continue;
    }
    // Chinese characters come in runs: stay with the sequences until the next ASCII byte.
    do {
      const std::size_t length = end - at >= 4 ? commonUtf8Sequence(at) : 0;
      // Sequences start and end between characters, so the general check can take over the rest.
      if (length == 0) {
        const std::string_view rest(reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at));
        return wellFormedUtf8Prefix(rest) == rest.size();
      }
      at += length;
    } while (at < end && *at >= 0x80);
  }
  return true;
}

bool isWellFormedUtf8(std::string_view bytes) {
#ifdef QM_UTF8_VECTORS
  if (haveWideVectors()) return isWellFormedUtf8Wide(bytes);
#endif
  return isWellFormedUtf8WithoutVectors(bytes);
}

}  // namespace qm
