// Resolving the exports, the same on every platform.
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugin_library.h"

namespace statsdump {
namespace {

// The platform hands out an untyped address; copying its bits is the
// portable way to turn it into a function pointer.
template <typename Function>
Function FindExport(void* handle, const char* name) {
  void* address = FindLibrarySymbol(handle, name);
  Function function = nullptr;
  static_assert(sizeof(function) == sizeof(address));
  std::memcpy(&function, &address, sizeof(function));
  return function;
}

std::uint32_t LittleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    value = value << 8 | bytes[i];
  }
  return value;
}

enum class Machine { kUnknown, kWindowsX86, kWindowsX64, kElf32, kElf64 };

// A PE file names its machine in the header that the MZ header's field at
// 0x3C points at; an ELF file its class in byte 4.
Machine MachineOf(const unsigned char* bytes, std::size_t count) {
  if (count >= 0x40 && bytes[0] == 'M' && bytes[1] == 'Z') {
    const std::uint32_t header = LittleEndian(bytes + 0x3C, 4);
    if (header <= count - 6 && std::memcmp(bytes + header, "PE\0\0", 4) == 0) {
      switch (LittleEndian(bytes + header + 4, 2)) {
        case 0x014C:
          return Machine::kWindowsX86;
        case 0x8664:
          return Machine::kWindowsX64;
        default:
          return Machine::kUnknown;
      }
    }
  }
  constexpr unsigned char kElfMagic[] = {0x7F, 'E', 'L', 'F'};
  if (count >= 5 && std::memcmp(bytes, kElfMagic, sizeof kElfMagic) == 0) {
    return bytes[4] == 1 ? Machine::kElf32 : bytes[4] == 2 ? Machine::kElf64 : Machine::kUnknown;
  }
  return Machine::kUnknown;
}

#if defined(_WIN64)
constexpr Machine kThisMachine = Machine::kWindowsX64;
#elif defined(_WIN32)
constexpr Machine kThisMachine = Machine::kWindowsX86;
#else
constexpr Machine kThisMachine = sizeof(void*) == 8 ? Machine::kElf64 : Machine::kElf32;
#endif

}  // namespace

std::string OtherMachineHint(const unsigned char* bytes, std::size_t count) {
  const Machine machine = MachineOf(bytes, count);
  if (machine == kThisMachine) {
    return "";
  }
  switch (machine) {
    case Machine::kWindowsX86:
      return "; it is a 32-bit (x86) Windows library: the x86 statsdump.exe loads it";
    case Machine::kWindowsX64:
      return "; it is a 64-bit (x64) Windows library: the x64 statsdump.exe loads it";
    case Machine::kElf32:
      return "; it is a 32-bit library: a 32-bit build of statsdump loads it";
    case Machine::kElf64:
      return "; it is a 64-bit library: a 64-bit build of statsdump loads it";
    case Machine::kUnknown:
      break;
  }
  return "";
}

bool OpenPluginLibrary(const NativeString& path, PluginLibrary& library, std::string& problem) {
  library.handle = LoadLibraryFile(path, problem);
  if (library.handle == nullptr) {
    return false;
  }
  library.create_stats = FindExport<CreateStatsFunction>(library.handle, "CreateStats");
  library.get_next_stats_item =
      FindExport<GetNextStatsItemFunction>(library.handle, "GetNextStatsItem");
  library.free_stats = FindExport<FreeStatsFunction>(library.handle, "FreeStats");
  problem = DescribeMissingExports(library);
  if (!problem.empty()) {
    ClosePluginLibrary(library);
    return false;
  }
  return true;
}

void ClosePluginLibrary(PluginLibrary& library) {
  if (library.handle != nullptr) {
    UnloadLibraryFile(library.handle);
  }
  library = PluginLibrary{};
}

std::string DescribeMissingExports(const PluginLibrary& library) {
  std::vector<const char*> missing;
  if (library.create_stats == nullptr) {
    missing.push_back("CreateStats");
  }
  if (library.get_next_stats_item == nullptr) {
    missing.push_back("GetNextStatsItem");
  }
  if (library.free_stats == nullptr) {
    missing.push_back("FreeStats");
  }
  if (missing.empty()) {
    return "";
  }
  std::string description = missing.size() == 1 ? "lacks the export " : "lacks the exports ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    description += (i == 0 ? "" : ", ");
    description += missing[i];
  }
  return description;
}

}  // namespace statsdump
