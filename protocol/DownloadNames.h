#pragma once
// Where the downloads come from and what a downloaded list may name. Names from a list end up in file
// names, so only plain ones pass: letters, digits, '-', '_' and '.', never "..".
#include <string>

namespace ads {

// `host` without a trailing slash, or the build's download host when `host` is empty.
std::string DownloadHostOr(std::string host);
// The games site: the build's setting.
std::string GamesSiteHost();

bool IsSafeFileName(const std::string& name);

} // namespace ads
