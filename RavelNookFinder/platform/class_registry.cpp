// The run-time class registry: a map from plain class name to factory.
//
// Registration happens during static initialisation of the classes' own
// translation units, in an order nobody controls, so the map is created on
// first use rather than as a namespace-scope object.
#include "RavelNookFinder/platform/class_registry.h"

#include <map>
#include <string>

namespace ravelnook::platform {
namespace {

std::map<std::string, ClassFactory, std::less<>>& registry() {
  static std::map<std::string, ClassFactory, std::less<>> classes;
  return classes;
}

}  // namespace

bool registerClass(std::string_view name, ClassFactory factory) {
  registry().insert_or_assign(std::string(name), std::move(factory));
  return true;
}

ClassFactory lookUpClass(std::string_view name) {
  auto& classes = registry();
  auto found = classes.find(name);
  if (found == classes.end()) return ClassFactory();
  return found->second;
}

}  // namespace ravelnook::platform
