#!/usr/bin/env python3
"""Writes the map files (<Name>.json) beside this script.

Each map is a flat arena (floor top at y = 0) with its own size, palette and set of
features: cover, platforms reached by ramps and stairs, walls, pillars. The markers the
match code looks up (spawn points, flag bases, pickups, camera, battle-royale boxes and
zone) are placed in cells kept clear of solid geometry.

Run: python3 assets/maps/generate_maps.py
"""
import json
import math
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))

SPAWN_HEIGHT = 1.1  # player centre above the ground
CLEAR = 0.9  # free radius kept around a marker


def r3(v):
    return [round(float(x), 3) for x in v]


def colour(hex_rgb, a=1.0):
    return [round(((hex_rgb >> 16) & 255) / 255, 3), round(((hex_rgb >> 8) & 255) / 255, 3),
            round((hex_rgb & 255) / 255, 3), a]


class Map:
    def __init__(self, name, half_x, half_z, palette, seed, max_players=10):
        self.name = name
        self.hx = half_x
        self.hz = half_z
        self.pal = palette
        self.rng = random.Random(seed)
        self.max_players = max_players
        self.level = []  # children of "Level"
        self.solids = []  # (minx, minz, maxx, maxz, miny, maxy) of ground-level blockers
        self.reserved = []  # (x, z, radius) kept free of geometry
        self.objects = []
        self.settings = {"bounds": [-half_x, -half_z, half_x, half_z]}
        self.counter = {}

    # ---- geometry ----------------------------------------------------------------------
    def uid(self, base):
        n = self.counter.get(base, 0)
        self.counter[base] = n + 1
        return "%s_%d" % (base, n)

    def free(self, minx, minz, maxx, maxz, margin=0.0):
        for (x, z, r) in self.reserved:
            if x + r > minx - margin and x - r < maxx + margin and \
               z + r > minz - margin and z - r < maxz + margin:
                return False
        return True

    def overlaps_solid(self, minx, minz, maxx, maxz, miny=0.0, maxy=2.5, margin=0.0):
        for (a, b, c, d, lo, hi) in self.solids:
            if hi <= miny or lo >= maxy:
                continue
            if c > minx - margin and a < maxx + margin and d > minz - margin and b < maxz + margin:
                return True
        return False

    def box(self, base, pos, size, col, rot=(0, 0, 0), tag=None, layer=None, render=True,
            solid=True, name=None):
        obj = {"name": name or self.uid(base), "position": r3(pos)}
        if any(rot):
            obj["rotation"] = r3(rot)
        if tag:
            obj["tag"] = tag
        if layer:
            obj["layer"] = layer
        obj["collider"] = {"type": "box", "size": r3(size)}
        if render:
            obj["render"] = {"shape": "box", "size": r3(size), "color": col}
        self.level.append(obj)
        if solid:
            # Bounding box, generous for rotated pieces.
            ext = max(size) / 2 if any(rot) else None
            if ext is not None:
                bb = (pos[0] - ext, pos[2] - ext, pos[0] + ext, pos[2] + ext,
                      pos[1] - ext, pos[1] + ext)
            else:
                bb = (pos[0] - size[0] / 2, pos[2] - size[2] / 2, pos[0] + size[0] / 2,
                      pos[2] + size[2] / 2, pos[1] - size[1] / 2, pos[1] + size[1] / 2)
            self.solids.append(bb)
        return obj

    def cylinder(self, base, pos, radius, height, col):
        obj = {"name": self.uid(base), "position": r3(pos),
               "collider": {"type": "capsule", "radius": radius, "height": height + 2 * radius},
               "render": {"shape": "cylinder", "size": r3([radius * 2, height, radius * 2]),
                          "color": col}}
        self.level.append(obj)
        self.solids.append((pos[0] - radius, pos[2] - radius, pos[0] + radius, pos[2] + radius,
                            pos[1] - height / 2 - radius, pos[1] + height / 2 + radius))

    def try_place(self, w, d, h_lo, h_hi, area=None, margin=1.0, tries=40):
        """A free spot for a footprint w x d; None when the map is too full."""
        ax0, az0, ax1, az1 = area or (-self.hx + 2, -self.hz + 2, self.hx - 2, self.hz - 2)
        for _ in range(tries):
            x = self.rng.uniform(ax0 + w / 2, ax1 - w / 2)
            z = self.rng.uniform(az0 + d / 2, az1 - d / 2)
            bb = (x - w / 2, z - d / 2, x + w / 2, z + d / 2)
            if self.free(*bb, margin=margin) and not self.overlaps_solid(
                    *bb, miny=h_lo, maxy=h_hi, margin=margin):
                return x, z
        return None

    def shell(self, wall_h=4.0):
        p = self.pal
        self.box("Floor", (0, -0.5, 0), (self.hx * 2, 1, self.hz * 2), p["floor"], name="Floor",
                 solid=False)
        t = 1.0
        for (n, pos, size) in (
                ("Wall_North", (0, wall_h / 2, self.hz + t / 2), (self.hx * 2 + 2 * t, wall_h, t)),
                ("Wall_South", (0, wall_h / 2, -self.hz - t / 2), (self.hx * 2 + 2 * t, wall_h, t)),
                ("Wall_East", (self.hx + t / 2, wall_h / 2, 0), (t, wall_h, self.hz * 2)),
                ("Wall_West", (-self.hx - t / 2, wall_h / 2, 0), (t, wall_h, self.hz * 2))):
            self.box(n, pos, size, p["wall"], name=n)
            # Players may not climb out; shots pass above the visible wall.
            top = 40.0
            self.box(n, (pos[0], wall_h + top / 2, pos[2]), (size[0], top, size[2]), None,
                     layer="InvisibleWall", render=False, name=n + "_Invisible")
        self.box("DeathZone", (0, -40, 0), (self.hx * 6, 2, self.hz * 6), None, tag="DeathCollider",
                 render=False, name="DeathZone", solid=False)

    # ---- features ------------------------------------------------------------------------
    def crates(self, count, size_lo=1.0, size_hi=2.0, stack=True):
        for _ in range(count):
            s = self.rng.uniform(size_lo, size_hi)
            spot = self.try_place(s, s, 0, s)
            if not spot:
                continue
            x, z = spot
            yaw = self.rng.choice([0, 0, 15, 30, 45])
            self.box("Crate", (x, s / 2, z), (s, s, s), self.pal["cover"], rot=(0, yaw, 0))
            if stack and self.rng.random() < 0.3:
                t = s * 0.7
                self.box("Crate", (x, s + t / 2, z), (t, t, t), self.pal["accent"],
                         rot=(0, yaw + 20, 0))

    def low_walls(self, count, length_lo=3, length_hi=7, height=1.2):
        for _ in range(count):
            length = self.rng.uniform(length_lo, length_hi)
            along_x = self.rng.random() < 0.5
            w, d = (length, 0.5) if along_x else (0.5, length)
            spot = self.try_place(w, d, 0, height)
            if not spot:
                continue
            self.box("Cover", (spot[0], height / 2, spot[1]), (w, height, d), self.pal["wall"])

    def pillars(self, count, radius=0.6, height=5.0):
        for _ in range(count):
            spot = self.try_place(radius * 2, radius * 2, 0, height)
            if not spot:
                continue
            self.cylinder("Pillar", (spot[0], height / 2, spot[1]), radius, height,
                          self.pal["accent"])

    def platform(self, x, z, w, d, h, ramp_side=None, stairs_side=None):
        """A raised deck with an optional ramp and flight of stairs ("+x", "-x", "+z", "-z")."""
        p = self.pal
        self.box("Platform", (x, h - 0.25, z), (w, 0.5, d), p["accent"])
        for (sx, sz) in ((-1, -1), (-1, 1), (1, -1), (1, 1)):
            self.box("Leg", (x + sx * (w / 2 - 0.3), (h - 0.5) / 2, z + sz * (d / 2 - 0.3)),
                     (0.4, h - 0.5, 0.4), p["wall"])
        if ramp_side:
            self.ramp(x, z, w, d, h, ramp_side)
        if stairs_side:
            self.stairs(x, z, w, d, h, stairs_side)

    def ramp(self, x, z, w, d, h, side, angle=22.0):
        a = math.radians(angle)
        length = h / math.sin(a) + 0.6
        run = math.cos(a) * length
        t = 0.3
        width = min(3.0, (w if side in ("+z", "-z") else d) * 0.8)
        # The ramp rises towards the platform; its top edge meets the deck.
        sign = 1 if side[0] == "+" else -1
        if side[1] == "z":
            edge = z + sign * d / 2
            cz = edge + sign * run / 2
            rot = (-angle if sign < 0 else angle, 0, 0)
            pos = (x, h / 2 - t / 2 / math.cos(a), cz)
            size = (width, t, length)
            foot = (x - width / 2, min(edge, edge + sign * run), x + width / 2,
                    max(edge, edge + sign * run))
        else:
            edge = x + sign * w / 2
            cx = edge + sign * run / 2
            rot = (0, 0, -angle if sign > 0 else angle)
            pos = (cx, h / 2 - t / 2 / math.cos(a), z)
            size = (length, t, width)
            foot = (min(edge, edge + sign * run), z - width / 2, max(edge, edge + sign * run),
                    z + width / 2)
        self.box("Ramp", pos, size, self.pal["ramp"], rot=rot, solid=False)
        self.solids.append((foot[0], foot[1], foot[2], foot[3], 0, h))

    def stairs(self, x, z, w, d, h, side, rise=0.25, tread=0.45):
        steps = max(1, int(round(h / rise)))
        rise = h / steps
        sign = 1 if side[0] == "+" else -1
        width = 2.0
        for i in range(steps):
            top = rise * (steps - i)
            dist = tread * (i + 0.5)
            if side[1] == "z":
                pos = (x, top / 2, z + sign * (d / 2 + dist))
                size = (width, top, tread)
            else:
                pos = (x + sign * (w / 2 + dist), top / 2, z)
                size = (tread, top, width)
            self.box("Stair", pos, size, self.pal["ramp"])

    def try_platform(self, w, d, h, with_ramp=True, with_stairs=True, area=None):
        run = h / math.tan(math.radians(22)) + 0.8
        stair_run = round(h / 0.25) * 0.45 + 0.5
        for _ in range(8):
            sides = ["+x", "-x", "+z", "-z"]
            self.rng.shuffle(sides)
            ramp_side = sides[0] if with_ramp else None
            stairs_side = sides[1] if with_stairs else None
            ext = {k: 0.0 for k in sides}
            if ramp_side:
                ext[ramp_side] = run
            if stairs_side:
                ext[stairs_side] = stair_run
            full_w = w + ext["+x"] + ext["-x"]
            full_d = d + ext["+z"] + ext["-z"]
            spot = self.try_place(full_w, full_d, 0, h + 0.5, area=area, margin=1.0, tries=60)
            if spot:
                cx = spot[0] - (ext["+x"] - ext["-x"]) / 2
                cz = spot[1] - (ext["+z"] - ext["-z"]) / 2
                self.platform(cx, cz, w, d, h, ramp_side, stairs_side)
                return True
        return False

    def buildings(self, count, lo=4, hi=9, h_lo=3, h_hi=7):
        for _ in range(count):
            w = self.rng.uniform(lo, hi)
            d = self.rng.uniform(lo, hi)
            h = self.rng.uniform(h_lo, h_hi)
            spot = self.try_place(w, d, 0, h, margin=2.0)
            if not spot:
                continue
            self.box("Building", (spot[0], h / 2, spot[1]), (w, h, d), self.pal["wall"])
            self.box("Roof", (spot[0], h + 0.15, spot[1]), (w + 0.4, 0.3, d + 0.4),
                     self.pal["accent"])

    def containers(self, rows, per_row):
        for r in range(rows):
            z = -self.hz * 0.5 + r * (self.hz / max(1, rows - 1)) if rows > 1 else 0
            for i in range(per_row):
                x = -self.hx * 0.6 + i * (self.hx * 1.2 / max(1, per_row - 1))
                x += self.rng.uniform(-1.5, 1.5)
                size = (6.0, 2.6, 2.5)
                bb = (x - 3, z - 1.25, x + 3, z + 1.25)
                if not self.free(*bb, margin=1.0) or self.overlaps_solid(*bb, margin=1.0):
                    continue
                col = self.rng.choice([self.pal["cover"], self.pal["accent"], self.pal["wall"]])
                self.box("Container", (x, 1.3, z), size, col)
                if self.rng.random() < 0.35:
                    self.box("Container", (x + self.rng.uniform(-0.5, 0.5), 3.9, z), size, col)

    def fences(self, count):
        for _ in range(count):
            length = self.rng.uniform(3, 6)
            along_x = self.rng.random() < 0.5
            w, d = (length, 0.15) if along_x else (0.15, length)
            spot = self.try_place(w, d, 0, 1.5)
            if not spot:
                continue
            self.box("Fence", (spot[0], 0.75, spot[1]), (w, 1.5, d), self.pal["accent"],
                     tag="NoDecal")

    def maze(self, cell=8.0, gap=3.0, height=3.5):
        nx = int(self.hx * 2 // cell)
        nz = int(self.hz * 2 // cell)
        for i in range(1, nx):
            for j in range(nz):
                if self.rng.random() < 0.45:
                    continue
                x = -self.hx + i * cell
                z = -self.hz + j * cell + cell / 2
                w, d = 0.5, cell - gap
                bb = (x - w / 2, z - d / 2, x + w / 2, z + d / 2)
                if self.free(*bb, margin=1.0):
                    self.box("LabWall", (x, height / 2, z), (w, height, d), self.pal["wall"])
        for j in range(1, nz):
            for i in range(nx):
                if self.rng.random() < 0.55:
                    continue
                x = -self.hx + i * cell + cell / 2
                z = -self.hz + j * cell
                w, d = cell - gap, 0.5
                bb = (x - w / 2, z - d / 2, x + w / 2, z + d / 2)
                if self.free(*bb, margin=1.0):
                    self.box("LabWall", (x, height / 2, z), (w, height, d), self.pal["wall"])

    def pipes(self, count):
        for _ in range(count):
            length = self.rng.uniform(5, 10)
            radius = self.rng.uniform(0.4, 0.7)
            along_x = self.rng.random() < 0.5
            w, d = (length, radius * 2) if along_x else (radius * 2, length)
            spot = self.try_place(w, d, 0, radius * 2)
            if not spot:
                continue
            obj = {"name": self.uid("Pipe"), "position": r3((spot[0], radius, spot[1])),
                   "rotation": r3((0, 0, 90) if along_x else (90, 0, 0)),
                   "collider": {"type": "capsule", "radius": radius, "height": length},
                   "render": {"shape": "capsule", "size": r3([radius * 2, length, radius * 2]),
                              "color": self.pal["accent"]}}
            self.level.append(obj)
            self.solids.append((spot[0] - w / 2, spot[1] - d / 2, spot[0] + w / 2,
                                spot[1] + d / 2, 0, radius * 2))

    def tanks(self, count):
        for _ in range(count):
            r = self.rng.uniform(1.5, 2.5)
            h = self.rng.uniform(3, 6)
            spot = self.try_place(r * 2, r * 2, 0, h)
            if spot:
                self.cylinder("Tank", (spot[0], h / 2, spot[1]), r, h, self.pal["cover"])

    def rocks(self, count):
        for _ in range(count):
            s = self.rng.uniform(1.5, 3.5)
            spot = self.try_place(s * 1.5, s * 1.5, 0, s)
            if not spot:
                continue
            rot = (self.rng.uniform(-15, 15), self.rng.uniform(0, 90), self.rng.uniform(-15, 15))
            self.box("Rock", (spot[0], s * 0.35, spot[1]), (s, s, s * 0.8), self.pal["cover"],
                     rot=rot)

    # ---- markers ----------------------------------------------------------------------
    def reserve(self, x, z, r):
        self.reserved.append((x, z, r))

    def spot_free(self, x, z, r=CLEAR):
        return not self.overlaps_solid(x - r, z - r, x + r, z + r, 0, 2.3)

    def plan_markers(self):
        """Reserve the spawn strips, flag and pickup places before geometry goes in."""
        hz = self.hz
        self.red_base = (0.0, -hz + 5.0)
        self.blue_base = (0.0, hz - 5.0)
        self.reserve(*self.red_base, 2.5)
        self.reserve(*self.blue_base, 2.5)
        span = min(self.hx - 3, 14)
        self.red_spawns = []
        self.blue_spawns = []
        for i in range(8):
            x = -span + i * (2 * span / 7)
            if abs(x) < 2.6:
                x += 3.0 if x >= 0 else -3.0
            self.red_spawns.append((x, -hz + 2.5))
            self.blue_spawns.append((-x, hz - 2.5))
        for (x, z) in self.red_spawns + self.blue_spawns:
            self.reserve(x, z, 1.2)
        self.ffa = []
        ring_x, ring_z = self.hx * 0.6, self.hz * 0.45
        for i in range(12):
            a = 2 * math.pi * i / 12 + 0.2
            self.ffa.append((ring_x * math.cos(a), ring_z * math.sin(a)))
        for (x, z) in self.ffa:
            self.reserve(x, z, 1.2)
        kinds = ["PickupHealth", "PickupArmor", "PickupAmmo"]
        self.pickups = []
        for i in range(6):
            a = 2 * math.pi * i / 6
            x, z = self.hx * 0.3 * math.cos(a), self.hz * 0.22 * math.sin(a)
            self.pickups.append((kinds[i % 3], x, z))
            self.reserve(x, z, 1.2)

    def settle_markers(self):
        """Move any marker that ended up in geometry to the nearest free spot."""
        def fix(x, z):
            if self.spot_free(x, z):
                return x, z
            for radius in [1, 2, 3, 4, 5, 6, 8, 10]:
                for k in range(16):
                    a = 2 * math.pi * k / 16
                    nx, nz = x + radius * math.cos(a), z + radius * math.sin(a)
                    if abs(nx) < self.hx - 1.5 and abs(nz) < self.hz - 1.5 and self.spot_free(nx, nz):
                        return nx, nz
            raise RuntimeError("%s: no free spot near %.1f %.1f" % (self.name, x, z))
        self.red_spawns = [fix(*p) for p in self.red_spawns]
        self.blue_spawns = [fix(*p) for p in self.blue_spawns]
        self.ffa = [fix(*p) for p in self.ffa]
        self.pickups = [(k,) + fix(x, z) for (k, x, z) in self.pickups]

    def points(self, name, pts, y=SPAWN_HEIGHT, face_centre=True):
        children = []
        for i, (x, z) in enumerate(pts):
            yaw = math.degrees(math.atan2(-x, -z)) if face_centre else 0
            children.append({"name": str(i), "position": r3((x, y, z)),
                             "rotation": r3((0, yaw % 360, 0))})
        return {"name": name, "children": children}

    def flag_base(self, name, team_col, pos):
        x, z = pos
        # The stand's renderer starts off: only capture the flag shows it.
        # A prism around the pole and cloth, so a player brushing the flag takes it.
        lo, hi, r = 0.0, 2.2, 0.35
        flag_mesh = {
            "vertices": [[-r, lo, -r], [r, lo, -r], [r, lo, r], [-r, lo, r],
                         [-r, hi, -r], [r, hi, -r], [r, hi, r], [-r, hi, r],
                         [r, 1.4, 0], [1.1, 1.8, 0], [r, 2.2, 0]],
            "indices": [0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7,
                        4, 5, 6, 4, 6, 7, 0, 2, 1, 0, 3, 2, 8, 9, 10, 10, 9, 8]}
        return {
            "name": name, "tag": "Pod", "position": r3((x, 0.15, z)),
            "collider": {"type": "box", "size": [1.6, 0.3, 1.6]},
            "render": {"shape": "cylinder", "size": [1.6, 0.3, 1.6], "color": team_col,
                       "enabled": False},
            "children": [{
                "name": "Flag", "static": False, "position": [0, 0.25, 0],
                "collider": dict(type="mesh", trigger=True, enabled=False, **flag_mesh),
                "render": {"shape": "box", "size": [1.1, 2.2, 0.1], "color": team_col,
                           "material": name.replace("Base", ""), "enabled": False}}]}

    def finish(self):
        p = self.pal
        self.objects.append({"name": "Level", "children": self.level})
        self.objects.append(self.points("RedSpawnPoints", self.red_spawns))
        self.objects.append(self.points("BlueSpawnPoints", self.blue_spawns))
        self.objects.append(self.points("SpawnPoints", getattr(self, "lobby_spawns", self.ffa)))
        self.objects.append(self.flag_base("RedFlagBase", colour(0xD03030), self.red_base))
        self.objects.append(self.flag_base("BlueFlagBase", colour(0x3050D0), self.blue_base))
        pick_cols = {"PickupHealth": colour(0xE8E8E8), "PickupArmor": colour(0x3A6FD8),
                     "PickupAmmo": colour(0x7A8A3A)}
        self.objects.append({"name": "Pickups", "children": [
            {"name": k, "tag": "Pickup", "position": r3((x, 0.6, z)),
             "collider": {"type": "box", "size": [1, 1, 1], "trigger": True},
             "render": {"shape": "box", "size": [0.7, 0.7, 0.7], "color": pick_cols[k]}}
            for (k, x, z) in self.pickups]})
        self.objects.append({"name": "LobbyCameraPoint",
                             "position": r3((0, min(30, self.hz * 0.6 + 8), -self.hz + 1)),
                             "rotation": [35, 0, 0]})
        return {"name": self.name, "maxPlayers": self.max_players,
                "sky": p["sky"][:3], "settings": self.settings, "objects": self.objects}


PALETTES = {
    "Oasis": dict(floor=colour(0xD9C08C), wall=colour(0xB89A64), cover=colour(0x8C6E3F),
                  accent=colour(0x3C8C4A), ramp=colour(0xC4A46E), sky=colour(0x9FD3F0)),
    "Italy": dict(floor=colour(0xB7A58F), wall=colour(0xD9B48F), cover=colour(0x9C6B4A),
                  accent=colour(0xA8402E), ramp=colour(0xC9BBA8), sky=colour(0xA6CCF2)),
    "Port": dict(floor=colour(0x5E6468), wall=colour(0x8A8F93), cover=colour(0xC0392B),
                 accent=colour(0x2E7DBA), ramp=colour(0x757B80), sky=colour(0xB4C7D4)),
    "Desert": dict(floor=colour(0xE0B872), wall=colour(0xB08446), cover=colour(0x9A6A3A),
                   accent=colour(0x6E5436), ramp=colour(0xD1A462), sky=colour(0xF2DDB0)),
    "Arctic": dict(floor=colour(0xEEF4F8), wall=colour(0xBBD4E4), cover=colour(0x9EC3DB),
                   accent=colour(0x5A7F99), ramp=colour(0xD8E6EF), sky=colour(0xDDE8F0)),
    "Planet69": dict(floor=colour(0x3B2A4F), wall=colour(0x6B3FA0), cover=colour(0x2FD1C4),
                     accent=colour(0xE04FB0), ramp=colour(0x503A6E), sky=colour(0x140B26)),
    "Arena": dict(floor=colour(0xA89F91), wall=colour(0x7E756A), cover=colour(0x5C544B),
                  accent=colour(0xC2A14D), ramp=colour(0x968C7E), sky=colour(0xC9D6E3)),
    "Biohazard": dict(floor=colour(0x39423A), wall=colour(0x6D7B63), cover=colour(0xC9D33A),
                      accent=colour(0x2C6E3A), ramp=colour(0x505C4E), sky=colour(0x45513F)),
    "Town": dict(floor=colour(0x6F6F6F), wall=colour(0xC7B299), cover=colour(0x8E3B2F),
                 accent=colour(0x4E6A8A), ramp=colour(0x8C8C8C), sky=colour(0x9CC2E5)),
    "Iceland": dict(floor=colour(0x4E6B5A), wall=colour(0x7F9C96), cover=colour(0xA7C4C2),
                    accent=colour(0x2D4A5C), ramp=colour(0x8FA8A0), sky=colour(0xB8C9D1)),
    "Apocalypse": dict(floor=colour(0x4A3B34), wall=colour(0x6E5A4E), cover=colour(0x8B2E1F),
                       accent=colour(0x3A3A3A), ramp=colour(0x5E4B40), sky=colour(0x8A5A44)),
    "Wild": dict(floor=colour(0xB5894F), wall=colour(0x7A5230), cover=colour(0x5E3B1E),
                 accent=colour(0xA36B38), ramp=colour(0x9C7443), sky=colour(0xF0C98C)),
    "Rust": dict(floor=colour(0x5A4A3F), wall=colour(0x8C5A3C), cover=colour(0xA0522D),
                 accent=colour(0x6B6B6B), ramp=colour(0x7A604E), sky=colour(0xB59A80)),
    "Cargoship": dict(floor=colour(0x7B3B2C), wall=colour(0x3D4A59), cover=colour(0x2C7A4B),
                      accent=colour(0xD9A400), ramp=colour(0x6A6A6A), sky=colour(0x8FB8DE)),
    "Rizaza": dict(floor=colour(0x6E8B4A), wall=colour(0x8A7F6E), cover=colour(0x5F6F3A),
                   accent=colour(0x9C8465), ramp=colour(0x7D7463), sky=colour(0xAFCBE0)),
    "Tutorial": dict(floor=colour(0x9AA3AB), wall=colour(0xC8CED3), cover=colour(0xE2A33A),
                     accent=colour(0x4A7FB5), ramp=colour(0xB0B7BD), sky=colour(0xCFE3F2)),
}


def make(name, hx, hz, build, seed, players=10):
    m = Map(name, hx, hz, PALETTES[name], seed, players)
    m.plan_markers()
    m.shell()
    build(m)
    m.settle_markers()
    return m


def oasis(m):
    # A pond ringed by palms in the middle, dunes of crates around.
    for i in range(10):
        a = 2 * math.pi * i / 10
        m.cylinder("Palm", (7 * math.cos(a), 3, 7 * math.sin(a)), 0.35, 6, m.pal["accent"])
    m.box("Pond", (0, 0.1, 0), (8, 0.2, 8), colour(0x3FA7C9), tag="NoDecal")
    m.try_platform(6, 6, 2.5)
    m.try_platform(5, 5, 2.0)
    m.low_walls(10)
    m.crates(18)


def italy(m):
    m.try_platform(8, 4, 3.0)
    m.buildings(8, 4, 8, 4, 8)
    for i in range(3):  # arcade of arches across the square
        x = -6 + i * 6
        m.box("Arch", (x - 1.5, 2, 0), (0.6, 4, 0.6), m.pal["wall"])
        m.box("Arch", (x + 1.5, 2, 0), (0.6, 4, 0.6), m.pal["wall"])
        m.box("Arch", (x, 4.25, 0), (3.6, 0.5, 0.8), m.pal["accent"])
    m.crates(8)
    m.fences(4)


def port(m):
    m.try_platform(10, 4, 2.5)
    m.containers(4, 5)
    for x in (-m.hx * 0.7, m.hx * 0.7):
        m.box("Crane", (x, 6, 0), (1, 12, 1), m.pal["accent"])
        m.box("Crane", (x, 12.5, 3), (1, 1, 8), m.pal["accent"])
    m.crates(10)


def desert(m):
    m.box("Bunker", (0, 1.5, 0), (8, 3, 6), m.pal["wall"])
    m.box("BunkerRoof", (0, 3.2, 0), (9, 0.4, 7), m.pal["accent"])
    m.ramp(0, 0, 9, 7, 3.4, "+x")
    m.stairs(0, 0, 9, 7, 3.4, "-x")
    m.try_platform(5, 5, 2.5)
    m.rocks(16)
    m.low_walls(8, height=1.0)


def arctic(m):
    m.platform(0, 0, 10, 10, 3.0, ramp_side="+x", stairs_side="-x")
    m.crates(14, 1.5, 2.5, stack=False)
    m.low_walls(8, 4, 8, 1.4)
    m.pillars(6, 0.8, 4)


def planet69(m):
    for _ in range(4):
        m.try_platform(6, 6, m.rng.uniform(2.0, 4.0))
    m.pillars(10, 0.5, 6)
    m.crates(10, 1.0, 1.5)
    m.low_walls(6, 3, 5, 1.3)


def arena(m):
    # Two raised galleries over the sand, a ring of columns and a central drum.
    for z in (-m.hz * 0.55, m.hz * 0.55):
        m.platform(0, z, 12, 3, 3.0, ramp_side="+x", stairs_side="-x")
    ring = 14
    for i in range(16):
        a = 2 * math.pi * i / 16
        x, z = ring * math.cos(a), ring * 0.8 * math.sin(a)
        if not m.overlaps_solid(x - 0.7, z - 0.7, x + 0.7, z + 0.7, 0, 6, margin=1.0):
            m.cylinder("Column", (x, 3, z), 0.7, 6, m.pal["accent"])
    m.cylinder("Centre", (0, 2, 0), 2.0, 4, m.pal["wall"])
    m.low_walls(6)


def biohazard(m):
    m.try_platform(6, 6, 2.5)
    m.maze(cell=9, gap=3.5)
    m.crates(8, 1.0, 1.5, stack=False)
    m.box("Tank", (0, 0.05, 0), (6, 0.1, 6), colour(0x6BFF3A), tag="NoDecal", solid=False)


def town(m):
    m.try_platform(6, 4, 3.0)
    m.buildings(10, 5, 9, 3, 6)
    for _ in range(8):  # parked cars
        spot = m.try_place(4.2, 2.0, 0, 1.6)
        if spot:
            m.box("Car", (spot[0], 0.7, spot[1]), (4.2, 1.4, 2.0),
                  m.rng.choice([m.pal["cover"], m.pal["accent"]]))
    m.fences(5)
    m.crates(8)


def iceland(m):
    for _ in range(3):
        m.try_platform(8, 8, m.rng.uniform(1.5, 2.5))
    m.rocks(10)
    m.crates(6)


def apocalypse(m):
    m.try_platform(5, 5, 2.5)
    for _ in range(14):  # broken walls
        length = m.rng.uniform(3, 8)
        h = m.rng.uniform(1.5, 4.5)
        spot = m.try_place(length, 0.6, 0, h)
        if spot:
            m.box("Ruin", (spot[0], h / 2, spot[1]), (length, h, 0.6), m.pal["wall"],
                  rot=(0, m.rng.choice([0, 90, 30, 60]), 0))
    m.rocks(8)
    m.buildings(3, 4, 6, 3, 5)


def wild(m):
    m.try_platform(6, 3, 3.0)
    m.buildings(5, 6, 9, 4, 5)
    for _ in range(12):
        spot = m.try_place(1.0, 1.0, 0, 1.2)
        if spot:
            m.cylinder("Barrel", (spot[0], 0.6, spot[1]), 0.45, 1.2, m.pal["cover"])
    m.fences(8)
    m.crates(10, 1.0, 1.6)
    m.low_walls(6)


def rust(m):
    m.try_platform(12, 2.5, 3.5)
    m.try_platform(8, 2.5, 2.5)
    m.pipes(10)
    m.tanks(5)
    m.crates(14)
    m.low_walls(8, 3, 6, 1.3)


def cargoship(m):
    # A long deck: containers in bays, the bridge tower at the stern.
    m.platform(0, -m.hz * 0.55, 8, 4, 3.0, ramp_side="+z", stairs_side="-z")
    for i in range(5):
        z = -m.hz * 0.6 + i * (m.hz * 1.2 / 4)
        for x in (-4.0, 4.0):
            # Markers in the way are moved aside afterwards.
            if not m.overlaps_solid(x - 1.25, z - 3, x + 1.25, z + 3, 0, 3, margin=0.8):
                m.box("Container", (x, 1.3, z), (2.5, 2.6, 6.0),
                      m.rng.choice([m.pal["cover"], m.pal["accent"], colour(0x2E5C99)]))
    m.crates(8, 1.0, 1.6)


def tutorial(m):
    m.platform(0, 4, 6, 4, 1.5, ramp_side="+x", stairs_side="-x")
    for i in range(5):
        m.box("Target", (-8 + i * 4, 1.0, 8), (1.0, 2.0, 0.3), m.pal["cover"])
    m.low_walls(3, 3, 4)


AIR_RING = 20.0   # the air drops' ring around the field's centre
AIR_DROPS = 16
CLEARING = 27.0   # nothing built inside it: the drops land in the open, in sight of each other


def air_drops():
    return [(AIR_RING * math.cos(2 * math.pi * i / AIR_DROPS),
             AIR_RING * math.sin(2 * math.pi * i / AIR_DROPS)) for i in range(AIR_DROPS)]


def rizaza(m):
    # Battle royale: a large field with villages around a central clearing where the drops
    # land, a walled lobby yard in one corner.
    m.reserve(-m.hx + 18, -m.hz + 18, 16)
    m.reserve(0, 0, CLEARING)
    for _ in range(6):
        m.try_platform(8, 8, m.rng.uniform(2.5, 4.0))
    m.buildings(30, 5, 12, 3, 8)
    m.rocks(25)
    m.crates(40)
    m.low_walls(20)
    # Weapon boxes: three where each drop lands, the rest over the field.
    boxes = []
    for (x, z) in air_drops():
        for k in range(3):
            a = 2 * math.pi * k / 3
            boxes.append((x + 0.55 * math.cos(a), z + 0.55 * math.sin(a)))
    tries = 0
    while len(boxes) < 70 and tries < 5000:
        tries += 1
        x = m.rng.uniform(-m.hx + 6, m.hx - 6)
        z = m.rng.uniform(-m.hz + 6, m.hz - 6)
        if x * x + z * z < (CLEARING + 4) ** 2:
            continue
        if any((x - bx) ** 2 + (z - bz) ** 2 < 64 for (bx, bz) in boxes):
            continue
        if not m.spot_free(x, z, 1.2) or not m.free(x - 1, z - 1, x + 1, z + 1):
            continue
        if x < -m.hx + 40 and z < -m.hz + 40:  # not in the lobby yard
            continue
        boxes.append((x, z))
    if len(boxes) < 63:
        raise RuntimeError("Rizaza: only %d weapon boxes" % len(boxes))
    m.weapon_boxes = boxes


def rizaza_extras(m):
    # Lobby yard spawns (16) and air drops (16 + a few).
    yard_x, yard_z = -m.hx + 18, -m.hz + 18
    m.lobby_spawns = []
    for i in range(16):
        m.lobby_spawns.append((yard_x - 7.5 + (i % 4) * 5, yard_z - 7.5 + (i // 4) * 5))
    air = air_drops()
    wsp = {"name": "WeaponSpawnPointParent", "children": [
        {"name": str(i), "tag": "WSP", "layer": "InvisibleWall", "position": r3((x, 0.75, z)),
         "collider": {"type": "box", "size": [1.5, 1.5, 1.5], "trigger": True},
         "render": {"shape": "box", "size": [1.2, 0.5, 0.7], "color": colour(0x6B5A3A)}}
        for i, (x, z) in enumerate(m.weapon_boxes)]}
    zone = {"name": "Zone", "static": False, "position": [0, 0, 0], "children": [
        # Only the trigger: the game draws the zone as a wall around it.
        {"name": "Killer_Sphere", "static": False, "layer": "InvisibleWall",
         "collider": {"type": "sphere", "radius": 240, "trigger": True}}]}
    return wsp, air, zone


def main():
    maps = [
        make("Oasis", 28, 28, oasis, 101),
        make("Italy", 30, 26, italy, 102),
        make("Port", 34, 30, port, 103),
        make("Desert", 32, 32, desert, 104),
        make("Arctic", 26, 30, arctic, 105),
        make("Planet69", 28, 28, planet69, 106),
        make("Arena", 24, 30, arena, 107),
        make("Biohazard", 27, 27, biohazard, 108),
        make("Town", 32, 28, town, 109),
        make("Iceland", 30, 34, iceland, 110),
        make("Apocalypse", 30, 30, apocalypse, 111),
        make("Wild", 30, 26, wild, 112),
        make("Rust", 28, 32, rust, 113),
        make("Cargoship", 12, 40, cargoship, 114),
        make("Tutorial", 16, 16, tutorial, 116),
    ]
    r = make("Rizaza", 120, 120, rizaza, 115, players=16)
    wsp, air, zone = rizaza_extras(r)
    yard = (-r.hx + 18, -r.hz + 18)
    for (n, pos, size) in (("Yard_North", (yard[0], 1.5, yard[1] + 12), (24, 3, 0.6)),
                           ("Yard_East", (yard[0] + 12, 1.5, yard[1]), (0.6, 3, 24))):
        r.box(n, pos, size, r.pal["wall"], name=n)
    data = {}
    for m in maps:
        data[m.name] = m.finish()
    rd = r.finish()
    rd["objects"].append(r.points("AirSpawnPoints", air, y=80.0))
    rd["objects"].append(wsp)
    rd["objects"].append(zone)
    rd["settings"].update({
        "zoneCentreX": [-30, 30], "zoneCentreZ": [-30, 30],
        "zoneStageDelays": [60, 45, 40, 35, 30, 25],
        "zoneStageScales": [0.8, 0.6, 0.42, 0.27, 0.15, 0.06],
        "lobbyArea": [-r.hx, -r.hz, -r.hx + 30, -r.hz + 30]})
    data["Rizaza"] = rd
    data["Tutorial"]["objects"].append(
        {"name": "TutorialSpawn", "position": [0, SPAWN_HEIGHT, -8], "rotation": [0, 0, 0]})
    for name, d in data.items():
        text = json.dumps(d, indent=1)
        # Keep short lists of numbers on one line.
        text = re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]",
                      lambda mt: "[" + ", ".join(x.strip() for x in mt.group(1).split(",")) + "]",
                      text)
        with open(os.path.join(HERE, name + ".json"), "w") as f:
            f.write(text + "\n")
        print("%-10s %4d level objects" % (name, len(d["objects"][0]["children"])))


if __name__ == "__main__":
    main()
