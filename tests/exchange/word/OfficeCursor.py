#!/usr/bin/env python3
"""Tells where the cursor of a document open in the office suite is.

  OfficeCursor.py PIPE DOCUMENT   prints the bookmark that starts at the cursor,
                                  else the table and cell it is in ("Table1.A2"),
                                  else "elsewhere"
  OfficeCursor.py PIPE --quit     ends the suite
"""
import os
import sys

import uno


def place_of(document, cursor):
    bookmarks = document.getBookmarks()
    for name in bookmarks.getElementNames():
        try:
            if cursor.getText().compareRegionStarts(cursor, bookmarks.getByName(name).getAnchor()) == 0:
                return name
        except Exception:
            pass  # a bookmark of another text
    if cursor.Cell:
        return cursor.TextTable.getName() + "." + cursor.Cell.CellName
    return "elsewhere"


def main(pipe, path):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    if path == "--quit":
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge goes down with the suite
        return
    components = desktop.getComponents().createEnumeration()
    while components.hasMoreElements():
        document = components.nextElement()
        if getattr(document, "URL", None) == uno.systemPathToFileUrl(path):
            cursor = document.getCurrentController().getViewCursor()
            print(place_of(document, cursor))
            return
    print("not open")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    sys.stdout.flush()
    os._exit(0)  # no interpreter teardown with the bridge's thread still running
