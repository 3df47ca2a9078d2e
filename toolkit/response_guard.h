// One shape for every program's run: the flow runs inside one guard, and whatever it throws
// (running out of memory included) ends the response where it stands, with exit status 0. The
// web server then passes on a well-formed page instead of an aborted, empty answer.
#pragma once

namespace toolkit {

// The frame a program's pages are written in: the wide programs' or sitefind's 8-bit one.
enum class PageFrame { kWide, kNarrow };

// How far the response has come; the flow marks each step as it writes it.
class ResponseProgress {
 public:
  // The header line is out.
  void HeaderWritten() { headerWritten_ = true; }
  // A page is begun that only the flow's own end closes.
  void PageBegun() { pageBegun_ = true; }

  bool headerWritten() const { return headerWritten_; }
  bool pageBegun() const { return pageBegun_; }

 private:
  bool headerWritten_ = false;
  bool pageBegun_ = false;
};

// Ends a response whose flow failed: the header line when none is out, the page's end when a
// page was begun. Writes nothing else and never throws.
void EndFailedResponse(PageFrame frame, const ResponseProgress& progress) noexcept;

// Runs the flow (a callable taking ResponseProgress&) and returns the exit status: 0 on every
// path, since the answer is in the page.
template <class Flow>
int RunResponse(PageFrame frame, Flow&& flow) noexcept {
  ResponseProgress progress;
  try {
    flow(progress);
  } catch (...) {
    EndFailedResponse(frame, progress);
  }
  return 0;
}

}  // namespace toolkit
