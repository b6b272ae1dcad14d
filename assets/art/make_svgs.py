#!/usr/bin/env python3
"""Writes Lunedra's art as plain SVG files.

The character is "Mochi-Luna", a small round moon spirit: a soft cream
mochi-shaped body with a floppy lavender nightcap (gold brim, pale-yellow
crescent on the front, a glowing little moon as the pompom).

Every sprite is drawn from the same parametric shapes (body, cap, face,
arms, feet, props) so that neighbouring poses share their outline and only
the parameters change.  Run:  python3 assets/art/make_svgs.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ANIME = os.path.join(HERE, "anime")

W, H = 150, 170          # sprite canvas (px)
GROUND = 159             # y of the ground line on the canvas
CX = 67                  # x of the body's centre when standing

# ---- palette -------------------------------------------------------------
OUT = "#3b3252"       # outlines: dark plum
CREAM = "#f6eed8"
CREAM_SH = "#e0cfae"
CREAM_HI = "#fffaf0"
LAV = "#b9a8e0"
LAV_SH = "#9482c4"
LAV_HI = "#d3c7f0"
GOLD = "#978463"      # rgb(151,132,99) - the reminder-card gold
GOLD_HI = "#c4ad7c"
MOON = "#fff2b3"      # pale moon yellow
MOON_GLOW = "#fff6c8"
BLUSH = "#ee9fb6"
PAGE = "#fbf6e9"
PAGE_SH = "#e6dcc4"
TEAR = "#bfe0f5"

SW = 2.6              # outline width


def f(v):
    """Compact number formatting."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pt(p):
    return f"{f(p[0])},{f(p[1])}"


# ---- geometry helpers ----------------------------------------------------
def bez(p0, p1, p2, p3, t):
    u = 1 - t
    return (u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0],
            u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1])


def body_pts(w, h):
    """Control points of the right half of the mochi body (bottom -> top)."""
    return [((0, 0), (w * 0.62, 0), (w, -h * 0.08), (w, -h * 0.46)),
            ((w, -h * 0.46), (w, -h * 0.82), (w * 0.58, -h), (0, -h))]


def body_path(w, h):
    (a, b) = body_pts(w, h)
    m = lambda p: (-p[0], p[1])
    return (f"M {pt(a[0])} C {pt(a[1])} {pt(a[2])} {pt(a[3])} "
            f"C {pt(b[1])} {pt(b[2])} {pt(b[3])} "
            f"C {pt(m(b[2]))} {pt(m(b[1]))} {pt(m(b[0]))} "
            f"C {pt(m(a[2]))} {pt(m(a[1]))} {pt(m(a[0]))} Z")


def half_width_at(w, h, y):
    """Half width of the body at height y (y negative, 0..-h)."""
    best = None
    for seg in body_pts(w, h):
        for i in range(201):
            p = bez(*seg, i / 200)
            d = abs(p[1] - y)
            if best is None or d < best[0]:
                best = (d, p[0])
    return best[1]


def crescent_path(cx, cy, r, ang=0.0, cut=0.62, off=0.45):
    """A crescent moon: circle r minus a circle cut*r shifted by off*r
    towards angle ang (degrees, 0 = cut on the right)."""
    r2 = r * cut
    d = r * off
    a = math.radians(ang)
    ux, uy = math.cos(a), math.sin(a)
    # intersection of circles |p|=r and |p-d*u|=r2
    x = (d * d + r * r - r2 * r2) / (2 * d)
    yy = math.sqrt(max(r * r - x * x, 0.01))
    p1 = (cx + x * ux - yy * uy, cy + x * uy + yy * ux)
    p2 = (cx + x * ux + yy * uy, cy + x * uy - yy * ux)
    return (f"M {pt(p1)} A {f(r)} {f(r)} 0 1 1 {pt(p2)} "
            f"A {f(r2)} {f(r2)} 0 1 0 {pt(p1)} Z")


def star4(cx, cy, r, fill=MOON, op=1.0):
    k = r * 0.28
    d = (f"M {f(cx)},{f(cy - r)} Q {f(cx + k)},{f(cy - k)} {f(cx + r)},{f(cy)} "
         f"Q {f(cx + k)},{f(cy + k)} {f(cx)},{f(cy + r)} "
         f"Q {f(cx - k)},{f(cy + k)} {f(cx - r)},{f(cy)} "
         f"Q {f(cx - k)},{f(cy - k)} {f(cx)},{f(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}" opacity="{f(op)}"/>'


def zee(cx, cy, s, op=1.0):
    """A hand-drawn 'z' as a path (outlined)."""
    d = (f"M {f(cx - s)},{f(cy - s)} L {f(cx + s)},{f(cy - s)} "
         f"L {f(cx - s)},{f(cy + s)} L {f(cx + s)},{f(cy + s)}")
    sw = max(1.6, s * 0.42)
    return (f'<g opacity="{f(op)}"><path d="{d}" fill="none" stroke="{OUT}" '
            f'stroke-width="{f(sw + 2.6)}" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="none" stroke="{MOON}" stroke-width="{f(sw)}" '
            f'stroke-linecap="round" stroke-linejoin="round"/></g>')


def note(cx, cy, s=1.0, ang=0):
    """A little music note (eighth note)."""
    head = (f'<ellipse cx="0" cy="0" rx="{f(4.6)}" ry="{f(3.4)}" '
            f'transform="rotate(-20)"/>')
    stem = "M 3.6,-1 L 3.6,-15 Q 9,-12 10,-7"
    return (f'<g transform="translate({f(cx)},{f(cy)}) rotate({f(ang)}) scale({f(s)})">'
            f'<g fill="{OUT}" stroke="{OUT}" stroke-width="3.6" stroke-linecap="round" '
            f'stroke-linejoin="round">{head}<path d="{stem}" fill="none"/></g>'
            f'<g fill="{MOON}" stroke="{MOON}" stroke-width="1.4" stroke-linecap="round" '
            f'stroke-linejoin="round">{head}<path d="{stem}" fill="none"/></g></g>')


def heart(cx, cy, s=1.0):
    d = ("M 0,4 C -7,-1 -6,-7 -2.6,-7 C -1.2,-7 -0.3,-6 0,-5 "
         "C 0.3,-6 1.2,-7 2.6,-7 C 6,-7 7,-1 0,4 Z")
    return (f'<g transform="translate({f(cx)},{f(cy)}) scale({f(s)})">'
            f'<path d="{d}" fill="{BLUSH}" stroke="{OUT}" stroke-width="{f(SW / s * 0.8)}" '
            f'stroke-linejoin="round"/></g>')


# ---- the character -------------------------------------------------------
BASE = dict(
    x=CX, y=GROUND, rot=0.0,       # where the body's bottom centre stands, tilt
    ground=True,                   # keep the tilted body resting on the ground
    w=44.0, h=84.0,                # half width / height of the body
    face_dx=0.0, face_dy=0.0,      # shift of the whole face (turning the head)
    eyes="open",                   # open|half|closed|happy|squeeze|look
    lid=0.0,                       # 0 = open .. 1 = shut (for 'half')
    gaze=(0.0, 0.0),               # pupil shift
    eye_l=None, eye_r=None,        # per-eye override of `eyes`
    mouth="smile",                 # smile|cat|o|yawn|flat|grin|tiny|sleep
    blush=0.55,
    cap_tip=(60.0, 34.0),          # pompom of the nightcap: x, and y below the body top
    cap_lean=0.0,                  # how far the floppy end swings out
    arm_l=("side",), arm_r=("side",),
    feet="stand",                  # stand|sit|tiptoe|tuck|kick_l|kick_r
    book=None,                     # None|closed|open
    book_dy=0.0,
    extras=(),                     # world-space decorations (svg strings)
    tear=False,
    breath=1.0,
)


def pose(**kw):
    d = dict(BASE)
    d.update(kw)
    return d


def arm_svg(shoulder, hand, ctrl=None, width=11.0, mitten=0.0):
    if ctrl is None:
        d = f"M {pt(shoulder)} L {pt(hand)}"
    else:
        d = f"M {pt(shoulder)} Q {pt(ctrl)} {pt(hand)}"
    hx, hy = hand
    out = (f'<path d="{d}" fill="none" stroke="{OUT}" stroke-width="{f(width + 2 * SW)}" '
           f'stroke-linecap="round"/>')
    fill = (f'<path d="{d}" fill="none" stroke="{CREAM}" stroke-width="{f(width)}" '
            f'stroke-linecap="round"/>')
    if mitten:
        out += f'<circle cx="{f(hx)}" cy="{f(hy)}" r="{f(mitten + SW)}" fill="{OUT}"/>'
        fill += f'<circle cx="{f(hx)}" cy="{f(hy)}" r="{f(mitten)}" fill="{CREAM}"/>'
    return out + fill


def arm_geom(arm_pose, side, w, h):
    """Returns (front?, shoulder, hand, ctrl) in body coords. side = -1 left, +1 right."""
    kind = arm_pose[0]
    s = side
    sh = (s * (w - 9), -h * 0.40)
    if kind == "side":        # resting at the side, peeking out of the silhouette
        return (False, sh, (s * (w + 4), -h * 0.20), None)
    if kind == "up":          # stretched up high
        return ("over", (s * (w - 10), -h * 0.50), (s * (w + 15), -h * 0.98),
                (s * (w + 12), -h * 0.62))
    if kind == "rest":        # relaxed, hands on the lap / ground when sitting
        return (True, (s * (w - 4), -h * 0.36), (s * (w - 15), -h * 0.13),
                (s * (w + 1), -h * 0.2))
    if kind == "hold":        # holding something in front (x, y given)
        hx, hy = arm_pose[1], arm_pose[2]
        return (True, (s * (w - 6), -h * 0.40), (hx, hy),
                (s * (w - 1), (hy - h * 0.40) / 2 + 4))
    if kind == "mouth":       # hand at the mouth (yawn) / eye (rub)
        hx, hy = arm_pose[1], arm_pose[2]
        return (True, (s * (w - 5), -h * 0.30), (hx, hy), (s * (w - 4), hy + 4))
    if kind == "none":        # hidden under the body
        return (None, (0, 0), (0, 0), None)
    if kind == "tuck":        # tucked under the body (asleep) - only a nub
        return (True, (s * (w - 18), -h * 0.16), (s * (w - 26), -h * 0.10), None)
    if kind == "wave":
        return (False, sh, (s * (w + 14), -h * 0.62), (s * (w + 12), -h * 0.35))
    raise ValueError(kind)


def eye_svg(kind, cx, cy, lid, gaze, uid):
    gx, gy = gaze
    rx, ry = 5.0, 6.8
    ex, ey = cx + gx, cy + gy
    def open_eye(clip=None):
        c = f' clip-path="url(#{clip})"' if clip else ""
        return (f'<g{c}><ellipse cx="{f(ex)}" cy="{f(ey)}" rx="{f(rx)}" ry="{f(ry)}" fill="{OUT}"/>'
                f'<circle cx="{f(ex - 1.6)}" cy="{f(ey - 2.6)}" r="2.1" fill="#ffffff"/>'
                f'<circle cx="{f(ex + 1.8)}" cy="{f(ey + 2.6)}" r="0.95" fill="#ffffff" opacity="0.85"/></g>')
    line = f'fill="none" stroke="{OUT}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"'
    if kind == "open":
        return open_eye()
    if kind in ("half", "down"):
        arch = 0.9 if kind == "half" else 3.4
        top = ey - ry + 2 * ry * lid
        cid = f"lid{uid}"
        half = math.sqrt(max(0.0, 1 - ((top - ey) / ry) ** 2)) * rx + 1.6
        x0, x1 = ex - half - 0.6, ex + half + 0.6
        clip = (f'<clipPath id="{cid}"><path d="M {f(x0)},{f(top + 0.8)} Q {f(ex)},{f(top + 0.8 - 2 * arch)} '
                f'{f(x1)},{f(top + 0.8)} L {f(ex + 9)},{f(ey + ry + 2)} L {f(ex - 9)},{f(ey + ry + 2)} Z"/></clipPath>')
        lidline = (f'<path d="M {f(x0)},{f(top + 0.8)} Q {f(ex)},{f(top + 0.8 - 2 * arch)} '
                   f'{f(x1)},{f(top + 0.8)}" {line}/>')
        return clip + open_eye(cid) + lidline
    if kind == "closed":      # sleeping: a soft downward curve
        return f'<path d="M {f(cx - 5.5)},{f(cy)} Q {f(cx)},{f(cy + 4.6)} {f(cx + 5.5)},{f(cy)}" {line}/>'
    if kind == "happy":       # ^ ^
        return f'<path d="M {f(cx - 5.5)},{f(cy + 2)} Q {f(cx)},{f(cy - 5.5)} {f(cx + 5.5)},{f(cy + 2)}" {line}/>'
    if kind == "squeeze_l":   # >
        return f'<path d="M {f(cx - 4.5)},{f(cy - 4.5)} L {f(cx + 4)},{f(cy)} L {f(cx - 4.5)},{f(cy + 4.5)}" {line}/>'
    if kind == "squeeze_r":   # <
        return f'<path d="M {f(cx + 4.5)},{f(cy - 4.5)} L {f(cx - 4)},{f(cy)} L {f(cx + 4.5)},{f(cy + 4.5)}" {line}/>'
    if kind == "flat":        # drowsy line
        return f'<path d="M {f(cx - 5.5)},{f(cy + 1)} L {f(cx + 5.5)},{f(cy + 1)}" {line}/>'
    raise ValueError(kind)


def mouth_svg(kind, cx, cy):
    line = f'fill="none" stroke="{OUT}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"'
    if kind == "smile":
        return f'<path d="M {f(cx - 4)},{f(cy)} Q {f(cx)},{f(cy + 3.6)} {f(cx + 4)},{f(cy)}" {line}/>'
    if kind == "cat":
        return (f'<path d="M {f(cx - 5.5)},{f(cy - 0.5)} Q {f(cx - 2.75)},{f(cy + 3.2)} {f(cx)},{f(cy)} '
                f'Q {f(cx + 2.75)},{f(cy + 3.2)} {f(cx + 5.5)},{f(cy - 0.5)}" {line}/>')
    if kind == "flat":
        return f'<path d="M {f(cx - 3)},{f(cy + 1)} Q {f(cx)},{f(cy + 1.8)} {f(cx + 3)},{f(cy + 1)}" {line}/>'
    if kind == "tiny":
        return f'<ellipse cx="{f(cx)}" cy="{f(cy + 1.2)}" rx="1.8" ry="1.6" fill="{OUT}"/>'
    if kind in ("o", "yawn", "grin", "sing"):
        rx, ry = {"o": (3.0, 3.4), "yawn": (6.0, 8.0), "grin": (5.5, 4.2), "sing": (3.4, 4.2)}[kind]
        oy = cy + ry - 2.5
        if kind == "grin":
            d = (f"M {f(cx - rx)},{f(cy - 0.5)} Q {f(cx)},{f(cy + 0.6)} {f(cx + rx)},{f(cy - 0.5)} "
                 f"Q {f(cx + rx * 0.8)},{f(cy + ry * 1.6)} {f(cx)},{f(cy + ry * 1.5)} "
                 f"Q {f(cx - rx * 0.8)},{f(cy + ry * 1.6)} {f(cx - rx)},{f(cy - 0.5)} Z")
            tongue = f'<ellipse cx="{f(cx)}" cy="{f(cy + ry * 1.05)}" rx="{f(rx * 0.5)}" ry="{f(ry * 0.38)}" fill="{BLUSH}"/>'
            return f'<path d="{d}" fill="{OUT}" stroke="{OUT}" stroke-width="1.2" stroke-linejoin="round"/>' + tongue
        tongue = f'<ellipse cx="{f(cx)}" cy="{f(oy + ry * 0.45)}" rx="{f(rx * 0.6)}" ry="{f(ry * 0.38)}" fill="{BLUSH}"/>'
        return (f'<ellipse cx="{f(cx)}" cy="{f(oy)}" rx="{f(rx)}" ry="{f(ry)}" fill="{OUT}"/>'
                + (tongue if kind != "o" else ""))
    if kind == "sleep":       # small relaxed open mouth
        return f'<path d="M {f(cx - 2.4)},{f(cy + 1)} Q {f(cx)},{f(cy + 4)} {f(cx + 2.4)},{f(cy + 1)} Z" fill="{OUT}" stroke="{OUT}" stroke-width="1.4" stroke-linejoin="round"/>'
    raise ValueError(kind)


def cap_geom(p, w, h):
    """The cap keeps its own size; it sits on the top of the (squashable) body."""
    yb = -h + 23.5
    bw = 42.4 + (w - 44) * 0.25
    tx, ty = p["cap_tip"]           # x in body coords, y measured from the body's top
    return yb, bw, (tx, -h + ty)


def cap_tail(p, w, h):
    """Outline points of the floppy end of the nightcap (root -> pompom)."""
    yb, bw, T = cap_geom(p, w, h)
    tx, ty = T
    lean = p["cap_lean"]
    S = (4, -h - 2)                              # root, inside the dome
    C1 = (8 + lean, -h - 34)
    C2 = (tx + 12 + lean * 0.3, ty - 36 - lean * 0.2)
    n = 48
    left, right = [], []
    for i in range(n + 1):
        t = i / n
        x, y = bez(S, C1, C2, T, t)
        a, b = bez(S, C1, C2, T, max(0, t - 0.01)), bez(S, C1, C2, T, min(1, t + 0.01))
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1
        nx, ny = -dy / ln, dx / ln
        hw = (34 * (1 - t) ** 1.2 + 6 * t) / 2
        left.append((x + nx * hw, y + ny * hw))
        right.append((x - nx * hw, y - ny * hw))
    return left, right, T


def cap_svg(p, w, h, uid):
    """The nightcap: dome + floppy end (one outline), gold brim, crescent, pompom."""
    yb, bw, _ = cap_geom(p, w, h)
    top = -h - 8
    dome = (f"M {f(-bw)},{f(yb)} C {f(-bw)},{f(yb - 20)} {f(-bw * 0.62)},{f(top)} 0,{f(top)} "
            f"C {f(bw * 0.62)},{f(top)} {f(bw)},{f(yb - 20)} {f(bw)},{f(yb)} Z")
    left, right, (tx, ty) = cap_tail(p, w, h)
    tail = "M " + " L ".join(pt(q) for q in left + right[::-1]) + " Z"
    under = "M " + " L ".join(pt(q) for q in right[6:])
    over = "M " + " L ".join(pt(q) for q in left[10:-8])
    cid, gid = f"cap{uid}", f"glow{uid}"
    parts = [
        # one silhouette outline for dome + tail
        f'<path d="{tail}" fill="{OUT}" stroke="{OUT}" stroke-width="{f(2 * SW)}" stroke-linejoin="round"/>',
        f'<path d="{dome}" fill="{OUT}" stroke="{OUT}" stroke-width="{f(2 * SW)}" stroke-linejoin="round"/>',
        f'<clipPath id="{cid}t"><path d="{tail}"/></clipPath>',
        f'<clipPath id="{cid}"><path d="{dome}"/></clipPath>',
        f'<g clip-path="url(#{cid}t)">'
        f'<path d="{tail}" fill="{LAV}"/>'
        f'<path d="{under}" fill="none" stroke="{LAV_SH}" stroke-width="9" stroke-linejoin="round" stroke-linecap="round"/>'
        f'<path d="{over}" fill="none" stroke="{LAV_HI}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round" '
        f'transform="translate(0.8,2.4)" opacity="0.9"/></g>'
        f'<g clip-path="url(#{cid})"><path d="{dome}" fill="{LAV}"/>'
        f'<ellipse cx="{f(bw * 0.75)}" cy="{f(yb - 2)}" rx="{f(bw * 0.5)}" ry="{f((yb - top) * 0.55)}" fill="{LAV_SH}"/>'
        f'<ellipse cx="{f(-bw * 0.5)}" cy="{f(top + 9)}" rx="{f(bw * 0.28)}" ry="4" '
        f'fill="{LAV_HI}" opacity="0.9" transform="rotate(-22 {f(-bw * 0.5)} {f(top + 9)})"/></g>',
        # pompom: a little glowing moon
        f'<radialGradient id="{gid}"><stop offset="0" stop-color="{MOON_GLOW}" stop-opacity="0.5"/>'
        f'<stop offset="1" stop-color="{MOON_GLOW}" stop-opacity="0"/></radialGradient>',
        f'<circle cx="{f(tx)}" cy="{f(ty)}" r="15" fill="url(#{gid})"/>',
        f'<circle cx="{f(tx)}" cy="{f(ty)}" r="7.4" fill="{MOON}" stroke="{OUT}" stroke-width="{f(SW)}"/>',
        f'<circle cx="{f(tx - 2.2)}" cy="{f(ty - 2.4)}" r="2" fill="#ffffff" opacity="0.85"/>',
    ]
    bd = f"M {f(-bw)},{f(yb)} Q 0,{f(yb + 8)} {f(bw)},{f(yb)}"
    parts += [f'<path d="{bd}" fill="none" stroke="{OUT}" stroke-width="{f(9 + 2 * SW)}" stroke-linecap="round"/>',
              f'<path d="{bd}" fill="none" stroke="{GOLD}" stroke-width="9" stroke-linecap="round"/>',
              f'<path d="M {f(-bw + 4)},{f(yb - 2.2)} Q 0,{f(yb + 5.4)} {f(bw - 4)},{f(yb - 2.2)}" fill="none" '
              f'stroke="{GOLD_HI}" stroke-width="2.4" stroke-linecap="round" opacity="0.9"/>']
    ex, ey = -bw * 0.3, (yb + top) / 2 - 1
    parts.append(f'<path d="{crescent_path(ex, ey, 6.8, ang=-30)}" fill="{MOON}" stroke="{OUT}" '
                 f'stroke-width="1.7" stroke-linejoin="round"/>')
    return "".join(parts)


def feet_svg(kind, w, h, front):
    """Feet. Returns svg for the feet behind (front=False) or in front (True)."""
    out = []
    def foot(x, y, rx, ry, ang=0):
        return (f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(ry)}" fill="{CREAM}" '
                f'stroke="{OUT}" stroke-width="{f(SW)}" transform="rotate({f(ang)} {f(x)} {f(y)})"/>')
    def pad(x, y):
        return (f'<ellipse cx="{f(x)}" cy="{f(y + 1)}" rx="4" ry="3.2" fill="{BLUSH}" opacity="0.75"/>')
    if kind in ("stand", "tiptoe"):
        if front:
            dy = -4 if kind == "tiptoe" else 0
            out.append(foot(-w * 0.42, -2 + dy, 11, 6.2))
            out.append(foot(w * 0.42, -2 + dy, 11, 6.2))
    elif kind in ("sit", "kick_l", "kick_r"):
        if front:
            for s in (-1, 1):
                lift = 0
                if (kind == "kick_l" and s < 0) or (kind == "kick_r" and s > 0):
                    lift = 7
                x, y = s * w * 0.5, -3 - lift
                out.append(foot(x, y, 9.5, 8.5))
                out.append(pad(x, y))
    elif kind == "none":
        pass
    elif kind == "tuck":
        if not front:
            out.append(foot(w * 0.72, -4, 9, 6, 10))
    return "".join(out)


def book_svg(kind, cx, cy, w):
    """A small book with a gold crescent on the cover."""
    if kind == "closed":
        bw, bh = 19, 22
        x, y = cx - bw / 2, cy - bh / 2
        return (f'<rect x="{f(x - 1)}" y="{f(y + 2)}" width="{f(bw)}" height="{f(bh)}" rx="3" fill="{PAGE}" stroke="{OUT}" stroke-width="{f(SW)}"/>'
                f'<rect x="{f(x + 1)}" y="{f(y)}" width="{f(bw)}" height="{f(bh)}" rx="3" fill="{LAV_SH}" stroke="{OUT}" stroke-width="{f(SW)}"/>'
                f'<rect x="{f(x + 1)}" y="{f(y)}" width="4" height="{f(bh)}" fill="{GOLD}" opacity="0.9"/>'
                f'<path d="{crescent_path(cx + 3, cy, 6.2, ang=-35)}" fill="{GOLD_HI}"/>'
                f'<rect x="{f(x + 1)}" y="{f(y)}" width="{f(bw)}" height="{f(bh)}" rx="3" fill="none" stroke="{OUT}" stroke-width="{f(SW)}"/>')
    # open book: two pages spread
    pw, ph = 20, 20
    x0, y0 = cx, cy - ph / 2
    cover = (f"M {f(x0)},{f(y0 + 4)} Q {f(x0 - pw * 0.5)},{f(y0 - 1)} {f(x0 - pw - 3)},{f(y0 + 1.5)} "
             f"L {f(x0 - pw - 3)},{f(y0 + ph + 3)} Q {f(x0 - pw * 0.5)},{f(y0 + ph + 0.5)} {f(x0)},{f(y0 + ph + 5)} "
             f"Q {f(x0 + pw * 0.5)},{f(y0 + ph + 0.5)} {f(x0 + pw + 3)},{f(y0 + ph + 3)} "
             f"L {f(x0 + pw + 3)},{f(y0 + 1.5)} Q {f(x0 + pw * 0.5)},{f(y0 - 1)} {f(x0)},{f(y0 + 4)} Z")
    pl = (f"M {f(x0)},{f(y0 + 2)} Q {f(x0 - pw * 0.5)},{f(y0 - 3)} {f(x0 - pw)},{f(y0)} "
          f"L {f(x0 - pw)},{f(y0 + ph)} Q {f(x0 - pw * 0.5)},{f(y0 + ph - 2.5)} {f(x0)},{f(y0 + ph + 2)} Z")
    pr = (f"M {f(x0)},{f(y0 + 2)} Q {f(x0 + pw * 0.5)},{f(y0 - 3)} {f(x0 + pw)},{f(y0)} "
          f"L {f(x0 + pw)},{f(y0 + ph)} Q {f(x0 + pw * 0.5)},{f(y0 + ph - 2.5)} {f(x0)},{f(y0 + ph + 2)} Z")
    lines = ""
    for i in range(4):
        yy = y0 + 6 + i * 4.5
        lines += (f'<path d="M {f(x0 - pw + 4)},{f(yy)} L {f(x0 - 4)},{f(yy + 1)}" stroke="{PAGE_SH}" stroke-width="1.6" stroke-linecap="round"/>'
                  f'<path d="M {f(x0 + 4)},{f(yy + 1)} L {f(x0 + pw - 4)},{f(yy)}" stroke="{PAGE_SH}" stroke-width="1.6" stroke-linecap="round"/>')
    return (f'<path d="{cover}" fill="{LAV_SH}" stroke="{OUT}" stroke-width="{f(SW)}" stroke-linejoin="round"/>'
            f'<path d="{pl}" fill="{PAGE}" stroke="{OUT}" stroke-width="{f(SW * 0.8)}" stroke-linejoin="round"/>'
            f'<path d="{pr}" fill="{PAGE}" stroke="{OUT}" stroke-width="{f(SW * 0.8)}" stroke-linejoin="round"/>'
            + lines +
            f'<path d="{crescent_path(x0 + pw * 0.55, y0 + ph - 5, 3.2, ang=-35)}" fill="{GOLD_HI}"/>')


def placement(p, w, h):
    """Canvas position of the body origin. With ground=True the tilted body is
    moved so that its lowest point rests on the ground and the middle of its
    outline is at x."""
    if not p["ground"]:
        return p["x"], p["y"]
    a = math.radians(p["rot"])
    ca, sa = math.cos(a), math.sin(a)
    xs, ys = [], []
    for seg in body_pts(w, h):
        for i in range(41):
            bx, by = bez(*seg, i / 40)
            for sx in (bx, -bx):
                xs.append(sx * ca - by * sa)
                ys.append(sx * sa + by * ca)
    mid = (min(xs) + max(xs)) / 2
    return p["x"] - mid, p["y"] - max(ys)


def character(p, uid="a"):
    w = p["w"] * (2 - p["breath"]) ** 0.5
    h = p["h"] * p["breath"]
    parts = []
    ox, oy = placement(p, w, h)
    g_open = f'<g transform="translate({f(ox)},{f(oy)}) rotate({f(p["rot"])})">'
    parts.append(g_open)
    # soft shadow on the ground
    parts.append(f'<ellipse cx="0" cy="1" rx="{f(w * 1.05)}" ry="4.5" fill="#000000" opacity="0.22"/>')
    parts.append(feet_svg(p["feet"], w, h, front=False))
    arms = {}
    for side, key in ((-1, "arm_l"), (1, "arm_r")):
        arms[side] = arm_geom(p[key], side, w, h)
    for side in (-1, 1):
        front, sh, hand, ctrl = arms[side]
        if front is False:
            parts.append(arm_svg(sh, hand, ctrl))
    # body with soft shading: lit area clipped to the body, a crescent of shade remains
    bd = body_path(w, h)
    cid = f"body{uid}"
    parts.append(f'<clipPath id="{cid}"><path d="{bd}"/></clipPath>')
    parts.append(f'<path d="{bd}" fill="{CREAM_SH}"/>')
    parts.append(f'<g clip-path="url(#{cid})">'
                 f'<ellipse cx="{f(-w * 0.16)}" cy="{f(-h * 0.56)}" rx="{f(w * 1.0)}" ry="{f(h * 0.56)}" fill="{CREAM}"/>'
                 f'<ellipse cx="{f(-w * 0.45)}" cy="{f(-h * 0.62)}" rx="{f(w * 0.22)}" ry="{f(h * 0.13)}" '
                 f'fill="{CREAM_HI}" opacity="0.9" transform="rotate(25 {f(-w * 0.45)} {f(-h * 0.62)})"/></g>')
    parts.append(f'<path d="{bd}" fill="none" stroke="{OUT}" stroke-width="{f(SW)}" stroke-linejoin="round"/>')
    parts.append(feet_svg(p["feet"], w, h, front=True))
    # face
    fx, fy = p["face_dx"], -h * 0.45 + p["face_dy"]
    ew = 15.5
    for side, key in ((-1, "eye_l"), (1, "eye_r")):
        kind = p[key] or p["eyes"]
        if kind == "squeeze":
            kind = "squeeze_l" if side < 0 else "squeeze_r"
        parts.append(eye_svg(kind, fx + side * ew, fy, p["lid"], p["gaze"], f"{uid}{side}"))
    if p["blush"] > 0:
        for side in (-1, 1):
            parts.append(f'<ellipse cx="{f(fx + side * 25)}" cy="{f(fy + 8.5)}" rx="6.5" ry="3.8" '
                         f'fill="{BLUSH}" opacity="{f(p["blush"])}"/>')
    if p["tear"]:
        tx, ty = fx + ew + 6.5, fy + 1
        parts.append(f'<path d="M {f(tx)},{f(ty - 4)} Q {f(tx + 3.4)},{f(ty + 1)} {f(tx)},{f(ty + 2.6)} '
                     f'Q {f(tx - 3.4)},{f(ty + 1)} {f(tx)},{f(ty - 4)} Z" fill="{TEAR}" stroke="{OUT}" stroke-width="1.3"/>')
    parts.append(mouth_svg(p["mouth"], fx, fy + 9))
    # the nightcap
    parts.append(cap_svg(p, w, h, uid))
    # raised arms go over the cap but stay behind the body
    mid = f"nobody{uid}"
    ups = [side for side in (-1, 1) if arms[side][0] == "over"]
    if ups:
        parts.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="-200" y="-300" width="400" height="400">'
                     f'<rect x="-200" y="-300" width="400" height="400" fill="#ffffff"/>'
                     f'<path d="{bd}" fill="#000000"/></mask><g mask="url(#{mid})">')
        for side in ups:
            _, sh, hand, ctrl = arms[side]
            parts.append(arm_svg(sh, hand, ctrl))
        parts.append("</g>")
    # props and front arms
    if p["book"]:
        parts.append(book_svg(p["book"], 0, -h * 0.13 + p["book_dy"], w))
    for side in (-1, 1):
        front, sh, hand, ctrl = arms[side]
        if front is True:
            kind = p["arm_l" if side < 0 else "arm_r"][0]
            if kind == "mouth":   # a short arm raised to the face, with a round paw
                parts.append(arm_svg(sh, hand, ctrl, width=10.5, mitten=6.6))
            else:
                parts.append(arm_svg(sh, hand, ctrl))
    parts.append("</g>")
    parts.extend(p["extras"])
    return "".join(parts)


def svg_doc(body, width=W, height=H):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}px" height="{height}px" '
            f'viewBox="0 0 {width} {height}">\n{body}\n</svg>\n')


# ---- the poses -----------------------------------------------------------
def Y(v):
    """y of a decoration, given for a ground line at 194."""
    return v + GROUND - 194


def poses():
    P = {}
    # awake group: standing
    P["anime3_2_4"] = pose()
    P["anime3_2_4_sunti"] = pose(gaze=(3.2, -0.6), mouth="cat", blush=0.65, cap_tip=(61, 32),
                                 extras=(star4(131, Y(108), 4.5), star4(139, Y(94), 2.6, op=0.8)))
    P["anime3_2_4_se"] = pose(h=92, w=42, eyes="squeeze", mouth="yawn", arm_l=("up",), arm_r=("up",),
                              feet="tiptoe", cap_tip=(66, 44), cap_lean=-4,
                              extras=(star4(16, Y(80), 3.5), star4(132, Y(66), 3)))
    # sitting / rocking group
    sit = dict(y=GROUND - 2, h=78, w=46, feet="sit", arm_l=("rest",), arm_r=("rest",))
    P["anime3_2_4_te"] = pose(**sit, cap_tip=(62, 30))
    P["anime3_2_4_f"] = pose(**dict(sit, feet="kick_l"), rot=-7, eyes="happy", mouth="sing",
                             cap_tip=(64, 34), blush=0.7, extras=(note(26, Y(84), 1.0, -12),))
    P["anime3_2_4_se_f"] = pose(**dict(sit, feet="kick_r"), rot=7, eyes="happy", mouth="sing",
                                cap_tip=(58, 24), blush=0.7, extras=(note(124, Y(78), 1.0, 12),))
    # book group
    P["anime3_2_4_me_Ruete"] = pose(book="closed", book_dy=-2, gaze=(0, 2.2), mouth="cat",
                                    arm_l=("hold", -12, -15), arm_r=("hold", 12, -10))
    P["anime3_2_4_me"] = pose(book="open", gaze=(0, 2.6), mouth="smile",
                              arm_l=("hold", -22, -13), arm_r=("hold", 22, -13))
    P["anime3_2_4_me_uete_ho"] = pose(book="open", book_dy=3, gaze=(1.5, -1.8), mouth="o",
                                      arm_l=("hold", -22, -10), arm_r=("hold", 22, -10),
                                      cap_tip=(60, 30))
    P["anime3_2_4_me_ho"] = pose(book="open", book_dy=3, eyes="happy", mouth="grin", blush=0.95,
                                 arm_l=("hold", -22, -10), arm_r=("hold", 22, -10),
                                 cap_tip=(61, 27),
                                 extras=(heart(124, Y(90), 1.0), star4(18, Y(100), 3.6), star4(134, Y(118), 2.6)))
    # falling asleep (states 20..32)
    seq = [
        pose(eyes="half", lid=0.25),                                                   # ni1
        pose(eyes="half", lid=0.48, mouth="flat", cap_tip=(59, 37), blush=0.5),        # ni2
        pose(eyes="half", lid=0.58, mouth="o", cap_tip=(59, 37),
             arm_r=("mouth", 14, -24)),                                                # ni3 yawn starts
        pose(h=88, w=43, eyes="squeeze", mouth="yawn", cap_tip=(60, 28),
             arm_r=("mouth", 14, -30), feet="tiptoe"),                                 # ni4 big yawn
        pose(eyes="half", lid=0.55, mouth="flat", tear=True, cap_tip=(59, 38),
             arm_r=("mouth", 16, -22)),                                                # ni5
        pose(eye_r="closed", eyes="half", lid=0.62, mouth="flat", cap_tip=(59, 40),
             arm_r=("mouth", 17, -38)),                                                # ni6 rubs an eye
        pose(eyes="half", lid=0.8, mouth="flat", rot=-5, h=82, cap_tip=(59, 40)),      # ni7 nodding
        pose(eyes="closed", mouth="tiny", rot=-9, h=80, w=45, cap_tip=(60, 40)),       # ni8
        pose(**dict(sit, h=76, w=47), eyes="closed", mouth="tiny", rot=-10,
             cap_tip=(61, 40)),                                                        # ni9 sits down
        pose(**dict(sit, h=72, w=49), eyes="closed", mouth="sleep", rot=-15,
             face_dx=-3, cap_tip=(62, 44)),                                            # ni10
        pose(y=GROUND - 1, h=68, w=52, feet="sit", arm_l=("rest",), arm_r=("rest",),
             eyes="closed", mouth="sleep", rot=-12, face_dx=-5, face_dy=4,
             cap_tip=(62, 48)),                                                        # ni11 slumps
        pose(y=GROUND, h=66, w=54, feet="tuck", arm_l=("tuck",), arm_r=("tuck",),
             eyes="closed", mouth="sleep", rot=-9, face_dx=-7, face_dy=7,
             cap_tip=(62, 52)),                                                        # ni12 lies down
        pose(y=GROUND, h=64, w=55, feet="tuck", arm_l=("tuck",), arm_r=("none",),
             eyes="closed", mouth="sleep", rot=-7, face_dx=-8, face_dy=9, blush=0.7,
             cap_tip=(62, 55)),                                                        # ni13 curls up
    ]
    for i, s in enumerate(seq, 1):
        P[f"anime4_1_3_ni{i}"] = s
    # asleep, breathing, with rising z's (33 -> 34 -> 35 -> 36 -> 33)
    asleep = dict(y=GROUND, h=63, w=56, feet="tuck", arm_l=("tuck",), arm_r=("none",),
                  eyes="closed", mouth="sleep", rot=-6, face_dx=-8, face_dy=11, blush=0.75)
    breath = [1.0, 1.022, 1.04, 1.018]
    for k, name in enumerate(["anime4_1_3_ni14", "anime4_1_3_ni14_z1",
                              "anime4_1_3_ni14_z2", "anime4_1_3_ni14_z3"]):
        zs = []
        for j in range(2):
            ph = (k + 4 * j) / 8.0            # phase of this z in its 8-frame life
            zx = 31 - 12 * ph + 5 * math.sin(ph * 6.3)
            zy = Y(126) - 86 * ph
            size = 3.4 + 6.2 * ph
            op = 1.0 - max(0.0, ph - 0.6) * 1.1
            zs.append(zee(zx, zy, size, op))
        b = breath[k]
        P[name] = pose(**dict(asleep, cap_tip=(62, 58 * b)), breath=b, extras=tuple(zs))
    return P


def icon_svg():
    """128 x 128 window icon: the face and nightcap on a night-sky tile."""
    p = pose(x=0, y=0, ground=False, w=50, h=80, blush=0.75, mouth="cat",
             arm_l=("side",), arm_r=("side",), feet="none", cap_tip=(45, 36))
    bg = ('<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
          '<stop offset="0" stop-color="#2e3250"/><stop offset="1" stop-color="#232635"/></linearGradient></defs>'
          f'<rect x="2" y="2" width="124" height="124" rx="26" fill="url(#sky)"/>'
          + star4(20, 24, 4.2) + star4(108, 18, 2.6, op=0.7) + star4(16, 58, 2.4, op=0.6))
    ch = character(p, "i")
    return svg_doc(bg + '<clipPath id="iconclip"><rect x="2" y="2" width="124" height="124" rx="26"/></clipPath>'
                   f'<g clip-path="url(#iconclip)"><g transform="translate(60,139) scale(1.08)">{ch}</g></g>'
                   f'<rect x="2" y="2" width="124" height="124" rx="26" fill="none" stroke="{GOLD}" stroke-width="2.5"/>',
                   128, 128)


def bell_glyph(cx, cy, col, slash_col):
    bell = (f"M {f(cx - 6.5)},{f(cy + 4)} Q {f(cx - 5.5)},{f(cy + 2)} {f(cx - 5.5)},{f(cy - 1.5)} "
            f"Q {f(cx - 5.5)},{f(cy - 7.5)} {f(cx)},{f(cy - 7.5)} Q {f(cx + 5.5)},{f(cy - 7.5)} {f(cx + 5.5)},{f(cy - 1.5)} "
            f"Q {f(cx + 5.5)},{f(cy + 2)} {f(cx + 6.5)},{f(cy + 4)} Z")
    return (f'<path d="{bell}" fill="{col}" stroke="{OUT}" stroke-width="1.6" stroke-linejoin="round"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy + 6.3)}" r="2" fill="{col}" stroke="{OUT}" stroke-width="1.4"/>'
            f'<circle cx="{f(cx)}" cy="{f(cy - 8.6)}" r="1.3" fill="{col}" stroke="{OUT}" stroke-width="1.2"/>'
            f'<path d="M {f(cx - 8.5)},{f(cy - 8.5)} L {f(cx + 8.5)},{f(cy + 8.5)}" stroke="{OUT}" stroke-width="4.6" stroke-linecap="round"/>'
            f'<path d="M {f(cx - 8.5)},{f(cy - 8.5)} L {f(cx + 8.5)},{f(cy + 8.5)}" stroke="{slash_col}" stroke-width="2.2" stroke-linecap="round"/>')


def button_svg(hover):
    if not hover:
        body = (f'<rect x="3" y="3" width="50" height="27" rx="13.5" fill="#4f4969" stroke="{OUT}" stroke-width="2"/>'
                f'<rect x="6" y="5" width="44" height="9" rx="4.5" fill="#5e587a" opacity="0.7"/>'
                + bell_glyph(21, 16.5, "#cfc6a8", GOLD)
                + f'<path d="{crescent_path(38, 16.5, 5.5, ang=-30)}" fill="{GOLD}" opacity="0.9"/>')
    else:
        body = ('<defs><radialGradient id="bglow" cx="0.5" cy="0.5" r="0.5">'
                f'<stop offset="0.6" stop-color="{MOON_GLOW}" stop-opacity="0.55"/>'
                f'<stop offset="1" stop-color="{MOON_GLOW}" stop-opacity="0"/></radialGradient></defs>'
                '<rect x="0" y="0" width="56" height="33" rx="16.5" fill="url(#bglow)"/>'
                f'<rect x="3" y="3" width="50" height="27" rx="13.5" fill="{LAV}" stroke="{GOLD_HI}" stroke-width="2"/>'
                f'<rect x="6" y="5" width="44" height="9" rx="4.5" fill="{LAV_HI}" opacity="0.85"/>'
                + bell_glyph(21, 16.5, MOON, "#e2647e")
                + f'<path d="{crescent_path(38, 16.5, 5.5, ang=-30)}" fill="{MOON}" stroke="{OUT}" stroke-width="1.2"/>')
    return svg_doc(body, 56, 33)


def sprite_files():
    """The file column of sprites.txt, the one table of the sprites, in loading order."""
    with open(os.path.join(HERE, "sprites.txt")) as fh:
        rows = [line.split() for line in fh if line.strip() and not line.startswith("#")]
    return [row[0] for row in rows]


def picture_sources():
    """The source column of pictures.txt, the one table of the other pictures, by name."""
    with open(os.path.join(HERE, "pictures.txt"), encoding="utf-8") as fh:
        rows = [line.split() for line in fh if line.strip() and not line.startswith("#")]
    return {row[2]: row[0] for row in rows}


def main():
    os.makedirs(ANIME, exist_ok=True)
    drawn = poses()
    files = sprite_files()
    if sorted(drawn) != sorted(files):
        raise SystemExit("make_svgs.py: poses() and sprites.txt differ: "
                         f"{sorted(set(drawn) ^ set(files))}")
    for name in files:
        with open(os.path.join(ANIME, name + ".svg"), "w") as fh:
            fh.write(svg_doc(character(drawn[name])))
    # The stop button's "_on" is the muted picture shown while the pointer is away.
    drawn = {"window_icon": icon_svg(), "button1_sound_stop_on": button_svg(False),
             "button1_sound_stop_off": button_svg(True)}
    sources = picture_sources()
    if sorted(drawn) != sorted(sources):
        raise SystemExit("make_svgs.py: its pictures and pictures.txt differ: "
                         f"{sorted(set(drawn) ^ set(sources))}")
    for name, svg in drawn.items():
        with open(os.path.join(HERE, sources[name]), "w") as fh:
            fh.write(svg)


if __name__ == "__main__":
    main()
