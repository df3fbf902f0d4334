// Texts naming the operating system.
#pragma once

#include <cstdint>
#include <string>

namespace tools
{
// What the system reports about a Windows version, as the display text needs it.
struct windows_version_record
{
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platform_id = 2;  // 2: the NT family
  std::string service_pack;
  std::uint8_t product_type = 1;  // 1: workstation
  std::uint16_t suite_mask = 0;
  std::uint16_t architecture = 9;  // 9 x64, 6 Itanium, 0 x86
  std::uint32_t edition = 0;       // product type of the 6.x editions
  bool server_r2 = false;
};

// "Microsoft Windows 10  (build 19045), 64-bit" and the like; empty for versions too old.
std::string windows_version_text(const windows_version_record &record);

// Empty here: there is no Windows version to read.
std::string get_windows_version_display_string();

// The kernel's name, release and machine.
std::string get_os_version_string();
}  // namespace tools
