/*
 * Carries out the set, delete, verify and list actions on a password file and reports each as an
 * Outcome. SetPassword and VerifyPassword check the user id and the file before they ask for a
 * password, and wipe the typed password before they return. SetPassword and DeleteUser alter the
 * file through ChangeFile, which loads, changes and replaces it under one lock, while
 * VerifyPassword and ListUsers read without that lock. An Outcome left at its defaults means done,
 * with nothing to tell.
 */
#include "tools/bnpasswd/actions.h"

#include <optional>
#include <string>

#include "formpost/password_file.h"
#include "formpost/wiped_bytes.h"
#include "platform/platform.h"
#include "platform/replace_file.h"
#include "platform/unicode.h"
#include "tools/bnpasswd/file_place.h"
#include "tools/bnpasswd/password_input.h"
#include "tools/bnpasswd/password_lines.h"
#include "tools/bnpasswd/stored_form.h"
#include "tools/bnpasswd/write_target.h"

namespace bnpasswd {
namespace {

constexpr std::size_t kLongestValue = 255;

std::u16string ErrorText(platform::ErrorCode code) {
  return u" (" + platform::ErrorMessage(code) + u")";
}

Outcome CheckUserId(std::u16string_view userId) {
  // The explicit length 4 keeps the U+0000 in the set: a view made from the pointer alone would
  // end before it, and an id holding U+0000 would pass.
  if (userId.empty() ||
      userId.find_first_of(std::u16string_view(u"\t\r\n\0", 4)) != std::u16string_view::npos)
    return {Exit::kIllegalUserId, u"a user id must not be empty nor hold a tab, CR, LF or U+0000"};
  if (userId.size() > kLongestValue)
    return {Exit::kTooLong, u"the user id is longer than 255 code units"};
  return {};
}

Outcome CheckPassword(std::u16string_view password) {
  // The limit counts UTF-16 code units, so a character outside the basic plane counts twice: 255
  // units pass, 256 do not. An empty password passes both tests here.
  if (password.size() > kLongestValue)
    return {Exit::kTooLong, u"the password is longer than 255 code units"};
  if (password.find(u'\0') != std::u16string_view::npos)
    return {Exit::kUsage, u"the password holds U+0000"};
  return {};
}

// The password file's lines as they are now; `missingIsEmpty` lets a missing file count as one
// without lines. `outcome` says why there are none.
struct Loaded {
  std::optional<PasswordLines> file;
  Outcome outcome;
};

// With `create` the result is either no lines at all or a refusal; old content is not parsed, so
// --force can also replace a file that is no password file. `force` has no effect without
// `create`.
Loaded Load(const std::u16string& path, bool create, bool force) {
  const platform::FileRead read = platform::ReadWholeFile(path);
  if (read.status == platform::FileRead::Status::kNotFound) {
    if (create) return {PasswordLines{}, {}};
    return {std::nullopt, {Exit::kFileProblem, path + u" does not exist (-c creates it)"}};
  }
  if (!read.ok())
    return {std::nullopt, {Exit::kFileProblem, u"cannot read " + path + ErrorText(read.error)}};
  if (create) {
    if (force || IsEmptyFile(read.bytes)) return {PasswordLines{}, {}};
    return {std::nullopt, {Exit::kFileProblem, path + u" exists (--force replaces it)"}};
  }
  std::optional<PasswordLines> lines = ParsePasswordLines(read.bytes);
  if (!lines) return {std::nullopt, {Exit::kNotPasswordFile, path + u" is not a password file"}};
  return {std::move(lines), {}};
}

// Changes the file under its lock: loads it, lets `change` alter the lines (it returns what to
// report, or an empty optional to leave the file as it is) and writes it back atomically.
// `path` is the write target: the file itself, or the file its link leads to.
template <class Change>
Outcome ChangeFile(const std::u16string& path, bool create, bool force, Change change) {
  // `taken` stays in scope until the function returns, so loading, changing and replacing all
  // happen under the one lock. Loading before this point would let another run's change be
  // overwritten.
  platform::LockTaken taken = platform::AcquireFileLock(path + u".lock");
  if (!taken.lock)
    return {Exit::kFileProblem, u"cannot lock " + path + u".lock" + ErrorText(taken.error)};
  Loaded loaded = Load(path, create, force);
  if (!loaded.file) return loaded.outcome;
  // The report is held back until the file is replaced: when the write fails, the caller gets the
  // write error and not a message that the user was added.
  const std::optional<Outcome> changed = change(*loaded.file);
  if (!changed) return {};
  if (const platform::ErrorCode error = platform::ReplaceFileContent(path, FileBytes(*loaded.file)))
    return {Exit::kFileProblem, u"cannot write " + path + ErrorText(error)};
  return *changed;
}

void WriteOutputText(std::u16string_view text) {
  platform::ProcessConsole().WriteOutput(platform::Utf16ToUtf8(text));
}

}  // namespace

Outcome SetPassword(Command& command, const formpost::Passwords& passwords) {
  if (Outcome id = CheckUserId(command.userId); id.exit != Exit::kDone) return id;
  const WriteTarget target = ChooseWriteTarget(PlacePasswordFile(command.file));
  if (!target.path) return {Exit::kFileProblem, target.refusal};
  // The file is looked at before the password is asked for, and again under the lock.
  if (Loaded first = Load(*target.path, command.create, command.force); !first.file)
    return first.outcome;

  PasswordRead typed = ReadNewPassword(command);
  if (!typed.password) return {typed.failure, typed.error};
  const Outcome valid = CheckPassword(*typed.password);
  // The stored text is made before ChangeFile is called, so the lock is not held while someone
  // types. For a refused password it is an empty placeholder, which the return below keeps out of
  // the file.
  const std::u16string stored =
      valid.exit == Exit::kDone ? StoredText(command.form, *typed.password, passwords) : u"";
  // Wiped before `valid` is acted on, so that a refused password is cleared as well as an accepted
  // one.
  formpost::Wipe(*typed.password);
  if (valid.exit != Exit::kDone) return valid;

  // ChangeFile loads the file afresh, so what happened during typing counts: with -c and no
  // --force, a file that another run has filled meanwhile is refused here although the first look
  // found none.
  return ChangeFile(*target.path, command.create, command.force,
                    [&](PasswordLines& file) -> std::optional<Outcome> {
                      const bool existed = SetUser(file, command.userId, stored);
                      return Outcome{Exit::kDone, (existed ? u"Updating password for user "
                                                           : u"Adding password for user ") +
                                                      command.userId};
                    });
}

Outcome DeleteUser(const Command& command) {
  if (Outcome id = CheckUserId(command.userId); id.exit != Exit::kDone) return id;
  const WriteTarget target = ChooseWriteTarget(PlacePasswordFile(command.file));
  if (!target.path) return {Exit::kFileProblem, target.refusal};
  // ChangeFile returns a default Outcome when the change declines to write, so the "not found"
  // message travels through this variable. It stays empty when locking or loading fails, and then
  // `done` carries the error. An unknown user still ends with kDone, and the file is not
  // rewritten.
  std::optional<Outcome> missing;
  Outcome done =
      ChangeFile(*target.path, false, false, [&](PasswordLines& file) -> std::optional<Outcome> {
        if (RemoveUser(file, command.userId))
          return Outcome{Exit::kDone, u"Deleting user " + command.userId};
        missing = Outcome{Exit::kDone, u"User " + command.userId + u" not found"};
        return std::nullopt;
      });
  return missing ? *missing : done;
}

Outcome VerifyPassword(Command& command, const formpost::Passwords& passwords) {
  if (Outcome id = CheckUserId(command.userId); id.exit != Exit::kDone) return id;
  const FilePlace place = PlacePasswordFile(command.file);
  // VerifyUser below is given the folder and not the path, so for any other file name the answer
  // would be about a different file from the one named.
  if (!place.readByFormpost)
    return {Exit::kUsage,
            u"-v answers for the file formpost reads in its folder: name the "
            u"folder or its Passwrd file"};
  // The lines themselves are not used. Loading them reports a missing or malformed file with its
  // own exit status before a password is asked for, instead of leaving it to end as NOT OK.
  if (Loaded loaded = Load(place.path, false, false); !loaded.file) return loaded.outcome;

  PasswordRead typed = ReadPasswordToCheck(command);
  if (!typed.password) return {typed.failure, typed.error};
  Outcome result = CheckPassword(*typed.password);
  if (result.exit == Exit::kDone) {
    // As formpost's check mode: a password file that has gone counts as a refusal.
    const bool accepted = passwords
                              .VerifyUser(command.userId, *typed.password, place.folder,
                                          formpost::MissingPasswordFile::kRefuses)
                              .has_value();
    // Both answers go to standard output and leave the message empty; a script can tell them apart
    // by the exit status, 0 or 3. A password that CheckPassword refuses gets neither answer, only
    // its error.
    WriteOutputText(accepted ? u"OK\n" : u"NOT OK\n");
    if (!accepted) result.exit = Exit::kVerificationFailed;
  }
  formpost::Wipe(*typed.password);
  return result;
}

// Reads the named file whether or not formpost would read it, unlike VerifyPassword. A file
// without users gives empty output and kDone.
Outcome ListUsers(const Command& command) {
  const FilePlace place = PlacePasswordFile(command.file);
  const Loaded loaded = Load(place.path, false, false);
  if (!loaded.file) return loaded.outcome;
  std::u16string text;
  for (const std::u16string& id : UserIds(*loaded.file)) text += id + u"\n";
  WriteOutputText(text);
  return {};
}

}  // namespace bnpasswd
