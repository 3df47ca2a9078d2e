/*
 * Writes a self-contained diagnostic page straight through the toolkit's free functions, before
 * Run starts gathering output.
 */
#include "pageserve/debug_block.h"

#include <string>

#include "toolkit/escape.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/trace.h"

namespace pageserve {

void WriteDebugBlock(std::u16string_view siteDirectory, std::u16string_view htmlDir) {
  toolkit::BeginHtmlPage(u"test");
  toolkit::WriteEnvironmentTrace();
  toolkit::PrintUtf8(u"<br>\n");
  toolkit::PrintUtf8(u"SecurityPath: %s<br>\n", toolkit::HtmlAttributeEscape(siteDirectory));
  toolkit::PrintUtf8(u"HtmlDir: %s<br>\n", toolkit::HtmlAttributeEscape(htmlDir));
  // Closes only this block's page; Run still writes the requested page or an error page after it.
  toolkit::PrintUtf8(u"</body>\n");
  toolkit::PrintUtf8(u"</html>\n");
  toolkit::PrintUtf8(u"\n\n");
}

}  // namespace pageserve
