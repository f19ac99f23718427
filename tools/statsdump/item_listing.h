// The two forms in which statsdump prints a set's items.
#ifndef STATSDUMP_ITEM_LISTING_H
#define STATSDUMP_ITEM_LISTING_H

#include <string>
#include <vector>

namespace statsdump {

// One item as read from the plug-in, already in UTF-8. An item whose strings
// the plug-in could not provide has available false and empty texts.
struct ListedItem {
  bool available;
  std::string name;
  std::string value;
};

// One line "name=value" per item; an unavailable item is the line
// "(unavailable)". Every line ends in "\n"; no items, no output.
std::string FormatItemsAsText(const std::vector<ListedItem>& items);

// A JSON array with one object {"name": ..., "value": ...} per item, in
// order, one per line; an unavailable item has null name and value. indent
// is that of the line the array begins on, for an array inside an object.
std::string FormatItemsAsJson(const std::vector<ListedItem>& items, int indent = 0);

}  // namespace statsdump

#endif  // STATSDUMP_ITEM_LISTING_H
