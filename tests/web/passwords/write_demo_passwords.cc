// Writes the example site's password file: write_demo_passwords <path of Passwrd>.
// The settings are this process's formpost settings (FORMPOST_SETTINGS, else the defaults).
#include <cstdio>
#include <fstream>
#include <iostream>

#include "formpost/settings.h"
#include "tests/web/passwords/demo_password_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_demo_passwords <path of Passwrd>\n";
    return 2;
  }
  const toolkit::SettingsRead<formpost::FormpostSettings> read = formpost::ReadFormpostSettings();
  if (!read.settings) {
    std::cerr << "settings error: " << read.error << "\n";
    return 1;
  }
  const std::string bytes = sitedemo::DemoPasswordFile(*read.settings);
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file ? 0 : 1;
}
