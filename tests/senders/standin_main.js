'use strict';
// The command line both stand-ins take when run on their own (the Wine
// dialog tests start them so): --NAME VALUE pairs, and an end by itself
// after --time-limit seconds (default 60).

// Option -> [field, conversion].
const CommonOptions = {
  '--port': ['port', Number],
  '--host': ['host', (v) => v],
  '--mode': ['mode', (v) => v],
  '--learn': ['learn', (v) => v],
  '--learn-after': ['learnAfter', Number],
  '--record': ['record', (v) => v],
  '--time-limit': ['timeLimit', Number],
};

function standInOptions(argv, own = {}) {
  const known = { ...CommonOptions, ...own };
  const options = { timeLimit: 60 };
  for (let i = 0; i < argv.length; i += 2) {
    const option = Object.hasOwn(known, argv[i]) ? known[argv[i]] : undefined;
    if (!option) throw new Error(`unknown option ${argv[i]}`);
    options[option[0]] = option[1](argv[i + 1]);
  }
  return options;
}

// Starts the stand-in from the process's arguments and prints its port.
function runStandIn(start, own) {
  const options = standInOptions(process.argv.slice(2), own);
  const standIn = start(options);
  standIn.ready.then((port) => console.log(`port ${port}`));
  setTimeout(() => process.exit(0), options.timeLimit * 1000);
}

module.exports = { standInOptions, runStandIn };
