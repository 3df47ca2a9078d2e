// The running process on Windows: environment, standard streams, arguments, folders.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/internal/real_process.h"
#include "platform/platform.h"
#include "platform/win32/native_path.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

using win32::EncodeCodePage;
using win32::FromNative;

std::wstring WideName(std::string_view name) { return win32::DecodeCodePage(CP_ACP, name); }

// Calls `fill(buffer, size)`, which returns the length written or, when the buffer is too
// small, a larger number (the size needed or the buffer's size); 0 is a failure.
template <class Fill>
std::optional<std::wstring> ReadGrowing(Fill fill) {
  std::wstring buffer(260, L'\0');
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    if (buffer.size() >= (1u << 24)) return std::nullopt;
    buffer.resize(std::max<std::size_t>(length, buffer.size() * 2));
  }
}

// The process's own environment block, changed only through SetEnvironmentVariableW.
class ProcessEnvironmentImpl final : public Environment {
 public:
  std::optional<std::u16string> GetWide(std::string_view name) const override {
    auto value = GetNative(name);
    if (!value) return std::nullopt;
    return FromNative(*value);
  }
  std::optional<std::string> GetNarrow(std::string_view name) const override {
    auto value = GetNative(name);
    if (!value) return std::nullopt;
    return EncodeCodePage(CP_ACP, *value);
  }
  std::vector<std::u16string> EntriesWide() const override {
    std::vector<std::u16string> entries;
    ForEachEntry([&](std::wstring_view entry) { entries.push_back(FromNative(entry)); });
    return entries;
  }
  std::vector<std::string> EntriesNarrow() const override {
    std::vector<std::string> entries;
    ForEachEntry(
        [&](std::wstring_view entry) { entries.push_back(EncodeCodePage(CP_ACP, entry)); });
    return entries;
  }
  void UpperCaseValue(std::string_view name) override {
    auto value = GetNative(name);
    if (!value) return;
    for (wchar_t& c : *value) {
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    ::SetEnvironmentVariableW(WideName(name).c_str(), value->c_str());
  }

 private:
  static std::optional<std::wstring> GetNative(std::string_view name) {
    const std::wstring wide = WideName(name);
    std::wstring buffer(128, L'\0');
    for (;;) {
      ::SetLastError(0);
      const DWORD length =
          ::GetEnvironmentVariableW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) {  // not set, or set to the empty text
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
      }
      if (length < buffer.size()) {
        buffer.resize(length);
        return buffer;
      }
      buffer.resize(length);  // `length` is the size needed, terminator included
    }
  }

  // Calls `add(entry)` for each "NAME=value" of the block in its order. The entries that begin
  // with '=' are the system's per-drive folders, not variables, and are left out.
  template <class Add>
  static void ForEachEntry(Add add) {
    struct Free {
      void operator()(wchar_t* block) const { ::FreeEnvironmentStringsW(block); }
    };
    std::unique_ptr<wchar_t, Free> block(::GetEnvironmentStringsW());
    if (!block) return;
    for (const wchar_t* entry = block.get(); *entry != L'\0';) {
      const std::wstring_view text(entry);
      if (text.front() != L'=') add(text);
      entry += text.size() + 1;
    }
  }
};

class ProcessConsoleImpl final : public Console {
 public:
  std::string ReadInput(std::size_t maxBytes) override {
    std::string bytes;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return bytes;
    constexpr std::size_t kChunk = 64 * 1024;
    while (bytes.size() < maxBytes) {
      const std::size_t want = std::min(kChunk, maxBytes - bytes.size());
      const std::size_t had = bytes.size();
      bytes.resize(had + want);
      DWORD got = 0;
      const BOOL read =
          ::ReadFile(input, bytes.data() + had, static_cast<DWORD>(want), &got, nullptr);
      bytes.resize(had + got);
      if (!read || got == 0) break;  // end of input (a closed pipe reads as an error)
    }
    return bytes;
  }
  void WriteOutput(std::string_view bytes) override {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    while (!bytes.empty()) {
      constexpr std::size_t kMaxWrite = 1u << 30;
      DWORD written = 0;
      const auto want = static_cast<DWORD>(std::min(kMaxWrite, bytes.size()));
      if (!::WriteFile(output, bytes.data(), want, &written, nullptr) || written == 0) return;
      bytes.remove_prefix(written);  // write errors are ignored; the run goes on
    }
  }
};

}  // namespace

namespace internal {

Environment& RealEnvironment() {
  static ProcessEnvironmentImpl environment;
  return environment;
}
Console& RealConsole() {
  static ProcessConsoleImpl console;
  return console;
}

}  // namespace internal

// The arguments come from the wide command line (GetCommandLineW), not from the 8-bit argv,
// which would lose every character outside the ANSI code page.
void RecordStart(int /*argc*/, char** /*argv*/) {
  // No line-end translation and no end-of-file character on the C library's streams either.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> arguments;
  int count = 0;
  struct Free {
    void operator()(LPWSTR* list) const { ::LocalFree(list); }
  };
  const std::unique_ptr<LPWSTR, Free> list(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(FromNative(list.get()[i]));
  return arguments;
}

std::u16string CommandLine() { return FromNative(::GetCommandLineW()); }

std::optional<std::u16string> internal::SystemWorkingDirectory() {
  // Asked for its size first: no length limit of our own.
  for (;;) {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring buffer(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
    if (length == 0) return std::nullopt;
    if (length < needed) {  // else it changed meanwhile and grew: ask again
      buffer.resize(length);
      return FromNative(buffer);
    }
  }
}

std::optional<std::string> internal::SystemWorkingDirectoryNarrow() {
  auto cwd = SystemWorkingDirectory();
  if (!cwd) return std::nullopt;
  return EncodeCodePage(CP_ACP, win32::ToNative(*cwd));
}

std::optional<std::u16string> ExecutableFolder() {
  auto path = ReadGrowing([](wchar_t* buffer, DWORD size) {
    return ::GetModuleFileNameW(nullptr, buffer, size);  // `size` when cut short
  });
  if (!path) return std::nullopt;
  const auto separator = path->find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::nullopt;
  return FromNative(std::wstring_view(*path).substr(0, separator + 1));
}

std::optional<std::u16string> InstalledSettingsFolder() { return std::nullopt; }

void FillRandom(std::span<std::uint8_t> bytes) {
  HCRYPTPROV provider = 0;
  if (!::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
    std::abort();  // no random source: refuse to make predictable password texts
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(1u << 30, bytes.size() - done));
    ok = ::CryptGenRandom(provider, want, bytes.data() + done) != 0;
    done += want;
  }
  ::CryptReleaseContext(provider, 0);
  if (!ok) std::abort();
}

}  // namespace platform
