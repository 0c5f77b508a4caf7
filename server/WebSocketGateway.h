#pragma once
// Joins the two sides of the server: the HTTP side answers WebSocket handshakes at kWebSocketPath and
// hands each accepted connection to the game server's loop.
#include "server/GameServer.h"
#include "server/HttpFileServer.h"
#include "server/WebSocketHandshake.h"

inline void ServeWebSocket(HttpFileServer& http, GameServer& game, OriginPolicy origins) {
    http.SetUpgrade(
        kWebSocketPath, [origins](const HttpRequest& request) { return AnswerHandshake(request, origins); },
        [&game](HttpHandover handover) { game.AdoptWebSocket(std::move(handover)); });
}
