// Colours of the text the program prints on its console. Nothing is
// coloured unless standard output is a terminal and NO_COLOR is empty.
#pragma once

namespace hoxa
{
// 0 default, 1 white, 2 red, 3 green, 4 blue (always bright), 5 cyan,
// 6 magenta, 7 yellow; any other code leaves the console alone.
void set_console_color(int color, bool bright);
void reset_console_color();
bool is_stdout_a_tty();
bool is_nocolor();
}  // namespace hoxa

// True when standard output is a terminal, which shows escape sequences.
bool EnableVTMode();
