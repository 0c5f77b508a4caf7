#pragma once
// Account and friend IDs. The account ID is a secret (it acts for the player); the friend ID is public.
#include <string>

// 32 lower-case hex digits from the operating system's random source; empty if that source fails.
std::string MakeAccountID();
// 10 random decimal digits, the first one not 0; empty if the random source fails.
std::string MakeFriendID();

bool IsAccountIDFormat(const std::string& text);
bool IsFriendIDFormat(const std::string& text);
