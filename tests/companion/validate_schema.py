#!/usr/bin/python3
"""Validates JSON files against the menu file's schema.

    validate_schema.py SCHEMA_DIR FILE...

Prints one line per file, "valid FILE" or "invalid FILE: why", and exits 0;
exits 2 when the schemas themselves cannot be loaded.
"""
import json
import pathlib
import sys

import jsonschema


def main():
    folder = pathlib.Path(sys.argv[1])
    menu = json.loads((folder / "menu.schema.json").read_text())
    schema = json.loads((folder / "menu-file.schema.json").read_text())
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    resolver = jsonschema.RefResolver.from_schema(schema, store={menu["$id"]: menu})
    validator = validator_class(schema, resolver=resolver)
    for name in sys.argv[2:]:
        try:
            instance = json.loads(pathlib.Path(name).read_bytes())
        except ValueError as error:
            print(f"invalid {name}: not JSON: {error}")
            continue
        error = jsonschema.exceptions.best_match(validator.iter_errors(instance))
        print(f"valid {name}" if error is None else f"invalid {name}: {error.message}")


if __name__ == "__main__":
    try:
        main()
    except (OSError, jsonschema.exceptions.SchemaError) as problem:
        print(problem, file=sys.stderr)
        sys.exit(2)
