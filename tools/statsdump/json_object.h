// A JSON object built member by member, for --explain --json: members keep
// the order they were set in, and nested objects are indented by two spaces
// a level.
#ifndef STATSDUMP_JSON_OBJECT_H
#define STATSDUMP_JSON_OBJECT_H

#include <string>
#include <utility>
#include <vector>

#include "json_string.h"

namespace statsdump {

// Each member's value is already JSON; Render gives the object as it
// stands at the given indent.
class JsonObject {
 public:
  void Set(const std::string& name, std::string json) {
    members_.emplace_back(name, std::move(json));
  }
  void Set(const std::string& name, const JsonObject& object, int indent) {
    Set(name, object.Render(indent));
  }
  std::string Render(int indent) const {
    if (members_.empty()) {
      return "{}";
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    std::string out = "{\n";
    for (std::size_t i = 0; i < members_.size(); ++i) {
      out += inner + QuoteJsonString(members_[i].first) + ": " + members_[i].second;
      out += i + 1 < members_.size() ? ",\n" : "\n";
    }
    return out + std::string(static_cast<std::size_t>(indent), ' ') + "}";
  }

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

}  // namespace statsdump

#endif  // STATSDUMP_JSON_OBJECT_H
