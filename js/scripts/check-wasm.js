// Run before npm pack: the package is nothing without its WebAssembly module.
import { existsSync } from 'node:fs';

const wasm = new URL('../dist/lintavor.wasm', import.meta.url);
if (!existsSync(wasm)) {
  console.error('lintavor: dist/lintavor.wasm is missing; run npm run build first');
  process.exit(1);
}
