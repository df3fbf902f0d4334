# Sourced by scripts/local-chain.sh and its tests.
# The first line of a file another process is writing, once it is whole: a
# line may reach the file in several writes (a Python program run with
# PYTHONUNBUFFERED writes a printed line word by word), so a file that is not
# empty may hold only the start of a number. Fails while the first line has
# no newline yet.
whole_line() {
  local line
  IFS= read -r line 2> /dev/null < "$1" || return 1
  printf '%s\n' "$line"
}
