/*
 * Builds a small site and a canary folder beside it, runs CGI programs against the site and checks
 * that no request read or changed anything outside it. The fixture's constructor lays out both
 * trees and then takes a snapshot of all but the work folder; ExpectAnswered runs one request and
 * compares a new snapshot with that one. Get and Post build the environment, Run hands it to the
 * harness, and the free functions give the expected bytes of headers and posted-form files.
 */
#include "tests/cgi/hostile/hostile_site.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace hostile {

std::map<std::string, std::string> Snapshot(const fs::path& top, const fs::path& skipped) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(top, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    if (path == skipped) {
      // Without this the walk would still go down into `skipped`; `continue` alone leaves out just
      // the folder's own entry.
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = path.lexically_relative(top).string();
    // Links are tested first because is_directory() follows them: a link to a folder would be
    // recorded as "folder" and a changed target would go unnoticed.
    if (it->is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = cgitest::ReadFile(path);
    }
  }
  return entries;
}

bool HoldsIgnoringCase(std::string_view text, std::string_view word) {
  const auto same = [](char a, char b) {
    // toupper is undefined for negative values, which UTF-8 bytes above 0x7F are where char is
    // signed.
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

std::string HeaderOf(const std::string& program) {
  return program == "sitefind" ? cgitest::Crlf("Content-type: text/html\n\n")
                               : cgitest::Crlf("Content-type: text/html; charset=UTF-8\n\n");
}

std::string PostedFile(const std::vector<std::string>& entries, std::string_view host) {
  std::string text;
  // Each entry ends in LF CR, in that order, and files are compared byte for byte. The entry n="7"
  // becomes <HTML_INPUT>n="7"</HTML_INPUT>.
  for (const std::string& entry : entries) text += "<HTML_INPUT>" + entry + "</HTML_INPUT>\n\r";
  text += "<HTML_INPUT>REMOTE_HOST=" + std::string(host) + "</HTML_INPUT>\n\r";
  return cgitest::Utf16LeFromUtf8(text);
}

std::map<std::string, std::string> PostedFiles(const fs::path& updateFolder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // With the error code a missing folder gives an empty map instead of an exception, so a test can
  // count zero files when nothing was posted.
  for (const fs::directory_entry& entry : fs::directory_iterator(updateFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("BNC")) files[name] = cgitest::ReadFile(entry.path());
  }
  return files;
}

// For a temporary folder /tmp/abc, beyond_ is /tmp/abc-beyond: a sibling that Snapshot(Top())
// cannot see, so ExpectAnswered looks for it separately and the destructor removes it. Top() reads
// temp_, which must stay declared before beyond_.
HostileSite::HostileSite()
    : beyond_(Top().parent_path() / (Top().filename().string() + "-beyond")) {
  // The site: its folder with the pointer to the HTML folder, a page with an option list, and
  // the search's pages.
  cgitest::WriteFile(Work() / "site1/htmlpath", cgitest::Utf16Le(u"html/"));
  cgitest::WriteFile(Pages() / "page.htm",
                     "<html><head><title>Site page</title></head><body>zq9 "
                     "<select><$$EXPANDFILE:Colors.opt$$></select></body></html>");
  cgitest::WriteFile(Pages() / "Colors.opt", "\xEF\xBB\xBFRed\r\nGreen\r\n");
  // The canary: a site folder of its own whose htmlpath points at itself.
  const std::string canaryPage =
      "<html><head><title>Leak-Title</title></head><body>Leak-Body zq9</body></html>";
  cgitest::WriteFile(Outside() / "canary.htm", canaryPage);
  // Same names as the site's own files, so a name looked up in the wrong folder gives text with
  // the marker.
  cgitest::WriteFile(Outside() / "page.htm", canaryPage);
  cgitest::WriteFile(Outside() / "Colors.opt", "\xEF\xBB\xBFLeak-Option\r\n");
  cgitest::WriteFile(Outside() / "htmlpath", cgitest::Utf16LeFromUtf8(Outside().string() + "/"));
  cgitest::WriteFile(Outside() / "Passwrd", cgitest::Utf16LeFromUtf8("Leak-User\tx\r\n", false));
  cgitest::WriteFile(Outside() / "debug", "");
  // Must stay last: a file written outside Work() after this would count as a change in every
  // check.
  outsideBefore_ = Snapshot(Top(), Work());
}

HostileSite::~HostileSite() {
  std::error_code ignored;
  fs::remove_all(beyond_, ignored);
}

Environment HostileSite::Get(std::string_view query) const {
  return cgitest::GetRequest(query, {{"DOCUMENT_ROOT", Pages().string()},
                                     {"HTTP_HOST", "localhost"},
                                     {"SCRIPT_NAME", "/cgi-bin/program"},
                                     {"REMOTE_HOST", "client"}});
}

Environment HostileSite::Post(std::string_view body) const {
  return cgitest::PostRequest(body, {{"DOCUMENT_ROOT", Pages().string()},
                                     {"HTTP_HOST", "localhost"},
                                     {"SCRIPT_NAME", "/cgi-bin/program"},
                                     {"REMOTE_HOST", "client"}});
}

// Checks nothing and changes no member, so threads may call it at once; ExpectAnswered counts in
// requests_ without a lock.
cgitest::Run HostileSite::Run(const std::string& program, Environment environment,
                              std::string input) const {
  return cgitest::RunProgram({program, Work(), std::move(environment), std::move(input), {}});
}

cgitest::Run HostileSite::ExpectAnswered(const std::string& program, Environment environment,
                                         std::string input) {
  ++requests_;
  const cgitest::Run run = Run(program, std::move(environment), std::move(input));
  EXPECT_EQ(run.status, 0) << run.errors.substr(0, 2000);
  EXPECT_TRUE(run.output.starts_with(HeaderOf(program))) << run.output.substr(0, 300);
  // "</html>\r\n" is 9 bytes, so finding it in the last 9 means the output ends with it. Shorter
  // output is taken whole, as size() - 9 would wrap around.
  EXPECT_TRUE(HoldsIgnoringCase(
      run.output.substr(run.output.size() < 9 ? 0 : run.output.size() - 9), "</html>\r\n"))
      << "the page does not end: ..."
      << run.output.substr(run.output.size() < 300 ? 0 : run.output.size() - 300);
  EXPECT_FALSE(HoldsIgnoringCase(run.output, kLeakMarker)) << run.output.substr(0, 3000);
  if (program == "sitefind") {
    // The file name does not contain the marker, so a result that merely lists the page needs this
    // check.
    EXPECT_EQ(run.output.find("canary.htm"), std::string::npos) << run.output.substr(0, 3000);
  }
  EXPECT_EQ(Snapshot(Top(), Work()), outsideBefore_) << "something changed outside the site";
  if (fs::exists(beyond_)) {
    ADD_FAILURE() << "made " << beyond_ << ", outside the site";
    // Gone again, so that the next request is judged on its own.
    std::error_code ignored;
    fs::remove_all(beyond_, ignored);
  }
  return run;
}

}  // namespace hostile
