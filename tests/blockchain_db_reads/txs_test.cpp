#include "reads_store.h"
