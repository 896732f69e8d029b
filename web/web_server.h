// web_server.h — tiva-web's HTTP and WebSocket side, on the civetweb
// library: the page at "/", the board's messages on "/ws", the token and
// Origin rules, keys and node messages from the pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "web/web_args.h"

namespace tiva::web {

class WebServer {
 public:
  explicit WebServer(const WebArgs& args);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Starts watching and listening. False with `error` set when it cannot;
  // `warnings` names folders that cannot be watched.
  [[nodiscard]] bool Start(std::string& error, std::vector<std::string>& warnings);
  // The port listened on (the one the system chose for port 0).
  int Port() const;
  const std::string& Token() const;
  void Stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tiva::web
