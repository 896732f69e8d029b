#include "web/web_server.h"

#include <civetweb.h>

#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "board/node_message_writer.h"
#include "web/access.h"
#include "web/board_watch.h"
#include "web/page_files.h"
#include "web/page_message.h"
#include "web/page_sender.h"

namespace tiva::web {

namespace {

constexpr int kTextFrame = MG_WEBSOCKET_OPCODE_TEXT;
constexpr int kCloseFrame = MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE;
constexpr int kFinalFrame = 0x80;

std::string Header(const mg_connection* conn, const char* name) {
  const char* value = mg_get_header(conn, name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string Query(const mg_connection* conn) {
  const char* query = mg_get_request_info(conn)->query_string;
  return query == nullptr ? std::string() : std::string(query);
}

// The Host header, when it holds only what a host and port are made of:
// it goes into the page's security policy.
std::string SafeHost(const mg_connection* conn) {
  std::string host = Header(conn, "Host");
  if (host.empty() || host.size() > 255 ||
      host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") !=
          std::string::npos) {
    return {};
  }
  return host;
}

void Refuse(mg_connection* conn, int status, const char* why) { mg_send_http_error(conn, status, "%s\n", why); }

std::string Json(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool SendText(mg_connection* conn, const std::string& text) {
  return text.empty() || mg_websocket_write(conn, kTextFrame, text.data(), text.size()) > 0;
}

// One page's WebSocket: what it may do, decided when it connects, and its
// own sender, which the board's messages are queued to.
struct PageConnection {
  bool control = false;
  std::unique_ptr<PageSender> sender;
};

}  // namespace

struct WebServer::State {
  explicit State(const WebArgs& args)
      : args(args), watch(args.board, [this](const std::string& message) {
          for (PageConnection* page : pages) page->sender->Queue(message);
        }) {}

  WebArgs args;
  AccessPolicy policy;
  std::set<PageConnection*> pages;  // guarded by the watch's lock
  BoardWatch watch;
  mg_context* context = nullptr;
};

namespace {

using State = WebServer::State;

int ServePage(mg_connection* conn, void* data) {
  auto& state = *static_cast<State*>(data);
  const mg_request_info* request = mg_get_request_info(conn);
  const std::string method = request->request_method == nullptr ? "" : request->request_method;
  const std::string uri = request->local_uri == nullptr ? "" : request->local_uri;
  if (method != "GET" && method != "HEAD") {
    Refuse(conn, 405, "Only GET is served here.");
    return 405;
  }
  if (RequestAccess(state.policy, Query(conn), Header(conn, "Authorization")) == Access::kRefused) {
    Refuse(conn, 401, "This board needs its token: add ?token=TOKEN to the address.");
    return 401;
  }
  if (uri != "/" && uri != "/index.html") {
    Refuse(conn, 404, "Not here.");
    return 404;
  }
  const std::string nonce = RandomToken();
  if (nonce.empty()) {
    Refuse(conn, 500, "No random numbers.");
    return 500;
  }
  std::string page(BoardPage());
  for (std::size_t at; (at = page.find("@NONCE@")) != std::string::npos;) page.replace(at, 7, nonce);
  const std::string host = SafeHost(conn);
  const std::string sockets = host.empty() ? std::string() : " ws://" + host + " wss://" + host;
  mg_printf(conn,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
            "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n"
            "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; "
            "script-src 'nonce-%s'; style-src 'nonce-%s'; connect-src 'self'%s; img-src 'self'; "
            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\nConnection: close\r\n\r\n",
            page.size(), nonce.c_str(), nonce.c_str(), sockets.c_str());
  if (method == "GET") mg_write(conn, page.data(), page.size());
  return 200;
}

int OnSocketConnect(const mg_connection* conn, void* data) {
  auto& state = *static_cast<State*>(data);
  if (!OriginAllowed(Header(conn, "Origin"), Header(conn, "Host"))) return 1;
  const Access access = RequestAccess(state.policy, Query(conn), Header(conn, "Authorization"));
  if (access == Access::kRefused) return 1;
  auto* page = new PageConnection;
  page->control = access == Access::kControl;
  mg_set_user_connection_data(conn, page);
  return 0;
}

void OnSocketReady(mg_connection* conn, void* data) {
  auto& state = *static_cast<State*>(data);
  auto* page = static_cast<PageConnection*>(mg_get_user_connection_data(conn));
  if (page == nullptr) return;
  page->sender = std::make_unique<PageSender>([conn](const std::string& message) { return SendText(conn, message); },
                                              [conn] { (void)mg_websocket_write(conn, kCloseFrame, "", 0); });
  state.watch.Join([page](const std::string& message) { page->sender->Queue(message); },
                   [&state, page] { state.pages.insert(page); }, page->control, state.args.read_only);
}

void Answer(mg_connection* conn, const std::string& type, const std::string& text) {
  (void)SendText(conn, Json({{"type", type}, {"text", text}}));
}

int OnSocketData(mg_connection* conn, int bits, char* bytes, size_t length, void* data) {
  auto& state = *static_cast<State*>(data);
  const int opcode = bits & 0x0F;
  if (opcode == kCloseFrame) return 0;
  if (opcode != kTextFrame || (bits & kFinalFrame) == 0) {
    // Pings and pongs are the library's; anything else is not ours.
    if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
    Answer(conn, "error", "only whole text messages are taken");
    return 1;
  }
  const PageMessage message = ParsePageMessage({bytes, length});
  if (message.kind == PageMessage::Kind::kError) {
    Answer(conn, "error", message.error);
    return 1;
  }
  const auto* page = static_cast<const PageConnection*>(mg_get_user_connection_data(conn));
  if (state.args.read_only) {
    Answer(conn, "error", "the board is read-only");
    return 1;
  }
  if (page == nullptr || !page->control) {
    Answer(conn, "error", "keys and node messages need the board's token");
    return 1;
  }
  if (message.kind == PageMessage::Kind::kKeys) {
    const std::string error = state.watch.SendKeys(message.node, message.text);
    if (!error.empty()) Answer(conn, "error", error);
    return 1;
  }
  if (board::FindNode(state.watch.Board(), message.node) == nullptr) {
    Answer(conn, "error", "no such node");
    return 1;
  }
  const std::string folder = board::NodeFilesFolder(state.watch.Board());
  const std::string error =
      folder.empty() ? "no --system folder was named" : board::LeaveNodeMessage(folder, message.node, message.text);
  if (error.empty()) {
    Answer(conn, "sent", "message left for node " + std::to_string(message.node));
  } else {
    Answer(conn, "error", error);
  }
  return 1;
}

void OnSocketClose(const mg_connection* conn, void* data) {
  auto& state = *static_cast<State*>(data);
  auto* page = static_cast<PageConnection*>(mg_get_user_connection_data(conn));
  state.watch.Leave([&state, page] { return state.pages.erase(page) > 0; });
  // Its sender's thread is waited for here, outside the watch's lock.
  delete page;
  mg_set_user_connection_data(conn, nullptr);
}

}  // namespace

WebServer::WebServer(const WebArgs& args) : state_(std::make_unique<State>(args)) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(std::string& error, std::vector<std::string>& warnings) {
  AccessPolicy& policy = state_->policy;
  policy.token = state_->args.token.empty() ? RandomToken() : state_->args.token;
  if (policy.token.empty()) {
    error = "cannot make a token: /dev/urandom cannot be read";
    return false;
  }
  const bool loopback = ListensOnLoopback(state_->args.listen);
  policy.token_to_view = !loopback;
  policy.open_keys = loopback && state_->args.open_keys;
  policy.read_only = state_->args.read_only;
  mg_init_library(MG_FEATURES_WEBSOCKET);
  if (mg_check_feature(MG_FEATURES_WEBSOCKET) == 0) {
    error = "the civetweb library was built without WebSocket support";
    return false;
  }
  if (!state_->watch.Start(error, warnings)) return false;
  const char* options[] = {"listening_ports",
                           state_->args.listen.c_str(),
                           "num_threads",
                           "24",
                           "request_timeout_ms",
                           "10000",
                           "websocket_timeout_ms",
                           "30000",
                           "enable_websocket_ping_pong",
                           "yes",
                           "enable_keep_alive",
                           "no",
                           nullptr};
  mg_callbacks callbacks{};
  state_->context = mg_start(&callbacks, state_.get(), options);
  if (state_->context == nullptr) {
    error = "cannot listen on " + state_->args.listen + " (in use, or not an address of this machine?)";
    state_->watch.Stop();
    return false;
  }
  mg_set_request_handler(state_->context, "/", ServePage, state_.get());
  mg_set_websocket_handler(state_->context, "/ws", OnSocketConnect, OnSocketReady, OnSocketData, OnSocketClose,
                           state_.get());
  return true;
}

int WebServer::Port() const {
  mg_server_port ports[4]{};
  const int count = state_->context == nullptr ? 0 : mg_get_server_ports(state_->context, 4, ports);
  return count > 0 ? ports[0].port : 0;
}

const std::string& WebServer::Token() const { return state_->policy.token; }

void WebServer::Stop() {
  if (state_->context != nullptr) {
    mg_stop(state_->context);
    state_->context = nullptr;
  }
  state_->watch.Stop();
}

}  // namespace tiva::web
