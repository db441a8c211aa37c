'use strict';
// A stand-in for a Broadlink RM device (UDP), written from the public
// protocol facts: it answers a unicast hello with its type and MAC,
// authorises, takes send_data, enter learning, check_data and cancel
// learning in the framing of its family, checks every packet as the device
// does, and records what it receives.
//
//   node broadlink_standin.js [--port N] [--type 0x2737] [--mode MODE]
//        [--learn b64:...] [--learn-after POLLS] [--record FILE] [--time-limit S]
// MODE: normal, silent (answers nothing), hello-only (answers only the
// hello), auth-refused (authorisation answered -1), locked (the same, with
// the app's lock set in the hello), error-N (every command answered with
// error -N), no-learner (enter learning answered -4).
// Prints "port N" once it listens; ends by itself after --time-limit.

const dgram = require('dgram');
const crypto = require('crypto');
const fs = require('fs');
const { runStandIn } = require('./standin_main');

const InitialKey = Buffer.from('097628343fe99e23765c1513accf8b02', 'hex');
const Iv = Buffer.from('562e17996d093d28ddb3ba695a2e6f58', 'hex');
const Magic = Buffer.from('5aa5aa555aa5aa55', 'hex');
// The framing families of the published device tables.
const Rm4Types = new Set([0x5f36, 0x6507, 0x6508, 0x51da, 0x520c, 0x5216, 0x6070, 0x610e, 0x62bc,
  0x648d, 0x653a, 0x520b, 0x5213, 0x6026, 0x61a2, 0x649b, 0x653c]);

const checksum = (bytes) => bytes.reduce((sum, b) => (sum + b) & 0xffff, 0xbeaf);

function aes(encrypt, key, data) {
  const cipher = (encrypt ? crypto.createCipheriv : crypto.createDecipheriv)('aes-128-cbc', key, Iv);
  cipher.setAutoPadding(false);
  return Buffer.concat([cipher.update(data), cipher.final()]);
}

// The durations of an IR packet, in ticks, and its repeat byte; or why
// it is no IR packet.
function readIrPacket(data) {
  if (data.length < 4 || data[0] !== 0x26) return { problem: 'not an IR packet (0x26)' };
  const length = data.readUInt16LE(2);
  if (4 + length > data.length) return { problem: 'length beyond the data' };
  const ticks = [];
  let i = 4;
  const end = 4 + length;
  while (i < end) {
    if (data[i] === 0) {
      if (i + 2 >= end) return { problem: 'a long value cut off' };
      ticks.push(data.readUInt16BE(i + 1));
      i += 3;
    } else {
      ticks.push(data[i]);
      i += 1;
    }
  }
  return { repeat: data[1], ticks };
}

function startBroadlink(options = {}) {
  const mode = options.mode || 'normal';
  const type = options.type ?? 0x2737;
  const rm4 = Rm4Types.has(type);
  const mac = Buffer.from(options.mac || '34ea34123456', 'hex');
  const records = [];
  const record = (entry) => {
    records.push(entry);
    if (options.record) fs.appendFileSync(options.record, JSON.stringify(entry) + '\n');
  };
  const sessions = new Map();  // device id (hex) -> key
  let learning = false;
  let polls = 0;
  const socket = dgram.createSocket('udp4');

  const answer = (to, request, command, error, key, payload) => {
    const header = Buffer.alloc(0x38);
    Magic.copy(header, 0);
    header.writeUInt16LE(type, 0x24);
    header.writeUInt16LE(command, 0x26);
    request.copy(header, 0x28, 0x28, 0x34);  // count, MAC, id as asked
    header.writeInt16LE(error, 0x22);
    let body = Buffer.alloc(0);
    if (payload) {
      const padded = Buffer.concat([payload, Buffer.alloc((16 - (payload.length % 16)) % 16)]);
      header.writeUInt16LE(checksum(padded), 0x34);
      body = aes(true, key, padded);
    }
    const packet = Buffer.concat([header, body]);
    packet.writeUInt16LE(checksum(packet), 0x20);
    socket.send(packet, to.port, to.address);
  };

  const hello = (to) => {
    const packet = Buffer.alloc(0x80);
    packet[0x26] = 0x07;
    packet.writeUInt16LE(type, 0x34);
    mac.copy(packet, 0x3a);
    Buffer.from('Stand-in').copy(packet, 0x40);
    packet[0x7f] = mode === 'locked' ? 1 : 0;
    packet.writeUInt16LE(checksum(packet), 0x20);
    socket.send(packet, to.port, to.address);
  };

  // The family's framing of a 0x6a payload: the command and its data.
  const unframe = (payload) => {
    if (!rm4) return { command: payload.readUInt32LE(0), data: payload.subarray(4) };
    const length = payload.readUInt16LE(0);
    if (length < 4 || length + 2 > payload.length) return { command: -1, data: Buffer.alloc(0) };
    return { command: payload.readUInt32LE(2), data: payload.subarray(6, length + 2) };
  };
  const frame = (command, data = Buffer.alloc(0)) => {
    const head = Buffer.alloc(rm4 ? 6 : 4);
    if (rm4) {
      head.writeUInt16LE(data.length + 4, 0);
      head.writeUInt32LE(command, 2);
    } else {
      head.writeUInt32LE(command, 0);
    }
    return Buffer.concat([head, data]);
  };

  socket.on('message', (packet, from) => {
    if (mode === 'silent') return record({ event: 'ignored', size: packet.length });
    const drop = (reason) => record({ event: 'dropped', reason });
    if (packet.length === 0x30 && packet[0x26] === 0x06) {
      const zeroed = Buffer.from(packet);
      zeroed.writeUInt16LE(0, 0x20);
      if (checksum(zeroed) !== packet.readUInt16LE(0x20)) return drop('hello checksum');
      record({ event: 'hello' });
      return hello(from);
    }
    if (mode === 'hello-only') return record({ event: 'ignored', size: packet.length });
    // A damaged datagram gets no answer.
    if (packet.length < 0x38) return drop('short');
    if (!packet.subarray(0, 8).equals(Magic)) return drop('magic');
    const zeroed = Buffer.from(packet);
    zeroed.writeUInt16LE(0, 0x20);
    if (checksum(zeroed) !== packet.readUInt16LE(0x20)) return drop('checksum');
    const encrypted = packet.subarray(0x38);
    if (encrypted.length === 0 || encrypted.length % 16 !== 0) return drop('payload size');
    const command = packet.readUInt16LE(0x26);
    const id = packet.subarray(0x30, 0x34).toString('hex');
    if (command === 0x65) {
      const payload = aes(false, InitialKey, encrypted);
      if (checksum(payload) !== packet.readUInt16LE(0x34)) return answer(from, packet, 0x3e9, -6);
      record({ event: 'auth', name: payload.subarray(0x30).toString('latin1').replace(/\0.*$/s, '') });
      if (mode === 'auth-refused' || mode === 'locked') return answer(from, packet, 0x3e9, -1);
      const newId = crypto.randomBytes(4);
      const key = crypto.randomBytes(16);
      sessions.set(newId.toString('hex'), key);
      return answer(from, packet, 0x3e9, 0, InitialKey, Buffer.concat([newId, key]));
    }
    if (command !== 0x6a) return answer(from, packet, 0x3ee, -4);
    const key = sessions.get(id);
    if (!key) {
      record({ event: 'refused', reason: 'device id' });
      return answer(from, packet, 0x3ee, -2);
    }
    const payload = aes(false, key, encrypted);
    if (checksum(payload) !== packet.readUInt16LE(0x34)) {
      record({ event: 'refused', reason: 'payload checksum' });
      return answer(from, packet, 0x3ee, -6);
    }
    const { command: inner, data } = unframe(payload);
    const reply = (error, replyData) => answer(from, packet, 0x3ee, error, key, frame(inner, replyData));
    if (mode.startsWith('error-')) return reply(-Number(mode.slice(6)));
    switch (inner) {
      case 0x02: {
        const ir = readIrPacket(data);
        if (ir.problem) {
          record({ event: 'refused', reason: ir.problem });
          return reply(-6);
        }
        record({ event: 'send_data', repeat: ir.repeat, ticks: ir.ticks, data: data.toString('hex') });
        return reply(0);
      }
      case 0x03:
        if (mode === 'no-learner') return reply(-4);
        learning = true;
        polls = 0;
        record({ event: 'learner', state: 'on' });
        return reply(0);
      case 0x04:
        polls += 1;
        if (learning && options.learn && polls >= (options.learnAfter ?? 2)) {
          learning = false;
          record({ event: 'learner', state: 'off', by: 'code taken' });
          return reply(0, Buffer.from(options.learn.replace(/^b64:/, ''), 'base64'));
        }
        return reply(-10);
      case 0x1e:
        if (learning) record({ event: 'learner', state: 'off', by: 'cancel' });
        learning = false;
        return reply(0);
      default:
        // The other family's framing reads as an unknown command.
        record({ event: 'refused', reason: `command ${inner}` });
        return reply(-4);
    }
  });

  const ready = new Promise((resolve, reject) => {
    socket.once('error', reject);
    socket.bind(options.port ?? 0, options.host || '127.0.0.1', () => resolve(socket.address().port));
  });
  const close = () => new Promise((resolve) => socket.close(() => resolve()));
  return { ready, records, close, mac };
}

if (require.main === module) runStandIn(startBroadlink, { '--type': ['type', Number] });

module.exports = { startBroadlink, readIrPacket, checksum, aes, InitialKey, Iv, Magic };
