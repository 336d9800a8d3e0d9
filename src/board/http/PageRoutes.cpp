#include "board/http/PageRoutes.h"

#include "board/http/JsonReply.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string contentType(const std::string& path) {
    struct Kind { const char* ending; const char* type; };
    static const Kind kinds[] = {
        {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"}, {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"}, {".png", "image/png"}, {".json", "application/json"},
        {".svg", "image/svg+xml"}, {".ogg", "audio/ogg"}, {".wav", "audio/wav"}, {".mp3", "audio/mpeg"},
        {".ttf", "font/ttf"}, {".kvr", "application/octet-stream"}};
    for (const Kind& k : kinds) {
        const std::string ending = k.ending;
        if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            return k.type;
    }
    return "application/octet-stream";
}

bool segmentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// The browser build's two pages: their own scripts and module only (compiling WebAssembly is all
// the eval they need), workers of their own origin, nothing framed, posted or loaded elsewhere.
constexpr char kGamePagePolicy[] = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
                                   "img-src 'self' data: blob:; media-src 'self' blob:; object-src 'none'; "
                                   "base-uri 'self'; form-action 'self'";

} // namespace

PageRoutes::PageRoutes(std::string page, std::string images, std::string web)
    : pageDir(std::move(page)), imagesDir(std::move(images)), webRoot(std::move(web)) {}

bool PageRoutes::safeRelative(const std::string& path) {
    if (path.empty() || path.size() > 200) return false;
    bool segmentStart = true;
    for (char c : path) {
        if (c == '/') {
            if (segmentStart) return false; // empty segment, or a leading slash
            segmentStart = true;
            continue;
        }
        if (!segmentChar(c) || (segmentStart && c == '.')) return false;
        segmentStart = false;
    }
    return !segmentStart;
}

void PageRoutes::sendFile(const std::string& folder, const std::string& relative, HttpResponse& res) const {
    if (folder.empty() || !safeRelative(relative)) return JsonReply::error(res, 404, "no such file");
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    std::error_code e;
    if (!std::filesystem::is_regular_file(path, e)) return JsonReply::error(res, 404, "no such file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) return JsonReply::error(res, 404, "no such file");
    res.status = 200;
    // The board's page runs its own script only: no inline code, nothing from elsewhere. (The
    // browser build compiles WebAssembly and keeps its own rules.)
    if (folder == pageDir)
        res.set_header("Content-Security-Policy", "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'");
    // The browser build's pages and files are cross-origin isolated, which lets the pages share
    // memory with workers and so draw on several threads; they load nothing from elsewhere.
    if (folder == webRoot) {
        res.set_header("Cross-Origin-Opener-Policy", "same-origin");
        res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(bytes.str(), contentType(relative).c_str());
}

void PageRoutes::index(const HttpRequest&, HttpResponse& res) { sendFile(pageDir, "index.html", res); }

void PageRoutes::pageFile(const HttpRequest& req, HttpResponse& res) { sendFile(pageDir, req.matches[1], res); }

void PageRoutes::art(const HttpRequest& req, HttpResponse& res) {
    // The few pictures the page shows; the rest of the game's files stay the game's.
    static const char* const shown[] = {"Vyx.png", "bg_parallax.png", "enemy_blue.png", "enemy_orange.png",
                                        "enemy_purple.png", "main_menu_bg.png"};
    const std::string name = req.matches[1];
    for (const char* s : shown)
        if (name == s) return sendFile(imagesDir, name, res);
    JsonReply::error(res, 404, "no such file");
}

void PageRoutes::play(const HttpRequest&, HttpResponse& res) {
    if (webRoot.empty()) return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(webRoot, "play.html", res);
    if (res.status == 200) res.set_header("Content-Security-Policy", kGamePagePolicy);
}

void PageRoutes::watch(const HttpRequest&, HttpResponse& res) {
    if (webRoot.empty()) return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(webRoot, "watch.html", res);
    if (res.status == 200) res.set_header("Content-Security-Policy", kGamePagePolicy);
}

void PageRoutes::webFile(const HttpRequest& req, HttpResponse& res) {
    if (webRoot.empty()) return JsonReply::error(res, 404, "this board serves no browser build");
    sendFile(webRoot, req.matches[1], res);
}
