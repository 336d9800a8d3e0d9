// The HTTP layer's pure parts: a target split into path and query, a Range applied to an answer.
#include "board/net/ByteRanges.h"
#include "board/net/HttpRequest.h"

#include <gtest/gtest.h>

TEST(HttpRequest, TargetsDecodeIntoPathAndQuery) {
    struct Case {
        const char* target;
        bool ok;
        const char* path;
        const char* param; // "name=value" expected among the params, or ""
    };
    // The query is split at '&' before it is decoded. So name=%26&other gives two params, "name"
    // holding "&" and "other" holding nothing; decoding first would turn the %26 into a separator.
    const Case cases[] = {
        {"/api/v1/boards/waves?offset=10&limit=5", true, "/api/v1/boards/waves", "limit=5"},
        {"/api/v1/players/Zo%C3%AB", true, "/api/v1/players/Zo\xC3\xAB", ""},
        {"/a+b?name=a+b", true, "/a+b", "name=a b"}, // '+' is a space in a query only
        {"/x?name=%26&other", true, "/x", "other="}, // a name without '=' is there, empty
        {"/x?name=%26", true, "/x", "name=&"},
        {"/art/..%2F..%2Fsecret", true, "/art/../../secret", ""}, // decoded: the routes' patterns judge it
        {"/x%", false, "", ""},
        {"/x%4", false, "", ""},
        {"/x%zz", false, "", ""},
        {"/x?a=%G1", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        HttpRequest r;
        r.target = c.target;
        ASSERT_EQ(r.parseTarget(), c.ok);
        // For a malformed escape only the refusal is checked; what path and params hold afterwards
        // is left open.
        if (!c.ok)
            continue;
        EXPECT_EQ(r.path, c.path);
        const std::string param = c.param;
        if (param.empty())
            continue;
        // Splits the expectation at its first '=': "other=" becomes the name "other" and an empty
        // value. has_param is asked separately because an empty value alone could not show that
        // the param is there.
        const std::size_t eq = param.find('=');
        EXPECT_TRUE(r.has_param(param.substr(0, eq)));
        EXPECT_EQ(r.get_param_value(param.substr(0, eq)), param.substr(eq + 1));
    }
}

TEST(HttpRequest, HeaderNamesIgnoreCase) {
    HttpRequest r;
    // Stored in lower case and looked up in two other spellings. A header that is absent reads as
    // an empty string.
    r.headers.emplace("kavoryn-name", "Ann");
    EXPECT_TRUE(r.has_header("Kavoryn-Name"));
    EXPECT_EQ(r.get_header_value("KAVORYN-NAME"), "Ann");
    EXPECT_EQ(r.get_header_value("Kavoryn-Key"), "");
}

TEST(ByteRanges, OneRangeIsAPartAndNoneSendsMoreThanTheFile) {
    const std::string file = "0123456789"; // ten bytes
    struct Case {
        const char* what;
        const char* range; // null: no header
        int status;
        const char* body;
        const char* contentRange; // "" when none
    };
    // Three outcomes: 206 for a single range that covers some bytes, 416 for a well-formed one
    // that covers none, and 200 with the whole file for a header that is not taken as one valid
    // range. With ten bytes, "bytes=-3" starts at 10 - 3 = 7 and ends at 9, and "bytes=8-100" has
    // its end cut to 9. The eight ranges of the flood would add up to 80 bytes if each were
    // served. The number too long exceeds 64 bits and must not wrap round into a valid end.
    const Case cases[] = {
        {"no header", nullptr, 200, "0123456789", ""},
        {"a closed range", "bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"an open range", "bytes=7-", 206, "789", "bytes 7-9/10"},
        {"a suffix", "bytes=-3", 206, "789", "bytes 7-9/10"},
        {"a suffix longer than the file", "bytes=-50", 206, "0123456789", "bytes 0-9/10"},
        {"an end past the file", "bytes=8-100", 206, "89", "bytes 8-9/10"},
        {"a start past the file", "bytes=10-", 416, "", "bytes */10"},
        {"an empty suffix", "bytes=-0", 416, "", "bytes */10"},
        {"two ranges: the whole file once", "bytes=0-1,3-4", 200, "0123456789", ""},
        {"a flood of ranges", "bytes=0-,0-,0-,0-,0-,0-,0-,0-", 200, "0123456789", ""},
        {"backwards", "bytes=5-2", 200, "0123456789", ""},
        {"not bytes", "items=0-2", 200, "0123456789", ""},
        {"not numbers", "bytes=a-b", 200, "0123456789", ""},
        {"a sign", "bytes=+1-2", 200, "0123456789", ""},
        {"a number too long", "bytes=0-99999999999999999999", 200, "0123456789", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpRequest req;
        if (c.range)
            req.headers.emplace("Range", c.range);
        HttpResponse res;
        // The status is set first because apply looks at the answer as the route left it, and cuts
        // a 200 but not the 404 of the next test.
        res.status = 200;
        res.body = file;
        ByteRanges::apply(req, res);
        EXPECT_EQ(res.status, c.status);
        EXPECT_EQ(res.body, c.body);
        // An absent header reads as "", so the rows with an empty expectation also check that no
        // Content-Range is announced.
        EXPECT_EQ(res.get_header_value("Content-Range"), c.contentRange);
    }
}

TEST(ByteRanges, OnlyAWholeAnswerIsCut) {
    HttpRequest req;
    req.headers.emplace("Range", "bytes=0-1");
    HttpResponse res;
    // The range would fit this body, so the status alone is what keeps it whole. Cut to bytes 0-1,
    // the client would get just the first two characters of the error.
    res.status = 404;
    res.body = "{\"error\":\"no such file\"}";
    ByteRanges::apply(req, res);
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.body, "{\"error\":\"no such file\"}");
}
