'use strict';
// lumitel-cli send and learn (LUMITEL_CLI: the native tool, or
// lumitel-cli.exe through wine-run) through the stand-ins: what a stand-in
// records equals the code's own timing; every failure is one line, exit
// code 1 (2 for usage), within its timeout; learn decodes the stand-in's
// code and leaves the learner switched off.

const test = require('node:test');
const assert = require('node:assert');
const { startItach } = require('./itach_standin');
const { startBroadlink } = require('./broadlink_standin');
const { run, underWine, prontoWords, carrierHz, broadlinkTicks, waitUntil, settingsFile, closedPort,
  canUnshare } = require('./lib');

// Wine's start-up counts into every run.
const slack = underWine() ? 4000 : 1500;

const telegrams = [
  { name: 'Standard, once', args: ['1/2/3', '5001', '20,5'] },
  { name: 'NG, once', args: ['--ng', '1/0/1', '0010', '1'] },
  { name: 'Standard, repeated', args: ['--repeat', '31/7/255', '6001', '100'] },
  { name: 'NG, repeated, --times 3', args: ['--ng', '--repeat', '--times', '3', '2/1/7', '10001', '-5'] },
  { name: 'Standard, once, --times 3', args: ['--times', '3', '4/0/9', '0020', '7'] },
  { name: 'two-level address', args: ['--two-level', '--repeat', '--times', '2', '3/1000', '6100', '200'] },
];

// What encode makes of the same inputs (the encode options only).
async function codeOf(args) {
  const encodeArgs = [];
  for (let i = 0; i < args.length; i += 1) {
    if (args[i] === '--times') i += 1;
    else encodeArgs.push(args[i]);
  }
  const made = await run(['encode', ...encodeArgs.slice(0, -3), '--', ...encodeArgs.slice(-3)]);
  assert.strictEqual(made.code, 0, made.stderr);
  return prontoWords(made.stdout);
}
const timesOf = (args) => (args.includes('--times') ? Number(args[args.indexOf('--times') + 1]) : 1);
const telegramArgs = (args) => [...args.slice(0, -3), '--', ...args.slice(-3)];

async function withItach(options, body) {
  const standIn = startItach({ playback: 'instant', ...options });
  const port = await standIn.ready;
  try {
    return await body(`itach://127.0.0.1:${port}`, standIn, port);
  } finally {
    await standIn.close();
  }
}

async function withBroadlink(options, body) {
  const standIn = startBroadlink(options);
  const port = await standIn.ready;
  try {
    return await body(`broadlink://127.0.0.1:${port}`, standIn, port);
  } finally {
    await standIn.close();
  }
}

// One line on stderr, nothing on stdout, exit code 1.
function assertFailure(result, pattern, what) {
  assert.strictEqual(result.code, 1, `${what}: exit code ${result.code}, ${result.stderr}`);
  assert.strictEqual(result.stdout, '', what);
  assert.match(result.stderr, /^lumitel-cli (send|learn): [^\n]+\n$/, what);
  assert.match(result.stderr, pattern, what);
}

test('send through the iTach: the stand-in receives the code\'s timing', async () => {
  await withItach({ playback: 'real' }, async (url, standIn) => {
    for (const t of telegrams) {
      const code = await codeOf(t.args);
      const before = standIn.records.length;
      const sent = await run(['send', '--to', `${url}/1:2`, ...telegramArgs(t.args)]);
      assert.strictEqual(sent.code, 0, `${t.name}: ${sent.stderr}`);
      assert.match(sent.stdout, /^itach:\/\/127\.0\.0\.1:\d+\/1:2: sent \(completeir,1:2,\d+\)\n$/);
      const got = standIn.records.slice(before).filter((r) => r.event === 'sendir');
      assert.strictEqual(got.length, 1, t.name);
      assert.strictEqual(got[0].connector, '1:2', t.name);
      assert.strictEqual(got[0].frequency, carrierHz(code.frequency), t.name);
      assert.deepStrictEqual(got[0].values, code.bursts, t.name);
      const repeated = code.repeat > 0;
      assert.strictEqual(got[0].count, repeated ? timesOf(t.args) : 1, t.name);
      assert.strictEqual(got[0].offset, repeated ? code.once * 2 + 1 : 1, t.name);
      assert.ok(sent.stdout.includes(`,${got[0].id})`), t.name);
    }
  });
});

test('send through the Broadlink device, both framings: it receives the code\'s timing', async () => {
  for (const type of [0x2737, 0x51da]) {
    await withBroadlink({ type }, async (url, standIn) => {
      for (const t of telegrams) {
        const code = await codeOf(t.args);
        const before = standIn.records.length;
        const sent = await run(['send', '--to', url, ...telegramArgs(t.args)]);
        assert.strictEqual(sent.code, 0, `${type} ${t.name}: ${sent.stderr}`);
        assert.match(sent.stdout, /: sent \(send_data answered 0\)\n$/);
        const got = standIn.records.slice(before).filter((r) => r.event === 'send_data');
        assert.strictEqual(got.length, 1);
        const repeated = code.repeat > 0;
        assert.strictEqual(got[0].repeat, repeated ? timesOf(t.args) - 1 : 0, t.name);
        assert.deepStrictEqual(got[0].ticks, broadlinkTicks(code, timesOf(t.args)), t.name);
      }
    });
  }
});

test('send --code: any form decode reads, sent as it is', async () => {
  await withItach({}, async (url, standIn) => {
    const pronto = (await run(['encode', '1/2/3', '5001', '20,5'])).stdout.trim();
    const sendir = (await run(['encode', '--format', 'globalcache', '--repeat', '--times', '4', '1/2/3', '5001', '20,5'])).stdout.trim();
    for (const [what, code, count] of [['Pronto', pronto, 1], ['sendir with its count', sendir, 4]]) {
      const before = standIn.records.length;
      const sent = await run(['send', '--to', url, '--code', code]);
      assert.strictEqual(sent.code, 0, `${what}: ${sent.stderr}`);
      const got = standIn.records.slice(before).find((r) => r.event === 'sendir');
      assert.deepStrictEqual(got.values, prontoWords(pronto).bursts, what);
      assert.strictEqual(got.count, count, what);
    }
    const bad = await run(['send', '--to', url, '--code', '0000 006D 0001 0000 0026 00G6']);
    assertFailure(bad, /--code: word 6/, 'a bad code');
  });
});

test('a sender named in [Senders] of the settings file', async () => {
  await withItach({}, async (url, standIn) => {
    await withBroadlink({ type: 0x51da }, async (blUrl, blStandIn) => {
      const settings = settingsFile(`[Settings]\nGADual=0\n[Senders]\nLiving = ${url}/1:3\nkitchen=${blUrl}\n`);
      for (const name of ['Living', 'living', 'Kitchen']) {
        const sent = await run(['send', '--to', name, '--settings', settings, '1/2/3', '5001', '20,5']);
        assert.strictEqual(sent.code, 0, `${name}: ${sent.stderr}`);
      }
      assert.deepStrictEqual(standIn.records.filter((r) => r.event === 'sendir').map((r) => r.connector),
        ['1:3', '1:3']);
      assert.strictEqual(blStandIn.records.filter((r) => r.event === 'send_data').length, 1);
      const unknown = await run(['send', '--to', 'Cellar', '--settings', settings, '1/2/3', '5001', '20,5']);
      assert.strictEqual(unknown.code, 2);
      assert.match(unknown.stderr, /no sender 'Cellar' in \[Senders\]/);
    });
  });
});

test('usage errors: exit code 2, nothing sent', async () => {
  const cases = [
    [['send', '--to', 'http://127.0.0.1/', '1/2/3', '5001', '1'], /unknown scheme 'http'/],
    [['send', '--to', 'itach://127.0.0.1:0', '1/2/3', '5001', '1'], /port '0'/],
    [['send', '--to', 'itach://127.0.0.1/1-3', '1/2/3', '5001', '1'], /MODULE:CONNECTOR/],
    [['send', '--to', 'broadlink://127.0.0.1?type=xyz', '1/2/3', '5001', '1'], /\?type=0xNNNN/],
    [['send', '--to', 'Living', '1/2/3', '5001', '1'], /is no URL/],
    [['send', '--to', 'itach://127.0.0.1', '1/2/3', '5001'], /three arguments/],
    [['send', '--to', 'itach://127.0.0.1', '--code', '0000', '1/2/3', '5001', '1'], /either --code/],
    [['send', '--to', 'itach://127.0.0.1', '--timeout', '0', '1/2/3', '5001', '1'], /--timeout/],
    [['learn', '--from', 'ftp://x'], /unknown scheme 'ftp'/],
  ];
  for (const [args, pattern] of cases) {
    const result = await run(args);
    assert.strictEqual(result.code, 2, `${args.join(' ')}: ${result.stderr}`);
    assert.match(result.stderr, pattern, args.join(' '));
  }
});

test('iTach failures: one line each, exit code 1, within the timeout', async () => {
  const cases = [
    ['busy', { mode: 'busy' }, /connector 1:1 is busy sending an earlier code \(busyIR, 5 tries\); try again later/],
    ['an iTach error', { mode: 'error-005' }, /refused the command: ERR_1:1,005 \(invalid frequency\)/],
    ['a GC-100 error', { mode: 'gc100-14' }, /refused the command: unknowncommand,14 \(command not supported by the GC-100\)/],
    ['no iTach at all', { mode: 'flood' }, /the box sent more than 64 KiB without a line end; it speaks no iTach API/],
    ['no answer', { mode: 'silent' }, /no answer from 127\.0\.0\.1:\d+ within 0\.5 s \(waiting for completeir,1:1,\d+ after the code's 0\.101 s of sending\)/],
  ];
  for (const [what, options, pattern] of cases) {
    await withItach(options, async (url) => {
      const result = await run(['send', '--to', url, '--timeout', '0.5', '1/2/3', '5001', '20,5']);
      assertFailure(result, pattern, what);
      assert.ok(result.ms < 500 + 200 * 5 + slack, `${what}: ${result.ms} ms`);
    });
  }
  // Busy twice, then free: sent on the third try.
  await withItach({ mode: 'busy-2' }, async (url, standIn) => {
    const result = await run(['send', '--to', url, '1/2/3', '5001', '20,5']);
    assert.strictEqual(result.code, 0, result.stderr);
    assert.deepStrictEqual(standIn.records.filter((r) => ['busy', 'sendir'].includes(r.event)).map((r) => r.event),
      ['busy', 'busy', 'sendir']);
  });
  const port = await closedPort('tcp');
  const refused = await run(['send', '--to', `itach://127.0.0.1:${port}`, '1/2/3', '5001', '20,5']);
  assertFailure(refused, /127\.0\.0\.1:\d+ refused the connection: nothing listens there; is it an iTach/, 'refused');
  // The box takes fewer than 260 pairs; nothing is sent.
  await withItach({}, async (url, standIn) => {
    const long = `0000 006D 0104 0000 ${Array(520).fill('0026').join(' ')}`;
    const result = await run(['send', '--to', url, '--code', long]);
    assertFailure(result, /does not fit the iTach: more than 259 on\/off pairs/, 'too long');
    assert.strictEqual(standIn.records.filter((r) => r.event === 'line').length, 0);
  });
});

test('Broadlink failures: one line each, exit code 1, within the timeout', async () => {
  const cases = [
    ['no answer', { mode: 'silent' }, /no answer from 127\.0\.0\.1:\d+ within 0\.5 s \(waiting for the answer to the hello\)/],
    ['no answer after the hello', { mode: 'hello-only' }, /within 0\.5 s \(waiting for the answer to the authorisation\)/],
    ['authorisation refused', { mode: 'auth-refused' }, /authorisation refused \(authentication failed, code -1\); reset the device or unlock it/],
    ['locked in the app', { mode: 'locked' }, /authorisation refused .*locked in the Broadlink app: unlock it there/],
    ['a send error', { mode: 'error-8' }, /the device refused send_data \(send error, code -8\)/],
    ['an unknown type', { type: 0x9999 }, /device type 0x9999 is not known as an RM device; .*\?type=0x2737/],
    ['the wrong framing named', { type: 0x2737, query: '?type=0x51da' }, /refused send_data \(command not supported, code -4\); the URL's \?type= chose the RM4 framing/],
  ];
  for (const [what, options, pattern] of cases) {
    await withBroadlink(options, async (url) => {
      const result = await run(['send', '--to', url + (options.query || ''), '--timeout', '0.5', '1/2/3', '5001', '20,5']);
      assertFailure(result, pattern, what);
      assert.ok(result.ms < 1000 + slack, `${what}: ${result.ms} ms`);
    });
  }
  // An unknown type named as one of a family works (this stand-in speaks
  // the RM mini 3 framing for a type it does not know).
  await withBroadlink({ type: 0x9999 }, async (url, standIn) => {
    const result = await run(['send', '--to', `${url}?type=0x2737`, '1/2/3', '5001', '20,5']);
    assert.strictEqual(result.code, 0, result.stderr);
    assert.strictEqual(standIn.records.filter((r) => r.event === 'send_data').length, 1);
  });
  const port = await closedPort('udp');
  const refused = await run(['send', '--to', `broadlink://127.0.0.1:${port}`, '1/2/3', '5001', '20,5']);
  assertFailure(refused, /refused the packet: nothing listens there; is it a Broadlink device/, 'refused');
  await withBroadlink({}, async (url, standIn) => {
    const long = `+${Array(500).fill('500 -500').join(' +')}`;
    const result = await run(['send', '--to', url, '--code', long]);
    assertFailure(result, /IR packet of \d+ bytes is too long for the device \(fewer than 900\)/, 'too long');
    assert.strictEqual(standIn.records.length, 0);
  });
});

test('host unknown, resolved inside a network namespace of the test\'s own', { skip: canUnshare() === null && 'no network namespace can be made here' }, async () => {
  const unshare = canUnshare();
  for (const url of ['itach://no-such-box.invalid', 'broadlink://no-such-box.invalid']) {
    // lo up, so that a resolver on 127.0.0.x is asked and says no.
    const result = await run(['send', '--to', url, '--timeout', '2', '1/2/3', '5001', '20,5'], {
      prefix: [...unshare, '--', 'sh', '-c', 'ip link set lo up 2>/dev/null; exec "$@"', 'sh'] });
    assertFailure(result, /(host 'no-such-box\.invalid' unknown|no answer .*waiting for the address of 'no-such-box\.invalid')/, url);
    assert.ok(result.ms < 2000 + slack, `${url}: ${result.ms} ms`);
  }
});

const learnedSendir = 'sendir,1:1,0,38029,1,1,38,38,38,38,38,38,38,38,76,114,76,38,38,38,190,114,38,76,266,'
  + '114,114,76,190,114,38,38,304,114,76,38,38,38,38,38,38,38,38,988';
const learnedPacket = 'b64:JgAqACEhISEhISEhQmJCISEhpGIhQuZiYkKkYiEhAAEGYkIhISEhISEhIQANBQ==';
const learnerStates = (standIn) => standIn.records.filter((r) => r.event === 'learner').map((r) => r.state);

test('learn: the stand-in\'s code decoded to its telegram, the learner off afterwards', async () => {
  await withItach({ learn: learnedSendir, learnAfter: 200 }, async (url, standIn) => {
    const result = await run(['learn', '--from', url]);
    assert.strictEqual(result.code, 0, result.stderr);
    assert.match(result.stdout, /^learned: +sendir,1:1,0,38029,/);
    assert.match(result.stdout, /\npronto: +0000 006D 0013 0000 0026 0026 /);
    assert.match(result.stdout, /\nsummary: +GA: 01\/2\/003 - Bits: 16 - Data: \[010C\]\n/);
    assert.deepStrictEqual(learnerStates(standIn), ['on', 'off']);
    assert.strictEqual(standIn.records.filter((r) => r.event === 'learner')[1].by, 'stop_IRL');
    const json = await run(['learn', '--json', '--from', url]);
    assert.strictEqual(json.code, 0, json.stderr);
    const object = JSON.parse(json.stdout);
    assert.strictEqual(object.summary, 'GA: 01/2/003 - Bits: 16 - Data: [010C]');
    assert.strictEqual(object.format, 'globalcache');
    assert.strictEqual(object.learned, learnedSendir);
    assert.match(object.pronto, /^0000 006D 0013 0000 /);
  });
  for (const type of [0x2737, 0x51da]) {
    await withBroadlink({ type, learn: learnedPacket, learnAfter: 2 }, async (url, standIn) => {
      const result = await run(['learn', '--json', '--from', url]);
      assert.strictEqual(result.code, 0, result.stderr);
      const object = JSON.parse(result.stdout);
      assert.strictEqual(object.summary, 'GA: 01/2/003 - Bits: 16 - Data: [010C]');
      assert.strictEqual(object.learned, learnedPacket);
      assert.deepStrictEqual(learnerStates(standIn), ['on', 'off']);
    });
  }
});

test('learn: a code that is no telegram is printed, exit code 0 and a line saying so', async () => {
  const nec = 'sendir,1:1,0,38000,1,1,342,171,21,21,21,64,21,21,21,64,21,21,21,21,21,64,21,1520';
  await withItach({ learn: nec }, async (url) => {
    const result = await run(['learn', '--from', url]);
    assert.strictEqual(result.code, 0, result.stderr);
    assert.ok(result.stdout.startsWith(`learned:       ${nec}\n`), result.stdout);
    assert.match(result.stdout, /\ntelegram: +none; the learned code above is no telegram \(.+\)\n$/);
  });
});

test('learn failures: the learner is switched off whatever ends the wait', async () => {
  await withItach({}, async (url, standIn) => {
    const result = await run(['learn', '--from', url, '--timeout', '0.5']);
    assertFailure(result, /no code arrived within 0\.5 s; point the remote at the box's learner/, 'iTach timeout');
    assert.deepStrictEqual(learnerStates(standIn), ['on', 'off']);
  });
  await withItach({ mode: 'unavailable' }, async (url) => {
    const result = await run(['learn', '--from', url]);
    assertFailure(result, /learner is unavailable \('IR Learner Unavailable'\)/, 'unavailable');
  });
  await withBroadlink({}, async (url, standIn) => {
    const result = await run(['learn', '--from', url, '--timeout', '0.6']);
    assertFailure(result, /no code arrived within 0\.6 s/, 'Broadlink timeout');
    assert.deepStrictEqual(learnerStates(standIn), ['on', 'off']);
    assert.strictEqual(standIn.records.filter((r) => r.event === 'learner')[1].by, 'cancel');
  });
  await withBroadlink({ mode: 'no-learner' }, async (url) => {
    const result = await run(['learn', '--from', url]);
    assertFailure(result, /learner is unavailable: .*refused enter_learning \(command not supported, code -4\)/, 'no learner');
  });
});

test('learn: Ctrl+C ends the wait and switches the learner off', { skip: underWine() && 'Ctrl+C cannot be sent to a program under Wine' }, async () => {
  for (const [start, kind] of [[withItach, 'iTach'], [withBroadlink, 'Broadlink']]) {
    await start({}, async (url, standIn) => {
      const result = await run(['learn', '--from', url], {
        onSpawn: (child) => {
          waitUntil(() => learnerStates(standIn).includes('on')).then(() => child.kill('SIGINT'));
        },
      });
      assert.strictEqual(result.code, 130, `${kind}: ${result.stderr}`);
      assert.strictEqual(result.stderr, 'lumitel-cli learn: cancelled; the learner is switched off\n');
      assert.ok(await waitUntil(() => learnerStates(standIn).length === 2), kind);
      assert.deepStrictEqual(learnerStates(standIn), ['on', 'off'], kind);
      assert.ok(result.ms < 3000, `${kind}: ${result.ms} ms`);
    });
  }
});
