// The drawing calls. Each works out what it writes (clipping, rounding, the angle's cosine and
// sine), then writes it at once through a RowWriter or, inside a recorded frame, hands it to the
// FrameRecorder as a DrawCommand. Either way the same kernels write the same bytes.
#include "render/Draw.h"
#include "numeric/Trig.h"

#include "modes/GameState.h"
#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Asset.h"
#include "render/kernels/BlendDispatch.h"
#include "render/kernels/DrawCommand.h"
#include "render/kernels/TurnedPlace.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFramePixels = 16; // a cut frame is a 4 x 4 block
} // namespace

Draw::Draw(std::shared_ptr<GameState> startGame) : game(std::move(startGame)) {
    // The kit may write back the size it really made; the grid is built from that size.
    if (!kit().openScreen(width, height))
        return;
    screen = kit().screenBuffer();
    buildGrid(width, height);
    maxGridOffset = 20;
}

Draw::~Draw() {
    // A playback that stops in the menus still leaves the buffer as the calls made it.
    writeDeferred();
}

bool Draw::pixelWrites = true;

void Draw::setGame(std::shared_ptr<GameState> newGame) {
    game = std::move(newGame);
}

int Draw::roundToPixel(float v) {
    const double half = static_cast<double>(v) + 0.5;
    // floorToInt without the library call where it is exact; the rest (NaN, far out) as always.
    if (std::fabs(half) < 1e9)
        return drawkernels::floorToInt(half);
    return static_cast<int>(std::floor(half));
}

bool Draw::setPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (x < 0 || x > width - 1 || y < 0 || y > height - 1 || !screen)
        return false;
    if (!recorder.recording())
        writeDeferred();
    if (recorder.recording()) {
        DrawCommand command{};
        command.kind = DrawCommand::Kind::Pixel;
        command.colour = {blue, green, red};
        command.top = y, command.bottom = y + 1;
        command.at = {x, y};
        record(command);
        return true;
    }
    std::uint8_t* p = screen + (std::size_t(x) + std::size_t(y) * width) * 4;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    return true;
}

// Steps along the major axis from the start, leaving the end pixel out; a segment whose end
// lies behind its start on that axis draws nothing. The grid draws thousands of axis-aligned
// segments a frame, so those are clipped once and filled directly (the same pixels the stepping
// loop below would set: its minor coordinate never changes for them).
bool Draw::drawLine(int x0, int y0, int x1, int y1, LineColour colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    const bool axisAligned = dx == 0 || dy == 0;
    if (!recorder.recording())
        writeDeferred();
    if (recorder.recording()) {
        if (!screen)
            return true;
        DrawCommand command{};
        command.colour = colour;
        if (axisAligned) {
            // Nothing to record for what fillAxisSegment would not draw.
            const int length = dx != 0 ? dx : dy;
            if (length <= 0)
                return true;
            command.kind = DrawCommand::Kind::AxisSegment;
            command.top = std::max(y0, 0);
            command.bottom = dy == 0 ? y0 + 1 : int(std::min<long>(long(y0) + dy, height));
            command.segment = {x0, y0, dx, dy};
        } else {
            command.kind = DrawCommand::Kind::Line;
            command.top = std::max(std::min(y0, y1), 0);
            command.bottom = int(std::min<long>(std::max(y0, y1) + 1L, height));
            command.line = {x0, y0, x1, y1};
        }
        record(command);
        return true;
    }
    RowWriter at = writer();
    if (axisAligned && !literal)
        at.fillAxisSegment(x0, y0, dx, dy, colour, at.wholeScreen());
    else
        at.steppedLine(x0, y0, x1, y1, colour, at.wholeScreen());
    return true;
}

void Draw::clear() {
    if (!screen)
        return;
    if (!recorder.recording())
        writeDeferred();
    if (recorder.recording()) {
        DrawCommand command{};
        command.kind = DrawCommand::Kind::Clear;
        command.top = 0, command.bottom = height;
        record(command);
        return;
    }
    RowWriter at = writer();
    at.clearRows(at.wholeScreen());
}

void Draw::blitOpaque(float x, float y, int w, int h, const std::uint8_t* pixels) {
    if (w + x <= 0 || x >= width || h + y <= 0 || y >= height || !screen || !pixels)
        return;
    int copyWidth = w + x > width ? w - static_cast<int>(w + x - width) : w;
    int copyHeight = h + y > height ? h - static_cast<int>(h + y - height) : h;
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    // Callers draw at whole, non-negative positions; anything else is clipped here rather than
    // written outside the buffer.
    if (copyWidth > width - left)
        copyWidth = width - left;
    if (copyHeight > height - top)
        copyHeight = height - top;
    const int skipColumns = left < 0 ? -left : 0;
    const int skipRows = top < 0 ? -top : 0;
    if (copyWidth <= skipColumns || copyHeight <= skipRows)
        return;
    if (!recorder.recording())
        writeDeferred();
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Opaque;
    command.copy = {left + skipColumns, top + skipRows, copyWidth - skipColumns, copyHeight - skipRows, w,
                    skipColumns,        skipRows};
    command.pixels = pixels;
    command.top = command.copy.top, command.bottom = command.copy.top + command.copy.height;
    if (recorder.recording())
        record(command);
    else
        writeNow(command);
}

void Draw::blitAlpha(float x, float y, int w, int h, const std::uint8_t* pixels) {
    if (!screen || !pixels)
        return;
    const int ix = roundToPixel(x), iy = roundToPixel(y);
    if (ix + w <= 0 || ix >= width || iy + h <= 0 || iy >= height)
        return;
    if (!recorder.recording()) {
        writeDeferred();
        RowWriter at = writer();
        at.blitAlphaRows(ix, iy, w, h, pixels, at.wholeScreen());
        return;
    }
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Alpha;
    command.box = {ix, iy, w, h};
    command.pixels = pixels;
    command.top = std::max(iy, 0), command.bottom = int(std::min<long>(long(iy) + h, height));
    record(command);
}

void Draw::blitOpaque(float x, float y, const std::shared_ptr<Asset>& image) {
    if (!image || !image->pixels)
        return;
    if (!deferring()) {
        blitOpaque(x, y, image->width, image->height, image->pixels.get());
        return;
    }
    // From the top-left corner on, at least as large as the screen: the copy blitOpaque works out
    // is then the whole screen, every byte of it.
    const bool coversScreen = x == 0.0f && y == 0.0f && image->width >= width && image->height >= height;
    deferred.add({image, x, y, true}, coversScreen);
}

void Draw::blitAlpha(float x, float y, const std::shared_ptr<Asset>& image) {
    if (!image || !image->pixels)
        return;
    if (deferring())
        deferred.add({image, x, y, false}, false);
    else
        blitAlpha(x, y, image->width, image->height, image->pixels.get());
}

void Draw::writeDeferred() {
    if (deferred.empty())
        return;
    for (const DeferredBlits::Blit& blit : deferred.take()) {
        const Asset& image = *blit.image;
        if (blit.opaque)
            blitOpaque(blit.x, blit.y, image.width, image.height, image.pixels.get());
        else
            blitAlpha(blit.x, blit.y, image.width, image.height, image.pixels.get());
    }
}

void Draw::drawSprite(float x, float y, int w, int h, int imageIndex, float angle, int frame) {
    if (!screen || !game || w <= 0 || h <= 0)
        return;
    std::shared_ptr<Asset> asset = game->getAsset(imageIndex);
    // A recorded frame nobody will see keeps none of its calls, and nothing below changes anything
    // but the command: its sine, cosine and reach were a quarter of a verification's time.
    if (recorder.recording() && skipping())
        return;
    // The source is read as w x h pixels, row after row; only the pixels the image really has
    // are drawn (a box larger than the image, the blank asset, a frame that was never cut).
    const std::uint8_t* source = nullptr;
    long available = 0;
    if (asset->frameCount != 0) {
        if (frame < 0 || frame >= static_cast<int>(asset->frames.size()))
            return;
        source = asset->frames[frame].get();
        available = kFramePixels;
    } else {
        source = asset->pixels.get();
        available = long(asset->width) * asset->height;
    }
    if (!source || available <= 0)
        return;

    const int ix = roundToPixel(x), iy = roundToPixel(y);
    if (ix + w < 1 || ix >= width || iy + h <= 0 || iy >= height)
        return;
    if (!recorder.recording())
        writeDeferred();
    if (literal) {
        writer().spriteLiteral({source, available, w, h}, ix, iy, angle);
        return;
    }
    DrawCommand command{};
    command.sprite = {ix, iy};
    command.pixels = source, command.available = available;
    command.w = w, command.h = h;
    if (angle == 0.0f) {
        command.kind = DrawCommand::Kind::Unrotated;
        command.top = std::max(iy, 0);
        command.bottom = int(std::min<long>(long(iy) + h, height));
    } else {
        // The same cosine and sine for every pixel of the call, in double precision.
        command.cosine = trig::cos(static_cast<double>(angle));
        command.sine = trig::sin(static_cast<double>(angle));
        // No target lies farther than this from the centre row (|sin dx + cos dy| <= |dx| + |dy|).
        const long long reach = (long long)(w / 2) + h / 2 + 1;
        const bool exact =
            std::isfinite(command.cosine) && std::isfinite(command.sine) && reach < drawkernels::kExactReach;
        command.kind = exact ? DrawCommand::Kind::Rotated : DrawCommand::Kind::RotatedEachPixel;
        const long long cy = (long long)iy + h / 2;
        const long long turned = exact ? drawkernels::turnedReach(w, h, command.cosine, command.sine) : 0;
        command.top = exact ? int(std::max<long long>(cy - turned, 0)) : 0;
        command.bottom = exact ? int(std::min<long long>(cy + turned + 1, height)) : height;
    }
    if (recorder.recording()) {
        // The tables only the SIMD tiers read; a turned sprite drawn pixel by pixel reads neither.
        if (drawkernels::kBlendsWithTerms && command.kind != DrawCommand::Kind::RotatedEachPixel &&
            !skipping()) {
            command.terms = recorder.tables().blendTermsOf(source, available);
            command.spans = recorder.tables().rowSpansOf(source, available, w);
        }
        record(command);
    } else {
        writeNow(command);
    }
}

void Draw::beginFrame() {
    // Kept pictures go first, before the frame's calls: a recorded frame must not write around them.
    writeDeferred();
    // The literal reference always draws at each call.
    if (literal)
        recorder.discard();
    else
        recorder.begin(width, height);
}

void Draw::finishFrame() {
    recorder.finish(writer(), skipping() || !screen);
}

void Draw::discardFrame() {
    recorder.discard();
}

void Draw::writeNow(const DrawCommand& command) {
    RowWriter at = writer();
    at.writeCommand(command, at.wholeScreen(), scratch);
}

void Draw::record(const DrawCommand& command) {
    // Every call of a frame that will not be drawn is dropped.
    if (!skipping())
        recorder.record(command);
}

void Draw::centreOn(std::shared_ptr<Player> player) {
    cameraX = player->x - width / 2;
    cameraY = player->y - height / 2;
}

// The arena slides against the player's distance from the screen centre, by 40 % of it.
void Draw::followPlayer(std::shared_ptr<Player> player) {
    previousCameraX = cameraX;
    previousCameraY = cameraY;
    cameraX = (player->x - width / 2) * -0.4f;
    cameraY = (player->y - height / 2) * -0.4f;
}
