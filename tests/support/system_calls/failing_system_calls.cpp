// The stand-in's table of system calls as the tests link it: each entry
// counts and logs the call, then fails it when asked to, else makes the
// host's call. A lock keeps the counts and the log whole when threads call.
#include "failing_system_calls.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/wine_prefix/common/system_calls.h"

namespace failing_system_calls {
namespace {

struct State {
  std::mutex lock;
  std::vector<Call> log;
  std::size_t failed = 0;
  std::size_t failing_number = 0;
  bool from_then_on = false;
  int error = EIO;
  std::string matched_function;  // FailCallsOn's calls, "" for none
  std::string matched_end;
  int matched_error = EIO;
  std::map<int, std::string> descriptors;  // what each open descriptor names
  std::map<DIR*, int> listings;            // each open listing's descriptor
};

State& Shared() {
  static State state;
  return state;
}

// Logs one call and tells whether it is to fail, errno then set.
bool Fails(const char* function, std::string subject) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  const std::size_t number = state.log.size() + 1;
  const bool numbered =
      state.failing_number != 0 &&
      (number == state.failing_number || (state.from_then_on && number > state.failing_number));
  const bool matched = !state.matched_function.empty() && state.matched_function == function &&
                       subject.size() >= state.matched_end.size() &&
                       subject.compare(subject.size() - state.matched_end.size(),
                                       state.matched_end.size(), state.matched_end) == 0;
  state.log.push_back(Call{function, std::move(subject), numbered || matched});
  if (numbered || matched) {
    ++state.failed;
    errno = numbered ? state.error : state.matched_error;
  }
  return numbered || matched;
}

std::string NameOf(int descriptor) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.descriptors.find(descriptor);
  return found == state.descriptors.end() ? "?" : found->second;
}

std::string NameOf(DIR* listing) {
  int descriptor = 0;
  {
    State& state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = state.listings.find(listing);
    descriptor = found == state.listings.end() ? -1 : found->second;
  }
  return NameOf(descriptor);
}

std::string NameAt(int folder, const char* name) {
  return NameOf(folder) + "/" + name;
}

int Opened(int descriptor, std::string name) {
  if (descriptor >= 0) {
    State& state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    state.descriptors[descriptor] = std::move(name);
  }
  return descriptor;
}

void Closed(int descriptor) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.descriptors.erase(descriptor);
}

int Open(const char* path, int flags) {
  return Fails("open", path) ? -1 : Opened(::open(path, flags), path);
}

int OpenAt(int folder, const char* name, int flags) {
  std::string subject = NameAt(folder, name);
  return Fails("openat", subject) ? -1 : Opened(::openat(folder, name, flags), subject);
}

int Close(int descriptor) {
  const bool fails = Fails("close", NameOf(descriptor));
  const int error = errno;
  Closed(descriptor);
  const int result = ::close(descriptor);
  if (fails) {
    errno = error;
    return -1;
  }
  return result;
}

int FileStatus(int descriptor, struct stat* status) {
  return Fails("fstat", NameOf(descriptor)) ? -1 : ::fstat(descriptor, status);
}

int PathStatus(const char* path, struct stat* status) {
  return Fails("stat", path) ? -1 : ::stat(path, status);
}

int StatusAt(int folder, const char* name, struct stat* status, int flags) {
  return Fails("fstatat", NameAt(folder, name)) ? -1 : ::fstatat(folder, name, status, flags);
}

ssize_t Read(int descriptor, void* bytes, std::size_t room) {
  return Fails("read", NameOf(descriptor)) ? -1 : ::read(descriptor, bytes, room);
}

off_t Seek(int descriptor, off_t offset, int whence) {
  return Fails("lseek", NameOf(descriptor)) ? -1 : ::lseek(descriptor, offset, whence);
}

DIR* OpenListing(int descriptor) {
  if (Fails("fdopendir", NameOf(descriptor))) {
    return nullptr;
  }
  DIR* listing = ::fdopendir(descriptor);
  if (listing != nullptr) {
    State& state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    state.listings[listing] = descriptor;
  }
  return listing;
}

struct dirent* NextEntry(DIR* listing) {
  return Fails("readdir", NameOf(listing)) ? nullptr : ::readdir(listing);
}

int CloseListing(DIR* listing) {
  const bool fails = Fails("closedir", NameOf(listing));
  const int error = errno;
  {
    State& state = Shared();
    std::lock_guard<std::mutex> hold(state.lock);
    auto found = state.listings.find(listing);
    if (found != state.listings.end()) {
      state.descriptors.erase(found->second);
      state.listings.erase(found);
    }
  }
  const int result = ::closedir(listing);
  if (fails) {
    errno = error;
    return -1;
  }
  return result;
}

const char* Variable(const char* name) {
  return Fails("getenv", name) ? nullptr : std::getenv(name);
}

int Clock(clockid_t clock, struct timespec* now) {
  return Fails("clock_gettime", "") ? -1 : ::clock_gettime(clock, now);
}

ssize_t Random(void* bytes, std::size_t count, unsigned flags) {
  return Fails("getrandom", "") ? -1 : ::getrandom(bytes, count, flags);
}

}  // namespace

void Reset() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.log.clear();
  state.failed = 0;
  state.failing_number = 0;
  state.from_then_on = false;
  state.matched_function.clear();
}

void FailCallsOn(const std::string& function, const std::string& subject_end, int error) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.matched_function = function;
  state.matched_end = subject_end;
  state.matched_error = error;
}

void FailCall(std::size_t number, Failure failure, int error) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.failing_number = number;
  state.from_then_on = failure == Failure::kFromThenOn;
  state.error = error;
}

const std::vector<Call>& Log() {
  return Shared().log;
}

std::size_t Calls() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.log.size();
}

std::size_t FailedCalls() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.failed;
}

std::size_t OpenDescriptors() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.descriptors.size();
}

std::size_t SweepCalls(Failure failure, const SweptWork& work, std::size_t limit) {
  return failure_sweep::Sweep(
      {Reset, [](std::size_t number, Failure how) { FailCall(number, how); }, FailedCalls}, failure,
      work, limit);
}

}  // namespace failing_system_calls

namespace installstats::wine_prefix {

extern const SystemCalls kSystemCalls = {
    failing_system_calls::Open,         failing_system_calls::OpenAt,
    failing_system_calls::Close,        failing_system_calls::FileStatus,
    failing_system_calls::PathStatus,   failing_system_calls::StatusAt,
    failing_system_calls::Read,         failing_system_calls::Seek,
    failing_system_calls::OpenListing,  failing_system_calls::NextEntry,
    failing_system_calls::CloseListing, failing_system_calls::Variable,
    failing_system_calls::Clock,        failing_system_calls::Random,
};

}  // namespace installstats::wine_prefix
