#!/usr/bin/env bash
# The install rules and the packages: install_test.sh <build folder>.
# Installs into a temporary prefix, lays out the installed example site with the installed
# programs and serves its form page once; then makes the .tar.gz and .deb packages and looks
# for the programs in them.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for path in lib/cgi-bin/formpost lib/cgi-bin/pageserve lib/cgi-bin/sitefind \
  share/doc/site-cgi/README.md share/doc/site-cgi/config/lighttpd.conf \
  share/doc/site-cgi/config/nginx.conf share/doc/site-cgi/config/apache2.conf \
  share/site-cgi/examples/site/lay_out.sh share/site-cgi/examples/site/cgi-bin/demo/Passwrd \
  share/site-cgi/examples/site/htdocs/demo/request.htm; do
  [ -e "$prefix/$path" ] || fail "$path is not installed"
done
for program in formpost pageserve sitefind; do
  [ -x "$prefix/lib/cgi-bin/$program" ] || fail "lib/cgi-bin/$program is not executable"
done

# The admin tools are in bin/ and nowhere in the CGI folder, where a web server would run them.
for tool in bnpasswd bnforms; do
  [ -f "$prefix/bin/$tool" ] && [ ! -L "$prefix/bin/$tool" ] && [ -x "$prefix/bin/$tool" ] ||
    fail "bin/$tool is not installed as a program"
done
stray=$(find "$prefix/lib" -name 'bn*')
[ -z "$stray" ] || fail "admin tools in lib/: $stray"

bash "$prefix/share/site-cgi/examples/site/lay_out.sh" "$prefix/lib/cgi-bin" "$work/site"
page=$(cd "$work/site/cgi-bin" &&
  env -i REQUEST_METHOD=GET SERVER_NAME=localhost QUERY_STRING='base=demo&filename=request.htm' ./pageserve)
grep -q '<option id="CAROL" value="CAROL" >CAROL' <<<"$page" ||
  fail "the installed site's form page lacks its user list: $page"

(cd "$work" && cpack -G "TGZ;DEB" --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null) ||
  fail "cpack failed"
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)
deb_files=$(dpkg-deb -c "$deb")
tgz_files=$(tar tzf "$tgz")
grep -q ' ./usr/lib/cgi-bin/formpost$' <<<"$deb_files" || fail "the .deb lacks /usr/lib/cgi-bin/formpost"
grep -q ' ./usr/bin/bnpasswd$' <<<"$deb_files" || fail "the .deb lacks /usr/bin/bnpasswd"
! grep -q '/cgi-bin/bn' <<<"$deb_files$tgz_files" || fail "a package puts an admin tool into a CGI folder"
grep -q '/bin/bnforms$' <<<"$tgz_files" || fail "the .tar.gz lacks bin/bnforms"
dpkg-deb -f "$deb" Depends | grep -q libnettle8 || fail "the .deb does not depend on libnettle8"
grep -q '/lib/cgi-bin/sitefind$' <<<"$tgz_files" || fail "the .tar.gz lacks lib/cgi-bin/sitefind"
grep -q '/share/site-cgi/examples/site/htdocs/demo/index.htm$' <<<"$tgz_files" ||
  fail "the .tar.gz lacks the example site"
echo "install and packages: passed"
