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

std::string FormatItemsAsJson(const std::vector<ListedItem>& items, int indent) {
  if (items.empty()) {
    return "[]\n";
  }
  const std::string outer(static_cast<std::size_t>(indent), ' ');
  std::string out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ListedItem& item = items[i];
    out += outer + "  {\"name\": ";
    out += item.available ? QuoteJsonString(item.name) : "null";
    out += ", \"value\": ";
    out += item.available ? QuoteJsonString(item.value) : "null";
    out += i + 1 < items.size() ? "},\n" : "}\n";
  }
  out += outer + "]\n";
  return out;
}

}  // namespace statsdump
