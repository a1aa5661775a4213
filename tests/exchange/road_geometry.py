"""Plane geometry of a road given as the curve-element sheet gives it, computed
here on its own: the heading turns by k1*s + (k2-k1)*s^2/(2L) along an element
of length L, and the position is the integral of the heading's unit vector
(Simpson's rule, fine enough for 1e-9 m on road elements). X is north, Y east,
azimuths are radians clockwise from north, curvature is positive to the right.
"""
import math


def heading(a0, length, k1, k2, s):
    return a0 + k1 * s + (k2 - k1) * s * s / (2 * length)


def advance(x, y, a0, length, k1, k2, s_end=None, steps=4000):
    """The point at distance s_end (default: the whole element) from (x, y)."""
    s_end = length if s_end is None else s_end
    if k1 == 0 and k2 == 0:
        return x + s_end * math.cos(a0), y + s_end * math.sin(a0)
    if k1 == k2:
        a1 = a0 + k1 * s_end
        return x + (math.sin(a1) - math.sin(a0)) / k1, y - (math.cos(a1) - math.cos(a0)) / k1
    h = s_end / steps
    sx = sy = 0.0
    for i in range(steps + 1):
        w = 1 if i in (0, steps) else (4 if i % 2 else 2)
        a = heading(a0, length, k1, k2, i * h)
        sx += w * math.cos(a)
        sy += w * math.sin(a)
    return x + sx * h / 3, y + sy * h / 3


def walk(x, y, a0, elements):
    """Start and end point and heading of every element (length, k1, k2)."""
    out = []
    for length, k1, k2 in elements:
        ex, ey = advance(x, y, a0, length, k1, k2)
        a1 = heading(a0, length, k1, k2, length)
        out.append(((x, y), (ex, ey), a0, a1))
        x, y, a0 = ex, ey, a1
    return out


def tangent_intersection(p, a, q, b):
    """Where the line through p in heading a meets the line through q in heading b."""
    ux, uy, wx, wy = math.cos(a), math.sin(a), math.cos(b), math.sin(b)
    cross = ux * wy - uy * wx
    t = ((q[0] - p[0]) * wy - (q[1] - p[1]) * wx) / cross
    return p[0] + t * ux, p[1] + t * uy


def dms(degrees):
    """Degrees as DD.MMSS to a hundredth of a second."""
    h = round(abs(degrees) * 360000)
    d, rest = divmod(h, 360000)
    m, s = divmod(rest, 6000)
    return math.copysign((d * 1000000 + m * 10000 + s) / 1e6, degrees)


def from_dms(value):
    text = "%.6f" % abs(value)
    d, frac = text.split(".")
    return math.copysign(int(d) + int(frac[:2]) / 60 + int(frac[2:]) / 360000, value)
