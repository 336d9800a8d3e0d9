// PageRoutes: the files the board serves as they are: its own page (web/board), a few of the
// game's images for its look, and the browser build when there is one. A request names a file
// only through a checked pattern inside one fixed folder, so no path from outside reaches
// anywhere else; each folder's caching and compression are its StaticFiles'.
#pragma once

#include "board/http/StaticFiles.h"
#include "board/net/HttpRequest.h"
#include "board/net/HttpResponse.h"

#include <string>

class PageRoutes {
  public:
    // pageDir: web/board; imagesDir: the game's images/; webRoot: empty when there is none.
    PageRoutes(std::string pageDir, std::string imagesDir, std::string webRoot);

    void index(const HttpRequest& req, HttpResponse& res);
    void pageFile(const HttpRequest& req, HttpResponse& res);
    void art(const HttpRequest& req, HttpResponse& res);
    void play(const HttpRequest& req, HttpResponse& res);
    void watch(const HttpRequest& req, HttpResponse& res);
    void webFile(const HttpRequest& req, HttpResponse& res);

    bool hasWebRoot() const { return !webRoot.empty(); }

    // A relative path whose every segment is letters, digits, '.', '_' or '-', never starting
    // with '.': nothing climbs out of the folder or reaches a hidden file.
    static bool safeRelative(const std::string& path) { return StaticFiles::safeRelative(path); }

  private:
    static void sendFile(const StaticFiles& files, const std::string& relative, const HttpRequest& req,
                         HttpResponse& res);

    std::string webRoot;
    StaticFiles page, images, web; // the three folders, each with its own headers
};
