// The template scanner with option lists: a page and one option-list file from the input. The
// page is served from a file as pageserve serves it (output to the fake console); its
// directives all name the same list file "L.opt".
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pageserve/template_page.h"
#include "pageserve/template_scanner.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/fake_process.h"

namespace {

// Every piece lies inside the page, and the page's bytes between directives are given in order.
void CheckPieces(std::string_view page) {
  const char* last = page.data();
  for (const pageserve::TemplatePiece& piece : pageserve::ScanTemplate(page)) {
    if (piece.bytes.data() < last ||
        piece.bytes.data() + piece.bytes.size() > page.data() + page.size()) {
      std::abort();
    }
    last = piece.bytes.data() + piece.bytes.size();
    if (piece.kind == pageserve::TemplatePiece::Kind::kDirective) {
      (void)pageserve::ListKeyOf(piece.bytes);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string list = input.ConsumeRandomLengthString(2048);
  const std::string page = input.ConsumeRemainingBytesAsString();
  CheckPieces(page);

  fuzzing::PutFile("page.htm", page);
  fuzzing::PutFile("L.opt", list);
  cgitest::FakeProcess process;
  toolkit::GatheredOutput out;
  pageserve::TemplatePage().Serve(u"page.htm", fuzzing::FuzzFolderText(), out);
  return 0;
}
