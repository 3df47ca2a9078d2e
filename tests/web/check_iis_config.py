#!/usr/bin/python3
"""Checks the IIS files of docs/config, which no test server here can run:

  check_iis_config.py SOURCE_DIR

Every web.config must be well-formed XML. The FastCGI one must send each program, and nothing
else, to the FastCGI module, each through an application that the IIS guide registers with
exactly that fullPath and those arguments (IIS matches them as text), starting the program in
the programs' folder; and keep the CGI one's body limit and hidden site folder.
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

PROGRAMS = ("formpost", "pageserve", "sitefind")


def check_fastcgi(config, guide):
    faults = []
    server = config.getroot().find("system.webServer")
    handlers = list(server.find("handlers"))
    if not handlers or handlers[0].tag != "clear":
        faults.append("the handlers do not start with <clear />: inherited handlers would serve files")
    added = {handler.get("path"): handler for handler in handlers if handler.tag == "add"}
    if sorted(added) != sorted(f"{program}.exe" for program in PROGRAMS):
        faults.append(f"handlers for {sorted(added)}, not exactly the three programs")
    for program in PROGRAMS:
        handler = added.get(f"{program}.exe")
        if handler is None:
            continue
        if handler.get("modules") != "FastCgiModule":
            faults.append(f"{program}: module {handler.get('modules')}")
        full_path, _, arguments = (handler.get("scriptProcessor") or "").partition("|")
        if not arguments.endswith(f"&& {program}.exe") or "cd /d C:\\site-cgi\\cgi-bin" not in arguments:
            faults.append(f"{program}: not started in the programs' folder: {arguments!r}")
        registered = f"fullPath='{full_path}',arguments='{arguments}'"
        if registered not in guide:
            faults.append(f"{program}: the guide registers no application {registered}")
    limits = server.find("security/requestFiltering/requestLimits")
    if limits is None or int(limits.get("maxAllowedContentLength", "0")) < 8 * 1024 * 1024:
        faults.append("the request body limit is below the programs' 8 MiB")
    segments = [s.get("segment") for s in server.findall("security/requestFiltering/hiddenSegments/add")]
    if "demo" not in segments:
        faults.append("the site folder demo is not hidden")
    return faults


def main():
    source = pathlib.Path(sys.argv[1])
    faults = []
    configs = {}
    for path in sorted((source / "docs/config").glob("iis-*.web.config")):
        try:
            configs[path.name] = ElementTree.parse(path)
        except ElementTree.ParseError as error:
            faults.append(f"{path.name}: not well-formed: {error}")
    if "iis-fastcgi.web.config" in configs:
        guide = (source / "docs/deploy-iis.md").read_text(encoding="utf-8")
        faults += [f"iis-fastcgi.web.config: {f}" for f in check_fastcgi(configs["iis-fastcgi.web.config"], guide)]
    else:
        faults.append("docs/config/iis-fastcgi.web.config is missing")
    for fault in faults:
        print(fault)
    print(f"{len(configs)} IIS configuration files checked: {'FAILED' if faults else 'passed'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
