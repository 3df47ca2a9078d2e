// The choice of the folder that is searched, and of the link base and frames that go with it.
//
// A request may name its own search root ("DOCUMENT_ROOT=") with its frames and link base, but
// only inside the web server's document root or a folder that sitefind.ini lists; and a link
// base it names must be a relative reference or an http/https address, so that no hit link can
// run script.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sitefind/search_context.h"
#include "toolkit/request.h"

namespace sitefind {

// True when `path` is `folder` or lies below it, on folder boundaries. Both are resolved
// paths in the platform's separators.
bool IsSameOrBelow(std::string_view path, std::string_view folder);

// True when the requested root, resolved, is the environment's DOCUMENT_ROOT or one of the
// allowed folders, or lies below one (each resolved too). A path that does not resolve is not
// allowed.
bool IsAllowedSearchRoot(std::string_view requested,
                         const std::optional<std::string>& environmentDocumentRoot,
                         std::span<const std::string> allowedFolders);

// True for a relative reference (no scheme) or an address whose scheme is http or https in any
// letter case, with no blank or control character anywhere.
bool IsSafeRootUrl(std::string_view url);

// The search's root and rootPrefixLength, first rule that applies: the request's
// "DOCUMENT_ROOT=" field (when not empty and allowed), the environment's DOCUMENT_ROOT,
// PATH_TRANSLATED, else the working directory. The link base is `urlBase` and the frames are
// empty, except for an honoured field, where the request's own frames and link base apply.
// `base` is the sanitised "base=" value.
SearchContext ChooseSearchRoot(const toolkit::NarrowCgiRequest& request, std::string_view base,
                               std::span<const std::string> allowedFolders, std::string urlBase);

}  // namespace sitefind
