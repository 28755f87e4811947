#!/usr/bin/env python3
"""Draws the axis convention of a leaf shape as an SVG picture, from a leaf OBJ file.

    tools/leaf_diagram.py tests/fixtures/io/leaf.obj docs/leaf-axes.svg

The leaf is drawn as it is modelled, seen from +Z (X to the right, Y up), with its faces
filled, the origin where the stem meets the branch, and the +Y axis along which the leaf
grows out of the branch. Only `v` and `f` lines are read.
"""
import sys


def read_obj(path):
    points, faces = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "v":
                points.append(tuple(float(w) for w in words[1:4]))
            elif words[0] == "f":
                faces.append([int(w.split("/")[0]) - 1 for w in words[1:]])
    return points, faces


def diagram(points, faces):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    top = max(ys)
    scale = 300.0 / top
    width, height = 640, 500
    ox, oy = width / 2, height - 60  # the origin on the page

    def page(x, y):
        return ox + x * scale, oy - y * scale

    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="14">',
        '<rect width="100%" height="100%" fill="#ffffff"/>',
        '<defs><marker id="arrow" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="8" markerHeight="8" '
        'orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z" fill="#333"/></marker></defs>',
    ]
    # The branch the stem sits on, below and across the origin.
    out.append(f'<rect x="{ox - 150}" y="{oy}" width="300" height="18" rx="9" fill="#8a5a33"/>')
    out.append(f'<text x="{ox + 160}" y="{oy + 14}" fill="#555">branch</text>')
    for face in faces:
        d = " ".join(f"{'M' if i == 0 else 'L'}{page(points[k][0], points[k][1])[0]:.1f},"
                     f"{page(points[k][0], points[k][1])[1]:.1f}" for i, k in enumerate(face))
        out.append(f'<path d="{d} Z" fill="#5a9e3a" fill-opacity="0.85" stroke="#2f5e1c" stroke-width="1.5"/>')
    # Axes: +Y along the leaf, +X across it.
    ax, ay = page(0, 0)
    ty = page(0, top * 1.12)[1]
    out.append(f'<line x1="{ax}" y1="{ay}" x2="{ax}" y2="{ty}" stroke="#333" stroke-width="2" marker-end="url(#arrow)"/>')
    out.append(f'<text x="{ax + 8}" y="{ty + 4}">+Y: along the leaf, away from the branch</text>')
    rx = page(max(xs) * 2.2, 0)[0]
    out.append(f'<line x1="{ax}" y1="{ay}" x2="{rx}" y2="{ay}" stroke="#333" stroke-width="2" marker-end="url(#arrow)"/>')
    out.append(f'<text x="{rx - 10}" y="{ay - 8}" text-anchor="end">+X</text>')
    out.append(f'<circle cx="{ax}" cy="{ay}" r="5" fill="#c0392b"/>')
    out.append(f'<text x="{ax - 10}" y="{ay - 8}" text-anchor="end">stem at the origin (0, 0, 0)</text>')
    out.append(f'<text x="20" y="28" font-size="16">A leaf shape points along +Y, its stem at the origin</text>')
    out.append(f'<text x="20" y="48" fill="#555">seen from +Z; Z is its thickness. LEAF_SIZE scales it, LEAF_STRETCH its length</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tools/leaf_diagram.py LEAF.obj OUT.svg")
    points, faces = read_obj(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(diagram(points, faces))


if __name__ == "__main__":
    main()
