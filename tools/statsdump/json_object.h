// A JSON object built member by member, for --explain --json: members keep
// the order they were set in, nested objects are indented by two spaces a
// level, and each member is set from a typed value, so that no caller writes
// JSON text itself. A fact that is not known or does not apply is set from
// an empty std::optional (or a null text), which gives null.
#ifndef STATSDUMP_JSON_OBJECT_H
#define STATSDUMP_JSON_OBJECT_H

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "json_string.h"

namespace statsdump {

class JsonObject {
 public:
  void Set(const std::string& name, const std::string& text) { Put(name, QuoteJsonString(text)); }
  void Set(const std::string& name, const char* text) {
    Put(name, text != nullptr ? QuoteJsonString(text) : "null");
  }
  void Set(const std::string& name, bool value) { Put(name, value ? "true" : "false"); }
  template <typename Number,
            std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>, int> = 0>
  void Set(const std::string& name, Number number) {
    Put(name, std::to_string(number));
  }
  void Set(const std::string& name, std::nullptr_t) { Put(name, "null"); }
  // A nested object, or null for none.
  void Set(const std::string& name, const std::optional<JsonObject>& object) {
    if (object) {
      members_.push_back({name, "", {*object}});
    } else {
      Set(name, nullptr);
    }
  }
  template <typename Value>
  void Set(const std::string& name, const std::optional<Value>& value) {
    if (value) {
      Set(name, *value);
    } else {
      Set(name, nullptr);
    }
  }
  // A value that a renderer of its own (FormatItemsAsJson, say) has already
  // written as JSON at this member's indent.
  void SetRendered(const std::string& name, std::string json) { Put(name, std::move(json)); }

  std::string Render(int indent = 0) const {
    if (members_.empty()) {
      return "{}";
    }
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    std::string out = "{\n";
    for (std::size_t i = 0; i < members_.size(); ++i) {
      const Member& member = members_[i];
      out += inner + QuoteJsonString(member.name) + ": " +
             (member.object.empty() ? member.json : member.object[0].Render(indent + 2));
      out += i + 1 < members_.size() ? ",\n" : "\n";
    }
    return out + std::string(static_cast<std::size_t>(indent), ' ') + "}";
  }

 private:
  struct Member {
    std::string name;
    std::string json;                // the value, unless it is an object
    std::vector<JsonObject> object;  // the nested object, when there is one
  };
  void Put(const std::string& name, std::string json) {
    members_.push_back({name, std::move(json), {}});
  }

  std::vector<Member> members_;
};

}  // namespace statsdump

#endif  // STATSDUMP_JSON_OBJECT_H
