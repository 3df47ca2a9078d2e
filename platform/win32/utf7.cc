// UTF-7 (RFC 2152) decoding through the system's own conversion, which never fails.
#include "platform/platform.h"
#include "platform/win32/native_path.h"

namespace platform {

std::u16string DecodeUtf7(std::string_view bytes) {
  return win32::FromNative(win32::DecodeCodePage(CP_UTF7, bytes));
}

}  // namespace platform
