// Whether the program is the user's active application: notes of strangers
// play on their own only then. Test programs link an answer of their own.
#pragma once

namespace vorn_foreground
{
bool active();
}
