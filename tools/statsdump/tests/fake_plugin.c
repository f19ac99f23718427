/* A stand-in statistics plug-in for statsdump's tests. The mode picks a set
 * of items that exercises one part of statsdump's output; mode 9 fails.
 * FreeStats reports itself on stderr, so that a test sees the set freed
 * exactly once, and so does a walk past the end of a set.
 *
 * Built twice: whole, and with FAKE_PLUGIN_ONLY_GET_NEXT_STATS_ITEM as a
 * library that holds CreateStats and FreeStats but does not export them. */
#include <stdio.h>
#include <stdlib.h>

#include "installstats.h"

#if defined(_WIN32)
#define FAKE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FAKE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#if defined(FAKE_PLUGIN_ONLY_GET_NEXT_STATS_ITEM)
#define FAKE_PLUGIN_EXPORT_UNLESS_LACKING
#else
#define FAKE_PLUGIN_EXPORT_UNLESS_LACKING FAKE_PLUGIN_EXPORT
#endif

struct Stats {
  const StatsItem* items;
  size_t count;
  size_t next;
  StatsItem mode_item;
  StatsChar mode_text[16];
};

#define ITEM_COUNT(items) (sizeof(items) / sizeof(items[0]))

/* Mode 1: the usual one item, with two-, three- and four-byte characters. */
static const StatsItem kGreeting[] = {
    {u"TestID", u"Gr\u00FC\u00DFe \u20AC \U0001D11E"},
};

/* Mode 2: texts that need escaping in JSON, an empty value, a '=' in a name. */
static const StatsItem kEscapes[] = {
    {u"quote\"back\\slash/", u"tab\tline\ncr\rbs\bff\fone\x01us\x1f del\x7f"},
    {u"empty", u""},
    {u"a=b", u"c=d"},
};

/* Mode 3: an item whose strings were unavailable, between two others. */
static const StatsItem kUnavailable[] = {
    {u"first", u"1"},
    {NULL, NULL},
    {u"last", u"3"},
};

/* Mode 4: the edges of UTF-8's sequence lengths and surrogates without their
 * partner: at the end, followed by a non-surrogate, a low one first, and a
 * high one followed by a whole pair. */
static const StatsChar kLengthEdges[] = {0x7F,   0x80,   0x7FF,  0x800,  0xFFFF,
                                         0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0};
static const StatsChar kHighAtEnd[] = {'a', 0xD800, 0};
static const StatsChar kHighThenLetter[] = {0xDBFF, 'b', 0};
static const StatsChar kLowFirst[] = {0xDC00, 0xD800, 'c', 0};
static const StatsChar kHighThenPair[] = {0xD800, 0xD83D, 0xDE00, 0};
static const StatsItem kSurrogates[] = {
    {u"edges", kLengthEdges},  {u"high at end", kHighAtEnd},       {kHighThenLetter, u"letter"},
    {u"low first", kLowFirst}, {u"high then pair", kHighThenPair},
};

/* Any other mode: one item "mode" whose value is the mode in decimal. */
static void DescribeMode(struct Stats* stats, int32_t mode) {
  char digits[16];
  int length = snprintf(digits, sizeof(digits), "%ld", (long)mode);
  for (int i = 0; i <= length; ++i) {
    stats->mode_text[i] = (StatsChar)digits[i];
  }
  stats->mode_item.name = u"mode";
  stats->mode_item.value = stats->mode_text;
  stats->items = &stats->mode_item;
  stats->count = 1;
}

FAKE_PLUGIN_EXPORT_UNLESS_LACKING Stats* INSTALLSTATS_CALL CreateStats(int32_t mode) {
  if (mode == 9) {
    return NULL;
  }
  struct Stats* stats = calloc(1, sizeof(struct Stats));
  if (stats == NULL) {
    return NULL;
  }
  switch (mode) {
    case 0:
      break;
    case 1:
      stats->items = kGreeting;
      stats->count = ITEM_COUNT(kGreeting);
      break;
    case 2:
      stats->items = kEscapes;
      stats->count = ITEM_COUNT(kEscapes);
      break;
    case 3:
      stats->items = kUnavailable;
      stats->count = ITEM_COUNT(kUnavailable);
      break;
    case 4:
      stats->items = kSurrogates;
      stats->count = ITEM_COUNT(kSurrogates);
      break;
    default:
      DescribeMode(stats, mode);
  }
  return stats;
}

FAKE_PLUGIN_EXPORT_UNLESS_LACKING bool INSTALLSTATS_CALL FreeStats(Stats* stats) {
  if (stats == NULL) {
    return false;
  }
  free(stats);
  fputs("fake plug-in: FreeStats\n", stderr);
  fflush(stderr);
  return true;
}

FAKE_PLUGIN_EXPORT bool INSTALLSTATS_CALL GetNextStatsItem(Stats* stats, StatsItem* item) {
  if (stats == NULL || item == NULL) {
    return false;
  }
  if (stats->next >= stats->count) {
    if (stats->next++ > stats->count) {
      fputs("fake plug-in: GetNextStatsItem after the end\n", stderr);
      fflush(stderr);
    }
    return false;
  }
  *item = stats->items[stats->next++];
  return true;
}
