#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""trailvane-radiant run as a user would: each case's exit status and message, and output that
parses. Arguments: the program (after the command that runs it, if any, such as Wine for a
Windows build), the folder of the sample night."""

import csv
import io
import json
import math
import subprocess
import sys
import tempfile
from pathlib import Path

program = sys.argv[1:-1]
sky = Path(sys.argv[-1])
data = str(sky / "perseids.tvd")
chart = str(sky / "perseids-chart.bmp")
typed = ["--centre", "40,50", "--scale", "430"]
failures = []


def run(arguments):
    return subprocess.run([*program, *arguments], capture_output=True, text=True, timeout=60)


def expect(name, arguments, status, stderr_part="", stdout_part=""):
    result = run(arguments)
    if result.returncode != status or stderr_part not in result.stderr or \
            stdout_part not in result.stdout:
        failures.append(f"{name}: exit {result.returncode} (wanted {status})\n"
                        f"stderr: {result.stderr}\nstdout: {result.stdout[:300]}")
    return result


with tempfile.TemporaryDirectory() as folder:
    folder = Path(folder)
    bad_value = folder / "bad.tvd"
    bad_value.write_text("Trailvane file\r\n120\r\n4x5\r\n", encoding="utf-8")
    not_data = folder / "notes.tvd"
    not_data.write_text("hello\n", encoding="utf-8")
    one_trail = folder / "one.tvd"
    one_trail.write_text("Trailvane file\n100\n100\n150\n120\n12\n8\n2025\n"
                         "200\n200\n200\n200\n12\n8\n2025\n", encoding="utf-8")
    parallel = folder / "parallel.tvd"
    parallel.write_text("Trailvane file\n" + "".join(
        f"100\n{y}\n200\n{y}\n12\n8\n2025\n" for y in (100, 200, 300)), encoding="utf-8")
    calibration = folder / "perseids-chart.cal"
    calibration.write_text("# sample\ncentre 40 50\nscale 430\n", encoding="utf-8")
    broken_calibration = folder / "broken.cal"
    broken_calibration.write_text("centre 40 50\nscale big\n", encoding="utf-8")

    # (name, arguments, exit status, part of standard error, part of standard output)
    cases = [
        ("help", ["--help"], 0, "", "Использование"),
        ("help example", ["--help"], 0, "", "Пример:\n  trailvane-radiant perseids.tvd"),
        ("unknown option", [data, "--chart", chart, *typed, "--zoom", "2"], 2,
         "Неизвестный параметр «--zoom»"),
        ("no data file", ["--chart", chart, *typed], 2, "Не указан файл данных"),
        ("no calibration", [data, "--chart", chart], 2, "Не указана калибровка"),
        ("two calibrations", [data, "--chart", chart, *typed, "--calibration",
                              str(calibration)], 2, "Калибровка указана дважды"),
        ("bad format", [data, "--chart", chart, *typed, "--format", "xml"], 2,
         "Неизвестный формат «xml»"),
        ("bad date", [data, "--chart", chart, *typed, "--from", "32.8", "--to", "1.9"], 2,
         "«32.8» параметра --from"),
        # A date of the right form that no calendar has says which part is wrong.
        ("31 February", [data, "--chart", chart, *typed, "--from", "31.2", "--to", "1.9"], 2,
         "«31.2» параметра --from: в феврале нет 31-го числа."),
        ("31 April", [data, "--chart", chart, *typed, "--from", "1.4", "--to", "31.4"], 2,
         "«31.4» параметра --to: в апреле нет 31-го числа."),
        ("month 13", [data, "--chart", chart, *typed, "--from", "5.13", "--to", "1.9"], 2,
         "«5.13» параметра --from: месяца с номером 13 нет"),
        ("reference 30 February", [data, "--chart", chart, *typed, "--drift", "PER",
                                   "--reference", "30.2"], 2, "в феврале нет 30-го числа"),
        ("not a date", [data, "--chart", chart, *typed, "--from", "Aug", "--to", "1.9"], 2,
         "не является датой вида ДЕНЬ.МЕСЯЦ"),
        ("from without to", [data, "--chart", chart, *typed, "--from", "1.8"], 2,
         "--from и --to"),
        ("missing data file", [str(folder / "none.tvd"), "--chart", chart, *typed], 1,
         "нет такого файла"),
        ("bad value", [str(bad_value), "--chart", chart, *typed], 1, "строка 3"),
        ("not a data file", [str(not_data), "--chart", chart, *typed], 1,
         "не является файлом данных"),
        ("chart not a BMP", [data, "--chart", data, *typed], 1, "это не рисунок BMP"),
        ("broken calibration", [data, "--chart", chart, "--calibration",
                                str(broken_calibration)], 1, "строка 2"),
        ("one usable trail", [str(one_trail), "--chart", chart, *typed], 1,
         "хотя бы два следа"),
        ("parallel trails", [str(parallel), "--chart", chart, *typed], 1, "параллельны"),
        ("drift neither rates nor a shower", [data, "--chart", chart, *typed, "--drift", "XYZ"], 2,
         "«XYZ» параметра --drift"),
        ("reference without drift", [data, "--chart", chart, *typed, "--reference", "12.8"], 2,
         "--reference указывается вместе с --drift"),
        ("scale in both units", [data, "--chart", chart, *typed, "--pixels-per-degree", "7.5"], 2,
         "Масштаб указан дважды"),
        ("scale per degree not positive", [data, "--chart", chart, "--centre", "40,50",
                                           "--pixels-per-degree", "0"], 2,
         "Масштаб --pixels-per-degree должен быть больше нуля"),
        ("map not a PNG", [data, "--chart", chart, *typed, "--map", str(folder / "map.bmp")], 2,
         "должно оканчиваться на .png"),
        ("drift of a shower", [data, "--chart", chart, *typed, "--drift", "PER", "--reference",
                               "12.8"], 0, "", "дрейфа радианта на 12.08.2025"),
        ("text", [data, "--chart", chart, "--calibration", str(calibration), "--from", "11.8",
                  "--to", "13.8"], 0, "", "Радиант: прямое восхождение"),
    ]
    for case in cases:
        expect(*case)

    # --help names every option the program reads, and the defaults of those that have one.
    help_text = run(["--help"]).stdout
    for option in ["--chart", "--calibration", "--centre", "--scale", "--rotation", "--from",
                   "--to", "--site", "--rule", "--plot-error", "--drift", "--reference", "--map",
                   "--format", "--help"]:
        if f"  {option}" not in help_text and f", {option}" not in help_text and \
                f" {option} Д.М" not in help_text:
            failures.append(f"help: {option} not described")
    for default in ["по умолчанию 0", "по умолчанию likelihood", "по умолчанию 1\n",
                    "по умолчанию text", "градусы"]:
        if default not in help_text:
            failures.append(f"help: no «{default.strip()}»")

    # JSON parses and answers the sample night.
    result = expect("json", [data, "--chart", chart, *typed, "--from", "11.8", "--to", "13.8",
                             "--format", "json"], 0)
    try:
        report = json.loads(result.stdout)
        radiant = report["radiant"]
        if abs(radiant["ra"] - 48.2) > 1.5 or abs(radiant["dec"] - 58.1) > 1.0:
            failures.append(f"json: radiant {radiant}")
        # The chance the test computed, however small, where the text says "p < 0,001".
        if not 0 < radiant["p"] < 0.001:
            failures.append(f"json: p {radiant['p']}")
        if not 0 < radiant["error"] < 1 or not 250 < radiant["x"] < 320:
            failures.append(f"json: radiant {radiant}")
        if report["used"] < 12 or len(report["meteors"]) != 16:
            failures.append(f"json: used {report['used']}, {len(report['meteors'])} meteors")
        per = [m for m in report["meteors"] if m["shower"] == "PER"]
        if len(per) < 13 or any(not isinstance(m["miss"], float) for m in per):
            failures.append(f"json: {len(per)} Perseids")
        if any(m["miss"] is not None for m in report["meteors"] if m["shower"] == "SPO"):
            failures.append("json: a sporadic meteor with a miss")
        # The radiants, strongest first: the first is the radiant, named after the Perseids, and
        # the Perseids' meteors point at it.
        radiants = report["radiants"]
        first = radiants[0] if radiants else {}
        if first.get("shower") != "PER" or first.get("ra") != radiant["ra"] or \
                not first.get("significant") or \
                any(set(r) != set(first) for r in radiants):
            failures.append(f"json: radiants {radiants}")
        if any(m["radiant"] != 1 for m in per):
            failures.append("json: a Perseid not given the first radiant")
        # Each radiant says the test it stood out by: the whole sky's for the Perseids here, a
        # listed shower's own for one named only by it, none for one that does not stand out.
        if first.get("test") != "sky" or any(
                r["test"] not in (("sky", "listed") if r["significant"] else (None,)) or
                (r["test"] == "listed" and r["shower"] is None) for r in radiants):
            failures.append(f"json: tests of the radiants {radiants}")
        if {(m["day"], m["month"], m["year"]) for m in report["meteors"]} - \
                {(11, 8, 2025), (12, 8, 2025), (13, 8, 2025)}:
            failures.append("json: a meteor outside 11-13 August")
    except (ValueError, KeyError, TypeError) as error:
        failures.append(f"json does not parse as described: {error!r}\n{result.stdout[:500]}")

    # The map over the chart: a PNG picture, written whole, beside the report.
    picture = folder / "map.png"
    expect("map", [data, "--chart", chart, *typed, "--from", "11.8", "--to", "13.8", "--map",
                   str(picture)], 0, "", "Радиант: прямое восхождение")
    if not picture.is_file() or picture.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
        failures.append("map: no PNG picture written")
    expect("map into a missing folder", [data, "--chart", chart, *typed, "--map",
                                         str(folder / "none" / "map.png")], 1, "map.png")
    # The scale in pixels per degree is the same calibration: 430 px a tangent unit is 430·π/180
    # px a degree at the centre; the report, as rounded for reading, is the same.
    per_degree = ["--centre", "40,50", "--pixels-per-degree", repr(430 * math.pi / 180)]
    if run([data, "--chart", chart, *per_degree]).stdout != \
            run([data, "--chart", chart, *typed]).stdout:
        failures.append("--pixels-per-degree: an answer other than --scale's")

    # The chart under the map is read as the window reads it: a cut file is refused, in its words.
    cut_chart = folder / "cut-chart.bmp"
    cut_chart.write_bytes(Path(chart).read_bytes()[:-1000])
    expect("map over a cut chart", [data, "--chart", str(cut_chart), *typed, "--map",
                                    str(folder / "cut.png")], 1, "файл обрезан")
    if (folder / "cut.png").exists():
        failures.append("map over a cut chart: a picture was written")

    # CSV: a header, then one line a meteor; a range across the new year selects nothing here.
    result = expect("csv", [data, "--chart", chart, *typed, "--format", "csv"], 0)
    rows = list(csv.DictReader(io.StringIO(result.stdout)))
    if len(rows) != 120 or set(rows[0]) != {"slot", "day", "month", "year", "shower", "miss", "p"}:
        failures.append(f"csv: {len(rows)} rows, header {list(rows[0]) if rows else None}")
    # A range without meteors says so, not what it leads to.
    result = expect("new year range", [data, "--chart", chart, *typed, "--from", "20.12", "--to",
                                       "5.1"], 1,
                    "С 20.12 по 5.1 в файле данных нет ни одного метеора.")
    if "а их 0" in result.stderr:
        failures.append(f"new year range: {result.stderr}")

    # Zero-length trails are left out and counted.
    with_zero = folder / "with-zero.tvd"
    with_zero.write_text(Path(data).read_text(encoding="utf-8").rstrip("\r\n") +
                         "\r\n300\r\n300\r\n300\r\n300\r\n12\r\n8\r\n2025\r\n", encoding="utf-8")
    result = expect("zero length", [str(with_zero), "--chart", chart, *typed, "--from", "11.8",
                                    "--to", "13.8", "--format", "json"], 0)
    if '"zero_length": 1' not in result.stdout:
        failures.append("zero length: not counted")
    expect("zero length text", [str(with_zero), "--chart", chart, *typed, "--from", "11.8",
                                "--to", "13.8"], 0, "", "Следы нулевой длины не учтены: 1")

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("all command-line cases passed")
