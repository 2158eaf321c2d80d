#!/usr/bin/python3
"""Documents against a JSON Schema, with Debian's python3-jsonschema (draft
2020-12): the standard validator the schema agreement tests compare our own
readers with.

  validate_schema.py SCHEMA [--with OTHER]...
      checks the schema itself: a valid draft 2020-12 schema that uses no
      keyword the draft does not define
  validate_schema.py SCHEMA [--with OTHER]... FILE...
      one line per file: "valid", "invalid" or "not-json", a tab, the path

--with names a schema SCHEMA refers to (by its $id), such as the menu
description's schema inside the user's menu file's.

Documents are read as strict JSON, as a JavaScript validator reads them:
UTF-8 only, no NaN or Infinity; of a repeated key the last value counts.
"""
import json
import sys

from jsonschema import Draft202012Validator, RefResolver

# The keywords of the draft 2020-12 vocabularies (core, applicator,
# unevaluated, validation, meta-data, format, content).
KEYWORDS = {
    "$schema", "$id", "$ref", "$anchor", "$dynamicRef", "$dynamicAnchor", "$vocabulary",
    "$comment", "$defs",
    "allOf", "anyOf", "oneOf", "not", "if", "then", "else", "dependentSchemas",
    "prefixItems", "items", "contains", "properties", "patternProperties",
    "additionalProperties", "propertyNames", "unevaluatedItems", "unevaluatedProperties",
    "type", "enum", "const", "multipleOf", "maximum", "exclusiveMaximum", "minimum",
    "exclusiveMinimum", "maxLength", "minLength", "pattern", "maxItems", "minItems",
    "uniqueItems", "maxContains", "minContains", "maxProperties", "minProperties",
    "required", "dependentRequired",
    "title", "description", "default", "deprecated", "readOnly", "writeOnly", "examples",
    "format", "contentEncoding", "contentMediaType", "contentSchema",
}
ONE_SCHEMA = {"not", "if", "then", "else", "items", "contains", "additionalProperties",
              "propertyNames", "unevaluatedItems", "unevaluatedProperties", "contentSchema"}
LIST_OF_SCHEMAS = {"allOf", "anyOf", "oneOf", "prefixItems"}
MAP_OF_SCHEMAS = {"$defs", "properties", "patternProperties", "dependentSchemas"}


def unknown_keywords(schema, where="#"):
    """The places in `schema` that use a keyword the draft does not define."""
    if not isinstance(schema, dict):
        return []
    found = [f"{where}/{key}" for key in schema if key not in KEYWORDS]
    for key, value in schema.items():
        if key in ONE_SCHEMA:
            found += unknown_keywords(value, f"{where}/{key}")
        elif key in LIST_OF_SCHEMAS and isinstance(value, list):
            for i, sub in enumerate(value):
                found += unknown_keywords(sub, f"{where}/{key}/{i}")
        elif key in MAP_OF_SCHEMAS and isinstance(value, dict):
            for name, sub in value.items():
                found += unknown_keywords(sub, f"{where}/{key}/{name}")
    return found


def refuse_constant(name):
    raise ValueError(f"{name} is not JSON")


def read_json(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    return json.loads(text, parse_constant=refuse_constant)


def main(argv):
    args = argv[1:]
    if not args:
        print("usage: validate_schema.py SCHEMA [--with OTHER]... [FILE...]", file=sys.stderr)
        return 2
    schema = read_json(args.pop(0))
    others = []
    while len(args) >= 2 and args[0] == "--with":
        others.append(read_json(args[1]))
        args = args[2:]
    if not args:
        unknown = []
        for one in [schema] + others:
            Draft202012Validator.check_schema(one)
            unknown += unknown_keywords(one, one.get("$id", "#"))
        for place in unknown:
            print(f"unknown keyword at {place}", file=sys.stderr)
        return 1 if unknown else 0
    store = {other["$id"]: other for other in others}
    validator = Draft202012Validator(schema, resolver=RefResolver.from_schema(schema, store=store))
    for path in args:
        try:
            document = read_json(path)
        except (ValueError, RecursionError):
            verdict = "not-json"
        else:
            verdict = "valid" if validator.is_valid(document) else "invalid"
        print(f"{verdict}\t{path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
