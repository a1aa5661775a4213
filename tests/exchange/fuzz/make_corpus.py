#!/usr/bin/python3
"""Writes the seed corpus of the LandXML import fuzz target from the
project's own fixtures (landxml_fixtures): the imports of the exchange
tests, and variants with a station equation in the profile, without a
profile, with stubs and a kink, with several alignments.
Usage: make_corpus.py OUT_DIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import landxml_fixtures  # noqa: E402
from landxml_fixtures import LEFT, RIGHT, design_xml  # noqa: E402


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {name: data for name, data, _sheet, _alignment in landxml_fixtures.fixtures()}
    files["no_profile.xml"] = design_xml([LEFT], profile_xml="").encode("utf-8")
    files["two_equations.xml"] = design_xml([RIGHT], equations=[(1450.0, 1462.5), (1600.0, 1590.0)]).encode("utf-8")
    stub = '<Line length="0.0004"><Start>1 2</Start><End>1 2.0004</End></Line>'
    files["stub_and_odd_units.xml"] = design_xml(
        [RIGHT], extra_geometry=stub, units_extra=' rot="x"').replace(
        'directionUnit="decimal degrees"', 'directionUnit="decimal  dd.mm.ss"').encode("utf-8")
    files["same_names.xml"] = design_xml([RIGHT, RIGHT, LEFT]).encode("utf-8")
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
