/*
 * Picks the folder a search runs in, together with the link base and frame targets for its hits.
 * ChooseSearchRoot tries the request's own folder first, and IsAllowedSearchRoot accepts it only
 * when its resolved path passes IsSameOrBelow against a resolved permitted folder. The
 * environment's folders go through RootBelow instead, which adds the base. A link base from the
 * request counts only beside an accepted folder, and only if IsSafeRootUrl passes it.
 */
#include "sitefind/search_root.h"

#include <utility>

#include "platform/platform.h"
#include "toolkit/text.h"

namespace sitefind {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The scheme of an absolute address (the letters before its first ':'), or empty optional for
// a relative reference.
std::optional<std::string> SchemeOf(std::string_view url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return std::nullopt;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') {
      std::string scheme(url.substr(0, i));
      toolkit::UpperCase(scheme);
      return scheme;
    }
    // A character no scheme may hold ends the scan, so a colon further on does not count: page/a:b
    // is relative.
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') break;
  }
  return std::nullopt;
}

// The prefix length covers the folder and one separator but not the base. With '/' as separator,
// folder /srv/www and base docs give the root /srv/www/docs/ and the length 9, so docs/ stays in
// what follows the prefix.
SearchContext RootBelow(std::string_view folder, std::string_view base, std::string urlBase) {
  SearchContext context;
  context.root = std::string(folder) + platform::kFolderSeparatorNarrow;
  if (!base.empty()) {
    context.root += toolkit::WithNativeSeparators(base);
    context.root += platform::kFolderSeparatorNarrow;
  }
  context.rootPrefixLength = static_cast<std::int32_t>(folder.size() + 1);
  context.urlBase = std::move(urlBase);
  return context;
}

}  // namespace

bool IsSameOrBelow(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  if (path.substr(0, folder.size()) != folder) return false;
  if (path.size() == folder.size()) return true;
  // An equal beginning is not enough: /srv/www2 starts with /srv/www, but its next character is 2,
  // so it is refused. A folder that itself ends in a separator, such as /, has already matched up
  // to a boundary.
  return platform::IsSeparator(static_cast<unsigned char>(folder.back())) ||
         platform::IsSeparator(static_cast<unsigned char>(path[folder.size()]));
}

bool IsAllowedSearchRoot(std::string_view requested,
                         const std::optional<std::string>& environmentDocumentRoot,
                         std::span<const std::string> allowedFolders) {
  const std::optional<std::string> resolved = platform::ResolvePath(requested);
  if (!resolved) return false;
  const auto contains = [&resolved](std::string_view folder) {
    if (folder.empty()) return false;
    const std::optional<std::string> resolvedFolder = platform::ResolvePath(folder);
    return resolvedFolder && IsSameOrBelow(*resolved, *resolvedFolder);
  };
  if (environmentDocumentRoot && contains(*environmentDocumentRoot)) return true;
  for (const std::string& folder : allowedFolders) {
    if (contains(folder)) return true;
  }
  return false;
}

bool IsSafeRootUrl(std::string_view url) {
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Browsers drop tabs and line breaks inside an address, while SchemeOf stops at them and
    // reports no scheme. Refusing these bytes first keeps a split scheme from passing as relative.
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  const std::optional<std::string> scheme = SchemeOf(url);
  return !scheme || *scheme == "HTTP" || *scheme == "HTTPS";
}

SearchContext ChooseSearchRoot(const toolkit::NarrowCgiRequest& request, std::string_view base,
                               std::span<const std::string> allowedFolders, std::string urlBase) {
  const platform::Environment& environment = platform::ProcessEnvironment();
  const std::optional<std::string> documentRoot = environment.GetNarrow("DOCUMENT_ROOT");

  std::optional<std::string> requested = request.FindField("DOCUMENT_ROOT=");
  if (requested) requested = toolkit::WithNativeSeparators(*requested);
  if (requested && !requested->empty() &&
      IsAllowedSearchRoot(*requested, documentRoot, allowedFolders)) {
    SearchContext context;
    context.root = *requested;
    if (!toolkit::EndsInSeparator(context.root)) context.root += platform::kFolderSeparatorNarrow;
    // Here the whole root is the prefix, since the base takes no part in a root the request names.
    context.rootPrefixLength = static_cast<std::int32_t>(context.root.size());
    if (auto target = request.FindField("DIAGRAM_TARGET=")) context.diagramTarget = *target;
    if (auto target = request.FindField("NONDIAGRAM_TARGET=")) context.nonDiagramTarget = *target;
    const auto url = request.FindField("SEARCH_ROOT_URL=");
    context.urlBase = url && IsSafeRootUrl(*url) ? *url + "/" : std::move(urlBase);
    return context;
  }
  if (documentRoot) return RootBelow(*documentRoot, base, std::move(urlBase));
  if (const auto translated = environment.GetNarrow("PATH_TRANSLATED")) {
    return RootBelow(*translated, base, std::move(urlBase));
  }
  SearchContext context;  // the working directory
  context.urlBase = std::move(urlBase);
  return context;
}

}  // namespace sitefind
