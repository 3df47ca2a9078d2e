/*
 * Builds and reads e2 texts. Encryption lays out marker, text, terminator and filler in one wiped
 * buffer, runs the block cipher over it in place and writes the result in 6-bit form; decryption
 * takes the same steps backwards. Both get their key schedule from blowfish(), which builds it
 * once and keeps it for the life of the object.
 */
#include "formpost/e2_cipher.h"

#include <cstddef>
#include <cstdint>

#include "formpost/filler.h"
#include "formpost/six_bit.h"
#include "formpost/utf16le.h"
#include "formpost/wiped_bytes.h"
#include "platform/platform.h"

namespace formpost {
namespace {

constexpr std::size_t kKeyBytes = 8;
constexpr std::size_t kBlockBytes = 8;
constexpr std::size_t kShortestPlaintext = 16;
constexpr std::u16string_view kPrefix = u"e2";

// Takes the highest byte first, from the end of the word: the bytes 01 02 03 04 give 0x04030201.
// The cast keeps a byte above 0x7F from being sign-extended into the upper bits.
std::uint32_t ReadLittleEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (std::size_t i = 4; i > 0; --i) {
    word = (word << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return word;
}

void WriteLittleEndian(std::string& bytes, std::size_t at, std::uint32_t word) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xFFu);
  }
}

// Applies the block operation to every complete 8-byte block, in place; a shorter tail stays.
template <class Operation>
void ForEachBlock(std::string& bytes, Operation operation) {
  for (std::size_t at = 0; at + kBlockBytes <= bytes.size(); at += kBlockBytes) {
    const Block block =
        operation(Block{ReadLittleEndian(bytes, at), ReadLittleEndian(bytes, at + 4)});
    WriteLittleEndian(bytes, at, block.left);
    WriteLittleEndian(bytes, at + 4, block.right);
  }
}

// The 4 extra bytes are the marker and the terminator. Three units need 10 bytes and are raised to
// 16; seven need 18 and are rounded up to 24.
std::size_t PlaintextSize(std::size_t units) {
  std::size_t size = 2 * units + 4;
  if (size < kShortestPlaintext) size = kShortestPlaintext;
  return (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

}  // namespace

E2Cipher::E2Cipher(const CipherTables& initial, std::string_view keyText)
    : initial_(initial), key_(keyText.substr(0, kKeyBytes)) {}

const Blowfish& E2Cipher::blowfish() const {
  if (!blowfish_) blowfish_.emplace(initial_, key_);
  return *blowfish_;
}

std::u16string E2Cipher::EncryptE2(std::u16string_view text) const {
  FillerGenerator filler;
  return EncryptE2(text, filler);
}

std::u16string E2Cipher::ReencryptE2(std::u16string_view e2Text, FillerGenerator& filler) const {
  // A text without the "e2" prefix counts as an empty password here, so the caller still gets a
  // valid e2 text, but one that stands for nothing.
  std::u16string password = DecryptE2(e2Text).value_or(std::u16string());
  std::u16string fresh = EncryptE2(password, filler);
  Wipe(password);
  return fresh;
}

std::u16string E2Cipher::EncryptE2(std::u16string_view text, FillerGenerator& filler) const {
  const std::size_t size = PlaintextSize(text.size());
  WipedBytes plain(size);
  std::string& bytes = plain.bytes();
  bytes.clear();  // keeps the storage, so the plaintext is never copied elsewhere
  bytes.append("\xFF\xFE");
  AppendUtf16Le(bytes, text);
  // The zero unit marks where the password ends and the filler begins. For "ab" the marker, text
  // and terminator take 8 bytes, and 8 filler bytes follow.
  bytes.append(2, '\0');
  while (bytes.size() < size) bytes.push_back(static_cast<char>(filler.NextByte()));

  const Blowfish& cipher = blowfish();
  // The size is a multiple of the block size, so no byte is left unencrypted as a tail.
  ForEachBlock(bytes, [&cipher](Block block) { return cipher.EncryptBlock(block); });
  return std::u16string(kPrefix) + Encode6Bit(bytes);
}

std::optional<std::u16string> E2Cipher::DecryptE2(std::u16string_view text) const {
  if (!text.starts_with(kPrefix)) return std::nullopt;
  WipedBytes plain(Decode6Bit(text.substr(kPrefix.size())));
  std::string& bytes = plain.bytes();
  const Blowfish& cipher = blowfish();
  ForEachBlock(bytes, [&cipher](Block block) { return cipher.DecryptBlock(block); });

  const std::string_view view = plain.view();
  // The marker is cut off before reading, as it is not part of the password.
  if (view.starts_with("\xFF\xFE")) return ReadUtf16Le(view.substr(2));
  // A plaintext without the marker holds 8-bit text in the default code page.
  return platform::DecodeDefaultCodePage(view.substr(0, view.find('\0')));
}

}  // namespace formpost
