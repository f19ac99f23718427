#include "item_listing.h"

#include "json_string.h"

namespace statsdump {

std::string FormatItemsAsText(const std::vector<ListedItem>& items) {
  std::string out;
  for (const ListedItem& item : items) {
    out += item.available ? item.name + "=" + item.value : "(unavailable)";
    out += '\n';
  }
  return out;
}

std::string FormatItemsAsJson(const std::vector<ListedItem>& items) {
  if (items.empty()) {
    return "[]\n";
  }
  std::string out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ListedItem& item = items[i];
    out += "  {\"name\": ";
    out += item.available ? QuoteJsonString(item.name) : "null";
    out += ", \"value\": ";
    out += item.available ? QuoteJsonString(item.value) : "null";
    out += i + 1 < items.size() ? "},\n" : "}\n";
  }
  out += "]\n";
  return out;
}

}  // namespace statsdump
