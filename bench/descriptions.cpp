/*
 * Builds the JSON text of a menu description by plain string concatenation. menuDescription counts
 * up from 0 and joins what entry gives for each index into one array. The text depends on the
 * entry count alone, so equal counts give equal bytes.
 */
#include "bench/descriptions.h"

namespace ravelnook::bench {
namespace {

// The last digit of `i` picks the shape, and `i` itself goes into the titles of all but the
// separator: entry 14 is the submenu "Convert 14" with the children "To PDF 14" and "To PNG 14".
// Only digits are spliced in, so nothing needs JSON escaping.
std::string entry(std::size_t i) {
  const std::string n = std::to_string(i);
  switch (i % 10) {
    case 0:
      return R"({"title":"-","onBackground":true})";
    case 1:
      return R"({"title":"Compress )" + n + R"(","action":"compress)" + n +
             R"(","onBackground":false,"minItems":2})";
    case 2:
      return R"({"title":"Open in Terminal )" + n + R"(","action":"terminal)" + n +
             R"(","symbol":"terminal","onBackground":true})";
    case 3:
      return R"({"title":"Rotate )" + n + R"(","action":"rotate)" + n +
             R"(","onBackground":false,"onlyKinds":["image","folder","other","pdf","video","audio","archive"]})";
    case 4:
      return R"({"title":"Convert )" + n +
             R"(","onBackground":false,"children":[{"title":"To PDF )" + n +
             R"(","action":"toPDF)" + n + R"(","onBackground":false},{"title":"To PNG )" + n +
             R"(","action":"toPNG)" + n + R"(","onBackground":false,"onlyKinds":["image"]}]})";
    case 5:
      return R"({"title":"Copy Path )" + n + R"(","action":"copyPath)" + n +
             R"(","onBackground":true,"onlyKind":null})";
    case 6:
      return R"({"title":"Extract )" + n + R"(","action":"extract)" + n +
             R"(","onBackground":false,"onlyKind":"archive"})";
    case 7:
      return R"({"title":"New Folder Here )" + n + R"(","action":"newFolder)" + n +
             R"(","onBackground":true,"onlyFolders":true})";
    case 8:
      return R"({"title":"Remove Quarantine )" + n +
             R"(","action":"removeQuarantine","onBackground":false})";
    default:
      return R"({"title":"Share )" + n + R"(","action":"share)" + n +
             R"(","symbol":"square.and.arrow.up","onBackground":false,"comment":"kept for later"})";
  }
}

}  // namespace

std::string menuDescription(std::size_t entries) {
  std::string json = "[";
  for (std::size_t i = 0; i < entries; ++i) {
    // The comma goes before each entry but the first, since JSON allows none after the last; zero
    // entries give "[]".
    if (i > 0) json += ",\n";
    json += entry(i);
  }
  json += "]";
  return json;
}

}  // namespace ravelnook::bench
