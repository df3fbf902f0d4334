/*
 * Fills the placeholders that depend on the single record, starting from a copy of the level's
 * prepared format. Level word, user and host are put in earlier, when the format is parsed. The
 * format's flags tell which placeholders are present, so absent ones cost no search.
 */
#include <cstring>
#include <string>

#include "logging/dispatch.h"
#include "logging/log_format.h"
#include "logging/logger.h"
#include "logging/storage.h"

namespace el::base
{
using utils::Str;

std::string DefaultLogBuilder::build(const LogMessage *logMessage, bool appendNewLine) const
{
  Logger *logger = logMessage->logger();
  TypedConfigurations *typed = logger->typedConfigurations();
  const LogFormat *format = &typed->logFormat(logMessage->level());
  std::string line = format->format();
  Storage *storage = Storage::getELPP();
  constexpr std::size_t kLimit = 100;
  // The 16 bytes beyond the limit leave room for the colon and line digits that %loc appends to
  // the name.
  char buffer[kLimit + 16];

  if (format->hasFlag(FormatFlags::AppName))
    Str::replaceFirstWithEscape(line, "%app", logger->parentApplicationName());
  if (format->hasFlag(FormatFlags::ThreadId))
    Str::replaceFirstWithEscape(line, "%thread", storage->getThreadName(currentThreadId()));
  if (format->hasFlag(FormatFlags::DateTime))
    Str::replaceFirstWithEscape(
        line, "%datetime",
        utils::DateTime::getDateTime(format->dateTimeFormat().c_str(), &typed->subsecondPrecision(logMessage->level())));
  if (format->hasFlag(FormatFlags::Function))
    Str::replaceFirstWithEscape(line, "%func", logMessage->func());
  const std::string &prefix = storage->vRegistry()->getFilenameCommonPrefix();
  if (format->hasFlag(FormatFlags::File))
  {
    // One buffer serves %file, %fbase and %loc, so it is emptied before each use.
    buffer[0] = '\0';
    utils::File::buildStrippedFilename(logMessage->file().c_str(), buffer, prefix, kLimit);
    Str::replaceFirstWithEscape(line, "%file", buffer);
  }
  if (format->hasFlag(FormatFlags::FileBase))
  {
    buffer[0] = '\0';
    utils::File::buildBaseFilename(logMessage->file(), buffer, kLimit, "/");
    Str::replaceFirstWithEscape(line, "%fbase", buffer);
  }
  // Prepared outside the %line test because %loc needs the digits too.
  char lineDigits[16] = "";
  Str::convertAndAddToBuff(logMessage->line(), 8, lineDigits, lineDigits + sizeof lineDigits, false);
  if (format->hasFlag(FormatFlags::Line))
    Str::replaceFirstWithEscape(line, "%line", lineDigits);
  if (format->hasFlag(FormatFlags::Location))
  {
    buffer[0] = '\0';
    utils::File::buildStrippedFilename(logMessage->file().c_str(), buffer, prefix, kLimit);
    std::strcat(buffer, ":");
    std::strcat(buffer, lineDigits);
    Str::replaceFirstWithEscape(line, "%loc", buffer);
  }
  // On other levels %vlevel stays in the line as text. Only the last digit is shown, so 12 prints
  // as 2.
  if (logMessage->level() == Level::Verbose && format->hasFlag(FormatFlags::VerboseLevel))
    Str::replaceFirstWithEscape(line, "%vlevel", std::to_string(logMessage->verboseLevel() % 10));
  // Comes after the other built-in placeholders, so a message that contains "%line" is not
  // rewritten by them.
  if (format->hasFlag(FormatFlags::LogMessage))
    Str::replaceFirstWithEscape(line, "%msg", logMessage->message());
  // Custom specifiers have no flag and are tried on every record, after the message has been
  // inserted.
  storage->forEachCustomFormatSpecifier([&](const CustomFormatSpecifier &specifier) {
    Str::replaceFirstWithEscape(line, specifier.formatSpecifier(), specifier.resolver()(logMessage));
  });
  if (appendNewLine)
    line.push_back('\n');
  return line;
}
}  // namespace el::base
