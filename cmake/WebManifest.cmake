# Lists every file under DATA (relative paths) in DATA/manifest.json, the list the pages fetch
# into the module's file system before the game starts.
file(GLOB_RECURSE files RELATIVE ${DATA} ${DATA}/images/* ${DATA}/sounds/*)
list(SORT files)
set(json "[")
set(sep "")
foreach(f ${files})
  string(APPEND json "${sep}\"${f}\"")
  set(sep ",")
endforeach()
string(APPEND json "]\n")
file(WRITE ${DATA}/manifest.json "${json}")
