#!/bin/sh
# One HTCondor job: its process number counts from 0, the plan's runs from 1.
set -eu
exec ./one-run.sh "$(($1 + 1))"
