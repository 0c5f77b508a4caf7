#pragma once
// ?script=URL: the page plays a play script with the desktop runner's parser and world, one frame at a
// time inside the browser's event loop (it yields to the page about every display frame, showing the
// frame on the canvas). The outcome goes to the page: "PASS" or the failing line and message.
#include <string>

namespace web {

// Runs the script whose text the page fetched into scriptPath (named url in messages). Returns the
// runner's exit status: 0 passed, 1 a check failed, 2 the script cannot be used.
// traceScene: the run's trace on the console, with the scene digests, as the desktop's --trace-scene.
int RunScript(const std::string& scriptPath, const std::string& url, const std::string& assetDir,
              bool traceScene = false);

} // namespace web
