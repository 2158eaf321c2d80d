/*
 * Answers platform calls from the context of the request being served. Four small adapters hold a
 * reference to the session and read its state at call time, so nothing has to be reinstalled
 * between requests. Information flows in through begin() and is dropped by end(); links flow out
 * as JSON lines queued until they are taken. The monitored directories and the queued lines are
 * kept apart from the context, so end() leaves them alone.
 */
#include "linux/extensionkit/host_session.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace ravelnook::extensionkit {
namespace {

// The appearance families, each led by the name a best match over
// {darkAqua, aqua} answers for it.
constexpr std::array<std::string_view, 4> kDarkFamily = {
    platform::kAppearanceNameDarkAqua, platform::kAppearanceNameVibrantDark,
    "NSAppearanceNameAccessibilityHighContrastDarkAqua",
    "NSAppearanceNameAccessibilityHighContrastVibrantDark"};
constexpr std::array<std::string_view, 4> kLightFamily = {
    platform::kAppearanceNameAqua, platform::kAppearanceNameVibrantLight,
    "NSAppearanceNameAccessibilityHighContrastAqua",
    "NSAppearanceNameAccessibilityHighContrastVibrantLight"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& family, std::string_view name) {
  return std::find(family.begin(), family.end(), name) != family.end();
}

}  // namespace

// With "NSAppearanceNameAccessibilityHighContrastAqua" current and {darkAqua, aqua} offered, there
// is no exact match, the light family is chosen and its first member, aqua, is returned. Offering
// only darkAqua gives none, as the families never cross.
std::optional<std::string> bestAppearanceMatch(const std::optional<std::string>& current,
                                               std::span<const std::string_view> names) {
  if (!current) return std::nullopt;
  // An exact match comes first, so it also works for a name in neither family.
  if (std::find(names.begin(), names.end(), *current) != names.end()) return *current;
  const std::span<const std::string_view> family =
      contains(kDarkFamily, *current)    ? std::span<const std::string_view>(kDarkFamily)
      : contains(kLightFamily, *current) ? std::span<const std::string_view>(kLightFamily)
                                         : std::span<const std::string_view>();
  // The family's own order decides among several candidates.
  for (const std::string_view member : family) {
    if (std::find(names.begin(), names.end(), member) != names.end()) return std::string(member);
  }
  return std::nullopt;
}

// Directories live in the session itself, while selection and target come from the current
// context.
class HostSession::Controller final : public platform::FinderSyncController {
 public:
  explicit Controller(HostSession& session) : session_(session) {}
  void setDirectoryURLs(std::set<platform::URL> urls) override {
    session_.directoryURLs_ = std::move(urls);
  }
  std::set<platform::URL> directoryURLs() const override { return session_.directoryURLs_; }
  const std::vector<platform::URL>* selectedItemURLs() override {
    // Null means the request gave no selection, which differs from an empty one. The pointer leads
    // into the context, so it must not be kept past the next begin() or end().
    const auto& selection = session_.context_.selection;
    return selection ? &*selection : nullptr;
  }
  std::optional<platform::URL> targetedURL() override { return session_.context_.target; }

 private:
  HostSession& session_;
};

// Outside a request the list of screens is empty, so callers must cope with having none.
class HostSession::Windows final : public platform::WindowSystem {
 public:
  explicit Windows(HostSession& session) : session_(session) {}
  std::vector<platform::Rect> screenFrames() override { return session_.context_.screens; }
  // A request without a mouse position has the mouse at the origin.
  platform::Point mouseLocation() override {
    return session_.context_.mouse.value_or(platform::Point{});
  }

 private:
  HostSession& session_;
};

class HostSession::Appearance final : public platform::Application {
 public:
  explicit Appearance(HostSession& session) : session_(session) {}
  std::optional<std::string> effectiveAppearanceBestMatch(
      std::span<const std::string_view> names) override {
    return bestAppearanceMatch(session_.context_.appearance, names);
  }

 private:
  HostSession& session_;
};

// Opening a link is the host's job outside the sandbox: the workspace only
// tells it which link, and whether to bring the receiver to the front.
class HostSession::HostWorkspace final : public platform::Workspace {
 public:
  explicit HostWorkspace(HostSession& session) : session_(session) {}
  void open(const platform::URL& url, const platform::OpenConfiguration& configuration) override {
    // Each inner pair starts with a string, so the list becomes a JSON object; ordered_json keeps
    // "op" first.
    nlohmann::ordered_json line{
        {"op", "open"}, {"url", url.absoluteString()}, {"activates", configuration.activates}};
    // Indent -1 puts the object on a single line, and JSON escapes newlines inside strings, as a
    // line-based connection needs. Invalid UTF-8 is replaced, where the default handler would
    // throw.
    session_.addOpenLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }

 private:
  HostSession& session_;
};

// The adapters keep a reference to this object, so it has to stay at one address; the deleted copy
// operations ensure that.
HostSession::HostSession()
    : controller_(std::make_unique<Controller>(*this)),
      windows_(std::make_unique<Windows>(*this)),
      appearance_(std::make_unique<Appearance>(*this)),
      workspace_(std::make_unique<HostWorkspace>(*this)) {}

// Defined here because destroying the unique_ptrs needs the complete adapter classes, which the
// header only declares.
HostSession::~HostSession() = default;

// The pointers stay owned by the session, so it must outlive the returned platform and whatever
// uses it. Other members of `machine` pass through unchanged.
platform::Platform HostSession::compose(platform::Platform machine) {
  machine.finder = controller_.get();
  machine.windows = windows_.get();
  machine.application = appearance_.get();
  machine.workspace = workspace_.get();
  return machine;
}

// Replaces the context whole, so no field of an earlier request can remain.
void HostSession::begin(HostContext context) { context_ = std::move(context); }

void HostSession::end() { context_ = HostContext{}; }

// The swap empties the queue, so a line is handed out once; a second call in a row returns
// nothing.
std::vector<std::string> HostSession::takeOpenLines() {
  std::vector<std::string> lines;
  lines.swap(openLines_);
  return lines;
}

}  // namespace ravelnook::extensionkit
