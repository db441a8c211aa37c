'use strict';
// The Broadlink stand-in proven against a third-party client
// (node-broadlink, its device objects made for 127.0.0.1 directly: no
// discovery, no broadcast) in both framings, then against malformed
// packets from a raw client of our own, refused as the device does.

const test = require('node:test');
const assert = require('node:assert');
const dgram = require('dgram');
const { Rmmini, Rm4mini } = require('node-broadlink');
const { startBroadlink, checksum, aes, InitialKey, Magic } = require('./broadlink_standin');

const irPacket = Buffer.from('JgAqACEhISEhISEhQmJCISEhpGIhQuZiYkKkYiEhAAEGYkIhISEhISEhIQANBQ==', 'base64');

for (const [family, Device, type] of [['RM mini 3', Rmmini, 0x2737], ['RM4', Rm4mini, 0x51da]]) {
  test(`node-broadlink, ${family} framing: send_data arrives, learning gives the code`, async () => {
    const standIn = startBroadlink({ type, learn: `b64:${irPacket.toString('base64')}`, learnAfter: 1 });
    const port = await standIn.ready;
    const device = new Device({ address: '127.0.0.1', port }, [...standIn.mac], type);
    try {
      await device.auth();
      assert.notDeepStrictEqual(device.id, [0, 0, 0, 0]);
      await device.sendData(irPacket);
      const sent = standIn.records.filter((r) => r.event === 'send_data');
      assert.strictEqual(sent.length, 1);
      assert.strictEqual(sent[0].repeat, 0);
      // 37 durations, then the end marker 00 0D 05, read as a long value.
      assert.strictEqual(sent[0].ticks.length, 38);
      assert.strictEqual(sent[0].ticks[37], 0x0d05);
      assert.deepStrictEqual(sent[0].ticks.slice(0, 10), [33, 33, 33, 33, 33, 33, 33, 33, 66, 98]);
      await device.enterLearning();
      const learned = await device.checkData();
      assert.deepStrictEqual(Buffer.from(learned).subarray(0, irPacket.length), irPacket);
      assert.deepStrictEqual(standIn.records.filter((r) => r.event === 'learner').map((r) => r.state),
        ['on', 'off']);
    } finally {
      device.socket.close();
      await standIn.close();
    }
  });
}

// A command packet made by hand, every field as given.
function packet({ command = 0x6a, count = 1, id = Buffer.alloc(4), key = InitialKey, payload,
  payloadChecksum, corrupt = false, encrypted }) {
  const header = Buffer.alloc(0x38);
  Magic.copy(header, 0);
  header.writeUInt16LE(0x2737, 0x24);
  header.writeUInt16LE(command, 0x26);
  header.writeUInt16LE(count, 0x28);
  id.copy(header, 0x30);
  const padded = Buffer.concat([payload, Buffer.alloc((16 - (payload.length % 16)) % 16)]);
  header.writeUInt16LE(payloadChecksum ?? checksum(padded), 0x34);
  const whole = Buffer.concat([header, encrypted ?? aes(true, key, padded)]);
  whole.writeUInt16LE(checksum(whole) ^ (corrupt ? 1 : 0), 0x20);
  return whole;
}

// The answer's error code, or null when none came within 300 ms.
function exchange(socket, port, bytes, key = InitialKey) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => { socket.removeAllListeners('message'); resolve(null); }, 300);
    socket.once('message', (answer) => {
      clearTimeout(timer);
      const error = answer.readInt16LE(0x22);
      const body = answer.subarray(0x38);
      resolve({ error, payload: body.length ? aes(false, key, body) : Buffer.alloc(0) });
    });
    socket.send(bytes, port, '127.0.0.1');
  });
}

test('malformed packets are dropped or refused as the device does', async () => {
  const standIn = startBroadlink({ type: 0x2737 });
  const port = await standIn.ready;
  const socket = dgram.createSocket('udp4');
  await new Promise((r) => socket.bind(0, '127.0.0.1', r));
  try {
    const authPayload = Buffer.alloc(0x50);
    authPayload.fill(0x31, 0x04, 0x14);
    authPayload[0x1e] = 1;
    authPayload[0x2d] = 1;
    // 15 digits and a 1, as protocol.md gives it: taken too.
    const otherAuth = Buffer.alloc(0x50);
    otherAuth.fill(0x35, 0x04, 0x13);
    otherAuth[0x13] = 1;
    otherAuth[0x2d] = 1;
    const auth = await exchange(socket, port, packet({ command: 0x65, payload: otherAuth }));
    assert.strictEqual(auth.error, 0);
    const id = auth.payload.subarray(0, 4);
    const key = auth.payload.subarray(4, 20);
    const mini = (cmd, data = Buffer.alloc(0)) => {
      const head = Buffer.alloc(4);
      head.writeUInt32LE(cmd);
      return Buffer.concat([head, data]);
    };
    const rm4 = (cmd, data = Buffer.alloc(0)) => {
      const head = Buffer.alloc(6);
      head.writeUInt16LE(data.length + 4, 0);
      head.writeUInt32LE(cmd, 2);
      return Buffer.concat([head, data]);
    };
    const cases = [
      ['a bad checksum', packet({ command: 0x65, payload: authPayload, corrupt: true }), null],
      ['a short packet', packet({ command: 0x65, payload: authPayload }).subarray(0, 0x30), null],
      ['a payload of part of a block',
        packet({ command: 0x65, payload: authPayload }).subarray(0, 0x38 + 40), null],
      ['a wrong device id', packet({ id: Buffer.from('deadbeef', 'hex'), key, payload: mini(2, irPacket) }), -2],
      ['a payload checksum that does not match', packet({ id, key, payload: mini(2, irPacket), payloadChecksum: 1 }), -6],
      ['the other family\'s framing', packet({ id, key, payload: rm4(2, irPacket) }), -4],
      ['send_data without an IR packet', packet({ id, key, payload: mini(2, Buffer.from('b200040001020304', 'hex')) }), -6],
      ['a well-made send_data', packet({ id, key, payload: mini(2, irPacket) }), 0],
    ];
    for (const [what, bytes, expected] of cases) {
      const got = await exchange(socket, port, bytes, key);
      assert.strictEqual(got === null ? null : got.error, expected, what);
    }
    assert.strictEqual(standIn.records.filter((r) => r.event === 'send_data').length, 1);
  } finally {
    socket.close();
    await standIn.close();
  }
});
