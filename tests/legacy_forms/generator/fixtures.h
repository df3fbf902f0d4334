// The generator's list of fixtures and the helpers that add to it. The list is
// filled by several files, each compiling the writers of its own records, so
// that the pieces compile in parallel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/archive/binary_oarchive.hpp>
#include "portable_binary_oarchive.hpp"

#include "legacy_forms/generator/sample.h"
#include "legacy_forms/generator/savers.h"
#include "legacy_forms/generator/savers_construction.h"

namespace fixture_gen
{
struct fixture
{
  std::string name;
  std::function<void(boost::archive::binary_oarchive &)> native;
  std::function<void(portable_binary_oarchive &)> portable;
};
using fixture_list = std::vector<fixture>;

template <class F> void add(fixture_list &out, std::string name, F f)
{
  out.push_back({std::move(name), f, f});
}

template <class T, unsigned Low, unsigned... I>
void add_versions(fixture_list &out, const std::string &name, const T &value, std::integer_sequence<unsigned, I...>)
{
  (add(out, name + "_v" + std::to_string(Low + I),
       [value](auto &a) {
         const at_version<T, Low + I> w{&value};
         a << w;
       }),
   ...);
}

template <unsigned Low, unsigned High, class T>
void add_versions(fixture_list &out, const std::string &name, const T &value)
{
  add_versions<T, Low>(out, name, value, std::make_integer_sequence<unsigned, High - Low + 1>{});
}

// Owned outputs, address book, payments and transfers.
void add_records(fixture_list &out);
// RingCT parts, sources, multisig parts, construction data, pending transactions.
void add_construction(fixture_list &out);
// Signing sets, multisig infos, output exports and reserve proofs.
void add_sets(fixture_list &out);
// Damaged records the readers must refuse.
void add_damaged(fixture_list &out);
// Whole caches, one per older form.
void add_caches(fixture_list &out);
} // namespace fixture_gen
