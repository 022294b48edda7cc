"""Reads the application's property-list files for the X tests; a missing or unreadable file reads
as empty.

plist-query.py FILE timer        prints "<completionState> <isRest> <startTimeStamp> <resumeTimeStamp>"
                                 of each timer in the task tree
plist-query.py FILE title TEXT   exits 0 when an item has that title
plist-query.py FILE value KEY    prints the first value stored under KEY anywhere, as Python writes it
"""
import plistlib
import sys


def items(value):
    if isinstance(value, dict):
        yield value
        for child in value.values():
            yield from items(child)
    elif isinstance(value, list):
        for child in value:
            yield from items(child)


def timers(item):
    timer = item.get("timerObject")
    if isinstance(timer, dict):
        yield timer
    for child in item.get("children", []):
        yield from timers(child)


def main():
    try:
        with open(sys.argv[1], "rb") as f:
            root = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException):
        root = {}
    query = sys.argv[2]
    if query == "timer":
        for timer in timers(root):
            print(timer.get("completionState"), timer.get("isRest"), timer.get("startTimeStamp"),
                  timer.get("resumeTimeStamp"))
        return 0
    if query == "title":
        return 0 if any(item.get("title") == sys.argv[3] for item in items(root)) else 1
    for item in items(root):
        if sys.argv[3] in item:
            print(item[sys.argv[3]])
            return 0
    return 1


sys.exit(main())
