#include "linux/extensionkit/request_server.h"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

namespace ravelnook::extensionkit {
namespace {

using nlohmann::ordered_json;

std::string dump(const ordered_json& json) {
  // Texts from the menu description are valid UTF-8; a path of the file
  // system need not be, and is sent with replacement characters rather
  // than not at all.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string errorReply(const nlohmann::json& id, const std::string& message) {
  ordered_json reply;
  reply["id"] = id;
  reply["error"] = message;
  return dump(reply);
}

}  // namespace

RequestServer::RequestServer(HostSession& session, platform::FinderSync& principal,
                             PNGEncoder encodePNG)
    : session_(session), principal_(principal), encodePNG_(std::move(encodePNG)) {}

std::string RequestServer::tooLongReply() {
  return errorReply(nullptr,
                    "request is longer than " + std::to_string(kMaxRequestLength) + " bytes");
}

std::vector<std::string> RequestServer::handleLine(std::string_view line, std::size_t readable) {
  nlohmann::json id = nullptr;
  std::string reply;
  try {
    auto parsed = parser_.parse(line, readable);
    if (auto* error = std::get_if<RequestError>(&parsed)) {
      return {errorReply(error->id, error->message)};
    }
    Request& request = std::get<Request>(parsed);
    id = request.id;
    // The selection is moved, not copied: it may hold many thousands of
    // URLs.
    session_.begin(std::move(request.context));
    reply = serve(request);
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here: this request fails, and serving
    // goes on with the next one.
    reply = errorReply(id, std::string("request failed: ") + e.what());
  }
  session_.end();
  std::vector<std::string> lines = session_.takeOpenLines();
  lines.push_back(std::move(reply));
  return lines;
}

std::string RequestServer::serve(const Request& request) {
  ordered_json reply;
  reply["id"] = request.id;
  if (const auto* menu = std::get_if<MenuRequest>(&request.operation)) {
    std::unique_ptr<platform::Menu> result = principal_.menuForMenuKind(menu->kind);
    reply["menu"] = result ? menuToJson(*result, encodePNG_)
                           : ordered_json{{"title", ""}, {"items", ordered_json::array()}};
  } else if (const auto* click = std::get_if<ClickRequest>(&request.operation)) {
    // The host sends back only the chosen item's tag; the item is rebuilt
    // with the action every clickable item of the extension carries.
    platform::MenuItem sender("", std::string(platform::kClickedSelector), "");
    sender.setTag(click->tag);
    principal_.clicked(sender);
    reply["done"] = true;
  } else {
    ordered_json urls = ordered_json::array();
    for (const platform::URL& url : session_.directoryURLs()) urls.push_back(url.absoluteString());
    reply["directoryURLs"] = std::move(urls);
  }
  return dump(reply);
}

}  // namespace ravelnook::extensionkit
