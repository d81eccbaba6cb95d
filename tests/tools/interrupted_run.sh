#!/bin/sh
# interrupted_run.sh MESHPATCH FOLDER SIGNAL WORLD: meshpatch converts WORLD
# into an OBJ and a picture whose FIFO nobody reads, is sent SIGNAL (INT or
# TERM) once the OBJ is staged, and must end by that signal with nothing left
# of its outputs.
set -u
meshpatch=$1 folder=$2 signal=$3 world=$4
rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || exit 1
cp "$world" world.xyz && mkfifo picture.svg || exit 1
# A script's background jobs start with SIGINT ignored, and meshpatch keeps
# a signal ignored that it was started with: this one starts with it caught.
env --default-signal=INT,TERM "$meshpatch" convert world.xyz -o out.obj --svg picture.svg &
pid=$!
for _ in $(seq 200); do
  ls out.obj.tmp* >/dev/null 2>&1 && break
  sleep 0.05
done
kill -s "$signal" "$pid"
wait "$pid"
status=$?
case $signal in INT) expected=130 ;; TERM) expected=143 ;; esac
left=$(ls | tr '\n' ' ')
if [ "$status" -ne "$expected" ] || [ "$left" != "picture.svg world.xyz " ]; then
  echo "exit $status (expected $expected), files left: $left"
  exit 1
fi
