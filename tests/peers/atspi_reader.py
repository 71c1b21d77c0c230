#!/usr/bin/python3
"""Reads an application's accessibility tree from the AT-SPI bus, as a
screen reader does, for the accessibility tests.

Reads one command a line from standard input and answers each with one line
of JSON on standard output:

  tree PID     the showing windows of the application with process id PID,
               each a nested object: role, name, description, states,
               path (the object's D-Bus path, its identity), x y w h (on the
               screen), text (of a text object), actions, labelled_by
               (names), relations, children (only showing ones)
  focused PID  the object of that application that holds the keyboard focus
               (the same fields, without children), or null
  focus-events PID
               the objects of that application that a screen reader was told
               gained the focus ("object:state-changed:focused" set) since the
               previous focus-events, in the order told (role, name, path);
               the first one starts listening

End of input quits. Errors are answered as {"error": "..."}.
"""
import json
import os
import sys

# The accessibility bus of this test (scripts/with-accessibility-bus), not
# whichever a display's root window names.
if os.environ.get("ORMIL_ACCESSIBILITY_BUS"):
    os.environ["AT_SPI_BUS_ADDRESS"] = os.environ["ORMIL_ACCESSIBILITY_BUS"]

import warnings  # noqa: E402

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# An object exposed through a GUI toolkit answers within this many
# milliseconds or is taken as gone.
Atspi.set_timeout(5000, 20000)
# The interface getters this uses are the ones libatspi 2.46 documents.
warnings.filterwarnings("ignore", category=DeprecationWarning)

STATES = {
    Atspi.StateType.FOCUSABLE: "focusable",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.SHOWING: "showing",
    Atspi.StateType.VISIBLE: "visible",
    Atspi.StateType.SENSITIVE: "sensitive",
    Atspi.StateType.ENABLED: "enabled",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.CHECKABLE: "checkable",
    Atspi.StateType.SELECTED: "selected",
    Atspi.StateType.SELECTABLE: "selectable",
    Atspi.StateType.EDITABLE: "editable",
    Atspi.StateType.EXPANDABLE: "expandable",
    Atspi.StateType.EXPANDED: "expanded",
    Atspi.StateType.ACTIVE: "active",
    Atspi.StateType.MULTI_LINE: "multi_line",
    Atspi.StateType.READ_ONLY: "read_only",
}


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def states_of(obj):
    state_set = obj.get_state_set()
    return [name for state, name in STATES.items() if state_set.contains(state)]


def describe(obj):
    node = {
        "role": obj.get_role_name(),
        "name": obj.get_name() or "",
        "description": obj.get_description() or "",
        "states": states_of(obj),
        "path": obj.path,
    }
    try:
        r = obj.get_extents(Atspi.CoordType.SCREEN)
        node.update(x=r.x, y=r.y, w=r.width, h=r.height)
    except gi.repository.GLib.Error:
        pass
    text = obj.get_text_iface()
    if text is not None:
        node["text"] = text.get_text(0, text.get_character_count())
    action = obj.get_action_iface()
    if action is not None:
        node["actions"] = [action.get_action_name(i) for i in range(action.get_n_actions())]
    value = obj.get_value_iface()
    if value is not None:
        node["value"] = value.get_current_value()
    relations = {}
    for relation in obj.get_relation_set():
        kind = relation.get_relation_type().value_nick
        relations[kind] = [relation.get_target(i).get_name() or ""
                           for i in range(relation.get_n_targets())]
    if relations:
        node["relations"] = relations
        node["labelled_by"] = relations.get("labelled-by", [])
    return node


def walk(obj):
    node = describe(obj)
    children = []
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is None:
            continue
        if not child.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        children.append(walk(child))
    node["children"] = children
    return node


# Roles of objects that only hold others. One of them that reads as focused
# while an object inside it does (a widget whose focus goes to a child, a
# picker whose chosen item has the focus) is not where the focus is.
CONTAINERS = {"filler", "panel", "frame", "grouping", "scroll pane", "viewport", "section"}


def focused_below(obj):
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is None or not child.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        found = focused_in(child)
        if found is not None:
            return found
    return None


def focused_in(obj):
    if obj.get_state_set().contains(Atspi.StateType.FOCUSED):
        inner = focused_below(obj) if obj.get_role_name() in CONTAINERS else None
        return inner if inner is not None else obj
    return focused_below(obj)


# The sources of the focus events told, in order, until the next
# focus-events command reads them out.
FOCUS_EVENTS = []


def on_focus_event(event):
    if event.detail1 == 1:
        FOCUS_EVENTS.append(event.source)


# Listening from the first focus-events on (the toolkit of the application
# learns of a listener from the registry and only then sends the events, so
# the first answers may be empty); the other commands cost nothing extra.
FOCUS_LISTENER = []


def take_focus_events(pid):
    if not FOCUS_LISTENER:
        FOCUS_LISTENER.append(Atspi.EventListener.new(on_focus_event))
        FOCUS_LISTENER[0].register("object:state-changed:focused")
    # The events wait on the bus connection until the main context runs.
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass
    taken = []
    for source in FOCUS_EVENTS:
        try:
            if source.get_process_id() == pid:
                taken.append({"role": source.get_role_name(), "name": source.get_name() or "",
                              "path": source.path})
        except GLib.Error:
            continue
    FOCUS_EVENTS.clear()
    return taken


def answer(line):
    command, _, argument = line.partition(" ")
    if command == "focus-events":
        return {"events": take_focus_events(int(argument))}
    app = application(int(argument))
    if command == "tree":
        if app is None:
            return {"windows": []}
        windows = []
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and window.get_state_set().contains(Atspi.StateType.SHOWING):
                windows.append(walk(window))
        return {"windows": windows}
    if command == "focused":
        found = None
        if app is not None:
            # The active window's first: a window behind a sheet may still
            # report its last focused object as focused.
            windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
            windows = [w for w in windows if w is not None]
            windows.sort(key=lambda w: not w.get_state_set().contains(Atspi.StateType.ACTIVE))
            for window in windows:
                found = focused_in(window)
                if found is not None:
                    break
        return {"focused": describe(found) if found is not None else None}
    return {"error": "unknown command " + command}


for raw in sys.stdin:
    raw = raw.strip()
    if not raw:
        continue
    try:
        reply = answer(raw)
    except Exception as e:  # noqa: BLE001  (any failure is the test's answer)
        reply = {"error": repr(e)}
    print(json.dumps(reply, ensure_ascii=False), flush=True)
