#pragma once
// marrowgate-server admin: the moderation a public ranking needs, against the configured store while
// servers run on it. Players are named by their public friend ID; the account ID is never shown.
#include "server/ServerConfig.h"

#include <cstdio>
#include <string>
#include <vector>

// words: the command and its arguments ("top time 20", "remove-player 0123456789", ...). Returns the
// exit code: 0 done, 1 failed or no such player, 2 a bad command line.
int RunAdminCommand(const ServerConfig& config, const std::vector<std::string>& words, FILE* out, FILE* err);
const char* AdminUsage();
// Text from players made safe for a terminal: control bytes as \xHH.
std::string PrintableText(const std::string& text);
