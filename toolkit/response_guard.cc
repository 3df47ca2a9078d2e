#include "toolkit/response_guard.h"

#include "toolkit/page.h"

namespace toolkit {

void EndFailedResponse(PageFrame frame, const ResponseProgress& progress) noexcept {
  // The failed step's memory is free again by now, so these few bytes can still be made.
  try {
    if (!progress.headerWritten()) {
      if (frame == PageFrame::kWide) {
        WriteHeaderLine();
      } else {
        narrow::WriteContentType();
      }
    }
    if (progress.pageBegun()) {
      if (frame == PageFrame::kWide) {
        EndHtmlPage();
      } else {
        narrow::EndHtmlPage();
      }
    }
  } catch (...) {
    // Nothing more can be written; the exit status stays 0.
  }
}

}  // namespace toolkit
