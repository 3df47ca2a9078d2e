// The environments a web server gives a CGI program for the two request methods.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/cgi/harness/harness.h"

namespace cgitest {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Overwrites a variable of the same name where it stands, so the order is kept: an extra
// CONTENT_LENGTH=5 takes the place of the computed length. A new name goes to the end, and a later
// extra of that name then replaces it there.
Environment WithExtra(Environment request, Environment extra) {
  for (auto& variable : extra) {
    bool replaced = false;
    for (auto& existing : request) {
      if (existing.first == variable.first) {
        existing.second = std::move(variable.second);
        replaced = true;
        break;
      }
    }
    if (!replaced) request.push_back(std::move(variable));
  }
  return request;
}

}  // namespace

Environment GetRequest(std::string_view query, Environment extra) {
  // The query is passed as given; a caller who needs percent-encoding has to write it.
  return WithExtra({{"REQUEST_METHOD", "GET"},
                    {"QUERY_STRING", std::string(query)},
                    {"SERVER_NAME", "localhost"}},
                   std::move(extra));
}

Environment PostRequest(std::string_view body, Environment extra) {
  return WithExtra({{"REQUEST_METHOD", "POST"},
                    {"CONTENT_LENGTH", std::to_string(body.size())},
                    {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                    {"SERVER_NAME", "localhost"}},
                   std::move(extra));
}

}  // namespace cgitest
