#include "platform/wine_prefix/registry/registry_file.h"

#include <time.h>

#include "platform/wine_prefix/common/system_calls.h"

namespace installstats::wine_prefix {

long RegistryFile::Read(char* at, std::size_t room) {
  std::size_t count = 0;
  return file_.Read(at, room, &count) ? static_cast<long>(count) : -1;
}

SourceState RegistryFile::State() {
  RegularFile::Stamp stamp{};
  timespec now{};
  if (!file_.StampNow(&stamp) || kSystemCalls.clock_gettime(CLOCK_REALTIME, &now) != 0) {
    return SourceState{{0, 0, 0, 0}, false};
  }
  // A change stamps the file by a clock that runs at most a tick (a few
  // milliseconds) late: 100 ms is many ticks.
  std::int64_t since =
      (now.tv_sec - stamp.changed_seconds) * 1000000000 + (now.tv_nsec - stamp.changed_nanoseconds);
  bool settled = since > 100 * 1000000;
  return SourceState{{stamp.device, stamp.inode, stamp.size,
                      static_cast<std::uint64_t>(stamp.changed_seconds) * 1000000000u +
                          static_cast<std::uint64_t>(stamp.changed_nanoseconds)},
                     settled};
}

}  // namespace installstats::wine_prefix
