#include "platform/present/Letterbox.h"

#include <algorithm>
#include <cmath>

Letterbox::Letterbox(int bufferWidth_, int bufferHeight_, int outputWidth_, int outputHeight_)
    : bufferWidth(bufferWidth_), bufferHeight(bufferHeight_), outputWidth(outputWidth_),
      outputHeight(outputHeight_) {
    if (bufferWidth <= 0 || bufferHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return;
    // Compared as products, so an exact 16:9 window has no bars at all. The rounding matches
    // SDL's logical-size viewport (size rounded down, bars split with the odd pixel after).
    const long long wideBy = (long long)outputWidth * bufferHeight,
                    tallBy = (long long)outputHeight * bufferWidth;
    if (wideBy == tallBy) {
        width = outputWidth;
        height = outputHeight;
    } else if (wideBy < tallBy) { // a taller window: bars above and below
        width = outputWidth;
        height = int(std::floor(double(bufferHeight) * outputWidth / bufferWidth));
        y = (outputHeight - height) / 2;
    } else { // a wider window: bars left and right
        height = outputHeight;
        width = int(std::floor(double(bufferWidth) * outputHeight / bufferHeight));
        x = (outputWidth - width) / 2;
    }
}

void Letterbox::windowToBuffer(int windowX, int windowY, int windowWidth, int windowHeight, int& bufferX,
                               int& bufferY) const {
    bufferX = bufferY = 0;
    if (empty() || windowWidth <= 0 || windowHeight <= 0)
        return;
    // Window units to output pixels, then the picture's own scale.
    const double outX = (windowX + 0.5) * outputWidth / windowWidth;
    const double outY = (windowY + 0.5) * outputHeight / windowHeight;
    const double bx = (outX - x) * bufferWidth / width;
    const double by = (outY - y) * bufferHeight / height;
    bufferX = std::clamp(int(std::floor(bx)), 0, bufferWidth - 1);
    bufferY = std::clamp(int(std::floor(by)), 0, bufferHeight - 1);
}

void Letterbox::bufferToOutput(int bx, int by, int bw, int bh, int& ox, int& oy, int& ow, int& oh) const {
    auto edgeX = [&](int b) { return x + int(std::floor(double(b) * width / bufferWidth)); };
    auto edgeY = [&](int b) { return y + int(std::floor(double(b) * height / bufferHeight)); };
    if (bufferWidth <= 0 || bufferHeight <= 0) {
        ox = oy = ow = oh = 0;
        return;
    }
    ox = edgeX(bx);
    oy = edgeY(by);
    ow = edgeX(bx + bw) - ox;
    oh = edgeY(by + bh) - oy;
}
