#!/usr/bin/env python3
"""Places the cursor of a document open in the office suite at a bookmark.

  SelectBookmark.py PIPE DOCUMENT BOOKMARK [ROW [NEXT_BOOKMARK]] [--seconds N]

The suite listens on the pipe PIPE (started with --accept=pipe,name=PIPE;urp;).
The cursor goes to the start of BOOKMARK in DOCUMENT (its file path); with ROW,
then to the first cell of that row of the first table between BOOKMARK and
NEXT_BOOKMARK, or of the last table of the document when no NEXT_BOOKMARK is
given. Exit status: 0 placed, 2 the bridge is missing, 3 the suite does not
answer, 4 the document is not open, 5 the bookmark or the table row is not there.
"""
import os
import sys
import time

PLACED, NO_BRIDGE, NO_ANSWER, NOT_OPEN, NOT_FOUND = 0, 2, 3, 4, 5

try:
    import uno
    from com.sun.star.connection import NoConnectException
except ImportError:
    sys.exit(NO_BRIDGE)


def connect(pipe, deadline):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    while True:
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            if time.monotonic() > deadline:
                return None
            time.sleep(0.2)


def open_document(context, url, deadline):
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    while True:
        components = desktop.getComponents().createEnumeration()
        while components.hasMoreElements():
            component = components.nextElement()
            if getattr(component, "URL", None) == url and component.getCurrentController() is not None:
                return component
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def bookmark_start(document, name):
    bookmarks = document.getBookmarks()
    return bookmarks.getByName(name).getAnchor().getStart() if bookmarks.hasByName(name) else None


def before(text, a, b):
    """True when range A starts before range B in TEXT (False for ranges of another text)."""
    try:
        return text.compareRegionStarts(a, b) > 0
    except Exception:
        return False


def in_main_text(position):
    """A position of the document's main text: a position inside a table stands for its table."""
    while getattr(position, "TextTable", None) is not None:
        position = position.TextTable.getAnchor()
    return position


def table_cell(document, start, row, next_name):
    """The first cell of row ROW (from 1) of the table the placement names, or None."""
    text = document.getText()
    tables = document.getTextTables()
    tables = [tables.getByIndex(i) for i in range(tables.getCount())]
    if next_name:
        end = bookmark_start(document, next_name)
        if end is None:
            return None
        start, end = in_main_text(start), in_main_text(end)
        tables = [t for t in tables if not before(text, t.getAnchor(), start) and before(text, t.getAnchor(), end)]
    chosen = None
    for table in tables:
        # The first table after the bookmark, or the last table of the document.
        if chosen is None or before(text, table.getAnchor(), chosen.getAnchor()) == bool(next_name):
            chosen = table
    if chosen is None or row > chosen.getRows().getCount():
        return None
    return chosen.getCellByPosition(0, row - 1)


def main(argv):
    seconds = 30.0
    if "--seconds" in argv:
        at = argv.index("--seconds")
        seconds = float(argv[at + 1])
        del argv[at:at + 2]
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 1
    pipe, path, name = argv[1:4]
    row = int(argv[4]) if len(argv) > 4 else 0
    next_name = argv[5] if len(argv) > 5 else ""
    deadline = time.monotonic() + seconds
    context = connect(pipe, deadline)
    if context is None:
        return NO_ANSWER
    document = open_document(context, uno.systemPathToFileUrl(path), deadline)
    if document is None:
        return NOT_OPEN
    start = bookmark_start(document, name)
    if start is None:
        return NOT_FOUND
    cursor = document.getCurrentController().getViewCursor()
    cursor.gotoRange(start, False)
    if row > 0:
        cell = table_cell(document, start, row, next_name)
        if cell is None:
            return NOT_FOUND
        cursor.gotoRange(cell.getStart(), False)
    return PLACED


if __name__ == "__main__":
    status = main(sys.argv)
    sys.stdout.flush()
    sys.stderr.flush()
    # Ends without the interpreter's teardown, which can crash while the
    # bridge's own thread still holds the suite's objects.
    os._exit(status)
