// ByteRanges: a Range header applied to a whole answer. One range is answered 206 with its
// part; a header asking for several is answered whole (as HTTP allows), so no request can make
// the board send more than the file; a range past the end is 416. Called by HttpConnection on
// every successful GET.
#pragma once

#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"

namespace ByteRanges {

// Leaves `res` whole when the request names no single range it can serve.
void apply(const HttpRequest& req, HttpResponse& res);

} // namespace ByteRanges
