// The page around the game module: feature checks, the loading bar, the browser's storage, the play
// script of ?script=URL, the first touch (sound, motion permission), device motion, and the outcome of a
// scripted run (title "PASS" / "FAIL ...", the #result element and the console).
(function () {
  "use strict";
  const params = new URLSearchParams(location.search);
  const script = params.get("script") || "";
  const wanted = params.get("lang") || navigator.language || "en";
  const language = wanted.toLowerCase().startsWith("ja") ? "ja" : "en";
  const texts = {
      en : {
          noWasm :
              "This browser cannot run WebAssembly, which the game needs. Please open it in a current browser.",
          noWebGL :
              "This browser has no WebGL, which the game needs to draw. Please turn on hardware acceleration or use another browser.",
          failed : "The game could not start: ",
          noSensor : "No motion sensor here: the pad under the room tilts, shakes and turns the phone over.",
          loading : "Loading…",
          serverRefused : (text, where) => `The game server address "${text}" ${
              where} is not valid: write it as host or host:port. The game plays offline.`,
          inAddress : "in the page's address (?server=)",
          inBuild : "of this build",
          atOrigin : "of this page",
          elsewhere : (server) =>
              `Playing against the game server ${server}, with a player and saves of its own.`,
      },
      ja : {
          noWasm :
              "このブラウザは WebAssembly に対応していないため、ゲームを動かせません。新しいブラウザで開いてください。",
          noWebGL : "このブラウザでは WebGL が使えないため、ゲームを表示できません。",
          failed : "ゲームを開始できませんでした: ",
          noSensor : "モーションセンサーがありません。部屋の下のパッドで傾け、振り、逆さにできます。",
          loading : "読み込み中…",
          serverRefused : (text, where) => `${where}ゲームサーバーのアドレス「${
              text}」が正しくありません。host または host:port の形で書いてください。オフラインで遊びます。`,
          inAddress : "ページのアドレス (?server=) の",
          inBuild : "このビルドの",
          atOrigin : "このページの",
          elsewhere : (server) =>
              `ゲームサーバー ${server} で遊びます (プレイヤーとセーブデータは別になります)。`,
      },
  }[language];
  document.documentElement.lang = language;
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  $("loading-text").textContent = texts.loading;

  function showMessage(text) {
    $("loading").style.display = "none";
    const m = $("message");
    m.textContent = text;
    m.style.display = "block";
  }

  function hasWebGL() {
    try {
      const probe = document.createElement("canvas");
      return !!(probe.getContext("webgl2") || probe.getContext("webgl"));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage(texts.noWasm);
    return;
  }
  // A scripted run draws with the game's own software renderer; only the game itself needs WebGL.
  if (!script && !hasWebGL()) {
    showMessage(texts.noWebGL);
    return;
  }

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

  let scriptContext = null;
  const Module = (window.Module = {
    canvas: canvas,
    mgPage: { script: script, language: language, step: params.get("step") || "", seed: params.get("seed") || "",
      room: params.get("room") || "", server: params.get("server") || "", trace: params.get("trace") || "" },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) $("bar").firstElementChild.style.width = (100 * Number(m[1])) / Number(m[2]) + "%";
    },
    onAbort: (what) => showMessage(texts.failed + what),
    mgOnFrame: () => {
      if (!window.mgTimes.firstFrame) {
        window.mgTimes.firstFrame = performance.now();
        $("loading").style.display = "none";
      }
    },
    mgScriptDone: scriptDone,
    mgFailed: () => showMessage(texts.failed + "see the console"),
    // Each save written through to the browser's storage (tests wait on the count).
    mgSaves: 0,
    mgOnSaved: () => Module.mgSaves++,
    // A scripted run shows its frames: RGBA pixels of the design screen on a 2D canvas.
    mgShowPixels: (ptr, w, h) => {
      if (!scriptContext) {
        canvas.width = w;
        canvas.height = h;
        canvas.classList.add("script");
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

  // The first touch (or click or key): sound may start, and iOS may ask for the motion sensor.
  let firstTouchDone = false;
  function firstTouch() {
    if (firstTouchDone) return;
    firstTouchDone = true;
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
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

  function load(src, onerror) {
    return new Promise((done) => {
      const s = document.createElement("script");
      s.src = src;
      s.onload = done;
      s.onerror = () => {
        onerror();
        done();
      };
      document.body.appendChild(s);
    });
  }
  // The Japanese font comes only with Japanese texts (it is most of a Japanese page's download).
  const fonts = language === "ja" ? load("fonts-ja.js", () => console.warn("marrowgate: no Japanese font")) : Promise.resolve();
  fonts.then(() => load("marrowgate.js", () => showMessage(texts.failed + "marrowgate.js did not load")));
})();
