#!/usr/bin/env bash
# Slope staking on a long list: ROWS points (default 100,000) measured on the
# ground beside a 200-element road, from inside the roadbed to 40 m out and
# from 16 m below to 16 m above the road, staked by one template of staged
# slopes with berms and a ditch, against the batch inverse on the same
# points (bench/against_inverse.sh). Goal: slope staking costs no more than
# 1.5 times the batch inverse. Usage: bench/slope/run.sh [BUILD_DIR [ROWS]]
exec "$(dirname "$0")/../against_inverse.sh" slope SlopeStake 边坡放样 D 4 1.5 "slope staking (SlopeStake)" "$@"
