// Writes blake256_vectors.txt: "input-hex digest-hex" per line ("-" for the
// empty input). Run once where the npm package is installed:
//   npm install blake-hash@2 && node make_blake_vectors.js > blake256_vectors.txt
'use strict';
const createHash = require('blake-hash/js');

let seed = 0x9e3779b9;
function nextByte() {
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed & 0xff;
}

const lengths = [0, 1, 2, 31, 32, 33, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 200, 255, 256, 1000];
for (let i = 0; i < 40; i++) lengths.push(nextByte() * 3);
for (const len of lengths) {
  const input = Buffer.alloc(len);
  for (let i = 0; i < len; i++) input[i] = nextByte();
  const digest = createHash('blake256').update(input).digest('hex');
  console.log((len ? input.toString('hex') : '-') + ' ' + digest);
}
