#!/usr/bin/env bash
# The tunnel command on a long scan: ROWS points (default 100,000) measured on
# the rock surface of a tunnel along a 200-element road, against the batch
# inverse on the same points (bench/against_inverse.sh). Goal: the tunnel
# command costs no more than 1.1 times the batch inverse.
# Usage: bench/tunnel/run.sh [BUILD_DIR [ROWS]]
exec "$(dirname "$0")/../against_inverse.sh" tunnel TunnelRight 隧道断面计算 I 3 1.1 "tunnel (TunnelRight)" "$@"
