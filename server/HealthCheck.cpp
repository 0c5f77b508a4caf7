/*
 * Turns the database's health flag into a complete HTTP reply, choosing status and JSON body
 * together so they agree.
 */
#include "server/HealthCheck.h"

HttpReply HealthReply(bool databaseHealthy) {
    HttpReply reply;
    reply.status = databaseHealthy ? 200 : 503;
    reply.contentType = "application/json";
    reply.body = databaseHealthy ? "{\"status\":\"ok\",\"database\":\"ok\"}\n"
                                 : "{\"status\":\"unavailable\",\"database\":\"unreachable\"}\n";
    return reply;
}
