// Image: a picture in premultiplied float RGBA, the generator's working format. Shapes are drawn
// with cairo (anti-aliased) and brought over with paint(); glows, compositing and the PNG writer
// work on the floats, so faint glow pixels keep their colour instead of cairo's 8-bit rounding.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float k);

class Image {
  public:
    Image() = default;
    Image(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    float* at(int x, int y) { return &px[(std::size_t(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &px[(std::size_t(y) * w + x) * 4]; }

    // Sets one pixel from a straight (not premultiplied) colour and alpha.
    void set(int x, int y, Rgb c, float alpha);
    void fill(Rgb c, float alpha);

  private:
    int w = 0, h = 0;
    std::vector<float> px; // r, g, b, a per pixel, premultiplied, 0..1
};

// Draws with cairo onto a transparent w x h surface and returns the result.
Image paint(int w, int h, const std::function<void(cairo_t*)>& draw);
// Hands an image to cairo (e.g. to draw it scaled into a contact sheet); the caller destroys it.
cairo_surface_t* toSurface(const Image& img);

// Porter-Duff "over": src (scaled by opacity) laid over dst at offset (dx, dy).
void over(Image& dst, const Image& src, float opacity = 1.0f, int dx = 0, int dy = 0);
// Light added onto dst: colours add, alpha combines like light through glass; clamped to 1.
void addLight(Image& dst, const Image& src, float gain = 1.0f);
// Gaussian blur with standard deviation sigma pixels (premultiplied, so colours do not darken).
Image blur(const Image& src, float sigma);
// Multiplies colour and alpha of every pixel by f(x, y).
void attenuate(Image& img, const std::function<float(int, int)>& f);

// Writes an 8-bit PNG: straight RGBA, or RGB when opaque (alpha ignored, composited on black).
// No time stamp or text chunks, so the bytes depend on the pixels only.
bool writePng(const Image& img, const std::string& path, bool opaque = false);
