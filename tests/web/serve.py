#!/usr/bin/env python3
"""A loopback stand-in for the board's routes to the browser build, for the page tests and for
trying the pages without a board: /play -> play.html, /watch/<id> -> watch.html, /web/<file> ->
the build's files, /api/v1/replays/<id> -> replays/<id>.kvr of the build. Nothing else.
Cross-origin isolated as the board serves them, so the pages load the threaded module; with
--not-isolated, as a server without those headers would, so they load the single-thread one.
    serve.py WEB_DIR [PORT] [--not-isolated]   (port 0 picks a free one; the port is printed first)"""
import http.server
import os
import re
import sys


# The board's content policy for its two game pages (src/board/http/PageRoutes.cpp): the page
# tests run the pages under it, so a page that needs more than it allows fails here first.
GAME_PAGE_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; "
                    "img-src 'self' data: blob:; media-src 'self' blob:; object-src 'none'; "
                    "base-uri 'self'; form-action 'self'; frame-ancestors 'none'")


class Routes(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
                      '.kvr': 'application/octet-stream', '.json': 'application/json', '.ttf': 'font/ttf'}

    def translate_path(self, path):
        path = path.split('?', 1)[0].split('#', 1)[0]
        root = self.server.web_root
        if path in ('/play', '/play/'):
            return os.path.join(root, 'play.html')
        if re.fullmatch(r'/watch/[A-Za-z0-9_-]{1,64}/?', path):
            return os.path.join(root, 'watch.html')
        m = re.fullmatch(r'/api/v1/replays/([A-Za-z0-9_-]{1,64})', path)
        if m:
            return os.path.join(root, 'replays', m.group(1) + '.kvr')
        if path.startswith('/web/'):
            # SimpleHTTPRequestHandler's own mapping drops '..' and other unsafe parts.
            self.directory = root
            return super().translate_path(path[len('/web'):])
        return os.path.join(root, 'no-such-file')

    def end_headers(self):
        self.send_header('X-Content-Type-Options', 'nosniff')
        path = self.path.split('?', 1)[0]
        if path in ('/play', '/play/') or re.fullmatch(r'/watch/[A-Za-z0-9_-]{1,64}/?', path):
            self.send_header('Content-Security-Policy', GAME_PAGE_POLICY)
        if self.path.split('?', 1)[0] == '/web/offline.js':
            self.send_header('Service-Worker-Allowed', '/')
        if self.server.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    args = [a for a in sys.argv[1:] if a != '--not-isolated']
    root = os.path.abspath(args[0])
    port = int(args[1]) if len(args) > 1 else 0
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Routes)
    server.web_root = root
    server.isolated = '--not-isolated' not in sys.argv
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
