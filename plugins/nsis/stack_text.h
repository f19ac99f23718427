// How an item's value becomes an entry on the NSIS stack, which holds at most
// NSIS's string size in characters of the installer's kind, NUL included: cut
// after whole characters, and in an ANSI installer converted without
// look-alikes, so that the script never receives half a character or a
// character the value did not hold (a fullwidth ＼ turned into a path's \).
#ifndef INSTALLSTATS_PLUGINS_NSIS_STACK_TEXT_H
#define INSTALLSTATS_PLUGINS_NSIS_STACK_TEXT_H

#include <cstddef>

#include "memory/growable_buffer.h"

namespace nsis_plugin {

// cut, or one unit less where text's units before cut end in the first half
// of a surrogate pair whose second half is at cut: a cut never parts a pair.
std::size_t WholeCharacterCut(const wchar_t* text, std::size_t cut);

// entry: value's first units that fit in room units with the NUL, cut after
// whole characters. False for lack of memory or a room of 0.
bool ToWideEntry(const wchar_t* value, std::size_t room,
                 installstats::GrowableBuffer<wchar_t>* entry);

// entry: value in code_page, cut after whole characters so that its bytes fit
// in room bytes with the NUL: the units to convert are shortened from the end
// until their bytes fit, which holds in every code page, UTF-8 and the
// double-byte ones included. A character that code_page lacks becomes '?'.
// False for lack of memory, a room of 0, or a conversion that fails.
bool ToCodePageEntry(const wchar_t* value, std::size_t room, unsigned int code_page,
                     installstats::GrowableBuffer<char>* entry);

}  // namespace nsis_plugin

#endif  // INSTALLSTATS_PLUGINS_NSIS_STACK_TEXT_H
