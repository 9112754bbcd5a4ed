#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Two traps that differ only in their activation energy: the deeper trap
# empties at a higher temperature. Writes both result files into the current
# folder and, if gnuplot is installed, first_peak.svg with both curves.
set -e
export LC_NUMERIC=C  # "." in the numbers typed below

tsc-cli --et 0.7 -o trap_0.7eV.txt
tsc-cli --et 0.8 -o trap_0.8eV.txt
echo "wrote trap_0.7eV.txt and trap_0.8eV.txt"
grep -a 'Tpeak' trap_0.7eV.txt trap_0.8eV.txt | iconv -f CP932 -t UTF-8 | tr -d "\r" || true

if command -v gnuplot >/dev/null 2>&1; then
  gnuplot <<'PLOT'
set terminal svg size 800,500
set output "first_peak.svg"
set datafile commentschars "%"
set xlabel "T [K]"
set ylabel "I [A]"
plot "trap_0.7eV.txt" with lines title "Et = 0.7 eV", \
     "trap_0.8eV.txt" with lines title "Et = 0.8 eV"
PLOT
  echo "wrote first_peak.svg"
fi
