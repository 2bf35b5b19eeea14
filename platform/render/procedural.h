#pragma once
// Textures known only by name, made on the CPU: flags from their id, a pennant marker,
// everything else a colour of its own derived from the name, so distinct skins and gear look
// distinct.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/render/png.h"

namespace render {

// FNV-1a: stable across runs and platforms.
uint32_t NameHash(std::string_view name);

// A saturated, mid-bright colour for the name; the same name gives the same colour.
engine::Color NameColor(std::string_view name);
// A light tint for UI sprites, so the colour the game sets on an image still dominates.
engine::Color SpriteTint(std::string_view name);

// The flag id of a texture name such as "flag_17" or "Flag17"; none for other names.
std::optional<int> FlagId(std::string_view name);

inline constexpr int kFlagWidth = 48;
inline constexpr int kFlagHeight = 32;
// A flag of stripes, crosses or cantons whose layout and colours come from the id; every
// id below 630 gives a different picture.
Image MakeFlag(int id);

// Whether the name asks for the pennant picture: it starts with "pennant", in any case.
bool IsPennant(std::string_view name);

inline constexpr int kPennantSize = 32;
// A small pennant on a pole, on a clear ground: the cloth white, so the colour the picture
// is drawn in is the cloth's; the pole and the cloth's rim dark, so it reads on any ground.
Image MakePennant();

// The texture for a name: a flag for flag names, the pennant for pennant names, else a
// small solid image of NameColor.
Image MakeNamedTexture(std::string_view name);

}  // namespace render
