/*
 * Holds float RGBA pictures and moves them between cairo, a few compositing operations and PNG
 * files. Colours are premultiplied by alpha throughout, which lets layers be blended, blurred and
 * faded with the same arithmetic on all four channels. Vector drawing enters through paint, layers
 * are combined in float, and rounding to bytes waits until toSurface or writePng. Code that writes
 * pixels directly must keep colour at or below alpha, or the blending and the conversion back to
 * straight colour give wrong results.
 */
#include "Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

// Linear, with t not clamped: 0.2 to 0.6 at t 0.25 gives 0.3, and t outside 0 to 1 goes past the
// ends.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

// Starts as transparent black. The cast comes first so that the whole product is computed in
// size_t, not int.
Image::Image(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 4, 0.0f) {}

void Image::set(int x, int y, Rgb c, float alpha) {
    // Points outside are ignored, so callers can draw across the edges.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // Replaces the pixel instead of blending with it. Colour comes in straight and is multiplied
    // here: (1, 0.5, 0) at alpha 0.5 is stored as (0.5, 0.25, 0, 0.5).
    float* p = at(x, y);
    p[0] = c.r * alpha;
    p[1] = c.g * alpha;
    p[2] = c.b * alpha;
    p[3] = alpha;
}

void Image::fill(Rgb c, float alpha) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(x, y, c, alpha);
}

// The callback draws on a fresh, transparent surface and must not destroy the context, which is
// released here.
Image paint(int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    // Finishes any pending drawing before the pixels are read directly.
    cairo_surface_flush(s);
    Image img(w, h);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // cairo's ARGB32 is premultiplied, native-endian 32-bit words: the same convention as ours.
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may include padding, so the row is found on the byte pointer
        // before the cast.
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = row[x];
            float* p = img.at(x, y);
            p[0] = float((v >> 16) & 255) / 255.0f;
            p[1] = float((v >> 8) & 255) / 255.0f;
            p[2] = float(v & 255) / 255.0f;
            p[3] = float(v >> 24) / 255.0f;
        }
    }
    // The pixel data belongs to the surface, so it can go only after the copy.
    cairo_surface_destroy(s);
    return img;
}

// Clamps first, so light above 1 saturates instead of wrapping round; 0.5 becomes 127.5 and rounds
// to 128.
static std::uint8_t toByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* toSurface(const Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width(), img.height());
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height(); ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < img.width(); ++x) {
            const float* p = img.at(x, y);
            const float a = std::clamp(p[3], 0.0f, 1.0f);
            // Keep the premultiplied invariant colour <= alpha after rounding.
            auto c = [&](float v) { return std::min(toByte(v), toByte(a)); };
            row[x] = (std::uint32_t(toByte(a)) << 24) | (std::uint32_t(c(p[0])) << 16) |
                     (std::uint32_t(c(p[1])) << 8) | c(p[2]);
        }
    }
    // Tells cairo that the pixels were changed behind its back, so it does not use stale contents.
    cairo_surface_mark_dirty(s);
    return s;
}

// Source-over for premultiplied pixels; the offset may be negative, and what falls outside dst is
// skipped. Half-covering red (0.5, 0, 0, 0.5) on opaque white gives (1, 0.5, 0.5, 1).
void over(Image& dst, const Image& src, float opacity, int dx, int dy) {
    for (int y = 0; y < src.height(); ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= dst.height())
            continue;
        for (int x = 0; x < src.width(); ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= dst.width())
                continue;
            const float* s = src.at(x, y);
            float* d = dst.at(tx, ty);
            // Opacity scales the source's alpha as well as its colour, so a fainter layer also
            // hides less.
            const float k = 1.0f - s[3] * opacity;
            for (int i = 0; i < 4; ++i)
                d[i] = s[i] * opacity + d[i] * k;
        }
    }
}

void addLight(Image& dst, const Image& src, float gain) {
    for (int y = 0; y < std::min(dst.height(), src.height()); ++y)
        for (int x = 0; x < std::min(dst.width(), src.width()); ++x) {
            const float* s = src.at(x, y);
            float* d = dst.at(x, y);
            // Coverage combines as d + s - d * s, while colour is simply added and capped at the
            // new alpha. With gain 0.45, colour 0.5 at alpha 0.5 on colour 0.2 at alpha 0.9 gives
            // colour 0.425 at alpha 0.9225.
            const float a = std::min(1.0f, d[3] + s[3] * gain - d[3] * s[3] * gain);
            for (int i = 0; i < 3; ++i)
                d[i] = std::min(a, d[i] + s[i] * gain);
            d[3] = a;
        }
}

// A Gaussian blur in two passes, across and then down. Sigma must be above zero because the
// weights divide by its square. The kernel reaches three sigmas: sigma 4 gives radius 12 and 25
// weights, so a pixel takes at most 50 reads instead of 625.
Image blur(const Image& src, float sigma) {
    const int radius = std::max(1, int(std::ceil(sigma * 3.0f)));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-0.5f * i * i / (sigma * sigma));
    // Weights that add up to 1 keep an even area at its own brightness.
    for (float& k : kernel)
        k /= sum;
    const int w = src.width(), h = src.height();
    Image tmp(w, h), out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const int sx = x + i;
                // Pixels beyond the edge count as transparent and the weights are not rescaled, so
                // the picture fades towards its borders.
                if (sx < 0 || sx >= w)
                    continue;
                const float* s = src.at(sx, y);
                for (int c = 0; c < 4; ++c)
                    acc[c] += s[c] * kernel[i + radius];
            }
            std::copy(acc, acc + 4, tmp.at(x, y));
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int i = -radius; i <= radius; ++i) {
                const int sy = y + i;
                if (sy < 0 || sy >= h)
                    continue;
                // Reads the first pass's result, not src; that is what joins the two passes into a
                // round blur.
                const float* s = tmp.at(x, sy);
                for (int c = 0; c < 4; ++c)
                    acc[c] += s[c] * kernel[i + radius];
            }
            std::copy(acc, acc + 4, out.at(x, y));
        }
    return out;
}

// Scales alpha along with colour, so the pixel stays premultiplied: 0 erases it and 1 leaves it
// alone.
void attenuate(Image& img, const std::function<float(int, int)>& f) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const float k = f(x, y);
            float* p = img.at(x, y);
            for (int c = 0; c < 4; ++c)
                p[c] *= k;
        }
}

// Returns false if the file cannot be opened, libpng reports an error or the close fails.
bool writePng(const Image& img, const std::string& path, bool opaque) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a non-zero value, so this must be set before
    // the writing calls that follow.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    const int channels = opaque ? 3 : 4;
    png_set_IHDR(png, info, img.width(), img.height(), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(img.width()) * channels);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const float* p = img.at(x, y);
            png_byte* o = &row[std::size_t(x) * channels];
            if (opaque) {
                // Premultiplied colour is the colour over black.
                for (int c = 0; c < 3; ++c)
                    o[c] = toByte(p[c]);
            } else {
                // PNG stores straight colour, so alpha is divided out: 0.25 at alpha 0.5 becomes
                // 0.5, written as 128. Where alpha rounds to 0 the colour is written as 0, which
                // avoids dividing by almost nothing.
                const std::uint8_t a = toByte(p[3]);
                for (int c = 0; c < 3; ++c)
                    o[c] = a == 0 ? 0 : toByte(p[c] / std::max(p[3], 1e-6f));
                o[3] = a;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(f) == 0;
}
