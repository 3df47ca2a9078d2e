// The floor of the per-request figures: a CGI program that does nothing but answer with a fixed
// page. What a program costs beyond this is what it adds to starting a process.

#include <cstdio>

int main() {
  std::fputs("Content-type: text/html\r\n\r\n<HTML><BODY>Nothing to see.</BODY></HTML>\r\n",
             stdout);
  return 0;
}
