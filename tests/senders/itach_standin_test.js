'use strict';
// The iTach stand-in proven against a third-party client (simple-itach,
// which connects to port 4998 only: CTest holds a lock on that port), then
// against malformed commands from a raw client of our own: each gets the
// error a real box gives.

const test = require('node:test');
const assert = require('node:assert');
const net = require('net');
const Itach = require('simple-itach');
const { startItach } = require('./itach_standin');

const code = 'sendir,1:1,7,38029,1,1,38,38,38,38,38,38,38,38,76,114,76,38,38,38,190,114,38,76,266,'
  + '114,114,76,190,114,38,38,304,114,76,38,38,38,38,38,38,38,38,988';

const viaClient = (command) => new Promise((resolve, reject) => {
  new Itach('127.0.0.1').send(command, (error, result) => (error ? reject(error) : resolve(result)));
});

test('simple-itach: its sendir arrives and gets completeir with its ID', async () => {
  const standIn = startItach({ port: 4998 });
  await standIn.ready;
  try {
    const replies = await viaClient(`${code}\r`);
    assert.deepStrictEqual(replies.join(''), 'completeir,1:1,7\r');
    const sent = standIn.records.filter((r) => r.event === 'sendir');
    assert.strictEqual(sent.length, 1);
    assert.strictEqual(sent[0].frequency, 38029);
    assert.strictEqual(sent[0].values.length, 38);
    assert.deepStrictEqual(sent[0].values.slice(0, 10), [38, 38, 38, 38, 38, 38, 38, 38, 76, 114]);
    // Its other commands, one after another on one connection.
    const more = await viaClient(['getversion\r', 'getdevices\r', 'get_IRL\r', 'stop_IRL\r']);
    assert.deepStrictEqual(more.join('').split('\r').filter(Boolean), [
      '710-1005-05', 'device,0,0 ETHERNET', 'device,1,3 IR', 'endlistdevices',
      'IR Learner Enabled', 'IR Learner Disabled']);
  } finally {
    await standIn.close();
  }
});

// What a raw client gets for one line.
function ask(port, line, waitMs = 300) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let got = '';
    const done = () => { socket.destroy(); resolve(got); };
    const timer = setTimeout(done, waitMs);
    socket.on('data', (d) => {
      got += d;
      if (got.endsWith('\r')) { clearTimeout(timer); done(); }
    });
    socket.on('connect', () => socket.write(line));
  });
}

test('malformed commands get the box\'s errors', async () => {
  const standIn = startItach({ playback: 'instant' });
  const port = await standIn.ready;
  const pairs = (n) => Array(n * 2).fill(38).join(',');
  const cases = [
    ['an odd count of on/off values', 'sendir,1:1,1,38029,1,1,38,38,38\r', 'ERR_1:1,010\r'],
    ['a frequency below 15 kHz', 'sendir,1:1,1,14999,1,1,38,38\r', 'ERR_1:1,005\r'],
    ['a frequency above 500 kHz', 'sendir,1:1,1,500001,1,1,38,38\r', 'ERR_1:1,005\r'],
    ['a connector the box lacks', 'sendir,1:4,1,38029,1,1,38,38\r', 'ERR_1:4,003\r'],
    ['a module the box lacks', 'sendir,2:1,1,38029,1,1,38,38\r', 'ERR_2:1,002\r'],
    ['an ID beyond 65535', 'sendir,1:1,65536,38029,1,1,38,38\r', 'ERR_1:1,004\r'],
    ['a repeat of 0', 'sendir,1:1,1,38029,0,1,38,38\r', 'ERR_1:1,006\r'],
    ['a repeat above 50', 'sendir,1:1,1,38029,51,1,38,38\r', 'ERR_1:1,006\r'],
    ['an even offset', 'sendir,1:1,1,38029,2,2,38,38,38,38\r', 'ERR_1:1,007\r'],
    ['a duration of 0', 'sendir,1:1,1,38029,1,1,38,0\r', 'ERR_1:1,009\r'],
    ['260 pairs', `sendir,1:1,1,38029,1,1,${pairs(260)}\r`, 'ERR_1:1,020\r'],
    ['too few fields', 'sendir,1:1,1,38029\r', 'ERR_0:0,001\r'],
    ['an unknown command', 'sendirx\r', 'ERR_0:0,001\r'],
    ['no carriage return: no answer yet', 'sendir,1:1,1,38029,1,1,38,38\n', ''],
    ['259 pairs are taken', `sendir,1:1,9,38029,1,1,${pairs(259)}\r`, 'completeir,1:1,9\r'],
  ];
  try {
    for (const [what, line, expected] of cases) {
      assert.strictEqual(await ask(port, line), expected, what);
    }
    assert.strictEqual(standIn.records.filter((r) => r.event === 'sendir').length, 1);
  } finally {
    await standIn.close();
  }
});
