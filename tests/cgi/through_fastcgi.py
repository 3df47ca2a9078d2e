#!/usr/bin/python3
"""Runs one CGI request through the program's FastCGI mode, for the CGI tests (CGI_WRAPPER).

  through_fastcgi.py PROGRAM [ARGUMENT...]

Starts `PROGRAM --fastcgi SOCKET` in the working directory with only the process's own settings
variables, hands it the request (this process's environment, in its order, and its standard
input) with cgi-fcgi, the independent FastCGI client, and stops it. A start with command-line
arguments is the command-line mode, which stays one: it runs as it is.
"""
import os
import shutil
import socket as sockets
import subprocess
import sys
import tempfile
import time

# The settings file is chosen by the process, never by a request.
PROCESS_VARIABLES = ("FORMPOST_SETTINGS", "SITEFIND_SETTINGS")


def caller_environment():
    """The environment this process was started with, in its order and as bytes: Python's own
    start-up may add to os.environ (LC_CTYPE under the C locale), and a request must see none."""
    with open("/proc/self/environ", "rb") as initial:
        entries = [entry for entry in initial.read().split(b"\0") if entry]
    return dict(entry.split(b"=", 1) if b"=" in entry else (entry, b"") for entry in entries)


def main():
    program, arguments = sys.argv[1], sys.argv[2:]
    if arguments:
        os.execv(program, [program] + arguments)
    client = shutil.which("cgi-fcgi", path=os.environ.get("PATH", "/usr/bin:/bin"))
    if client is None:
        sys.stderr.write("through_fastcgi.py: cgi-fcgi not found (Debian's libfcgi-bin)\n")
        return 127
    folder = tempfile.mkdtemp(prefix="through-fastcgi.")
    socket = os.path.join(folder, "responder.sock")
    own = {name: os.environ[name] for name in PROCESS_VARIABLES if name in os.environ}
    responder = subprocess.Popen([program, "--fastcgi", socket], env=own,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    try:
        # The socket file appears before the responder listens on it: wait until it answers.
        deadline = time.monotonic() + 20
        while responder.poll() is None and time.monotonic() < deadline:
            try:
                with sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM) as probe:
                    probe.connect(socket)
                break
            except OSError:
                time.sleep(0.005)
        return subprocess.call([client, "-bind", "-connect", socket], env=caller_environment())
    finally:
        responder.kill()
        responder.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
