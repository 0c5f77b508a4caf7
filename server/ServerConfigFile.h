#pragma once
// Where the server's settings come from, the first that has one winning: the command line, the
// environment (MARROWGATE_NAME), the config file (--config FILE or MARROWGATE_CONFIG), the defaults.
// The file holds lines "name = value" under the options' own names, '#' starts a comment line.
#include "server/ServerConfig.h"

#include <functional>
#include <string>
#include <vector>

using GetEnvironment = std::function<const char*(const char*)>;

// Applies a config file's text (named fileName in messages). False with "fileName:LINE: what" for an
// unknown name, a bad value, a line without '=' or a single-valued name given twice.
bool ApplyConfigText(const std::string& text, const std::string& fileName, ServerConfig& config,
                     std::string& error);
bool ApplyConfigFile(const std::string& path, ServerConfig& config, std::string& error);
// The options set in the environment (an empty variable counts as unset).
bool ApplyEnvironment(const GetEnvironment& getenv, ServerConfig& config, std::string& error);

// Every source in order onto config (normally the defaults). help and positional as ParseServerArgs.
bool LoadServerConfig(int argc, const char* const* argv, const GetEnvironment& getenv, ServerConfig& config,
                      std::string& error, bool& help, std::vector<std::string>* positional = nullptr);
