#!/usr/bin/env python3
"""explain_json.py native|wine [MEMBER=JSON...] < OUTPUT
explain_json.py --members


OUTPUT, from `statsdump --explain --json`, must be one JSON object of format 1:
every object with exactly the members below, each of its one type or null
(a step's object is null when the step was not reached). On Windows the
native-only facts are null. Each MEMBER (a dotted path, "ini_file.missing")
must then hold the given JSON value. Prints what is wrong and exits 1.
--members prints the name of every member of the shape, one a line.
"""
import json
import sys

# A member's type, "?" when it may be null; a dict is an object's members.
SOURCE = {
    "prefix_named_by": "?str", "prefix": "?str", "prefix_exists": "?bool",
    "system_reg": "?str", "system_reg_readable": "?bool", "win64": "?bool",
    "wineserver_folder": "?str", "wineserver_running": "?bool", "system_reg_error": "?str",
}
SHAPE = {
    "format": "int",
    "mode": "int",
    "source": SOURCE,
    "registry": ("?", {
        "key": "str", "view": "str", "status": "int", "status_name": "?str",
        "opened": "bool", "has_64_bit_view": "?bool", "in_64_bit_view": "?bool",
        "closed": "bool",
    }),
    "value": ("?", {
        "name": "str", "status": "int", "status_name": "?str", "type": "?str",
        "bytes": "?int", "room": "int", "units": "?int", "terminated": "?bool",
        "units_after_nul": "?int", "odd_size": "?bool",
    }),
    "folder": ("?", {
        "path": "str", "form": "str", "resolved_against": "?str",
        "from_process_folder": "?bool",
    }),
    "ini_file": ("?", {
        "path": "str", "full_path": "str", "full_path_units": "int", "kind": "str",
        "found": "bool", "host_path": "?str", "missing": "?str", "missing_part": "?str",
        "existing_folder": "?str",
    }),
    "setting": ("?", {
        "section": "str", "key": "str", "value": "str", "units": "int", "cut": "?bool",
        "full_units": "?int", "full_units_at_least": "?bool", "empty_because": "?str",
        "read_error": "?str",
    }),
    "result": {"set": "bool", "items": "?array", "why": "?str"},
}
TYPES = {"int": int, "str": str, "bool": bool, "array": list}


def shape_problems(value, shape, where):
    nullable = False
    if isinstance(shape, tuple):
        nullable, shape = True, shape[1]
    elif isinstance(shape, str) and shape.startswith("?"):
        nullable, shape = True, shape[1:]
    if value is None:
        return [] if nullable else [f"{where} is null"]
    if isinstance(shape, dict):
        if not isinstance(value, dict):
            return [f"{where} is not an object"]
        problems = []
        if list(value) != list(shape):
            problems.append(f"{where} has members {list(value)}, not {list(shape)}")
        for name, member in shape.items():
            if name in value:
                problems += shape_problems(value[name], member, f"{where}.{name}")
        return problems
    wanted = TYPES[shape]
    # bool is an int to Python; neither stands for the other here.
    if not isinstance(value, wanted) or (wanted is int and isinstance(value, bool)):
        return [f"{where} is {json.dumps(value)}, not of type {shape}"]
    return []


def member(document, path):
    for name in path.split("."):
        if not isinstance(document, dict) or name not in document:
            return KeyError(path)
        document = document[name]
    return document


def member_names(shape):
    if isinstance(shape, tuple):
        shape = shape[1]
    if not isinstance(shape, dict):
        return []
    names = []
    for name, member in shape.items():
        names += [name] + member_names(member)
    return names


def main():
    if sys.argv[1:] == ["--members"]:
        print("\n".join(dict.fromkeys(member_names(SHAPE))))
        return 0
    platform, expectations = sys.argv[1], sys.argv[2:]
    text = sys.stdin.read()
    try:
        document = json.loads(text)
    except ValueError as error:
        print(f"not JSON ({error}):\n{text}")
        return 1
    problems = shape_problems(document, SHAPE, "$")
    if document.get("format") != 1:
        problems.append(f"format is {document.get('format')!r}, not 1")
    if platform == "wine":
        native_only = [f"source.{name}" for name in SOURCE] + ["ini_file.host_path"]
        for path in native_only:
            found = member(document, path)
            if not isinstance(found, KeyError) and found is not None:
                problems.append(f"{path} is {json.dumps(found)} on Windows, not null")
    for expectation in expectations:
        path, _, wanted = expectation.partition("=")
        found = member(document, path)
        if isinstance(found, KeyError):
            problems.append(f"no member {path}")
        elif found != json.loads(wanted) or type(found) is not type(json.loads(wanted)):
            problems.append(f"{path} is {json.dumps(found)}, not {wanted}")
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
