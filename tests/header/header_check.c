/* Compiled, never run: the public headers in each language version that
 * installstats.h promises, with the typedefs matching the declarations. */
#include "installstats.h"
#include "installstats_version.h"

CreateStatsFunction header_check_create = CreateStats;
GetNextStatsItemFunction header_check_get_next = GetNextStatsItem;
FreeStatsFunction header_check_free = FreeStats;
const char header_check_version[] = INSTALLSTATS_VERSION_STRING;
int header_check_version_number = INSTALLSTATS_VERSION_MAJOR * 10000 +
                                  INSTALLSTATS_VERSION_MINOR * 100 + INSTALLSTATS_VERSION_PATCH;
