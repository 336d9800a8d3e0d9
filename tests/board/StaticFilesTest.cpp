/*
 * Checks how files are served over HTTP: first the rules that work on strings alone, then whole
 * replies from a temporary folder that the fixture fills. A request carries a name, an
 * If-None-Match value and an Accept-Encoding value, and the reply's status, headers and body are
 * compared with what was written to disk, after undoing gzip or Brotli. The caching test depends
 * on its order: it takes a tag from one reply, sends it back, then changes the file and expects
 * the same StaticFiles object to notice.
 */
#include "board/http/StaticFiles.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Names are compared exactly, case included, and the first match wins. A missing header reads as
// an empty string, which is how the tests below state that a header must be absent.
std::string header(const StaticFiles::Reply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (n == name)
            return v;
    return "";
}

std::string gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib accept the gzip wrapper alone, so a body in bare
    // zlib or deflate form fails here.
    inflateInit2(&z, 15 + 16);
    // One MiB is ample for the fixture's page of 10,200 bytes; a body that unpacks to more would
    // be reported as not gzip.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // All input is there at once, so a single call must reach the end of the stream. A body that
    // is cut short or has a wrong checksum gives another code and so the marker text, which equals
    // no page.
    const int done = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return done == Z_STREAM_END ? out : "(not gzip)";
}

std::string unbrotli(const std::string& in) {
    std::string out(1 << 20, '\0');
    // Goes in as the room available and comes back as the bytes written, which is why `out` is cut
    // to it afterwards.
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(in.size(), reinterpret_cast<const uint8_t*>(in.data()), &size,
                                reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not brotli)";
    out.resize(size);
    return out;
}

// A folder of a page, a script named for its content, a picture and a subfolder, removed after.
class StaticFilesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name is part of the folder's, so tests of this fixture can run side
        // by side in separate processes without deleting each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("kavoryn-static-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "data");
        // 200 lines of 51 bytes make 10,200. The repetition lets a test tell a compressed body
        // from a plain one by size alone.
        for (int i = 0; i < 200; ++i)
            page += "<p>The same line again, which compresses well.</p>\n";
        write("play.html", page);
        // The digits are not a real hash of the page; the rule looks at the form of the name and
        // does not compare it with the content.
        write("data/ship.0123456789abcdef.js", page);
        // Not a real picture, and 4000 equal bytes would shrink greatly, so compressing it by
        // mistake would show at once.
        write("data/ship.png", std::string(4000, 'x'));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next request reads it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The extra header is expected on full replies and on 304 alike, but not on a 404.
    StaticFiles files() { return StaticFiles(dir.string(), {{"Cross-Origin-Opener-Policy", "same-origin"}}); }

    std::filesystem::path dir;
    std::string page;
};

} // namespace

TEST(StaticFilesRules, ChoosesTheCodingTheClientPrefers) {
    struct Case {
        const char* accept;
        const char* coding;
    };
    // A coding without a q counts as 1, and at equal q Brotli wins wherever it stands in the list.
    // In "*;q=0, gzip" Brotli is not named, so the star refuses it, while gzip keeps its own 1.
    const Case cases[] = {
        {"", ""}, // no header: as it is
        {"gzip, deflate", "gzip"},
        {"gzip, deflate, br", "br"}, // what browsers send
        {"br;q=0, gzip", "gzip"},    // q=0 refuses
        {"gzip;q=0", ""},
        {"identity", ""},
        {"br;q=0.5, gzip;q=0.8", "gzip"}, // the higher q wins
        {"GZip", "gzip"},                 // codings are case-blind
        {"*", "br"},
        {"*;q=0, gzip", "gzip"}, // "*" stands only for codings not named
        {"br;q=oops", ""},       // an unreadable q refuses
        {" br ; q=1 ", "br"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        EXPECT_EQ(StaticFiles::chooseCoding(c.accept), c.coding);
    }
}

TEST(StaticFilesRules, IfNoneMatchComparesTagsWeakly) {
    struct Case {
        const char* header;
        bool match;
    };
    // The quotes belong to the tag, so a bare abc is no match. Tags are compared whole: "abcd" and
    // "abc-gzip" begin alike but name other bodies, and a match there would leave the client with
    // the wrong one.
    const Case cases[] = {
        {"\"abc\"", true},   {"W/\"abc\"", true},     {"\"x\", \"abc\"", true}, {"*", true},
        {"\"abcd\"", false}, {"\"abc-gzip\"", false}, {"abc", false},           {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(StaticFiles::matches(c.header, "\"abc\""), c.match);
    }
}

TEST(StaticFilesRules, OnlyNamesEndingInAContentHashAreKeptForever) {
    struct Case {
        const char* name;
        bool named;
    };
    // The digits stand between two dots and number at least 16: 16 and 20 pass, 15 do not. A wrong
    // yes is costly, as such a file is sent as immutable and a browser may keep an old copy for a
    // year.
    const Case cases[] = {
        {"data/images/ship.0123456789abcdef.png", true},
        {"kavoryn.0123456789abcdef0123.wasm", true},
        {"ship.png", false},
        {"ship.0123456789abcde.png", false},  // 15 digits
        {"ship.0123456789ABCDEF.png", false}, // the build writes lower case only
        {"0123456789abcdef.png", false},      // a hash is a part of a name, not all of it
        {"ship.0123456789abcdeg.png", false},
        {"ship.0123456789abcdef", false},         // no extension after the digits
        {"ship.0123456789abcdef.d/x.png", false}, // only the file's own name counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaticFiles::contentNamed(c.name), c.named);
    }
}

TEST_F(StaticFilesFixture, EachCodingIsItsOwnBodyWithItsOwnTag) {
    const StaticFiles f = files();
    struct Case {
        const char* accept;
        const char* coding;
    };
    const Case cases[] = {{"", ""}, {"gzip", "gzip"}, {"gzip, br", "br"}};
    std::vector<std::string> tags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept);
        const StaticFiles::Reply r = f.answer({"play.html", "", c.accept});
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(header(r, "Content-Encoding"), c.coding);
        EXPECT_EQ(header(r, "Content-Type"), "text/html; charset=utf-8");
        // Sent even with the plain body, because a shared cache must know that another client
        // could get a different coding under the same address.
        EXPECT_EQ(header(r, "Vary"), "Accept-Encoding");
        // Despite its name, no-cache allows keeping the body but demands asking again before each
        // use, which is what the tag is for.
        EXPECT_EQ(header(r, "Cache-Control"), "no-cache");
        EXPECT_EQ(header(r, "Cross-Origin-Opener-Policy"), "same-origin");
        const std::string coding = c.coding;
        const std::string plain = coding == "gzip" ? gunzip(r.body)
                                  : coding == "br" ? unbrotli(r.body)
                                                   : r.body;
        EXPECT_EQ(plain, page);
        if (!coding.empty()) {
            // Less than 1,020 of the 10,200 bytes, so the body is really compressed and not just
            // wrapped.
            EXPECT_LT(r.body.size(), page.size() / 10);
        }
        const std::string tag = header(r, "ETag");
        EXPECT_EQ(tag.front(), '"');
        EXPECT_EQ(tag.back(), '"');
        // Each tag is held against those before it, so all three pairs are compared.
        for (const std::string& other : tags)
            EXPECT_NE(tag, other);
        tags.push_back(tag);
    }
}

TEST_F(StaticFilesFixture, AClientHoldingTheBodyGetsNotModified) {
    const StaticFiles f = files();
    const StaticFiles::Reply first = f.answer({"play.html", "", "gzip"});
    const std::string tag = header(first, "ETag");
    const StaticFiles::Reply again = f.answer({"play.html", tag, "gzip"});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    // The 304 repeats the tag and the caching headers, since a client refreshes its stored reply
    // from them.
    EXPECT_EQ(header(again, "ETag"), tag);
    EXPECT_EQ(header(again, "Cache-Control"), "no-cache");
    EXPECT_EQ(header(again, "Cross-Origin-Opener-Policy"), "same-origin");
    // The gzip body's tag names no other body: asked for Brotli, the client gets the Brotli one.
    const StaticFiles::Reply other = f.answer({"play.html", tag, "br"});
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(header(other, "Content-Encoding"), "br");

    // A new build of the file is a new body: its tag changes and the old one no longer matches.
    write("play.html", page + "<p>one more</p>\n");
    // Two writes in quick succession can get the same time on a coarse file system clock; moving
    // it five seconds on makes the change visible by time as well as by size.
    std::filesystem::last_write_time(dir / "play.html", std::filesystem::last_write_time(dir / "play.html") +
                                                            std::chrono::seconds(5));
    const StaticFiles::Reply changed = f.answer({"play.html", tag, "gzip"});
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(header(changed, "ETag"), tag);
    EXPECT_EQ(gunzip(changed.body), page + "<p>one more</p>\n");
}

TEST_F(StaticFilesFixture, CachingAndCompressionFollowTheKindOfFile) {
    const StaticFiles f = files();
    const StaticFiles::Reply hashed = f.answer({"data/ship.0123456789abcdef.js", "", "gzip, br"});
    EXPECT_EQ(hashed.status, 200);
    // 365 days of 86,400 seconds.
    EXPECT_EQ(header(hashed, "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(header(hashed, "Content-Encoding"), "br");
    // PNG is compressed already: sent as it is, whatever the client accepts.
    const StaticFiles::Reply picture = f.answer({"data/ship.png", "", "gzip, br"});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(header(picture, "Content-Encoding"), "");
    // The picture is the same whatever the client accepts, so caches need not keep it apart by
    // coding.
    EXPECT_EQ(header(picture, "Vary"), "");
    EXPECT_EQ(header(picture, "Content-Type"), "image/png");
    EXPECT_EQ(picture.body, std::string(4000, 'x'));
}

TEST_F(StaticFilesFixture, NamesOutsideTheFolderOrNotFilesAreNotFound) {
    const StaticFiles f = files();
    // "data/../play.html" and "data//ship.png" would lead to real files on disk, so they must fail
    // for their form and not because nothing is there. "data" exists but is a folder.
    for (const char* name : {"missing.html", "data", "../play.html", "data/../play.html", ".hidden",
                             "/play.html", "data//ship.png", ""}) {
        SCOPED_TRACE(name);
        const StaticFiles::Reply r = f.answer({name, "", "gzip"});
        EXPECT_EQ(r.status, 404);
        EXPECT_TRUE(r.headers.empty());
        EXPECT_TRUE(r.body.empty());
    }
    // An empty folder name serves nothing at all, not even files from the working directory.
    EXPECT_EQ(StaticFiles("", {}).answer({"play.html", "", ""}).status, 404);
}
