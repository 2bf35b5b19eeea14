#pragma once
// SVG pictures rasterised by librsvg on the CPU, for icons drawn at any size.
#include <string>

#include "platform/render/png.h"

namespace render {

// Renders the file so that its longer side is `longSide` pixels, keeping its aspect:
// straight (not premultiplied) RGBA, rows top to bottom. False with a reason in *error
// when the file is missing, is not SVG, or has no size.
bool RasterizeSvg(const std::string& path, int longSide, Image& out, std::string* error);

}  // namespace render
