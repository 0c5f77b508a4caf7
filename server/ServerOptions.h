#pragma once
// The server's options, each known by one name: "--NAME" on the command line, "NAME = value" in the
// config file, MARROWGATE_NAME (upper case, '-' as '_') in the environment. A new option is one
// entry of the table in ServerConfig.cpp.
#include "server/ServerConfig.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ServerOption {
    const char* name;
    // How the value looks in the usage; nullptr: a switch, given without a value on the command line
    // and as true/false elsewhere.
    const char* value;
    // The usage text; '\n' starts a continuation line.
    const char* help;
    // What a good value is, for the error message.
    const char* want;
    // Sets the value; false when it is not one.
    std::function<bool(ServerConfig&, const std::string&)> apply;
    // Repeatable options collect their values in a list; this empties it (a higher source's first
    // value replaces what a lower one gave). Empty for single-valued options.
    std::function<void(ServerConfig&)> clear = {};
};

const std::vector<ServerOption>& ServerOptions();
const ServerOption* FindServerOption(std::string_view name);
// MARROWGATE_DB-style variable name of an option.
std::string EnvironmentName(const ServerOption& option);
bool ParseSwitchValue(const std::string& text, bool& out);

// Applies options from one source, in order. The first value of a repeatable option from this
// source drops the values of lower sources.
class OptionLayer {
public:
    bool Apply(const ServerOption& option, const std::string& value, ServerConfig& config);

private:
    std::vector<const ServerOption*> cleared_;
};
