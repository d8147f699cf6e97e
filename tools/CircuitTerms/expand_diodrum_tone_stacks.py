#!/usr/bin/env python3
"""Expands the Diodrum tone stacks into term tables.

Run by hand when a network changes (the build does not run it; a test checks
that the committed header is what this writes):

    python3 tools/CircuitTerms/expand_diodrum_tone_stacks.py \
        > Source/Dsp/Amps/Diodrum/DiodrumToneStackTerms.h

Every tone stack is one network (circuit_terms.py expands it): the treble
capacitor C1 from IN to the top T of the treble pot (RH2 from T to the wiper
W, RH1 from W to the bottom B), the slope resistor RS from IN to D, the bass
capacitor C2 from D to B and the middle capacitor C3 from D to C; the bass
pot RL from B to C and the middle pot RM from C to ground, both as variable
resistors. The treble wiper feeds the volume pot (A: Gain, RG2 from W to OUT
and RG1 from OUT to ground; B and C: Master, RV2 and RV1), whose wiper is the
output. Some networks add a small capacitor CB across one part of that pot
and a presence branch from W to ground: the fixed RF, the presence pot RP
(absent where the channel has none) and CP.

The pot parts are the tables' elements; the fixed parts are folded into the
constants, so a term is a constant times a product of pot parts and a part's
value changed in the table below regenerates the terms.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from circuit_terms import Branch, constant_literal, expand  # noqa: E402

# The pot parts of each element set, in the order of the stage's element array.
GAIN_TONE_STACK = ["RH1", "RH2", "RL", "RM", "RG1", "RG2"]
MASTER_TONE_STACK = ["RH1", "RH2", "RL", "RM", "RV1", "RV2", "RP"]

# Fixed parts in farads and ohms; CB is across the volume pot's "upper" part
# (W to OUT) or "lower" part (OUT to ground); RP False: no presence pot.
NETWORKS = [
    # name                 elements           C1         C2      C3       RS       CB                  RF       CP      RP
    ("c1ClnToneStack",     GAIN_TONE_STACK,   "250e-12", "100e-9", "47e-9", "150e3", ("upper", "120e-12"), None,  None,   False),
    ("c1PusToneStack",     GAIN_TONE_STACK,   "2.25e-9", "100e-9", "47e-9", "150e3", ("upper", "120e-12"), None,  None,   False),
    ("c2RawToneStack",     MASTER_TONE_STACK, "500e-12", "20e-9",  "20e-9", "47e3",  None,                "33e3", "3e-9", True),
    ("c2VinModToneStack",  MASTER_TONE_STACK, "500e-12", "20e-9",  "20e-9", "47e3",  None,                "33e3", "3e-9", False),
    ("c3RawVinToneStack",  MASTER_TONE_STACK, "500e-12", "20e-9",  "20e-9", "47e3",  ("lower", "10e-12"),  "22e3", "3e-9", False),
    ("c3ModToneStack",     MASTER_TONE_STACK, "680e-12", "20e-9",  "20e-9", "47e3",  ("lower", "10e-12"),  "22e3", "3e-9", True),
]


def branches(elements, c1, c2, c3, rs, cb, rf, cp, rp):
    lower, upper = elements[4], elements[5]  # the volume pot's parts
    net = [
        Branch("C1", "IN", "T", c1), Branch("RH2", "T", "W"), Branch("RH1", "W", "B"),
        Branch("RS", "IN", "D", rs), Branch("C2", "D", "B", c2), Branch("RL", "B", "C"),
        Branch("C3", "D", "C", c3), Branch("RM", "C", "GND"),
        Branch(upper, "W", "OUT"), Branch(lower, "OUT", "GND"),
    ]
    if cb is not None:
        side, value = cb
        net.append(Branch("CB", *(("W", "OUT") if side == "upper" else ("OUT", "GND")), value))
    if rf is not None:
        net.append(Branch("RF", "W", "Y", rf))
        if rp:
            net += [Branch("RP", "Y", "P"), Branch("CP", "P", "GND", cp)]
        else:
            net.append(Branch("CP", "Y", "GND", cp))
    return net


def emit_element_set(name, elements, out):
    out.write(f"    namespace {name}\n    {{\n")
    out.write("        enum Element : uint32_t\n        {\n")
    for i, e in enumerate(elements):
        out.write(f"            {e} = 1u << {i},\n")
    out.write("        };\n")
    out.write(f"        inline constexpr int numElements = {len(elements)};\n")
    out.write("    }\n\n")


def emit_network(name, set_name, elements, parts, out):
    net = branches(elements, *parts)
    den, num = expand(net, elements)
    order = sum(1 for b in net if b.capacitor)
    # Terms with more pot parts first, then in the order of the parts.
    def sort_key(term):
        return (-len(term), [elements.index(e) for e in term])
    out.write(f"    namespace {set_name}\n    {{\n")
    for kind, rows in (("Den", den), ("Num", num)):
        for k, terms in enumerate(rows):
            if not terms:
                continue
            out.write(f"        inline constexpr CircuitTerm {name}{kind}{k}[] = {{\n")
            for t in sorted(terms, key=sort_key):
                mask = " | ".join(t) if t else "CircuitTerms::constantTerm"
                out.write(f"            {{ {constant_literal(terms[t])}, {mask} }},\n")
            out.write("        };\n")
    out.write("    }\n")
    def row(kind, rows, k):
        return f"circuitTermRow ({set_name}::{name}{kind}{k})" if rows[k] else "CircuitTermRow {}"
    out.write(f"    inline constexpr CircuitTermTable<{order}> {name} {{\n")
    out.write("        { " + ", ".join(row("Den", den, k) for k in range(order + 1)) + " },\n")
    out.write("        { " + ", ".join(row("Num", num, k) for k in range(order + 1)) + " },\n")
    out.write("    };\n\n")


def main():
    out = sys.stdout
    out.write("#pragma once\n\n")
    out.write("// Generated by tools/CircuitTerms/expand_diodrum_tone_stacks.py: do not edit.\n")
    out.write("//\n")
    out.write("// The Diodrum tone stacks as term tables (CircuitTermTable.h): each\n")
    out.write("// coefficient is a sum of constants times products of pot parts (the nodal\n")
    out.write("// solution times the product of the resistances, the fixed parts folded\n")
    out.write("// into the constants). `gainToneStack` names the parts of A's tone stack\n")
    out.write("// with its Gain pot, `masterToneStack` those of B's and C's with Master and\n")
    out.write("// Presence; bit i is element i of the stage's element array.\n\n")
    out.write('#include "Dsp/Amps/Stages/CircuitTermTable.h"\n\n')
    out.write("namespace DiodrumToneStackTerms\n{\n")
    emit_element_set("gainToneStack", GAIN_TONE_STACK, out)
    emit_element_set("masterToneStack", MASTER_TONE_STACK, out)
    for name, elements, *parts in NETWORKS:
        set_name = "gainToneStack" if elements is GAIN_TONE_STACK else "masterToneStack"
        emit_network(name, set_name, elements, parts, out)
    out.write("}\n")


if __name__ == "__main__":
    main()
