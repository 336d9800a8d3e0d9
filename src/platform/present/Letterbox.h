// Letterbox: where the game's buffer sits inside a window of any size, the same 16:9 rectangle
// (or whatever the buffer's shape is) on every present path, and the inverse mapping of pointer
// positions back into buffer pixels. Plain arithmetic, no SDL, so both presenters and the tests
// share one definition of "the picture's place".
#pragma once

class Letterbox {
  public:
    Letterbox() = default;
    // The largest rectangle of the buffer's shape that fits the output, centred; the bars take
    // the rest. Sizes are output pixels; an empty output gives an empty rectangle.
    Letterbox(int bufferWidth, int bufferHeight, int outputWidth, int outputHeight);

    int x = 0, y = 0, width = 0, height = 0; // the picture, in output pixels
    int bufferWidth = 0, bufferHeight = 0;
    int outputWidth = 0, outputHeight = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    // Shown at exactly the buffer's size: pixels are copied, never resampled.
    bool unscaled() const { return width == bufferWidth && height == bufferHeight; }
    // Shown smaller than the buffer, where nearest sampling would drop whole rows and columns.
    bool reduced() const { return width < bufferWidth || height < bufferHeight; }
    // Shown larger than the buffer (and nowhere smaller), where texts are sharper rasterised at
    // the output's own scale than enlarged.
    bool enlarged() const { return !empty() && !unscaled() && !reduced(); }

    // A pointer at (windowX, windowY) of a window windowWidth x windowHeight (window units, which
    // may differ from output pixels on a high-density display) as a buffer pixel, clamped into the
    // buffer: the bars lie outside it.
    void windowToBuffer(int windowX, int windowY, int windowWidth, int windowHeight, int& bufferX,
                        int& bufferY) const;
    // The output rectangle covered by the buffer rectangle (bx, by, bw, bh); edges are rounded the
    // same way for neighbouring rectangles, so nothing gaps or overlaps.
    void bufferToOutput(int bx, int by, int bw, int bh, int& ox, int& oy, int& ow, int& oh) const;
};
