/* hold_file FILE MARKER: holds FILE open for reading with no sharing, as
 * another program may hold the product's INI file, for as long as the file
 * MARKER exists. It creates MARKER once it holds FILE, after checking that a
 * second open of FILE now fails with a sharing violation; then it waits until
 * MARKER is removed. Exit status 0, or 1 with a line on stderr when FILE
 * cannot be held or the system lets the second open through. */
#include <windows.h>

#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fputs("usage: hold_file FILE MARKER\n", stderr);
    return 1;
  }
  HANDLE held =
      CreateFileW(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  HANDLE second =
      CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD error = GetLastError();
  if (second != INVALID_HANDLE_VALUE || error != ERROR_SHARING_VIOLATION) {
    fprintf(stderr, "hold_file: a second open gave %s (error %lu), not a sharing violation\n",
            second != INVALID_HANDLE_VALUE ? "a handle" : "no handle", error);
    return 1;
  }
  HANDLE marker =
      CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (marker == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot create the marker (error %lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(marker);
  while (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) {
    Sleep(50);
  }
  CloseHandle(held);
  return 0;
}
