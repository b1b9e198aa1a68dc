import tempfile
import unittest
from pathlib import Path

import generate
import model

TOPIC = """
[alias]
ID_t = { type = "int32", doc = "An identifier." }

[enum.Colour]
values = [{ name = "RED", value = 1 }, { name = "BLUE", value = 2 }]

[record.Point]
doc = "A point."
members = [{ name = "x", type = "ID_t" }, { name = "colour", type = "Colour" }]

[message.Draw]
id = 0x0102
members = [{ name = "points", type = "list<Point>" }, { name = "title", type = "string" }]

[message.Note]
id = 0x0103
backend_only = true
members = [{ name = "text", type = "string", scrambled = true }]
"""

CATALOGUE = """
[catalogue]
enums = ["Colour"]
messages = ["Note", "Draw"]
"""


def load(old="", new=""):
    """The small schema above, with one piece of text replaced."""
    assert old in TOPIC + CATALOGUE
    with tempfile.TemporaryDirectory() as directory:
        Path(directory, "topic.toml").write_text(TOPIC.replace(old, new))
        Path(directory, "catalogue.toml").write_text(CATALOGUE.replace(old, new))
        return model.load(Path(directory))


class GeneratorTest(unittest.TestCase):
    def test_a_faulty_schema_is_refused_with_the_file_and_the_type(self):
        cases = [
            ('type = "Colour"', 'type = "Color"', "topic.toml: Point: member 'colour' has the unknown type 'Color'"),
            ("id = 0x0103", "id = 0x0102", "topic.toml: Note: repeated identifier 0x0102, also that of Draw"),
            ('"colour"', '"x"', "topic.toml: Point: repeated member 'x'"),
            ("value = 2", "value = 1", "topic.toml: Colour: repeated value '1'"),
            ('"BLUE"', '"RED"', "topic.toml: Colour: repeated name 'RED'"),
            ("value = 2", "value = 255", "topic.toml: Colour: a value above 254"),
            ("[record.Point]", "[record.Colour]", "topic.toml: Colour: the name is taken"),
            ('type = "ID_t"', 'type = "list<Point>"', "topic.toml: Point: it contains itself"),
            ("backend_only = true", "", "topic.toml: Note: member 'text' is possible only in the backend"),
            ("scrambled", "scrambeld", "topic.toml: Note: unknown key ['scrambeld']"),
            ('"Note", ', "", "topic.toml: Note: missing from catalogue.toml"),
            ('"Note", ', '"Note", "Nota", ', "catalogue.toml: Nota: unknown message"),
        ]
        for old, new, complaint in cases:
            with self.subTest(complaint), self.assertRaises(model.SchemaError) as raised:
                load(old, new)
            self.assertIn(complaint, str(raised.exception))

    def test_signatures_follow_the_wire_format_and_nothing_else(self):
        def signatures(*change):
            schema = load(*change)
            return schema.api.signature("api"), schema.backend.signature("backend")

        cases = [
            ("A point.", "A dot.", [False, False]),
            ('type = "ID_t"', 'type = "int32"', [False, False]),
            ('type = "int32"', 'type = "int64"', [True, True]),
            ("value = 2", "value = 3", [True, True]),
            ("id = 0x0102", "id = 0x0104", [True, True]),
            ("list<Point>", "Point", [True, True]),
            (", scrambled = true", "", [False, True]),
        ]
        for old, new, expected in cases:
            changed = [before != after for before, after in zip(signatures(), signatures(old, new))]
            self.assertEqual(changed, expected, new)

    def test_the_api_signature_can_be_overridden(self):
        with tempfile.TemporaryDirectory() as directory:
            generate.generate(load(), Path(directory), api_signature="ab" * 16)
            registry = Path(directory, "QXProtocol", "QXProtocol.cpp").read_text()
        self.assertIn(f'getSignatureAPI() const override {{ return "{"ab" * 16}"; }}', registry)


if __name__ == "__main__":
    unittest.main()
