/*
 * Settles which path a change goes to: a link is resolved and its target checked for kind and
 * owner, and a refusal leaves the path empty.
 */
#include "tools/bnpasswd/write_target.h"

#include "platform/accounts.h"
#include "platform/platform.h"

namespace bnpasswd {

WriteTarget ChooseWriteTarget(const FilePlace& place) {
  using Kind = platform::EntryStatus::Kind;
  // Only a link goes on to the checks; a missing entry is returned unchanged as well.
  if (platform::ExamineEntry(place.path).kind != Kind::kLink) return {place.path, {}};

  const std::optional<std::u16string> target = platform::ResolvePath(place.path);
  if (!target) return {std::nullopt, place.path + u" is a link that leads nowhere"};
  const platform::EntryStatus file = platform::ExamineTarget(*target);
  if (file.kind != Kind::kFile)
    return {std::nullopt, place.path + u" is a link to " + *target + u", not a regular file"};
  const platform::EntryStatus folder = platform::ExamineTarget(place.folder);
  // If the folder does not examine as a folder, its owner counts for nothing and only the current
  // user's own file passes.
  const bool ownedByFolderOwner = folder.kind == Kind::kFolder && folder.owner == file.owner;
  if (!ownedByFolderOwner && platform::CurrentAccount().user != file.owner) {
    return {std::nullopt, place.path + u" is a link to " + *target +
                              u", which belongs to neither the owner of its folder nor you"};
  }
  return {*target, {}};
}

}  // namespace bnpasswd
