"""An X drag-and-drop (XDND) source: drops files on a window the way a Linux file
manager does, offering them as text/uri-list. Wine's X11 driver turns such a drop
into WM_DROPFILES for the Windows program."""
import time
import urllib.parse

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event


def _atom(connection, name):
    return connection.intern_atom(name)


def _send(connection, target, source, message_type, data):
    message = event.ClientMessage(window=target, client_type=message_type,
                                  data=(32, (source.id,) + tuple(data)))
    target.send_event(message, event_mask=X.NoEventMask)
    connection.flush()


def _answer_selection(connection, request, uri_list, uri_type):
    """Gives the dropped URIs to the program that asks for them."""
    requestor = request.requestor
    property_name = request.property or request.target
    if request.target == uri_type:
        requestor.change_property(property_name, uri_type, 8, uri_list)
    else:
        property_name = X.NONE
    notify = event.SelectionNotify(time=request.time, requestor=requestor.id,
                                   selection=request.selection, target=request.target,
                                   property=property_name)
    requestor.send_event(notify, event_mask=X.NoEventMask)
    connection.flush()


def drop_files(display_name, target_id, root_x, root_y, paths, timeout=20.0):
    """Drags paths onto X window target_id at the root position and drops them.
    Returns a list of the protocol steps seen; raises RuntimeError when the target
    refuses or does not answer."""
    connection = xdisplay.Display(display_name)
    screen = connection.screen()
    target = connection.create_resource_object("window", target_id)
    source = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth,
                                       event_mask=X.PropertyChangeMask)
    names = ["XdndAware", "XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus",
             "XdndDrop", "XdndFinished", "XdndLeave", "XdndActionCopy", "text/uri-list"]
    atoms = {name: _atom(connection, name) for name in names}
    uri_list = "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in paths).encode()

    aware = target.get_full_property(atoms["XdndAware"], Xatom.ATOM)
    if not aware or not aware.value:
        raise RuntimeError("the target window is not XdndAware")
    version = min(5, aware.value[0])
    steps = ["aware version %d" % aware.value[0]]

    source.set_selection_owner(atoms["XdndSelection"], X.CurrentTime)
    connection.flush()
    _send(connection, target, source, atoms["XdndEnter"],
          (version << 24, atoms["text/uri-list"], 0, 0))
    _send(connection, target, source, atoms["XdndPosition"],
          (0, (root_x << 16) | root_y, X.CurrentTime, atoms["XdndActionCopy"]))

    dropped = False
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not connection.pending_events():
            time.sleep(0.02)
            continue
        received = connection.next_event()
        if received.type == X.SelectionRequest:
            _answer_selection(connection, received, uri_list, atoms["text/uri-list"])
            steps.append("data requested")
        elif received.type == X.ClientMessage:
            kind = received.client_type
            values = received.data[1]
            if kind == atoms["XdndStatus"]:
                if not values[1] & 1:
                    _send(connection, target, source, atoms["XdndLeave"], (0, 0, 0, 0))
                    raise RuntimeError("the target refused the drop: %s" % steps)
                steps.append("accepted")
                if not dropped:
                    dropped = True
                    _send(connection, target, source, atoms["XdndDrop"],
                          (0, X.CurrentTime, 0, 0))
                    steps.append("dropped")
            elif kind == atoms["XdndFinished"]:
                steps.append("finished")
                source.destroy()
                connection.close()
                return steps
    raise RuntimeError("no answer from the target: %s" % steps)
