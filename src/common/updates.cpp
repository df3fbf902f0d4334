/*
 * Finds the newest published release in DNS TXT records and builds its download address.
 * check_updates loads the records and hands them to find_newest_update, which splits each at its
 * colons, drops malformed ones and those for another software or build tag, and keeps the highest
 * version with its hash. get_update_url only joins strings and takes the version from its caller.
 */
#include "common/updates.h"

#include "common/dns_utils.h"
#include "common/formatting.h"
#include "logging/log.h"

#define UPDATES_CATEGORY "updates"

namespace
{
// Seven names of the release update service; a record counts only when a
// majority of them publish it with a validated answer.
const std::vector<std::string> &update_domains()
{
  static const std::vector<std::string> dns_urls = {
    "updates.vorn-htp.org",     "updates.vorn-htp.net",     "updates.vorn-htp.com", "updates.vorn-htp.io",
    "updatecheck.vorn-htp.org", "updatecheck.vorn-htp.net", "updatecheck.vorn-htp.com",
  };
  return dns_urls;
}

const char DOWNLOAD_BASE[] = "https://downloads.vorn-htp.org/";
const char UPDATE_BASE[] = "https://updates.vorn-htp.org/";

// Empty fields are kept: "a::b" gives three fields, and an empty record gives one empty field, so
// the field count checked by the caller is exact.
std::vector<std::string> split_fields(const std::string &record)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;)
  {
    const size_t colon = record.find(':', start);
    fields.push_back(record.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos)
      return fields;
    start = colon + 1;
  }
}

bool is_release_hash(const std::string &hash)
{
  if (hash.size() != 64)
    return false;
  for (const char c : hash)
  {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum)
      return false;
  }
  return true;
}
}  // namespace

namespace tools
{
// version and hash double as the running best. Their incoming values are ignored, because nothing
// is compared until found is set, and they stay untouched when the result is false.
bool find_newest_update(const std::vector<std::string> &records, const std::string &software,
                        const std::string &buildtag, std::string &version, std::string &hash)
{
  bool found = false;
  for (const auto &record : records)
  {
    const std::vector<std::string> fields = split_fields(record);
    if (fields.size() != 4)
    {
      MLOG_WARNING(UPDATES_CATEGORY, "Updates record does not have 4 fields: " << record);
      continue;
    }
    if (fields[0] != software || fields[1] != buildtag)
      continue;
    if (!is_release_hash(fields[3]))
    {
      MLOG_WARNING(UPDATES_CATEGORY, "Invalid hash: " << fields[3]);
      continue;
    }
    if (found)
    {
      // A positive result means the version already held is newer, so the order of the records
      // does not matter: with 2.0 held, a later record for 1.9 is skipped.
      const int cmp = vercmp(version.c_str(), fields[2].c_str());
      if (cmp > 0)
        continue;
      if (cmp == 0 && hash != fields[3])
        MLOG_WARNING(UPDATES_CATEGORY, "Two matches found for " << software << " version " << version << " on "
                                                                << buildtag);
    }
    version = fields[2];
    hash = fields[3];
    MLOG_INFO(UPDATES_CATEGORY, "Found new version " << version << " with hash " << hash);
    found = true;
  }
  return found;
}

bool check_updates(const std::string &software, const std::string &buildtag, std::string &version,
                   std::string &hash)
{
  MLOG_DEBUG(UPDATES_CATEGORY, "Checking updates for " << buildtag << " " << software);
  std::vector<std::string> records;
  // False covers both a failed lookup and a lookup without a matching record.
  if (!dns_utils::load_txt_records_from_dns(records, update_domains()))
    return false;
  return find_newest_update(records, software, buildtag, version, hash);
}

std::string get_update_url(const std::string &software, const std::string &subdir, const std::string &buildtag,
                           const std::string &version, bool user)
{
  const char *extension = ".zip";
  // Only the start of the tag decides the extension. Software "foo", subdir "cli", tag "source"
  // and version "1.2" end in cli/foo-source-v1.2.tar.bz2.
  if (buildtag.compare(0, 6, "source") == 0)
    extension = ".tar.bz2";
  else if (buildtag.compare(0, 8, "install-") == 0)
    extension = ".exe";

  std::string url = user ? DOWNLOAD_BASE : UPDATE_BASE;
  if (!subdir.empty())
    url += subdir + "/";
  return url + software + "-" + buildtag + "-v" + version + extension;
}
}  // namespace tools
