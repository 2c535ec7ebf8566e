#!/bin/sh
# The batch example's 20 runs as a Slurm job array on a single node of its
# own: munged, slurmctld and slurmd started here with a configuration, a
# socket and ports of their own in a scratch folder, the array submitted with
# sbatch --wait, every run folder checked against the same runs made one by
# one, and the daemons ended by their pids.
# Usage: slurm_runs.sh KELVANE EXAMPLE_FOLDER
set -eu
kelvane=$1
example=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: a Slurm node of its own needs root (slurmd runs jobs as their user)"
  exit 77
fi
for daemon in munged slurmctld slurmd sbatch; do
  if ! command -v "$daemon" >/dev/null 2>&1; then
    echo "SKIP: $daemon is not installed (Debian packages slurm-wlm and munge)"
    exit 77
  fi
done

work=$(mktemp -d)
slurm=$(mktemp -d)
pids=""
stop_daemons() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do
    # Each daemon gets ten seconds to go, then is killed.
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -rf "$work" "$slurm"
}
trap stop_daemons EXIT
. "$(dirname "$0")/engine_kit.sh"

# Ports nobody listens on, from a range the system does not hand out.
free_port() {
  while :; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 10000))
    ss -Hltn "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}
controller_port=$(free_port)
node_port=$(free_port)
while [ "$node_port" = "$controller_port" ]; do node_port=$(free_port); done
node=$(hostname -s)
mkdir -p "$slurm/state" "$slurm/spool" "$slurm/munge"
chmod 700 "$slurm/munge"

dd if=/dev/urandom of="$slurm/munge/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$slurm/munge/munge.key"
munged --foreground --force --key-file="$slurm/munge/munge.key" --socket="$slurm/munge/socket" \
  --pid-file="$slurm/munge/munged.pid" --log-file="$slurm/munge/munged.log" \
  --seed-file="$slurm/munge/seed" > "$slurm/munged.out" 2>&1 &
pids="$pids $!"

cat > "$slurm/slurm.conf" <<CONF
ClusterName=kelvanetest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$controller_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$slurm/munge/socket
CredType=cred/munge
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=kelvane Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$slurm/slurm.conf"

# munged must answer before the Slurm daemons ask it.
for _ in $(seq 1 100); do [ -S "$slurm/munge/socket" ] && break; sleep 0.1; done
slurmctld -D -c -f "$SLURM_CONF" > "$slurm/slurmctld.out" 2>&1 &
pids="$pids $!"
slurmd -D -f "$SLURM_CONF" -N "$node" > "$slurm/slurmd.out" 2>&1 &
pids="$pids $!"
ready=no
for _ in $(seq 1 300); do
  if sinfo -h -n "$node" -o '%t' 2>/dev/null | grep -q '^idle'; then ready=yes; break; fi
  sleep 0.1
done
if [ $ready = no ]; then
  cat "$slurm/slurmctld.log" "$slurm/slurmd.log" "$slurm/munged.out" 2>/dev/null | tail -30 >&2
  fail "the Slurm node did not come up"
fi

prepare_example
mkdir -p "$work/runs"
export KELVANE="$kelvane"
(cd "$work" && sbatch --wait --quiet slurm-array.sh) ||
  { cat "$work"/runs/slurm-*.out >&2 2>/dev/null; fail "the job array failed"; }
[ "$(ls "$work"/runs/slurm-*.out | wc -l)" -eq 20 ] || fail "the array did not run 20 tasks"
make_runs_one_by_one
check_runs
echo "20 runs as a Slurm job array match the runs made one by one"
