'use strict';
// Send latency, command to confirmation, through each stand-in: the npm
// client in-process, the senders library in-process (natively and under
// Wine), and a whole lumitel-cli send run beside them. The iTach stand-in
// answers at once (no playback time), so the figures are the protocol's.
//
//   node send_latency.js RUNS NATIVE_BENCH NATIVE_CLI [WINE_RUN WIN_BENCH WIN_CLI]

const { execFileSync } = require('child_process');
const { spawn } = require('child_process');
const path = require('path');
const senders = path.join(__dirname, '..', '..', 'senders');
const Itach = require(path.join(senders, 'node_modules', 'simple-itach'));
const { Rm4mini } = require(path.join(senders, 'node_modules', 'node-broadlink'));
const { startItach } = require(path.join(senders, 'itach_standin'));
const { startBroadlink } = require(path.join(senders, 'broadlink_standin'));

const [runsText, nativeBench, nativeCli, wineRun, winBench, winCli] = process.argv.slice(2);
const runs = Number(runsText) || 20;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const now = () => Number(process.hrtime.bigint()) / 1e6;

// A program's own figures, one a line; run without blocking the stand-ins.
const lines = (command, args) => new Promise((resolve, reject) => {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { err += d; });
  child.on('close', (code) => (code === 0 ? resolve(out.trim().split(/\s+/).map(Number))
    : reject(new Error(`${command} ${args.join(' ')}: ${err}`))));
});
const wholeRuns = async (command, args) => {
  const times = [];
  for (let i = 0; i < Math.min(runs, 10); i += 1) {
    const start = now();
    await lines(command, args).catch(() => lines(command, args));
    times.push(now() - start);
  }
  return times;
};

const sendir = 'sendir,1:1,1,38029,1,1,38,38,38,38,38,38,38,38,76,114,76,38,38,38,190,114,38,76,266,'
  + '114,114,76,190,114,38,38,304,114,76,38,38,38,38,38,38,38,38,988\r';
const packet = Buffer.from('JgAqACEhISEhISEhQmJCISEhpGIhQuZiYkKkYiEhAAEGYkIhISEhISEhIQANBQ==', 'base64');

async function main() {
  const rows = [];
  const row = (box, who, times) => rows.push([box, who, median(times), times.length]);

  // simple-itach connects to 4998 alone; the bench runs after the tests.
  const itach = startItach({ port: 4998, playback: 'instant' });
  await itach.ready;
  const client = new Itach('127.0.0.1');
  const clientTimes = [];
  for (let i = 0; i < runs; i += 1) {
    const start = now();
    await new Promise((resolve, reject) => client.send(sendir, (e) => (e ? reject(e) : resolve())));
    clientTimes.push(now() - start);
  }
  row('iTach', 'simple-itach (Node.js), in-process', clientTimes);
  const itachUrl = 'itach://127.0.0.1';
  row('iTach', 'senders library, native, in-process', await lines(nativeBench, [itachUrl, String(runs)]));
  if (winBench) row('iTach', 'senders library under Wine, in-process', await lines(wineRun, [winBench, itachUrl, String(runs)]));
  row('iTach', 'lumitel-cli send, native, whole run', await wholeRuns(nativeCli, ['send', '--to', itachUrl, '1/2/3', '5001', '20,5']));
  if (winCli) row('iTach', 'lumitel-cli.exe send under Wine, whole run', await wholeRuns(wineRun, [winCli, 'send', '--to', itachUrl, '1/2/3', '5001', '20,5']));
  await itach.close();

  const broadlink = startBroadlink({ type: 0x51da });
  const port = await broadlink.ready;
  const blTimes = [];
  for (let i = 0; i < runs; i += 1) {
    // A new session each time, as each send of ours is: authorisation, then send_data.
    const device = new Rm4mini({ address: '127.0.0.1', port }, [...broadlink.mac], 0x51da);
    const start = now();
    await device.auth();
    await device.sendData(packet);
    blTimes.push(now() - start);
    device.socket.close();
  }
  row('Broadlink', 'node-broadlink (Node.js), in-process', blTimes);
  const blUrl = `broadlink://127.0.0.1:${port}`;
  row('Broadlink', 'senders library, native, in-process', await lines(nativeBench, [blUrl, String(runs)]));
  if (winBench) row('Broadlink', 'senders library under Wine, in-process', await lines(wineRun, [winBench, blUrl, String(runs)]));
  row('Broadlink', 'lumitel-cli send, native, whole run', await wholeRuns(nativeCli, ['send', '--to', blUrl, '1/2/3', '5001', '20,5']));
  if (winCli) row('Broadlink', 'lumitel-cli.exe send under Wine, whole run', await wholeRuns(wineRun, [winCli, 'send', '--to', blUrl, '1/2/3', '5001', '20,5']));
  await broadlink.close();

  console.log('box        sender                                        median ms  runs');
  for (const [box, who, ms, n] of rows) {
    console.log(`${box.padEnd(10)} ${who.padEnd(45)} ${ms.toFixed(2).padStart(9)}  ${n}`);
  }
  // The library against the client on the same stand-in.
  for (const box of ['iTach', 'Broadlink']) {
    const mine = rows.find((r) => r[0] === box && r[1].startsWith('senders library, native'))[2];
    const theirs = rows.find((r) => r[0] === box && r[1].includes('Node.js'))[2];
    console.log(`${box}: senders library ${(mine / theirs).toFixed(2)} of the npm client's time`);
  }
}

main().catch((e) => { console.error(e.message); process.exit(1); });
