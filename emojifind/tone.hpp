// Skin tones. MIT licence: see LICENSE.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace emojifind {

// The modifier, U+1F3FB to U+1F3FF, that a tone's name or number (light,
// medium-light, medium, medium-dark, dark, or 1 to 5) stands for.
[[nodiscard]] std::optional<char32_t> parseSkinTone(std::string_view name);

// The emoji with the tone on each of its Emoji_Modifier_Base characters, if
// Unicode lists that sequence; the emoji as it is otherwise.
[[nodiscard]] std::string withSkinTone(std::string_view emoji, char32_t modifier);

}  // namespace emojifind
