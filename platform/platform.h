// The operating-system services the three programs use, behind one interface.
//
// Nothing outside platform/ includes an operating-system header. Each service below is a
// contract: what it promises, what it returns on failure. There is one implementation per
// platform (posix/, win32/) and the build picks one. Results are values: a failure carries the
// platform's own error number (errno on POSIX, GetLastError() on Windows) as a plain integer.
//
// Texts: wide texts are UTF-16 code units (std::u16string) on every platform; 8-bit texts are
// std::string. Wide paths are UTF-16; on POSIX they are encoded to UTF-8 at the boundary. 8-bit
// paths are bytes on POSIX and the ANSI code page on Windows. Names the system gives (the working
// directory, listed entries, the executable's folder) go back to it exactly: on POSIX a byte of
// such a name that is not UTF-8 is held as the code unit U+DC00 + byte and encoded back to that
// byte. A path given to a file service is used as it stands: on POSIX a backslash is part of a
// name, so a caller turns the backslashes of a request's or a site file's relative path into
// separators where it joins that path, never those of a name the system gave. A path that holds
// a zero character names no entry: every file service fails on it as on a name the platform
// refuses (EINVAL on POSIX, ERROR_INVALID_NAME on Windows), never as on a missing entry, and
// never reaches the system, which would take the path only up to the zero.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Errors

// The platform's own error number: errno on POSIX, GetLastError() on Windows.
using ErrorCode = std::uint32_t;

// True for the codes that mean "no such file or folder" (also a missing folder on the way).
bool IsNotFound(ErrorCode code);
// True for the code that means "the entry exists already" (EEXIST; ERROR_ALREADY_EXISTS, 183).
bool IsAlreadyExists(ErrorCode code);
// The platform's "access denied" code (EACCES, 13; ERROR_ACCESS_DENIED, 5).
ErrorCode AccessDeniedCode();
// The platform's own text for the code ("Permission denied": strerror on POSIX, FormatMessageW
// on Windows, without a closing period or line end); "error N" when it has none.
std::u16string ErrorMessage(ErrorCode code);

// ---------------------------------------------------------------------------------------------
// Folder texts

// The separator that folder texts of this platform end in: '/' on POSIX, '\' on Windows.
extern const char16_t kFolderSeparator;
extern const char kFolderSeparatorNarrow;

// True when c separates folders in a path of this platform ('/' and '\' on both platforms).
constexpr bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// ---------------------------------------------------------------------------------------------
// Files

// The result of reading a whole file.
struct FileRead {
  enum class Status {
    kRead,         // `bytes` holds the file (fewer bytes than its size when a read came up short)
    kNotFound,     // no file of this name (`error` holds the platform's code: IsNotFound)
    kOpenFailed,   // the file is there but could not be opened; `error` says why. A folder
                   // counts as a file that cannot be opened (EISDIR on POSIX,
                   // ERROR_ACCESS_DENIED on Windows)
    kSizeUnknown,  // the file opened but its size could not be determined; `error` says why
    kTooLarge,     // the file opened but is too large to be held in memory
  };
  Status status = Status::kOpenFailed;
  ErrorCode error = 0;
  std::string bytes;

  bool ok() const { return status == Status::kRead; }
  // Not opened, for whatever reason.
  bool notOpened() const { return status == Status::kNotFound || status == Status::kOpenFailed; }
};

// Opens the file for reading, determines its size, reads it whole and closes it.
// `reuse` lends its storage to the result, so a caller that reads many files can hand back the
// previous result's bytes and avoid a new allocation per file.
//
// Others may read the file meanwhile but not write it: on Windows a file that another process
// is writing cannot be opened (a sharing violation), so a half-written page, list or allow-list
// is never taken for the whole. (POSIX has no share modes; there the two reads are alike.)
FileRead ReadWholeFile(std::u16string_view path, std::string reuse = {});
FileRead ReadWholeFile(std::string_view path, std::string reuse = {});
// The same, but others may also write the file meanwhile: for the lists that the modelling tool
// rewrites while the site is live (the valid-users list, the password file).
FileRead ReadWholeFileSharedWithWriters(std::u16string_view path);

// A file opened for reading piece by piece, closed when the object goes: for a reader that keeps
// one buffer of its own, never a buffer of the file's size. It opens as ReadWholeFile does
// (others may read the file meanwhile but not write it; a folder, and on POSIX a pipe, socket or
// device, counts as a file that cannot be opened), and reads at most the size the file had when
// it was opened (a file opened through OpenFolder::OpenFile: up to its end).
class FileReader {
 public:
  // Empty optional when the file cannot be opened or its size cannot be read.
  static std::optional<FileReader> Open(std::string_view path);

  ~FileReader();
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Reads up to `buffer.size()` bytes into the buffer and returns how many. 0 at the end of the
  // file, and after a read error (the rest counts as missing, as a short read of ReadWholeFile).
  // A read that the system answers with fewer bytes than asked is the file's last: a file comes
  // up short only at its end, so the end costs no read of its own.
  std::size_t Read(std::span<char> buffer);

 private:
  friend class OpenFolder;
  // What `left_` is for a file read to its end, whatever its size.
  static constexpr std::uint64_t kToItsEnd = ~std::uint64_t{0};
  FileReader(std::intptr_t handle, std::uint64_t size) : handle_(handle), left_(size) {}
  // The reader of a file just opened (closed here when it is no file that can be read).
  static std::optional<FileReader> Adopt(std::intptr_t handle);
  void Close();

  std::intptr_t handle_;  // the descriptor on POSIX, the HANDLE on Windows
  std::uint64_t left_;    // bytes that may still be read
};

// True when an entry of this name (file or folder) exists. No other access is needed.
bool Exists(std::u16string_view path);
bool Exists(std::string_view path);

// One entry of a folder listing. `isFolder` follows links: a link to a folder is a folder.
struct FolderEntry {
  std::u16string name;
  bool isFolder = false;
};
struct NarrowFolderEntry {
  std::string name;
  bool isFolder = false;
};

// Lists every entry of the folder (hidden ones included; "." and ".." left out) in the order the
// file system returns them. Empty optional when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(std::u16string_view folder);
std::optional<std::vector<NarrowFolderEntry>> ListFolder(std::string_view folder);

// What identifies a folder on its volume, whatever path reached it (device and inode on POSIX,
// volume serial and file index on Windows).
struct FolderId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};
std::optional<FolderId> IdentifyFolder(std::string_view folder);

// A folder held open for a walk: its identity and its listing come from the opened folder
// itself, and its files are opened relative to it, so no path is looked up again from the top
// for each of them. Opening follows links: the folder is the one a link leads to. Closed when
// the object goes; it may be used from several threads at once.
class OpenFolder {
 public:
  // Empty optional when the path names no folder that can be opened. An empty path is the
  // working directory.
  static std::optional<OpenFolder> Open(std::string_view path);

  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // What identifies the folder (see IdentifyFolder); empty optional when it cannot be read.
  std::optional<FolderId> Identity() const;
  // The folders and the files of the folder, as ListFolder gives them, read through the folder
  // held open (not opened again); the entries that are neither (on POSIX a pipe, socket or
  // device, or a link that leads nowhere) are left out, since they can be neither walked nor
  // read. Names are the exact bytes (ANSI on Windows) listed. Not on two threads at once.
  std::optional<std::vector<NarrowFolderEntry>> List();
  // Opens a file that the folder's listing gave, for reading to its end: its size is not asked
  // for, so a page costs an open, its reads and a close. Empty optional when it cannot be
  // opened. On POSIX it is opened without waiting, so a pipe put in its place after the listing
  // gives what it holds at once and ends.
  std::optional<FileReader> OpenFile(std::string_view name) const;

 private:
  OpenFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void Close();

  std::intptr_t handle_;  // the descriptor on POSIX, the HANDLE on Windows
  std::string path_;      // the path it was opened by, in the system's form
  bool listed_ = false;   // listed before: the next listing starts again from the first entry
};

// Gives the calling thread a table of open files of its own, a copy of the process's: what it
// opens after this, only it can use, and its opening and closing no longer waits on the other
// threads' (on Linux, every open and close of a process takes one lock; with a dozen threads
// reading small files it is the most contended place). False where the system has no such
// table (Windows) or refused; the thread then goes on with the process's table. Only a thread
// that shares no file it opens later with another may call it.
bool UseOwnFileTable();

// Sleeping on a 32-bit word until another thread changes it: returns once woken by a Wake call
// on the word made after the change, at once when the word no longer holds `seen`, and now and
// then for no reason (the caller checks again). A change followed by a Wake call is never
// missed, however close it comes before the sleep.
void WaitWhileUnchanged(const std::atomic<std::uint32_t>& word, std::uint32_t seen);
// After a change to the word: wakes one thread sleeping on it, or all of them.
void WakeOneWaiting(std::atomic<std::uint32_t>& word);
void WakeAllWaiting(std::atomic<std::uint32_t>& word);

// The absolute path with every link resolved and every "." and ".." removed, in the platform's
// own separators; empty optional when the path does not exist or cannot be resolved.
std::optional<std::string> ResolvePath(std::string_view path);
std::optional<std::u16string> ResolvePath(std::u16string_view path);

// Creates one folder (not its parents). Returns 0 when created, else the platform's error code
// (IsAlreadyExists(code) when it was there already).
ErrorCode CreateFolder(std::u16string_view folder);
ErrorCode CreateFolder(std::string_view folder);

// The outcome of writing a new, uniquely named file.
struct NewFile {
  enum class Status {
    kWritten,     // the file is complete, on disk and visible under `path`
    kNoName,      // no unique name could be made; `error` is the platform's code
    kCannotOpen,  // a name was made but the file could not be opened for writing
  };
  Status status = Status::kNoName;
  ErrorCode error = 0;
  std::u16string path;
};

// Writes `content` into a new file of `folder` (which ends in a separator or not; one is
// added when missing) named as GetTempFileNameW names it with unique number 0: `prefix`, a
// 16-bit number (never 0) in hexadecimal and ".tmp". The number starts from the clock and goes
// up by one on each name that is taken; when all are taken the naming fails with the
// platform's "file exists" code. The file appears under its name complete or not at all (POSIX:
// written to an unnamed file of the folder, or where the file system has none to a temporary
// whose name does not begin with `prefix`, synced, linked to the free name; Windows:
// GetTempFileNameW and a write-through open). Concurrent writers never share a file. On POSIX
// a writer killed halfway leaves nothing that blocks a later one: a named temporary that is
// taken makes the next name be tried, and those older than a day are removed.
NewFile WriteUniqueFile(std::u16string_view folder, std::u16string_view prefix,
                        std::string_view content);

// ---------------------------------------------------------------------------------------------
// The process

// The process's environment. The process holds its own copy: changes made through it are seen
// by every later read in the same run, and by nothing outside.
class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the variable, or empty optional when it is not set. Wide: decoded from the
  // platform's form (UTF-8 on POSIX, U+FFFD for bytes that are not UTF-8). Narrow: bytes as the
  // process holds them (POSIX) or in the ANSI code page (Windows).
  virtual std::optional<std::u16string> GetWide(std::string_view name) const = 0;
  virtual std::optional<std::string> GetNarrow(std::string_view name) const = 0;
  // Every entry ("NAME=value") in the order the process holds them.
  virtual std::vector<std::u16string> EntriesWide() const = 0;
  virtual std::vector<std::string> EntriesNarrow() const = 0;
  // Upper-cases the ASCII letters of the variable's value in the process's own copy; nothing
  // happens when the variable is not set.
  virtual void UpperCaseValue(std::string_view name) = 0;
};

// Standard input (binary: no line-end translation, no end-of-file character) and standard
// output (binary: the bytes given leave unchanged and at once; nothing is held back).
class Console {
 public:
  virtual ~Console() = default;
  // Reads up to `maxBytes` bytes; fewer only at the end of input. Never reads beyond them.
  virtual std::string ReadInput(std::size_t maxBytes) = 0;
  // Writes the bytes in full before it returns. Write errors are ignored.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // The response's last bytes: after them nothing is written and nothing waits before the
  // response ends, so a console whose responses end with a message of their own (a FastCGI
  // request's) may send the bytes together with that end. Otherwise as WriteOutput.
  virtual void WriteLastOutput(std::string_view bytes) { WriteOutput(bytes); }
};

// The running process's environment and console, or the test doubles put in their place; while
// a long-running program answers a request, that request's variables and streams.
Environment& ProcessEnvironment();
Console& ProcessConsole();

// The environment the process was started with (or its test double), never a request's: what
// the process itself is configured by, such as the settings file it reads.
Environment& StartEnvironment();

// Puts test doubles in place of the process's environment and console while it lives.
class ScopedProcessDouble {
 public:
  ScopedProcessDouble(Environment& environment, Console& console);
  ~ScopedProcessDouble();
  ScopedProcessDouble(const ScopedProcessDouble&) = delete;
  ScopedProcessDouble& operator=(const ScopedProcessDouble&) = delete;

 private:
  Environment* previousEnvironment_;
  Console* previousConsole_;
};

// Puts one request's variables and streams in place of the process's while it lives: how a
// long-running program (the FastCGI mode) answers each request through the same interface as
// a CGI run. StartEnvironment() stays the process's.
class ScopedRequest {
 public:
  ScopedRequest(Environment& environment, Console& console);
  ~ScopedRequest();
  ScopedRequest(const ScopedRequest&) = delete;
  ScopedRequest& operator=(const ScopedRequest&) = delete;

 private:
  Environment* previousEnvironment_;
  Console* previousConsole_;
};

// Records the program's start: call first in main(). Switches standard input and output to
// binary mode and remembers the arguments for Arguments() and CommandLine().
void RecordStart(int argc, char** argv);

// The command-line arguments after the program's name.
std::vector<std::u16string> Arguments();

// The process's full command line as the platform gives it (GetCommandLineW on Windows; the
// arguments joined by single blanks on POSIX).
std::u16string CommandLine();

// The current working directory, without a trailing separator (unless it is the root); empty
// optional when it cannot be determined. No length limit of our own.
std::optional<std::u16string> WorkingDirectory();
std::optional<std::string> WorkingDirectoryNarrow();

// While it lives, WorkingDirectory() and WorkingDirectoryNarrow() answer with what the system
// gave when it was made, without asking again: for a process that answers many requests in the
// folder it was started in (nothing in the programs changes the working directory).
class KeptWorkingDirectory {
 public:
  KeptWorkingDirectory();
  ~KeptWorkingDirectory();
  KeptWorkingDirectory(const KeptWorkingDirectory&) = delete;
  KeptWorkingDirectory& operator=(const KeptWorkingDirectory&) = delete;

 private:
  friend std::optional<std::u16string> WorkingDirectory();
  friend std::optional<std::string> WorkingDirectoryNarrow();

  std::optional<std::u16string> wide_;
  std::optional<std::string> narrow_;
  const KeptWorkingDirectory* outer_;
};

// The folder that holds the running executable, ending in a separator; empty optional when
// unknown.
std::optional<std::u16string> ExecutableFolder();

// The folder of the installed settings files, ending in a separator, read when none stands beside
// the executable: /etc/site-cgi/ on POSIX; none on Windows, where they stand beside the programs.
std::optional<std::u16string> InstalledSettingsFolder();

// Fills the bytes from the platform's cryptographic random source.
void FillRandom(std::span<std::uint8_t> bytes);

// ---------------------------------------------------------------------------------------------
// Text services

// Decodes UTF-7 (RFC 2152) as MultiByteToWideChar with CP_UTF7 does. It never fails: "+-" gives
// "+"; a '+' run of base64 letters gives the UTF-16 units its bits spell (leftover bits dropped);
// a byte that UTF-7 does not define (0x80 and above) gives the code unit of the same value;
// other ASCII characters read as themselves.
std::u16string DecodeUtf7(std::string_view bytes);

// Upper-cases every letter the system's locale knows (not only ASCII): the C library's wide
// upper-casing under the environment's UTF-8 locale, else "C.UTF-8" (POSIX); LCMapStringW
// (Windows). The length in code units does not change.
std::u16string UpperCaseFull(std::u16string_view text);

// Decodes 8-bit text in the platform's default code page for non-Unicode text (the ANSI code
// page on Windows, Windows-1252 on POSIX).
std::u16string DecodeDefaultCodePage(std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// The legacy password key

// The RC4 key that the base cryptographic provider derives with CryptDeriveKey(CALG_RC4, flags
// 0) from the MD5 hash of a passphrase: a 40-bit key with an 11-byte zero salt. Move-only; the
// key is released with the object.
class LegacyKey {
 public:
  // Derives the key; empty optional when the platform cannot (no provider, no key).
  static std::optional<LegacyKey> Derive(std::string_view passphrase);

  // RC4 over the bytes, always from the key's initial state (so equal inputs give equal
  // outputs); RC4 is its own inverse, so this both encrypts and decrypts. Empty optional when
  // the platform's call fails.
  std::optional<std::string> Apply(std::string_view bytes) const;

  LegacyKey(LegacyKey&&) noexcept;
  LegacyKey& operator=(LegacyKey&&) noexcept;
  ~LegacyKey();

  struct State;

 private:
  explicit LegacyKey(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
