// The page has no TLS of its own: its socket is the browser's WebSocket, wss:// on an https page.
