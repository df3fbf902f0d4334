#include "common/os_version.h"

#include <sys/utsname.h>

#include <cstdio>

namespace tools
{
namespace
{
constexpr std::uint16_t arch_x64 = 9, arch_itanium = 6, arch_x86 = 0;

const char *edition_text(std::uint32_t edition)
{
  switch (edition)
  {
  case 1: return "Ultimate Edition";
  case 2: return "Home Basic Edition";
  case 3: return "Home Premium Edition";
  case 4:
  case 10: return "Enterprise Edition";
  case 6: return "Business Edition";
  case 7: return "Standard Edition";
  case 8: return "Datacenter Edition";
  case 9: return "Small Business Server";
  case 11: return "Starter Edition";
  case 12: return "Datacenter Edition (core installation)";
  case 13: return "Standard Edition (core installation)";
  case 14: return "Enterprise Edition (core installation)";
  case 15: return "Enterprise Edition for Itanium-based Systems";
  case 17: return "Web Server Edition";
  case 18: return "Cluster Server Edition";
  case 25: return "Small Business Server Premium Edition";
  case 48: return "Professional";
  default: return "";
  }
}

// The first suite bit that is set decides; the fallback when none is.
struct suite_choice
{
  std::uint16_t bit;
  const char *text;
};

template <std::size_t N>
const char *pick(std::uint16_t suite, const suite_choice (&choices)[N], const char *fallback)
{
  for (const suite_choice &c : choices)
    if (suite & c.bit)
      return c.text;
  return fallback;
}

std::string server_2003_text(const windows_version_record &r, bool workstation)
{
  std::string text;
  if (r.server_r2)
    text = "Windows Server 2003 R2, ";
  else if (r.suite_mask & 0x2000)
    text = "Windows Storage Server 2003";
  else if (r.suite_mask & 0x8000)
    text = "Windows Home Server";
  else if (workstation && r.architecture == arch_x64)
    text = "Windows XP Professional x64 Edition";
  else
    text = "Windows Server 2003, ";
  if (workstation)
    return text;
  if (r.architecture == arch_itanium)
    return text + pick(r.suite_mask,
                       {{0x80, "Datacenter Edition for Itanium-based Systems"},
                        {0x2, "Enterprise Edition for Itanium-based Systems"}},
                       "");
  if (r.architecture == arch_x64)
    return text + pick(r.suite_mask, {{0x80, "Datacenter x64 Edition"}, {0x2, "Enterprise x64 Edition"}},
                       "Standard x64 Edition");
  return text + pick(r.suite_mask,
                     {{0x4000, "Compute Cluster Edition"},
                      {0x80, "Datacenter Edition"},
                      {0x2, "Enterprise Edition"},
                      {0x400, "Web Edition"}},
                     "Standard Edition");
}

std::string product_text(const windows_version_record &r)
{
  const bool workstation = r.product_type == 1;
  if (r.major == 10)
    return r.minor == 0 ? (workstation ? "Windows 10 " : "Windows Server 2016 ") : "";
  if (r.major == 6)
  {
    std::string text;
    switch (r.minor)
    {
    case 0: text = workstation ? "Windows Vista " : "Windows Server 2008 "; break;
    case 1: text = workstation ? "Windows 7 " : "Windows Server 2008 R2 "; break;
    case 2: text = workstation ? "Windows 8 " : "Windows Server 2012 "; break;
    case 3: text = workstation ? "Windows 8.1 " : "Windows Server 2012 R2 "; break;
    default: break;
    }
    return text + edition_text(r.edition);
  }
  if (r.major == 5 && r.minor == 2)
    return server_2003_text(r, workstation);
  if (r.major == 5 && r.minor == 1)
    return std::string("Windows XP ") + ((r.suite_mask & 0x200) ? "Home Edition" : "Professional");
  if (r.major == 5 && r.minor == 0)
    return std::string("Windows 2000 ") +
           (workstation ? "Professional"
                        : pick(r.suite_mask, {{0x80, "Datacenter Server"}, {0x2, "Advanced Server"}}, "Server"));
  return std::string();
}
}  // namespace

std::string windows_version_text(const windows_version_record &record)
{
  if (record.platform_id != 2 || record.major <= 4)
  {
    std::printf("This sample does not support this version of Windows.\n");
    return std::string();
  }
  std::string text = "Microsoft " + product_text(record);
  if (!record.service_pack.empty())
    text += " " + record.service_pack;
  text += " (build " + std::to_string(record.build) + ")";
  if (record.major > 5)
  {
    if (record.architecture == arch_x64)
      text += ", 64-bit";
    else if (record.architecture == arch_x86)
      text += ", 32-bit";
  }
  return text;
}

std::string get_windows_version_display_string()
{
  return std::string();
}

std::string get_os_version_string()
{
  struct utsname name;
  if (uname(&name) != 0)
    return std::string();
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}
}  // namespace tools
