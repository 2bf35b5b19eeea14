#pragma once
// Screenshots as PNG files (8-bit RGBA, written and read by libpng).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    // {r, g, b, a} at (x, y) from the top-left; zeros outside.
    std::array<uint8_t, 4> At(int x, int y) const;
};

// The PNG file bytes; empty when the image is empty or its pixel count does not match.
std::vector<uint8_t> EncodePng(const Image& image);
// Writes the file; false with a reason in *error.
bool WritePng(const std::string& path, const Image& image, std::string* error);
// Reads a PNG file as 8-bit RGBA; false with a reason in *error.
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace render
