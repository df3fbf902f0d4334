"""The factor on a test's own waits, as time_scale.h beside this file has it:
CTest gives each entry of a sanitizer build its factor in
VORN_TEST_TIME_SCALE, and a wait for something that must come stretches by
it."""
import os


def scaled(seconds):
    try:
        factor = int(os.environ.get('VORN_TEST_TIME_SCALE', '1'))
    except ValueError:
        factor = 1
    return seconds * factor if 1 <= factor <= 1000 else seconds
