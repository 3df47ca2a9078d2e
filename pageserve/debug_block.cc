#include "pageserve/debug_block.h"

#include <string>

#include "platform/platform.h"
#include "toolkit/output.h"
#include "toolkit/page.h"
#include "toolkit/secrets.h"

namespace pageserve {

void WriteDebugBlock(std::u16string_view securityPath, std::u16string_view htmlDir) {
  toolkit::BeginHtmlPage(u"test");
  for (const std::u16string& entry : platform::ProcessEnvironment().EntriesWide()) {
    toolkit::PrintUtf8(u"%s<br>\n", toolkit::MaskSecrets(entry));
  }
  toolkit::PrintUtf8(u"<br>\n");
  toolkit::PrintUtf8(u"SecurityPath: %s<br>\n", securityPath);
  toolkit::PrintUtf8(u"HtmlDir: %s<br>\n", htmlDir);
  toolkit::PrintUtf8(u"</body>\n");
  toolkit::PrintUtf8(u"</html>\n");
  toolkit::PrintUtf8(u"\n\n");
}

}  // namespace pageserve
