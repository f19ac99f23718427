/* A host built against the installed package: it creates, walks and frees
 * a set in each mode, as an installer would. */
#include <installstats.h>
#include <stdio.h>

static int CountItems(int32_t mode) {
  Stats* stats = CreateStats(mode);
  if (stats == NULL) {
    return -1;
  }
  int count = 0;
  StatsItem item;
  while (GetNextStatsItem(stats, &item)) {
    ++count;
  }
  return FreeStats(stats) ? count : -2;
}

int main(void) {
  int empty = CountItems(0);
  int collected = CountItems(1);
  Stats* invalid = CreateStats(2);
  if (empty != 0 || collected != 0 || invalid != NULL || FreeStats(NULL)) {
    fprintf(stderr, "host: unexpected results %d %d %p\n", empty, collected, (void*)invalid);
    return 1;
  }
  printf("host: ok\n");
  return 0;
}
