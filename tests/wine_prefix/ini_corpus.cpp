#include "ini_corpus.h"

#include "utf16_bytes.h"

namespace ini_corpus {

using namespace std::string_literals;

std::string Utf16Le(const std::u16string& text, bool with_mark) {
  return (with_mark ? test_text::kUtf16LeMark : "") + test_text::Utf16LeBytes(text);
}

std::string Utf16Be(const std::u16string& text) {
  return test_text::kUtf16BeMark + test_text::Utf16BeBytes(text);
}

namespace {

std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += static_cast<char>('A' + i % 26);
  }
  return text;
}

std::u16string Letters16(std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += static_cast<char16_t>(u'A' + i % 26);
  }
  return text;
}

std::vector<IniCase> MakeCases() {
  const std::u16string D = u"DEF";  // a default that shows when it is used
  std::vector<IniCase> cases = {
      // Encodings. Without a mark the bytes are Windows-1252; its five
      // undefined bytes are the C1 controls of the same number.
      {"ansi_high_bytes", "[S]\nk=\x80\x81\x8d\x8f\x90\x9d\x9f\xa0\xff\n", u"S", u"k",
       u"\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\u00a0\u00ff"},
      {"ansi_all_of_80_to_9f",
       "[S]\nk=\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f"
       "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d\x9e\x9f\n",
       u"S", u"k",
       u"\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d"
       u"\u017d\u008f\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a"
       u"\u0153\u009d\u017e\u0178"},
      {"ansi_keeps_utf8_bytes", "[S]\nk=\xc3\xa9\n", u"S", u"k", u"\u00c3\u00a9"},
      {"ansi_keeps_a_late_utf8_mark", "[S]\nk=\xef\xbb\xbfv\n", u"S", u"k", u"\u00ef\u00bb\u00bfv"},
      {"utf8_mark", "\xef\xbb\xbf[S]\nk=\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\n", u"S", u"k",
       u"\u00e9\u20ac\U0001F600"},
      {"utf8_malformed",
       "\xef\xbb\xbf[S]\nk=a\x80"
       "b\xc3"
       "c\xc0\x80"
       "d\xed\xa0\x80"
       "e\xf4\x90\x80\x80"
       "f\xff"
       "g\xe2\x82h\n",
       u"S", u"k", u"a\ufffdb\ufffdc\ufffd\ufffdd\ufffd\ufffde\ufffd\ufffd\ufffdf\ufffdg\ufffdh"},
      {"utf8_overlong_and_out_of_range",
       "\xef\xbb\xbf[S]\nk=\xe0\x80y\xf0\x80\x80\x80y\xf5\x80\x80\x80y\xf4\x8f\xbf\xbf\n", u"S",
       u"k", u"\ufffdy\ufffd\ufffd\ufffdy\ufffd\ufffd\ufffd\ufffdy\U0010FFFF"},
      {"utf8_cut_by_the_end", "\xef\xbb\xbf[S]\nk=a\xe2\x82", u"S", u"k", u"a\ufffd"},
      {"utf8_marks_after_the_mark_are_text", "\xef\xbb\xbf[S]\nk=\xef\xbb\xbfv\xef\xbb\xbf\n", u"S",
       u"k", u"\ufeffv\ufeff"},
      {"utf16le_mark", Utf16Le(u"[S]\r\nk=\u00e9\u20ac\U0001F600\r\n"), u"S", u"k",
       u"\u00e9\u20ac\U0001F600"},
      {"utf16be_mark", Utf16Be(u"[S]\nk=\u00e9\u20ac\U0001F600\n"), u"S", u"k",
       u"\u00e9\u20ac\U0001F600"},
      {"utf16_lone_surrogates_kept", Utf16Le(u"[S]\nk=\xd800x\xdc00y\n"), u"S", u"k",
       u"\xd800x\xdc00y"},
      {"utf16_odd_byte_after_the_last_line", Utf16Le(u"[S]\nk=abc\n") + "d", u"S", u"k", u"abc"},
      {"utf16le_odd_byte_in_the_value", Utf16Le(u"[S]\nk=abc") + "d", u"S", u"k", u"abcd"},
      {"utf16be_odd_byte_in_the_value", Utf16Be(u"[S]\nk=abc") + "d", u"S", u"k", u"abcd"},
      {"utf16_without_mark_is_ansi", Utf16Le(u"[S]\nk=v\n", false), u"S", u"k", D, false, 520, D},
      {"utf32_mark_reads_as_utf16",
       "\xff\xfe\0\0[\0\0\0S\0\0\0]\0\0\0\n\0\0\0k\0\0\0=\0\0\0v\0\0\0"s, u"S", u"k", D, false, 520,
       D},
      {"utf8_mark_only", "\xef\xbb\xbf", u"S", u"k", D, false, 520, D},
      {"utf16le_mark_only", "\xff\xfe", u"S", u"k", D, false, 520, D},
      {"utf16be_mark_only", "\xfe\xff", u"S", u"k", D, false, 520, D},
      {"empty_file", "", u"S", u"k", D, false, 520, D},
      {"one_byte_file", "\xff", u"S", u"k", D, false, 520, D},
      {"half_a_utf8_mark_is_ansi", "\xef\xbb[S]\nk=v\n", u"", u"k", u"v"},
      {"two_utf8_marks", "\xef\xbb\xbf\xef\xbb\xbf[S]\nk=v\n", u"S", u"k", D, false, 520, D},
      // After each mark rule, text beyond ASCII: a wrong choice of decoding
      // shows in the value. A broken or half mark leaves the bytes
      // Windows-1252; after a whole mark, whatever follows (another mark
      // included) is read in the mark's encoding.
      {"half_a_utf8_mark_then_ansi_text", "\xef\xbb[S]\nk=\xc3\xa9\x80\n", u"", u"k",
       u"\u00c3\u00a9\u20ac"},
      {"half_a_utf16le_mark_then_ansi_text", "\xff[S]\nk=\xc3\xa9\x80\n", u"", u"k",
       u"\u00c3\u00a9\u20ac"},
      {"half_a_utf16be_mark_then_ansi_text", "\xfe[S]\nk=\xc3\xa9\x80\n", u"", u"k",
       u"\u00c3\u00a9\u20ac"},
      {"late_utf16le_mark_in_ansi", "[S]\nk=\xff\xfe\xe9\n", u"S", u"k", u"\u00ff\u00fe\u00e9"},
      {"two_utf8_marks_then_utf8_text", "\xef\xbb\xbf\xef\xbb\xbf[S]\nk=\xc3\xa9\xe2\x82\xac\n",
       u"", u"k", u"\u00e9\u20ac"},
      {"utf8_mark_then_utf16_mark_then_utf8_text",
       "\xef\xbb\xbf\xff\xfe[S]\nk=\xc3\xa9\xe2\x82\xac\n", u"", u"k", u"\u00e9\u20ac"},
      {"utf32_mark_then_utf16_text", "\xff\xfe\0\0"s + Utf16Le(u"\nk=\u00e9\u20ac\n", false), u"",
       u"k", u"\u00e9\u20ac"},
      {"utf16be_mark_then_a_utf8_mark_as_text", Utf16Be(u"\ufeff\nk=\u00e9\u20ac\n"), u"", u"k",
       u"\u00e9\u20ac"},

      // White space: TAB, VT, FF, SUB and space, around names and values.
      {"value_trimmed",
       "[S]\nk= \t\x0b\x0c\x1a"
       "abc \t\x0b\x0c\x1a\n",
       u"S", u"k", u"abc"},
      {"value_inner_blanks_kept",
       "[S]\nk=a \t b\x1a"
       "c\n",
       u"S", u"k",
       u"a \t b\x1a"
       "c"},
      {"value_no_break_space_kept",
       "[S]\nk=\xa0"
       "abc\xa0\n",
       u"S", u"k", u"\u00a0abc\u00a0"},
      {"value_unit_1f_kept",
       "[S]\nk=\x1f"
       "abc\n",
       u"S", u"k",
       u"\x1f"
       "abc"},
      {"names_trimmed", " \t[ \x1aS\t ]\x0b\n\x0c k \x1a= v\n", u"S", u"k", u"v"},
      {"query_names_trimmed", "[S]\nk=v\n", u"\x1a S\t", u"\r\nk\x0b", u"v"},
      {"value_of_blanks_is_empty", "[S]\nk= \t \n", u"S", u"k", u"", false, 520, D},
      {"value_very_long_blank_run",
       "[S]\nk=" + std::string(70000, ' ') + "x" + std::string(70000, '\t') + "\n", u"S", u"k",
       u"x"},

      // Quotes: one matching pair, double or single, after trimming.
      {"quotes_double", "[S]\nk=\"abc\"\n", u"S", u"k", u"abc", true},
      {"quotes_single", "[S]\nk='abc'\n", u"S", u"k", u"abc", true},
      {"quotes_mismatched", "[S]\nk=\"abc'\n", u"S", u"k", u"\"abc'"},
      {"quotes_single_unit", "[S]\nk=\"\n", u"S", u"k", u"\""},
      {"quotes_empty_pair", "[S]\nk=\"\"\n", u"S", u"k", u"", true},
      {"quotes_keep_inner_spaces", "[S]\nk=  \" spaced \"  \n", u"S", u"k", u" spaced ", true},
      {"quotes_only_the_outer_pair", "[S]\nk=\"\"a\"\"\n", u"S", u"k", u"\"a\"", true},
      {"quotes_open_only", "[S]\nk=\"abc\n", u"S", u"k", u"\"abc"},
      {"quotes_close_only", "[S]\nk=abc\"\n", u"S", u"k", u"abc\""},
      {"quotes_of_the_other_kind_inside", "[S]\nk='\"'\n", u"S", u"k", u"\"", true},

      // No comments: ';' and '#' lines are keys, text after a value is value.
      {"semicolon_line_is_a_key", "[S]\n;k=c\n", u"S", u"k", D, false, 520, D},
      {"semicolon_key_read", "[S]\n;k=c\nk=v\n", u"S", u";k", u"c"},
      {"hash_key_read", "[S]\n#k=c\n", u"S", u"#k", u"c"},
      {"semicolon_section_line_is_a_key", ";[S]\nk=v\n", u"S", u"k", D, false, 520, D},
      {"inline_comment_is_value", "[S]\nk=v ;comment\n", u"S", u"k", u"v ;comment"},

      // Duplicates: the first section of a name is the only one searched, and
      // in it the first key counts.
      {"duplicate_section_first_wins", "[S]\nk=1\n[T]\nk=2\n[S]\nk=3\n", u"S", u"k", u"1"},
      {"duplicate_sections_not_merged", "[S]\nk=1\n[s]\nj=4\n", u"S", u"j", D, false, 520, D},
      {"duplicate_key_first_wins", "[S]\nk=1\nK=2\n", u"S", u"K", u"1"},
      {"case_varied_names", "[CoMmOn]\ncompatibleINSTALL=x\n", u"Common", u"CompatibleInstall",
       u"x"},

      // A line without '=' is a key without a value: it gives the default and
      // hides a later key of the name.
      {"key_without_value", "[S]\nk\n", u"S", u"k", D, false, 520, D},
      {"key_without_value_hides_later", "[S]\n k \nk=v\n", u"S", u"k", D, false, 520, D},
      {"empty_value_is_no_default", "[S]\nk=\n", u"S", u"k", u"", false, 520, D},
      {"first_equals_splits", "[S]\na=b=c\n", u"S", u"a", u"b=c"},
      {"equals_after_blank", "[S]\nk= =v\n", u"S", u"k", u"=v"},
      {"empty_key_name", "[S]\n=x\n", u"S", u"", u"x"},
      {"empty_key_name_queried_blank", "[S]\n \t= x \n", u"S", u" ", u"x"},
      {"quoted_key_name_is_literal", "[S]\n\"k\"=v\n", u"S", u"\"k\"", u"v"},

      // Line ends.
      {"no_final_line_end", "[S]\nk=v", u"S", u"k", u"v"},
      {"cr_only", "[S]\rk=v\rj=w", u"S", u"j", u"w"},
      {"crlf", "[S]\r\nk=v\r\nj=w\r\n", u"S", u"k", u"v"},
      {"lfcr", "[S]\n\rk=v\n\rj=w", u"S", u"j", u"w"},
      {"cr_ends_the_value", "[S]\nk=\rabc\n", u"S", u"k", u"", false, 520, D},

      // Section lines.
      {"keys_before_any_section", "k=top\n[S]\nk=v\n", u"", u"k", u"top"},
      {"empty_section_name_is_the_top", "[]\nk=v\n", u"", u"k", D, false, 520, D},
      {"empty_section_line_ends_a_section", "[A]\n[]\nk=v\n", u"A", u"k", D, false, 520, D},
      {"text_after_bracket_ignored", "[S] junk=1\nk=v\n", u"S", u"k", u"v"},
      {"text_after_bracket_is_no_key", "[S]k=w\n", u"S", u"k", D, false, 520, D},
      {"last_bracket_ends_the_name", "[S]x]\nk=v\n", u"S]x", u"k", u"v"},
      {"bracket_name", "[A]\n[]]\nk=v\n", u"]", u"k", u"v"},
      {"open_bracket_line_is_a_key", "[A]\n[S=x\n", u"A", u"[S", u"x"},
      {"open_bracket_line_leaves_section", "[A]\n[S\nk=v\n", u"A", u"k", u"v"},
      {"open_bracket_line_no_section", "[A]\n[S\nk=v\n", u"S", u"k", D, false, 520, D},
      {"bracketed_key_line_is_a_section", "[A]\n[k=x]\nk=v\n", u"A", u"[k", D, false, 520, D},
      {"next_section_ends_the_search", "[S]\n[T]\nk=v\n", u"S", u"k", D, false, 520, D},
      {"blank_lines_between", "[S]\n\n\n   \n\t\n\x0c\nk=v\n", u"S", u"k", u"v"},

      // NUL units end names and values; the line goes on.
      {"nul_ends_value", "[S]\nk=abc\0def\nj=x\n"s, u"S", u"k", u"abc"},
      {"nul_keeps_later_lines", "[S]\nk=abc\0def\nj=x\n"s, u"S", u"j", u"x"},
      {"nul_ends_key_name", "[S]\nk\0 x=v\n"s, u"S", u"k", u"v"},
      {"nul_ends_section_name", "[S\0]\nk=v\n"s, u"S", u"k", u"v"},
      {"nul_after_blank_keeps_blank", "[S]\nk=abc \0 \n"s, u"S", u"k", u"abc "},
      {"nul_before_closing_quote", "[S]\nk=\"abc\0\"\n"s, u"S", u"k", u"\"abc"},
      {"nul_after_quotes", "[S]\nk=\"\"\0\n"s, u"S", u"k", u"", true},
      {"nul_first_in_value", "[S]\nk= \0abc\n"s, u"S", u"k", u""},
      {"nul_first_in_line_is_empty_key", "[S]\n\0=z\n"s, u"S", u"", u"z"},
      {"nul_before_section_line", "\0[S]\nk=v\n"s, u"", u"k", u"v"},
      {"nul_in_section_name_after_blank", "[S \0 x]\nk=v\n"s, u"S", u"k", D, false, 520, D},
      {"nul_utf16", Utf16Le(u"[S]\nk=a"s + u'\0' + u"b\nj=c\n"), u"S", u"j", u"c"},

      // Letter case: only ASCII letters are folded.
      {"ascii_case_folded", "[sEcTiOn]\nKeY=v\n", u"SeCtIoN", u"kEy", u"v"},
      {"latin1_case_not_folded", "[\xc9]\n\xc9=1\n", u"\u00e9", u"\u00c9", D, false, 520, D},
      {"latin1_exact", "[\xc9]\n\xc9=1\n", u"\u00c9", u"\u00c9", u"1"},
      {"kelvin_sign_not_k", Utf16Le(u"[S]\n\u212a=1\nk=2\n"), u"S", u"K", u"2"},
      {"dotless_i_not_i", Utf16Le(u"[S]\n\u0131=1\n"), u"S", u"I", D, false, 520, D},
      {"no_ignorable_units", Utf16Le(u"[S]\nab=1\n"), u"S", u"a\u00adb", D, false, 520, D},

      // Long lines and values; the result is cut to the buffer.
      {"value_519", "[S]\nk=" + Letters(519) + "\n", u"S", u"k", Letters16(519)},
      {"value_600_cut", "[S]\nk=" + Letters(600) + "\n", u"S", u"k", Letters16(519)},
      {"value_100000_cut", "[S]\nk=" + Letters(100000) + "\n", u"S", u"k", Letters16(519)},
      {"quoted_518", "[S]\nk=\"" + Letters(518) + "\"\n", u"S", u"k", Letters16(518), true},
      {"quoted_519", "[S]\nk=\"" + Letters(519) + "\"\n", u"S", u"k", Letters16(519), false, 520,
       u"", "the first 518 units: one fewer than fit"},
      {"quoted_520_cut", "[S]\nk=\"" + Letters(520) + "\"\n", u"S", u"k", Letters16(519)},
      {"open_quote_600_cut", "[S]\nk=\"" + Letters(600) + "\n", u"S", u"k", u"\"" + Letters16(518)},
      {"long_key_name", "[S]\n" + Letters(5000) + "=v\n", u"S", Letters16(5000), u"v"},
      {"long_section_name", "[" + Letters(5000) + "]\nk=v\n", Letters16(5000), u"k", u"v"},
      {"long_name_prefix_no_match", "[S]\n" + Letters(5000) + "=v\n", u"S", Letters16(4999), D,
       false, 520, D},
      {"buffer_of_one", "[S]\nk=abc\n", u"S", u"k", u"", false, 1},
      {"buffer_of_two", "[S]\nk=abc\n", u"S", u"k", u"a", false, 2},
      {"quoted_buffer_short", "[S]\nk=\"abcdef\"\n", u"S", u"k", u"abc", false, 4},
      {"quoted_buffer_exact", "[S]\nk=\"abcdef\"\n", u"S", u"k", u"abcdef", false, 7, u"",
       "abcde: one fewer than fit"},
      {"quoted_buffer_room", "[S]\nk=\"abcdef\"\n", u"S", u"k", u"abcdef", true, 9},
      {"quoted_empty_buffer_of_one", "[S]\nk=\"\"\n", u"S", u"k", u"", false, 1, u"",
       "empty, and a NUL written before the buffer"},

      // The default: trailing spaces dropped (not the first unit), then quotes.
      {"default_trailing_spaces", "[S]\n", u"S", u"k", u"DEF", false, 520, u"DEF  "},
      {"default_leading_spaces_kept", "[S]\n", u"S", u"k", u"  DEF", false, 520, u"  DEF  "},
      {"default_single_space_kept", "[S]\n", u"S", u"k", u" ", false, 520, u"   "},
      {"default_tab_kept", "[S]\n", u"S", u"k", u"DEF\t", false, 520, u"DEF\t "},
      {"default_quoted", "[S]\n", u"S", u"k", u"DEF", true, 520, u"\"DEF\" "},
      {"default_cut", "[S]\n", u"S", u"k", u"DE", false, 3, u"DEFG"},
      {"default_for_key_without_value", "[S]\nk\n", u"S", u"k", u"q", true, 520, u"'q'"},
  };
  // UTF-8 sequences one by one, between 'x' and 'y'.
  const struct {
    const char* name;
    const char* bytes;
    std::u16string units;
  } sequences[] = {
      {"utf8_lone_continuation", "\x80", u"\ufffd"},
      {"utf8_c1_lead", "\xc1\xbf", u"\ufffd\ufffd"},
      {"utf8_lead_before_ascii", "\xc2\x41", u"\ufffdA"},
      {"utf8_two_units_max", "\xdf\xbf", u"\u07ff"},
      {"utf8_e0_overlong", "\xe0\x9f\xbf", u"\ufffd\ufffd"},
      {"utf8_e0_lowest", "\xe0\xa0\x80", u"\u0800"},
      {"utf8_three_cut_by_ascii", "\xe2\xa0\x41", u"\ufffdA"},
      {"utf8_below_surrogates", "\xed\x9f\xbf", u"\ud7ff"},
      {"utf8_surrogate", "\xed\xa0\x80", u"\ufffd\ufffd"},
      {"utf8_ffff", "\xef\xbf\xbf", u"\uffff"},
      {"utf8_three_cut_by_lead", "\xe2\x80\xff", u"\ufffd\ufffd"},
      {"utf8_f0_overlong", "\xf0\x8f\xbf\xbf", u"\ufffd\ufffd\ufffd"},
      {"utf8_f0_lowest", "\xf0\x90\x80\x80", u"\U00010000"},
      {"utf8_beyond_10ffff", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd"},
      {"utf8_f5_lead", "\xf5\x80\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"utf8_fe", "\xfe", u"\ufffd"},
  };
  for (const auto& sequence : sequences) {
    cases.push_back({sequence.name, std::string("\xef\xbb\xbf[S]\nk=x") + sequence.bytes + "y\n",
                     u"S", u"k", u"x" + sequence.units + u"y"});
  }
  std::string latin;
  std::u16string latin_units;
  for (int byte = 0xA0; byte <= 0xFF; ++byte) {
    latin += static_cast<char>(byte);
    latin_units += static_cast<char16_t>(byte);
  }
  cases.push_back({"ansi_a0_to_ff", "[S]\nk=" + latin + "\n", u"S", u"k", latin_units});
  cases.push_back({"ansi_controls_kept",
                   "[S]\nk=a\x01\x02\x07\x08\x0e\x1b\x1f\x7f"
                   "b\n",
                   u"S", u"k",
                   u"a\x01\x02\x07\x08\x0e\x1b\x1f\x7f"
                   "b"});
  return cases;
}

}  // namespace

const std::vector<IniCase>& Cases() {
  static const std::vector<IniCase> cases = MakeCases();
  return cases;
}

}  // namespace ini_corpus
