#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Remakes sky/bright-stars.txt, the star catalogue built into Trailvane.

The source is the Yale Bright Star Catalogue, 5th revised edition (Hoffleit & Warren 1991), as
Debian's xplanet package carries it in usr/share/xplanet/stars/BSC. Only this script needs that
file, not the build. To get it:

    apt-get download xplanet && dpkg -x xplanet_*.deb x
    python3 scripts/make-star-catalogue.py x/usr/share/xplanet/stars/BSC > sky/bright-stars.txt

Each line of the source gives declination (degrees), right ascension (hours), V magnitude, the
catalogue's name field in quotes (Flamsteed number, Bayer letter with its superscript digit,
constellation), then the HR, HD and SAO numbers.
"""

import re
import sys

HEADER = """\
# Trailvane's star catalogue: every star of the Yale Bright Star Catalogue, 5th revised edition
# (Hoffleit & Warren 1991; Yale University Observatory), which is in the public domain.
# Taken from the copy in Debian's xplanet package (usr/share/xplanet/stars/BSC) and remade by
# scripts/make-star-catalogue.py; do not edit by hand.
# Positions are J2000 at epoch 2000; that copy gives right ascension to 0.0001 h and declination
# to 0.0001 degree, written here in degrees.
# Fields: HR number, right ascension (degrees), declination (degrees), V magnitude, Flamsteed
# number, Bayer letter (alf, bet, ... with its superscript digit), constellation, and a Russian
# name for some bright stars; "-" where the catalogue has none.
"""

# The Bayer letters as the catalogue abbreviates them, and as they are written here.
GREEK = {
    "Alp": "alf", "Bet": "bet", "Gam": "gam", "Del": "del", "Eps": "eps", "Zet": "zet",
    "Eta": "eta", "The": "tet", "Iot": "iot", "Kap": "kap", "Lam": "lam", "Mu": "mu",
    "Nu": "nu", "Xi": "ksi", "Omi": "omi", "Pi": "pi", "Rho": "rho", "Sig": "sig",
    "Tau": "tau", "Ups": "ups", "Phi": "phi", "Chi": "chi", "Psi": "psi", "Ome": "ome",
}

# Russian names of bright stars, by designation; a designation that several stars share names the
# brightest of them.
RUSSIAN_NAMES = {
    "alf CMa": "Сириус", "alf Car": "Канопус", "alf Boo": "Арктур", "alf Lyr": "Вега",
    "alf Aur": "Капелла", "bet Ori": "Ригель", "alf CMi": "Процион", "alf Eri": "Ахернар",
    "alf Ori": "Бетельгейзе", "alf Aql": "Альтаир", "alf Tau": "Альдебаран",
    "alf Sco": "Антарес", "alf Vir": "Спика", "bet Gem": "Поллукс", "alf PsA": "Фомальгаут",
    "alf Cyg": "Денеб", "alf Leo": "Регул", "alf Gem": "Кастор", "alf Per": "Мирфак",
    "bet Per": "Алголь", "alf UMi": "Полярная", "zet UMa": "Мицар", "80 UMa": "Алькор",
    "alf UMa": "Дубхе", "bet UMa": "Мерак", "gam UMa": "Фекда", "del UMa": "Мегрец",
    "eps UMa": "Алиот", "eta UMa": "Бенетнаш", "alf Cas": "Шедар", "bet Cas": "Каф",
    "alf And": "Альферац", "bet And": "Мирах", "gam1 And": "Аламак", "gam Ori": "Беллатрикс",
    "del Ori": "Минтака", "eps Ori": "Альнилам", "zet Ori": "Альнитак", "kap Ori": "Саиф",
    "alf Ari": "Хамаль", "omi Cet": "Мира", "alf Cet": "Менкар", "bet Tau": "Эльнат",
    "eta Tau": "Альциона", "alf Oph": "Расальхаг", "bet1 Cyg": "Альбирео", "gam Cyg": "Садр",
    "bet Leo": "Денебола", "gam1 Leo": "Альгиеба", "alf Hya": "Альфард", "alf Peg": "Маркаб",
    "bet Peg": "Шеат", "gam Peg": "Альгениб", "eps Peg": "Эниф", "bet CMa": "Мирзам",
    "eps CMa": "Адара", "del CMa": "Везен", "alf CrB": "Гемма", "alf Dra": "Тубан",
    "gam Dra": "Этамин", "bet UMi": "Кохаб", "alf Cep": "Альдерамин", "bet Aur": "Менкалинан",
    "lam Sco": "Шаула", "alf1 Cru": "Акрукс", "bet Cen": "Хадар", "eps Vir": "Виндемиатрикс",
    "eps Sgr": "Каус Австралис", "sig Sgr": "Нунки", "alf Lep": "Арнеб",
}

LINE = re.compile(r'^\s*(\S+)\s+(\S+)\s+(\S+)\s+"(.{10})"\s+(\d+)\s')


def read_stars(path):
    stars = []
    with open(path, encoding="ascii") as source:
        for number, line in enumerate(source, 1):
            if not line.strip() or line.startswith("#"):
                continue
            match = LINE.match(line)
            if not match:
                sys.exit(f"{path}:{number}: not a star line")
            dec, hours, magnitude, name, hr = match.groups()
            flamsteed = name[0:3].strip() or "-"
            letter = name[3:6].strip()
            superscript = name[6].strip()
            constellation = name[7:10].strip() or "-"
            if letter and letter not in GREEK:
                sys.exit(f"{path}:{number}: unknown Bayer letter {letter!r}")
            bayer = GREEK[letter] + superscript if letter else "-"
            stars.append({
                "hr": int(hr), "ra": float(hours) * 15.0, "dec": float(dec),
                "mag": float(magnitude), "flamsteed": flamsteed, "bayer": bayer,
                "constellation": constellation, "name": "-",
            })
    return stars


def designations(star):
    """The designations a Russian name may be given by: Bayer with and without its digit, and
    Flamsteed."""
    names = []
    if star["bayer"] != "-":
        names.append(f"{star['bayer']} {star['constellation']}")
        names.append(f"{star['bayer'].rstrip('0123456789')} {star['constellation']}")
    if star["flamsteed"] != "-":
        names.append(f"{star['flamsteed']} {star['constellation']}")
    return names


def name_stars(stars):
    for designation, russian in RUSSIAN_NAMES.items():
        found = [s for s in stars if designation in designations(s)]
        if not found:
            sys.exit(f"no star {designation} for {russian}")
        min(found, key=lambda s: s["mag"])["name"] = russian


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-star-catalogue.py PATH/TO/xplanet/stars/BSC > sky/bright-stars.txt")
    stars = read_stars(sys.argv[1])
    name_stars(stars)
    stars.sort(key=lambda s: s["hr"])
    out = [HEADER]
    for s in stars:
        out.append(f"{s['hr']} {s['ra']:.5f} {s['dec']:.5f} {s['mag']:.2f} {s['flamsteed']} "
                   f"{s['bayer']} {s['constellation']} {s['name']}\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
