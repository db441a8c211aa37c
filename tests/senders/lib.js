'use strict';
// What the sender tests share: the tool under test, a run of it that
// never outlasts its limit, the code's own timing, and waits on records.

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// LUMITEL_CLI: the command, split at blanks ("wine-run lumitel-cli.exe").
function toolCommand() {
  const command = (process.env.LUMITEL_CLI || '').split(' ').filter(Boolean);
  if (command.length === 0) throw new Error('LUMITEL_CLI names no lumitel-cli');
  return command;
}
const underWine = () => /\.exe$/i.test(toolCommand().slice(-1)[0]);

// One run: exit code, output, time taken; killed after `limitMs`.
function run(args, { limitMs = 30000, prefix = [], onSpawn } = {}) {
  const [program, ...first] = [...prefix, ...toolCommand()];
  return new Promise((resolve) => {
    const started = Date.now();
    const child = spawn(program, [...first, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d) => { stdout += d; });
    child.stderr.on('data', (d) => { stderr += d; });
    const killer = setTimeout(() => child.kill('SIGKILL'), limitMs);
    if (onSpawn) onSpawn(child);
    child.on('close', (code, signal) => {
      clearTimeout(killer);
      // Wine's console may end lines with CR LF.
      resolve({ code, signal, stdout: stdout.replace(/\r\n/g, '\n'), stderr: stderr.replace(/\r\n/g, '\n'),
        ms: Date.now() - started });
    });
  });
}

// A Pronto code's words.
function prontoWords(text) {
  const words = text.trim().split(/\s+/).map((w) => parseInt(w, 16));
  const [, frequency, once, repeat] = words;
  return { frequency, once, repeat, bursts: words.slice(4) };
}

// The carrier as the iTach takes it: whole Hz of the frequency word.
const carrierHz = (frequencyWord) => Math.round(1e6 / (frequencyWord * 0.241246));
// Broadlink's tick, 8192/269 µs.
const tickUs = 8192 / 269;

// The ticks a Broadlink packet holds for a code: every duration but the
// final space, then the end marker 00 0D 05 that stands for it (read as
// the long value 0x0D05).
function broadlinkTicks(code, times = 1) {
  const period = code.frequency * 0.241246;
  const repeatPart = code.bursts.slice(code.once * 2);
  const oncePart = code.bursts.slice(0, code.once * 2);
  let all = oncePart.length === 0 ? repeatPart : oncePart;
  if (oncePart.length !== 0) for (let t = 0; t < times; t += 1) all = all.concat(repeatPart);
  all = all.slice(0, all.length - 1);
  return all.map((periods) => Math.min(0xffff, Math.max(1, Math.round((periods * period) / tickUs))))
    .concat([0x0d05]);
}

// Until `condition` holds or `ms` pass.
async function waitUntil(condition, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (condition()) return true;
    await new Promise((r) => setTimeout(r, 20));
  }
  return condition();
}

// A settings file of its own, in a temporary folder.
function settingsFile(text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumitel-senders-'));
  const file = path.join(dir, 'LUMITEL.INI');
  fs.writeFileSync(file, text.replace(/\n/g, '\r\n'));
  return underWine() ? `Z:${file.replace(/\//g, '\\')}` : file;
}

// A local port where nothing listens: bound, noted, released.
async function closedPort(kind) {
  const net = require('net');
  const dgram = require('dgram');
  return new Promise((resolve) => {
    if (kind === 'udp') {
      const s = dgram.createSocket('udp4');
      s.bind(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    } else {
      const s = net.createServer();
      s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    }
  });
}

// Whether this machine lets a test make a network namespace of its own.
function canUnshare() {
  const { spawnSync } = require('child_process');
  const r = spawnSync('unshare', ['-n', '--', 'true']);
  if (r.status === 0) return ['unshare', '-n'];
  const user = spawnSync('unshare', ['-rn', '--', 'true']);
  return user.status === 0 ? ['unshare', '-rn'] : null;
}

module.exports = { run, toolCommand, underWine, prontoWords, carrierHz, tickUs, broadlinkTicks,
  waitUntil, settingsFile, closedPort, canUnshare };
