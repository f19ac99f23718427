// JSON string literals for statsdump's --json output.
#ifndef STATSDUMP_JSON_STRING_H
#define STATSDUMP_JSON_STRING_H

#include <string>

namespace statsdump {

// The UTF-8 text as a quoted JSON string: quote, backslash and the control
// characters escaped, everything else (non-ASCII included) as it is.
std::string QuoteJsonString(const std::string& utf8);

}  // namespace statsdump

#endif  // STATSDUMP_JSON_STRING_H
