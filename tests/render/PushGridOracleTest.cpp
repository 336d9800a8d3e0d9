// pushGrid, which visits only the rows and columns near the box, against the walk over every
// point: long random runs of pushes and relaxes, with points flung past their limit by huge time
// steps, odd boxes and a moving camera, must leave every point bit for bit the same.
#include "render/DrawFixture.h"

#include "objects/GameObject.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Named in Draw as a friend: the walk over every point is private.
class PushGridOracle : public DrawFixture {
  protected:
    struct GridState {
        std::vector<GridPoint> points;
        float reach = 0.0f;
    };

    std::uint32_t seed = 1;
    int next(int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    }
    float within(float low, float high) { return low + (high - low) * float(next(100001)) / 100000.0f; }

    // Runs one step on a grid state, through the fast push or the walk over every point.
    template <class Step> void on(GridState& state, Step step) {
        draw->gridPoints = state.points;
        draw->gridReach = state.reach;
        step();
        state.points = draw->gridPoints;
        state.reach = draw->gridReach;
    }
    void pushEveryPoint(const std::shared_ptr<GameObject>& o) { draw->pushGridEveryPoint(o); }

    // focused: over a small patch, so the same points are dented again and again.
    std::shared_ptr<GameObject> randomBox(bool focused) {
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        const int sizes[] = {0, 1, 8, 16, 32, 32, 32, 64, 200, 2000, -10};
        const int w = sizes[next(11)], h = next(4) == 0 ? sizes[next(11)] : w;
        float x = (focused ? within(300, 400) : within(-100, 1380)) + draw->cameraX;
        float y = (focused ? within(200, 300) : within(-100, 820)) + draw->cameraY;
        switch (next(40)) {
        case 0:
            x = nan;
            break;
        case 1:
            y = inf;
            break;
        case 2:
            x = -inf;
            break;
        case 3:
            x = 3e9f;
            break;
        default:
            break;
        }
        return std::make_shared<GameObject>(w, h, x, y, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    }

    static bool sameBits(const std::vector<GridPoint>& a, const std::vector<GridPoint>& b, std::size_t& at) {
        for (at = 0; at < a.size(); ++at)
            if (std::memcmp(&a[at], &b[at], sizeof(GridPoint)) != 0)
                return false;
        return true;
    }
};

TEST_F(PushGridOracle, VisitingNearbyRowsAndColumnsMatchesEveryPoint) {
    struct Run {
        const char* name;
        std::uint32_t seed;
        float hugeDelta;         // the relax step that flings points past their rest
        int offset, laterOffset; // maxGridOffset, switched now and then between the two
        bool focused;            // boxes over a small patch
    };
    const Run runs[] = {
        {"the game's limit, ordinary steps", 3, 1.6f, 20, 20, false},
        {"overshooting relax", 17, 300.0f, 20, 20, false},
        {"wild overshoot", 29, 5000.0f, 20, 20, false},
        {"a limit lowered after pushes", 41, 1.6f, 60, 3, true},
        {"a small limit, pushes on one patch", 53, 90.0f, 5, 5, true},
    };
    const std::vector<GridPoint> rest = draw->gridPoints;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        seed = run.seed;
        draw->maxGridOffset = run.offset;
        draw->cameraX = draw->cameraY = 0.0f;
        GridState fast{rest, 0.0f}, every{rest, 0.0f};
        float farthest = 0.0f;
        for (int step = 0; step < 3000; ++step) {
            const int what = next(100);
            if (what < 3) {
                const float delta = next(3) == 0 ? run.hugeDelta : within(0.0f, 3.0f);
                on(fast, [&] { draw->relaxGrid(delta); });
                on(every, [&] { draw->relaxGrid(delta); });
            } else if (what < 5) {
                draw->cameraX += within(-300, 300);
                draw->cameraY += within(-300, 300);
            } else if (what < 6) {
                draw->maxGridOffset = next(2) ? run.offset : run.laterOffset;
            } else if (what < 7) {
                // Moved by hand within the limit, as a caller may.
                const std::size_t k = std::size_t(next(int(rest.size())));
                const float limit = float(draw->maxGridOffset);
                const float dx = within(-limit, limit);
                for (GridState* s : {&fast, &every})
                    s->points[k].x = s->points[k].restX + dx;
            } else {
                const std::shared_ptr<GameObject> box = randomBox(run.focused);
                on(fast, [&] { draw->pushGrid(box); });
                on(every, [&] { pushEveryPoint(box); });
            }
            std::size_t at = 0;
            ASSERT_TRUE(sameBits(fast.points, every.points, at))
                << "step " << step << ", point " << at << ": " << fast.points[at].x << ", "
                << fast.points[at].y << " against " << every.points[at].x << ", " << every.points[at].y;
            for (const GridPoint& p : every.points)
                farthest = std::max(farthest, std::max(std::fabs(p.x - p.restX), std::fabs(p.y - p.restY)));
        }
        // The runs must reach beyond the limit for the overshoot to be tested at all.
        if (run.hugeDelta > 100.0f) {
            EXPECT_GT(farthest, 2.0f * float(run.offset));
        }
    }
}

// Points dented deep under a larger limit stay where they are when the limit is lowered, and a
// small box sweeping past them must still find them.
TEST_F(PushGridOracle, DeepDentsAreFoundAfterTheLimitIsLowered) {
    GridState fast{draw->gridPoints, 0.0f}, every{draw->gridPoints, 0.0f};
    auto both = [&](const std::shared_ptr<GameObject>& box) {
        on(fast, [&] { draw->pushGrid(box); });
        on(every, [&] { pushEveryPoint(box); });
    };
    draw->maxGridOffset = 60;
    const auto dent = std::make_shared<GameObject>(64, 64, 280.0f, 180.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    for (int i = 0; i < 15; ++i)
        both(dent);
    draw->maxGridOffset = 3;
    for (float y = 170.0f; y < 320.0f; y += 3.0f)
        for (float x = 270.0f; x < 420.0f; x += 3.0f)
            both(std::make_shared<GameObject>(8, 8, x, y, 0.0f, 0.0f, 0.0f, 0.0f, 2));
    std::size_t at = 0;
    EXPECT_TRUE(sameBits(fast.points, every.points, at)) << "point " << at;
}

// A grid that is not the one buildGrid lays out is walked point by point.
TEST_F(PushGridOracle, AnOddSizedGridIsWalkedWhole) {
    draw->gridPoints = {{10.0f, 10.0f, 10.0f, 10.0f}, {500.0f, 300.0f, 495.0f, 295.0f}};
    draw->pushGrid(std::make_shared<GameObject>(32, 32, 490.0f, 290.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2));
    EXPECT_EQ(draw->gridPoints[0].x, 10.0f);
    EXPECT_NE(draw->gridPoints[1].x, 500.0f) << "the second point, inside the box, stayed put";
}
