"""One row of the CSV that bench/run.sh collects ($MG_BENCH_CSV; nothing when unset):
benchmark,figure,value,unit,floor,ratio, the ratio being value / floor."""
import os


def figure(benchmark, name, value, unit, floor=None):
    path = os.environ.get("MG_BENCH_CSV")
    if not path:
        return
    ratio = "%.4f" % (value / floor) if floor else ""
    with open(path, "a") as out:
        out.write("%s,%s,%.6g,%s,%s,%s\n" % (benchmark, name, value, unit, "%.6g" % floor if floor else "", ratio))
