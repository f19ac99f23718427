// Writes and removes the product's INI files, byte for byte, through the
// Windows file API, so that they land wherever the prefix maps the path.
#ifndef INSTALLSTATS_TESTS_DLL_UNDER_WINE_FILE_FIXTURE_H
#define INSTALLSTATS_TESTS_DLL_UNDER_WINE_FILE_FIXTURE_H

#include <string>

namespace wine_test {

// Writes bytes to the file at the full path, creating the folders on its way.
// Empty on success, otherwise what went wrong.
std::string WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Deletes the file at path; true when it is gone.
bool RemoveFile(const std::wstring& path);

}  // namespace wine_test

#endif  // INSTALLSTATS_TESTS_DLL_UNDER_WINE_FILE_FIXTURE_H
