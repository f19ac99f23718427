// The probe's commands, one translation unit per platform module so that a
// build can link one module alone. Each takes the fields of a case line and
// gives the text of its result line, or false for a malformed line.
#ifndef INSTALLSTATS_TESTS_CONTRACT_PROBE_COMMANDS_H
#define INSTALLSTATS_TESTS_CONTRACT_PROBE_COMMANDS_H

#include <string>
#include <vector>

namespace probe {

// "reg" and "regsize": OpenMachineKey, QueryKeyValue, CloseMachineKey.
bool RunRegistryCommand(const std::vector<std::string>& fields, std::string* result);

// "ini": ReadProfileString.
bool RunIniCommand(const std::vector<std::string>& fields, std::string* result);

}  // namespace probe

#endif  // INSTALLSTATS_TESTS_CONTRACT_PROBE_COMMANDS_H
