#pragma once
// The answer a load balancer reads at kHealthPath on the HTTP side: 200 with the server's status and
// its database's while the database answers, 503 when it does not (take this process out of rotation).
#include "server/HttpContent.h"

inline constexpr char kHealthPath[] = "/health";

HttpReply HealthReply(bool databaseHealthy);
