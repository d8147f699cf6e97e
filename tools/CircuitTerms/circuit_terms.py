"""Expands passive RC networks into the term tables of CircuitTermTable.h.

Shared by the generators beside this file. A network is a list of branches,
each a resistor or a capacitor between two named nodes, with the nodes GND,
IN (driven by an ideal source) and OUT (unloaded) among them. A branch is
either an element of the table (its value stays a symbol: one bit of a term's
mask) or a fixed part (its value is folded into the terms' constants).

The voltage ratio OUT / IN is, by the topological formulas of nodal
analysis,

    den = sum over the spanning trees of the network with IN joined to ground
    num = sum over the two-trees that hold IN and OUT in one part and ground
          in the other

of the product of the admittances of their branches. Multiplying both by the
product of every resistance turns each tree into one term: the capacitances
of its branches (one power of s each) times the resistances *outside* it. So
every coefficient is a sum of products of distinct element values, and a pot
part of 0 ohms needs no special case. The arithmetic on fixed values is exact
(fractions of their decimal values), so a constant is rounded once, when it
is written.
"""

import itertools
from fractions import Fraction


class Branch:
    def __init__(self, name, a, b, value=None):
        assert name[0] in "RC", name
        self.name, self.a, self.b = name, a, b
        self.capacitor = name[0] == "C"
        self.value = None if value is None else Fraction(value)


def _find(parent, a):
    while parent[a] != a:
        parent[a] = parent[parent[a]]
        a = parent[a]
    return a


def _join(parent, edges):
    for a, b in edges:
        ra, rb = _find(parent, a), _find(parent, b)
        if ra == rb:
            return False
        parent[ra] = rb
    return True


def expand(branches, element_order):
    """Returns den, num: per power of s, a dict from the tuple of element names
    a term multiplies (in element_order) to its constant, in the order the
    trees are met (combinations of the branches in their given order)."""
    nodes = sorted({n for b in branches for n in (b.a, b.b)} | {"GND", "IN", "OUT"})
    index = {n: i for i, n in enumerate(nodes)}
    gnd, inp, out = index["GND"], index["IN"], index["OUT"]
    edges = [(index[b.a], index[b.b]) for b in branches]
    order = sum(1 for b in branches if b.capacitor)
    den = [dict() for _ in range(order + 1)]
    num = [dict() for _ in range(order + 1)]
    for tree in itertools.combinations(range(len(branches)), len(nodes) - 2):
        inside = set(tree)
        constant, elements, power = Fraction(1), [], 0
        for i, b in enumerate(branches):
            if b.capacitor != (i in inside):
                continue  # a resistor in the tree, or a capacitor outside it
            power += b.capacitor
            if b.value is None:
                elements.append(b.name)
            else:
                constant *= b.value
        term = tuple(sorted(elements, key=element_order.index))
        tree_edges = [edges[i] for i in tree]
        parent = list(range(len(nodes)))
        parent[inp] = gnd
        if _join(parent, tree_edges) and len({_find(parent, x) for x in range(len(nodes))}) == 1:
            den[power][term] = den[power].get(term, 0) + constant
        parent = list(range(len(nodes)))
        if _join(parent, tree_edges) and _find(parent, inp) == _find(parent, out) != _find(parent, gnd):
            num[power][term] = num[power].get(term, 0) + constant
    return den, num


def constant_literal(value):
    """The C++ literal of a constant: the double nearest the exact value."""
    return repr(float(value))
