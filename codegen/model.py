"""Loads the protocol's schema from its TOML files, checks it, and answers what the templates ask."""

from __future__ import annotations

import hashlib
import re
import tomllib
from contextlib import contextmanager
from dataclasses import dataclass, field
from pathlib import Path

PRIMITIVES = ("bool", "int8", "int16", "int32", "int64", "decimal", "string")
STRING_FORMS = ("masked", "scrambled", "fixed_length")


class SchemaError(Exception):
    pass


@dataclass(eq=False)
class Type:
    """A primitive, and the base of every type that the schema defines."""

    name: str
    category: str  # a primitive's own name, "enum", "record" or "message"
    file: Path | None = None
    doc: str = ""
    backend_only: bool = False

    @property
    def is_value(self):
        """Holds no string and no list, so its backend form needs no message block."""
        return self.category != "string"


@dataclass(eq=False)
class Alias(Type):
    pass


@dataclass
class Enumerator:
    name: str
    value: int
    doc: str = ""


@dataclass(eq=False)
class Enum(Type):
    values: list[Enumerator] = field(default_factory=list)

    @property
    def table_size(self):
        return max(v.value for v in self.values) + 1

    def wire_form(self):
        return f"enum {self.name} " + " ".join(f"{v.name}={v.value}" for v in self.values)


@dataclass
class Member:
    name: str
    type_name: str  # of the elements, for a list
    is_list: bool
    form: str | None  # one of STRING_FORMS
    doc: str
    type: Type | None = None

    @property
    def needs_storage(self):
        return self.is_list or not self.type.is_value

    def wire_form(self):
        base = self.type.name if isinstance(self.type, (Enum, Record)) else self.type.category
        form = "" if self.form in (None, "masked") else f"/{self.form}"
        return f"{self.name}:{base}{'[]' if self.is_list else ''}{form}"


@dataclass(eq=False)
class Record(Type):
    """A record, or a message: a record with an identifier and a place in the catalogue."""

    members: list[Member] = field(default_factory=list)
    id: int | None = None
    index: int | None = None

    @property
    def is_message(self):
        return self.category == "message"

    @property
    def is_terminal(self):
        return not any(m.is_list or m.type.category == "record" for m in self.members)

    @property
    def is_value(self):
        return not self.is_message and not any(m.needs_storage for m in self.members)

    @property
    def uses(self):
        """The enumerations and records among the members' types."""
        return sorted({m.type for m in self.members if isinstance(m.type, (Enum, Record))}, key=by_name)

    def wire_form(self):
        return f"{self.category} {self.name} {self.id} " + " ".join(m.wire_form() for m in self.members)


@dataclass
class Family:
    """The types of the API, or those of the backend. Enumerations and messages are in catalogue order."""

    enums: list[Enum]
    records: list[Record]
    messages: list[Record]

    @property
    def types(self):
        return self.enums + self.records + self.messages

    @property
    def topics(self):
        return sorted({t.file.stem for t in self.types})

    def where(self, wanted):
        return Family(*([t for t in group if wanted(t)] for group in (self.enums, self.records, self.messages)))

    def topic(self, name):
        return self.where(lambda t: t.file.stem == name)

    def signature(self, label):
        """32 hexadecimal digits that change with the wire format, and not with comments or file layout."""
        lines = [label] + [t.wire_form() for t in sorted(self.types, key=by_name)]
        return hashlib.sha256("\n".join(lines).encode()).hexdigest()[:32]


@dataclass
class Schema:
    aliases: list[Alias]
    backend: Family

    @property
    def api(self):
        return self.backend.where(lambda t: not t.backend_only)

    @property
    def storage(self):
        return self.backend.where(lambda t: t.backend_only)


def load(directory: Path) -> Schema:
    """Raises SchemaError, naming the file and the type, if anything is wrong with the schema."""
    types = {name: Type(name, name) for name in PRIMITIVES}
    catalogue_file = directory / "catalogue.toml"
    for file in sorted(set(directory.glob("*.toml")) - {catalogue_file}):
        for category, entries in read_toml(file).items():
            for name, entry in entries.items():
                with blame(file, name):
                    require(category in PARSERS, f"unknown section '{category}'")
                    require(name not in types, "the name is taken")
                    types[name] = PARSERS[category](entry, name=identifier(name), category=category, file=file)

    records = [t for t in types.values() if isinstance(t, Record)]
    for check in (resolve_members, check_finite, check_identifier):
        for record in records:
            with blame(record.file, record.name):
                check(record, types)

    catalogue = read_toml(catalogue_file).get("catalogue", {})
    enums = in_catalogue_order(catalogue_file, catalogue.get("enums", []), types, "enum")
    messages = in_catalogue_order(catalogue_file, catalogue.get("messages", []), types, "message")
    for index, message in enumerate(messages):
        message.index = index

    aliases = [t for t in types.values() if isinstance(t, Alias)]
    return Schema(aliases, Family(enums, [r for r in records if not r.is_message], messages))


def parse_alias(entry, name, category, file):
    check_keys(entry, {"type"}, {"doc"})
    require(entry["type"] in PRIMITIVES, f"unknown type '{entry['type']}' for an {category}")
    return Alias(name, entry["type"], file, entry.get("doc", ""))


def parse_enum(entry, **identity):
    check_keys(entry, {"values"}, {"doc", "backend_only"})
    enum = Enum(**identity, **{**entry, "values": [parse_enumerator(v) for v in entry["values"]]})
    require(enum.values, "no values")
    require_unique((v.name for v in enum.values), "name")
    require_unique((v.value for v in enum.values), "value")
    require(enum.table_size <= 255 or enum.backend_only, "a value above 254")
    return enum


def parse_enumerator(entry):
    check_keys(entry, {"name", "value"}, {"doc"})
    require(is_uint16(entry["value"]), f"bad value for '{identifier(entry['name'])}'")
    return Enumerator(identifier(entry["name"]), entry["value"], entry.get("doc", ""))


def parse_record(entry, **identity):
    is_message = identity["category"] == "message"
    check_keys(entry, {"members", "id"} if is_message else {"members"}, {"doc", "backend_only"})
    record = Record(**identity, **{**entry, "members": [parse_member(m) for m in entry["members"]]})
    require(record.members, "no members")  # decoders count on every element taking at least one byte
    require_unique((m.name for m in record.members), "member")
    require(not is_message or is_uint16(record.id), "the identifier does not fit 16 bits")
    return record


def parse_member(entry):
    check_keys(entry, {"name", "type"}, {"doc", *STRING_FORMS})
    name = identifier(entry["name"])
    forms = [form for form in STRING_FORMS if entry.get(form)]
    require(len(forms) <= 1, f"member '{name}' is both {' and '.join(forms)}")
    as_list = re.fullmatch(r"list<(\w+)>", entry["type"])
    type_name = as_list[1] if as_list else entry["type"]
    return Member(name, type_name, bool(as_list), forms[0] if forms else None, entry.get("doc", ""))


PARSERS = {"alias": parse_alias, "enum": parse_enum, "record": parse_record, "message": parse_record}


def resolve_members(record, types):
    for member in record.members:
        subject = f"member '{member.name}'"
        member.type = types.get(member.type_name)
        require(member.type, f"{subject} has the unknown type '{member.type_name}'")
        category = member.type.category
        require(category != "message", f"{subject} is a message")
        require(not (member.is_list and category == "bool"), f"{subject} is a list of bool")
        require(not member.form or (category == "string" and not member.is_list), f"{subject} is not a string")
        needs_backend = member.type.backend_only or member.form in ("scrambled", "fixed_length")
        require(record.backend_only or not needs_backend, f"{subject} is possible only in the backend")


def check_finite(record, _types):
    seen, pending = set(), [record]
    while pending:
        for used in pending.pop().uses:
            require(used is not record, "it contains itself")
            if isinstance(used, Record) and used not in seen:
                seen.add(used)
                pending.append(used)


def check_identifier(record, types):
    if record.is_message:
        first = next(t for t in types.values() if t.category == "message" and t.id == record.id)
        require(first is record, f"repeated identifier 0x{record.id:04X}, also that of {first.name}")


def in_catalogue_order(file, names, types, category):
    for name in names:
        with blame(file, name):
            require(name in types and types[name].category == category, f"unknown {category}")
            require(names.count(name) == 1, "listed twice")
    for candidate in types.values():
        with blame(candidate.file, candidate.name):
            require(candidate.category != category or candidate.name in names, f"missing from {file.name}")
    return [types[name] for name in names]


def read_toml(file):
    try:
        return tomllib.loads(file.read_text(encoding="utf-8"))
    except (OSError, tomllib.TOMLDecodeError) as error:
        raise SchemaError(f"{file}: {error}") from None


@contextmanager
def blame(file, name):
    try:
        yield
    except SchemaError as error:
        raise SchemaError(f"{file}: {name}: {error}") from None


def require(condition, complaint):
    if not condition:
        raise SchemaError(complaint)


def require_unique(items, what):
    seen = set()
    for item in items:
        require(item not in seen, f"repeated {what} '{item}'")
        seen.add(item)


def check_keys(entry, required, optional):
    require(isinstance(entry, dict), f"'{entry}' is not a table")
    require(entry.keys() >= required, f"missing key {sorted(required - entry.keys())}")
    require(entry.keys() <= required | optional, f"unknown key {sorted(entry.keys() - required - optional)}")


def identifier(name):
    require(isinstance(name, str) and name.isascii() and name.isidentifier(), f"'{name}' is not an identifier")
    return name


def is_uint16(number):
    return isinstance(number, int) and 0 <= number <= 0xFFFF


def by_name(type_):
    return type_.name
