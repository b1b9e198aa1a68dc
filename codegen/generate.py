#!/usr/bin/env python3
"""Generates the API types and their backend twins from the schema."""

import argparse
import re
import sys
from pathlib import Path

import jinja2

import model

TEMPLATES = Path(__file__).parent / "templates"

# For each directory of generated code: the files that exist once, each made from the template of its name.
SINGLE_FILES = {
    "api": ["Members.h", "MsgFactory.cpp", "MsgFactory.h", "MsgHandler.h", "ProtoInit.cpp", "ProtoInit.h", "Types.h"],
    "QXProtocol": [
        "Members.h",
        "QXProtocol.cpp",
        "QXProtocol.h",
        "QXProtocolHandler.cpp",
        "QXProtocolHandler.h",
        "QXProtocolWriter.h",
    ],
}


def plan(schema):
    """Yields the path, the template and the variables of every file to generate."""
    for directory, family in (("api", schema.api), ("QXProtocol", schema.backend)):
        for name in SINGLE_FILES[directory]:
            yield f"{directory}/{name}", f"{directory}/{name}", {"family": family}
        for enum in family.enums:
            yield f"{directory}/{enum.name}.h", f"{directory}/Enum.h", {"enum": enum}
        for record in family.records + family.messages:
            yield f"{directory}/{record.name}.h", f"{directory}/Record.h", {"record": record}
        # One source for each topic and not for each type: the codec's headers are parsed far less often.
        for topic in family.topics:
            yield f"{directory}/{topic}.cpp", f"{directory}/topic.cpp", {"family": family.topic(topic)}


def generate(schema, output, api_signature):
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(TEMPLATES),
        undefined=jinja2.StrictUndefined,
        trim_blocks=True,
        lstrip_blocks=True,
        keep_trailing_newline=True,
    )
    environment.globals["aliases"] = schema.aliases
    environment.globals["signatures"] = {
        "api": api_signature or schema.api.signature("api"),
        "backend": schema.backend.signature("backend"),
        "storage": schema.storage.signature("storage"),
    }
    notice = environment.get_template("notice.j2").render()
    for path, template, variables in plan(schema):
        write_if_changed(output / path, notice + environment.get_template(f"{template}.j2").render(variables))


def write_if_changed(path, text):
    """An untouched file keeps its time stamp, and what includes it is not compiled again."""
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def signature(text):
    if not re.fullmatch("([0-9a-f]{32})?", text):
        raise argparse.ArgumentTypeError("a signature is 32 lower-case hexadecimal digits")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("schema", type=Path, help="the directory of the TOML files")
    parser.add_argument("output", type=Path, help="the directory to generate into")
    parser.add_argument("--list", action="store_true", help="only print the paths of the files")
    parser.add_argument("--api-signature", type=signature, help="announce this in place of the schema's own")
    arguments = parser.parse_args()

    try:
        schema = model.load(arguments.schema)
    except model.SchemaError as error:
        sys.exit(f"error: {error}")

    if arguments.list:
        for path, _, _ in plan(schema):
            print(arguments.output / path)
    else:
        generate(schema, arguments.output, arguments.api_signature)


if __name__ == "__main__":
    main()
