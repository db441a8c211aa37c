'use strict';
// A stand-in for a box that speaks the iTach API (TCP, lines ended by CR),
// written from the public protocol facts: it checks sendir as the box does,
// answers completeir once the code's time has passed, learns, and records
// what it receives. Modes make it busy, refuse, fall silent or lack a learner.
//
//   node itach_standin.js [--port N] [--host 127.0.0.1] [--mode MODE]
//        [--learn 'sendir,...'] [--learn-after MS] [--playback real|instant]
//        [--record FILE] [--time-limit S]
// MODE: normal, busy (always busyIR), busy-N (the first N sendir), error-NNN
// (every sendir gets ERR_M:C,NNN), gc100-N (unknowncommand,N), silent
// (takes connections, never answers), unavailable (no learner), flood (a
// peer that is no iTach: bytes without a line end, as fast as it can).
// Prints "port N" once it listens; ends by itself after --time-limit.

const net = require('net');
const fs = require('fs');
const { runStandIn } = require('./standin_main');

const Errors = {
  invalidCommand: 1, module: 2, connector: 3, id: 4, frequency: 5, repeat: 6, offset: 7,
  pulseData: 9, uneven: 10, pairLimit: 20,
};

// A sendir line checked field by field; the reply it gets, or the command.
function checkSendir(line) {
  const fields = line.split(',');
  const err = (connector, code) => ({ error: `ERR_${connector},${String(code).padStart(3, '0')}` });
  if (fields.length < 8) return err('0:0', Errors.invalidCommand);
  const address = fields[1].split(':');
  const module = Number(address[0]);
  const port = Number(address[1]);
  const connector = fields[1];
  if (address.length !== 2 || !/^\d+$/.test(address[0]) || module !== 1) return err(connector, Errors.module);
  if (!/^\d+$/.test(address[1]) || port < 1 || port > 3) return err(connector, Errors.connector);
  const number = (text) => (/^\d+$/.test(text) ? Number(text) : NaN);
  const id = number(fields[2]);
  const frequency = number(fields[3]);
  const count = number(fields[4]);
  const offset = number(fields[5]);
  if (!(id >= 0 && id <= 65535)) return err(connector, Errors.id);
  if (!(frequency >= 15000 && frequency <= 500000)) return err(connector, Errors.frequency);
  if (!(count >= 1 && count <= 50)) return err(connector, Errors.repeat);
  const values = fields.slice(6).map(number);
  if (values.some((v) => !(v >= 1 && v <= 65535))) return err(connector, Errors.pulseData);
  if (values.length % 2 !== 0) return err(connector, Errors.uneven);
  if (values.length / 2 >= 260) return err(connector, Errors.pairLimit);
  if (!(offset >= 1 && offset <= 383 && offset % 2 === 1 && offset <= values.length)) {
    return err(connector, Errors.offset);
  }
  return { command: { connector, id, frequency, count, offset, values } };
}

// How long the box sends: everything once, then from OFFSET count - 1 times.
function sendingMs(c) {
  const periods = (list) => list.reduce((a, b) => a + b, 0);
  const total = periods(c.values) + (c.count - 1) * periods(c.values.slice(c.offset - 1));
  return (total * 1000) / c.frequency;
}

function startItach(options = {}) {
  const mode = options.mode || 'normal';
  const records = [];
  const record = (entry) => {
    records.push(entry);
    if (options.record) fs.appendFileSync(options.record, JSON.stringify(entry) + '\n');
  };
  let busyLeft = /^busy-(\d+)$/.test(mode) ? Number(mode.slice(5)) : 0;
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    record({ event: 'connection' });
    let buffer = '';
    let learner = false;
    let sending = false;
    const learnTimers = [];
    socket.on('close', () => {
      sockets.delete(socket);
      learnTimers.forEach(clearTimeout);
      if (learner) record({ event: 'learner', state: 'off', by: 'disconnect' });
    });
    socket.on('error', () => {});
    if (mode === 'flood') {
      const junk = Buffer.alloc(16384, 0x41);
      const pour = () => { while (!socket.destroyed && socket.write(junk)) { /* until full */ } };
      socket.on('drain', pour);
      pour();
    }
    const reply = (text) => {
      if (!socket.destroyed) socket.write(text + '\r');
    };
    const handle = (line) => {
      record({ event: 'line', line });
      if (mode === 'silent') return;
      if (line.startsWith('sendir,')) {
        const checked = checkSendir(line);
        if (checked.error) {
          record({ event: 'refused', line, reply: checked.error });
          return reply(checked.error);
        }
        const c = checked.command;
        if (mode.startsWith('error-')) return reply(`ERR_${c.connector},${mode.slice(6)}`);
        if (mode.startsWith('gc100-')) return reply(`unknowncommand,${mode.slice(6)}`);
        if (mode === 'busy' || busyLeft > 0 || sending) {
          if (busyLeft > 0) busyLeft -= 1;
          record({ event: 'busy', id: c.id });
          return reply(`busyIR,${c.connector},${c.id}`);
        }
        record({ event: 'sendir', ...c, line });
        sending = true;
        const done = () => {
          sending = false;
          reply(`completeir,${c.connector},${c.id}`);
        };
        if (options.playback === 'instant') return done();
        return setTimeout(done, sendingMs(c));
      }
      if (line === 'getdevices') return reply('device,0,0 ETHERNET\rdevice,1,3 IR\rendlistdevices');
      if (line === 'getversion') return reply('710-1005-05');
      if (line.startsWith('stopir,')) return reply(line);
      if (line === 'get_IRL') {
        if (mode === 'unavailable') return reply('IR Learner Unavailable');
        learner = true;
        record({ event: 'learner', state: 'on' });
        reply('IR Learner Enabled');
        if (options.learn) {
          learnTimers.push(setTimeout(() => learner && reply(options.learn), options.learnAfter ?? 100));
        }
        return undefined;
      }
      if (line === 'stop_IRL') {
        if (learner) record({ event: 'learner', state: 'off', by: 'stop_IRL' });
        learner = false;
        return reply('IR Learner Disabled');
      }
      return reply('ERR_0:0,001');
    };
    socket.on('data', (chunk) => {
      buffer += chunk.toString('latin1');
      let end;
      // The box ends a command at its carriage return.
      while ((end = buffer.indexOf('\r')) >= 0) {
        const line = buffer.slice(0, end).replace(/\n/g, '');
        buffer = buffer.slice(end + 1);
        if (line !== '') handle(line);
      }
    });
  });
  const ready = new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 0, options.host || '127.0.0.1', () => resolve(server.address().port));
  });
  const close = () => new Promise((resolve) => {
    sockets.forEach((s) => s.destroy());
    server.close(() => resolve());
  });
  return { ready, records, close };
}

if (require.main === module) runStandIn(startItach, { '--playback': ['playback', (v) => v] });

module.exports = { startItach, checkSendir, sendingMs };
