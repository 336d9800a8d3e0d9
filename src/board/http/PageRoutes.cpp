#include "board/http/PageRoutes.h"

#include "board/http/JsonReply.h"

#include <utility>

namespace {

StaticFiles::Headers pageHeaders() {
    // The board's page runs its own script only: no inline code, nothing from elsewhere. (The
    // browser build compiles WebAssembly and keeps its own rules.)
    return {{"Content-Security-Policy",
             "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'"},
            {"X-Content-Type-Options", "nosniff"}};
}

StaticFiles::Headers webHeaders() {
    // The browser build's pages and files are cross-origin isolated, which lets the pages share
    // memory with workers and so draw on several threads; they load nothing from elsewhere.
    return {{"Cross-Origin-Opener-Policy", "same-origin"},
            {"Cross-Origin-Embedder-Policy", "require-corp"},
            {"X-Content-Type-Options", "nosniff"}};
}

// The browser build's two pages: their own scripts and module only (compiling WebAssembly is all
// the eval they need), workers of their own origin (the drawing helpers, and the offline service
// worker), nothing framed, posted or loaded elsewhere.
constexpr char kGamePagePolicy[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
    "img-src 'self' data: blob:; media-src 'self' blob:; object-src 'none'; "
    "base-uri 'self'; form-action 'self'";

} // namespace

PageRoutes::PageRoutes(std::string pageDir, std::string imagesDir, std::string web)
    : webRoot(web), page(std::move(pageDir), pageHeaders()),
      images(std::move(imagesDir), {{"X-Content-Type-Options", "nosniff"}}),
      web(std::move(web), webHeaders()) {}

void PageRoutes::sendFile(const StaticFiles& files, const std::string& relative, const HttpRequest& req,
                          HttpResponse& res) {
    StaticFiles::Reply reply = files.answer(
        {relative, req.get_header_value("If-None-Match"), req.get_header_value("Accept-Encoding")});
    if (reply.status == 404)
        return JsonReply::error(res, 404, "no such file");
    res.status = reply.status;
    std::string type;
    for (const auto& [name, value] : reply.headers) {
        if (name == "Content-Type")
            type = value;
        else
            res.set_header(name.c_str(), value);
    }
    if (reply.status != 200)
        return;
    // The body goes out as it is: already coded (Content-Encoding above) where it was compressed.
    res.set_content(std::move(reply.body), type);
}

void PageRoutes::index(const HttpRequest& req, HttpResponse& res) {
    sendFile(page, "index.html", req, res);
}

void PageRoutes::pageFile(const HttpRequest& req, HttpResponse& res) {
    sendFile(page, req.matches[1], req, res);
}

void PageRoutes::art(const HttpRequest& req, HttpResponse& res) {
    // The few pictures the page shows; the rest of the game's files stay the game's.
    static const char* const shown[] = {"Vyx.png",          "bg_parallax.png",  "enemy_blue.png",
                                        "enemy_orange.png", "enemy_purple.png", "main_menu_bg.png"};
    const std::string name = req.matches[1];
    for (const char* s : shown)
        if (name == s)
            return sendFile(images, name, req, res);
    JsonReply::error(res, 404, "no such file");
}

void PageRoutes::play(const HttpRequest& req, HttpResponse& res) {
    if (webRoot.empty())
        return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(web, "play.html", req, res);
    if (res.status == 200 || res.status == 304)
        res.set_header("Content-Security-Policy", kGamePagePolicy);
}

void PageRoutes::watch(const HttpRequest& req, HttpResponse& res) {
    if (webRoot.empty())
        return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(web, "watch.html", req, res);
    if (res.status == 200 || res.status == 304)
        res.set_header("Content-Security-Policy", kGamePagePolicy);
}

void PageRoutes::webFile(const HttpRequest& req, HttpResponse& res) {
    if (webRoot.empty())
        return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(web, req.matches[1], req, res);
    // The offline worker looks after /play, which lies outside the folder it is served from.
    if (req.matches[1] == "offline.js" && res.status == 200)
        res.set_header("Service-Worker-Allowed", "/");
}
