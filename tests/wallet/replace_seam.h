// Makes the next replacements of a file fail, to test what a writer leaves behind.
#pragma once

namespace replace_seam
{
void fail_next(int count);
}
