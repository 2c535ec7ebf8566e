#!/usr/bin/env python3
"""A small bucket model standing in for a real one: reads bucket.par and
rain.dat in the folder it runs in and writes the daily outflow to flow.csv
there: a soil store of capacity smax passes the fraction (soil / smax)^beta of
the rain to a linear reservoir that drains at the rate k, and loses water to
evaporation."""

EVAPORATION = 2.0  # mm per day from a full soil


def parameters(path):
    values = {}
    with open(path) as lines:
        next(lines)  # the title
        for line in lines:
            key, value = line.split()[:2]
            values[key] = float(value.replace("D", "E").replace("d", "e"))
    return values


def rain(path):
    with open(path) as lines:
        next(lines)
        return [float(line.split()[1]) for line in lines if line.strip()]


def run(p, daily_rain):
    soil, store, flows = 0.0, 0.0, []
    for amount in daily_rain[: int(p["steps"])]:
        # The wetter the soil, the more of the rain passes through it.
        recharge = amount * min(1.0, soil / p["smax"]) ** p["beta"]
        soil += amount - recharge
        soil -= min(soil, EVAPORATION * min(1.0, soil / p["smax"]))
        spill = max(0.0, soil - p["smax"])
        soil -= spill
        store += recharge + spill
        outflow = p["k"] * store
        store -= outflow
        flows.append(outflow)
    return flows


def main():
    flows = run(parameters("bucket.par"), rain("rain.dat"))
    with open("flow.csv", "w") as out:
        out.write("day,flow_mm\n")
        for day, flow in enumerate(flows, start=1):
            out.write(f"{day},{flow:.10g}\n")


if __name__ == "__main__":
    main()
