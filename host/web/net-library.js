// The browser's network for the game module: WebSockets to the game server's /ws, fetch for the
// downloads, and the internet check. The module is called back on the page's event loop, never inside
// a frame, through exported functions that look the id up and ignore one that is gone. Nothing here
// waits: every call returns at once.
mergeInto(LibraryManager.library, {
  $MGNet__deps: ["malloc", "free", "mg_web_wake"],
  // The page and its tests read the state (Module.mgNet.inFlight, .check).
  $MGNet__postset: "Module.mgNet = MGNet;",
  $MGNet: {
    // WebSocket path of the game server's HTTP side.
    path: "/ws",
    // No message of the game is near this; a larger one ends the connection.
    maxMessage: 1 << 20,
    probeMs: 3000,
    // An answer of the internet check stands this long before a question starts a new probe.
    answerMs: 10000,
    sockets: {},
    nextSocket: 1,
    // Set when the page refused the server it was told to use: nothing is opened.
    blocked: false,
    // Requests open now (sockets not yet closed, fetches not yet answered), and the events handed to
    // the module so far: a stepped test holds a frame while a request waits and nothing has come.
    inFlight: 0,
    events: 0,
    check: null,
    url: function (host, port) {
      const scheme = location.protocol === "https:" ? "wss://" : "ws://";
      return scheme + host + ":" + port + MGNet.path;
    },
    // Every event handed to the module wakes a page that rests between frames (WebProgram.cpp).
    wake: function () {
      _mg_web_wake();
    },
    toHeap: function (bytes) {
      const ptr = bytes.length ? _malloc(bytes.length) : 0;
      if (ptr) HEAPU8.set(bytes, ptr);
      return ptr;
    },
    // One probe of the server: the WebSocket opens (then closes) within probeMs, or not.
    probe: function (url) {
      return new Promise(function (done) {
        let ws;
        try {
          ws = new WebSocket(url);
        } catch (e) {
          done(false);
          return;
        }
        let settled = false;
        const settle = function (answer) {
          if (settled) return;
          settled = true;
          clearTimeout(timer);
          ws.onopen = ws.onclose = ws.onerror = ws.onmessage = null;
          try {
            ws.close(1000);
          } catch (e) {}
          done(answer);
        };
        const timer = setTimeout(function () {
          settle(false);
        }, MGNet.probeMs);
        ws.onopen = function () {
          settle(true);
        };
        ws.onclose = function () {
          settle(false);
        };
      });
    },
  },

  // The internet check: 1 when the last probe of host:port reached the server. A question after the
  // answer has stood for answerMs (or for another server) starts a new probe; its answer comes later.
  mg_net_online__deps: ["$MGNet"],
  mg_net_online: function (hostPtr, port) {
    if (MGNet.blocked || !hostPtr) return 0;
    if (typeof navigator === "object" && navigator.onLine === false) return 0;
    const url = MGNet.url(UTF8ToString(hostPtr), port);
    let c = MGNet.check;
    if (!c || c.url !== url) c = MGNet.check = { url: url, answer: null, at: 0, running: null };
    if (!c.running && (c.answer === null || performance.now() - c.at >= MGNet.answerMs)) {
      c.running = MGNet.probe(url).then(function (answer) {
        if (MGNet.check !== c) return answer;
        c.answer = answer;
        c.at = performance.now();
        c.running = null;
        MGNet.wake();
        return answer;
      });
      // The page starts the game once the first answer is in (page.js).
      if (!Module.mgNetReady) Module.mgNetReady = c.running;
    }
    return c.answer ? 1 : 0;
  },

  // The page refuses its server: no socket opens and the check answers no.
  mg_net_block__deps: ["$MGNet"],
  mg_net_block: function () {
    MGNet.blocked = true;
    Module.mgNetReady = Promise.resolve(false);
  },

  // A WebSocket to host:port; its id, or 0 when none could be made. Events: 1 open, 2 message (the
  // bytes), 3 closed (the close code as length).
  mg_net_ws_open__deps: ["$MGNet", "mg_net_ws_event", "mg_net_ws_close"],
  mg_net_ws_open: function (hostPtr, port) {
    if (MGNet.blocked) return 0;
    let ws;
    try {
      ws = new WebSocket(MGNet.url(UTF8ToString(hostPtr), port));
    } catch (e) {
      return 0;
    }
    ws.binaryType = "arraybuffer";
    const id = MGNet.nextSocket++;
    MGNet.sockets[id] = ws;
    MGNet.inFlight++;
    const event = function (kind, bytes, length) {
      const ptr = bytes ? MGNet.toHeap(bytes) : 0;
      MGNet.events++;
      try {
        _mg_net_ws_event(id, kind, ptr, length);
      } finally {
        if (ptr) _free(ptr);
        MGNet.wake();
      }
    };
    ws.onopen = function () {
      event(1, null, 0);
    };
    ws.onmessage = function (e) {
      // The game speaks in binary messages only; text is no frame of it.
      if (typeof e.data === "string") return;
      const bytes = new Uint8Array(e.data);
      if (bytes.length > MGNet.maxMessage) {
        _mg_net_ws_close(id);
        event(3, null, 1009);
        return;
      }
      event(2, bytes, bytes.length);
    };
    ws.onclose = function (e) {
      if (MGNet.sockets[id] !== ws) return;
      delete MGNet.sockets[id];
      MGNet.inFlight--;
      event(3, null, e.code || 1006);
    };
    return id;
  },

  // One binary message; 0 when the socket is not open.
  mg_net_ws_send__deps: ["$MGNet"],
  mg_net_ws_send: function (id, ptr, length) {
    const ws = MGNet.sockets[id];
    if (!ws || ws.readyState !== 1) return 0;
    ws.send(HEAPU8.slice(ptr, ptr + length));
    return 1;
  },

  // Closes the socket; no event of it follows.
  mg_net_ws_close__deps: ["$MGNet"],
  mg_net_ws_close: function (id) {
    const ws = MGNet.sockets[id];
    if (!ws) return;
    delete MGNet.sockets[id];
    MGNet.inFlight--;
    ws.onopen = ws.onclose = ws.onerror = ws.onmessage = null;
    try {
      ws.close(1000);
    } catch (e) {}
  },

  // A GET through the page's fetch, answered once through mg_net_fetch_done(id, status, body, length,
  // error): status 0 when no response came; a body over maxBytes or past timeoutMs fails.
  mg_net_fetch__deps: ["$MGNet", "mg_net_fetch_done"],
  mg_net_fetch: function (id, urlPtr, timeoutMs, maxBytes) {
    const url = UTF8ToString(urlPtr);
    const abort = typeof AbortController === "function" ? new AbortController() : null;
    let finished = false;
    MGNet.inFlight++;
    const finish = function (status, bytes, error) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      MGNet.inFlight--;
      if (error && abort) abort.abort();
      const body = bytes ? MGNet.toHeap(bytes) : 0;
      const text = error ? allocateUTF8(error) : 0;
      MGNet.events++;
      try {
        _mg_net_fetch_done(id, status, body, bytes ? bytes.length : 0, text);
      } finally {
        if (body) _free(body);
        if (text) _free(text);
        MGNet.wake();
      }
    };
    const timer = setTimeout(function () {
      finish(0, null, "timed out after " + timeoutMs + " ms");
    }, timeoutMs);
    const tooLarge = "the body is larger than " + maxBytes + " bytes";
    let request;
    try {
      request = fetch(url, { credentials: "same-origin", cache: "no-store", redirect: "follow",
        signal: abort ? abort.signal : undefined });
    } catch (e) {
      finish(0, null, String(e));
      return;
    }
    request
      .then(function (response) {
        const announced = Number(response.headers.get("Content-Length"));
        if (announced > maxBytes) return finish(response.status, null, tooLarge);
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function (buffer) {
            if (buffer.byteLength > maxBytes) finish(response.status, null, tooLarge);
            else finish(response.status, new Uint8Array(buffer), "");
          });
        }
        // Read in pieces, so a body past the cap is dropped before it is all in memory.
        const reader = response.body.getReader();
        const pieces = [];
        let total = 0;
        const next = function () {
          return reader.read().then(function (part) {
            if (finished) return;
            if (part.done) {
              const bytes = new Uint8Array(total);
              let at = 0;
              for (const p of pieces) {
                bytes.set(p, at);
                at += p.length;
              }
              return finish(response.status, bytes, "");
            }
            total += part.value.length;
            if (total > maxBytes) return finish(response.status, null, tooLarge);
            pieces.push(part.value);
            return next();
          });
        };
        return next();
      })
      .catch(function (e) {
        finish(0, null, String(e && e.message ? e.message : e));
      });
  },
});
