// node verify.mjs FILE.kvr: verifies a recorded game with the browser build, printing exactly
// what `kavoryn --verify FILE.kvr` prints and exiting with its code (0 the recorded result,
// 1 a different one, 2 a file or command line that cannot be used). The game's data is read
// from the data/ folder beside this script; the replay is read where it lies.
import { createRequire } from 'node:module';
import { existsSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
if (args.length !== 1 || args[0].startsWith('-')) {
  process.stderr.write('usage: node verify.mjs FILE.kvr\n');
  process.exit(2);
}

const KavorynModule = createRequire(import.meta.url)(path.join(here, 'kavoryn.js'));
const module = await KavorynModule({
  // Handed over rather than fetched: node's fetch cannot read a file path.
  wasmBinary: readFileSync(path.join(here, 'kavoryn.wasm')),
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
});
const FS = module.FS;
FS.mkdir('/data');
FS.mount(FS.filesystems.NODEFS, { root: path.join(here, 'data') }, '/data');

// The replay goes into the module's files under the same absolute name, so every message names
// it as the desktop's would; a file that does not exist stays missing.
const file = path.resolve(args[0]);
if (existsSync(file)) {
  FS.mkdirTree(path.dirname(file));
  if (statSync(file).isDirectory()) FS.mkdirTree(file);
  else FS.writeFile(file, readFileSync(file));
}
process.exitCode = module.ccall('kvVerify', 'number', ['string', 'string'], ['/data', file]);
