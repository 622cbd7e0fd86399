'use strict';
// The resident memory of this process once what was freed has come back: what the module frees
// on the host's pool once a call has settled, and what the allocator hands back there, arrives
// a little later, and later still on a busy machine. So the reading is the least of several, each after a pause and a
// collection (the process runs with --expose-gc), taken until eight in a row bring no new least
// (at most `most` readings, 25 ms apart); memory still held stays in every one of them.
// Used by the child processes of the memory tests and benchmarks.
module.exports = async function settledRss(most = 80) {
  let least = Infinity;
  let sinceLeast = 0;
  for (let i = 0; i < most && sinceLeast < 8; i++) {
    await new Promise((r) => setTimeout(r, 25));
    global.gc();
    const rss = process.memoryUsage().rss;
    if (rss < least) [least, sinceLeast] = [rss, 0];
    else sinceLeast++;
  }
  return least;
};
