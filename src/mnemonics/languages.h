// The thirteen built-in word lists. Each constructor (a generated unit,
// language_<name>.cpp) fills the list and builds the maps; take the shared
// object through Singleton<T>::instance().
#pragma once

#include <iterator>

#include "mnemonics/language_base.h"

namespace Language
{
class German : public Base
{
public:
  German();
};

class English : public Base
{
public:
  English();
};

class Spanish : public Base
{
public:
  Spanish();
};

class French : public Base
{
public:
  French();
};

class Italian : public Base
{
public:
  Italian();
};

class Dutch : public Base
{
public:
  Dutch();
};

class Portuguese : public Base
{
public:
  Portuguese();
};

class Russian : public Base
{
public:
  Russian();
};

class Japanese : public Base
{
public:
  Japanese();
};

class Chinese_Simplified : public Base
{
public:
  Chinese_Simplified();
};

class Esperanto : public Base
{
public:
  Esperanto();
};

class Lojban : public Base
{
public:
  Lojban();
};

class EnglishOld : public Base
{
public:
  EnglishOld();
};
}  // namespace Language
