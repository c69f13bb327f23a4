// Writes the two files of the site that come from the others: sw.js, from
// web/sw.js with the list of the files it keeps offline and a version drawn
// from their contents, and standalone.js, which holds the worker's and the
// module's files for a page opened from a file, where a browser loads
// scripts but lets no worker or fetch read a file.
//
//   node web/site.mjs SITE_DIR SW_TEMPLATE --offline FILE... --standalone FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [site, template, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--standalone');
if (!site || !template || rest[0] !== '--offline' || split < 0) {
  console.error('usage: node web/site.mjs SITE_DIR SW_TEMPLATE --offline FILE... --standalone FILE...');
  process.exit(2);
}
const offline = rest.slice(1, split);
const standalone = rest.slice(split + 1);
const read = (file) => readFileSync(path.join(site, file));

const hash = createHash('sha256');
for (const file of offline) {
  hash.update(`${file}\0`).update(read(file)).update('\0');
}
const version = hash.digest('hex').slice(0, 16);
const sw = readFileSync(template, 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(['./', ...offline]));
writeFileSync(path.join(site, 'sw.js'), sw);

const files = {};
for (const file of standalone) {
  files[file] = file.endsWith('.wasm') ? read(file).toString('base64') : read(file).toString('utf8');
}
writeFileSync(path.join(site, 'standalone.js'),
  '// Written by the build (web/site.mjs): the files of the page\'s workers, for a page opened from a file.\n' +
  `window.monteCarloPiFiles = ${JSON.stringify(files)};\n`);
