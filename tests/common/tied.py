"""Children that end with the test that starts them, however it ends, SIGKILL
included: a stand-in server that outlived its test would hold its port and
read a folder that is gone. tied(args) gives the argument words that start the
program through the one that ties it to this process (tests/common/tied_child),
which every CTest entry names in VORN_TIED_CHILD; run by hand without it, the
program starts untied. The kernel ties the child to the thread that starts it:
start it from the main thread."""
import os


def tied(args):
    program = os.environ.get("VORN_TIED_CHILD")
    return [program, str(os.getpid()), *args] if program else list(args)
