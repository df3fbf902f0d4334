// The newest published release, from voted DNS update records, and its download address.
#pragma once

#include <string>
#include <vector>

namespace tools
{
// True when a release of `software` for `buildtag` is published; then version and hash hold it.
bool check_updates(const std::string &software, const std::string &buildtag, std::string &version,
                   std::string &hash);

// The newest release among update records "software:buildtag:version:hash".
bool find_newest_update(const std::vector<std::string> &records, const std::string &software,
                        const std::string &buildtag, std::string &version, std::string &hash);

std::string get_update_url(const std::string &software, const std::string &subdir, const std::string &buildtag,
                           const std::string &version, bool user);
}  // namespace tools
