// explain's verdicts against the extension's real menu request: over a
// description that uses every rule and every way a submenu can come out,
// and a table of situations, the entries explain calls shown are exactly
// the items of the menu the principal class builds, in order.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RavelNookFinder/RavelNookFinderSync.h"
#include "RavelNookFinder/config/item_decoding.h"
#include "tests/fakes/fake_platform.h"
#include "tools/menu/explain.h"
#include "tools/menu/reach.h"

namespace ravelnook::menutool {
namespace {

using Outcome = EntryVerdict::Outcome;

// Titles are unique, so an item of the built menu names its entry.
constexpr const char* kDescription = R"([
  {"title": "plain", "action": "plain", "onBackground": true},
  {"title": "items only", "action": "i", "onBackground": false},
  {"title": "-", "onBackground": false},
  {"title": "-", "onBackground": true},
  {"title": "-", "onBackground": true},
  {"title": "image kind", "action": "k1", "onBackground": true, "onlyKind": "image"},
  {"title": "pdf kind", "action": "k2", "onBackground": false, "onlyKind": "pdf"},
  {"title": "other kind", "action": "k3", "onBackground": true, "onlyKind": "other"},
  {"title": "folders", "action": "f1", "onBackground": true, "onlyFolders": true},
  {"title": "folders false", "action": "f2", "onBackground": false, "onlyFolders": false},
  {"title": "image or video", "action": "l1", "onBackground": true, "onlyKinds": ["image", "video"]},
  {"title": "no kinds", "action": "l2", "onBackground": true, "onlyKinds": []},
  {"title": "other or image", "action": "l3", "onBackground": false, "onlyKinds": ["other", "image", "image"]},
  {"title": "two or more", "action": "m1", "onBackground": true, "minItems": 2},
  {"title": "zero", "action": "m2", "onBackground": true, "minItems": 0},
  {"title": "negative", "action": "m3", "onBackground": false, "minItems": -1},
  {"title": "unquarantine", "action": "removeQuarantine", "onBackground": true},
  {"title": "unquarantine menu", "action": "removeQuarantine", "onBackground": false,
   "children": [{"title": "uq child", "action": "u", "onBackground": false}]},
  {"title": "tidied", "onBackground": true, "children": [
    {"title": "-", "onBackground": true},
    {"title": "tidied image", "action": "t1", "onBackground": false, "onlyKind": "image"},
    {"title": "-", "onBackground": true},
    {"title": "-", "onBackground": false},
    {"title": "tidied any", "action": "t2", "onBackground": true},
    {"title": "-", "onBackground": true},
    {"title": "tidied two", "action": "t3", "onBackground": true, "minItems": 2},
    {"title": "-", "onBackground": true}]},
  {"title": "all hidden", "action": "ignored", "onBackground": true, "children": [
    {"title": "hidden pdf", "action": "h1", "onBackground": true, "onlyKind": "pdf"},
    {"title": "-", "onBackground": true}]},
  {"title": "separators only", "onBackground": true, "children": [
    {"title": "-", "onBackground": true}, {"title": "-", "onBackground": true}]},
  {"title": "empty", "action": "e", "onBackground": true, "children": []},
  {"title": "outer", "onBackground": true, "children": [
    {"title": "-", "onBackground": true},
    {"title": "inner", "onBackground": true, "children": [
      {"title": "inner folder", "action": "n1", "onBackground": true, "onlyFolders": true},
      {"title": "inner video", "action": "n2", "onBackground": true, "onlyKinds": ["video"]}]}]},
  {"title": "not inherited", "onBackground": true, "children": [
    {"title": "child on items", "action": "c1", "onBackground": false}]},
  {"title": "-", "action": "separator action", "onBackground": true, "children": [
    {"title": "under separator", "action": "s", "onBackground": true}]},
  {"title": "", "action": "untitled", "onBackground": false}
])";

// The state in which one menu is asked for: which of the two menus, what is selected and which
// files are quarantined.
struct Situation {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  std::string name;
  bool background = false;
  std::optional<std::vector<std::string>> selection;  // none: the host reports none
  // Each path here should also be in `selection` to matter to the request, as in
  // ImageAndQuarantinedPdf.
  std::set<std::string> quarantined;
  friend void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }
};

// (depth, title) of every item of `menu`, depth first; "-" for separators.
void flatten(const platform::Menu& menu, std::size_t depth,
             std::vector<std::pair<std::size_t, std::string>>& out) {
  // A submenu's own item comes before its contents. The result is compared element by element with
  // the verdicts, so both must list entries in this order. The depth keeps an item that lands in
  // the wrong submenu level from passing as a match.
  for (const auto& item : menu.itemArray()) {
    out.emplace_back(depth, item->isSeparatorItem() ? "-" : item->title());
    if (item->submenu()) flatten(*item->submenu(), depth + 1, out);
  }
}

// Both halves come from a single request, so they describe the same selection and the same
// description.
struct RequestRun {
  std::vector<std::pair<std::size_t, std::string>> built;  // the real menu
  std::vector<EntryVerdict> verdicts;                      // explain's account of it
};

// The real menu request over the fakes, and explain's verdicts on the menu
// state it left.
RequestRun run(const Situation& situation) {
  // The fakes are filled before the menu is asked for and live until the end of the function, past
  // the last use of the extension.
  fakes::FakePlatform fakes;
  for (const char* folder : {"/w/Photos", "/w/Music"}) fakes.files.addDirectory(folder);
  for (const char* file :
       {"/w/a.jpg", "/w/b.png", "/w/c.pdf", "/w/d.mp4", "/w/e.mp3", "/w/f.zip", "/w/g.txt"}) {
    fakes.files.addFile(file);
  }
  // Done after the files are added, so the paths being marked already exist.
  for (const std::string& path : situation.quarantined) fakes.files.quarantine(path);
  fakes.publishMenu(kDescription);
  // Absent and empty are separate cases: an empty vector is a selection of nothing, while the
  // reset makes the host report no selection at all. HostReportsNoSelection and EmptySelection
  // cover one each.
  if (situation.selection) {
    fakes.finder.selectPaths(*situation.selection);
  } else {
    fakes.finder.selection.reset();
  }

  RavelNookFinderSync extension;
  const auto menu = extension.menu(situation.background ? platform::kContextualMenuForContainer
                                                        : platform::kContextualMenuForItems);
  RequestRun result;
  flatten(*menu, 0, result.built);
  // Must follow the call to menu(): both arguments are static state of the class, and the menu
  // state is what that request left behind. Asking for another menu first would pair these
  // verdicts with the wrong built items.
  result.verdicts = verdictsFor(RavelNookFinderSync::published(), RavelNookFinderSync::menuState());
  return result;
}

class ExplainAgreesWithMake : public testing::TestWithParam<Situation> {};

// Reduces the verdicts to the shown ones, in order, and compares them with the flattened menu. An
// entry wrongly called shown, one wrongly left out and a wrong order all make the lists differ.
TEST_P(ExplainAgreesWithMake, ShownEntriesAreExactlyTheBuiltItems) {
  const RequestRun result = run(GetParam());
  std::vector<std::pair<std::size_t, std::string>> shown;
  for (const EntryVerdict& verdict : result.verdicts) {
    if (verdict.outcome == Outcome::kShown) {
      // Separators become "-" just as in flatten, whatever else the entry carries, so the pairs
      // can be compared.
      shown.emplace_back(verdict.depth, verdict.separator ? "-" : verdict.title);
    } else {
      // An entry that is left out must say why, or the account would be of no use to its reader.
      EXPECT_FALSE(verdict.reason.empty()) << verdict.path;
    }
  }
  // Goes into the failure message, so that a mismatch shows every verdict with it.
  std::ostringstream listing;
  writeVerdicts(result.verdicts, listing);
  EXPECT_EQ(shown, result.built) << listing.str();
}

// Neighbouring rows differ in one respect at a time where they can: OneImage and TwoImages in the
// count, which matters to minItems 2, and OneImage and ImageAndNoKind in a second file of no kind.
// VideoTwice repeats one path, so two selected items name the same file. Folder paths end in "/"
// here, though run adds the folders without it. A new path must also be added to the fake file
// system in run.
const Situation kSituations[] = {
    Situation{"Background", true, std::nullopt, {}},
    Situation{"HostReportsNoSelection", false, std::nullopt, {}},
    Situation{"EmptySelection", false, std::vector<std::string>{}, {}},
    Situation{"OneImage", false, std::vector<std::string>{"/w/a.jpg"}, {}},
    Situation{"TwoImages", false, std::vector<std::string>{"/w/a.jpg", "/w/b.png"}, {}},
    Situation{"ImageAndQuarantinedPdf",
              false,
              std::vector<std::string>{"/w/a.jpg", "/w/c.pdf"},
              {"/w/c.pdf"}},
    Situation{"OneQuarantinedPdf", false, std::vector<std::string>{"/w/c.pdf"}, {"/w/c.pdf"}},
    Situation{"OneFolder", false, std::vector<std::string>{"/w/Photos/"}, {}},
    Situation{"TwoFolders", false, std::vector<std::string>{"/w/Photos/", "/w/Music/"}, {}},
    Situation{"FolderAndImage", false, std::vector<std::string>{"/w/Photos/", "/w/a.jpg"}, {}},
    Situation{"ItemOfNoKind", false, std::vector<std::string>{"/w/g.txt"}, {}},
    Situation{"ImageAndNoKind", false, std::vector<std::string>{"/w/a.jpg", "/w/g.txt"}, {}},
    Situation{"VideoTwice", false, std::vector<std::string>{"/w/d.mp4", "/w/d.mp4"}, {}},
    Situation{"ArchiveVideoAudio",
              false,
              std::vector<std::string>{"/w/f.zip", "/w/d.mp4", "/w/e.mp3"},
              {"/w/e.mp3"}},
};

// Makes one test per row, named after its situation.
INSTANTIATE_TEST_SUITE_P(Situations, ExplainAgreesWithMake, testing::ValuesIn(kSituations),
                         [](const testing::TestParamInfo<Situation>& info) {
                           return info.param.name;
                         });

// The description and the situations exercise every verdict there is, so
// the agreement above covers every rule.
TEST(ExplainAgreementTable, CoversEveryRuleAndEveryWayOfBeingLeftOut) {
  // Collects what turned up over all situations together, since no single one needs to produce
  // everything. Each rule is recorded by its number in the enumeration, so reordering the
  // enumerators changes what a number means here but not the set.
  std::set<std::string> seen;
  for (const Situation& situation : kSituations) {
    for (const EntryVerdict& verdict : run(situation).verdicts) {
      if (verdict.rule) seen.insert("rule " + std::to_string(static_cast<int>(*verdict.rule)));
      if (verdict.outcome == Outcome::kEmptySubmenu) seen.insert("empty submenu");
      if (verdict.outcome == Outcome::kSeparatorDropped) seen.insert("separator dropped");
      if (verdict.outcome == Outcome::kNotReached) seen.insert("not reached");
    }
  }
  // Compared for equality, so a gap and a surplus both fail: if a seventh rule appears in a
  // verdict, "rule 6" has to be added here.
  EXPECT_EQ(seen, (std::set<std::string>{"rule 0", "rule 1", "rule 2", "rule 3", "rule 4", "rule 5",
                                         "empty submenu", "separator dropped", "not reached"}));
}

// check's "never shown" warnings rest on reachOf: an entry it calls
// unreachable in a menu is never shown there by the real request.
TEST(Reach, NeverCallsUnreachableWhatTheMenuShows) {
  // Tests one direction only: an entry that was shown must be called reachable. An entry called
  // reachable but shown in none of these situations is no failure, as the table is only a sample.
  for (const Situation& situation : kSituations) {
    const RequestRun result = run(situation);
    const std::string_view text = kDescription;
    // Decodes the same text that run publishes, so the indexes in the verdict paths fit this list.
    // value() throws if the description ever stops decoding, which ends the test with an error.
    const auto items =
        config::decodeItemList(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            .value();
    for (const EntryVerdict& verdict : result.verdicts) {
      // Only top-level entries are looked up, because the index read below selects from the outer
      // list.
      if (verdict.depth != 0 || verdict.outcome != Outcome::kShown) continue;
      // Skips the opening bracket, and stoul stops at the closing one: "[12]" gives 12.
      const std::size_t index = std::stoul(verdict.path.substr(1));
      const Reach reach = reachOf(items[index]);
      // Each situation tests the half of the answer for its own menu: the folder background, or
      // some selection of items.
      EXPECT_TRUE(situation.background ? reach.background : reach.someSelection)
          << verdict.path << " is shown in " << situation.name;
    }
  }
}

}  // namespace
}  // namespace ravelnook::menutool
