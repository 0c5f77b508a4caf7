// The page around the game module: feature checks, the downloads (with Retry), the game's place on the
// screen, the browser's storage and its saves as files, the play script of ?script=URL, the first touch
// (sound, full screen, motion permission), sound after interruptions, device motion, the offline cache
// (sw.js), the install hint, and the outcome of a scripted run (title "PASS" / "FAIL ...", the #result
// element and the console).
(function () {
  "use strict";
  const params = new URLSearchParams(location.search);
  const script = params.get("script") || "";
  const wanted = params.get("lang") || navigator.language || "en";
  const language = wanted.toLowerCase().startsWith("ja") ? "ja" : "en";
  const texts = {
    en: {
      noWasm: "This browser cannot run WebAssembly, which the game needs. Please open it in a current browser.",
      failed: "The game could not start: ",
      noSensor: "No motion sensor here: the pad under the room tilts, shakes and turns the phone over.",
      loading: "Loading…",
      serverRefused: (text, where) =>
        `The game server address "${text}" ${where} is not valid: write it as host or host:port. The game plays offline.`,
      inAddress: "in the page's address (?server=)",
      inBuild: "of this build",
      atOrigin: "of this page",
      elsewhere: (server) => `Playing against the game server ${server}, with a player and saves of its own.`,
      downloadFailed: "The game could not be downloaded completely. Check the connection and try again.",
      retry: "Retry",
      turn: "Marrowgate plays upright: please turn the phone.",
      leaveFullscreen: "✕ Full screen",
      install: "Play from the home screen, even offline:",
      installYes: "Install",
      saveExport: "Save to file",
      saveImport: "Load from file",
      importDone: "The save was loaded.",
      importRefused: "That file is not a save of this game (or it is damaged): nothing was changed.",
      persisted: "The browser keeps the saves for good.",
      notPersisted: "The browser may clear the saves when it runs short of space.",
    },
    ja: {
      noWasm: "このブラウザは WebAssembly に対応していないため、ゲームを動かせません。新しいブラウザで開いてください。",
      failed: "ゲームを開始できませんでした: ",
      noSensor: "モーションセンサーがありません。部屋の下のパッドで傾け、振り、逆さにできます。",
      loading: "読み込み中…",
      serverRefused: (text, where) =>
        `${where}ゲームサーバーのアドレス「${text}」が正しくありません。host または host:port の形で書いてください。オフラインで遊びます。`,
      inAddress: "ページのアドレス (?server=) の",
      inBuild: "このビルドの",
      atOrigin: "このページの",
      elsewhere: (server) => `ゲームサーバー ${server} で遊びます (プレイヤーとセーブデータは別になります)。`,
      downloadFailed: "ゲームのダウンロードが途中で止まりました。通信環境を確かめて、もう一度お試しください。",
      retry: "再試行",
      turn: "このゲームは縦向きで遊びます。端末を縦にしてください。",
      leaveFullscreen: "✕ 全画面",
      install: "ホーム画面から、オフラインでも遊べます:",
      installYes: "インストール",
      saveExport: "ファイルに保存",
      saveImport: "ファイルから読み込む",
      importDone: "セーブデータを読み込みました。",
      importRefused: "このゲームのセーブデータではないか、壊れています。何も変更していません。",
      persisted: "セーブデータはブラウザに保存され、消去されません。",
      notPersisted: "空き容量が足りなくなると、ブラウザがセーブデータを消すことがあります。",
    },
  }[language];
  document.documentElement.lang = language;
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  $("loading-text").textContent = texts.loading;
  $("retry").textContent = texts.retry;

  // A message in place of the game; with onRetry, a Retry button under it.
  function showMessage(text, onRetry) {
    $("loading").style.display = "none";
    $("message-text").textContent = text;
    const retry = $("retry");
    retry.style.display = onRetry ? "block" : "none";
    retry.onclick = onRetry
      ? () => {
          $("message").style.display = "none";
          $("loading").style.display = "block";
          onRetry();
        }
      : null;
    $("message").style.display = "block";
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage(texts.noWasm);
    return;
  }
  // ---- The game's place on the screen ----
  // The design screen is 320 x 480. It is shown as large as the safe area allows: at a whole number of
  // device pixels per game pixel when that fills at least 90 % of the limiting side (sharp pixels),
  // otherwise at the largest fit; the browser scales the canvas without smoothing.
  const DESIGN_W = 320,
    DESIGN_H = 480;
  function gameScale(widthPx, heightPx) {
    const fit = Math.min(widthPx / DESIGN_W, heightPx / DESIGN_H);
    const whole = Math.floor(fit);
    return whole >= 1 && whole >= 0.9 * fit ? whole : fit;
  }
  function safeInsets() {
    const s = getComputedStyle($("safe"));
    return { top: parseFloat(s.paddingTop) || 0, right: parseFloat(s.paddingRight) || 0,
      bottom: parseFloat(s.paddingBottom) || 0, left: parseFloat(s.paddingLeft) || 0 };
  }
  const touchDevice = () => navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const inset = safeInsets();
    const vw = window.innerWidth,
      vh = window.innerHeight;
    const aw = Math.max(1, vw - inset.left - inset.right),
      ah = Math.max(1, vh - inset.top - inset.bottom);
    const scale = gameScale(aw * dpr, ah * dpr);
    const w = Math.max(1, Math.floor(DESIGN_W * scale)) / dpr,
      h = Math.max(1, Math.floor(DESIGN_H * scale)) / dpr;
    // On whole device pixels, centred in the safe area.
    const left = Math.round((inset.left + (aw - w) / 2) * dpr) / dpr,
      top = Math.round((inset.top + (ah - h) / 2) * dpr) / dpr;
    Object.assign(canvas.style, { left: left + "px", top: top + "px", width: w + "px", height: h + "px" });
    window.mgLayout = { left: left, top: top, width: w, height: h, scale: scale, dpr: dpr };
    // A phone held sideways: the page asks to turn it, in the band beside the game.
    const sideways = touchDevice() && vw > vh && vh < 600;
    const turn = $("turn");
    turn.style.display = sideways ? "block" : "none";
    if (sideways) {
      const band = vw - (left + w);
      turn.style.left = left + w + band / 2 + "px";
      turn.style.maxWidth = Math.max(80, band - 16) + "px";
    }
    placeBars();
  }
  $("turn").textContent = texts.turn;
  window.addEventListener("resize", layout);
  if (screen.orientation) screen.orientation.addEventListener("change", layout);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", layout);

  // The page's own bars (saves, install) sit in a band beside the game that holds them, never over
  // it; a bar that no band holds waits until one does (a turned phone, a resized window).
  const bars = { saves: { wanted: false, bands: ["above", "below", "left", "right"] },
    install: { wanted: false, bands: ["below", "above", "right", "left"] },
    "fullscreen-exit": { wanted: false, bands: ["above", "right", "left", "below"] } };
  function placeBars() {
    const l = window.mgLayout;
    if (!l) return;
    const inset = safeInsets();
    const vw = window.innerWidth,
      vh = window.innerHeight;
    const room = { above: l.top - inset.top, below: vh - inset.bottom - (l.top + l.height),
      left: l.left - inset.left, right: vw - inset.right - (l.left + l.width) };
    for (const [id, bar] of Object.entries(bars)) {
      const el = $(id);
      el.style.display = "none";
      if (!bar.wanted) continue;
      Object.assign(el.style, { display: "flex", visibility: "hidden", left: "0px", top: "0px", maxWidth: "" });
      let placed = false;
      for (const band of bar.bands) {
        const side = band === "left" || band === "right";
        el.style.maxWidth = (side ? room[band] : vw) - 8 + "px";
        const r = el.getBoundingClientRect();
        const fits = side ? r.width + 8 <= room[band] && r.height + 8 <= vh : r.height + 8 <= room[band] && r.width + 8 <= vw;
        if (!fits) continue;
        const x = side ? (band === "left" ? inset.left + (room.left - r.width) / 2 : l.left + l.width + (room.right - r.width) / 2)
          : (vw - r.width) / 2;
        const y = side ? (id === "install" ? vh - inset.bottom - r.height - 8 : inset.top + 8)
          : band === "above" ? inset.top + (room.above - r.height) / 2 : l.top + l.height + (room.below - r.height) / 2;
        Object.assign(el.style, { left: x + "px", top: y + "px", visibility: "visible" });
        placed = true;
        break;
      }
      if (!placed) el.style.display = "none";
    }
  }
  function showBar(id, wanted) {
    if (bars[id].wanted === wanted) return;
    bars[id].wanted = wanted;
    placeBars();
  }
  layout();

  const result = $("result");
  window.mgScript = { status: script ? "loading" : "none", message: "" };
  function scriptDone(code, message) {
    const passed = code === 0;
    window.mgScript = { status: passed ? "passed" : "failed", code: code, message: message };
    document.title = passed ? "PASS" : "FAIL " + message;
    result.textContent = passed ? "PASS " + script : "FAIL " + message;
    result.dataset.status = window.mgScript.status;
    result.style.display = "block";
    console.log("marrowgate script: " + (passed ? "passed " + script : "failed: " + message));
  }

  // The first game frame, for the benchmark's time to the title.
  window.mgTimes = { start: performance.now(), firstFrame: 0 };

  // This build's files by their plain names (index.html names the content-hashed ones).
  const files = window.mgFiles || {};
  const fileUrl = (name) => (files[name] && files[name].url) || name;

  let scriptContext = null;
  const Module = (window.Module = {
    canvas: canvas,
    mgPage: { script: script, language: language, step: params.get("step") || "", seed: params.get("seed") || "",
      room: params.get("room") || "", server: params.get("server") || "", trace: params.get("trace") || "" },
    locateFile: (path) => fileUrl(path),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: () => {},
    onAbort: (what) => showMessage(texts.failed + what),
    mgOnFrame: () => {
      if (!window.mgTimes.firstFrame) {
        window.mgTimes.firstFrame = performance.now();
        $("loading").style.display = "none";
        gameStarted();
      }
    },
    mgScriptDone: scriptDone,
    mgFailed: () => showMessage(texts.failed + "see the console"),
    // Each save written through to the browser's storage (tests wait on the count).
    mgSaves: 0,
    mgOnSaved: () => {
      Module.mgSaves++;
      askPersistence();
    },
    // A scripted run shows its frames: RGBA pixels of the design screen on a 2D canvas.
    mgShowPixels: (ptr, w, h) => {
      if (!scriptContext) {
        canvas.width = w;
        canvas.height = h;
        scriptContext = canvas.getContext("2d");
        $("loading").style.display = "none";
      }
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, ptr, w * h * 4);
      scriptContext.putImageData(new ImageData(new Uint8ClampedArray(pixels), w, h), 0, 0);
    },
    // The browser's storage under the game's writable folder, and the first answer of the internet
    // check (a probe of the game server, a few seconds at most): both are in before the game starts.
    mgReadStorage: () => {
      const storage = new Promise((done) =>
        Module.FS.syncfs(true, (err) => {
          if (err) console.warn("marrowgate: the browser's storage could not be read", err);
          done();
        }));
      Promise.all([storage, Module.mgNetReady || Promise.resolve(false)]).then(([, online]) => {
        console.log("marrowgate: game server " + (Module.mgServer || "none") + (online ? " reached" : " not reached"));
        Module.mgStorageReady();
      });
    },
    // ?server= named another server than the page's own (main.cpp): its saves are kept apart.
    mgServerElsewhere: (server) => notice(texts.elsewhere(server), 6),
    // The game server's address was refused (main.cpp): said on the page; the game stays offline.
    mgServerRefused: (text, source) => {
      window.mgServerRefused = text;
      const where = { page: texts.inAddress, build: texts.inBuild }[source] || texts.atOrigin;
      const message = texts.serverRefused(text, where);
      console.warn("marrowgate: " + message);
      notice(message, 10);
    },
    // Written through after every save; a pass asked for while one runs makes one more.
    mgStorage: { busy: false, again: false },
    mgSyncOut: () => {
      const s = Module.mgStorage;
      if (s.busy) {
        s.again = true;
        return;
      }
      s.busy = true;
      s.again = false;
      Module.FS.syncfs(false, (err) => {
        if (err) console.warn("marrowgate: saving to the browser's storage failed", err);
        s.busy = false;
        if (s.again) Module.mgSyncOut();
        else Module.mgOnSaved();
      });
    },
    mgStorageReady: () => {
      if (!script) {
        Module.ccall("mg_web_start", "number", [], []);
        return;
      }
      fetch(script, { cache: "no-store" })
        .then((r) => {
          if (!r.ok) throw new Error("HTTP " + r.status);
          return r.text();
        })
        .then((text) => {
          Module.FS.writeFile("/run/script.play", text);
          window.mgScript.status = "running";
          return Module.ccall("mg_web_start", "number", [], [], { async: true });
        })
        .catch((err) => scriptDone(2, script + ":0: expected a readable play script, found " + err));
    },
  });

  // The game's edit box on a phone: a field of the page takes the keyboard's typing and hands it on.
  // Its keys stop here, so the game's own keyboard handling does not see them twice.
  const field = $("text-field");
  Module.mgTextField = (open) => {
    field.value = "";
    if (open) field.focus({ preventScroll: true });
    else field.blur();
  };
  const handOn = () => {
    if (field.value) Module.ccall("mg_web_text", null, ["string"], [field.value]);
    field.value = "";
  };
  // A word being composed (a Japanese keyboard) goes on once it is chosen.
  field.addEventListener("input", (e) => {
    if (!e.isComposing) handOn();
  });
  field.addEventListener("compositionend", handOn);
  field.addEventListener("keydown", (e) => {
    e.stopPropagation();
    const key = { Enter: 0, Backspace: 1, Escape: 2 }[e.key];
    if (key !== undefined) {
      e.preventDefault();
      Module._mg_web_text_key(key);
    }
  });
  for (const type of ["keypress", "keyup"]) field.addEventListener(type, (e) => e.stopPropagation());

  // Input events the page has seen (tests wait on the count before they step the game).
  window.mgInput = 0;
  for (const type of ["touchstart", "touchmove", "touchend", "touchcancel", "keydown", "keyup"])
    window.addEventListener(type, () => window.mgInput++, { capture: true, passive: true });

  // The page belongs to the game: no scrolling, pinch zoom or long-press menus anywhere on it.
  const stop = (e) => e.preventDefault();
  document.addEventListener("touchmove", stop, { passive: false });
  document.addEventListener("gesturestart", stop);
  document.addEventListener("contextmenu", stop);

  // Device motion: accelerationIncludingGravity and the screen's orientation, converted by the game.
  let motionSeen = false;
  function orientationAngle() {
    if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
    return typeof window.orientation === "number" ? window.orientation : 0;
  }
  window.addEventListener("devicemotion", (e) => {
    const g = e.accelerationIncludingGravity;
    if (!g || g.x === null || g.y === null || g.z === null || !Module._mg_web_motion) return;
    motionSeen = true;
    Module._mg_web_motion(g.x, g.y, g.z, orientationAngle());
  });

  // A line over the top of the game for a few seconds.
  let noticeTimers = [];
  function notice(text, seconds) {
    const n = $("notice");
    noticeTimers.forEach(clearTimeout);
    n.textContent = text;
    n.style.opacity = "1";
    n.style.display = "block";
    noticeTimers = [setTimeout(() => (n.style.opacity = "0"), seconds * 1000),
      setTimeout(() => (n.style.display = "none"), seconds * 1000 + 1500)];
  }

  // Without a sensor the keys stand in; the page says so once.
  function noticeOnce() {
    if (motionSeen || script || sessionStorage.getItem("mgNoSensorShown")) return;
    sessionStorage.setItem("mgNoSensorShown", "1");
    notice(texts.noSensor, 5);
  }

  // ---- Sound after interruptions ----
  // A call, another app's sound or the system may suspend the audio context (iOS calls it
  // "interrupted"): every touch or key while it is not running resumes it, and so does the page
  // becoming visible again. The game's own pause (the page hidden) is the mixer's, not the context's.
  function resumeAudio() {
    const sdl = Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state !== "running" && context.state !== "closed") {
      const resumed = context.resume();
      if (resumed && resumed.catch) resumed.catch(() => {});
    }
  }
  for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) window.addEventListener(type, resumeAudio, true);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") resumeAudio();
  });

  // ---- Full screen ----
  // On a touch screen the first touch asks for full screen where the browser allows it (and then
  // holds the phone upright where it can); a button in a band beside the game leaves it (as do the
  // browser's own back gesture and Escape), and the page does not ask again this session.
  $("fullscreen-exit-button").textContent = texts.leaveFullscreen;
  $("fullscreen-exit-button").addEventListener("click", () => {
    sessionStorage.setItem("mgNoFullscreen", "1");
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  });
  document.addEventListener("fullscreenchange", () => {
    layout();
    showBar("fullscreen-exit", !!document.fullscreenElement);
  });
  const standalone = () => matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
  function askFullscreen() {
    const root = document.documentElement;
    // A stepped page (the browser tests) asks only when its address says so: the switch holds back
    // touches for a moment in a headless browser.
    const stepped = params.get("step") === "1" && params.get("fullscreen") !== "1";
    if (script || stepped || !touchDevice() || standalone() || document.fullscreenElement) return;
    if (!document.fullscreenEnabled || !root.requestFullscreen || sessionStorage.getItem("mgNoFullscreen")) return;
    root
      .requestFullscreen({ navigationUI: "hide" })
      .then(() => {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("portrait");
      })
      .catch(() => {});
  }

  // The first touch (or click or key): sound may start, full screen, and iOS may ask for the motion
  // sensor.
  let firstTouchDone = false;
  function firstTouch() {
    if (firstTouchDone) return;
    firstTouchDone = true;
    resumeAudio();
    askFullscreen();
    const D = window.DeviceMotionEvent;
    if (D && typeof D.requestPermission === "function") {
      D.requestPermission()
        .catch(() => "denied")
        .then(() => setTimeout(noticeOnce, 2000));
    } else {
      setTimeout(noticeOnce, 2000);
    }
  }
  for (const type of ["touchend", "mouseup", "keydown"]) window.addEventListener(type, firstTouch, true);

  // ---- Downloads ----
  // The large files are fetched here, not by the module: what has arrived is kept, and after a failure
  // or a stall the page says so with Retry, which asks only for what is missing (from the byte where a
  // broken file stopped, when the server can send a part of it).
  const STALL_MS = 20000;
  const downloads = {};
  function download(name) {
    const d = downloads[name] || (downloads[name] = { name: name, url: fileUrl(name),
      bytes: (files[name] && files[name].bytes) || 0, parts: [], received: 0, data: null, requests: [] });
    return d;
  }
  function showProgress() {
    let total = 0,
      received = 0;
    for (const d of Object.values(downloads)) {
      if (d.late) continue;
      total += d.bytes || d.received;
      received += d.data ? d.data.byteLength : d.received;
    }
    if (total) $("bar").firstElementChild.style.width = Math.min(100, (100 * received) / total) + "%";
  }
  // One request per file at a time: a Retry while a file is still coming waits for that one.
  function fetchWhole(d) {
    if (d.data) return Promise.resolve(d.data);
    if (!d.pending) d.pending = fetchRest(d).finally(() => (d.pending = null));
    return d.pending;
  }
  async function fetchRest(d) {
    const controller = new AbortController();
    let timer = 0;
    const armStall = () => {
      clearTimeout(timer);
      timer = setTimeout(() => controller.abort(), STALL_MS);
    };
    armStall();
    try {
      const from = d.received;
      const response = await fetch(d.url, from ? { headers: { Range: "bytes=" + from + "-" },
        signal: controller.signal } : { signal: controller.signal });
      d.requests.push(from ? response.status + " from " + from : String(response.status));
      // A part is taken only when it starts where the kept bytes end and is not re-encoded; otherwise
      // the file starts again.
      const range = /^bytes (\d+)-/.exec(response.headers.get("Content-Range") || "");
      const continues = response.status === 206 && range && Number(range[1]) === from &&
        !response.headers.get("Content-Encoding");
      if (from && !continues) {
        d.parts = [];
        d.received = 0;
      }
      if (!response.ok) throw new Error(d.name + ": HTTP " + response.status);
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        d.parts.push(value);
        d.received += value.byteLength;
        armStall();
        showProgress();
      }
      if (d.bytes && d.received !== d.bytes) throw new Error(d.name + ": " + d.received + " of " + d.bytes + " bytes");
      const whole = new Uint8Array(d.received);
      let at = 0;
      for (const part of d.parts) {
        whole.set(part, at);
        at += part.byteLength;
      }
      d.parts = [];
      d.data = whole.buffer;
      return d.data;
    } finally {
      clearTimeout(timer);
    }
  }
  window.mgDownloads = downloads;

  // The module's script, from the bytes fetched above.
  function runScript(buffer) {
    return new Promise((done, fail) => {
      const s = document.createElement("script");
      s.src = URL.createObjectURL(new Blob([buffer], { type: "text/javascript" }));
      s.onload = done;
      s.onerror = () => fail(new Error("the game's script did not run"));
      document.body.appendChild(s);
    });
  }

  let moduleStarted = false;
  function start() {
    const wanted = ["marrowgate.wasm", "marrowgate.data", "marrowgate.js"].map(download);
    showProgress();
    Promise.all(wanted.map(fetchWhole))
      .then(([wasm, data, js]) => {
        if (moduleStarted) return;
        moduleStarted = true;
        Module.wasmBinary = wasm;
        Module.getPreloadedPackage = () => data;
        return runScript(js);
      })
      .catch((err) => {
        console.warn("marrowgate: download failed: " + err);
        window.mgDownloadFailed = String(err);
        showMessage(texts.downloadFailed, start);
      });
  }
  start();

  // ---- Once the game runs ----
  let started = false;
  function gameStarted() {
    if (started) return;
    started = true;
    registerOffline();
    showSaveBar();
  }

  // The CJK font draws what the pixel font lacks (nicknames). The game asks for it when a text has a
  // character it cannot draw yet (never for its own texts, which the pixel font has): first a subset of
  // the characters the game and most names use, then, if that still lacks one, the whole font. Neither
  // holds up the start.
  const fontSteps = ["fonts-ja-subset.ttf", "fonts-ja-full.ttf"].filter((name) => files[name]);
  let fontStep = 0,
    fontBusy = false;
  Module.mgNeedFont = () => {
    if (fontBusy || fontStep >= fontSteps.length) return;
    fontBusy = true;
    const name = fontSteps[fontStep];
    const d = download(name);
    d.late = true;
    fetchWhole(d)
      .then((buffer) => {
        const path = files[name].path;
        Module.FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
        Module.FS.writeFile(path, new Uint8Array(buffer));
        fontStep++;
        window.mgFontLoaded = name;
        fontBusy = false;
        // The labels that waited render again (and ask for the next step if they must).
        Module._mg_web_fonts_changed();
      })
      .catch((err) => {
        fontBusy = false;
        console.warn("marrowgate: the font " + name + " did not load: " + err);
      });
  };

  // ---- Offline ----
  // The service worker keeps this build's page, code and data by their hashed names (sw.js); a new
  // build's worker fills a cache of its own and takes over in one step once no page of the old one is
  // open.
  function registerOffline() {
    if (script || !("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker
      .register("sw.js")
      .catch((err) => console.warn("marrowgate: no offline cache: " + err));
  }

  // ---- Saves ----
  // The first save asks the browser to keep the storage for good; the answer is for the option screen.
  let persistenceAsked = false;
  function askPersistence() {
    if (persistenceAsked || !navigator.storage || !navigator.storage.persist) return;
    persistenceAsked = true;
    navigator.storage
      .persist()
      .then((granted) => {
        window.mgPersisted = granted;
        if (Module._mg_web_storage_persisted) Module._mg_web_storage_persisted(granted ? 1 : 0);
      })
      .catch(() => {});
  }

  // While the option screen is open, a bar beside the game offers the save as a file and says whether
  // the browser keeps the storage for good.
  function showSaveBar() {
    if (script) return;
    $("save-export").textContent = texts.saveExport;
    $("save-import-text").textContent = texts.saveImport;
    setInterval(() => {
      const p = Module.ccall("mg_web_query", "number", ["string"], ["scene option"]);
      const open = Module.UTF8ToString(p)[0] === "1";
      Module._free(p);
      if (open && navigator.storage && navigator.storage.persisted && window.mgPersisted === undefined)
        navigator.storage.persisted().then((granted) => (window.mgPersisted = granted));
      const status = window.mgPersisted === undefined ? "" : window.mgPersisted ? texts.persisted : texts.notPersisted;
      if ($("saves-status").textContent !== status) {
        $("saves-status").textContent = status;
        placeBars();
      }
      showBar("saves", open);
    }, 250);
  }
  // Each call: "" when done, else the game's message.
  const saveCall = (name, path) => Module.ccall(name, "string", ["string"], [path]);
  $("save-export").addEventListener("click", () => {
    const path = "/tmp/marrowgate-save.xml";
    const error = saveCall("mg_web_export_save", path);
    if (error) {
      notice(error, 5);
      return;
    }
    const bytes = Module.FS.readFile(path);
    Module.FS.unlink(path);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/xml" }));
    link.download = "marrowgate-save.xml";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });
  $("save-import").addEventListener("change", (e) => {
    const file = e.target.files && e.target.files[0];
    e.target.value = "";
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      const path = "/tmp/marrowgate-import.xml";
      Module.FS.writeFile(path, new Uint8Array(buffer));
      const error = saveCall("mg_web_import_save", path);
      Module.FS.unlink(path);
      if (error) {
        console.warn("marrowgate: " + error);
        window.mgImport = "refused";
        notice(texts.importRefused, 6);
        return;
      }
      // The game has stopped: the new save goes to the storage, then the page starts again on it.
      window.mgImport = "loaded";
      notice(texts.importDone, 3);
      Module.FS.syncfs(false, () => location.reload());
    });
  });

  // ---- The install hint ----
  // Where the browser offers to install the page, a small bar says so below the game; it goes away
  // when the player answers or at the first touch of the game.
  let installPrompt = null;
  window.addEventListener("beforeinstallprompt", (e) => {
    e.preventDefault();
    if (script || localStorage.getItem("mgInstallDismissed")) return;
    installPrompt = e;
    $("install-text").textContent = texts.install;
    $("install-yes").textContent = texts.installYes;
    showBar("install", true);
  });
  const hideInstall = () => showBar("install", false);
  $("install-yes").addEventListener("click", () => {
    hideInstall();
    if (installPrompt) installPrompt.prompt();
    installPrompt = null;
  });
  $("install-no").addEventListener("click", () => {
    hideInstall();
    localStorage.setItem("mgInstallDismissed", "1");
  });
  canvas.addEventListener("touchstart", hideInstall, { passive: true });
  canvas.addEventListener("mousedown", hideInstall);
})();
