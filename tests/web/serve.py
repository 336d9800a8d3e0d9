#!/usr/bin/env python3
"""A loopback stand-in for the board's routes to the browser build, for the page tests and for
trying the pages without a board: /play -> play.html, /watch/<id> -> watch.html, /web/<file> ->
the build's files, /api/v1/replays/<id> -> replays/<id>.kvr of the build. Nothing else.
    serve.py WEB_DIR [PORT]   (port 0 picks a free one; the chosen port is printed first)"""
import http.server
import os
import re
import sys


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

    def log_message(self, *args):
        pass


def main():
    root = os.path.abspath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Routes)
    server.web_root = root
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
