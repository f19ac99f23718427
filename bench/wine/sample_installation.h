// The product's installation that the bench measures against: the registry
// value and the INI file in the data folder, written into the prefix when
// they are not there yet.
#ifndef INSTALLSTATS_BENCH_SAMPLE_INSTALLATION_H
#define INSTALLSTATS_BENCH_SAMPLE_INSTALLATION_H

#include <string>

namespace bench {

extern const wchar_t kProductKey[];
extern const wchar_t kDataFolderValue[];

// Makes sure the product's key names a data folder holding quelt5.ini with
// the setting. Returns the INI file's path, or empty when it cannot.
std::wstring EnsureSampleInstallation();

}  // namespace bench

#endif  // INSTALLSTATS_BENCH_SAMPLE_INSTALLATION_H
