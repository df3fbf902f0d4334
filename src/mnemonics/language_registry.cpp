/*
 * Keeps two fixed orders of the same shared language objects: one for choosing a language by name,
 * one for recognising a typed phrase. The second also has the old English list, so a phrase in it
 * can be decoded, but the list cannot be picked for a new phrase. Each order is built on first
 * use, which constructs the languages it names that do not exist yet.
 */
#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"
#include "mnemonics/languages.h"

namespace crypto
{
namespace ElectrumWords
{
// The extern declaration in the header gives this constant external linkage; without that include,
// const would make it private to this unit.
const char old_language_name[] = "EnglishOld";

namespace
{
const std::vector<const Language::Base *> &registry()
{
  // If a language constructor throws, the vector stays unbuilt and the next call tries again;
  // languages already built are kept by their Singleton.
  static const std::vector<const Language::Base *> languages{
    &Language::Singleton<Language::German>::instance(),
    &Language::Singleton<Language::English>::instance(),
    &Language::Singleton<Language::Spanish>::instance(),
    &Language::Singleton<Language::French>::instance(),
    &Language::Singleton<Language::Italian>::instance(),
    &Language::Singleton<Language::Dutch>::instance(),
    &Language::Singleton<Language::Portuguese>::instance(),
    &Language::Singleton<Language::Russian>::instance(),
    &Language::Singleton<Language::Japanese>::instance(),
    &Language::Singleton<Language::Chinese_Simplified>::instance(),
    &Language::Singleton<Language::Esperanto>::instance(),
    &Language::Singleton<Language::Lojban>::instance(),
  };
  return languages;
}
}  // namespace

const std::vector<const Language::Base *> &detection_order()
{
  // The order matters to find_seed_language(): without a checksum, words present in both English
  // lists go to English rather than EnglishOld because it stands earlier.
  static const std::vector<const Language::Base *> languages{
    &Language::Singleton<Language::Chinese_Simplified>::instance(),
    &Language::Singleton<Language::English>::instance(),
    &Language::Singleton<Language::Dutch>::instance(),
    &Language::Singleton<Language::French>::instance(),
    &Language::Singleton<Language::Spanish>::instance(),
    &Language::Singleton<Language::German>::instance(),
    &Language::Singleton<Language::Italian>::instance(),
    &Language::Singleton<Language::Portuguese>::instance(),
    &Language::Singleton<Language::Japanese>::instance(),
    &Language::Singleton<Language::Russian>::instance(),
    &Language::Singleton<Language::Esperanto>::instance(),
    &Language::Singleton<Language::Lojban>::instance(),
    &Language::Singleton<Language::EnglishOld>::instance(),
  };
  return languages;
}

std::vector<const Language::Base *> get_language_list()
{
  return registry();
}

void get_language_list(std::vector<std::string> &names, bool english)
{
  for (const Language::Base *language : registry())
    names.push_back(english ? language->get_english_language_name() : language->get_language_name());
}

// Only native names are compared, so an English name is found only where both are the same text.
std::string get_english_name_for(const std::string &name)
{
  for (const Language::Base *language : registry())
    if (language->get_language_name() == name)
      return language->get_english_language_name();
  return "<language not found>";
}

bool is_valid_language(const std::string &name)
{
  for (const Language::Base *language : registry())
    if (language->get_language_name() == name || language->get_english_language_name() == name)
      return true;
  return false;
}
}  // namespace ElectrumWords
}  // namespace crypto
