// A picture loaded again must be the file as it is now: the kept decode where the file is the one
// decoded, a fresh decode where it was rewritten, replaced or removed, and never more kept than
// the limit allows.
#include "platform/kit/DecodedImages.h"
#include "platform/kit/ImageLoader.h"
#include "support/KitFixture.h"

#include <cstring>
#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Holds the cached loader, `DecodedImages`, against an uncached decode of the same file. Each test
// copies shipped images into an empty working folder, loads them by relative path through `load`,
// and judges the result with `same`, using `decoded` as the reference because it goes straight to
// `loadPngFile`. Equal pixels alone cannot tell a kept picture from a fresh decode, so the tests
// also read the `reused` and `keptBytes` counters. The cache object must live across the loads
// being compared, since its counts and kept pictures belong to it.
struct Picture {
    std::unique_ptr<std::uint8_t[]> pixels;
    int width = 0, height = 0;
};

Picture decoded(const std::string& path) {
    Picture p;
    EXPECT_TRUE(loadPngFile(path, p.pixels, p.width, p.height)) << path;
    return p;
}

::testing::AssertionResult same(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ";
    // The sizes are known to be equal by now, so a length worked out from `a` also fits `b`. The
    // cast comes first so that the whole product is computed as `size_t`.
    if (std::memcmp(a.pixels.get(), b.pixels.get(), std::size_t(a.width) * a.height * 4) != 0)
        return ::testing::AssertionFailure() << "pixels differ";
    return ::testing::AssertionSuccess();
}

class DecodedImagesTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        enterEmptyFolder();
    }
    static fs::path data(const char* name) { return fs::path(KAVORYN_DATA_DIR) / "images" / name; }
    Picture load(DecodedImages& images, const std::string& path, bool expected = true) {
        Picture p;
        EXPECT_EQ(images.load(path, p.pixels, p.width, p.height), expected) << path;
        return p;
    }
};

TEST_F(DecodedImagesTest, LoadingAgainGivesTheSameBytesWithoutDecoding) {
    fs::copy_file(data("main_menu_bg.png"), "bg.png");
    DecodedImages images;
    const Picture first = load(images, "bg.png"), second = load(images, "bg.png");
    EXPECT_TRUE(same(first, decoded("bg.png")));
    EXPECT_TRUE(same(second, first));
    // Both pictures are still alive here, so different addresses prove two separate buffers.
    EXPECT_NE(second.pixels.get(), first.pixels.get()) << "each load owns its pixels";
    EXPECT_EQ(images.reused(), 1);
    EXPECT_EQ(images.keptBytes(), std::size_t(first.width) * first.height * 4);
}

TEST_F(DecodedImagesTest, AChangedFileIsDecodedAfresh) {
    struct Case {
        const char* what;
        void (*change)();
    };
    const Case cases[] = {
        {"rewritten in place",
         [] {
             fs::copy_file(data("enemy_orange.png"), "picture.png", fs::copy_options::overwrite_existing);
         }},
        {"replaced by another file",
         [] {
             fs::copy_file(data("enemy_orange.png"), "other.png");
             fs::rename("other.png", "picture.png");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `fs::remove` accepts a missing file, as on the first pass. On the second it clears the
        // picture left by the first, because the plain `copy_file` below fails if its target
        // exists.
        fs::remove("picture.png");
        fs::copy_file(data("enemy_blue.png"), "picture.png");
        DecodedImages images;
        EXPECT_TRUE(same(load(images, "picture.png"), decoded("picture.png")));
        c.change();
        EXPECT_TRUE(same(load(images, "picture.png"), decoded(data("enemy_orange.png").string())));
        EXPECT_EQ(images.reused(), 0);
        // And the new one is kept in its place.
        EXPECT_TRUE(same(load(images, "picture.png"), decoded(data("enemy_orange.png").string())));
        EXPECT_EQ(images.reused(), 1);
    }
}

TEST_F(DecodedImagesTest, ARemovedOrSpoiledFileFailsAsItAlwaysDid) {
    fs::copy_file(data("enemy_blue.png"), "picture.png");
    DecodedImages images;
    load(images, "picture.png");
    fs::remove("picture.png");
    Picture untouched;
    // Called directly rather than through the helper, so the caller's own pointer can be inspected
    // after the failure.
    EXPECT_FALSE(images.load("picture.png", untouched.pixels, untouched.width, untouched.height));
    EXPECT_EQ(untouched.pixels, nullptr);
    // A folder where the picture was, and a file cut short, fail too.
    fs::create_directory("picture.png");
    load(images, "picture.png", false);
    fs::remove("picture.png");
    fs::copy_file(data("enemy_blue.png"), "picture.png");
    fs::resize_file("picture.png", 100);
    load(images, "picture.png", false);
    EXPECT_EQ(images.reused(), 0);
}

TEST_F(DecodedImagesTest, KeepsNoMoreThanItsLimit) {
    fs::copy_file(data("main_menu_bg.png"), "bg.png");
    fs::copy_file(data("enemy_blue.png"), "small.png");
    // The background needs 1280 * 720 * 4 = 3,686,400 bytes and the limit is 3,686,399, so it can
    // be loaded but not kept.
    DecodedImages images(1280 * 720 * 4 - 1); // one byte short of the background
    const Picture first = load(images, "bg.png");
    EXPECT_TRUE(same(load(images, "bg.png"), first));
    load(images, "small.png");
    load(images, "small.png");
    EXPECT_EQ(images.keptBytes(), std::size_t(32 * 32 * 4));
    // Only the second load of the small picture counts. Had the background been kept, its second
    // load would make this 2.
    EXPECT_EQ(images.reused(), 1);
}

} // namespace
