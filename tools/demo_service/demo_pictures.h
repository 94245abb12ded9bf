#pragma once
// Pictures and sound files made from their name: the same name always gives the same bytes, so
// the demo service needs no files of its own beside its catalogue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::demo {

enum class MediaKind { Jpeg, Png, Gif, Sound };

// The kind an address's file name asks for, by its extension (case ignored); false for any other.
bool mediaKindOf(std::string_view fileName, MediaKind& kind);

// The size a file name asks for: the digits after its last "_" before the extension
// ("TB1shirt_600000.jpg" asks for 600,000 bytes); `fallback` when there are none.
std::size_t requestedSize(std::string_view fileName, std::size_t fallback);

// A whole, decodable picture (or an MPEG sound stream) of exactly `size` bytes whose content
// follows from `seed`. When `size` is smaller than the bare picture, the bare picture comes back.
std::string makeMedia(MediaKind kind, std::uint32_t seed, std::size_t size);

// A stable seed for a name (FNV-1a).
std::uint32_t seedOf(std::string_view name);

}  // namespace qm::demo
