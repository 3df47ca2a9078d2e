#!/usr/bin/env bash
# The install rules and the packages: install_test.sh <build folder>.
# Installs into a temporary prefix, lays out the installed example site with the installed
# programs and serves its form page once; makes the .tar.gz and .deb packages and checks what
# they hold; checks the .deb with lintian; and, run as root, installs the .deb with dpkg, runs
# each program and tool where the package put it, and purges it again.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
chmod 0755 "$work"
installed_here=""
cleanup() {
  if [ -n "$installed_here" ]; then dpkg --purge site-cgi >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
programs="formpost pageserve sitefind"
tools=$(cd "$build/bin" && ls bnpasswd bnforms bnsite 2>/dev/null || true)

# A GET of the example site's form page by the program in the folder $1 (a CGI folder).
form_page() {
  (cd "$1" && env -i REQUEST_METHOD=GET SERVER_NAME=localhost \
    QUERY_STRING='base=demo&filename=request.htm' ./pageserve)
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
doc=share/doc/site-cgi
for path in $doc/README.md.gz $doc/deployment.md.gz $doc/copyright $doc/changelog.Debian.gz \
  $doc/config/lighttpd.conf $doc/config/nginx.conf $doc/config/apache2.conf \
  $doc/examples/site/lay_out.sh $doc/examples/site/cgi-bin/demo/Passwrd \
  $doc/examples/site/htdocs/demo/request.htm etc/site-cgi/formpost.ini etc/site-cgi/sitefind.ini \
  share/man/man8/formpost.8.gz share/man/man1/bnpasswd.1.gz; do
  [ -e "$prefix/$path" ] || fail "$path is not installed"
done
for program in $programs; do
  [ -x "$prefix/lib/cgi-bin/site-cgi/$program" ] || fail "lib/cgi-bin/site-cgi/$program is not executable"
  [ -e "$prefix/share/man/man8/$program.8.gz" ] || fail "$program has no manual page"
done
# The admin tools are in bin/ and nowhere in the CGI folder, where a web server would run them.
for tool in $tools; do
  [ -f "$prefix/bin/$tool" ] && [ ! -L "$prefix/bin/$tool" ] && [ -x "$prefix/bin/$tool" ] ||
    fail "bin/$tool is not installed as a program"
  [ -e "$prefix/share/man/man1/$tool.1.gz" ] || fail "$tool has no manual page"
done
stray=$(find "$prefix/lib" -name 'bn*')
[ -z "$stray" ] || fail "admin tools in lib/: $stray"
# Compressed as Debian keeps documents (gzip -9n): no file name (flag byte 0), no time stamp.
[ "$(od -An -tx1 -j3 -N5 "$prefix/$doc/README.md.gz" | tr -d ' \n')" = 0000000000 ] ||
  fail "README.md.gz carries a name or a time stamp"

bash "$prefix/$doc/examples/site/lay_out.sh" "$prefix/lib/cgi-bin/site-cgi" "$work/site"
form_page "$work/site/cgi-bin" | grep -q '<option id="CAROL" value="CAROL" >CAROL' ||
  fail "the installed site's form page lacks its user list"

# The sample settings files set every key at its default: with each '#Key=' line taken in, the
# programs accept the file (a key that went out of use would be a settings error).
for sample in formpost sitefind; do
  sed -E 's/^#([A-Za-z]+=)/\1/' "$prefix/etc/site-cgi/$sample.ini" >"$work/$sample-all.ini"
  grep -q '^[A-Za-z]*=' "$work/$sample-all.ini" || fail "$sample.ini names no key"
done
answer=$(cd "$work/site/cgi-bin" && env -i FORMPOST_SETTINGS="$work/formpost-all.ini" \
  ./formpost ASPREQUEST ALICE wonderland demo)
[ "$answer" = $'Content-type: text/html; charset=UTF-8\r\n\r\nOK' ] ||
  fail "formpost with every sample key set answers: $answer"
found=$(cd "$work/site/cgi-bin" && env -i SITEFIND_SETTINGS="$work/sitefind-all.ini" \
  REQUEST_METHOD=GET SERVER_NAME=localhost SCRIPT_NAME=/cgi-bin/sitefind DOCUMENT_ROOT="$work/site/htdocs" \
  QUERY_STRING='base=demo&searchstring=invoice' ./sitefind)
grep -q 'hits for <B>INVOICE</B>' <<<"$found" || fail "sitefind with every sample key set: $found"

(cd "$work" && cpack -G "TGZ;DEB" --config "$build/CPackConfig.cmake" -B "$work/packages" \
  >"$work/cpack.log" 2>&1) || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)
deb_files=$(dpkg-deb -c "$deb")
tgz_files=$(tar tzf "$tgz")
for path in usr/lib/cgi-bin/site-cgi/formpost usr/bin/bnpasswd usr/share/doc/site-cgi/copyright \
  usr/share/doc/site-cgi/changelog.Debian.gz usr/share/doc/site-cgi/examples/site/lay_out.sh \
  etc/site-cgi/sitefind.ini usr/share/man/man8/sitefind.8.gz; do
  grep -q " \./$path\$" <<<"$deb_files" || fail "the .deb lacks /$path"
done
! grep -q ' \./usr/share/site-cgi' <<<"$deb_files" || fail "the .deb has files outside /usr/share/doc"
! grep -q '/cgi-bin/\(site-cgi/\)\?bn' <<<"$deb_files$tgz_files" || fail "a package puts an admin tool into a CGI folder"
grep -q '/bin/bnforms$' <<<"$tgz_files" || fail "the .tar.gz lacks bin/bnforms"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar xOf - ./conffiles | sort)" = \
  "$(printf '/etc/site-cgi/formpost.ini\n/etc/site-cgi/sitefind.ini')" ] || fail "the .deb's conffiles"
depends=$(dpkg-deb -f "$deb" Depends)
grep -Eq '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "Depends lacks a versioned libc6: $depends"
grep -q 'libnettle8' <<<"$depends" || fail "Depends lacks libnettle8: $depends"
summary=$(dpkg-deb -f "$deb" Description | head -1)
[ "${#summary}" -lt 80 ] || fail "the summary has ${#summary} characters"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the .deb has no long description"
dpkg-deb -x "$deb" "$work/deb"
for binary in "$work"/deb/usr/lib/cgi-bin/site-cgi/* "$work"/deb/usr/bin/*; do
  ! readelf -S "$binary" | grep -q '\.symtab' || fail "${binary#"$work/deb"} is not stripped"
done
grep -q '/lib/cgi-bin/site-cgi/sitefind$' <<<"$tgz_files" || fail "the .tar.gz lacks lib/cgi-bin/site-cgi/sitefind"
grep -q '/share/doc/site-cgi/examples/site/htdocs/demo/index.htm$' <<<"$tgz_files" ||
  fail "the .tar.gz lacks the example site"

# A sanitizer build's programs need the sanitizers' run-time libraries: not a package to lint
# or install.
if grep -q '^SITE_CGI_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "install and packages: passed (lintian and dpkg -i left to the Release build)"
  exit 0
fi

# lintian: no errors and no warnings beyond the overrides the package ships.
if command -v lintian >/dev/null; then
  status=0
  lint=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  lint=$(grep -v 'running with root privileges' <<<"$lint" || true)
  [ "$status" -eq 0 ] && [ -z "$lint" ] || fail "lintian ($status): $lint"
elif [ "$(id -u)" -eq 0 ]; then
  fail "lintian is missing (apt-get install lintian)"
else
  echo "lintian not installed: the .deb is not linted (apt-get install lintian)"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install and packages: passed (not root: the .deb is not installed with dpkg -i)"
  exit 0
fi
if dpkg-query -W -f='${Status}' site-cgi 2>/dev/null | grep -q 'ok installed'; then
  echo "install and packages: passed (site-cgi is installed on this machine: left alone, not reinstalled)"
  exit 0
fi

installed_here=1
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
for program in $programs; do
  [ -x "/usr/lib/cgi-bin/site-cgi/$program" ] || fail "dpkg -i left no /usr/lib/cgi-bin/site-cgi/$program"
done
for tool in $tools; do
  "/usr/bin/$tool" --help >/dev/null || fail "/usr/bin/$tool --help failed"
done

# The packaged layout: a site's CGI folder holds links to the installed programs.
packaged=$work/packaged
bash /usr/share/doc/site-cgi/examples/site/lay_out.sh "$prefix/lib/cgi-bin/site-cgi" "$packaged"
for program in $programs; do
  ln -sf "/usr/lib/cgi-bin/site-cgi/$program" "$packaged/cgi-bin/$program"
done
rm "$packaged/cgi-bin/sitefind.ini"  # the installed one speaks now
form_page "$packaged/cgi-bin" | grep -q '<option id="CAROL" value="CAROL" >CAROL' ||
  fail "/usr/lib/cgi-bin/site-cgi/pageserve does not serve the form page"
answer=$(cd "$packaged/cgi-bin" && env -i ./formpost ASPREQUEST ALICE wonderland demo)
[ "${answer##*$'\n'}" = OK ] || fail "/usr/lib/cgi-bin/site-cgi/formpost answers: $answer"
post='base=demo&BNUSERID=ALICE&BNPASSWORD=wonderland&Subject=Installed'
(cd "$packaged/cgi-bin" && printf %s "$post" |
  env -i REQUEST_METHOD=POST SERVER_NAME=localhost CONTENT_LENGTH=${#post} ./formpost >/dev/null)
[ "$(ls "$packaged/cgi-bin/demo/BN_HTML_UPDATE" | wc -l)" -eq 1 ] ||
  fail "/usr/lib/cgi-bin/site-cgi/formpost does not take a post"
if [[ " $tools " == *" bnforms "* ]]; then
  [ "$(/usr/bin/bnforms "$packaged/cgi-bin/demo/BN_HTML_UPDATE" | wc -l)" -eq 1 ] ||
    fail "/usr/bin/bnforms does not list the post"
fi
if [[ " $tools " == *" bnpasswd "* ]]; then
  [ "$(printf 'wonderland\n' | /usr/bin/bnpasswd -v -i "$packaged/cgi-bin/demo" ALICE)" = OK ] ||
    fail "/usr/bin/bnpasswd -v does not answer OK"
fi

# The installed settings folder is read when none stands beside the program: a bad value in
# /etc/site-cgi/sitefind.ini (seen only by this run, through a private mount) is a settings error.
mkdir "$work/etc-site-cgi"
printf 'Threads=many\n' >"$work/etc-site-cgi/sitefind.ini"
seen=$(cd "$packaged/cgi-bin" && unshare -m sh -c "mount --bind '$work/etc-site-cgi' /etc/site-cgi &&
  env -i REQUEST_METHOD=GET SERVER_NAME=localhost SCRIPT_NAME=/cgi-bin/sitefind \
    QUERY_STRING='base=demo&searchstring=x' ./sitefind")
grep -q 'Settings error: Threads' <<<"$seen" || fail "sitefind did not read /etc/site-cgi/sitefind.ini: $seen"

dpkg --purge site-cgi >/dev/null || fail "dpkg --purge failed"
installed_here=""
[ ! -e /etc/site-cgi ] || fail "the purge left /etc/site-cgi"
[ ! -e /usr/lib/cgi-bin/site-cgi ] || fail "the purge left /usr/lib/cgi-bin/site-cgi"
echo "install and packages: passed"
