// The request line's parser on the edges of JSON and of the request's
// rules: what it refuses and the id it refuses with, and what it reads out
// of what it accepts. The same answers as the parser it replaced, which the
// fuzz target fuzz_request_parser holds it to on any input.
#include <gtest/gtest.h>

#include "linux/extensionkit/request.h"

namespace ravelnook::extensionkit {
namespace {

using nlohmann::json;

// A parse's answer as JSON: {"error", "id"} when refused, else the id, the
// operation and each context field present.
json summary(const std::variant<Request, RequestError>& parsed) {
  // get_if gives null when the variant holds the other type, so past this branch std::get cannot
  // throw.
  if (const auto* error = std::get_if<RequestError>(&parsed)) {
    return {{"error", error->message}, {"id", error->id}};
  }
  const Request& request = std::get<Request>(parsed);
  json out{{"id", request.id}};
  // A directories request adds neither kind nor tag, so its summary shows just the id and the
  // context.
  if (const auto* menu = std::get_if<MenuRequest>(&request.operation)) out["kind"] = menu->kind;
  if (const auto* click = std::get_if<ClickRequest>(&request.operation)) out["tag"] = click->tag;
  const HostContext& context = request.context;
  // A selection that is present but empty shows as [], and a missing one leaves no key, so the two
  // can be told apart.
  if (context.selection) {
    out["selection"] = json::array();
    for (const auto& url : *context.selection) out["selection"].push_back(url.absoluteString());
  }
  if (context.target) out["target"] = context.target->absoluteString();
  if (context.appearance) out["appearance"] = *context.appearance;
  if (context.mouse) out["mouse"] = {context.mouse->x, context.mouse->y};
  // The key appears with the first rectangle pushed, so an empty list of screens looks the same as
  // none.
  for (const platform::Rect& s : context.screens) {
    out["screens"].push_back({s.origin.x, s.origin.y, s.size.width, s.size.height});
  }
  return out;
}

// The id stays null when the line was refused before its id could be relied on, or for the id
// itself. Later refusals carry the id, so that the sender can match the answer to its request.
json refused(const std::string& message, json id = nullptr) {
  return {{"error", message}, {"id", id}};
}

// Also the answer to any broken JSON, wherever in the line the fault lies.
const std::string kNotAnObject = "request is not a JSON object";
// 18446744073709551615 is the last value accepted and one more is refused. How a number is written
// counts too: -0 and 0.0 are refused, although -0 is accepted as an id and read as 0.
const std::string kBadKind = "kind is not an integer in 0…2^64−1";
// 1E2 is refused although its value is 100, because an exponent makes it a floating-point number.
const std::string kBadTag = "tag is not a signed 64-bit integer";

TEST(RequestParser, AnswersTheEdgesOfJSONAndOfTheRequestAsItAlwaysHas) {
  struct Case {
    // A std::string, so that a line can hold a NUL byte. Such texts are built with an explicit
    // length, since a plain literal would stop at the NUL.
    std::string line;
    // Either a summary of the request or the result of refused().
    json expected;
  };
  const std::vector<Case> cases = {
      // Numbers: beyond a double's range anywhere refuses the whole line.
      {R"({"id":1,"op":"menu","kind":1e400})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":-1e400})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":1)" + std::string(400, '0') + "}", refused(kNotAnObject)},
      {R"({"id":1,"op":"menu","kind":1,"mouse":[1e-400,-2.5E+1]})",
       {{"id", 1}, {"kind", 1}, {"mouse", {0.0, -25.0}}}},
      {R"({"id":1,"op":"menu","kind":-0})", refused(kBadKind, 1)},
      {R"({"id":1,"op":"menu","kind":0.0})", refused(kBadKind, 1)},
      {R"({"id":1,"op":"menu","kind":18446744073709551615})",
       {{"id", 1}, {"kind", 18446744073709551615u}}},
      {R"({"id":1,"op":"menu","kind":18446744073709551616})", refused(kBadKind, 1)},
      {R"({"id":1,"op":"click","tag":-9223372036854775808})",
       {{"id", 1}, {"tag", std::numeric_limits<std::int64_t>::min()}}},
      {R"({"id":1,"op":"click","tag":9223372036854775808})", refused(kBadTag, 1)},
      {R"({"id":1,"op":"click","tag":-9223372036854775809})", refused(kBadTag, 1)},
      {R"({"id":1,"op":"click","tag":1E2})", refused(kBadTag, 1)},
      {R"({"id":1,"op":"directories","x":[01]})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":1.})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":.5})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":+1})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":-})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":[-0.0e-0,1E+2,true,false,null]})", {{"id", 1}}},
      // Ids: any integer of 64 bits, signed or not, and nothing else.
      {R"({"id":-0,"op":"directories"})", {{"id", 0}}},
      {R"({"id":18446744073709551615,"op":"directories"})", {{"id", 18446744073709551615u}}},
      {R"({"id":-9223372036854775808,"op":"directories"})",
       {{"id", std::numeric_limits<std::int64_t>::min()}}},
      {R"({"id":18446744073709551616,"op":"directories"})", refused("id is not an integer")},
      {R"({"id":1.0,"op":"directories"})", refused("id is not an integer")},
      {R"({"id":"1","op":"directories"})", refused("id is not an integer")},
      {R"({"id":7,"op":"directories","id":null})", refused("id is not an integer")},
      {R"({"id":7})", refused("op is not a string", 7)},
      // A repeated key: its last value counts, the earlier ones are only read.
      {R"({"id":1,"op":"menu","kind":"x","kind":2})", {{"id", 1}, {"kind", 2}}},
      {R"({"id":1,"op":"menu","kind":2,"kind":"x"})", refused(kBadKind, 1)},
      {R"({"id":"a","id":5,"op":"directories"})", {{"id", 5}}},
      {R"({"id":1,"op":"directories","selection":[1],"selection":["file:///a"]})",
       {{"id", 1}, {"selection", {"file:///a"}}}},
      {R"({"\u0069d":3,"op":"directories"})", {{"id", 3}}},
      // Texts: UTF-8 and escapes, checked everywhere, kept where they count.
      {"{\"id\":1,\"op\":\"directories\",\"x\":\"\xff\"}", refused(kNotAnObject)},
      {"{\"id\":1,\"op\":\"directories\",\"\xc0\xaf\":1}", refused(kNotAnObject)},
      {"{\"id\":1,\"op\":\"directories\",\"x\":\"\xed\xa0\x80\"}", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":"\ud800"})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":"\udc00\ud800"})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":"\q"})", refused(kNotAnObject)},
      {"{\"id\":1,\"op\":\"directories\",\"x\":\"a\x01\"}", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","appearance":"\ud83d\ude00\u0000"})",
       {{"id", 1}, {"appearance", std::string("\xf0\x9f\x98\x80\0", 5)}}},
      {std::string("{\"id\":1,\"op\":\"directories\"}\0{}", 31),
       refused("request holds a NUL byte")},
      // The object and what may stand around it.
      {"\xEF\xBB\xBF{\"id\":1,\"op\":\"directories\"} \t\r", {{"id", 1}}},
      {R"({"id":1,"op":"directories"} x)", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories"}{})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories",})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":[1,]})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":tru})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","target":"file:///a":["b"]})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","selection":["file:///a":1]})", refused(kNotAnObject)},
      {R"({"id":1,"op":"directories","x":nulll})", refused(kNotAnObject)},
      {R"([{"id":1,"op":"directories"}])", refused(kNotAnObject)},
      {"", refused(kNotAnObject)},
      {"{\"id\":1,\"op\":\"directories\",\"x\":" + std::string(511, '[') + std::string(511, ']') +
           "}",
       {{"id", 1}}},
      {"{\"id\":1,\"op\":\"directories\",\"x\":" + std::string(512, '[') + std::string(512, ']') +
           "}",
       refused("request nests too deeply")},
      // The fields, in the order their problems are reported.
      {R"({"id":2,"op":"menu","kind":0,"selection":["file:///a",2],"target":3})",
       refused("selection is not a list of URL strings", 2)},
      {R"({"id":2,"op":"menu","kind":0,"target":"not a url","mouse":[1]})",
       refused("target is not a URL string", 2)},
      {R"({"id":2,"op":"menu","kind":1,"mouse":[1,2,3]})", refused("mouse is not two numbers", 2)},
      {R"({"id":2,"op":"menu","kind":1,"screens":[[0,0,1,1],[0,0,1,"1"]]})",
       refused("screens is not a list of four numbers each", 2)},
      {R"({"id":2,"op":"directories","kind":"any","tag":"any"})", {{"id", 2}}},
      {R"({"id":2,"op":"menu","kind":1,"selection":[],"target":"file:///h/","appearance":"A",)"
       R"("mouse":[1.5,-2],"screens":[[0,0,1920,1117],[1920,0,800,600]]})",
       {{"id", 2},
        {"kind", 1},
        {"selection", json::array()},
        {"target", "file:///h/"},
        {"appearance", "A"},
        {"mouse", {1.5, -2.0}},
        {"screens", {{0, 0, 1920, 1117}, {1920, 0, 800, 600}}}}},
  };
  RequestParser parser;  // one parser for every line: nothing carries over
  // Cases that are refused stand between cases that are accepted, so an id or a field left over
  // from an earlier line would show up in a later summary.
  for (const Case& c : cases) {
    // The label is cut at 100 characters because the nesting cases run to more than a thousand.
    EXPECT_EQ(summary(parser.parse(c.line)), c.expected) << c.line.substr(0, 100);
  }
}

}  // namespace
}  // namespace ravelnook::extensionkit
