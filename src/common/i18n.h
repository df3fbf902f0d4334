// Translation of user-facing texts through one process-wide message table,
// loaded from a catalogue on disk or from the catalogues built into the program.
#pragma once

#include <string>

// The language named by LANG or LC_ALL, lower case; "en" when unusable.
std::string i18n_get_language();

// Loads base + "_" + language + ".qm" from the directory, else from the built-in
// set, then the same for the language before its first "_". 0 when a catalogue
// was read completely, -1 otherwise (what it stored before a failure stays).
int i18n_set_language(const char *directory, const char *base, std::string language = std::string());

// The translation of text in context, or text itself when there is none.
const char *i18n_translate(const char *text, const std::string &context);

namespace i18n_detail
{
// The built-in catalogue of that exact name.
bool find_embedded_file(const std::string &name, std::string &data);

// Adds the messages of one .qm image to the table; 0 when the whole image was read.
int parse_catalogue(const std::string &data);
}  // namespace i18n_detail
