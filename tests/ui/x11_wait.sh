# Shared by the X server checks (sourced).

# Prints the first window whose name matches $1, waiting up to $2 tenths
# of a second (default 100).
wait_window() {
  local id
  for _ in $(seq 1 "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
