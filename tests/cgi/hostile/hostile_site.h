// A site laid out for hostile requests, with a canary beside it: a folder outside the site
// whose files (a page, an option list, an htmlpath pointing at itself) would be served if any
// request got out. After each run nothing outside the site may have changed, and no output may
// hold a byte of the canary's text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace hostile {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

// Texts of the canary's files; none of them is ever part of a request.
inline constexpr std::string_view kLeakMarker = "Leak-";

// Every entry below `top` (links not followed) with what it holds, except below `skipped`.
std::map<std::string, std::string> Snapshot(const fs::path& top, const fs::path& skipped);

// True when the text holds `word`, ignoring ASCII letter case.
bool HoldsIgnoringCase(std::string_view text, std::string_view word);

// The header line each program starts its response with.
std::string HeaderOf(const std::string& program);

// The posted-form file of the given entries (UTF-8) and REMOTE_HOST value.
std::string PostedFile(const std::vector<std::string>& entries, std::string_view host);

// The files of the update folder whose names begin with "BNC", with their content.
std::map<std::string, std::string> PostedFiles(const fs::path& updateFolder);

class HostileSite : public testing::Test {
 protected:
  HostileSite();
  ~HostileSite() override;

  fs::path Top() const { return temp_.path(); }
  // The programs' working directory; everything the site has is below it.
  fs::path Work() const { return temp_.path() / "work"; }
  // sitefind's document root: the site's pages.
  fs::path Pages() const { return Work() / "html"; }
  fs::path Outside() const { return temp_.path() / "outside"; }
  // A name next to the temporary folder, which a request that climbs out would create.
  fs::path Beyond() const { return beyond_; }

  // Environment of a GET or POST request as the web server gives it to every program.
  Environment Get(std::string_view query) const;
  Environment Post(std::string_view body) const;

  cgitest::Run Run(const std::string& program, Environment environment,
                   std::string input = {}) const;
  // Runs the request and checks that it was answered: status 0, the program's header, a page
  // that ends, no canary text and nothing changed outside the site.
  cgitest::Run ExpectAnswered(const std::string& program, Environment environment,
                              std::string input = {});

  int requests() const { return requests_; }

 private:
  cgitest::TempFolder temp_;
  fs::path beyond_;
  std::map<std::string, std::string> outsideBefore_;
  int requests_ = 0;
};

}  // namespace hostile
