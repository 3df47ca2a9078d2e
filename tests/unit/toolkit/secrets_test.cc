#include "toolkit/secrets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace toolkit {
namespace {

TEST(MaskSecrets, SecretValuesAddressPasswordsAndPostedPasswords) {
  const struct {
    std::string entry;
    std::string shown;
  } cases[] = {
      {"HTTP_AUTHORIZATION=Basic dXNlcjpwYXNz", "HTTP_AUTHORIZATION=********"},
      {"DB_Password=x=y", "DB_Password=********"},
      {"api_key=1", "api_key=********"},
      {"GITHUB_TOKEN=", "GITHUB_TOKEN=********"},
      {"HTTP_COOKIE=a=1; b=2", "HTTP_COOKIE=********"},
      {"MY_SECRET=s", "MY_SECRET=********"},
      {"AWS_CREDENTIALS=c", "AWS_CREDENTIALS=********"},
      {"PHPSESSION=z", "PHPSESSION=********"},
      {"HTTP_X_DB_PWD=hunter2", "HTTP_X_DB_PWD=********"},
      {"MYSQL_pwd=x", "MYSQL_pwd=********"},
      {"SERVER_NAME=WEBHOST1", "SERVER_NAME=WEBHOST1"},
      {"PATH=/usr/bin:/bin", "PATH=/usr/bin:/bin"},
      {"NOEQUALS", "NOEQUALS"},
      // The password of an address's user part.
      {"PROXY=http://bob:hunter2@proxy:8080/x", "PROXY=http://bob:********@proxy:8080/x"},
      {"MIRRORS=ftp://a:b@h1 https://c:d@h2/p",
       "MIRRORS=ftp://a:********@h1 https://c:********@h2/p"},
      {"U=http://bob@host/", "U=http://bob@host/"},
      {"U=http://host/a:b@c", "U=http://host/a:b@c"},
      {"U=http://u:p:q@host", "U=http://u:********@host"},
      // Posted passwords in the query string, whatever encoding the name came in.
      {"QUERY_STRING=BNUSERID=me&BNPASSWORD=s3cret&x=1",
       "QUERY_STRING=BNUSERID=me&BNPASSWORD=********&x=1"},
      {"QUERY_STRING=BN%50ASSWORD=s3cret", "QUERY_STRING=BN%50ASSWORD=********"},
      {"QUERY_STRING=BNPASSWORD%3Ds3cret&BNPASSWORD=",
       "QUERY_STRING=BNPASSWORD%3D********&BNPASSWORD=********"},
      {"QUERY_STRING=bnpassword=x&BNPASSWORDX=y&a=BNPASSWORD=z",
       "QUERY_STRING=bnpassword=x&BNPASSWORDX=y&a=BNPASSWORD=z"},
      {"QUERY_STRING=u=http://a:b@h&BNPASSWORD=1",
       "QUERY_STRING=u=http://a:********@h&BNPASSWORD=********"},
      {"OTHER=BNPASSWORD=s", "OTHER=BNPASSWORD=s"},
      // Windows finds the query under any letter case of its name.
      {"Query_String=BNPASSWORD=s3cret", "Query_String=BNPASSWORD=********"},
      {"REQUEST_URI=/cgi-bin/formpost?BNUSERID=me&BNPASSWORD=s3cret",
       "REQUEST_URI=/cgi-bin/formpost?BNUSERID=me&BNPASSWORD=********"},
      {"HTTP_REFERER=http://h/p?BNPASSWORD=s&a=1",
       "HTTP_REFERER=http://h/p?BNPASSWORD=********&a=1"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(MaskSecrets(row.entry), row.shown) << row.entry;
    EXPECT_EQ(platform::Utf16ToUtf8(MaskSecrets(platform::Utf8ToUtf16(row.entry))), row.shown)
        << row.entry;
  }
}

TEST(MaskSecrets, NonAsciiTextAroundAMaskStaysWhole) {
  EXPECT_EQ(MaskSecrets(u"U=\u00E6 http://\u00F8:p\u20AC@h \u00E6"),
            u"U=\u00E6 http://\u00F8:********@h \u00E6");
  EXPECT_EQ(MaskSecrets("U=caf\xE9 http://a:\xE9@h"), "U=caf\xE9 http://a:********@h");
}

}  // namespace
}  // namespace toolkit
