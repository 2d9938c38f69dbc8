#!/bin/sh
# memory_cap.sh MEGABYTES ulimit|sanitizer PROGRAM [ARGUMENTS...]
# Runs a test program with its memory capped, so that a test of a hostile input (a
# small file declaring a huge picture) that regresses fails instead of taking the
# machine's memory. "ulimit" caps the address space (ulimit -v). AddressSanitizer
# reserves terabytes of address space for its shadow memory, so under it ("sanitizer")
# the cap is the sanitizer's own: no single allocation and no resident size beyond it.
megabytes=$1
kind=$2
shift 2
if [ "$kind" = sanitizer ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=$megabytes:hard_rss_limit_mb=$megabytes"
    export ASAN_OPTIONS
else
    ulimit -v $((megabytes * 1024)) || exit 1
fi
exec "$@"
