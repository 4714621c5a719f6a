#!/usr/bin/python3
"""The control program's bridge to the office suite.

The program starts this script with Debian's /usr/bin/python3 (it needs the
python3-uno module) and speaks to it in JSON lines over stdin and stdout:
one request a line, {"id": n, "op": ..., ...}, answered by one line
{"id": n, "ok": value} or {"id": n, "error": text}. Suite objects and
structs travel as handles ({"h": n}); the program frees them with
"release". Names are matched without regard to case through the suite's
introspection, so the program may call "GetCellByPosition" or read
"Frames". A hung or crashed suite only ends this process: the program
times each call out and kills it.

Arguments: the pipe name, the soffice command, then any further arguments
that soffice is started with (a test's own profile, --headless).
"""

import json
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import UnknownPropertyException
from com.sun.star.uno import Exception as UnoException
from com.sun.star.uno import RuntimeException as UnoRuntimeException

CONCEPT_ALL = -1
INTEGER_KINDS = ("BYTE", "SHORT", "UNSIGNED_SHORT", "LONG", "UNSIGNED_LONG", "HYPER", "UNSIGNED_HYPER")
FLOAT_KINDS = ("FLOAT", "DOUBLE")


class BridgeError(Exception):
    pass


class Bridge:
    def __init__(self, pipe, soffice, soffice_args):
        self.pipe = pipe
        self.soffice = soffice
        self.soffice_args = soffice_args
        self.context = None
        self.objects = {}
        self.next_handle = 1
        self.name_cache = {}
        self.type_manager = None
        self.introspection = None

    # --- connecting -------------------------------------------------------
    def resolve(self):
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        return resolver.resolve(
            "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)

    def connect(self, timeout):
        if self.context is not None:
            try:
                self.context.ServiceManager
                return
            except Exception:
                self.context = None
        try:
            self.context = self.resolve()
            return
        except Exception:
            pass
        # Nobody answers on our pipe: start the suite listening on it. A
        # suite that already runs takes the accept over and the new process
        # ends at once, so only a failing exit code gives up early.
        args = [self.soffice, "--accept=pipe,name=%s;urp;" % self.pipe,
                "--norestore", "--nologo"] + self.soffice_args
        try:
            process = subprocess.Popen(
                args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
        except OSError as e:
            raise BridgeError("cannot start %s: %s" % (self.soffice, e))
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.context = self.resolve()
                return
            except Exception:
                pass
            code = process.poll()
            if code not in (None, 0):
                raise BridgeError("%s ended with exit code %d" % (self.soffice, code))
            if time.monotonic() >= deadline:
                raise BridgeError("the office suite does not answer on pipe " + self.pipe)
            time.sleep(0.2)

    def service(self, name):
        return self.context.ServiceManager.createInstanceWithContext(name, self.context)

    # --- handles and values ---------------------------------------------
    def keep(self, obj):
        handle = self.next_handle
        self.next_handle += 1
        self.objects[handle] = obj
        return {"h": handle}

    def object(self, value):
        if not isinstance(value, dict) or "h" not in value:
            raise BridgeError("not an object")
        try:
            return self.objects[value["h"]]
        except KeyError:
            raise BridgeError("unknown object handle %s" % value["h"])

    def from_json(self, value, utype=None):
        if isinstance(value, list):
            element = None
            if utype is not None and utype.typeClass.value == "SEQUENCE":
                element = self.element_type(utype)
            items = tuple(self.from_json(v, element) for v in value)
            return items
        if isinstance(value, dict):
            if "h" in value:
                return self.object(value)
            if "any" in value:
                inner = self.from_json(value["v"], self.type_by_name(value["any"]))
                return uno.Any(value["any"], inner)
            raise BridgeError("unknown value " + json.dumps(value))
        if isinstance(value, int) and not isinstance(value, bool) and utype is not None:
            if utype.typeClass.value == "ENUM":
                return self.enum_by_value(utype.typeName, value)
        return value

    def to_json(self, value):
        if value is None or isinstance(value, (bool, str, float)):
            return value
        if isinstance(value, int):
            return value
        if isinstance(value, uno.Enum):
            return self.enum_ordinal(value)
        if isinstance(value, uno.Any):
            return self.to_json(value.value)
        if isinstance(value, uno.Type):
            return value.typeName
        if isinstance(value, uno.Char):
            return value.value
        if isinstance(value, uno.ByteSequence):
            return list(value.value)
        if isinstance(value, (tuple, list)):
            return [self.to_json(v) for v in value]
        return self.keep(value)

    # --- types --------------------------------------------------------------
    def types(self):
        if self.type_manager is None:
            self.type_manager = self.context.getValueByName(
                "/singletons/com.sun.star.reflection.theTypeDescriptionManager")
        return self.type_manager

    def type_by_name(self, name):
        try:
            return uno.getTypeByName(name)
        except Exception:
            return None

    def element_type(self, utype):
        name = utype.typeName
        return self.type_by_name(name[2:]) if name.startswith("[]") else None

    def enum_by_value(self, type_name, ordinal):
        description = self.types().getByHierarchicalName(type_name)
        names = description.EnumNames
        values = description.EnumValues
        for n, v in zip(names, values):
            if v == ordinal:
                return uno.Enum(type_name, n)
        raise BridgeError("%d is no value of %s" % (ordinal, type_name))

    def enum_ordinal(self, value):
        description = self.types().getByHierarchicalName(value.typeName)
        for n, v in zip(description.EnumNames, description.EnumValues):
            if n == value.value:
                return v
        raise BridgeError("%s is no value of %s" % (value.value, value.typeName))

    # --- names ----------------------------------------------------------------
    def inspector(self):
        if self.introspection is None:
            self.introspection = self.service("com.sun.star.beans.Introspection")
        return self.introspection

    def type_key(self, obj):
        typename = getattr(obj, "typeName", None)
        if isinstance(typename, str) and not hasattr(obj, "queryInterface"):
            return ("struct", typename)
        try:
            impl = obj.getImplementationName()
        except Exception:
            impl = None
        try:
            types = tuple(sorted(t.typeName for t in obj.Types))
        except Exception:
            types = ()
        # Objects of one implementation differ in their services (every
        # drawing shape is an "SvxShape" with the same interfaces).
        try:
            services = tuple(sorted(obj.getSupportedServiceNames()))
        except Exception:
            services = ()
        return ("object", impl, types, services)

    def names(self, obj):
        key = self.type_key(obj)
        cached = self.name_cache.get(key)
        if cached is not None:
            return cached
        methods, properties = {}, {}
        if key[0] == "struct":
            for name in self.struct_members(key[1]):
                properties[name.lower()] = (name, None)
        else:
            access = self.inspector().inspect(obj)
            for m in access.getMethods(CONCEPT_ALL):
                params = tuple(p for p in m.ParameterTypes)
                methods[m.Name.lower()] = (m.Name, params)
            for p in access.getProperties(CONCEPT_ALL):
                properties[p.Name.lower()] = (p.Name, p.Type)
        cached = (methods, properties)
        self.name_cache[key] = cached
        return cached

    def struct_members(self, type_name):
        members = []
        description = self.types().getByHierarchicalName(type_name)
        while description is not None:
            members.extend(description.MemberNames)
            description = description.BaseType
        return members

    def method(self, obj, name):
        methods, _ = self.names(obj)
        found = methods.get(name.lower())
        if found is None:
            raise BridgeError("unknown method " + name)
        return found

    def prop(self, obj, name):
        _, properties = self.names(obj)
        found = properties.get(name.lower())
        if found is None:
            raise BridgeError("unknown property " + name)
        return found

    # --- operations ---------------------------------------------------------
    def op_create(self, req):
        if req["name"] != "com.sun.star.ServiceManager":
            raise BridgeError("unknown class " + req["name"])
        self.connect(req.get("timeout", 30))
        return self.to_json(self.context.ServiceManager)

    def op_invoke(self, req):
        obj = self.object(req["obj"])
        name, params = self.method(obj, req["name"])
        raw = req.get("args", [])
        args = []
        for i, a in enumerate(raw):
            ptype = None
            if params is not None and i < len(params):
                ptype = self.type_by_name(params[i].Name)
            args.append(self.from_json(a, ptype))
        result = uno.invoke(obj, name, tuple(args))
        return self.to_json(result)

    def op_get(self, req):
        obj = self.object(req["obj"])
        name, ptype = self.prop(obj, req["name"])
        if ptype is None:
            return self.to_json(getattr(obj, name))
        methods, _ = self.names(obj)
        getter = methods.get("get" + name.lower())
        if getter is not None and not getter[1]:
            return self.to_json(uno.invoke(obj, getter[0], ()))
        if hasattr(obj, "getPropertyValue"):
            try:
                return self.to_json(obj.getPropertyValue(name))
            except UnknownPropertyException:
                pass
        return self.to_json(getattr(obj, name))

    def op_set(self, req):
        obj = self.object(req["obj"])
        name, ptype = self.prop(obj, req["name"])
        utype = self.type_by_name(ptype.typeName) if ptype is not None else None
        if ptype is None and isinstance(req["value"], int):
            # A struct member of an enumeration takes the member's type.
            current = getattr(obj, name)
            if isinstance(current, uno.Enum):
                utype = self.type_by_name(current.typeName)
        value = self.from_json(req["value"], utype)
        if ptype is None:
            setattr(obj, name, value)
            return None
        methods, _ = self.names(obj)
        setter = methods.get("set" + name.lower())
        if setter is not None and len(setter[1]) == 1:
            uno.invoke(obj, setter[0], (value,))
        elif hasattr(obj, "setPropertyValue"):
            # A property set takes an any: give numbers the property's own
            # type, which the suite does not convert by itself.
            kind = utype.typeClass.value if utype is not None else None
            if kind in INTEGER_KINDS and isinstance(value, (int, float)) and not isinstance(value, bool):
                value = uno.Any(utype.typeName, int(round(value)))
            elif kind in FLOAT_KINDS and isinstance(value, (int, float)) and not isinstance(value, bool):
                value = uno.Any(utype.typeName, float(value))
            if isinstance(value, uno.Any):
                uno.invoke(obj, "setPropertyValue", (name, value))
            else:
                obj.setPropertyValue(name, value)
        else:
            setattr(obj, name, value)
        return None

    def op_struct(self, req):
        return self.keep(uno.createUnoStruct(req["name"]))

    def op_value(self, req):
        utype = self.type_by_name(req["type"])
        if utype is None:
            raise BridgeError("unknown type " + req["type"])
        return self.keep(uno.Any(req["type"], self.from_json(req["value"], utype)))

    def op_same(self, req):
        a = self.object(req["a"])
        b = self.object(req["b"])
        return a == b

    def op_release(self, req):
        for h in req.get("handles", []):
            self.objects.pop(h, None)
        return None

    def handle(self, req):
        op = getattr(self, "op_" + str(req.get("op")), None)
        if op is None:
            raise BridgeError("unknown operation %s" % req.get("op"))
        return op(req)


def error_text(e):
    message = getattr(e, "Message", None)
    if isinstance(message, str) and message:
        return message
    text = str(e)
    return text if text else type(e).__name__


def main():
    if len(sys.argv) < 3:
        sys.stderr.write("usage: open_office_bridge.py PIPE SOFFICE [SOFFICE ARGS...]\n")
        return 2
    bridge = Bridge(sys.argv[1], sys.argv[2], sys.argv[3:])
    out = sys.stdout
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            req = json.loads(line)
            rid = req.get("id")
            answer = {"id": rid, "ok": bridge.handle(req)}
        except (UnoException, UnoRuntimeException, BridgeError) as e:
            answer = {"id": rid, "error": error_text(e)}
        except Exception as e:
            answer = {"id": rid, "error": error_text(e)}
        out.write(json.dumps(answer, ensure_ascii=False) + "\n")
        out.flush()
    return 0


if __name__ == "__main__":
    code = main()
    sys.stdout.flush()
    # Tearing the interpreter down with a live suite connection can take
    # seconds; the program waits for this process at every document object.
    os._exit(code)
