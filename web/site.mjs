// Writes the two files of the site that come from the others: sw.js, from
// web/sw.js with the list of the files it keeps offline and a version drawn
// from their contents, and standalone.js, which holds the worker's and the
// module's files for a page opened from a file, where a browser loads
// scripts but lets no worker or fetch read a file. Then the zip of the
// whole folder, under the folder's name: its files in the order given, each
// with one date and no other field, so that the same files give the same
// bytes (libarchive's zips, as cmake -E tar writes them, carry each file's
// time of last access).
//
//   node web/site.mjs SITE_DIR SW_TEMPLATE --offline FILE... --standalone FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateRawSync } from 'node:zlib';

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

// The zip (PKWARE's APPNOTE.TXT, 4.3): a local header and the deflated bytes
// of each file, then the central directory and its end record.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) {
    c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) {
    c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  }
  return (c ^ 0xffffffff) >>> 0;
}
const kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;  // 2000-01-01, at 00:00:00
const folder = path.basename(site);
const locals = [];
const centrals = [];
let offset = 0;
for (const file of [...offline, 'sw.js', 'standalone.js']) {
  const data = read(file);
  const packed = deflateRawSync(data, { level: 9 });
  const name = Buffer.from(`${folder}/${file}`, 'utf8');
  const fields = (header) => {  // from the compression method on
    header.writeUInt16LE(8, 0);  // deflated
    header.writeUInt16LE(0, 2);  // at 00:00:00
    header.writeUInt16LE(kDosDate, 4);
    header.writeUInt32LE(crc32(data), 6);
    header.writeUInt32LE(packed.length, 10);
    header.writeUInt32LE(data.length, 14);
    header.writeUInt16LE(name.length, 18);
    return header;
  };
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  local.writeUInt16LE(20, 4);  // version needed: 2.0
  fields(local.subarray(8));
  locals.push(local, name, packed);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0);
  central.writeUInt16LE(0x0314, 4);  // made on Unix, 2.0
  central.writeUInt16LE(20, 6);
  fields(central.subarray(10));
  central.writeUInt32LE((0o100644 << 16) >>> 0, 38);  // a plain file, rw-r--r--
  central.writeUInt32LE(offset, 42);
  centrals.push(central, name);
  offset += local.length + name.length + packed.length;
}
const directory = Buffer.concat(centrals);
const end = Buffer.alloc(22);
end.writeUInt32LE(0x06054b50, 0);
end.writeUInt16LE(centrals.length / 2, 8);
end.writeUInt16LE(centrals.length / 2, 10);
end.writeUInt32LE(directory.length, 12);
end.writeUInt32LE(offset, 16);
writeFileSync(`${site}.zip`, Buffer.concat([...locals, directory, end]));
