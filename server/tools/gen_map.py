#!/usr/bin/env python3
"""Writes the drawing of the demo city (server/data/map.sql): its streets,
river, lakes and parks, from which the demo back end renders map tiles.

The streets follow the grid of gen_city.py (east-west roads are rows,
north-south streets are columns), so every station lies on a crossing.
Run it again after editing the grid or the tables below.
"""
import os

from gen_city import DATA, DLAT, DLON, EW, LAT0, LON0, NS

# Wide roads drawn in yellow: rows and columns of the grid.
MAIN_ROWS = {0, 4, 7}
MAIN_COLUMNS = {2, 5, 8, 11}

# The river east of the town, south to north, as (column, row) on the grid.
RIVER = [(13.3, -3.0), (13.9, -0.5), (14.1, 2.0), (13.8, 4.6), (13.2, 6.8), (12.6, 8.6), (12.4, 10.5),
         (12.9, 13.0)]
# Lakes and parks: a name and the block they fill, (west column, south row, east column, north row).
LAKES = [("阅海湾", (3.55, 4.2, 4.8, 4.85)), ("宝湖", (6.15, 4.15, 6.85, 4.8)), ("北塔湖", (9.15, 5.15, 9.85, 5.8)),
         ("丽景湖", (11.15, 6.15, 11.9, 6.85)), ("鸣翠湖", (12.3, 1.2, 13.2, 2.4))]
PARKS = [("中山公园", (7.15, 1.15, 7.85, 1.85)), ("森林公园", (10.15, 3.15, 10.85, 4.85)),
         ("植物园", (0.15, 5.15, 0.85, 5.85)), ("海宝公园", (10.15, 5.15, 10.85, 5.85)),
         ("贺兰山公园", (3.15, 7.15, 3.85, 7.85)), ("人民广场", (5.15, 3.15, 5.85, 3.85)),
         ("西夏陵", (-1.6, 9.15, -0.15, 9.85))]


def lon(c):
    return LON0 + c * DLON


def lat(r):
    return LAT0 + r * DLAT


def points(pairs):
    return ",".join("%.6f %.6f" % (lon(c), lat(r)) for c, r in pairs)


def q(text):
    return "'" + str(text).replace("'", "''") + "'"


def box(b):
    w, s, e, n = b
    return [(w, s), (e, s), (e, n), (w, n), (w, s)]


def main():
    out = ["-- The drawing of the demo city. Written by server/tools/gen_map.py; edit the generator, not this file.",
           "-- points: \"longitude latitude\" pairs separated by commas; areas are closed rings.",
           "CREATE TABLE IF NOT EXISTS map_feature(kind TEXT NOT NULL CHECK(kind IN "
           "('road', 'main_road', 'river', 'lake', 'park')), name TEXT NOT NULL, points TEXT NOT NULL);",
           "BEGIN;"]
    rows = []
    rows.append(("river", "黄河", points(RIVER)))
    for name, b in LAKES:
        rows.append(("lake", name, points(box(b))))
    for name, b in PARKS:
        rows.append(("park", name, points(box(b))))
    for r, name in enumerate(EW):
        west = -2.6 if r >= 8 else -0.6
        east = 13.4 if r == 4 else 11.6
        rows.append(("main_road" if r in MAIN_ROWS else "road", name, points([(west, r), (east, r)])))
    for c, name in enumerate(NS):
        rows.append(("main_road" if c in MAIN_COLUMNS else "road", name, points([(c, -0.6), (c, 9.6)])))
    # Country roads to the stations out of town.
    rows.append(("road", "林场路", points([(-2, 7.4), (-2, 9.6)])))
    rows.append(("road", "苗圃路", points([(-1, 8.4), (-1, 9.6)])))
    for kind, name, pts in rows:
        out.append("INSERT INTO map_feature VALUES(%s,%s,%s);" % (q(kind), q(name), q(pts)))
    out.append("COMMIT;")
    with open(os.path.join(DATA, "map.sql"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("features", len(rows))


if __name__ == "__main__":
    main()
