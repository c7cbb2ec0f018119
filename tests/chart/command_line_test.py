#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""trailvane-chart run as a user would: each case's exit status and message, the three files of a
made chart, and a rough calibration refined back to the one the chart was made with. Arguments:
the program (after the command that runs it, if any, such as Wine for a Windows build), the
folder of the sample night."""

import math
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

program = sys.argv[1:-1]
sky = Path(sys.argv[-1])
failures = []


def run(arguments, cwd=None):
    return subprocess.run([*program, *arguments], capture_output=True, text=True, timeout=120,
                          cwd=cwd)


def expect(name, arguments, status, stderr_part="", stdout_part="", cwd=None):
    result = run(arguments, cwd)
    if result.returncode != status or stderr_part not in result.stderr or \
            stdout_part not in result.stdout:
        failures.append(f"{name}: exit {result.returncode} (wanted {status})\n"
                        f"stderr: {result.stderr}\nstdout: {result.stdout[:300]}")
    return result


def calibration_values(text):
    values = {}
    for line in text.splitlines():
        words = line.split("#")[0].split()
        if words:
            values[words[0]] = words[1:]
    return values


def grey_bmp(path, width, height):
    """A 24-bit BMP of a smooth gradient: a picture, but no star chart."""
    row = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        line = bytearray()
        for x in range(width):
            level = (x + y) * 255 // (width + height)
            line += bytes((level, level, level))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


with tempfile.TemporaryDirectory() as folder:
    folder = Path(folder)
    make = ["make", "--centre", "3h24.3m,+49:51", "--pixels-per-degree", "20", "--size", "800x600"]
    cut_short = folder / "cut.bmp"
    grey_bmp(cut_short, 40, 30)
    cut_short.write_bytes(cut_short.read_bytes()[:-100])
    too_large = folder / "large.bmp"
    too_large.write_bytes(
        struct.pack("<2sIHHI", b"BM", 54, 0, 0, 54)
        + struct.pack("<IiiHHIIiiII", 40, 30000, 30000, 1, 24, 0, 0, 2835, 2835, 0, 0))

    # (name, arguments, exit status, part of standard error, part of standard output)
    cases = [
        ("help", ["--help"], 0, "", "Использование"),
        ("help example", ["--help"], 0, "", "Примеры:\n  trailvane-chart make --centre"),
        ("no action", [], 2, "Не указано действие"),
        ("unknown action", ["draw"], 2, "Неизвестное действие «draw»"),
        ("unknown option", [*make, "--out", "x", "--zoom", "2"], 2, "Неизвестный параметр «--zoom»"),
        ("no out", make, 2, "Не указан параметр --out ИМЯ"),
        ("no centre", ["make", "--pixels-per-degree", "20", "--size", "800x600", "--out", "x"], 2,
         "Не указан параметр --centre"),
        ("centre without comma", ["make", "--centre", "51", "--pixels-per-degree", "20", "--size", "800x600",
                                  "--out", "x"], 2, "должно быть вида ПВ,СКЛ"),
        ("centre in hours beyond 24", ["make", "--centre", "25h,+10", "--pixels-per-degree", "20", "--size",
                                       "800x600", "--out", "x"], 2,
         "Прямое восхождение центра (--centre) «25h»: часов должно быть меньше 24"),
        ("declination minutes", ["make", "--centre", "10,+49:75", "--pixels-per-degree", "20", "--size",
                                 "800x600", "--out", "x"], 2, "меньше 60"),
        ("size", ["make", "--centre", "10,10", "--pixels-per-degree", "20", "--size", "800", "--out", "x"], 2,
         "ШИРИНАxВЫСОТА"),
        ("scale", ["make", "--centre", "10,10", "--pixels-per-degree", "0", "--size", "800x600",
                   "--out", "x"], 2, "Масштаб --pixels-per-degree должен быть больше нуля"),
        ("scale per tangent unit", ["make", "--centre", "10,10", "--scale", "-3", "--size",
                                    "800x600", "--out", "x"], 2,
         "Масштаб --scale должен быть больше нуля"),
        ("scale in both units", [*make, "--scale", "1146", "--out", "x"], 2,
         "Масштаб указан дважды"),
        ("no scale", ["make", "--centre", "10,10", "--size", "800x600", "--out", "x"], 2,
         "Не указан параметр --pixels-per-degree N или --scale F"),
        ("too wide", ["make", "--centre", "10,10", "--pixels-per-degree", "2", "--size", "800x600", "--out",
                      "x"], 2, "Карта слишком широка"),
        ("limit", [*make, "--limit", "9", "--out", "x"], 2, "Предельная звёздная величина"),
        ("paper", [*make, "--paper", "A5", "--out", "x"], 2, "Неизвестный формат бумаги «A5»"),
        ("twice", [*make, "--pixels-per-degree", "30", "--out", "x"], 2,
         "Параметр --pixels-per-degree указан дважды"),
        ("fit without chart", ["fit", "--calibration", "x.cal"], 2, "Не указана карта"),
        ("fit without calibration", ["fit", "x.bmp"], 2, "Не указан параметр --calibration"),
        ("fit missing chart", ["fit", str(folder / "none.bmp"), "--calibration", "x.cal"], 1,
         "нет такого файла"),
        # A chart is read as the window reads it: the same size guard, the same words.
        ("fit chart cut short", ["fit", str(cut_short), "--calibration", "x.cal"], 1,
         "файл обрезан, в нём меньше данных, чем указано в заголовке"),
        ("fit chart too large", ["fit", str(too_large), "--calibration", "x.cal"], 1,
         "рисунок слишком велик (30000 × 30000 точек)"),
    ]
    for name, arguments, status, *parts in cases:
        expect(name, arguments, status, *parts)

    # --help names every option of both actions, with what its value is and the defaults.
    help_text = run(["--help"]).stdout
    for part in ["--centre ПВ,СКЛ", "--pixels-per-degree N   масштаб", "пикселей на градус",
                 "--scale F               или масштаб в пикселях на единицу тангенса",
                 "--size ШИРИНАxВЫСОТА    размер", "--limit ЗВЁЗДНАЯ_ВЕЛИЧИНА  самые",
                 "по умолчанию 6,5", "--paper A4|A3           лист", "по умолчанию A4",
                 "--out ИМЯ               имя", "--calibration ГРУБАЯ.cal  грубая",
                 "--write                 записать"]:
        if part not in help_text:
            failures.append(f"help: no «{part}»")

    # A chart made, its three files, and its calibration as asked.
    result = expect("make", [*make, "--limit", "6", "--out", "perseus.bmp"], 0, "",
                    "Карта записана", cwd=folder)
    for ending in ("bmp", "cal", "pdf"):
        if not (folder / f"perseus.{ending}").is_file():
            failures.append(f"make: perseus.{ending} not written")
    bmp = (folder / "perseus.bmp").read_bytes()
    width, height, planes, bits = struct.unpack("<iiHH", bmp[18:30])
    if (bmp[:2], width, abs(height), bits) != (b"BM", 800, 600, 24):
        failures.append(f"make: the BMP is {width}x{height}, {bits} bits")
    if not (folder / "perseus.pdf").read_bytes().startswith(b"%PDF"):
        failures.append("make: the PDF does not start as one")
    made = calibration_values((folder / "perseus.cal").read_text(encoding="utf-8"))
    centre = [float(v) for v in made["centre"]]
    # 3h24.3m is 51.075°; +49:51 is 49.85°; 20 px a degree is 20·180/π px a tangent unit.
    if abs(centre[0] - 51.075) > 1e-9 or abs(centre[1] - 49.85) > 1e-9 or \
            abs(float(made["scale"][0]) - 20 * 180 / math.pi) > 1e-9 or \
            made["east"] != ["left"]:
        failures.append(f"make: calibration {made}")

    # The same chart asked for in the calibration file's unit: 20 px a degree is 1145.9 px a
    # tangent unit, so the centre, the scale and the picture come out the same.
    by_tangent = [part if part != "--pixels-per-degree" else "--scale" for part in make]
    by_tangent[by_tangent.index("--scale") + 1] = str(20 * 180 / math.pi)
    expect("make --scale", [*by_tangent, "--limit", "6", "--out", "tangent.bmp"], 0, "",
           "Карта записана", cwd=folder)
    tangent = calibration_values((folder / "tangent.cal").read_text(encoding="utf-8"))
    if abs(float(tangent["scale"][0]) - 20 * 180 / math.pi) > 1e-6 or \
            tangent["centre"] != made["centre"]:
        failures.append(f"make --scale: calibration {tangent}")
    if (folder / "tangent.bmp").read_bytes() != bmp:
        failures.append("make --scale: a picture other than --pixels-per-degree's")

    # A rough calibration, 2° off in centre, 3 % in scale and 2° in rotation, refined back.
    rough = folder / "rough.cal"
    rough.write_text("centre 53.9 50.9\nscale 1180\nrotation 2\neast left\nsite 55.75\n",
                     encoding="utf-8")
    result = expect("fit", ["fit", str(folder / "perseus.bmp"), "--calibration", str(rough)], 0,
                    "Невязка по ", "centre ")
    fitted = calibration_values(result.stdout)
    try:
        ra, dec = (float(v) for v in fitted["centre"])
        scale = float(fitted["scale"][0])
        rotation = float(fitted["rotation"][0])
        if abs(ra - 51.075) > 0.005 or abs(dec - 49.85) > 0.005 or \
                abs(scale / (20 * 180 / math.pi) - 1) > 5e-4 or abs(rotation) > 0.02 or \
                fitted["site"] != ["55.75"]:
            failures.append(f"fit: {fitted}")
    except (KeyError, ValueError) as error:
        failures.append(f"fit: output {result.stdout!r} ({error})")

    expect("fit --write", ["fit", str(folder / "perseus.bmp"), "--calibration", str(rough),
                           "--write"], 0, "", "Уточнённая калибровка записана")
    written = calibration_values((folder / "perseus.cal").read_text(encoding="utf-8"))
    if written.get("centre") != fitted.get("centre"):
        failures.append(f"fit --write: {written}")

    # A picture that is no star chart, and a chart with only its grid: said in words.
    grey = folder / "grey.bmp"
    grey_bmp(grey, 320, 240)
    expect("not a chart", ["fit", str(grey), "--calibration", str(rough)], 1,
           "На рисунке нет звёзд-точек")
    grid = sky.parent / "real" / "real-gmn-perseids-2021" / "real-gmn-perseids-2021-chart.bmp"
    expect("grid only", ["fit", str(grid), "--calibration", str(rough)], 1,
           "На рисунке нет звёзд-точек")
    # The sample chart refined from its published calibration.
    published = folder / "published.cal"
    published.write_text("centre 40 50\nscale 430\n", encoding="utf-8")
    expect("sample chart", ["fit", str(sky / "perseids-chart.bmp"), "--calibration",
                            str(published)], 0, "Невязка по ", "scale 43")

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("trailvane-chart: every case passed")
