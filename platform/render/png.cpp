/*
 * Turns RGBA images into PNG bytes and files, and back, through libpng's simplified API. EncodePng
 * compresses in memory and WritePng saves its result, so an empty vector is the only failure
 * signal between them. ReadPng goes the other way and hands over a picture only once it is fully
 * decoded.
 */
#include "platform/render/png.h"

#include <png.h>

#include <fstream>

namespace render {

std::array<uint8_t, 4> Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Widened to size_t before multiplying, so a large image does not overflow int. With width 10,
    // (3, 2) gives (2 * 10 + 3) * 4 = 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::vector<uint8_t> EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const size_t row = static_cast<size_t>(image.width) * 4;
    // libpng gets only a pointer and reads height rows of this length, so the buffer has to match
    // exactly.
    if (image.rgba.size() != row * static_cast<size_t>(image.height)) return {};

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Fast: unfiltered rows and light compression, so a screenshot does not stall a frame.
    png.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    // With a null buffer this pass only measures: size receives the byte count the second call
    // needs.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    std::vector<uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        if (error) *error = "image is empty or its pixel data does not match its size";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error) *error = "write to " + path + " failed";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the buffer size from it: 4 bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    // Decoded into a local, so a failed read leaves *image as it was.
    Image out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
        if (error) *error = "cannot decode " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    *image = std::move(out);
    return true;
}

}  // namespace render
