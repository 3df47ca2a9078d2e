// A working directory with the site folder "site1" for formpost runs, and the texts its
// responses and posted-form files are made of.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formpost/passwords.h"
#include "tests/cgi/harness/harness.h"

namespace formposttest {

using Environment = std::vector<std::pair<std::string, std::string>>;
using cgitest::Crlf;

inline const std::string kHeader = Crlf("Content-type: text/html; charset=UTF-8\n\n");
inline const std::string kEndPage = Crlf("</body>\n</html>\n");
inline const std::string kInvalidUser = "<font size=5>Invalid User id/Password !</font>";
inline const std::string kFormPosted = "<font size=5>Form posted !</font>";
inline const std::string kCannotPost =
    "<font size=5>Can't post form - contact your web master !</font>";

inline std::string BeginPage(std::string_view title) {
  return Crlf(
      "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=UTF-8\"><title>" +
      std::string(title) + "</title></head><p>\n<body>\n");
}

// The whole "Posted" page around the given body text (the program's own text, LF line ends).
inline std::string PostedPage(std::string_view body) {
  return kHeader + BeginPage("Posted") + Crlf(body) + kEndPage;
}

// The posted-form file of the given entries (UTF-8) and REMOTE_HOST value.
inline std::string PostedFile(const std::vector<std::string>& entries, std::string_view host = "") {
  std::string text;
  for (const std::string& entry : entries) text += "<HTML_INPUT>" + entry + "</HTML_INPUT>\n\r";
  text += "<HTML_INPUT>REMOTE_HOST=" + std::string(host) + "</HTML_INPUT>\n\r";
  return cgitest::Utf16LeFromUtf8(text);
}

inline std::string Utf8(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The password forms with the default settings.
inline const formpost::Passwords& DefaultPasswords() {
  static const formpost::Passwords passwords{formpost::FormpostSettings()};
  return passwords;
}

class FormpostTest : public testing::Test {
 protected:
  // The site folder is there, as its owner made it; formpost never makes one.
  FormpostTest() { std::filesystem::create_directories(Site()); }

  std::filesystem::path Site() const { return root_.path() / "site1"; }
  std::filesystem::path UpdateFolder() const { return Site() / "BN_HTML_UPDATE"; }
  // The site directory as the program names it: the working directory, "site1" and a separator.
  std::string SiteText() const { return root_.path().string() + "/site1/"; }

  void Write(const std::string& name, std::string_view bytes) {
    cgitest::WriteFile(root_.path() / name, bytes);
  }
  // A password file of UTF-8 lines.
  void WritePasswords(const std::string& folder, std::string_view lines) {
    Write(folder + "/Passwrd", cgitest::Utf16LeFromUtf8(lines, false));
  }

  cgitest::Run Run(Environment environment, std::string input = {},
                   std::vector<std::string> arguments = {}) {
    cgitest::Call call;
    call.program = "formpost";
    call.workingDirectory = root_.path();
    call.environment = std::move(environment);
    call.input = std::move(input);
    call.arguments = std::move(arguments);
    return cgitest::RunProgram(call);
  }
  cgitest::Run Post(const std::string& body, Environment extra = {}) {
    return Run(cgitest::PostRequest(body, std::move(extra)), body);
  }
  cgitest::Run Get(const std::string& query, Environment extra = {}) {
    return Run(cgitest::GetRequest(query, std::move(extra)));
  }

  // The names and contents of the files in the update folder, by name.
  std::vector<std::pair<std::string, std::string>> PostedFiles() const {
    std::vector<std::pair<std::string, std::string>> files;
    if (!std::filesystem::is_directory(UpdateFolder())) return files;
    for (const auto& entry : std::filesystem::directory_iterator(UpdateFolder())) {
      files.emplace_back(entry.path().filename().string(), cgitest::ReadFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  cgitest::TempFolder root_;
};

}  // namespace formposttest
