// The posted-form file: one new file in the update folder per accepted post, holding every
// field of the request as an entry for the modelling tool to import.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formpost/accept_post.h"
#include "formpost/filler.h"
#include "formpost/passwords.h"
#include "platform/platform.h"

namespace formpost {

// The entry frame of the file: each entry stands between the opening tag and the closing tag,
// and the closing tag is followed by the entry end. Kept as is: the entry end is a line feed,
// then a carriage return ("\n\r", not "\r\n"), which the modelling tool's import reads.
inline constexpr std::u16string_view kEntryOpenTag = u"<HTML_INPUT>";
inline constexpr std::u16string_view kEntryCloseTag = u"</HTML_INPUT>";
inline constexpr std::u16string_view kEntryEnd = u"\n\r";

// The text with the "<" of every "<HTML_INPUT>" and "</HTML_INPUT>" inside (any letter case)
// written "&lt;", so that no value can forge an entry of its own.
std::u16string NeutraliseEntryTags(std::u16string_view text);

// The text with each backslash doubled and each double quote escaped by a backslash, and its
// entry tags neutralised.
std::u16string EscapeEntryText(std::u16string_view text);

// The entry of one field (the text between its "<HTML_INPUT>" and "</HTML_INPUT>"). A password
// field holds the post's password form; a new e2 form is encrypted afresh for each field, with
// filler from the generator.
std::u16string FieldEntry(std::u16string_view field, const AcceptedPost& post,
                          const Passwords& passwords, FillerGenerator& filler);

// The file's bytes: the mark FF FE, then in UTF-16LE one entry per field in request order and
// the REMOTE_HOST entry, each closed by "</HTML_INPUT>\n\r".
std::string PostedFormContent(const std::vector<std::u16string>& fields, const AcceptedPost& post,
                              const Passwords& passwords, FillerGenerator& filler);

// Writes the content as a new file "BNC<hex>.tmp" of the update folder that appears complete
// or not at all.
platform::NewFile WritePostedForm(const std::vector<std::u16string>& fields,
                                  std::u16string_view updateFolder, const AcceptedPost& post,
                                  const Passwords& passwords, FillerGenerator& filler);

}  // namespace formpost
