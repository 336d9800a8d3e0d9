#include "render/DrawFixture.h"

#include "objects/GameObject.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kLine = 0x00444C66; // red 0x44, green 0x4C, blue 0x66
constexpr std::uint32_t kWhite = 0x00FFFFFF;

class GridTest : public DrawFixture {
  protected:
    GridPoint& point(int row, int column) { return draw->gridPoints[row * 53 + column]; }
    void drawFrame() {
        draw->clear();
        draw->drawGrid(nullptr);
    }
    struct Expect {
        int x, y;
        std::uint32_t colour;
    };
    void expectPixels(const std::vector<Expect>& expected) {
        for (const Expect& e : expected)
            EXPECT_EQ(pixel(e.x, e.y), e.colour) << "at " << e.x << ", " << e.y;
    }
    std::shared_ptr<GameObject> box(int w, int h, float x, float y) {
        return std::make_shared<GameObject>(w, h, x, y, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    }
    bool atRest() {
        for (const GridPoint& p : draw->gridPoints)
            if (p.x != p.restX || p.y != p.restY)
                return false;
        return true;
    }
};

TEST_F(GridTest, RestsOnAnEvenLatticeThatSpansTheArena) {
    ASSERT_EQ(draw->gridPoints.size(), 1908u);
    struct Case {
        int row, column;
        float x, y;
    } cases[] = {{0, 0, 0.0f, 0.0f},           {0, 1, 25.6f, 0.0f},        {1, 0, 0.0f, 21.818182f},
                 {0, 50, 1280.0f, 0.0f},       {33, 0, 0.0f, 720.0f},      {33, 50, 1280.0f, 720.0f},
                 {35, 52, 1331.2f, 763.6364f}, {7, 13, 332.8f, 152.72728f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.column));
        const GridPoint& p = point(c.row, c.column);
        EXPECT_FLOAT_EQ(p.restX, c.x);
        EXPECT_FLOAT_EQ(p.restY, c.y);
        EXPECT_EQ(p.x, p.restX);
        EXPECT_EQ(p.y, p.restY);
    }
    // The arena's far edges are hit exactly, so the border and the last lines coincide.
    EXPECT_EQ(point(0, 50).restX, 1280.0f);
    EXPECT_EQ(point(33, 0).restY, 720.0f);
}

TEST_F(GridTest, FreshGridLiesOnTheRoundedLatticeInsideAWhiteBorder) {
    drawFrame();
    // A table laid out by hand, one kind of pixel a row: clang-format 14 lays it out differently
    // on every pass.
    // clang-format off
    expectPixels({
        {0, 0, kWhite},      {1279, 0, kWhite},   {0, 719, kWhite},  // top and left border
        {1, 22, kLine},      {25, 22, kLine},     {26, 22, kLine},  {1279, 22, kLine}, // row 1 at round(21.82)
        {26, 1, kLine},      {26, 719, kLine},    {51, 300, kLine}, // columns 1 and 2 at round(25.6), round(51.2)
        {1254, 5, kLine},    {5, 698, kLine},     // column 49 and row 32
        {10, 21, kBlack},    {10, 23, kBlack},    {25, 10, kBlack}, {27, 10, kBlack},
        {1279, 719, kBlack}, {1279, 10, kBlack},  {10, 719, kBlack}, // column 50, row 33, border: off screen
    });
    // clang-format on
}

TEST_F(GridTest, CameraOffsetShiftsGridAndBorder) {
    draw->cameraX = -40.0f;
    drawFrame();
    expectPixels({
        {0, 10, kBlack},  // the left border lies at x = -40, off the screen
        {11, 10, kLine},  // column 2: 51 - 40
        {51, 10, kBlack}, // where column 2 was
        {37, 10, kLine},  // column 3: 77 - 40
        {0, 0, kWhite},
        {1239, 0, kWhite},
        {1240, 0, kWhite},
        {1241, 0, kBlack},
        {1240, 10, kWhite},
        {1240, 719, kWhite},
        {1241, 10, kBlack},
        {1279, 10, kBlack},
        {5, 22, kLine},
    });
    draw->cameraX = -40.6f; // rounded to -41
    drawFrame();
    expectPixels({{10, 10, kLine}, {11, 10, kBlack}, {1239, 10, kWhite}});
}

TEST_F(GridTest, BorderStopsOnePixelShortOfItsFarCorner) {
    draw->cameraX = -40.0f;
    draw->cameraY = -30.0f;
    drawFrame();
    expectPixels({
        {1240, 690, kBlack}, // (right, bottom): no line reaches it
        {1239, 690, kWhite},
        {1240, 689, kWhite},
        {0, 690, kWhite},
        {1240, 0, kWhite},
        {1241, 690, kBlack},
        {1240, 691, kBlack},
    });
}

TEST_F(GridTest, DentsShowAsStepsAndSegmentsPushedBehindTheirEndVanish) {
    struct Case {
        const char* name;
        int row, column;
        float dx, dy; // displacement of that point from rest
        std::vector<Expect> pixels;
    } cases[] = {
        // Point (1, 1) at (29, 25): row 1's first segment now ends at x = 28, its end pixel left out.
        {"a step",
         1,
         1,
         3.0f,
         3.0f,
         {{28, 22, kLine},
          {29, 22, kBlack},
          {29, 25, kLine},
          {29, 24, kBlack},
          {26, 24, kLine},
          {26, 25, kBlack}}},
        // Point (5, 9) at (260, 113), right of its neighbour (5, 10) at x = 256: its row segment is
        // not drawn, its column segment still is.
        {"horizontal segment vanishes",
         5,
         9,
         29.6f,
         4.0f,
         {{257, 113, kBlack}, {259, 113, kBlack}, {260, 113, kLine}, {260, 130, kLine}, {256, 113, kLine}}},
        // Point (5, 9) at (234, 135), below its neighbour (6, 9) at y = 131: its column segment
        // is not drawn, its row segment still is.
        {"vertical segment vanishes",
         5,
         9,
         3.6f,
         25.9f,
         {{234, 132, kBlack}, {234, 134, kBlack}, {234, 135, kLine}, {255, 135, kLine}, {230, 131, kLine}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GridPoint& p : draw->gridPoints)
            p = {p.restX, p.restY, p.restX, p.restY};
        point(c.row, c.column).x += c.dx;
        point(c.row, c.column).y += c.dy;
        drawFrame();
        expectPixels(c.pixels);
    }
}

TEST_F(GridTest, RelaxSnapsWithinHalfAPixelAndOtherwiseClosesAShareOfTheDistance) {
    struct Case {
        const char* name;
        float displacement, delta, after;
    } cases[] = {
        {"0.4 snaps home", 0.4f, 1.0f, 0.0f},
        {"-0.4 snaps home", -0.4f, 1.0f, 0.0f},
        {"0.4 snaps home even when no time passed", 0.4f, 0.0f, 0.0f},
        {"10 moves back 5 % per unit step", 10.0f, 1.0f, 9.5f},
        {"-10 moves back from the other side", -10.0f, 1.0f, -9.5f},
        {"10 stays when no time passed", 10.0f, 0.0f, 10.0f},
        {"10 over two units moves back 1", 10.0f, 2.0f, 9.0f},
        {"exactly 0.5 does not snap", 0.5f, 1.0f, 0.475f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GridPoint& p : draw->gridPoints)
            p = {p.restX, p.restY, p.restX, p.restY};
        GridPoint& p = point(0, 0); // rest at (0, 0), so the figures are exact
        p.x = p.restX + c.displacement;
        p.y = p.restY - c.displacement;
        const GridPoint before = p;
        draw->relaxGrid(c.delta);
        EXPECT_FLOAT_EQ(p.x - p.restX, c.after);
        EXPECT_FLOAT_EQ(p.restY - p.y, c.after);
        if (c.after == 0.0f) {
            EXPECT_EQ(p.x, p.restX);
            EXPECT_EQ(p.y, p.restY);
        }
        p = before;
        p.x = p.restX;
        p.y = p.restY;
        EXPECT_TRUE(atRest()) << "no other point moved";
    }
}

TEST_F(GridTest, PushMovesThePointsInsideTheBoxRightAndDownByOneStep) {
    // The same box in arena coordinates, seen through two cameras.
    struct Case {
        const char* name;
        float cameraX, cameraY, x, y;
    } cases[] = {{"camera at rest", 0.0f, 0.0f, 20.0f, 15.0f},
                 {"camera moved", -40.0f, 10.0f, -20.0f, 25.0f}};
    std::vector<GridPoint> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GridPoint& p : draw->gridPoints)
            p = {p.restX, p.restY, p.restX, p.restY};
        draw->cameraX = c.cameraX;
        draw->cameraY = c.cameraY;
        draw->pushGrid(box(32, 32, c.x, c.y)); // arena box 20..52 x 15..47
        int moved = 0;
        for (int row = 0; row < 36; ++row)
            for (int column = 0; column < 53; ++column) {
                const GridPoint& p = point(row, column);
                const bool inside = (row == 1 || row == 2) && (column == 1 || column == 2);
                if (!inside) {
                    EXPECT_TRUE(p.x == p.restX && p.y == p.restY) << "point " << row << ", " << column;
                    continue;
                }
                ++moved;
                EXPECT_GT(p.x, p.restX);
                EXPECT_GT(p.y, p.restY);
                EXPECT_NEAR(std::hypot(p.x - p.restX, p.y - p.restY), 5.0, 1e-4);
            }
        EXPECT_EQ(moved, 4);
        if (first.empty())
            first = draw->gridPoints;
        else
            for (std::size_t i = 0; i < first.size(); ++i)
                ASSERT_TRUE(first[i].x == draw->gridPoints[i].x && first[i].y == draw->gridPoints[i].y) << i;
    }
}

TEST_F(GridTest, RepeatedPushesNeverTakeAPointTwentyPixelsFromRest) {
    auto object = box(120, 100, 100, 100);
    for (int frame = 0; frame < 60; ++frame)
        draw->pushGrid(object);
    float furthest = 0.0f;
    for (const GridPoint& p : draw->gridPoints) {
        ASSERT_LT(p.x - p.restX, 20.0f);
        ASSERT_LT(p.y - p.restY, 20.0f);
        ASSERT_GE(p.x, p.restX);
        ASSERT_GE(p.y, p.restY);
        furthest = std::max(furthest, std::max(p.x - p.restX, p.y - p.restY));
    }
    EXPECT_GT(furthest, 15.0f) << "the pushes got as close to the limit as a step allows";
}

TEST_F(GridTest, PushKeepsAnAxisThatWouldReachTheLimitAndStillMovesTheOther) {
    GridPoint& p = point(1, 1);
    p.x = p.restX + 18.0f; // 43.6: a shallow angle from the corner (20, 20)
    const float y = p.y;
    draw->pushGrid(box(40, 40, 20, 20));
    EXPECT_EQ(p.x, p.restX + 18.0f) << "18 + about 5 would pass 20";
    EXPECT_GT(p.y, y);
    EXPECT_LT(p.y - y, 1.0f);
}

TEST_F(GridTest, OnlyPointsStrictlyInsideTheBoxArePushed) {
    draw->pushGrid(box(8, 8, 30, 30)); // between grid lines
    EXPECT_TRUE(atRest());
    // Left and top edges exactly on points (1, 1); only (2, 2) lies strictly inside.
    draw->pushGrid(box(26, 23, point(1, 1).x, point(1, 1).y));
    for (int row = 0; row < 36; ++row)
        for (int column = 0; column < 53; ++column) {
            const GridPoint& p = point(row, column);
            const bool moved = p.x != p.restX || p.y != p.restY;
            EXPECT_EQ(moved, row == 2 && column == 2) << "point " << row << ", " << column;
        }
}
} // namespace
