/*
 * Turns an SVG file into a straight RGBA picture. The document is loaded by librsvg, its shape is
 * taken from the intrinsic size or else the view box, and it is drawn by cairo onto a surface
 * whose longer side is the requested length. The pixels are then converted from cairo's format
 * into the caller's image. That image is written only after drawing has succeeded, so a failed
 * call leaves it as it was.
 */
#include "platform/render/svg_image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace render {

namespace {
struct HandleFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes ownership of gerror and frees it, so callers must not touch it afterwards. It returns
// false in each case, which lets a caller fail in one return statement, and a null error pointer
// just drops the reason.
bool Fail(std::string* error, std::string why, GError* gerror = nullptr) {
    if (gerror) {
        why += ": ";
        why += gerror->message;
        g_error_free(gerror);
    }
    if (error) *error = std::move(why);
    return false;
}
}  // namespace

bool RasterizeSvg(const std::string& path, int longSide, Image& out, std::string* error) {
    if (longSide < 1 || longSide > 4096) return Fail(error, "icon size out of range");
    GError* gerror = nullptr;
    std::unique_ptr<RsvgHandle, HandleFree> handle(
        rsvg_handle_new_from_file(path.c_str(), &gerror));
    if (!handle) return Fail(error, "cannot read " + path, gerror);
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || !(w > 0) || !(h > 0)) {
        // Without width and height the view box gives the shape.
        gboolean hasBox = FALSE;
        RsvgRectangle box{};
        rsvg_handle_get_intrinsic_dimensions(handle.get(), nullptr, nullptr, nullptr, nullptr,
                                             &hasBox, &box);
        // Written as !(x > 0) so that a NaN is rejected along with zero and negative sizes.
        if (!hasBox || !(box.width > 0) || !(box.height > 0))
            return Fail(error, path + " has no size");
        w = box.width;
        h = box.height;
    }
    const double scale = longSide / std::max(w, h);
    // With longSide 64, a 100 by 50 drawing gets scale 0.64 and becomes 64 by 32. The floor of 1
    // keeps a very thin drawing from rounding to an empty side.
    const int pw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * scale)));
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    // Cairo reports a failed allocation through the status of the surface, not through a null
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Fail(error, "no room for the icon of " + path);
    {
        std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
        const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror))
            return Fail(error, "cannot draw " + path, gerror);
    }
    cairo_surface_flush(surface.get());
    // Cairo keeps premultiplied native-endian ARGB words; the batch blends straight RGBA.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    out.width = pw;
    out.height = ph;
    out.rgba.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4, 0);
    for (int y = 0; y < ph; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(pw) * 4;
        for (int x = 0; x < pw; ++x, dst += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // Skipping keeps the zeros from assign and avoids dividing by a zero alpha below.
            if (a == 0) continue;
            // Undoes the premultiplication with rounding: a stored 64 at alpha 128 gives (16320 +
            // 64) / 128 = 128.
            auto un = [a](uint32_t c) {
                return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            dst[0] = un((p >> 16) & 0xff);
            dst[1] = un((p >> 8) & 0xff);
            dst[2] = un(p & 0xff);
            dst[3] = static_cast<uint8_t>(a);
        }
    }
    return true;
}

}  // namespace render
