// Instantiates a record's field list for the binary reader and writer.
#pragma once

#include "serialization/binary_archive.h"

#define WALLET_RECORD_INSTANTIATE(T)                                                                                   \
  template bool T::do_serialize_object(serialization::binary_archive<false> &);                                        \
  template bool T::do_serialize_object(serialization::binary_archive<true> &);
