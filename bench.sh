#!/usr/bin/env bash
# Builds every benchmark (release) and runs them one after another; each prints its
# figure beside a baseline measured in the same run. The output is also kept in
# build/bench/report.txt. Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh bench
cmake --preset bench >/dev/null
benches=(page_pipeline_bench cli_search_bench fetch_bench page_limit_bench control_services_bench search_bench results_bench linkcheck_bench cli_memory_bench check_jobs_bench)
cmake --build build/bench --target "${benches[@]}"
export QT_QPA_PLATFORM=offscreen http_proxy= https_proxy= no_proxy='*'
{
    echo "# $(date -u +%Y-%m-%d) $(git rev-parse --short HEAD 2>/dev/null || echo unknown), $(nproc) cores"
    for bench in "${benches[@]}"; do
        echo
        echo "## $bench"
        "build/bench/bench/$bench" 2>/dev/null
    done
} | tee build/bench/report.txt
