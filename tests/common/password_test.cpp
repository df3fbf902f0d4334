/*
 * Tests password entry from a terminal and from a pipe, the parsing of login text, and the wiping
 * of password memory. Prompting reads the process's standard input, so those tests run it in a
 * child process and compare a short text report that the child sends back. On the terminal the
 * parent waits for each prompt before typing, then checks both the report and what was shown on
 * screen. The parsing and container tests run directly in the test process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <string>

#include "common/password.h"
#include "pty_child.h"
#include "hoxa/hex.h"

namespace
{
// Copies by length, so the comparison covers the full content even if it holds a zero byte.
std::string text(const hoxa::wipeable_string &w)
{
  return std::string(w.data(), w.size());
}

// What a prompting child reports back: the password in hex or "none", then
// whatever the child wants to add.
std::string describe(const std::optional<tools::password_container> &entered)
{
  // A refused entry must differ from an empty password, whose hex form is the empty string.
  if (!entered)
    return "none";
  return hoxa::to_hex::string(hoxa::to_byte_span(text(entered->password())));
}

// Runs in the child. It compares the terminal's local and input flags from before and after the
// prompt, echo being one of the local flags, so a prompt that leaves them altered reports
// "changed".
std::string prompt_and_report(bool verify)
{
  termios before{};
  ::tcgetattr(STDIN_FILENO, &before);
  const auto entered = tools::password_container::prompt(verify, "Wallet password", true);
  termios after{};
  ::tcgetattr(STDIN_FILENO, &after);
  const bool restored = before.c_lflag == after.c_lflag && before.c_iflag == after.c_iflag;
  return describe(entered) + (restored ? " restored" : " changed");
}
}  // namespace

TEST(password_tty, no_echo_backspace_rules_and_cr)
{
  test_child::tty_child child{[] { return prompt_and_report(false); }};
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.expect_prompt("Wallet password: "));
  // DEL and Backspace each remove a whole character; LF is kept; CR ends.
  child.type(std::string("\x7f" "a\xe2\x82\xac\x7f" "b\xc3\xa9\x08" "c\nd\re"));
  // Traced through: the first DEL finds nothing to remove, the second takes all three bytes of the
  // euro sign, and Backspace takes both bytes of the accented letter. The "e" after CR is not part
  // of the entry, which leaves "abc", LF and "d".
  const std::string report = child.finish();
  EXPECT_EQ(hoxa::to_hex::string(hoxa::to_byte_span("abc\nd")) + " restored", report);
  // The typed text is missing from the screen output, which shows that echo was off.
  EXPECT_EQ("Wallet password: \r\n", child.output);
}

TEST(password_tty, confirm_loop_until_entries_match)
{
  test_child::tty_child child{[] { return prompt_and_report(true); }};
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.expect_prompt("Wallet password: "));
  child.type("one\r");
  ASSERT_TRUE(child.expect_prompt("Confirm password: "));
  child.type("two\r");
  // A mismatch starts over from the first prompt instead of asking only for the confirmation
  // again.
  ASSERT_TRUE(child.expect_prompt("Passwords do not match! Please try again.\r\nWallet password: "));
  child.type("\r");
  // "Confirm password: " alone was already shown in the first round, so the text before it is
  // included to identify the second.
  ASSERT_TRUE(child.expect_prompt("match! Please try again.\r\nWallet password: \r\nConfirm password: "));
  child.type("\r");
  // Two empty entries match and are accepted: the hex part is empty, not "none".
  EXPECT_EQ(" restored", child.finish());
  EXPECT_EQ("Wallet password: \r\nConfirm password: \r\nPasswords do not match! Please try again.\r\n"
            "Wallet password: \r\nConfirm password: \r\n",
            child.output);
}

TEST(password_tty, entry_ends_at_1023_bytes)
{
  test_child::tty_child child{[] { return prompt_and_report(false); }};
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.expect_prompt("Wallet password: "));
  // 1022 bytes fit, the two-byte character after them does not.
  child.type(std::string(1022, 'p') + "\xc3\xa9" + "tail\r");
  // The entry is cut at 1022 bytes, because adding two more would make 1024 and a character is
  // never split.
  const std::string report = child.finish();
  EXPECT_EQ(hoxa::to_hex::string(hoxa::to_byte_span(std::string(1022, 'p'))) + " restored", report);
  // No line break follows the prompt, as the entry ended at the limit and not at CR.
  EXPECT_EQ("Wallet password: ", child.output);
}

namespace
{
// Runs prompt with standard input fed from a pipe; reports the password and
// the next character left in the stream.
std::string piped_prompt(const std::string &input)
{
  // One pipe carries the input to the child, the other brings the report back. Each side closes
  // the ends it does not use, as a reader sees end of file only when no writer is left.
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
    return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    ::dup2(to_child[0], STDIN_FILENO);
    ::close(to_child[0]);
    ::close(to_child[1]);
    ::close(from_child[0]);
    // Verification is requested, yet a single line is enough when the input is not a terminal.
    const auto entered = tools::password_container::prompt(true, "Password", true);
    // The next character shows exactly how much input the prompt consumed.
    const int next = std::cin.get();
    const std::string report =
      describe(entered) + (next == EOF ? std::string(" eof") : " next=" + std::to_string(next));
    (void)!::write(from_child[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  (void)!::write(to_child[1], input.data(), input.size());
  ::close(to_child[1]);
  const std::string report = test_child::read_all(from_child[0]);
  ::close(from_child[0]);
  ::waitpid(pid, nullptr, 0);
  return report;
}
}  // namespace

TEST(password_piped, one_line_without_prompt_text)
{
  const auto hex = [](const std::string &s) { return hoxa::to_hex::string(hoxa::to_byte_span(s)); };
  const std::string full(1024, 'k');
  // The numbers are character codes: 114 is "r", the start of the second line; 10 is the LF left
  // behind when CR ends the entry; 122 is the "z" that did not fit after 1024 bytes. Empty input
  // gives an empty password, not a refusal.
  const std::pair<std::string, std::string> rows[] = {
    {"", " eof"},
    {"secret\nrest", hex("secret") + " next=114"},
    {"pw\r\n", hex("pw") + " next=10"},
    {full, hex(full) + " eof"},
    {full + "z", hex(full) + " next=122"},
    {"no newline", hex("no newline") + " eof"},
  };
  for (const auto &r : rows)
    EXPECT_EQ(r.second, piped_prompt(r.first)) << r.first.substr(0, 20);
}

TEST(login, parse_splits_at_first_colon)
{
  struct row
  {
    std::string text;
    bool prompted;
    std::string user, password;
  };
  // A colon settles the password even when nothing follows it, so "user:" does not prompt, while
  // "alone" and the empty text do.
  const row rows[] = {
    {"user:pass", false, "user", "pass"}, {"user:", false, "user", ""},       {":pass", false, "", "pass"},
    {"a:b:c", false, "a", "b:c"},         {"alone", true, "alone", "asked"}, {"", true, "", "asked"},
  };
  for (const row &r : rows)
  {
    bool prompted = false;
    bool verify_seen = false;
    std::string input = r.text;
    const auto parsed = tools::login::parse(std::move(input), true,
                                            [&](bool verify)
                                            {
                                              prompted = true;
                                              verify_seen = verify;
                                              return std::optional<tools::password_container>{
                                                tools::password_container{std::string("asked")}};
                                            });
    ASSERT_TRUE(parsed) << r.text;
    EXPECT_EQ(r.prompted, prompted) << r.text;
    // The verify argument must reach the callback as true; it stays false in rows where the
    // callback is not called.
    EXPECT_EQ(r.prompted, verify_seen) << r.text;
    EXPECT_EQ(r.user, parsed->username);
    EXPECT_EQ(r.password, text(parsed->password.password()));
    EXPECT_TRUE(input.empty());
  }

  // When the prompt yields nothing, parsing fails and the caller's string is left as it was.
  std::string lonely = "nobody";
  EXPECT_FALSE(tools::login::parse(std::move(lonely), false, [](bool) { return std::nullopt; }));
  EXPECT_EQ("nobody", lonely);
}

TEST(password_container, holds_and_wipes_sources)
{
  std::string source(40, 'z');
  // The address is taken before the move so that the original bytes can be examined afterwards; an
  // empty string alone would not show that they were overwritten.
  const char *block = source.data();
  tools::password_container held{std::move(source)};
  EXPECT_EQ(std::string(40, 'z'), text(held.password()));
  EXPECT_TRUE(source.empty());
  EXPECT_TRUE(std::all_of(block, block + 40, [](char c) { return c == 0; }));

  tools::password_container moved{std::move(held)};
  // Moving a container has to empty the source, so that the password is held in one place only.
  EXPECT_TRUE(held.password().empty());
  EXPECT_EQ(40u, moved.password().size());
}
