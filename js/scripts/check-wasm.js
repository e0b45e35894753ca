// Run before npm pack: the package is nothing without its WebAssembly module.
import { existsSync } from 'node:fs';

for (const file of ['lintavor.wasm', 'lintavor-simd.wasm']) {
  if (!existsSync(new URL(`../dist/${file}`, import.meta.url))) {
    console.error(`lintavor: dist/${file} is missing; run npm run build first`);
    process.exit(1);
  }
}
